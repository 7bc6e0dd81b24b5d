/*
 * Draws skin controls bound to the "DisplayValue" pin: cover art, a fixed number of digits, a time
 * and a five-cell rating, plus a glass panel that blurs what lies beneath it. A change of the
 * bound value arrives in DisplayValueChanged, where descendants first renew their own state and
 * then call the base, which updates the enabled state and repaints. Digits are painted from a
 * stored text, while the rating reads its value anew at each paint. A cover transition needs two
 * calls in order: ImageChanging captures the old picture, then DisplayValueChanged captures the
 * new one and starts the run.
 */
#include "SkinEngine/Controls/PYX.Controls.Displays.h"

#include <cmath>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "SkinEngine/Controls/PYX.Controls.Equalizer.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "platform/gfx/DC.h"

namespace {
// Caches the image service of "DisplayValue" in its display.
class TPYXCoverArtDisplayBindings : public TPYXCustomDisplayBindings {
    DECLARE_CLASS(TPYXCoverArtDisplayBindings, TPYXCustomDisplayBindings)
public:
    using TPYXCustomDisplayBindings::TPYXCustomDisplayBindings;
    // The display draws through this cached pointer, so it has to be cleared together with the
    // services.
    void FreeCachedServices() override { Display()->SetProvider(nullptr); }
    void ServicesInitialize() override
    {
        // The result of the lookup is not checked: a pointer left null simply clears the provider,
        // and the display tests for null before each use.
        TComPtr<IPYXBindingServiceImage> image;
        GetService(u"DisplayValue", image);
        Display()->SetProvider(image.Get());
    }

private:
    // The cast holds because TPYXCoverArtDisplay::CreateBindings is what makes these bindings,
    // with itself as the owner.
    TPYXCoverArtDisplay* Display() const { return static_cast<TPYXCoverArtDisplay*>(Owner()); }
};

// The position of a character is its frame in the skin texture: '0' to '9' are frames 0 to 9, ':'
// is 10, '-' is 11 and the blank is 12. Reordering the string would change which picture each
// character gets.
constexpr char16_t DigitGlyphs[] = u"0123456789:- ";
} // namespace

IMPLEMENT_CLASS(TPYXCustomDisplayBindings)
IMPLEMENT_CLASS(TPYXCoverArtDisplayBindings)
IMPLEMENT_CLASS(TPYXCustomDisplay)
IMPLEMENT_CLASS(TPYXBlurredGlass, [](TClassBuilder<TPYXBlurredGlass>& c) {
    c.Property(u"BlurLevel", &TPYXBlurredGlass::BlurLevel, &TPYXBlurredGlass::SetBlurLevel).Default(0);
    c.Property(u"Color", &TPYXBlurredGlass::Color, &TPYXBlurredGlass::SetColor);
})
IMPLEMENT_CLASS(TPYXCoverArtDisplay, [](TClassBuilder<TPYXCoverArtDisplay>& c) {
    using D = TPYXCoverArtDisplay;
    c.Property(u"Animation", &D::Animation, &D::SetAnimation).Default(cdaNone);
    c.Property(u"AnimationTime", &D::AnimationTime, &D::SetAnimationTime).Default(1000);
    c.Property(u"AnimationTransitionMode", &D::AnimationTransitionMode, &D::SetAnimationTransitionMode)
        .Default(ateAccelerateDecelerate);
    c.Property(u"AnimationOptionsPaperSlide", &D::AnimationOptionsPaperSlide, &D::SetAnimationOptionsPaperSlide);
    c.Property(u"AutoAdjustContentBounds", &D::AutoAdjustContentBounds, &D::SetAutoAdjustContentBounds)
        .Default(false);
    c.Property(u"FlipHorizontally", &D::FlipHorizontally, &D::SetFlipHorizontally).Default(false);
    c.Property(u"FlipVertically", &D::FlipVertically, &D::SetFlipVertically).Default(false);
    c.Implements<IPYXBindingClientDisplay>();
    c.Implements<IPYXBindingClientImage>();
    c.Implements<INUXAnimateControl>();
})
IMPLEMENT_CLASS(TPYXDigitsDisplay, [](TClassBuilder<TPYXDigitsDisplay>& c) {
    using D = TPYXDigitsDisplay;
    c.Property(u"Digits", &D::Digits, &D::SetDigits).Default(3);
    c.Property(u"FlipHorizontally", &D::FlipHorizontally, &D::SetFlipHorizontally).Default(false);
    c.Property(u"FlipVertically", &D::FlipVertically, &D::SetFlipVertically).Default(false);
    c.Property(u"IndentBetweenDigits", &D::IndentBetweenDigits, &D::SetIndentBetweenDigits).Default(0);
    c.Property(u"DisplayText", &D::DisplayText).Public();
})
IMPLEMENT_CLASS(TPYXTimeDisplay, [](TClassBuilder<TPYXTimeDisplay>& c) {
    // The "Flashing" pin names this property in RegisterPins, so the two names must stay equal.
    c.Property(u"HideDots", &TPYXTimeDisplay::HideDots, &TPYXTimeDisplay::SetHideDots).Public();
})
IMPLEMENT_CLASS(TPYXRating, [](TClassBuilder<TPYXRating>& c) {
    c.Property(u"IndentBetweenFrames", &TPYXRating::IndentBetweenFrames, &TPYXRating::SetIndentBetweenFrames)
        .Default(0);
})

const TUnit PYXControlsDisplaysUnit{"PYX.Controls.Displays",
                                    [] {
                                        for (TClass cls : {TPYXBlurredGlass::StaticClass(),
                                                           TPYXCoverArtDisplay::StaticClass(),
                                                           TPYXDigitsDisplay::StaticClass(),
                                                           TPYXTimeDisplay::StaticClass(),
                                                           TPYXEqualizerDisplay::StaticClass(),
                                                           TPYXRating::StaticClass()})
                                            RegisterClass(cls);
                                    },
                                    [] {
                                        for (TClass cls : {TPYXRating::StaticClass(),
                                                           TPYXEqualizerDisplay::StaticClass(),
                                                           TPYXTimeDisplay::StaticClass(),
                                                           TPYXDigitsDisplay::StaticClass(),
                                                           TPYXCoverArtDisplay::StaticClass(),
                                                           TPYXBlurredGlass::StaticClass()})
                                            UnRegisterClass(cls);
                                    }};

// --- Custom display ---------------------------------------------------------------

void TPYXCustomDisplay::GetHint(UnicodeString& AHint)
{
    TPYXControl::GetHint(AHint);
    if (!AHint.empty())
        return;
    // Reached only when the control has no hint of its own, which therefore wins over the hint of
    // the bound value.
    TComPtr<IPYXBindingServiceHint> service;
    if (Bindings()->GetService(u"DisplayValue", service))
        service->GetHint(AHint);
}

void TPYXCustomDisplay::DisplayValueChanged()
{
    UpdateEnabledFromBindings();
    Invalidate();
}

void TPYXCustomDisplay::RegisterPins()
{
    TPYXControl::RegisterPins();
    // DisplayValueChanged is virtual, so the call through this member pointer reaches the override
    // of the actual display.
    Bindings()->RegisterPin(u"DisplayValue", 0,
                            TPYXBindings::TPinMethod(this, &TPYXCustomDisplay::DisplayValueChanged));
}

// Descendants call this when the mouse enters, so an action assigned while the mouse is already
// inside shows at the next entry.
void TPYXCustomDisplay::UpdateActionCursor() { SetCursor(Bindings()->ActionIsAssigned() ? crHandPoint : crDefault); }

// --- Blurred glass ------------------------------------------------------------------

TPYXBlurredGlass::TPYXBlurredGlass(TComponent* AOwner)
    : TPYXControl(AOwner), FBlurFilter(New<TNUXGaussianBlurFilter>())
{
    FStyle.Include(ovkCopyParentBackground);
    // Matches the default blur level of 0. SetBlurLevel returns early for an unchanged level and
    // would not set the radius then.
    FBlurFilter->SetRadius(0);
}

TPYXBlurredGlass::~TPYXBlurredGlass()
{
    Free(FWorkLayer);
    Free(FCacheLayer);
    Free(FBlurFilter);
}

void TPYXBlurredGlass::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    // The cache has the size of the client area and is made again by the next blurred paint. The
    // work layer may stay, since drawing resizes it on demand.
    FreeAndNil(FCacheLayer);
}

// Copies the canvas beneath into a cache, blurs a working copy of the affected area and puts that
// back. The cache holds the unblurred background between paints, because a partial repaint brings
// fresh pixels only inside its clip, while the blur also reads a margin around it.
void TPYXBlurredGlass::DrawBackground(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    if (FBlurLevel > 0) {
        TPYXObjectPtr<TNUXRegion> clip(TNUXRegion::CreateFromDC(dc));
        // Pixels beyond the clip feed the blur of those inside it.
        const Integer grow = FBlurFilter->Size();
        const TRect client = ClientRect();
        // With a filter size of 3, a clip from 10 to 20 gives an area from 7 to 23, cut at the
        // client edges.
        const TRect area = RectIntersect(RectInflate(clip->Bounds(), grow, grow), client);
        if (!clip->Empty() && !IsEmptyRect(area)) {
            if (!FCacheLayer)
                FCacheLayer = New<TNUXAlphaLayer>(client);
            // Only the clipped part of the canvas shows what is beneath now.
            HDC cache = FCacheLayer->Handle();
            SelectClipRgn(cache, clip->Handle());
            BitBlt(cache, 0, 0, RectWidth(client), RectHeight(client), dc, 0, 0, SRCCOPY);
            // The cache outlives this paint, so the clip must not stay selected and limit later
            // copies into it.
            SelectClipRgn(cache, 0);
            if (!FWorkLayer)
                FWorkLayer = New<TNUXAlphaLayer>(area);
            else if (FWorkLayer->Width() != RectWidth(area) || FWorkLayer->Height() != RectHeight(area))
                FWorkLayer->Resize(area);
            BitBlt(FWorkLayer->Handle(), 0, 0, RectWidth(area), RectHeight(area), cache, area.Left, area.Top,
                   SRCCOPY);
            FBlurFilter->ApplyTo(FWorkLayer);
            // The canvas still has its own clip, so the margin, whose blur lacks some neighbours,
            // is not written back.
            BitBlt(dc, area.Left, area.Top, RectWidth(area), RectHeight(area), FWorkLayer->Handle(), 0, 0, SRCCOPY);
        }
    }
    // Comes last so that it lies over the blurred pixels; at level 0 it is the only step.
    TPYXControl::DrawBackground(ACanvas);
}

void TPYXBlurredGlass::SetBlurLevel(Integer AValue)
{
    AValue = std::clamp(AValue, 0, 100);
    if (AValue == FBlurLevel)
        return;
    FBlurLevel = AValue;
    // Level 25 gives a radius of 2.5, and the highest level, 100, gives 10.
    FBlurFilter->SetRadius(FBlurLevel / 10.0);
    Invalidate();
}

// --- Cover art ----------------------------------------------------------------------

TPYXCoverArtDisplay::TPYXCoverArtDisplay(TComponent* AOwner)
    : TPYXCustomDisplay(AOwner), FAnimationOptionsPaperSlide(New<TPYXPaperSlideAnimationOptions>())
{
    // FrameRect reads the content offsets of the skin texture, so this capability is added to
    // those it already has.
    Skin()->SetCapabilities(Skin()->Capabilities() | TPYXTextureCapabilities{ataContentOffsets});
}

TPYXCoverArtDisplay::~TPYXCoverArtDisplay()
{
    // Holds only a transition that ImageChanging prepared and that has not started. A started one
    // is no longer referenced here and frees itself.
    Free(FAnimationHandler);
    Free(FAnimationOptionsPaperSlide);
}

void TPYXCoverArtDisplay::BeforeDestruction()
{
    // Running transitions have this display as their owner and must be dropped before it is torn
    // down.
    GetAnimationManager()->RemoveOwner(this);
    TPYXCustomDisplay::BeforeDestruction();
}

TPYXBindings* TPYXCoverArtDisplay::CreateBindings() { return New<TPYXCoverArtDisplayBindings>(this); }

void TPYXCoverArtDisplay::BoundsChanged()
{
    TPYXCustomDisplay::BoundsChanged();
    if (FProvider)
        FProvider->ImageClientDisplaySizeChanged();
}

void TPYXCoverArtDisplay::DrawBackground(TCanvas* ACanvas)
{
    // Frame 1 is the background behind an available picture; without a picture, or with a single
    // frame, frame 0 is used.
    const Integer frame = ImageAccessible() && Skin()->FrameCount() > 1 ? 1 : 0;
    Skin()->Draw(ACanvas->Handle(), FrameRect(), frame, 255);
}

void TPYXCoverArtDisplay::DrawContent(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const TRect r = CoverRect();
    // The sources are tried in order: the captured old picture while a change is pending, then a
    // running transition, then the provider's image.
    if (FAnimationHandler)
        AlphaBlendBitmap(dc, FAnimationHandler->Frame1(), r, 255, true);
    else if (!GetAnimationManager()->Draw(this, dc, r) && ImageAccessible())
        FProvider->ImageDraw(dc, r);
}

void TPYXCoverArtDisplay::DrawCover(TCanvas* ACanvas)
{
    const Integer cover = Skin()->CoverFrameIndex();
    if (Skin()->HasFrame(cover))
        Skin()->Draw(ACanvas->Handle(), FrameRect(), cover, 255);
}

void TPYXCoverArtDisplay::MouseEnter()
{
    UpdateActionCursor();
    TPYXCustomDisplay::MouseEnter();
}

void TPYXCoverArtDisplay::DisplayValueChanged()
{
    // Ends a transition still running from an earlier change, before the new one starts.
    GetAnimationManager()->RemoveOwner(this);
    if (TNUXCustomBitmapAnimation* animation = FAnimationHandler) {
        // Cleared before the run, because the animation frees itself and DrawContent would
        // otherwise go on showing its first frame.
        FAnimationHandler = nullptr;
        PaintTransitionFrame(animation->AllocateFrame2(CoverRect()));
        animation->Run(); // frees itself when it ends
    }
    TPYXCustomDisplay::DisplayValueChanged();
}

void TPYXCoverArtDisplay::GetDisplaySize(Integer& AWidth, Integer& AHeight)
{
    // Reports the whole content area and not CoverRect, so the answer does not depend on the
    // proportions of the current image.
    const TRect r = GetContentRect();
    AWidth = RectWidth(r);
    AHeight = RectHeight(r);
}

void TPYXCoverArtDisplay::ImageChanging()
{
    // A pending handler is kept, so several changes before the next DisplayValueChanged still
    // start from the first old picture.
    if (FAnimation == cdaNone || !PYXFadingEnabled() || FAnimationHandler)
        return;
    const Cardinal time = Cardinal(FAnimationTime);
    if (FAnimation == cdaFade)
        FAnimationHandler = New<TNUXBitmapFadingAnimation>(this, time, FAnimationTransitionMode);
    else if (FAnimation == cdaPaperSlide)
        FAnimationHandler = FAnimationOptionsPaperSlide->CreateAnimation(this, time, false, FAnimationTransitionMode);
    else {
        // The index is the distance from cdaSlideLeftToRight: that value gives 0, the next one 1.
        // The four slide values of the enumeration must stay consecutive and in the order of this
        // array.
        const TNUXBitmapSlideAnimationMode modes[] = {samLeftToRight, samRightToLeft, samTopToBottom, samBottomToTop};
        FAnimationHandler = New<TNUXBitmapSlideAnimation>(modes[int(FAnimation) - int(cdaSlideLeftToRight)], this,
                                                          time, FAnimationTransitionMode);
    }
    FAnimationHandler->SetFreeOnTerminate(true);
    // Has to happen now, while the provider can still draw the old picture.
    PaintTransitionFrame(FAnimationHandler->AllocateFrame1(CoverRect()));
}

TRect TPYXCoverArtDisplay::CoverRect()
{
    const TRect r = GetContentRect();
    if (!FAutoAdjustContentBounds || !ImageAccessible())
        return r;
    // An image without a positive size has no proportions to fit, so the full content area is
    // used.
    const TSize size = FProvider->ImageGetSize();
    if (size.cx <= 0 || size.cy <= 0)
        return r;
    return FitContentRect(r, size.cx, size.cy, true, afmProportionalStretch);
}

void TPYXCoverArtDisplay::SetAnimation(TPYXCoverArtDisplayAnimation AValue)
{
    FAnimation = AValue;
    // Drops only a transition that is prepared but not started; one already running plays to its
    // end.
    if (FAnimation == cdaNone)
        FreeAndNil(FAnimationHandler);
}

void TPYXCoverArtDisplay::SetAutoAdjustContentBounds(bool AValue)
{
    if (FAutoAdjustContentBounds == AValue)
        return;
    FAutoAdjustContentBounds = AValue;
    Invalidate();
}

bool TPYXCoverArtDisplay::ImageAccessible() { return FProvider && FProvider->IsAccessible(); }

void TPYXCoverArtDisplay::PaintTransitionFrame(TNUXBitmap* AFrame)
{
    // Without an accessible image the frame stays as it was allocated, and the transition still
    // runs.
    if (ImageAccessible())
        FProvider->ImageDraw(AFrame->Canvas()->Handle(), TRect{0, 0, AFrame->Width(), AFrame->Height()});
}

// The skin frame surrounds the fitted cover: offsets of 5 on each side turn a cover of 100x100
// into a frame of 110x110.
TRect TPYXCoverArtDisplay::FrameRect() { return RectGrowByMargins(CoverRect(), Skin()->ContentOffsets()); }

// --- Digits and time ----------------------------------------------------------------

TPYXConstraints TPYXDigitsDisplay::GetConstraints()
{
    const Integer frame = Skin()->FrameWidth();
    const Integer indent = ScaleFactor()->Apply(FIndentBetweenDigits);
    TPYXConstraints c;
    // Equal limits fix the size. Three digits of 10 pixels with a scaled indent of 2 need 3 * 10 +
    // 2 * 2 = 34 pixels.
    c.MinW = c.MaxW = frame * FDigits + (FDigits - 1) * indent;
    c.MinH = c.MaxH = Skin()->FrameHeight();
    return c;
}

void TPYXDigitsDisplay::DrawBackground(TCanvas* ACanvas)
{
    const Integer frame = Skin()->FrameWidth();
    const Integer step = frame + ScaleFactor()->Apply(FIndentBetweenDigits);
    Integer left = 0;
    for (char16_t ch : FDisplayText) {
        Skin()->Draw(ACanvas->Handle(), TRect{left, 0, left + frame, Height()}, GlyphFrame(ch), 255);
        left += step;
    }
}

void TPYXDigitsDisplay::MouseEnter()
{
    UpdateActionCursor();
    TPYXCustomDisplay::MouseEnter();
}

void TPYXDigitsDisplay::DisplayValueChanged()
{
    // The text must be renewed before the base call, which requests the repaint that draws it.
    FDisplayText = FitDigits(GetDisplayText(), FDigits);
    TPYXCustomDisplay::DisplayValueChanged();
}

UnicodeString TPYXDigitsDisplay::GetDisplayText()
{
    // Without an integer value the text is empty, and FitDigits turns it into blanks only.
    Integer value;
    return Bindings()->DataGetAsInteger(u"DisplayValue", value) ? IntToStr(value) : UnicodeString();
}

// Returns exactly ADigits characters, at least one, which the width from GetConstraints relies on.
// With three digits, "7" is padded to "  7", "-123" loses its sign and becomes "123", and "12345"
// becomes "12-", where the dash marks the overflow.
UnicodeString TPYXDigitsDisplay::FitDigits(const UnicodeString& AText, Integer ADigits)
{
    const size_t digits = size_t(std::max(ADigits, 1));
    if (AText.size() <= digits)
        return UnicodeString(digits - AText.size(), u' ') + AText;
    if (AText.size() == digits + 1 && (AText[0] == u'+' || AText[0] == u'-'))
        return AText.substr(1);
    return AText.substr(0, digits - 1) + u"-";
}

Integer TPYXDigitsDisplay::GlyphFrame(char16_t AChar)
{
    const std::u16string_view glyphs(DigitGlyphs);
    const size_t at = glyphs.find(AChar);
    // A character without a glyph, such as '+', gets frame 0, the same as '0'.
    return at == std::u16string_view::npos ? 0 : Integer(at);
}

void TPYXDigitsDisplay::SetDigits(Integer AValue)
{
    if (AValue < 2)
        AValue = 1;
    if (AValue == FDigits)
        return;
    FDigits = AValue;
    // The stored text must match the new count at once, since both the layout and the next paint
    // depend on it.
    FDisplayText = FitDigits(GetDisplayText(), FDigits);
    Realign();
    Invalidate();
}

void TPYXDigitsDisplay::SetIndentBetweenDigits(Integer AValue)
{
    // A negative indent may overlap the digits but leaves a pitch of at least one pixel before
    // scaling: frames 10 wide allow -9 at the lowest.
    AValue = std::max(AValue, 1 - Skin()->FrameWidth());
    if (AValue == FIndentBetweenDigits)
        return;
    FIndentBetweenDigits = AValue;
    Realign();
}

TPYXTimeDisplay::TPYXTimeDisplay(TComponent* AOwner) : TPYXDigitsDisplay(AOwner, 6) {}

UnicodeString TPYXTimeDisplay::GetDisplayText()
{
    Integer seconds;
    if (!Bindings()->DataGetAsInteger(u"DisplayValue", seconds))
        return {};
    TNUXFormatTimeParts parts{ftpMinutes, ftpSeconds};
    // Hours need at least 8 cells, or 9 for a negative time, whose sign takes one. The initial 6
    // cells show minutes and seconds only.
    if ((seconds < 0 ? 8 : 7) < Digits())
        parts.Include(ftpHours);
    // A blank takes the place of the colon, so the length stays the same and the digits do not
    // jump while the separator flashes.
    return TNUXTimeFormat::FormatEx(Single(seconds), parts, FHideDots ? u" " : u":", false);
}

void TPYXTimeDisplay::SetHideDots(bool AValue)
{
    if (FHideDots == AValue)
        return;
    FHideDots = AValue;
    // The separator is part of the stored text, so a repaint alone would show the old one.
    DisplayValueChanged();
}

void TPYXTimeDisplay::RegisterPins()
{
    TPYXDigitsDisplay::RegisterPins();
    Bindings()->RegisterPin(u"Flashing", u"HideDots", 0);
}

// --- Rating -------------------------------------------------------------------------

TPYXRating::TPYXRating(TComponent* AOwner) : TPYXCustomDisplay(AOwner)
{
    FStyle.Include(ovkAdjustToSkin);
    SetCursor(crHandPoint);
}

TPYXConstraints TPYXRating::GetConstraints()
{
    TPYXConstraints c;
    // Five cells have four gaps: frames of 16 with a scaled indent of 2 take 5 * 16 + 4 * 2 = 88
    // pixels.
    c.MinW = c.MaxW = 5 * Skin()->FrameWidth() + 4 * ScaleFactor()->Apply(FIndentBetweenFrames);
    c.MinH = c.MaxH = Skin()->FrameHeight();
    return c;
}

void TPYXRating::DrawBackground(TCanvas* ACanvas)
{
    bool automatic = false;
    const Single value = Value(automatic);
    const bool v350 = PYXRunningSkinVersion.IsEqualOrNewer(350, 0);
    // Skins from version 350 on show an automatic rating with frame 2; older ones draw it like a
    // rating set by the user.
    const Integer full = automatic && v350 ? 2 : 1;
    // The rest of a partly filled cell uses frame 3 only in skins from version 400 on that have
    // it, otherwise the empty frame 0.
    const Integer partial = PYXRunningSkinVersion.IsEqualOrNewer(400, 0) && Skin()->FrameCount() > 3 ? 3 : 0;
    const Integer cell = Skin()->FrameWidth();
    const Integer step = cell + ScaleFactor()->Apply(FIndentBetweenFrames);
    HDC dc = ACanvas->Handle();
    for (Integer i = 0, left = 0; i < 5; ++i, left += step) {
        const TRect r{left, 0, left + cell, Height()};
        if (Single(i) >= value)
            Skin()->Draw(dc, r, 0, 255);
        else if (value < Single(i + 1)) {
            // With a value of 3.5 and cells of 16 without indent, cells 0 to 2 are full, cell 3
            // splits at 48 + 8 = 56 and cell 4 is empty. Both parts are drawn over the same cell
            // rectangle, so their pictures line up. A whole value never gets here.
            const Integer split = left + Integer(std::trunc((value - std::floor(value)) * Single(cell)));
            Skin()->DrawClipped(dc, TRect{left, 0, split, r.Bottom}, r, full, 255);
            Skin()->DrawClipped(dc, TRect{split, 0, r.Right, r.Bottom}, r, partial, 255);
        } else
            Skin()->Draw(dc, r, full, 255);
    }
}

void TPYXRating::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // The release may click and free the rating.
    TPYXRating* self = nullptr;
    TNUXObjectLinks::Bind(this, self);
    try {
        TPYXCustomDisplay::MouseUp(AButton, AShift, X, Y);
    } catch (...) {
        // The link points to a local variable, so it must be undone on every way out while the
        // rating still exists.
        if (self)
            TNUXObjectLinks::Unbind(self);
        throw;
    }
    // The rating is gone in this case, and no member may be touched any more.
    if (!self)
        return;
    TNUXObjectLinks::Unbind(self);
    Integer rating;
    TComPtr<IPYXBindingServiceRating> service;
    // An assigned action takes the click for itself, so the rating changes only without one.
    if (AButton == mbLeft && !Bindings()->ActionIsAssigned() && ValueAt(X, Width(), rating) &&
        Bindings()->GetService(u"DisplayValue", service))
        service->RatingSet(Single(rating));
}

Single TPYXRating::Value(bool& AIsAutomatic)
{
    AIsAutomatic = false;
    TComPtr<IPYXBindingServiceRating> service;
    if (Bindings()->GetService(u"DisplayValue", service)) {
        const Single value = service->RatingGet(AIsAutomatic);
        // Clamping would let a NaN through, so values that are not finite, infinity included,
        // count as 0. DrawBackground can then rely on 0 to 5.
        return std::isfinite(value) ? std::clamp(value, 0.0f, 5.0f) : 0.0f;
    }
    // Without a rating service the pin's integer is used, which gives whole cells and never an
    // automatic rating.
    return Single(std::clamp(Bindings()->DataGetAsIntegerDef(u"DisplayValue", 0), 0, 5));
}

bool TPYXRating::ValueAt(Integer X, Integer AWidth, Integer& AValue)
{
    // A rating without texture has no width to divide by.
    if (AWidth <= 0)
        return false;
    // The factor 5.5 leaves a narrow zone at the left edge for clearing the rating. At a width of
    // 100, X = 9 gives 0.495 and so 0, X = 10 gives 0.55 and so 1, and X = 50 gives 2.75 and so 3.
    // The clamp covers the right edge, where 5.5 rounds to 6, and releases outside the control.
    AValue = std::clamp(Integer(std::nearbyint(Double(X) * 5.5 / Double(AWidth))), 0, 5);
    return true;
}

void TPYXRating::SetIndentBetweenFrames(Integer AValue)
{
    if (AValue == FIndentBetweenFrames)
        return;
    FIndentBetweenFrames = AValue;
    Realign();
}
