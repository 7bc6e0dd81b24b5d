#pragma once
// The mouse cursor and the caret.
//
// Cursors are the system cursors and the program's cursor resources, shown
// by the back end (Backend.h); their handles are shared and DestroyCursor
// leaves them. The caret is one per
// program: an inverted rectangle drawn over the window's pixels while it is
// shown (it does not blink); BeginPaint takes it away and EndPaint puts it
// back, so painting never leaves a stale caret behind.
#include "platform/gfx/GdiTypes.h"
#include "platform/win/Window.h"

// System cursor numbers for LoadCursor.
inline constexpr UINT_PTR IDC_ARROW = 32512;
inline constexpr UINT_PTR IDC_IBEAM = 32513;
inline constexpr UINT_PTR IDC_WAIT = 32514;
inline constexpr UINT_PTR IDC_CROSS = 32515;
inline constexpr UINT_PTR IDC_UPARROW = 32516;
inline constexpr UINT_PTR IDC_SIZENWSE = 32642;
inline constexpr UINT_PTR IDC_SIZENESW = 32643;
inline constexpr UINT_PTR IDC_SIZEWE = 32644;
inline constexpr UINT_PTR IDC_SIZENS = 32645;
inline constexpr UINT_PTR IDC_SIZEALL = 32646;
inline constexpr UINT_PTR IDC_NO = 32648;
inline constexpr UINT_PTR IDC_HAND = 32649;
inline constexpr UINT_PTR IDC_APPSTARTING = 32650;
inline constexpr UINT_PTR IDC_HELP = 32651;

// instance must be 0 (system cursors); 0 for an unknown number.
HCURSOR LoadCursor(HINSTANCE instance, UINT_PTR cursorId);
// The resource type of cursor files (resources/cursor/NAME.cur).
inline constexpr const char16_t* RT_CURSOR = u"CURSOR";
// The shape of a cursor that shows nothing.
inline constexpr UINT_PTR NoCursorShape = 0;
// A cursor resource of the program by name: the picture of its cursor file
// nearest 32 pixels (monochrome AND/XOR or 32-bit colour) with the file's
// hotspot, one shared handle per name that DestroyCursor leaves. Monochrome
// pixels that invert the screen show black. A picture that shows nothing is
// the shared handle of no cursor (shape NoCursorShape). A missing resource
// gives 0 with errno ENOENT, bytes that are no cursor file (or a hotspot
// outside the picture) 0 with EINVAL and other depths or PNG pictures 0 with
// ENOTSUP; callers keep the cursor they had.
HCURSOR LoadCursor(HINSTANCE instance, const char16_t* cursorName);
BOOL DestroyCursor(HCURSOR cursor);
// Shows the cursor (0: none); answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The IDC_* number of a cursor handle, the back end's shape of a cursor
// resource (FirstOwnCursorShape and up); 0 for none or an unknown handle.
UINT_PTR CursorShape(HCURSOR cursor);
// Counts up and down; the cursor shows while the count is 0 or more.
int ShowCursor(BOOL show);

// Width or height 0 is one pixel (SM_CXBORDER); bitmap is ignored (a solid
// caret). The caret starts hidden.
BOOL CreateCaret(HWND wnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// Counted: ShowCaret undoes one HideCaret. wnd must be the caret's window
// (0: whatever it is).
BOOL ShowCaret(HWND wnd);
BOOL HideCaret(HWND wnd);
// Client coordinates of the caret's window.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT milliseconds);
