#pragma once
// The read-mostly skin controls: their value comes from the "DisplayValue"
// pin. Text, digits and time from strips of glyph frames, and the rating's
// stars.
#include "platform/classes/Units.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Controls.Gauge.h"
#include "version3/SkinEngine/ORVO.UI.EqualizerDisplay.h"
#include "version3/SkinEngine/PYX.Controls.h"

namespace v3 {

// Registers the displays for creation by class name.
extern const TUnit PYXDisplaysUnit;

class TPYXCustomDisplayBindings : public TPYXControlBindings {
    DECLARE_CLASS(TPYXCustomDisplayBindings, TPYXControlBindings)
public:
    using TPYXControlBindings::TPYXControlBindings;
    // Without an action of its own, a display runs the one of its value
    // source.
    bool GetServiceAction(const UnicodeString& APin, TPYXBindingLink*& ALink, TComPtr<IUnknown>& AService) override;

    bool InvalidateOnValue() const { return FInvalidateOnValue; }
    void SetInvalidateOnValue(bool AValue) { FInvalidateOnValue = AValue; }

protected:
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
    void EnumPins(TNUXStringList* APins) override;

private:
    bool FInvalidateOnValue = true;
};

class TPYXCustomDisplay : public TPYXControl {
    DECLARE_CLASS(TPYXCustomDisplay, TPYXControl)
public:
    using TPYXControl::TPYXControl;
    // Falls back to the hint of the value source.
    void GetHint(UnicodeString& AText) override;

protected:
    TPYXBindings* CreateBindings() override;
    // The hand over a display that runs an action.
    void UpdateActionCursor();
};

class TPYXTextDisplay : public TPYXCustomDisplay {
    DECLARE_CLASS(TPYXTextDisplay, TPYXCustomDisplay)
public:
    explicit TPYXTextDisplay(TComponent* AOwner);
    void GetHint(UnicodeString& AText) override;
    void DrawContent(TCanvas* ACanvas) override;
    // Newer skins hit by the skin's pixels; older ones only where the
    // display does something.
    bool HitTestContent(TPYXHitTestInfo& AInfo) override;
    void MouseEnter() override { UpdateActionCursor(); }

    // The template itself when static; else the value formatted by it.
    UnicodeString GetText();

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment AValue);
    const UnicodeString& Template() const { return FTemplate; }
    // Plain text without "%" is shown as it is.
    void SetTemplate(const UnicodeString& AValue);
    bool StaticText() const { return FStaticText; }

private:
    TAlignment FAlignment = taLeftJustify;
    UnicodeString FTemplate;
    bool FStaticText = false;
};

// Each character a frame of the skin: "0123456789:- " in frame order.
class TPYXDigitsDisplay : public TPYXCustomDisplay {
    DECLARE_CLASS(TPYXDigitsDisplay, TPYXCustomDisplay)
public:
    explicit TPYXDigitsDisplay(TComponent* AOwner);
    void GetConstraints(TPYXConstraints& AConstraints) override;
    void DrawContent(TCanvas* ACanvas) override;
    void MouseEnter() override { UpdateActionCursor(); }
    virtual void GetDisplayText(UnicodeString& AText);

    // Blanks on the left when shorter; a sign dropped when exactly one too
    // long; else the first ADigits - 1 characters and "-".
    static UnicodeString FitText(const UnicodeString& AText, Integer ADigits);
    // The frame showing the character; frame 0 for one not in the strip.
    static Integer GlyphFrame(char16_t AChar);

    Integer Digits() const { return FDigits; }
    // At least 1.
    void SetDigits(Integer AValue);
    Integer IndentBetweenDigits() const { return FIndentBetweenDigits; }
    // No less than 1 - the frame width: cells never run backwards.
    void SetIndentBetweenDigits(Integer AValue);

private:
    Integer FDigits = 3;
    Integer FIndentBetweenDigits = 0;
};

class TPYXTimeDisplayBindings : public TPYXCustomDisplayBindings {
    DECLARE_CLASS(TPYXTimeDisplayBindings, TPYXCustomDisplayBindings)
public:
    using TPYXCustomDisplayBindings::TPYXCustomDisplayBindings;

protected:
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
    void EnumPins(TNUXStringList* APins) override;
};

// Seconds as minutes and seconds, with hours when there are cells enough;
// the separator blinks with the "Flashing" pin.
class TPYXTimeDisplay : public TPYXDigitsDisplay {
    DECLARE_CLASS(TPYXTimeDisplay, TPYXDigitsDisplay)
public:
    explicit TPYXTimeDisplay(TComponent* AOwner);
    void GetDisplayText(UnicodeString& AText) override;

    bool FlashState() const { return FFlashState; }
    void SetFlashState(bool AValue);

protected:
    TPYXBindings* CreateBindings() override;

private:
    bool FFlashState = false;
};

// Five stars, the last one partly filled for a fraction; a click rates.
class TPYXRating : public TPYXCustomDisplay {
    DECLARE_CLASS(TPYXRating, TPYXCustomDisplay)
public:
    explicit TPYXRating(TComponent* AOwner);
    void GetConstraints(TPYXConstraints& AConstraints) override;
    void DrawContent(TCanvas* ACanvas) override;
    bool HitTestContent(TPYXHitTestInfo&) override { return true; }
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

    // 0..5 from the rating service, else the pin's integer.
    Single GetValue(bool& AUserSet);
    // The rating a click at X gives.
    static Integer RatingAt(Integer X, Integer AWidth);

    Integer IndentBetweenFrames() const { return FIndentBetweenFrames; }
    void SetIndentBetweenFrames(Integer AValue);

private:
    Integer FIndentBetweenFrames = 0;
};

class TPYXCoverArtDisplayBindings : public TPYXCustomDisplayBindings {
    DECLARE_CLASS(TPYXCoverArtDisplayBindings, TPYXCustomDisplayBindings)
public:
    using TPYXCustomDisplayBindings::TPYXCustomDisplayBindings;
    IPYXBindingServiceImage* ImageService() const { return FImageService.Get(); }

protected:
    void CacheServices() override;
    void FreeCachedServices() override { FImageService = nullptr; }

private:
    TComPtr<IPYXBindingServiceImage> FImageService;
};

// The album art over frame 0 (frame 1 while there is a picture), clipped to
// frame 3's shape when the skin has one; frame 2 or a plain line borders it.
class TPYXCoverArtDisplay : public TPYXCustomDisplay, public virtual IPYXBindingClientDisplay {
    DECLARE_CLASS(TPYXCoverArtDisplay, TPYXCustomDisplay)
public:
    using TPYXCustomDisplay::TPYXCustomDisplay;
    void BoundsChanged() override;
    void DrawContent(TCanvas* ACanvas) override;
    void MouseEnter() override { UpdateActionCursor(); }
    TSize GetDisplaySize() override;

    // The client rectangle less ContentOffsets.
    TRect ContentRect() const;
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor AValue);
    const TRect& ContentOffsets() const { return FContentOffsets; }
    void SetContentOffsets(const TRect& AValue);

protected:
    TPYXBindings* CreateBindings() override;

private:
    IPYXBindingServiceImage* ImageService() const;
    bool ImageIsAvailable() const;
    void DrawMaskedImage(HDC DC, IPYXBindingServiceImage* AImage);

    TColor FBorderColor = 0;
    TRect FContentOffsets{};
};

class TPYXEqualizerDisplayBindings : public TPYXCustomDisplayBindings {
    DECLARE_CLASS(TPYXEqualizerDisplayBindings, TPYXCustomDisplayBindings)
public:
    using TPYXCustomDisplayBindings::TPYXCustomDisplayBindings;
    IPYXBindingServiceActionEqCurve* EqService() const { return FEqService.Get(); }

protected:
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
    void CacheServices() override;
    void FreeCachedServices() override { FEqService = nullptr; }

private:
    TComPtr<IPYXBindingServiceActionEqCurve> FEqService;
};

// The equalizer curve of the "Action" pin's equalizer; the user drags the
// bands.
class TPYXEqualizerDisplay : public TPYXCustomDisplay, public virtual IKUBEqualizerDisplayDataProvider {
    DECLARE_CLASS(TPYXEqualizerDisplay, TPYXCustomDisplay)
public:
    explicit TPYXEqualizerDisplay(TComponent* AOwner);
    ~TPYXEqualizerDisplay() override;
    void DrawContent(TCanvas* ACanvas) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

    // -15..+15 dB as 0..1; 0 without an equalizer.
    Single GetBandValue(Integer AIndex) override;
    void SetBandValue(Integer AIndex, Single AValue) override;
    Single GetPreampValue() override;
    void NotifyTracking(Integer AState, Integer ABand, Single AValue) override;

    TORVOEqualizerDisplaySubClass* SubClass() const { return FSubClass; }
    TColor ColorCurve() const { return FSubClass->ColorCurve(); }
    void SetColorCurve(TColor AValue);
    TColor ColorPreamp() const { return FSubClass->ColorPreamp(); }
    void SetColorPreamp(TColor AValue);

protected:
    TPYXBindings* CreateBindings() override;

private:
    IPYXBindingServiceActionEqCurve* EqService() const;

    TORVOEqualizerDisplaySubClass* FSubClass;
};

} // namespace v3
