/*
 * Keeps a display's text layout lazily up to date for painting, hints and mouse tests. Changes to
 * the text, size, language or resources only mark the layout dirty; UpdateDisplayParams, which
 * must run before the layout is used, then recalculates it. The base class picks the text and
 * holds the dirty flag, while TPYXTextDisplay measures and stores the rectangle and the possibly
 * shortened text that its drawing and hit test read back.
 */
#include "SkinEngine/PYX.Controls.Text.h"

#include "NUX/Graphics/NUX.Graphics.h"
#include "SkinEngine/PYX.Manager.Classes.h"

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

const TUnit PYXControlsTextUnit{"PYX.Controls.Displays.Text", [] { RegisterClass(TPYXTextDisplay::StaticClass()); },
                                [] { UnRegisterClass(TPYXTextDisplay::StaticClass()); }};

TPYXCustomTextDisplay::TPYXCustomTextDisplay(TComponent* AOwner) : TPYXCustomDisplay(AOwner) {}

void TPYXCustomTextDisplay::ResourceChanged(TObject* AResource)
{
    // Marked before the inherited call, so whatever the base class sets off from there already
    // finds the old layout invalid.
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
    // A hint from the base class wins; the cut text only fills an empty one.
    if (AHint.empty())
        AHint = GetHintForTruncatedText();
}

void TPYXCustomTextDisplay::DrawContent(TCanvas* ACanvas)
{
    TPYXCustomDisplay::DrawContent(ACanvas);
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
    if (FHitTestByText) {
        // A hit test can come before the first paint, so the layout is brought up to date here on
        // the screen canvas.
        UpdateDisplayParams(nullptr);
        // The hit point is made relative to the display: 130,45 with the display at 100,40 becomes
        // 30,5.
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
    // A fixed template such as "Ready" never asks the pin. An empty template does not count as
    // fixed, so a linked pin still supplies the text.
    if (FTemplateIsFixed || !Bindings()->LinkIsAssigned(u"DisplayValue"))
        return ExpandSkinCustomText(FTemplate);
    return ExpandSkinCustomText(Bindings()->DataGetAsTextDef(u"DisplayValue", FTemplate));
}

void TPYXCustomTextDisplay::UpdateDisplayParams(TCanvas* ACanvas)
{
    // A calculation may ask for another round.
    while (FDisplayParamsDirty) {
        // Cleared before the calculation, so that a DisplayParamsChanged from inside it survives
        // and starts another round; clearing it afterwards would lose that request.
        FDisplayParamsDirty = false;
        CalculateDisplayParams(ACanvas ? ACanvas : ScreenCanvas(), DisplayText());
    }
}

void TPYXCustomTextDisplay::SetAlignment(TAlignment AValue)
{
    if (FAlignment == AValue)
        return;
    FAlignment = AValue;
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
    // Must come first: the inherited call refreshes the bounds and text used below.
    TPYXCustomTextDisplay::DrawContent(ACanvas);
    DrawSkinText(ACanvas->Handle(), FDisplayBounds, FDisplayText, Font());
}

bool TPYXTextDisplay::HitTestPixel(const TPYXHitTestInfo& AHitTest)
{
    const TPYXSkinVersion& version = PYXRunningSkinVersion;
    // From 4.0 on the base rules hold, and from 3.5 on only if the skin is not empty. Version 3.5
    // with an empty skin thus falls through to the old rule, which ignores HitTestByText.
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
    ACanvas->Font()->Assign(font);
    Free(font);
    TSize size;
    TPoint origin;
    const Integer kept = CalculateTextPosition(ACanvas->Handle(), GetContentRect(), true, Alignment(),
                                               taVerticalCenter, FDisplayText, size, origin, Font()->GetTextExtends());
    // FDisplayText may have been shortened by now, so the count of kept characters is compared
    // with the untouched AText: 12 kept of 20 means cut.
    FDisplayTextTruncated = kept < Integer(AText.size());
    FDisplayBounds = TRect{origin.X, origin.Y, origin.X + size.cx, origin.Y + size.cy};
}

bool TPYXTextDisplay::HitTestText(const TPoint& P) { return PtInRect(FDisplayBounds, P); }
