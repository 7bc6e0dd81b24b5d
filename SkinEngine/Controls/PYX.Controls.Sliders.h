/*
 * Maps client points to percentages and percentages back to pictures. The base slider takes mouse
 * and wheel input, holds the state of a running change and leaves CalculatePosition open: the
 * tracking sliders answer it from their track, the masked one from its skin. Drawing on a track
 * goes the other way, from a percentage to a thumb centre and from there to the thumb and progress
 * rectangles, and the vertical slider replaces that geometry alone. The bound service, shared by
 * reading and writing, may be null, and the scroll adapter lets a scroll service take its place.
 */
#pragma once
// Skin sliders: seek bars, volume and balance sliders and knobs. A slider
// keeps no position of its own; it reads and writes a percentage through the
// slider service of its "Action" pin (or a scroll service through an
// adapter).
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "SkinEngine/Controls/PYX.Controls.h"

// Registers the masked, horizontal and vertical sliders.
extern const TUnit PYXControlsSlidersUnit;

// Kept as a set because states can overlap: Moving() tests assMoving alone and ignores whatever
// else is set.
DECLARE_ENUM(TPYXSliderStateItem, assMoving, assChanging, assWheel, assLocked)
using TPYXSliderState = TSet<TPYXSliderStateItem>;
// Also a set, so the slider and its thumb can be hot at the same time; an empty set means neither
// is.
DECLARE_ENUM(TPYXSliderHotPartItem, shpSlider, shpThumb)
using TPYXSliderHotPart = TSet<TPYXSliderHotPartItem>;
DECLARE_ENUM(TPYXSkinFillMode, pfmOverlay, pfmReplace)

// A slider's view of a scroll range: positions as percentages.
class TPYXBindingActionScrollToSliderAdapter : public TNUXInterfacedObject,
                                               public virtual IPYXBindingServiceActionSlider {
    DECLARE_CLASS(TPYXBindingActionScrollToSliderAdapter, TNUXInterfacedObject)
public:
    // Takes a plain pointer but keeps it in a TComPtr, so the adapter holds its own reference to
    // the scroll service for as long as it lives.
    explicit TPYXBindingActionScrollToSliderAdapter(IPYXBindingServiceActionScroll* AActionScroll)
        : FActionScroll(AActionScroll)
    {
    }
    UnicodeString GetHint(Single) override { return {}; }
    bool GetImmediatePositionChanging() override { return true; }
    Single GetProgress() override;
    // Returning false leaves the argument untouched, so a caller must not read it afterwards.
    // Without a default there is also nothing for the slider to snap to.
    bool GetProgressDefault(Single&) override { return false; }
    Single GetProgressSmallChange() override;
    // Empty, so the phases of a drag are not passed on; a new position reaches the adapter through
    // SetProgress.
    void Moving(TPYXSliderMovingState, Single, const TRect&) override {}
    void SetProgress(Single AValue) override;

private:
    struct TRange {
        Integer Min, Last, Line, Position;
        // Counts both ends: Min 0 and Last 9 give 10, and equal ends give 1. Last is widened
        // before the subtraction because the full Integer span holds 4294967296 values, too many
        // for 32 bits. A Last just below Min gives 0, so the result must not be used as a divisor
        // before the range is known to exist.
        Int64 Count() const { return Int64(Last) - Min + 1; }
    };
    // Last = maximum less page; no range when it is below the minimum.
    bool GetRange(TRange& ARange);

    TComPtr<IPYXBindingServiceActionScroll> FActionScroll;
};

class TPYXCustomSlider : public TPYXControl,
                         public virtual IPYXHandlersSpecialActionOnRMC,
                         public virtual IPYXHandlersMouseCapture {
    DECLARE_CLASS(TPYXCustomSlider, TPYXControl)
public:
    explicit TPYXCustomSlider(TComponent* AOwner);
    ~TPYXCustomSlider() override;

    void GetHint(UnicodeString& AHint) override;
    void Click() override;
    void Changed(TPYXControlChanges AChanges) override;
    void SkinChanged() override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseLeave() override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    using TPYXControl::MouseWheel;
    // The using-declaration above keeps the base class's other MouseWheel overloads visible; this
    // override alone would hide them by name.
    void MouseWheel(TShiftState AShift, bool AUp) override;
    bool MouseWheelSupported() override { return true; }
    // The scene took the mouse away.
    void MouseCaptureChanged() override { StopMoving(); }

    // The percentage under a client point; false when there is none.
    virtual bool CalculatePosition(Integer X, Integer Y, Single& AValue) = 0;

    // 0 without a service.
    Single Position();
    // Clamped to 0..100, snapped to the default during a user's change (not
    // the wheel's), written only when it differs.
    void SetPosition(Single AValue);
    // A user's change; nothing while one runs.
    void ChangePosition(Single AValue);
    Single SmallChange();
    bool Moving() const { return FState.Contains(assMoving); }
    // A plain read of the field, not tied to the state: it is 0 until a first value is stored, so
    // check Moving() before treating it as the position of a drag.
    Single MovingPosition() const { return FMovingPosition; }
    TPYXSliderState State() const { return FState; }
    // Null while no service is bound. The pointer is borrowed from the slider's own reference, so
    // a caller that keeps it must take a reference itself.
    IPYXBindingServiceActionSlider* ActionService() const { return FActionService.Get(); }
    // Swaps the held reference and does nothing else: no repaint and no notification start here,
    // so a caller that needs them has to trigger them.
    void SetActionService(IPYXBindingServiceActionSlider* AValue) { FActionService = AValue; }

protected:
    TPYXBindings* CreateBindings() override;
    void RegisterPins() override;
    bool Immediate();
    // Within 5 of the service's default: the default.
    Single Snapped(Single AValue);

private:
    void ActionChanged();
    void SendMoving(TPYXSliderMovingState AState, Single AValue);
    void StopMoving();
    void HideWheelHint();
    void CancelTimerHandler(TObject*);
    void WheelHintTimerHandler(TObject*);

    // May be null at any time, so code that reaches for the service has to test it first;
    // Position() then answers 0.
    TComPtr<IPYXBindingServiceActionSlider> FActionService;
    TPYXSliderState FState;
    Single FMovingPosition = 0;
    TNUXTimer* FCancelTimer = nullptr;
    TNUXTimer* FWheelHintDelayTimer = nullptr;
    Integer FWheelHintCount = 0;
    bool FHintAtWheelShown = false;
};

// Two fonts share the indexed storage of the base class: slot 0 is the ordinary label font, slot 1
// the one for the progress part. The accessors are thin wrappers, so the two indices must stay in
// step with the order in which the slots are set up.
class TPYXSliderTextLabels : public TPYXFonts {
    DECLARE_CLASS(TPYXSliderTextLabels, TPYXFonts)
public:
    explicit TPYXSliderTextLabels(TPersistent* AOwner, TNotifyEvent AChangeHandler);
    ~TPYXSliderTextLabels() override;
    void Assign(TPersistent* ASource) override;

    TPYXFont* Font() { return GetFont(0); }
    void SetLabelFont(TPYXFont* AValue) { SetFont(0, AValue); }
    TPYXFont* FontProgress() { return GetFont(1); }
    void SetFontProgress(TPYXFont* AValue) { SetFont(1, AValue); }
    TNUXRect* Offsets() const { return FOffsets; }
    // Copies into the object already held instead of replacing the pointer. The caller keeps
    // ownership of its argument, and pointers handed out earlier by Offsets() stay valid. The
    // other setters that call Assign follow the same rule.
    void SetOffsets(TNUXRect* AValue) { FOffsets->Assign(AValue); }
    TNUXResourceColor* OverlayColor() const { return FOverlayColor; }
    void SetOverlayColor(TNUXResourceColor* AValue) { FOverlayColor->Assign(AValue); }
    const UnicodeString& Template1() const { return FTemplate1; }
    void SetTemplate1(const UnicodeString& AValue);
    const UnicodeString& Template2() const { return FTemplate2; }
    void SetTemplate2(const UnicodeString& AValue);

private:
    // Has the signature of a notify event and turns a change inside a part, such as the offsets or
    // the colour, into a change of the whole options object, so an owner needs to listen in one
    // place only.
    void PartChanged(TObject*) { Changed(); }

    TNUXRect* FOffsets;
    TNUXResourceColor* FOverlayColor;
    UnicodeString FTemplate1, FTemplate2;
};

class TPYXSliderWaveform : public TPYXOptionsPersistent {
    DECLARE_CLASS(TPYXSliderWaveform, TPYXOptionsPersistent)
public:
    TPYXSliderWaveform(TPersistent* AOwner, TNotifyEvent AChangeHandler);
    ~TPYXSliderWaveform() override;
    void Assign(TPersistent* ASource) override;

    TNUXRect* Offsets() const { return FOffsets; }
    void SetOffsets(TNUXRect* AValue) { FOffsets->Assign(AValue); }
    TNUXResourceColor* Color() const { return FColor; }
    void SetColor(TNUXResourceColor* AValue) { FColor->Assign(AValue); }
    TNUXResourceColor* ColorProgress() const { return FColorProgress; }
    void SetColorProgress(TNUXResourceColor* AValue) { FColorProgress->Assign(AValue); }

private:
    void PartChanged(TObject*) { Changed(); }

    TNUXRect* FOffsets;
    TNUXResourceColor* FColor;
    TNUXResourceColor* FColorProgress;
};

// The geometry is a chain: CalculateThumbCenter turns a percentage into a coordinate along the
// track, and CalculateThumbRect and CalculateProgressRect build their rectangles from that
// coordinate. Overriding a single link without the others would let thumb, progress and mouse
// position drift apart.
class TPYXCustomTrackingSlider : public TPYXCustomSlider, public virtual INUXAnimateControl {
    DECLARE_CLASS(TPYXCustomTrackingSlider, TPYXCustomSlider)
public:
    explicit TPYXCustomTrackingSlider(TComponent* AOwner);
    ~TPYXCustomTrackingSlider() override;
    void BeforeDestruction() override;
    // The qualified call goes straight to the visual item's overload with a parameter and skips
    // virtual dispatch, so it cannot come back into this override.
    void Invalidate() override { TPYXCustomVisualItem::Invalidate(false); }

    void BoundsChanged() override;
    void DrawBackground(TCanvas* ACanvas) override;
    void DrawContent(TCanvas* ACanvas) override;
    bool HitTestPixel(const TPYXHitTestInfo& AHitTest) override;
    void MouseLeave() override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    bool CalculatePosition(Integer X, Integer Y, Single& AValue) override;

    virtual TRect CalculateProgressRect(Integer ACenter);
    virtual Integer CalculateThumbCenter(Single AValue);
    virtual TRect CalculateThumbRect(Integer ACenter);
    virtual bool IsVertical() { return false; }

    TPYXSliderHotPart HotParts() const { return FHotParts; }
    // A thumb that stops being hot fades back over 200 ms.
    void SetHotParts(TPYXSliderHotPart AValue);
    bool AllowFading() const { return FAllowFading; }
    // Stores the flag only; a fade that is already running is not stopped from here.
    void SetAllowFading(bool AValue) { FAllowFading = AValue; }
    const TRect& DisplayValue1Area() const { return FDisplayValue1Area; }
    const TRect& DisplayValue2Area() const { return FDisplayValue2Area; }

    TNUXResourceColor* ColorProgress() const { return FColorProgress; }
    void SetColorProgress(TNUXResourceColor* AValue) { FColorProgress->Assign(AValue); }
    TPYXSkinFillMode ProgressFillingMode() const { return FProgressFillingMode; }
    void SetProgressFillingMode(TPYXSkinFillMode AValue);
    Integer Segmentation() const { return FSegmentation; }
    // Below 0 becomes 0.
    void SetSegmentation(Integer AValue);
    TPYXTexture* SkinThumb() const { return FSkinThumb; }
    void SetSkinThumb(TPYXTexture* AValue) { FSkinThumb->Assign(AValue); }
    TPYXSliderTextLabels* TextLabels() const { return FTextLabels; }
    void SetTextLabels(TPYXSliderTextLabels* AValue) { FTextLabels->Assign(AValue); }
    TPYXSliderWaveform* Waveform() const { return FWaveform; }
    void SetWaveform(TPYXSliderWaveform* AValue) { FWaveform->Assign(AValue); }

protected:
    void RegisterPins() override;
    // The thumb's length along the track without its content offsets.
    Integer ThumbLength();
    // The track's length without the skin's content offsets.
    Integer TrackLength();

private:
    bool IsHot();
    void CalculateLabels();
    void DrawPart(HDC DC, const TRect& AProgress, bool AProgressPart);
    void DrawOverlays(HDC DC, TNUXResourceColor* AWaveColor, TPYXFont* AFont);
    void DrawLabels(HDC DC, TPYXFont* AFont);
    void DrawWaveform(HDC DC, TNUXResourceColor* AColor);
    void DrawThumb(HDC DC, Single AValue, Integer AFrame, Byte AAlpha);
    Integer ThumbFrame(bool ADragging);
    void ReleaseWaveformRegion();
    void WaveformChanged();
    void OptionsChanged(TObject*);

    bool FAllowFading = true;
    TNUXResourceColor* FColorProgress;
    TPYXSkinFillMode FProgressFillingMode = pfmOverlay;
    Integer FSegmentation = 0;
    TPYXTexture* FSkinThumb;
    TPYXSliderTextLabels* FTextLabels;
    TPYXSliderWaveform* FWaveform;
    UnicodeString FDisplayValue1, FDisplayValue2;
    TRect FDisplayValue1Area{}, FDisplayValue2Area{};
    TPYXSliderHotPart FHotParts;
    // A GDI region handle, 0 while there is none. GDI does not free regions by itself, so the old
    // handle has to be released before a new one is stored or the slider goes away.
    HRGN FWaveformRegion = 0;
};

// Adds no behaviour: the base geometry is already horizontal. The separate class gives that
// geometry a type of its own, next to the vertical one.
class TPYXSliderHorizontal : public TPYXCustomTrackingSlider {
    DECLARE_CLASS(TPYXSliderHorizontal, TPYXCustomTrackingSlider)
public:
    using TPYXCustomTrackingSlider::TPYXCustomTrackingSlider;
};

class TPYXSliderVertical : public TPYXCustomTrackingSlider {
    DECLARE_CLASS(TPYXSliderVertical, TPYXCustomTrackingSlider)
public:
    using TPYXCustomTrackingSlider::TPYXCustomTrackingSlider;
    // The inverse of CalculateThumbCenter. Change both together, or the thumb will no longer
    // settle under the pointer that moved it.
    bool CalculatePosition(Integer X, Integer Y, Single& AValue) override;
    TRect CalculateProgressRect(Integer ACenter) override;
    Integer CalculateThumbCenter(Single AValue) override;
    TRect CalculateThumbRect(Integer ACenter) override;
    bool IsVertical() override { return true; }
};

// A knob: the position picks one of the skin's frames 0..n-2; frame n-1 is
// a grey-level mask whose pixels give the percentage of each place.
class TPYXSliderMasked : public TPYXCustomSlider {
    // With 12 frames, for example, frames 0 to 10 are pictures and frame 11 is the mask, so
    // FrameForPosition must never pick 11.
    DECLARE_CLASS(TPYXSliderMasked, TPYXCustomSlider)
public:
    explicit TPYXSliderMasked(TComponent* AOwner);
    TPYXConstraints GetConstraints() override;
    void DrawBackground(TCanvas* ACanvas) override;
    bool CalculatePosition(Integer X, Integer Y, Single& AValue) override;
    // The frame shown for a percentage.
    Integer FrameForPosition(Single AValue);
};

class TPYXCustomSliderBindings : public TPYXBindings {
    DECLARE_CLASS(TPYXCustomSliderBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;
    void FreeCachedServices() override;
    void ServicesInitialize() override;
};
