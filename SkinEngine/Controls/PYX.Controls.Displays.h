#pragma once
// Displays of one bound value ("DisplayValue"): album art with animated
// transitions, digit strips and times drawn from a strip of glyph frames,
// five-star ratings, and a glass that blurs what lies beneath it.
#include "NUX/Graphics/NUX.Graphics.Filters.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Document/PYX.Skins.Utils.h"

// Registers the glass, cover art, digits, time, equalizer and rating
// displays for skin documents, in this order.
extern const TUnit PYXControlsDisplaysUnit;

// The version of the running skin, which some displays draw by; set by the
// runtime manager when it loads a skin.
inline TPYXSkinVersion PYXRunningSkinVersion = PYXCurrentSkinVersion;

class TPYXCustomDisplayBindings : public TPYXButtonBindings {
    DECLARE_CLASS(TPYXCustomDisplayBindings, TPYXButtonBindings)
public:
    using TPYXButtonBindings::TPYXButtonBindings;
};

class TPYXCustomDisplay : public TPYXControl {
    DECLARE_CLASS(TPYXCustomDisplay, TPYXControl)
public:
    using TPYXControl::TPYXControl;
    // The own hint, else the "DisplayValue" service's.
    void GetHint(UnicodeString& AHint) override;
    // The "DisplayValue" pin's handler.
    virtual void DisplayValueChanged();

protected:
    TPYXBindings* CreateBindings() override { return New<TPYXCustomDisplayBindings>(this); }
    void RegisterPins() override;
    // Hand-point cursor when an action is assigned.
    void UpdateActionCursor();
};

class TPYXBlurredGlass : public TPYXControl {
    DECLARE_CLASS(TPYXBlurredGlass, TPYXControl)
public:
    explicit TPYXBlurredGlass(TComponent* AOwner);
    ~TPYXBlurredGlass() override;
    void BoundsChanged() override;
    void DrawBackground(TCanvas* ACanvas) override;

    Integer BlurLevel() const { return FBlurLevel; }
    // Kept within 0..100; the blur radius is a tenth of it.
    void SetBlurLevel(Integer AValue);

private:
    TNUXGaussianBlurFilter* FBlurFilter;
    Integer FBlurLevel = 0;
    // What lies beneath the control, as far as the paints have shown it: a
    // paint of part of the control blurs with the rest from earlier paints.
    TNUXAlphaLayer* FCacheLayer = nullptr;
    TNUXAlphaLayer* FWorkLayer = nullptr;
};

DECLARE_ENUM(TPYXCoverArtDisplayAnimation, cdaNone, cdaFade, cdaPaperSlide, cdaSlideLeftToRight, cdaSlideRightToLeft,
             cdaSlideTopToBottom, cdaSlideBottomToTop)

class TPYXCoverArtDisplay : public TPYXCustomDisplay,
                            public virtual IPYXBindingClientDisplay,
                            public virtual IPYXBindingClientImage,
                            public virtual INUXAnimateControl {
    DECLARE_CLASS(TPYXCoverArtDisplay, TPYXCustomDisplay)
public:
    explicit TPYXCoverArtDisplay(TComponent* AOwner);
    ~TPYXCoverArtDisplay() override;
    void BeforeDestruction() override;

    void BoundsChanged() override;
    void DrawBackground(TCanvas* ACanvas) override;
    void DrawContent(TCanvas* ACanvas) override;
    void DrawCover(TCanvas* ACanvas) override;
    void MouseEnter() override;
    void DisplayValueChanged() override;
    void Invalidate() override { TPYXCustomVisualItem::Invalidate(false); }
    void GetDisplaySize(Integer& AWidth, Integer& AHeight) override;
    // Prepares the transition from what is shown now.
    void ImageChanging() override;

    // The content rectangle, fitted to the picture's aspect when asked.
    TRect CoverRect();
    // The image service of "DisplayValue", cached by the bindings.
    IPYXBindingServiceImage* Provider() const { return FProvider.Get(); }
    void SetProvider(IPYXBindingServiceImage* AValue) { FProvider = AValue; }
    bool TransitionPrepared() const { return FAnimationHandler != nullptr; }

    TPYXCoverArtDisplayAnimation Animation() const { return FAnimation; }
    void SetAnimation(TPYXCoverArtDisplayAnimation AValue);
    Integer AnimationTime() const { return FAnimationTime; }
    // Kept within 0..5000 ms.
    void SetAnimationTime(Integer AValue) { FAnimationTime = std::clamp(AValue, 0, 5000); }
    TNUXAnimationTransitionMode AnimationTransitionMode() const { return FAnimationTransitionMode; }
    void SetAnimationTransitionMode(TNUXAnimationTransitionMode AValue) { FAnimationTransitionMode = AValue; }
    TPYXPaperSlideAnimationOptions* AnimationOptionsPaperSlide() const { return FAnimationOptionsPaperSlide; }
    void SetAnimationOptionsPaperSlide(TPYXPaperSlideAnimationOptions* AValue)
    {
        FAnimationOptionsPaperSlide->Assign(AValue);
    }
    bool AutoAdjustContentBounds() const { return FAutoAdjustContentBounds; }
    void SetAutoAdjustContentBounds(bool AValue);

protected:
    TPYXBindings* CreateBindings() override;

private:
    bool ImageAccessible();
    // The content, the image or nothing, into a transition frame.
    void PaintTransitionFrame(TNUXBitmap* AFrame);
    // The texture's rectangle: the cover rectangle grown by the offsets.
    TRect FrameRect();

    TPYXCoverArtDisplayAnimation FAnimation = cdaNone;
    TNUXCustomBitmapAnimation* FAnimationHandler = nullptr;
    TPYXPaperSlideAnimationOptions* FAnimationOptionsPaperSlide;
    Integer FAnimationTime = 1000;
    TNUXAnimationTransitionMode FAnimationTransitionMode = ateAccelerateDecelerate;
    bool FAutoAdjustContentBounds = false;
    TComPtr<IPYXBindingServiceImage> FProvider;
};

class TPYXDigitsDisplay : public TPYXCustomDisplay {
    DECLARE_CLASS(TPYXDigitsDisplay, TPYXCustomDisplay)
public:
    explicit TPYXDigitsDisplay(TComponent* AOwner) : TPYXDigitsDisplay(AOwner, 3) {}
    TPYXConstraints GetConstraints() override;
    void DrawBackground(TCanvas* ACanvas) override;
    void MouseEnter() override;
    void DisplayValueChanged() override;
    virtual UnicodeString GetDisplayText();

    // The text fitted to ADigits characters.
    static UnicodeString FitDigits(const UnicodeString& AText, Integer ADigits);
    // The frame of a glyph of "0123456789:- "; 0 for any other.
    static Integer GlyphFrame(char16_t AChar);

    const UnicodeString& DisplayText() const { return FDisplayText; }
    Integer Digits() const { return FDigits; }
    // Below 2 becomes 1.
    void SetDigits(Integer AValue);
    Integer IndentBetweenDigits() const { return FIndentBetweenDigits; }
    // At least 1 - the frame width.
    void SetIndentBetweenDigits(Integer AValue);

protected:
    TPYXDigitsDisplay(TComponent* AOwner, Integer ADigits) : TPYXCustomDisplay(AOwner), FDigits(ADigits) {}

private:
    UnicodeString FDisplayText;
    Integer FDigits;
    Integer FIndentBetweenDigits = 0;
};

class TPYXTimeDisplay : public TPYXDigitsDisplay {
    DECLARE_CLASS(TPYXTimeDisplay, TPYXDigitsDisplay)
public:
    explicit TPYXTimeDisplay(TComponent* AOwner);
    UnicodeString GetDisplayText() override;

    bool HideDots() const { return FHideDots; }
    void SetHideDots(bool AValue);

protected:
    void RegisterPins() override;

private:
    bool FHideDots = false;
};

class TPYXRating : public TPYXCustomDisplay {
    DECLARE_CLASS(TPYXRating, TPYXCustomDisplay)
public:
    explicit TPYXRating(TComponent* AOwner);
    TPYXConstraints GetConstraints() override;
    void DrawBackground(TCanvas* ACanvas) override;
    bool HitTestPixel(const TPYXHitTestInfo& AHitTest) override { return true; }
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

    // 0..5 and whether it was set automatically.
    Single Value(bool& AIsAutomatic);
    // The rating a release at X of a control AWidth wide sets; false for a
    // width of 0 or less.
    static bool ValueAt(Integer X, Integer AWidth, Integer& AValue);

    Integer IndentBetweenFrames() const { return FIndentBetweenFrames; }
    void SetIndentBetweenFrames(Integer AValue);

private:
    Integer FIndentBetweenFrames = 0;
};
