// The memo and its inner editor.
#include "NUX/Controls/NUX.UI.Editors.Memo.h"

// Wraps a native multi-line edit in a styled control that draws its own scroll bars. The inner
// editor passes text changes, scrolling, keys and mouse events to the memo that owns it. The memo
// copies the editor's scroll state into its bars in UpdateScrollBars, and sends the user's bar
// movements back as scroll messages in Scroll. CalculateContent decides which bars show, and
// GetInnerEditorBounds and DrawContent rely on that visibility.
IMPLEMENT_CLASS(TNUXInnerMemo)
IMPLEMENT_CLASS(TNUXMemo, [](TClassBuilder<TNUXMemo>& c) {
    c.Property(u"Borders", &TNUXCustomEdit::Borders, &TNUXCustomEdit::SetBorders).Default(true);
    c.Property(u"Lines", &TNUXMemo::Lines, &TNUXMemo::SetLines);
    c.Property(u"MaxLength", &TNUXMemo::MaxLength, &TNUXMemo::SetMaxLength).Default(0);
    c.Property(u"ReadOnly", &TNUXMemo::ReadOnly, &TNUXMemo::SetReadOnly).Default(false);
    c.Property(u"ScrollBars", &TNUXMemo::ScrollBars, &TNUXMemo::SetScrollBars).Default(sstNone);
    c.Property(u"Style", &TNUXCustomEdit::Style, &TNUXCustomEdit::SetStyle);
    c.Property(u"StyleScrollBox", &TNUXMemo::StyleScrollBox, &TNUXMemo::SetStyleScrollBox);
})

// --- Inner memo ----------------------------------------------------------------------------

TNUXInnerMemo::TNUXInnerMemo(TComponent* AOwner) : TCustomMemo(AOwner) { SetBorderStyleNone(true); }

// Null when the owner is not a TNUXMemo, so each caller tests the result before forwarding.
TNUXMemo* TNUXInnerMemo::Container() const { return dynamic_cast<TNUXMemo*>(Owner()); }

void TNUXInnerMemo::Change()
{
    TCustomMemo::Change();
    if (TNUXMemo* memo = Container()) {
        memo->Changed();
        memo->UpdateScrollBars();
    }
}

// The editor can scroll by itself, for instance when the caret moves, so both bars are refreshed
// whatever the direction.
void TNUXInnerMemo::Scrolled(TScrollBarKind)
{
    if (TNUXMemo* memo = Container())
        memo->UpdateScrollBars();
}

// Keys and mouse reach the memo's handlers only; the editor still acts on them.
void TNUXInnerMemo::KeyDown(Word& Key, TShiftState Shift)
{
    if (TNUXMemo* memo = Container())
        memo->KeyDown(Key, Shift);
}

void TNUXInnerMemo::KeyPress(char16_t& Key)
{
    if (TNUXMemo* memo = Container())
        memo->KeyPress(Key);
}

void TNUXInnerMemo::KeyUp(Word& Key, TShiftState Shift)
{
    if (TNUXMemo* memo = Container())
        memo->KeyUp(Key, Shift);
}

void TNUXInnerMemo::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomMemo::MouseDown(Button, Shift, X, Y);
    // X and Y are passed on unchanged, so they stay relative to the inner editor.
    if (TNUXMemo* memo = Container())
        memo->MouseDown(Button, Shift, X, Y);
}

void TNUXInnerMemo::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomMemo::MouseMove(Shift, X, Y);
    if (TNUXMemo* memo = Container())
        memo->MouseMove(Shift, X, Y);
}

void TNUXInnerMemo::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomMemo::MouseUp(Button, Shift, X, Y);
    if (TNUXMemo* memo = Container())
        memo->MouseUp(Button, Shift, X, Y);
}

void TNUXInnerMemo::Dispatch(TMessage& Message)
{
    // The message is sent again with the memo as its window, so the memo's menu handling applies,
    // and returning early keeps the native edit menu from opening. LParam keeps the original
    // position.
    if (Message.Msg == WM_CONTEXTMENU) {
        if (!Focused() && CanFocus())
            SetFocus();
        if (TNUXMemo* memo = Container()) {
            memo->Perform(WM_CONTEXTMENU, WPARAM(memo->Handle()), Message.LParam);
            return;
        }
    }
    TCustomMemo::Dispatch(Message);
}

// --- Memo ------------------------------------------------------------------------------------

TNUXMemo::TNUXMemo(TComponent* AOwner) : TNUXCustomEdit(AOwner)
{
    // The style comes first because CreateScrollBar hands it to both bars. The inner editor must
    // exist before the InnerMemo calls below.
    FStyleScrollBox = New<TNUXStyleScrollBox>(this);
    FScrollBarHorz = CreateScrollBar(sbHorizontal);
    FScrollBarVert = CreateScrollBar(sbVertical);
    SetAutoHeight(false);
    SetControlStyle(ControlStyle() | TControlStyle{csOpaque});
    SetDoubleBuffered(true);
    CreateInnerEditorIfNeeded();
    InnerMemo()->SetScrollBars(sstNone);
    InnerMemo()->SetTabStop(true);
}

TNUXMemo::~TNUXMemo() { Free(FStyleScrollBox); }

TNUXScrollBar* TNUXMemo::CreateScrollBar(TScrollBarKind AKind)
{
    auto* bar = New<TNUXScrollBar>(this);
    bar->SetControlStyle(bar->ControlStyle() | TControlStyle{csNoDesignVisible});
    bar->SetOnScroll(TScrollEvent(this, &TNUXMemo::ScrollBarScroll));
    bar->SetStyle(FStyleScrollBox);
    bar->SetParent(this);
    bar->SetKind(AKind);
    bar->SetVisible(false);
    return bar;
}

void TNUXMemo::AfterConstruction()
{
    TNUXCustomEdit::AfterConstruction();
    SetBounds(Left(), Top(), 185, 90);
}

TWinControl* TNUXMemo::CreateInnerEditor() { return New<TNUXInnerMemo>(this); }

void TNUXMemo::SetScrollBars(TScrollStyle AValue)
{
    if (ScrollBars() == AValue)
        return;
    InnerMemo()->SetScrollBars(AValue);
    FullRefresh();
    AdjustHeight();
}

UnicodeString TNUXMemo::SelLine() const
{
    // The caret's row can lie beyond the lines: in an empty memo row 0 is not below a count of 0,
    // and the result is an empty string.
    Integer row = CaretPos().Y;
    return row >= 0 && row < Lines()->Count() ? Lines()->Strings(row) : UnicodeString();
}

void TNUXMemo::CalculateContent(const TRect& R)
{
    // Testing the vertical bar covers both, since it is created after the horizontal one.
    if (!FScrollBarVert || !FEditor)
        return; // still being built
    TScrollStyle bars = ScrollBars();
    FScrollBarHorz->SetVisible(bars == sstHorizontal || bars == sstBoth);
    FScrollBarVert->SetVisible(bars == sstVertical || bars == sstBoth);
    Integer horzHeight = FScrollBarHorz->Visible() ? FScrollBarHorz->Height() : 0;
    Integer vertWidth = FScrollBarVert->Visible() ? FScrollBarVert->Width() : 0;
    // Each bar gives way to the other at the corner. With R = 0,0,185,90 and both bars 17 thick,
    // the vertical one gets 168,0 at 17 by 73 and the horizontal one 0,73 at 168 by 17. The 17 by
    // 17 corner left over is painted by DrawContent.
    if (vertWidth)
        FScrollBarVert->SetBounds(R.Right - vertWidth, R.Top, vertWidth, R.Height() - horzHeight);
    if (horzHeight)
        FScrollBarHorz->SetBounds(R.Left, R.Bottom - horzHeight, R.Width() - vertWidth, horzHeight);
    UpdateScrollBars();
}

void TNUXMemo::GetInnerEditorBounds(TRect& R)
{
    TNUXCustomEdit::GetInnerEditorBounds(R);
    if (!FScrollBarVert)
        return;
    if (FScrollBarVert->Visible())
        R.Right -= FScrollBarVert->Width();
    if (FScrollBarHorz->Visible())
        R.Bottom -= FScrollBarHorz->Height();
}

void TNUXMemo::DrawContent(TCanvas* ACanvas)
{
    if (FScrollBarHorz->Visible() && FScrollBarVert->Visible())
        FStyleScrollBox->DrawSizeGripArea(ACanvas->Handle(),
                                          {FScrollBarHorz->BoundsRect().Right, FScrollBarHorz->Top(),
                                           FScrollBarVert->BoundsRect().Right, FScrollBarHorz->BoundsRect().Bottom});
}

void TNUXMemo::UpdateScrollBars()
{
    TNUXInnerMemo* memo = InnerMemo();
    if (!FScrollBarVert)
        return;
    for (TNUXScrollBar* bar : {FScrollBarHorz, FScrollBarVert}) {
        // A bar with nothing to read from is disabled; checking HandleAllocated avoids creating
        // the editor's window just to ask for its scroll state.
        if (!memo || !memo->HandleAllocated() || !bar->Visible()) {
            bar->SetEnabled(false);
            continue;
        }
        SCROLLINFO info = memo->GetScrollInfo(bar->Kind());
        bar->SetScrollParams(info, true);
        // nMax is the last position, not a count. From 0, a page of 10 with nMax 9 fits entirely
        // and disables the bar, while nMax 10 leaves one line to scroll to. The cast keeps the
        // comparison signed.
        bar->SetEnabled(Integer(info.nPage) <= info.nMax);
    }
}

void TNUXMemo::ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)
{
    Scroll(Sender == FScrollBarHorz ? sbHorizontal : sbVertical, ScrollCode, ScrollPos);
}

void TNUXMemo::Scroll(TScrollBarKind AKind, TScrollCode AScrollCode, Integer& APosition)
{
    TNUXInnerMemo* memo = InnerMemo();
    memo->SetScrollPos(AKind, APosition);
    bool lineStep = AKind == sbVertical && (AScrollCode == scLineUp || AScrollCode == scLineDown);
    // The scroll code goes into the low word as it is, so TScrollCode must keep the order of the
    // Windows SB_ values. The high word carries the position, except for vertical line steps,
    // which are relative: scPosition (4) at 300 gives 0x012C0004.
    WPARAM code = WPARAM(AScrollCode) | (lineStep ? 0 : WPARAM(Word(APosition)) << 16);
    memo->Perform(AKind == sbVertical ? WM_VSCROLL : WM_HSCROLL, code, 0);
    // While the thumb is dragged, the position stays as the user has it. Otherwise the editor's
    // actual position is read back, since it may have stopped short of the one requested.
    if (AScrollCode != scTrack) {
        APosition = memo->GetScrollInfo(AKind).nPos;
        UpdateScrollBars();
    }
}

void TNUXMemo::WMSetFocus(TMessage& Message)
{
    TNUXCustomEdit::WMSetFocus(Message);
    // The memo does not keep the focus itself; typing needs it in the inner editor.
    if (TNUXInnerMemo* memo = InnerMemo(); memo && memo->CanFocus())
        memo->SetFocus();
}
