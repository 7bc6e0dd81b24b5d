/*
 * Joins a formatted text, which does its own parsing, layout and drawing, to a panel with a
 * vertical scroll bar. New text enters through SetText, while changes of size, font, resources or
 * enabled state go through Recalculate, which hands over the rectangle to fill. When the formatted
 * text fires OnChange, UpdateScrollBar shows or hides the bar and clamps the offset. The layout
 * stays in unscrolled coordinates; FScrollOffset is applied to it when painting and when looking
 * for the link under the mouse.
 */
#include "version3/Controls/NUX.BBLabel.h"

#include <algorithm>

#include "version3/Bridge/Bridge.Shell.h"
#include "version3/NUX/NUX.Geometry.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXBBLabel, [](TClassBuilder<TNUXBBLabel>& c) {
    using M = TNUXBBLabel;
    c.Property(u"Align").Default(alNone);
    c.Property(u"Font");
    c.Property(u"StyleLabel", &M::StyleLabel, &M::SetStyleLabel);
    c.Property(u"StyleScrollBar", &M::StyleScrollBar, &M::SetStyleScrollBar);
    c.Property(u"Text", &M::Text, &M::SetText);
})

TNUXBBLabel::TNUXBBLabel(TComponent* AOwner) : TNUXPanel(AOwner)
{
    // The style comes first because the formatted text keeps a pointer to it.
    FStyleLabel = New<TNUXStyleLabel>(this);
    FFormatedText = New<TNUXFormatedText>(Font(), FStyleLabel);
    FFormatedText->OnChange = TNotifyEvent(this, &TNUXBBLabel::TextChanged);
    FScrollBar = New<TNUXScrollBar>(this);
    FScrollBar->SetKind(sbVertical);
    FScrollBar->SetVisible(false);
    FScrollBar->SetSmallChange(15);
    FScrollBar->SetParent(this);
    FScrollBar->SetOnScroll(TScrollEvent(this, &TNUXBBLabel::Scrolled));
}

TNUXBBLabel::~TNUXBBLabel()
{
    // Unhooked first so that no change can call TextChanged during teardown; the text then goes
    // before the style it points to.
    FFormatedText->OnChange = {};
    Free(FFormatedText);
    Free(FStyleLabel);
}

void TNUXBBLabel::AfterConstruction()
{
    TNUXPanel::AfterConstruction();
    Recalculate(true);
}

void TNUXBBLabel::SetText(const UnicodeString& AValue)
{
    UnicodeString text = AValue;
    // Both sequences are two characters long, so the search goes on right behind the replaced
    // pair. The comparison below needs the converted text, as that is what is stored.
    for (size_t at = text.find(u"\\n"); at != UnicodeString::npos; at = text.find(u"\\n", at + 2))
        text.replace(at, 2, u"\r\n");
    if (text == FFormatedText->Text())
        return;
    FFormatedText->SetText(text);
    FFormatedText->Rebuild();
    Invalidate();
}

TRect TNUXBBLabel::InnerRect()
{
    TRect r = ClientRect();
    AdjustClientRect(r);
    return r;
}

TRect TNUXBBLabel::ContentRect()
{
    // With an inner width of 200 and a visible bar 17 wide, the text gets 200 - 8 - 17 = 175
    // pixels.
    TRect r = InnerRect();
    r = {r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4};
    if (FScrollBar->Visible())
        r.Right -= FScrollBar->Width();
    return r;
}

void TNUXBBLabel::Recalculate(bool AForce)
{
    if (!FFormatedText)
        return;
    const TRect inner = InnerRect();
    FScrollBar->SetBounds(inner.Right - FScrollBar->Width(), inner.Top, FScrollBar->Width(), inner.Height());
    FFormatedText->SetEnabled(Enabled());
    FFormatedText->Calculate(ContentRect(), AForce);
    Invalidate();
}

void TNUXBBLabel::TextChanged(TObject*)
{
    if (!FUpdatingScrollBar)
        UpdateScrollBar();
}

// Whether the bar is needed is judged once, at the current text width. A text that fits without
// the bar but not beside it therefore keeps whichever state it has, instead of flipping between
// the two.
void TNUXBBLabel::UpdateScrollBar()
{
    const TRect view = ContentRect();
    const Integer content = FFormatedText->GetContentRect().Height();
    const bool needed = content > view.Height();
    if (needed)
        FScrollBar->SetScrollParams(0, content, FScrollOffset.Y, view.Height());
    SetScrollOffset(FScrollOffset);
    if (needed == FScrollBar->Visible())
        return;
    // The width for the text changes with the bar.
    FUpdatingScrollBar = true;
    // The flag keeps an OnChange from this second layout from entering UpdateScrollBar again.
    FScrollBar->SetVisible(needed);
    FFormatedText->Calculate(ContentRect(), true);
    if (needed)
        FScrollBar->SetScrollParams(0, FFormatedText->GetContentRect().Height(), FScrollOffset.Y,
                                    ContentRect().Height());
    FUpdatingScrollBar = false;
    SetScrollOffset(FScrollOffset);
}

void TNUXBBLabel::SetScrollOffset(TPoint AValue)
{
    // Content 300 high in a view of 200 gives a range of 100, so 130 becomes 100 and -15 becomes
    // 0. Shorter content gives a negative range, raised to 0 because std::clamp needs ordered
    // limits.
    const Integer range = FFormatedText->GetContentRect().Height() - ContentRect().Height();
    AValue = {0, std::clamp<Integer>(AValue.Y, 0, std::max<Integer>(range, 0))};
    if (AValue == FScrollOffset)
        return;
    FScrollOffset = AValue;
    if (FScrollBar->Visible())
        FScrollBar->SetScrollParams(0, FFormatedText->GetContentRect().Height(), FScrollOffset.Y,
                                    ContentRect().Height());
    Invalidate();
}

void TNUXBBLabel::Scrolled(TObject*, TScrollCode, Integer& ScrollPos) { SetScrollOffset({0, ScrollPos}); }

void TNUXBBLabel::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    TNUXPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    Recalculate(false);
}

void TNUXBBLabel::ResourceChanged()
{
    TNUXPanel::ResourceChanged();
    // The bar is still null if this arrives while the constructor runs.
    if (IsDestroying(this) || !FScrollBar)
        return;
    FScrollBar->Style()->Changed();
    Recalculate(true);
}

void TNUXBBLabel::CMEnabledChanged(TMessage& Message)
{
    TNUXPanel::CMEnabledChanged(Message);
    Recalculate(true);
}

void TNUXBBLabel::CMFontChanged(TMessage& Message)
{
    TNUXPanel::CMFontChanged(Message);
    Recalculate(true);
}

bool TNUXBBLabel::DoMouseWheel(TShiftState, Integer WheelDelta, const TPoint&)
{
    // One fixed step per message, whatever the size of the delta: 120 and 240 both scroll up 15
    // pixels.
    SetScrollOffset({0, FScrollOffset.Y + WheelStep * (WheelDelta > 0 ? -1 : 1)});
    return true;
}

UnicodeString TNUXBBLabel::LinkAt(Integer X, Integer Y) { return FFormatedText->HitTestLink({X, Y + FScrollOffset.Y}); }

TCursor TNUXBBLabel::GetCursor(const TPoint& P)
{
    if (!LinkAt(P.X, P.Y).empty())
        return crHandPoint;
    return crDefault;
}

void TNUXBBLabel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (CanFocus())
        SetFocus();
    TNUXPanel::MouseDown(Button, Shift, X, Y);
}

void TNUXBBLabel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXPanel::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    // Web and mail addresses and existing folders only: links come from
    // language files and skins.
    const UnicodeString link = LinkAt(X, Y);
    if (!link.empty())
        ShellOpenURL(link);
}

void TNUXBBLabel::Paint()
{
    TNUXPanel::Paint();
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    const HDC dc = canvas->Handle();
    const Integer saved = SaveDC(dc);
    const TRect r = ContentRect();
    // Clipped before the origin moves, since the rectangle is in logical coordinates and would
    // otherwise shift with the text. RestoreDC undoes both.
    IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    POINT origin;
    OffsetWindowOrgEx(dc, 0, FScrollOffset.Y, &origin);
    FFormatedText->Draw(canvas);
    RestoreDC(dc, saved);
}

} // namespace v3
