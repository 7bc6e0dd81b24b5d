// The styled memo and its inner memo.
#include "version3/Controls/NUX.Editors.Memo.h"

namespace v3 {

// Wraps a borderless platform memo in a styled shell and keeps two separate scroll bar controls in
// step with it. Text, lines and the read-only state live in the inner memo, so the shell's
// accessors need it to exist, which AfterConstruction arranges. Control runs both ways: the inner
// memo reports edits, scrolls and resizes, and the shell then copies its scroll state to the bars;
// a moved bar goes through Scroll, which sends the memo an ordinary scroll message.
IMPLEMENT_CLASS(TNUXInnerMemo, [](TClassBuilder<TNUXInnerMemo>& c) { c.Implements<INUXInnerControl>(); })
IMPLEMENT_CLASS(TNUXMemo, [](TClassBuilder<TNUXMemo>& c) {
    using M = TNUXMemo;
    c.Property(u"Borders", &M::Borders, &M::SetBorders).Default(true);
    c.Property(u"Lines", &M::Lines, &M::SetLines);
    c.Property(u"ReadOnly", &M::ReadOnly, &M::SetReadOnly).Default(false);
    c.Property(u"ScrollBars", &M::ScrollBars, &M::SetScrollBars).Default(sstNone);
    c.Property(u"Style", &M::Style, &M::SetStyle);
    c.Property(u"StyleScrollBar", &M::StyleScrollBar, &M::SetStyleScrollBar);
    c.Property(u"OnChange", &M::OnChange, &M::SetOnChange);
    c.Implements<INUXInplaceControl>();
})

// --- Inner memo ---------------------------------------------------------------------------------

TNUXInnerMemo::TNUXInnerMemo(TComponent* AOwner) : TCustomMemo(AOwner) { SetBorderStyleNone(true); }

// The owner, not the parent, is taken for the shell; null under another kind of owner, so callers
// test it.
TNUXMemo* TNUXInnerMemo::Shell() const { return dynamic_cast<TNUXMemo*>(Owner()); }

TWinControl* TNUXInnerMemo::GetShellControl() { return Shell(); }

void TNUXInnerMemo::Change()
{
    TCustomMemo::Change();
    if (TNUXMemo* shell = Shell()) {
        shell->Changed();
        shell->UpdateScrollBars();
    }
}

void TNUXInnerMemo::Scrolled(TScrollBarKind AKind)
{
    TCustomMemo::Scrolled(AKind);
    if (TNUXMemo* shell = Shell())
        shell->UpdateScrollBars();
}

void TNUXInnerMemo::WMSize(TMessage& Message)
{
    TCustomMemo::WMSize(Message);
    if (TNUXMemo* shell = Shell())
        shell->UpdateScrollBars();
}

void TNUXInnerMemo::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCHITTEST:
        // While designing, the hit falls through to the shell beneath; at run time the whole
        // window counts as client area.
        Message.Result = IsDesigning(this) ? HTTRANSPARENT : HTCLIENT;
        return;
    case WM_CONTEXTMENU:
        if (TNUXMemo* shell = Shell(); shell && shell->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam))
            return;
        break;
    }
    TCustomMemo::Dispatch(Message);
}

// --- Memo ---------------------------------------------------------------------------------------

TNUXMemo::TNUXMemo(TComponent* AOwner) : TNUXCustomEdit(AOwner)
{
    // With auto height on, SetBounds would force the height to that of one text line.
    SetAutoHeight(false);
    FStyleScrollBar = New<TNUXStyleScrollBar>(this);
    auto makeBar = [this](TScrollBarKind AKind, const TScrollEvent& AOnScroll) {
        TNUXScrollBar* bar = New<TNUXScrollBar>(this);
        bar->SetKind(AKind);
        bar->SetParent(this);
        bar->SetOnScroll(AOnScroll);
        return bar;
    };
    FHorzScrollBar = makeBar(sbHorizontal, TScrollEvent(this, &TNUXMemo::HorzScrolled));
    FVertScrollBar = makeBar(sbVertical, TScrollEvent(this, &TNUXMemo::VertScrolled));
    SetDoubleBuffered(true);
}

TNUXMemo::~TNUXMemo() { Free(FStyleScrollBar); }

void TNUXMemo::AfterConstruction()
{
    TNUXCustomEdit::AfterConstruction();
    FHorzScrollBar->SetStyle(FStyleScrollBar);
    FVertScrollBar->SetStyle(FStyleScrollBar);
    // Must precede SetScrollBars, which dereferences the inner memo. The base's SetBounds has
    // already run a layout without it, hence the test in CalculateContent.
    InitializeInnerEdit();
    SetScrollBars(sstNone);
    SetBounds(Left(), Top(), 185, 90);
}

void TNUXMemo::SetScrollBars(TScrollStyle AValue)
{
    InnerMemo()->SetScrollBars(AValue);
    FullRefresh();
    SetBounds(Left(), Top(), Width(), Height());
}

// Runs before PositionInnerEdit, which reads the visibility set here. With R = 2,2,183,88 and both
// bars 17 thick, the vertical bar takes 166..183 by 2..71 and the horizontal one 2..166 by 71..88;
// the corner square left between them is painted by DrawContent.
void TNUXMemo::CalculateContent(const TRect& R)
{
    if (!FHorzScrollBar || !InnerMemo())
        return;
    const TScrollStyle bars = ScrollBars();
    FHorzScrollBar->SetVisible(bars == sstHorizontal || bars == sstBoth);
    FVertScrollBar->SetVisible(bars == sstVertical || bars == sstBoth);
    const Integer horzHeight = FHorzScrollBar->Visible() ? FHorzScrollBar->Height() : 0;
    const Integer vertWidth = FVertScrollBar->Visible() ? FVertScrollBar->Width() : 0;
    FVertScrollBar->SetBounds(R.Right - FVertScrollBar->Width(), R.Top, FVertScrollBar->Width(),
                              R.Bottom - R.Top - horzHeight);
    FHorzScrollBar->SetBounds(R.Left, R.Bottom - FHorzScrollBar->Height(), R.Right - R.Left - vertWidth,
                              FHorzScrollBar->Height());
    UpdateScrollBars();
}

void TNUXMemo::CalculateInnerEditRect(TRect& R)
{
    TNUXCustomEdit::CalculateInnerEditRect(R);
    if (FVertScrollBar && FVertScrollBar->Visible())
        R.Right -= FVertScrollBar->Width();
    if (FHorzScrollBar && FHorzScrollBar->Visible())
        R.Bottom -= FHorzScrollBar->Height();
}

void TNUXMemo::DrawContent(TCanvas* ACanvas)
{
    if (FHorzScrollBar->Visible() && FVertScrollBar->Visible())
        FStyleScrollBar->DrawBackground(ACanvas->Handle(), {FVertScrollBar->Left(), FHorzScrollBar->Top(),
                                                            FVertScrollBar->Left() + FVertScrollBar->Width(),
                                                            FHorzScrollBar->Top() + FHorzScrollBar->Height()});
}

void TNUXMemo::UpdateScrollBar(TNUXScrollBar* ABar, TScrollBarKind AKind)
{
    TNUXInnerMemo* memo = InnerMemo();
    if (!memo || !memo->HandleAllocated() || !ABar->Visible()) {
        ABar->SetEnabled(false);
        return;
    }
    const SCROLLINFO info = memo->GetScrollInfo(AKind);
    ABar->SetScrollInfo(info);
    // The highest position is nMax - nPage + 1. Ten lines give the range 0..9: a page of 10 leaves
    // nothing to scroll (9 < 10), a page of 9 leaves one step (9 >= 9).
    ABar->SetEnabled(info.nMax >= Integer(info.nPage));
}

void TNUXMemo::UpdateScrollBars()
{
    if (!FHorzScrollBar)
        return;
    UpdateScrollBar(FHorzScrollBar, sbHorizontal);
    UpdateScrollBar(FVertScrollBar, sbVertical);
}

void TNUXMemo::Scroll(TScrollBarKind AKind, TScrollCode ACode, Integer& APosition)
{
    TNUXInnerMemo* memo = InnerMemo();
    if (!memo || !memo->HandleAllocated())
        return;
    memo->SetScrollPos(AKind, APosition);
    const bool line = ACode == scLineUp || ACode == scLineDown;
    const Integer high = AKind == sbVertical && line ? 0 : APosition;
    TMessage message{};
    message.Msg = AKind == sbVertical ? WM_VSCROLL : WM_HSCROLL;
    message.WParam = (WPARAM(Word(high)) << 16) | Word(ACode);
    // A direct call, not a post: the memo has already moved when its position is read back below.
    memo->WindowProc()(message);
    // The memo may stop short of the position asked for, so the bar gets the real one. During a
    // drag the thumb keeps the position the user gave it.
    if (ACode != scTrack) {
        APosition = memo->GetScrollInfo(AKind).nPos;
        UpdateScrollBars();
    }
}

} // namespace v3
