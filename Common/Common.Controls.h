#pragma once
// What the control bases of both generations do alike: the cursor a
// control's window shows, whether the pointer is over a control, the opaque
// style, the hint a control is about to show and double-buffered painting.
#include "platform/classes/Object.h"
#include "platform/rtl/Event.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

// A control's cursor at a screen point.
using TControlCursorQuery = TCursor (*)(TControl* AControl, const TPoint& AScreenPoint);

// crArrow while designing; the answer of its cursor provider (given the
// point in client coordinates) when it has one; else its Cursor.
template <class TProvider>
TCursor QueryControlCursor(TControl* AControl, const TPoint& AScreenPoint)
{
    if (AControl->ComponentState().Contains(csDesigning))
        return crArrow;
    TComPtr<TProvider> provider;
    if (Supports(static_cast<TObject*>(AControl), provider))
        return provider->GetCursor(AControl->ScreenToClient(AScreenPoint));
    return AControl->Cursor();
}

// WM_SETCURSOR for the caller's own window over its client area: the
// screen's cursor, else the one of the enabled windowless child under the
// pointer, else the caller's own. True (result 1) when that is not
// crDefault and was set; else the message goes on.
bool SetControlCursor(TWinControl* ACaller, TMessage& Message, TControlCursorQuery AQuery);

// The pointer lies in the client rectangle and the control's CM_HITTEST
// answers non-zero there.
bool IsCursorAtControl(TControl* AControl);

void SetOpaqueStyle(TControl* AControl, bool AOpaque);

// Receives the hint position in client coordinates and may change the text.
using THintTextEvent = TEvent<void(TObject* Sender, Integer X, Integer Y, UnicodeString& AHint)>;
// CM_HINTSHOW after the inherited handling: the platform's plain hint window
// becomes AHintWindowClass, then AEvent may change the text.
void PrepareHintShow(TControl* AControl, TMessage& Message, TClass AHintWindowClass, const THintTextEvent& AEvent);

// WM_PAINT without a DC: only the update rectangle, painted through a
// memory DC that starts as a copy of what the screen shows there.
void PaintDoubleBuffered(TWinControl* AControl);

// F4 with none of Shift, Alt and Ctrl, or Down with Alt alone.
bool IsDropDownShortcut(Word Key, TShiftState Shift);

// A control of AClass owned by AOwner (may be nil); EInvalidCast (and
// nothing made) for a class that is no control.
TControl* CreateControlOfClass(TClass AClass, TComponent* AOwner);
// A control of AClass owned and parented by AParent, at R; EInvalidCast (and
// nothing made) for a class that is no control.
TControl* CreateChildControl(TClass AClass, TWinControl* AParent, const TRect& R);

// Nothing when AField already holds AValue; else moves AOwner's free
// notification (when given) and the change link (when given) from the old
// list to AValue, stores it and fires the link's change (also for nil).
void SetImageListReference(TCustomImageList* AValue, TCustomImageList*& AField, TChangeLink* AChangeLink,
                           TComponent* AOwner);

// Nothing when AField already holds AValue; else moves AOwner's free
// notification from the old component to AValue and stores it.
template <class T>
void SetComponentReference(T* AValue, T*& AField, TComponent* AOwner)
{
    if (AField == AValue)
        return;
    if (AField)
        AField->RemoveFreeNotification(AOwner);
    AField = AValue;
    if (AValue)
        AValue->FreeNotification(AOwner);
}

// AMenu below AControl: through the menu's own placement under the control's
// screen rectangle where it has one (TPopupUnder, the generation's popup
// interface), else as a plain popup one pixel below the control.
template <class TPopupUnder>
void PopupMenuUnderControl(TPopupMenu* AMenu, TControl* AControl)
{
    const TPoint p = AControl->ClientToScreen({0, 0});
    TComPtr<TPopupUnder> popup;
    if (Supports(static_cast<TObject*>(AMenu), popup))
        popup->PopupUnderControl({p.X, p.Y, p.X + AControl->Width(), p.Y + AControl->Height()});
    else
        AMenu->Popup(p.X, p.Y + AControl->Height() + 1);
}
