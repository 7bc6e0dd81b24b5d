/*
 * Helpers that controls call from their message handlers and setters: they answer cursor and hint
 * messages, paint through a memory DC, create controls from a class reference and exchange image
 * lists. They keep no state of their own and work on the control, message or field they are given.
 */
#include "Common/Common.Controls.h"

#include "platform/gfx/Gdi.h"
#include "platform/vcl/HintWindow.h"
#include "platform/win/Cursors.h"
#include "platform/win/Painting.h"

bool SetControlCursor(TWinControl* ACaller, TMessage& Message, TControlCursorQuery AQuery)
{
    // The low word of LParam is the hit-test code and WParam the window under the pointer, so
    // borders, captions and child windows are left to other handling.
    if (Message.Msg != WM_SETCURSOR || HWND(Message.WParam) != ACaller->WindowHandle() ||
        LOWORD(std::uintptr_t(Message.LParam)) != WORD(HTCLIENT))
        return false;
    IControlsApplication* app = ControlsApplication();
    TCursor cursor = app ? app->ScreenCursor() : crDefault;
    if (cursor == crDefault) {
        const TPoint p = Mouse.CursorPos();
        if (TControl* child = ACaller->ControlAtPos(ACaller->ScreenToClient(p), false))
            cursor = AQuery(child, p);
        // A child that answers crDefault does not end the search; the caller is asked next.
        if (cursor == crDefault)
            cursor = AQuery(ACaller, p);
    }
    if (cursor == crDefault)
        return false;
    ::SetCursor(app ? app->CursorHandle(cursor) : DefaultCursorHandle(cursor));
    Message.Result = 1;
    return true;
}

bool IsCursorAtControl(TControl* AControl)
{
    const TPoint p = AControl->ScreenToClient(Mouse.CursorPos());
    return PtInRect(AControl->ClientRect(), p) &&
           AControl->Perform(CM_HITTEST, 0, MAKELPARAM(WORD(p.X), WORD(p.Y))) != 0;
}

void SetOpaqueStyle(TControl* AControl, bool AOpaque)
{
    // The style is changed in a copy and written back whole, so the other flags keep their values.
    TControlStyle style = AControl->ControlStyle();
    if (AOpaque)
        style.Include(csOpaque);
    else
        style.Exclude(csOpaque);
    AControl->SetControlStyle(style);
}

void PrepareHintShow(TControl* AControl, TMessage& Message, TClass AHintWindowClass, const THintTextEvent& AEvent)
{
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (!info)
        return;
    // A hint window class that is already a special one is kept.
    if (info->HintWindowClass == THintWindow::StaticClass())
        info->HintWindowClass = AHintWindowClass;
    if (AEvent)
        AEvent(AControl, info->CursorPos.X, info->CursorPos.Y, info->HintStr);
}

void PaintDoubleBuffered(TWinControl* AControl)
{
    const HWND wnd = AControl->WindowHandle();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    const TRect r{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
    HDC memDC = 0;
    HBITMAP bitmap = 0;
    // Runs on the normal and the exception path, since each BeginPaint needs its EndPaint. The
    // memory DC goes first because a bitmap cannot be deleted while it is selected into a DC.
    auto release = [&] {
        if (memDC)
            DeleteDC(memDC);
        if (bitmap)
            DeleteObject(bitmap);
        EndPaint(wnd, &ps);
    };
    try {
        if (r.Width() > 0 && r.Height() > 0) {
            memDC = CreateCompatibleDC(dc);
            bitmap = CreateCompatibleBitmap(dc, r.Width(), r.Height());
            SelectObject(memDC, bitmap);
            // Lets the control draw in its usual client coordinates: with an update rectangle
            // starting at 40, 30, that client point lands on pixel 0, 0 of the bitmap.
            SetWindowOrgEx(memDC, r.Left, r.Top, nullptr);
            BitBlt(memDC, r.Left, r.Top, r.Width(), r.Height(), dc, r.Left, r.Top, SRCCOPY);
            AControl->Perform(WM_PAINT, WPARAM(memDC));
            BitBlt(dc, r.Left, r.Top, r.Width(), r.Height(), memDC, r.Left, r.Top, SRCCOPY);
        }
    } catch (...) {
        release();
        throw;
    }
    release();
}

bool IsDropDownShortcut(Word Key, TShiftState Shift)
{
    // The mask drops the other members of the shift state, such as mouse buttons, which would
    // spoil the comparisons below.
    const TShiftState modifiers = Shift & TShiftState{ssShift, ssAlt, ssCtrl};
    return (Key == VK_F4 && modifiers == TShiftState{}) || (Key == VK_DOWN && modifiers == TShiftState{ssAlt});
}

TControl* CreateControlOfClass(TClass AClass, TComponent* AOwner)
{
    TObject* object = CreateObject(AClass, AOwner);
    auto* control = dynamic_cast<TControl*>(object);
    // The class is known only at run time, so the object is made first and checked afterwards; a
    // wrong one is freed before the exception leaves.
    if (!control) {
        Free(object);
        throw EInvalidCast(SInvalidCast);
    }
    return control;
}

TControl* CreateChildControl(TClass AClass, TWinControl* AParent, const TRect& R)
{
    TControl* control = CreateControlOfClass(AClass, AParent);
    control->SetParent(AParent);
    control->SetBoundsRect(R);
    return control;
}

void SetImageListReference(TCustomImageList* AValue, TCustomImageList*& AField, TChangeLink* AChangeLink,
                           TComponent* AOwner)
{
    if (AValue == AField)
        return;
    if (AField) {
        if (AOwner)
            AField->RemoveFreeNotification(AOwner);
        if (AChangeLink)
            AField->UnRegisterChanges(AChangeLink);
    }
    AField = AValue;
    if (AField) {
        if (AChangeLink)
            AField->RegisterChanges(AChangeLink);
        // Tells AOwner when the list is destroyed, so that it can clear its field instead of
        // keeping a dangling pointer.
        if (AOwner)
            AField->FreeNotification(AOwner);
    }
    // Comes last, so a handler that reads the field already sees the new list or nil.
    if (AChangeLink)
        AChangeLink->Change();
}
