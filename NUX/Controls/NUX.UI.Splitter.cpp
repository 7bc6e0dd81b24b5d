/*
 * Turns mouse input on a thin bar into size changes of one neighbouring control. The splitter
 * hands the pointer's movement to a view info object, which works on width or height, applies the
 * change and answers how much of it took effect. The two share the control, held by the splitter,
 * and the stored size, held by the view info, from which Toggle brings a hidden control back. A
 * change of alignment replaces the view info, so the alignment has to be settled before the view
 * info is used.
 */
#include "NUX/Controls/NUX.UI.Splitter.h"

#include "platform/win/Input.h"

IMPLEMENT_CLASS(TNUXSplitterViewInfo)
IMPLEMENT_CLASS(TNUXSplitterVerticalViewInfo)
IMPLEMENT_CLASS(TNUXSplitter, [](TClassBuilder<TNUXSplitter>& c) {
    // The defaults repeat what the constructor and the field initialisers set, so change both
    // together.
    c.Property(u"Align", &TNUXSplitter::Align, &TNUXSplitter::SetAlign).Default(alLeft);
    c.Property(u"CanToggle", &TNUXSplitter::CanToggle, &TNUXSplitter::SetCanToggle).Default(true);
    c.Property(u"Control", &TNUXSplitter::Control, &TNUXSplitter::SetControl);
    c.Property(u"Cursor").Default(crHSplit);
    c.Property(u"OnPaint", &TNUXSplitter::FOnPaint);
})

namespace {

// The parent aligns by position afterwards; a request from the splitter
// itself would put it before its control.
template <class F>
void PlaceSplitter(TNUXSplitter* ASplitter, F&& APlace)
{
    TWinControl* parent = ASplitter->Parent();
    if (!parent) {
        APlace();
        return;
    }
    // EnableAlign has to run on both ways out, or the parent would stop aligning its children.
    parent->DisableAlign();
    try {
        APlace();
    } catch (...) {
        parent->EnableAlign();
        throw;
    }
    parent->EnableAlign();
}

Integer Constrained(Integer AValue, Integer AMin, Integer AMax)
{
    // A limit of 0 means no limit. The maximum is applied last and so wins over a larger minimum:
    // 30 with limits 50 and 0 gives 50, with 50 and 40 it gives 40.
    if (AMin != 0 && AValue < AMin)
        AValue = AMin;
    if (AMax != 0 && AValue > AMax)
        AValue = AMax;
    return AValue;
}

} // namespace

// --- TNUXSplitterViewInfo ------------------------------------------------------------------

TNUXSplitterViewInfo::TNUXSplitterViewInfo(TNUXSplitter* ASplitter) : FSplitter(ASplitter) {}

bool TNUXSplitterViewInfo::IsReversed() const
{
    // Needs a control; MouseMove checks for one before its calls get here.
    const TAlign align = FSplitter->Control()->Align();
    return align == alRight || align == alBottom;
}

void TNUXSplitterViewInfo::AdjustSize()
{
    TControl* control = FSplitter->Control();
    if (!control || !control->Visible())
        return;
    PlaceSplitter(FSplitter, [&] {
        // A right-aligned control at 600 puts a splitter of width 5 at 595; a left-aligned one at
        // 0 with width 200 puts it at 200.
        if (control->Align() == alRight)
            FSplitter->SetLeft(control->Left() - FSplitter->Width());
        else
            FSplitter->SetLeft(control->Left() + control->Width());
    });
}

void TNUXSplitterViewInfo::CalculateControlPosition(TPoint& ADelta)
{
    // Y stays as it came, so MouseMove counts that axis as fully used.
    ADelta.X = CalculateControlPosition(ADelta.X);
}

Integer TNUXSplitterViewInfo::CalculateControlPosition(Integer ADelta)
{
    TControl* control = FSplitter->Control();
    const bool reversed = IsReversed();
    if (reversed)
        ADelta = -ADelta;
    // A hidden control counts as 0, whatever width it still has, so a drag can pull it out from
    // nothing.
    const Integer oldSize = control->Visible() ? GetControlSize() : 0;
    Integer newSize = oldSize + ADelta;
    if (newSize < 1)
        newSize = 0;
    // True when visibility and wanted size disagree: shown but wanted at 0, or hidden but wanted
    // larger. Toggle does nothing while toggling is off, so Visible() is asked again below.
    if (control->Visible() == (newSize == 0))
        FSplitter->Toggle();
    // A control that ends up hidden has given up its whole old size.
    Integer applied = -oldSize;
    if (control->Visible()) {
        // Replaces the stored size that Toggle restores on showing. Reading the size back brings
        // in the constraints: a width of 120 with a minimum of 100 and a delta of -50 asks for 70,
        // gets 100 and answers -20.
        SetControlSize(newSize);
        applied = GetControlSize() - oldSize;
    }
    return reversed ? -applied : applied;
}

Integer TNUXSplitterViewInfo::CalculateControlSize(Integer APercents)
{
    // MulDiv rounds to the nearest integer: 25 percent of 810 is 203. Without a parent the result
    // is 0.
    return MulDiv(GetParentSize(), APercents, 100);
}

void TNUXSplitterViewInfo::RestoreSize()
{
    SetControlSize(FStoredSize);
}

void TNUXSplitterViewInfo::StoreSize()
{
    FStoredSize = GetControlSize();
}

Integer TNUXSplitterViewInfo::GetControlSize()
{
    return FSplitter->Control()->Width();
}

Integer TNUXSplitterViewInfo::GetParentSize()
{
    TWinControl* parent = FSplitter->Control()->Parent();
    return parent ? parent->ClientWidth() : 0;
}

void TNUXSplitterViewInfo::SetControlSize(Integer AValue)
{
    TControl* control = FSplitter->Control();
    TSizeConstraints* c = control->Constraints();
    control->SetWidth(Constrained(AValue, c->MinWidth(), c->MaxWidth()));
}

// --- TNUXSplitterVerticalViewInfo ----------------------------------------------------------

TNUXSplitterVerticalViewInfo::TNUXSplitterVerticalViewInfo(TNUXSplitter* ASplitter) : TNUXSplitterViewInfo(ASplitter)
{
    FCursor = crVSplit;
}

void TNUXSplitterVerticalViewInfo::AdjustSize()
{
    TControl* control = FSplitter->Control();
    if (!control || !control->Visible())
        return;
    PlaceSplitter(FSplitter, [&] {
        if (control->Align() == alBottom)
            FSplitter->SetTop(control->Top() - FSplitter->Height());
        else
            FSplitter->SetTop(control->Top() + control->Height());
    });
}

void TNUXSplitterVerticalViewInfo::CalculateControlPosition(TPoint& ADelta)
{
    ADelta.Y = CalculateControlPosition(ADelta.Y);
}

Integer TNUXSplitterVerticalViewInfo::GetControlSize()
{
    return FSplitter->Control()->Height();
}

Integer TNUXSplitterVerticalViewInfo::GetParentSize()
{
    TWinControl* parent = FSplitter->Control()->Parent();
    return parent ? parent->ClientHeight() : 0;
}

void TNUXSplitterVerticalViewInfo::SetControlSize(Integer AValue)
{
    TControl* control = FSplitter->Control();
    TSizeConstraints* c = control->Constraints();
    control->SetHeight(Constrained(AValue, c->MinHeight(), c->MaxHeight()));
}

// --- TNUXSplitter ------------------------------------------------------------------------------

TNUXSplitter::TNUXSplitter(TComponent* AOwner) : TNUXGraphicControl(AOwner)
{
    // The inherited setter, because the class's own one would already build a view info and
    // refresh.
    TControl::SetAlign(alLeft);
    SetBounds(0, 0, 5, 5);
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks});
    FViewInfo = New<TNUXSplitterViewInfo>(this);
    SetCursor(FViewInfo->Cursor());
}

TNUXSplitter::~TNUXSplitter()
{
    Free(FViewInfo);
}

void TNUXSplitter::RecreateViewInfo()
{
    // Pointers taken from ViewInfo() end here, and the new object starts with a stored size of 0.
    Free(FViewInfo);
    FViewInfo = nullptr;
    if (Align() == alLeft || Align() == alRight)
        FViewInfo = New<TNUXSplitterViewInfo>(this);
    else
        FViewInfo = New<TNUXSplitterVerticalViewInfo>(this);
}

void TNUXSplitter::SetAlign(TAlign AValue)
{
    if (FControl)
        AValue = FControl->Align();
    if (AValue == Align())
        return;
    // Refresh calls back into SetAlign. The new value is in place by then, so the equality test
    // above ends the recursion.
    TControl::SetAlign(AValue);
    RecreateViewInfo();
    Refresh();
}

void TNUXSplitter::SetCanToggle(bool AValue)
{
    if (FCanToggle == AValue)
        return;
    FCanToggle = AValue;
    // Toggle refuses from now on, so a hidden control is shown here at its stored size.
    if (!AValue && FControl && !FControl->Visible()) {
        FViewInfo->RestoreSize();
        FControl->Show();
    }
    Refresh();
}

void TNUXSplitter::SetControl(TControl* AValue)
{
    if (FControl == AValue)
        return;
    if (FControl)
        FControl->RemoveFreeNotification(this);
    FControl = AValue;
    // Makes Notification run when the control is destroyed, which clears FControl before it can
    // dangle.
    if (FControl)
        FControl->FreeNotification(this);
    Refresh();
}

void TNUXSplitter::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FControl)
        FControl = nullptr;
}

void TNUXSplitter::Refresh()
{
    if (FControl) {
        // Comes first because it may replace FViewInfo, whose cursor and placement are used next.
        SetAlign(FControl->Align());
        SetCursor(FViewInfo->Cursor());
        FViewInfo->AdjustSize();
    }
    Invalidate();
}

void TNUXSplitter::Toggle()
{
    if (!FCanToggle || !FControl)
        return;
    if (FControl->Visible()) {
        FViewInfo->StoreSize();
        FControl->Hide();
    } else {
        // Sized while still hidden, so the control appears at its final size.
        FViewInfo->RestoreSize();
        FControl->Show();
    }
    FViewInfo->AdjustSize();
}

void TNUXSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXGraphicControl::MouseDown(Button, Shift, X, Y);
    // The second press of a double-click starts no drag; DblClick deals with it.
    if (Button != mbLeft || Shift.Contains(ssDouble) || !FControl)
        return;
    FMoving = true;
    if (FControl->Visible())
        FViewInfo->StoreSize();
    // Screen coordinates, because X and Y are relative to the splitter, which itself moves during
    // the drag.
    FLastPoint = Mouse.CursorPos();
}

void TNUXSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXGraphicControl::MouseMove(Shift, X, Y);
    if (!FMoving || !FControl)
        return;
    const TPoint p = Mouse.CursorPos();
    TPoint delta{p.X - FLastPoint.X, p.Y - FLastPoint.Y};
    if (delta.X == 0 && delta.Y == 0)
        return;
    FViewInfo->CalculateControlPosition(delta);
    // Advances only by the part that took effect. If -20 of -50 was applied, 30 pixels stay open,
    // and the control grows again only after the pointer has come back over them.
    FLastPoint = {FLastPoint.X + delta.X, FLastPoint.Y + delta.Y};
    FViewInfo->AdjustSize();
    if (Parent())
        Parent()->Update();
}

void TNUXSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    FMoving = false;
    TNUXGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TNUXSplitter::DblClick()
{
    TNUXGraphicControl::DblClick();
    const TPoint p = Mouse.CursorPos();
    // The pointer's place inside the splitter. Toggling can move the bar, and the pointer follows
    // it to the same spot, ready for another double-click.
    const TPoint offset{p.X - ClientOrigin().X, p.Y - ClientOrigin().Y};
    Toggle();
    const TPoint origin = ClientOrigin();
    SetCursorPos(origin.X + offset.X, origin.Y + offset.Y);
}

void TNUXSplitter::Paint()
{
    FOnPaint(this);
}

void TNUXSplitter::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
{
    if (!FControl)
        return;
    // Set directly, so CanToggle has no say in the loaded state.
    FControl->SetVisible(AConfig->ReadBool(ASection, AItem + u"Visible", FControl->Visible()));
    FViewInfo->SetStoredSize(ScaleFactor()->Apply(AConfig->ReadInteger(ASection, AItem + u"StoredSize", 0)));
    if (AConfig->ExistsKey(ASection, AItem + u"Value"))
        FViewInfo->SetControlSize(ScaleFactor()->Apply(AConfig->ReadInteger(ASection, AItem + u"Value", 0)));
    Refresh();
}

void TNUXSplitter::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
{
    if (!FControl)
        return;
    AConfig->WriteBool(ASection, AItem + u"Visible", FControl->Visible());
    // Sizes are held in scaled pixels. Revert here and Apply in ConfigLoad carry them between
    // scalings: 300 at 150 percent is written as 200.
    AConfig->WriteInteger(ASection, AItem + u"StoredSize", ScaleFactor()->Revert(FViewInfo->StoredSize()));
    AConfig->WriteInteger(ASection, AItem + u"Value", ScaleFactor()->Revert(FViewInfo->GetControlSize()));
}
