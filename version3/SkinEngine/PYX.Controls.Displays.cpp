/*
 * Paints skin controls whose value arrives through named binding pins. A pin change reaches
 * TargetPinChanged in the control's bindings object, which invalidates the control; the next
 * DrawContent pulls the value again through Bindings() and paints it from skin frames, or hands
 * the painting to an image service or the equalizer helper. The cover art and equalizer bindings
 * hold their service pointer between CacheServices and FreeCachedServices, and it may be null.
 * Setters compare first, so an unchanged value costs nothing, and those that alter the size report
 * ccPlace.
 */
#include "version3/SkinEngine/PYX.Controls.Displays.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/Graphics.h"
#include "version3/Bridge/Bridge.Equalizer.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXCustomDisplayBindings)
IMPLEMENT_CLASS(TPYXCustomDisplay)
IMPLEMENT_CLASS(TPYXTextDisplay, [](TClassBuilder<TPYXTextDisplay>& c) {
    using S = TPYXTextDisplay;
    c.Property(u"Alignment", &S::Alignment, &S::SetAlignment).Default(taLeftJustify);
    c.Property(u"Font", &S::Font, &S::SetFont);
    c.Property(u"Template", &S::Template, &S::SetTemplate);
})
IMPLEMENT_CLASS(TPYXDigitsDisplay, [](TClassBuilder<TPYXDigitsDisplay>& c) {
    using S = TPYXDigitsDisplay;
    c.Property(u"Digits", &S::Digits, &S::SetDigits).Default(3);
    c.Property(u"IndentBetweenDigits", &S::IndentBetweenDigits, &S::SetIndentBetweenDigits).Default(0);
})
IMPLEMENT_CLASS(TPYXTimeDisplayBindings)
IMPLEMENT_CLASS(TPYXTimeDisplay)
IMPLEMENT_CLASS(TPYXRating, [](TClassBuilder<TPYXRating>& c) {
    using S = TPYXRating;
    c.Property(u"IndentBetweenFrames", &S::IndentBetweenFrames, &S::SetIndentBetweenFrames).Default(0);
})
IMPLEMENT_CLASS(TPYXCoverArtDisplayBindings)
IMPLEMENT_CLASS(TPYXCoverArtDisplay, [](TClassBuilder<TPYXCoverArtDisplay>& c) {
    using S = TPYXCoverArtDisplay;
    c.Implements<IPYXBindingClientDisplay>();
    c.Property(u"BorderColor", &S::BorderColor, &S::SetBorderColor).Type(TColorTypeInfo()).Default(0);
    c.Property(u"ContentOffsets", &S::ContentOffsets, &S::SetContentOffsets);
})
IMPLEMENT_CLASS(TPYXEqualizerDisplayBindings)
IMPLEMENT_CLASS(TPYXEqualizerDisplay, [](TClassBuilder<TPYXEqualizerDisplay>& c) {
    using S = TPYXEqualizerDisplay;
    c.Implements<IKUBEqualizerDisplayDataProvider>();
    c.Property(u"ColorCurve", &S::ColorCurve, &S::SetColorCurve).Type(TColorTypeInfo());
    c.Property(u"ColorPreamp", &S::ColorPreamp, &S::SetColorPreamp).Type(TColorTypeInfo());
})

namespace {
// A character's position here is its frame number in the skin strip: ':' is frame 10, '-' is 11
// and the blank is 12. Reordering the string would make GlyphFrame pick the wrong pictures.
constexpr char16_t Glyphs[] = u"0123456789:- ";
// Changing this count also means changing the 4 gaps in TPYXRating::GetConstraints and the factor
// 5.5 in RatingAt.
constexpr Integer StarCount = 5;

// The running skin's version from which the skin's own pixels decide.
bool SkinHasPixelRules(const TPYXControl* AControl)
{
    // Gates three things: hit testing of text by pixels, the separate star frame for a rating set
    // by the user, and the cover shape taken from frame 3.
    return AControl->GetSkinVersion().IsAtLeast(350, 0);
}
} // namespace

// --- the display base ---------------------------------------------------------------

bool TPYXCustomDisplayBindings::GetServiceAction(const UnicodeString& APin, TPYXBindingLink*& ALink,
                                                 TComPtr<IUnknown>& AService)
{
    // The base lookup runs first, so an action bound to the display itself wins over the one of
    // its value source.
    if (TPYXControlBindings::GetServiceAction(APin, ALink, AService))
        return true;
    // Only the action pin falls back; a failed lookup for another pin stays failed.
    if (!SameTextASCII(APin, PYXPinAction))
        return false;
    TComPtr<IPYXBindingServiceAction> action;
    // On success ALink is the link of the display value pin, not of the action pin that was asked
    // for.
    if (!LinkFind(PYXPinDisplayValue, ALink) || !ALink->GetService(PYXPinDisplayValue, action))
        return false;
    AService = action;
    return true;
}

void TPYXCustomDisplayBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    TPYXControlBindings::TargetPinChanged(ATargetPin);
    // SetInvalidateOnValue(false) stops this repaint for a display that should not redraw on every
    // new value.
    if (FInvalidateOnValue && SameTextASCII(ATargetPin, PYXPinDisplayValue))
        Control()->Invalidate();
}

void TPYXCustomDisplayBindings::EnumPins(TNUXStringList* APins)
{
    TPYXControlBindings::EnumPins(APins);
    AddPin(APins, PYXPinDisplayValue, 0);
}

TPYXBindings* TPYXCustomDisplay::CreateBindings() { return New<TPYXCustomDisplayBindings>(this); }

void TPYXCustomDisplay::GetHint(UnicodeString& AText)
{
    // The control's own hint has priority; the value source is asked only while the text is still
    // empty.
    TPYXControl::GetHint(AText);
    TComPtr<IPYXBindingServiceHint> hint;
    if (AText.empty() && Bindings()->GetService(PYXPinDisplayValue, hint))
        AText = hint->GetHint();
}

// Runs from MouseEnter of the text, digits and cover art displays, so an action bound or removed
// later shows in the cursor the next time the mouse enters. Cursor 0 is the default one.
void TPYXCustomDisplay::UpdateActionCursor() { SetCursor(Bindings()->ActionIsAssigned() ? crHandPoint : 0); }

// --- text ----------------------------------------------------------------------------

TPYXTextDisplay::TPYXTextDisplay(TComponent* AOwner) : TPYXCustomDisplay(AOwner)
{
    // With this mode the htmOpaque test in HitTestContent fails, so a plain label without an
    // action lets the mouse through unless the mode is changed.
    Skin()->SetHitTestMaskMode(htmTransparent);
}

void TPYXTextDisplay::SetAlignment(TAlignment AValue)
{
    if (AValue == FAlignment)
        return;
    FAlignment = AValue;
    Invalidate();
}

void TPYXTextDisplay::SetTemplate(const UnicodeString& AValue)
{
    if (AValue == FTemplate)
        return;
    FTemplate = AValue;
    // "Play" is static and is returned by GetText without asking the binding; a template with a
    // '%' needs the value. An empty template is not static either, so the bound value is still
    // read.
    FStaticText = !FTemplate.empty() && FTemplate.find(u'%') == UnicodeString::npos;
    Invalidate();
}

UnicodeString TPYXTextDisplay::GetText()
{
    if (FStaticText)
        return FTemplate;
    UnicodeString text;
    // A failed read gives an empty string, whatever the call may have left in the variable.
    if (!Bindings()->DataGetAsText(PYXPinDisplayValue, FTemplate, text))
        text.clear();
    return text;
}

void TPYXTextDisplay::DrawContent(TCanvas* ACanvas)
{
    TPYXCustomDisplay::DrawContent(ACanvas);
    HDC dc = ACanvas->Handle();
    // The text goes over the background that the base class has just drawn.
    DrawTextWithShadow(dc, GetClientRect(), GetText(), Font(), FAlignment, taVerticalCenter, true, Font()->Color());
    // When frame 1 serves as the hit test mask it is not a picture to show, so it must not be
    // painted. Otherwise a second frame is an overlay and goes on top of the text.
    const bool maskFrame = Skin()->HitTestMaskMode() == htmMask && Skin()->HitTestMaskFrameIndex() == 1;
    if (Skin()->FrameCount() > 1 && !maskFrame)
        Skin()->Draw(dc, GetClientRect(), 1, 255);
}

void TPYXTextDisplay::GetHint(UnicodeString& AText)
{
    TPYXCustomDisplay::GetHint(AText);
    if (!AText.empty())
        return;
    // Last resort after the own hint and the source's hint: text too wide for the control is
    // offered in full. A text of 120 pixels in a control of 100 becomes the hint; one of exactly
    // 100 does not.
    const UnicodeString text = GetText();
    TSize size;
    MeasureTextWithFont(Font(), text, size);
    if (size.cx > Width())
        AText = text;
}

bool TPYXTextDisplay::HitTestContent(TPYXHitTestInfo& AInfo)
{
    // An empty skin has no pixels to decide by, so it uses the rule below even in a newer skin.
    if (!Skin()->GetEmpty() && SkinHasPixelRules(this))
        return TPYXCustomDisplay::HitTestContent(AInfo);
    // Hint queries hit regardless of the action, otherwise GetHint could not offer the cut-off
    // text of a label that takes no clicks.
    return AInfo.ForHint || Bindings()->ActionIsAssigned() || Skin()->HitTestMaskMode() == htmOpaque;
}

// --- digits --------------------------------------------------------------------------

TPYXDigitsDisplay::TPYXDigitsDisplay(TComponent* AOwner) : TPYXCustomDisplay(AOwner) {}

UnicodeString TPYXDigitsDisplay::FitText(const UnicodeString& AText, Integer ADigits)
{
    // At least one cell, because digits is unsigned and digits - 1 below would wrap around for 0.
    const size_t digits = size_t(std::max(ADigits, 1));
    // Each branch returns exactly digits characters. With 3 digits "7" becomes "  7", "-123"
    // becomes "123", "1234" becomes "12-" and "-1234" becomes "-1-".
    if (AText.size() <= digits)
        return UnicodeString(digits - AText.size(), u' ') + AText;
    if (AText.size() == digits + 1 && (AText[0] == u'+' || AText[0] == u'-'))
        return AText.substr(1);
    return AText.substr(0, digits - 1) + u'-';
}

Integer TPYXDigitsDisplay::GlyphFrame(char16_t AChar)
{
    // The length leaves out the terminating zero, so a zero character is not taken for a frame
    // beyond the blank.
    const char16_t* found = std::char_traits<char16_t>::find(Glyphs, std::size(Glyphs) - 1, AChar);
    return found ? Integer(found - Glyphs) : 0;
}

// Supplies the raw text before fitting; TPYXTimeDisplay overrides it, and DrawContent does the
// rest for both.
void TPYXDigitsDisplay::GetDisplayText(UnicodeString& AText)
{
    Integer value;
    if (Bindings()->DataGetAsInteger(PYXPinDisplayValue, value))
        AText = IntToStr(value);
    else
        AText.clear();
}

void TPYXDigitsDisplay::DrawContent(TCanvas* ACanvas)
{
    UnicodeString text;
    GetDisplayText(text);
    // Has to come before FitText, which would turn an empty text into a row of blank glyphs.
    // Without a value nothing is drawn.
    if (text.empty())
        return;
    // From here the text has exactly FDigits characters, so the cells fill the width that
    // GetConstraints computed.
    text = FitText(text, FDigits);
    HDC dc = ACanvas->Handle();
    const Integer cell = Skin()->GetFrameWidth();
    Integer x = 0;
    for (char16_t c : text) {
        Skin()->Draw(dc, {x, 0, x + cell, Height()}, GlyphFrame(c), 255);
        // Cells of 10 pixels with an indent of 2 start at 0, 12 and 24. A negative indent makes
        // them overlap, with the later glyph on top.
        x += cell + FIndentBetweenDigits;
    }
}

void TPYXDigitsDisplay::GetConstraints(TPYXConstraints& AConstraints)
{
    const Integer cell = Skin()->GetFrameWidth();
    // Gaps lie only between cells: 3 digits of 10 pixels with an indent of 2 need 3 * 10 + 2 * 2 =
    // 34.
    const Integer width = FDigits < 2 ? FDigits * cell : FDigits * cell + (FDigits - 1) * FIndentBetweenDigits;
    // Equal minimum and maximum tie the size to the glyph strip.
    AConstraints.MinWidth = AConstraints.MaxWidth = width;
    AConstraints.MinHeight = AConstraints.MaxHeight = Skin()->GetFrameHeight();
}

void TPYXDigitsDisplay::SetDigits(Integer AValue)
{
    // Clamped before the comparison, so setting 0 on a display of one digit is no change.
    AValue = std::max(AValue, 1);
    if (AValue == FDigits)
        return;
    FDigits = AValue;
    // The width depends on the digit count, so the placement has to be worked out again as well as
    // the picture.
    Changed({ccPlace});
    Invalidate();
}

void TPYXDigitsDisplay::SetIndentBetweenDigits(Integer AValue)
{
    // Keeps the step from cell to cell at 1 pixel or more: with frames of 10 pixels the lowest
    // indent is -9, and 10 - 9 = 1.
    AValue = std::max(AValue, 1 - Skin()->GetFrameWidth());
    if (AValue == FIndentBetweenDigits)
        return;
    FIndentBetweenDigits = AValue;
    Changed({ccPlace});
    Invalidate();
}

// --- time ----------------------------------------------------------------------------

void TPYXTimeDisplayBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    TPYXCustomDisplayBindings::TargetPinChanged(ATargetPin);
    // The cast relies on TPYXTimeDisplay::CreateBindings being the place where these bindings are
    // made. An unreadable flashing value counts as false, which brings the colon back.
    if (SameTextASCII(ATargetPin, PYXPinFlashing))
        static_cast<TPYXTimeDisplay*>(Control())->SetFlashState(DataGetAsBooleanDef(PYXPinFlashing, false));
}

void TPYXTimeDisplayBindings::EnumPins(TNUXStringList* APins)
{
    TPYXCustomDisplayBindings::EnumPins(APins);
    AddPin(APins, PYXPinFlashing, 0);
}

// Six cells leave room for a sign and "12:34", and are too few for hours.
TPYXTimeDisplay::TPYXTimeDisplay(TComponent* AOwner) : TPYXDigitsDisplay(AOwner) { SetDigits(6); }

TPYXBindings* TPYXTimeDisplay::CreateBindings() { return New<TPYXTimeDisplayBindings>(this); }

void TPYXTimeDisplay::SetFlashState(bool AValue)
{
    // No timer runs here; the blinking is the pin itself changing back and forth, each change
    // arriving through TargetPinChanged.
    if (AValue == FFlashState)
        return;
    FFlashState = AValue;
    Invalidate();
}

void TPYXTimeDisplay::GetDisplayText(UnicodeString& AText)
{
    Integer seconds;
    // An empty text makes DrawContent paint nothing, which keeps "no time" apart from a time of
    // zero.
    if (!Bindings()->DataGetAsInteger(PYXPinDisplayValue, seconds)) {
        AText.clear();
        return;
    }
    constexpr Integer Seconds = 2, Minutes = 4, Hours = 8;
    // Hours need 8 cells, as in "01:02:03", and a negative time needs a ninth for its sign.
    const bool withHours = Digits() > (seconds < 0 ? 8 : 7);
    const Integer parts = Minutes | Seconds | (withHours ? Hours : 0);
    // While flashing, a blank replaces the colon. Both are glyphs of the strip and take one cell,
    // so the digits do not move.
    AText = TNUXTimeFormat::Format(parts, FFlashState ? u" " : u":", seconds, false);
}

// --- rating --------------------------------------------------------------------------

TPYXRating::TPYXRating(TComponent* AOwner) : TPYXCustomDisplay(AOwner)
{
    SetStyle({csFixedSize});
    // The hand stays on permanently because a click sets the rating even without an assigned
    // action.
    SetCursor(crHandPoint);
}

Single TPYXRating::GetValue(bool& AUserSet)
{
    // Cleared first, so a value from the plain integer fallback is not drawn as one set by the
    // user.
    AUserSet = false;
    TComPtr<IPYXBindingServiceRating> rating;
    if (Bindings()->GetService(PYXPinDisplayValue, rating))
        return rating->RatingGet(AUserSet);
    return Single(Bindings()->DataGetAsIntegerDef(PYXPinDisplayValue, 0));
}

void TPYXRating::DrawContent(TCanvas* ACanvas)
{
    bool userSet;
    const Single value = GetValue(userSet);
    // Frame 0 is an empty star, 1 a full one, 2 a full one set by the user and 3 a disabled one.
    // Frame 2 is used only with newer skins.
    const Integer full = userSet && SkinHasPixelRules(this) ? 2 : 1;
    HDC dc = ACanvas->Handle();
    const Integer cellWidth = Skin()->GetFrameWidth();
    for (Integer i = 0; i < StarCount; ++i) {
        const TRect cell{i * (cellWidth + FIndentBetweenFrames), 0, i * (cellWidth + FIndentBetweenFrames) + cellWidth,
                         Height()};
        // A disabled control draws frame 3 for all stars and so does not show the value.
        if (!Enabled())
            Skin()->Draw(dc, cell, 3, 255);
        else if (value <= Single(i))
            Skin()->Draw(dc, cell, 0, 255);
        else if (value >= Single(i + 1))
            Skin()->Draw(dc, cell, full, 255);
        else {
            // With cells of 20 pixels, no indent and a value of 3.5, stars 0 to 2 are full, star 3
            // splits at 60 + 10 = 70 and star 4 is empty.
            const Integer split = cell.Left + Integer((value - Single(i)) * Single(cellWidth));
            // Both parts are drawn into the whole cell and differ only in the clip, so the full
            // and the empty picture line up at the split.
            Skin()->DrawClipped(dc, {cell.Left, cell.Top, split, cell.Bottom}, cell, full, 255);
            Skin()->DrawClipped(dc, {split, cell.Top, cell.Right, cell.Bottom}, cell, 0, 255);
        }
    }
}

void TPYXRating::GetConstraints(TPYXConstraints& AConstraints)
{
    // Five stars have four gaps: frames of 20 pixels with an indent of 2 give 100 + 8 = 108.
    AConstraints.MinWidth = AConstraints.MaxWidth = StarCount * Skin()->GetFrameWidth() + 4 * FIndentBetweenFrames;
    AConstraints.MinHeight = AConstraints.MaxHeight = Skin()->GetFrameHeight();
}

Integer TPYXRating::RatingAt(Integer X, Integer AWidth)
{
    // A control without width would divide by zero below.
    if (AWidth <= 0)
        return 0;
    // The factor 5.5 leaves a narrow strip at the left that gives 0 and so clears the rating. At a
    // width of 110, X = 10 gives 0.5 and rounds to 0, 11 gives 1, 30 gives 1.5 and rounds to 2, 50
    // gives 2.5 and also rounds to 2, and 109 gives 5.
    const double stars = std::nearbyint(double(X) * 5.5 / double(AWidth)); // halves to even
    // The button may be released outside the control, where X is negative or beyond the width.
    return std::clamp(Integer(stars), 0, StarCount);
}

void TPYXRating::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXCustomDisplay::MouseUp(AButton, AShift, X, Y);
    // An assigned action takes the click, and the rating is left alone.
    if (Bindings()->ActionIsAssigned())
        return;
    TComPtr<IPYXBindingServiceRating> rating;
    // FIndentBetweenFrames plays no part here: the click is judged by its share of the whole
    // width, not by the star cell it falls in.
    if (Bindings()->GetService(PYXPinDisplayValue, rating))
        rating->RatingSet(Single(RatingAt(X, Width())));
}

void TPYXRating::SetIndentBetweenFrames(Integer AValue)
{
    if (AValue == FIndentBetweenFrames)
        return;
    FIndentBetweenFrames = AValue;
    Changed({ccPlace});
}

// --- cover art ---------------------------------------------------------------------

void TPYXCoverArtDisplayBindings::CacheServices()
{
    TPYXCustomDisplayBindings::CacheServices();
    // A failed lookup must leave null, not the previous source, because ImageService() hands this
    // pointer out unchecked.
    if (!GetService(PYXPinDisplayValue, FImageService))
        FImageService = nullptr;
}

TPYXBindings* TPYXCoverArtDisplay::CreateBindings() { return New<TPYXCoverArtDisplayBindings>(this); }

IPYXBindingServiceImage* TPYXCoverArtDisplay::ImageService() const
{
    // Valid because CreateBindings above makes this bindings class. Callers have to test the
    // result for null.
    return static_cast<TPYXCoverArtDisplayBindings*>(Bindings())->ImageService();
}

bool TPYXCoverArtDisplay::ImageIsAvailable() const
{
    IPYXBindingServiceImage* image = ImageService();
    return image && image->ImageIsAvailable();
}

TRect TPYXCoverArtDisplay::ContentRect() const
{
    // The rectangle's four fields are margins, not corners: 5, 5, 5, 5 in a control of 100 by 80
    // gives 5, 5, 95, 75. Margins larger than the control give a negative width or height.
    return {FContentOffsets.Left, FContentOffsets.Top, Width() - FContentOffsets.Right,
            Height() - FContentOffsets.Bottom};
}

TSize TPYXCoverArtDisplay::GetDisplaySize()
{
    const TRect r = ContentRect();
    // Oversized margins are reported as 0 and not as a negative size.
    return {std::max(r.Width(), 0), std::max(r.Height(), 0)};
}

void TPYXCoverArtDisplay::BoundsChanged()
{
    TPYXCustomDisplay::BoundsChanged();
    // The image source is told after the base class has handled the new bounds.
    if (IPYXBindingServiceImage* image = ImageService())
        image->ImageDisplaySizeChanged();
}

void TPYXCoverArtDisplay::SetBorderColor(TColor AValue)
{
    if (AValue == FBorderColor)
        return;
    FBorderColor = AValue;
    Invalidate();
}

void TPYXCoverArtDisplay::SetContentOffsets(const TRect& AValue)
{
    if (AValue == FContentOffsets)
        return;
    FContentOffsets = AValue;
    Invalidate();
}

// Frame 3's alpha is the cover's shape: the picture is drawn over the frame,
// then takes the frame's alpha back.
void TPYXCoverArtDisplay::DrawMaskedImage(HDC DC, IPYXBindingServiceImage* AImage)
{
    TNUXAlphaLayer layer(GetClientRect());
    Skin()->Draw(layer.Handle(), GetClientRect(), 3, 255);
    // The shape has to be saved before ImageDraw, which paints over the frame in the same layer.
    std::vector<Byte> shape = layer.ExtractAlphaMask();
    AImage->ImageDraw(layer.Handle(), ContentRect());
    layer.ApplyAlphaMask(shape);
    // Alpha blending expects colours already multiplied by their alpha, so this has to follow
    // ApplyAlphaMask, which sets the final alpha.
    layer.Premultiply();
    layer.DrawAlphaBlend(DC, GetClientRect(), 255);
}

void TPYXCoverArtDisplay::DrawContent(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const TRect client = GetClientRect();
    const bool available = ImageIsAvailable();
    // A skin with a single frame keeps frame 0 even when there is a picture.
    Skin()->Draw(dc, client, available && Skin()->FrameCount() > 1 ? 1 : 0, 255);
    const TRect content = ContentRect();
    // The width and height test covers margins that leave no room for the picture.
    if (available && content.Width() > 0 && content.Height() > 0) {
        if (Skin()->FrameCount() > 3 && SkinHasPixelRules(this))
            DrawMaskedImage(dc, ImageService());
        else
            ImageService()->ImageDraw(dc, content);
    }
    // The border comes last so that it lies over the picture. A skin with frame 2 uses that, and
    // FBorderColor is then ignored.
    if (Skin()->FrameCount() >= 3) {
        Skin()->Draw(dc, client, 2, 255);
    } else if (FBorderColor != clNone) {
        // ColorToRGB resolves system colour constants, which GDI does not understand. The brush is
        // made for each paint and must be deleted, or a GDI handle leaks every time.
        HBRUSH brush = CreateSolidBrush(ColorToRGB(FBorderColor));
        const RECT r{client.Left, client.Top, client.Right, client.Bottom};
        FrameRect(dc, &r, brush);
        DeleteObject(brush);
    }
}

// --- equalizer ---------------------------------------------------------------------

void TPYXEqualizerDisplayBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    TPYXCustomDisplayBindings::TargetPinChanged(ATargetPin);
    // The curve is read from the service behind the action pin, so a change there means new band
    // values to draw.
    if (SameTextASCII(ATargetPin, PYXPinAction))
        Control()->Invalidate();
}

void TPYXEqualizerDisplayBindings::CacheServices()
{
    TPYXCustomDisplayBindings::CacheServices();
    if (!GetService(PYXPinAction, FEqService))
        FEqService = nullptr;
}

TPYXEqualizerDisplay::TPYXEqualizerDisplay(TComponent* AOwner)
    : TPYXCustomDisplay(AOwner), FSubClass(New<TORVOEqualizerDisplaySubClass>(this))
{
    SetStyle({csFixedSize});
}

TPYXEqualizerDisplay::~TPYXEqualizerDisplay() { Free(FSubClass); }

TPYXBindings* TPYXEqualizerDisplay::CreateBindings() { return New<TPYXEqualizerDisplayBindings>(this); }

IPYXBindingServiceActionEqCurve* TPYXEqualizerDisplay::EqService() const
{
    return static_cast<TPYXEqualizerDisplayBindings*>(Bindings())->EqService();
}

Single TPYXEqualizerDisplay::GetBandValue(Integer AIndex)
{
    IPYXBindingServiceActionEqCurve* service = EqService();
    // Scales decibels to 0..1, so 0 dB lies at 0.5. Without a service the result is 0, the bottom
    // of the scale and not its middle.
    return service ? EqDecibelsToPercent(service->GetBand(AIndex)) / 100 : 0;
}

void TPYXEqualizerDisplay::SetBandValue(Integer AIndex, Single AValue)
{
    // The inverse of GetBandValue: 0..1 goes through percent back to decibels. Negative indexes
    // are ignored.
    if (IPYXBindingServiceActionEqCurve* service = EqService(); service && AIndex >= 0)
        service->SetBand(AIndex, EqPercentToDecibels(AValue * 100));
}

Single TPYXEqualizerDisplay::GetPreampValue()
{
    IPYXBindingServiceActionEqCurve* service = EqService();
    return service ? EqDecibelsToPercent(service->GetPreamp()) / 100 : 0;
}

void TPYXEqualizerDisplay::NotifyTracking(Integer AState, Integer ABand, Single AValue)
{
    if (IPYXBindingServiceActionEqCurve* service = EqService())
        service->BandChanging(AState, ABand, GetScreenRect(), EqPercentToDecibels(AValue * 100));
}

void TPYXEqualizerDisplay::SetColorCurve(TColor AValue)
{
    // The colours are stored in the helper, so it is asked for the old value; the repaint is
    // requested here.
    if (AValue == FSubClass->ColorCurve())
        return;
    FSubClass->SetColorCurve(AValue);
    Invalidate();
}

void TPYXEqualizerDisplay::SetColorPreamp(TColor AValue)
{
    if (AValue == FSubClass->ColorPreamp())
        return;
    FSubClass->SetColorPreamp(AValue);
    Invalidate();
}

void TPYXEqualizerDisplay::DrawContent(TCanvas* ACanvas)
{
    TPYXCustomDisplay::DrawContent(ACanvas);
    // The helper does not follow the control's bounds by itself, so it gets the size before each
    // paint.
    FSubClass->SetSize(Width(), Height());
    FSubClass->Draw(ACanvas->Handle());
}

void TPYXEqualizerDisplay::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXCustomDisplay::MouseDown(AButton, AShift, X, Y);
    // A click can arrive after a resize and before the next paint, so the size is refreshed here
    // too.
    FSubClass->SetSize(Width(), Height());
    FSubClass->MouseDown(AButton, AShift, X, Y);
}

void TPYXEqualizerDisplay::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXCustomDisplay::MouseMove(AShift, X, Y);
    FSubClass->MouseMove(AShift, X, Y);
}

void TPYXEqualizerDisplay::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // The reverse of the order in MouseDown: the helper deals with the release before the base
    // control reacts to it.
    FSubClass->MouseUp(AButton, AShift, X, Y);
    TPYXCustomDisplay::MouseUp(AButton, AShift, X, Y);
}

const TUnit PYXDisplaysUnit{"PYX.Controls.Displays",
                            [] {
                                // A new display needs a line both here and in the removal list
                                // below. Bindings classes are absent because the controls make
                                // them in CreateBindings.
                                RegisterClass(TPYXCoverArtDisplay::StaticClass());
                                RegisterClass(TPYXTextDisplay::StaticClass());
                                RegisterClass(TPYXDigitsDisplay::StaticClass());
                                RegisterClass(TPYXTimeDisplay::StaticClass());
                                RegisterClass(TPYXRating::StaticClass());
                                RegisterClass(TPYXEqualizerDisplay::StaticClass());
                            },
                            [] {
                                UnRegisterClass(TPYXCoverArtDisplay::StaticClass());
                                UnRegisterClass(TPYXTextDisplay::StaticClass());
                                UnRegisterClass(TPYXDigitsDisplay::StaticClass());
                                UnRegisterClass(TPYXTimeDisplay::StaticClass());
                                UnRegisterClass(TPYXRating::StaticClass());
                                UnRegisterClass(TPYXEqualizerDisplay::StaticClass());
                            }};

} // namespace v3
