#pragma once
// OLE drag and drop: drop targets registered per window, drop sources, and
// the drag itself.
//
// DoDragDrop runs on the main thread (called from another thread, it runs
// there through Synchronize while the caller waits). It takes the mouse
// (SetCapture on the window that has it or the one under the pointer) and
// runs a nested message loop that keeps dispatching everything but mouse and
// key input. Each mouse or key message asks the source (QueryContinueDrag:
// Escape is a key-down of VK_ESCAPE) and moves the drag: the registered
// window under the pointer, or its nearest registered ancestor, gets
// DragEnter, DragOver and DragLeave with screen points, and Drop when the
// source drops while the target takes an effect (else DragLeave). The cursor
// shows IDC_NO without an effect and IDC_ARROW with one unless GiveFeedback
// draws its own. Once the pointer is over no window of the program, the
// back end's DragOut takes the rest of the drag to other programs; its answer
// is the drag's result.
//
// Drags of other programs reach the registered windows the same way, with a
// data object over their named formats (CF_HDROP for files); it answers only
// during the target's calls, and SetData is not taken.
#include "platform/ole/DataObject.h"
#include "platform/rtl/WinTypes.h"

inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;
inline constexpr DWORD DROPEFFECT_LINK = 4;
inline constexpr DWORD DROPEFFECT_SCROLL = 0x80000000;

// Key states of drag and drop: the MK_* flags of mouse messages, and Alt
// (whose bit is that of MK_XBUTTON1 there; X buttons are not reported here).
inline constexpr DWORD MK_ALT = 0x0020;

inline constexpr HRESULT DRAGDROP_S_DROP = HRESULT(0x00040100);
inline constexpr HRESULT DRAGDROP_S_CANCEL = HRESULT(0x00040101);
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = HRESULT(0x00040102);
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = HRESULT(0x80040100);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = HRESULT(0x80040101);
inline constexpr HRESULT DRAGDROP_E_INVALIDHWND = HRESULT(0x80040102);

struct POINTL {
    LONG x = 0;
    LONG y = 0;
    friend constexpr bool operator==(const POINTL&, const POINTL&) = default;
};

struct IDropSource : virtual IUnknown {
    DECLARE_INTERFACE(IDropSource, IUnknown, "{00000121-0000-0000-C000-000000000046}")
    // S_OK goes on, DRAGDROP_S_DROP drops, DRAGDROP_S_CANCEL cancels.
    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    // DRAGDROP_S_USEDEFAULTCURSORS, or S_OK when the source set the cursor.
    virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

// Points are screen coordinates; effect comes in as the allowed effects and
// goes out as the one the target would take.
struct IDropTarget : virtual IUnknown {
    DECLARE_INTERFACE(IDropTarget, IUnknown, "{00000122-0000-0000-C000-000000000046}")
    virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
};

// One target per window, kept (with a reference) until revoked.
HRESULT RegisterDragDrop(HWND wnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND wnd);

// DRAGDROP_S_DROP with the effect the target took, or DRAGDROP_S_CANCEL
// with none (cancelled, or dropped where nothing took it).
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);

// CF_HDROP blocks.
using HDROP = HGLOBAL;

struct DROPFILES {
    DWORD pFiles = sizeof(DROPFILES); // offset of the names
    POINT pt;
    BOOL fNC = 0;
    BOOL fWide = 0;
};

// index 0xFFFFFFFF: the number of files; buffer nil: the length of a name;
// otherwise copies at most size - 1 characters and a NUL and answers the
// number copied. 0 for a malformed block or an index past the end.
UINT DragQueryFile(HDROP drop, UINT index, char16_t* buffer, UINT size);
void DragFinish(HDROP drop);
