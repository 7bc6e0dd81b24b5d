/*
 * Numbers the messages that controls send each other through Perform and the window messages that
 * are handed back to the control they concern. Each constant is its group's base plus an offset,
 * so moving a base moves its whole group. The CM_* group ends at 0xB052 and the CN_* group reaches
 * 0xBD15, so the two cannot overlap. A CN_* number differs from the WM_* number it is made from,
 * which lets a control handle the reflected message apart from the plain one.
 */
#pragma once
// The class library's own control messages (CM_*) and the notifications it
// reflects back to the control that caused them (CN_* = CN_BASE + WM_*). The
// numbers are ours; nothing outside the program sees them, but where the
// system's design states one (CM_DIALOGKEY 0xB005, CM_VISIBLECHANGED 0xB00B,
// CM_HINTSHOW 0xB030, CM_GESTURE 0xB052) it is that one. They stay below
// 0xBF00, which the UI toolkit uses for its own messages.
#include "platform/win/Messages.h"

inline constexpr UINT CM_BASE = 0xB000;
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
inline constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
inline constexpr UINT CM_CANCELMODE = CM_BASE + 4;
// Sent by CNKeyDown to the form, or the top-most parent, after the control has declined the key. A
// nonzero result means the key was used.
inline constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
inline constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
inline constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
inline constexpr UINT CM_HITTEST = CM_BASE + 10;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
inline constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 16;
// UpdateMouseControl sends the leave to the old control before the enter to the new one.
inline constexpr UINT CM_MOUSEENTER = CM_BASE + 17;
inline constexpr UINT CM_MOUSELEAVE = CM_BASE + 18;
inline constexpr UINT CM_MENUCHANGED = CM_BASE + 19;
inline constexpr UINT CM_APPKEYDOWN = CM_BASE + 20;
inline constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 21;
inline constexpr UINT CM_BUTTONPRESSED = CM_BASE + 22;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 23;
inline constexpr UINT CM_ENTER = CM_BASE + 24;
inline constexpr UINT CM_EXIT = CM_BASE + 25;
inline constexpr UINT CM_DESIGNHITTEST = CM_BASE + 26;
inline constexpr UINT CM_ICONCHANGED = CM_BASE + 27;
// A nonzero answer keeps a navigation key with the control, and CM_DIALOGKEY is then not sent for
// it.
inline constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 28;
inline constexpr UINT CM_RELEASE = CM_BASE + 29;
inline constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 30;
inline constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 31;
inline constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 32;
inline constexpr UINT CM_FONTCHANGE = CM_BASE + 33;
inline constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 34;
inline constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 35;
// The wParam is the key and the lParam is the control it was pressed in, so a parent can tell
// which child is asking.
inline constexpr UINT CM_CHILDKEY = CM_BASE + 36;
inline constexpr UINT CM_DRAG = CM_BASE + 37;
inline constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 38;
inline constexpr UINT CM_RECREATEWND = CM_BASE + 39;
inline constexpr UINT CM_INVALIDATE = CM_BASE + 40;
inline constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 41;
inline constexpr UINT CM_CONTROLCHANGE = CM_BASE + 42;
inline constexpr UINT CM_CHANGED = CM_BASE + 43;
inline constexpr UINT CM_BORDERCHANGED = CM_BASE + 44;
inline constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 45;
inline constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 46;
inline constexpr UINT CM_ACTIONUPDATE = CM_BASE + 47;
inline constexpr UINT CM_HINTSHOW = CM_BASE + 48;
inline constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 49;
inline constexpr UINT CM_MOUSEWHEEL = CM_BASE + 50;
inline constexpr UINT CM_ISSHORTCUT = CM_BASE + 51;
inline constexpr UINT CM_UPDATEACTIONS = CM_BASE + 52;
inline constexpr UINT CM_PARENTDOUBLEBUFFEREDCHANGED = CM_BASE + 53;
inline constexpr UINT CM_MOUSEACTIVATE = CM_BASE + 54;
// Offset 55 is skipped, so the numbers cannot be found by counting lines.
inline constexpr UINT CM_POPUPHWNDDESTROY = CM_BASE + 56;
inline constexpr UINT CM_GESTURE = CM_BASE + 82;

// Notifications reflected to the control that caused them.
inline constexpr UINT CN_BASE = 0xBC00;
inline constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
// WM_KEYDOWN is 0x0100, which gives 0xBD00.
inline constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
inline constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
inline constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
inline constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
inline constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
inline constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
inline constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
