/*
 * Turns templates and bound values into laid-out text, then draws, hit-tests and hints it. Changes
 * of text, font, size or language only mark the layout stale. UpdateDisplayParams later has the
 * concrete display recalculate, and painting, hints and text hit tests go through it before they
 * read a result. The plain display keeps one rectangle and a possibly shortened string. The
 * extended one keeps a formatted layout, which also supplies its links, its auto-sized dimensions
 * and the row to scroll to.
 */
#include "SkinEngine/Controls/PYX.Controls.Text.h"

#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"

IMPLEMENT_CLASS(TPYXCustomTextDisplay, [](TClassBuilder<TPYXCustomTextDisplay>& c) {
    using T = TPYXCustomTextDisplay;
    c.Property(u"Alignment", &T::Alignment, &T::SetAlignment).Default(taLeftJustify);
    c.Property(u"Color", &T::Color, &T::SetColor);
    c.Property(u"Font", &T::Font, &T::SetFont);
    c.Property(u"FlipHorizontally", &T::FlipHorizontally, &T::SetFlipHorizontally).Default(false);
    c.Property(u"FlipVertically", &T::FlipVertically, &T::SetFlipVertically).Default(false);
    c.Property(u"HitTestByText", &T::HitTestByText, &T::SetHitTestByText).Default(false);
    c.Property(u"Template", &T::Template, &T::SetTemplate);
})
IMPLEMENT_CLASS(TPYXTextDisplay)
IMPLEMENT_CLASS(TPYXTextDisplayFormattedText)
IMPLEMENT_CLASS(TPYXTextDisplayEx, [](TClassBuilder<TPYXTextDisplayEx>& c) {
    using T = TPYXTextDisplayEx;
    c.Property(u"AutoSize", &T::AutoSize, &T::SetAutoSize).Default(0);
    c.Property(u"FontColorForHyperlinks", &T::FontColorForHyperlinks);
    c.Property(u"WordWrap", &T::WordWrap, &T::SetWordWrap).Default(false);
})

const TUnit PYXControlsTextUnit{"PYX.Controls.Displays.Text",
                                [] {
                                    RegisterClass(TPYXTextDisplay::StaticClass());
                                    RegisterClass(TPYXTextDisplayEx::StaticClass());
                                },
                                [] {
                                    UnRegisterClass(TPYXTextDisplayEx::StaticClass());
                                    UnRegisterClass(TPYXTextDisplay::StaticClass());
                                }};

TPYXCustomTextDisplay::TPYXCustomTextDisplay(TComponent* AOwner) : TPYXCustomDisplay(AOwner)
{
    // Adds to the capabilities set by the base constructor instead of replacing them.
    // GetContentRect, where the text is placed, shrinks the client area by the skin's content
    // offsets.
    Skin()->SetCapabilities(Skin()->Capabilities() | TPYXTextureCapabilities{ataContentOffsets});
}

void TPYXCustomTextDisplay::ResourceChanged(TObject* AResource)
{
    // Marked stale before the base class reacts, so that anything it sets off which reads the
    // layout recalculates instead of using old values.
    DisplayParamsChanged();
    TPYXCustomDisplay::ResourceChanged(AResource);
}

void TPYXCustomTextDisplay::DoResize(Integer AChanges)
{
    DisplayParamsChanged();
    TPYXCustomDisplay::DoResize(AChanges);
}

void TPYXCustomTextDisplay::GetHint(UnicodeString& AHint)
{
    TPYXCustomDisplay::GetHint(AHint);
    // The full text is a last resort: a hint found by the base class wins, even when the text is
    // cut.
    if (AHint.empty())
        AHint = GetHintForTruncatedText();
}

void TPYXCustomTextDisplay::DrawContent(TCanvas* ACanvas)
{
    TPYXCustomDisplay::DrawContent(ACanvas);
    // Brings the layout up to date on the canvas being painted. Subclasses call this method first
    // and then draw from the results, so their drawing must come after the inherited call.
    UpdateDisplayParams(ACanvas);
}

void TPYXCustomTextDisplay::LocalizationChanged()
{
    DisplayParamsChanged();
    TPYXCustomDisplay::LocalizationChanged();
}

bool TPYXCustomTextDisplay::HitTestPixel(const TPYXHitTestInfo& AHitTest)
{
    if (TPYXDesignHelper::IsDesigning())
        return true;
    // With this option the answer is final: the whole-display rule for hints below is not reached,
    // so a cut text gives its hint only over the text itself.
    if (FHitTestByText) {
        UpdateDisplayParams(nullptr);
        // The hit point is in the parent's coordinates. It is moved to client coordinates first
        // and then mirrored within the client rectangle, since the layout knows nothing of
        // flipping.
        Integer x = AHitTest.HitPoint.X - Left(), y = AHitTest.HitPoint.Y - Top();
        FlipPoint(x, y, true);
        return HitTestText(TPoint{x, y});
    }
    // Cut texts show their hint over the whole display.
    if (AHitTest.Mode.Contains(htmCheckForHint) && Skin()->HitTestMask() == ihtmTransparent)
        return true;
    return TPYXCustomDisplay::HitTestPixel(AHitTest);
}

void TPYXCustomTextDisplay::MouseEnter()
{
    UpdateActionCursor();
    TPYXCustomDisplay::MouseEnter();
}

void TPYXCustomTextDisplay::DisplayValueChanged()
{
    DisplayParamsChanged();
    TPYXCustomDisplay::DisplayValueChanged();
}

UnicodeString TPYXCustomTextDisplay::GetHintForTruncatedText()
{
    UpdateDisplayParams(nullptr);
    return FDisplayTextTruncated ? DisplayText() : UnicodeString();
}

UnicodeString TPYXCustomTextDisplay::DisplayText()
{
    // A fixed template never asks the pin: "Volume" stays "Volume" whatever is bound. An empty
    // template is not fixed, so a bound value still shows.
    if (FTemplateIsFixed || !Bindings()->LinkIsAssigned(u"DisplayValue"))
        return ExpandSkinCustomText(FTemplate);
    return ExpandSkinCustomText(Bindings()->DataGetAsTextDef(u"DisplayValue", FTemplate));
}

void TPYXCustomTextDisplay::UpdateDisplayParams(TCanvas* ACanvas)
{
    // A calculation may ask for another round.
    while (FDisplayParamsDirty) {
        // Lowered before the calculation, so that a change raised during it sets the flag again
        // and the loop runs once more; lowering it afterwards would lose that change. A nested
        // call made while the flag is down returns at once. The loop ends only when a round raises
        // no further change, so a calculation has to settle.
        FDisplayParamsDirty = false;
        CalculateDisplayParams(ACanvas ? ACanvas : ScreenCanvas(), DisplayText());
    }
}

void TPYXCustomTextDisplay::SetAlignment(TAlignment AValue)
{
    if (FAlignment == AValue)
        return;
    FAlignment = AValue;
    // A virtual call: it marks the layout stale and, in the extended display, also applies the
    // automatic size again.
    DisplayValueChanged();
}

void TPYXCustomTextDisplay::SetTemplate(const UnicodeString& AValue)
{
    if (FTemplate == AValue)
        return;
    FTemplate = AValue;
    FTemplateIsFixed = !FTemplate.empty() && FTemplate.find(u'%') == UnicodeString::npos;
    DisplayValueChanged();
}

void TPYXTextDisplay::DrawContent(TCanvas* ACanvas)
{
    TPYXCustomTextDisplay::DrawContent(ACanvas);
    // Bounds and text are those just refreshed by the inherited call.
    DrawSkinText(ACanvas->Handle(), FDisplayBounds, FDisplayText, Font());
}

bool TPYXTextDisplay::HitTestPixel(const TPYXHitTestInfo& AHitTest)
{
    const TPYXSkinVersion& version = PYXRunningSkinVersion;
    // From version 400 the common test applies; from 350 up to 400 it applies only when the
    // control has a skin; below 350 it never does. In the remaining cases the answer covers the
    // whole display and HitTestByText has no effect.
    if (version.IsEqualOrNewer(400, 0) || (version.IsEqualOrNewer(350, 0) && !Skin()->Empty()))
        return TPYXCustomTextDisplay::HitTestPixel(AHitTest);
    // Older skins let clicks through a display without action.
    return Bindings()->ActionIsAssigned() || Skin()->HitTestMask() == ihtmOpaque;
}

void TPYXTextDisplay::CalculateDisplayParams(TCanvas* ACanvas, const UnicodeString& AText)
{
    FDisplayText = AText;
    TFont* font = New<TFont>();
    Font()->AssignTo(font);
    // The canvas must carry the display's font before its handle is used for measuring, or the
    // extent would belong to whatever font was set last.
    ACanvas->Font()->Assign(font);
    Free(font);
    TSize size;
    TPoint origin;
    const Integer kept = CalculateTextPosition(ACanvas->Handle(), GetContentRect(), true, Alignment(),
                                               taVerticalCenter, FDisplayText, size, origin, Font()->GetTextExtends());
    // FDisplayText may come back shortened, so the count is compared with the untouched AText: 12
    // characters kept of 20 means truncated.
    FDisplayTextTruncated = kept < Integer(AText.size());
    FDisplayBounds = TRect{origin.X, origin.Y, origin.X + size.cx, origin.Y + size.cy};
}

// Covers the text's own rectangle, not the content area around it. The caller must have updated
// the layout.
bool TPYXTextDisplay::HitTestText(const TPoint& P) { return PtInRect(FDisplayBounds, P); }

// --- Formatted text ------------------------------------------------------------

TPYXTextDisplayFormattedText::TPYXTextDisplayFormattedText(TPYXTextDisplayEx* AOwner, TFont* AFont)
    : TNUXFormatedText(AFont, CreateFormatedTextRender<TNUXFormatedText32Render>), FOwner(AOwner)
{
}

TColor TPYXTextDisplayFormattedText::GetRunDefaultColor(const TNUXFormatedTextRun* ARun) const
{
    TNUXResourceColor* linkColor = FOwner->FontColorForHyperlinks();
    if (!ARun->Link().empty() && linkColor->Value() != TAlphaColorDefault)
        return linkColor->AsColor();
    return Font()->Color();
}

TPYXTextDisplayEx::TPYXTextDisplayEx(TComponent* AOwner)
    : TPYXCustomTextDisplay(AOwner), FLayoutFont(New<TFont>()), FFontColorForHyperlinks(New<TNUXResourceColor>(this))
{
    // FAutoSize is still empty here, so a change notice from the colour could only mark the layout
    // stale and would not lay out text before FFormattedText exists.
    FFontColorForHyperlinks->SetValue(TAlphaColorDefault);
    FFormattedText = New<TPYXTextDisplayFormattedText>(this, FLayoutFont);
}

TPYXTextDisplayEx::~TPYXTextDisplayEx()
{
    // Goes first, because it was built on the layout font and reads the hyperlink colour through
    // its owner.
    Free(FFormattedText);
    Free(FFontColorForHyperlinks);
    Free(FLayoutFont);
}

TPYXConstraints TPYXTextDisplayEx::GetConstraints()
{
    TPYXConstraints c = TPYXCustomTextDisplay::GetConstraints();
    if (FAutoSize.Empty())
        return c;
    // Measures pending text first. When the call comes from ApplyAutoSize within a calculation,
    // the flag is already down and the fresh layout is used as it is.
    UpdateDisplayParams(nullptr);
    const TRect offsets = Skin()->ContentOffsets();
    if (FAutoSize.Contains(csHeight)) {
        // Minimum and maximum become equal, which fixes the height. Content of 40 with offsets 3
        // and 5 gives 48; a skin frame of 60 would win over that.
        c.MinH = std::max(FFormattedText->Layout()->ContentHeight() + offsets.Top + offsets.Bottom, c.MinH);
        c.MaxH = c.MinH;
    }
    if (FAutoSize.Contains(csWidth)) {
        c.MinW = std::max(FFormattedText->Layout()->ContentWidth() + offsets.Left + offsets.Right, c.MinW);
        c.MaxW = c.MinW;
    }
    return c;
}

bool TPYXTextDisplayEx::LinkAt(const TPoint& P, UnicodeString& ALink)
{
    UpdateDisplayParams(nullptr);
    const TRect content = GetContentRect();
    TNUXFormatedTextLayoutRowSpan* span = nullptr;
    // The layout starts at 0,0 of the content area: with content at 6,4 the client point 20,10 is
    // looked up as 14,6. The span is read only after a successful hit.
    if (!FFormattedText->HitTest(TPoint{P.X - content.Left, P.Y - content.Top}, span) || span->Run()->Link().empty())
        return false;
    ALink = span->Run()->Link();
    return true;
}

void TPYXTextDisplayEx::Click()
{
    UnicodeString link;
    // Click receives no coordinates, so the current cursor position is used. When a link opens,
    // the inherited Click is not reached, and with it neither the action nor OnClick.
    if (!TPYXDesignHelper::IsDesigning() && LinkAt(ScreenToClient(Mouse.CursorPos()), link))
        ShellOpenURL(link);
    else
        TPYXCustomTextDisplay::Click();
}

void TPYXTextDisplayEx::Changed(TPYXControlChanges AChanges)
{
    TPYXCustomTextDisplay::Changed(AChanges);
    // A calculation scrolls to the anchor as well; this repeats it when visibility changes, since
    // no new layout need follow from that.
    if (AChanges.Contains(sobVisible))
        ScrollAnchorIntoView();
}

void TPYXTextDisplayEx::DrawContent(TCanvas* ACanvas)
{
    TPYXCustomTextDisplay::DrawContent(ACanvas);
    const TRect content = GetContentRect();
    // The origin must equal the offset that LinkAt and HitTestText subtract, otherwise links would
    // respond beside the place where they are drawn.
    FFormattedText->DrawTo(ACanvas, content, TPoint{content.Left, content.Top});
}

void TPYXTextDisplayEx::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXCustomTextDisplay::MouseMove(AShift, X, Y);
    UnicodeString link;
    // With an action assigned the hand shows over the whole display and no link is looked up.
    SetCursor(Bindings()->ActionIsAssigned() || LinkAt(TPoint{X, Y}, link) ? crHandPoint : crDefault);
}

void TPYXTextDisplayEx::DisplayValueChanged()
{
    TPYXCustomTextDisplay::DisplayValueChanged();
    // Reaches the new text through GetConstraints, which lays it out before the size is read.
    // Without an auto-sized dimension it returns at once and the layout waits until it is needed.
    ApplyAutoSize();
}

// An auto-sized display takes its new size before the next paint; during
// a calculation the flag alone makes it run once more.
void TPYXTextDisplayEx::DisplayParamsChanged()
{
    TPYXCustomTextDisplay::DisplayParamsChanged();
    if (!FAutoSize.Empty() && !FCalculating)
        UpdateDisplayParams(nullptr);
}

void TPYXTextDisplayEx::CalculateDisplayParams(TCanvas*, const UnicodeString& AText)
{
    // ApplyAutoSize can resize the display, which comes back through DoResize to
    // DisplayParamsChanged. While this flag is set, that only marks the layout stale, and the loop
    // in UpdateDisplayParams does another round at the new size.
    FCalculating = true;
    Font()->AssignTo(FLayoutFont);
    FFormattedText->SetText(AText);
    const TRect content = GetContentRect();
    // An automatic width grows with the text and a wrapped text breaks into rows, so only a single
    // fixed width calls for an ellipsis.
    const bool ellipsis = !FWordWrap && !FAutoSize.Contains(csWidth);
    FFormattedText->Calculate(std::max(RectWidth(content), 0), Alignment(), FWordWrap, ellipsis);
    TNUXFormatedTextLayout* layout = FFormattedText->Layout();
    // Compared with the content area as it was before ApplyAutoSize; if that changes the size, the
    // next round computes this anew.
    FDisplayTextTruncated = layout->HasEndEllipsis() || layout->ContentWidth() > RectWidth(content) ||
                            layout->ContentHeight() > RectHeight(content);
    ApplyAutoSize();
    ScrollAnchorIntoView();
    FCalculating = false;
}

UnicodeString TPYXTextDisplayEx::GetHintForTruncatedText()
{
    UpdateDisplayParams(nullptr);
    // Taken from the formatted text and not from DisplayText, which may still hold BB codes.
    return FDisplayTextTruncated ? FFormattedText->ToString() : UnicodeString();
}

bool TPYXTextDisplayEx::HitTestText(const TPoint& P)
{
    const TRect content = GetContentRect();
    TNUXFormatedTextLayoutRowSpan* span = nullptr;
    return FFormattedText->HitTest(TPoint{P.X - content.Left, P.Y - content.Top}, span);
}

void TPYXTextDisplayEx::ApplyAutoSize()
{
    if (FAutoSize.Empty())
        return;
    const TPYXConstraints c = GetConstraints();
    TSize size = PlaceInfo()->Size()->Value();
    if (FAutoSize.Contains(csWidth))
        size.cx = ScaleFactor()->Revert(c.MinW);
    // Constraints are in scaled pixels while the place info holds unscaled units: at 150% a
    // minimum width of 150 is stored as 100.
    if (FAutoSize.Contains(csHeight))
        size.cy = ScaleFactor()->Revert(c.MinH);
    // Setting only a different size is what lets the rounds end: the first one stores the new size
    // and causes a resize, the second finds it unchanged and stops.
    if (size != PlaceInfo()->Size()->Value())
        PlaceInfo()->Size()->SetValue(size);
}

void TPYXTextDisplayEx::ScrollAnchorIntoView()
{
    const size_t anchor = FFormattedText->Text().find(u'\u200B');
    if (anchor == UnicodeString::npos)
        return;
    TNUXFormatedTextLayout* layout = FFormattedText->Layout();
    const TRect content = GetContentRect();
    for (Integer i = 0; i < layout->Count(); ++i) {
        TNUXFormatedTextLayoutRow* row = layout->Items(i);
        // Takes the first row that ends behind the anchor. With rows ending at 10 and 25, an
        // anchor at index 10 belongs to the second.
        if (row->TextFinish() > Integer(anchor)) {
            MakeRectVisible(RectOffset(row->Rect(), content.Left, content.Top), true);
            return;
        }
    }
}

void TPYXTextDisplayEx::SetAutoSize(TPYXContentSizes AValue)
{
    if (FAutoSize == AValue)
        return;
    // Clearing the set leaves the last automatic size in the place info, as ApplyAutoSize then
    // does nothing.
    FAutoSize = AValue;
    DisplayValueChanged();
}

void TPYXTextDisplayEx::SetWordWrap(bool AValue)
{
    if (FWordWrap == AValue)
        return;
    FWordWrap = AValue;
    DisplayValueChanged();
}
