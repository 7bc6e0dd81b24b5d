#pragma once
// Sliders over the "Action" pin's slider service (position, volume,
// balance, bands), or over its scroll service through an adapter. Every
// progress is a percentage 0..100; what a service answers is clamped where
// it is read, so a stray value never puts the thumb outside the control.
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.h"

namespace v3 {

DECLARE_ENUM(TPYXSliderProgressFillingMode, pfmOverlay, pfmReplace)
// assMoving: a drag runs; assChanging: a guarded change runs; assWheel: a
// wheel step runs; assLocked: the service's SetProgress is being called.
DECLARE_ENUM(TPYXSliderState, assMoving, assChanging, assWheel, assLocked)
using TPYXSliderStates = TSet<TPYXSliderState>;
DECLARE_ENUM(TPYXSliderHotPart, shpSlider, shpThumb)
using TPYXSliderHotParts = TSet<TPYXSliderHotPart>;

// A slider over a scroll service: progress is the position within
// Max - PageSize - Min; an empty range reads 0 and takes no change.
class TPYXBindingActionScrollToSliderAdapter : public TNUXInterfacedObject,
                                               public virtual IPYXBindingServiceActionSlider {
    DECLARE_CLASS(TPYXBindingActionScrollToSliderAdapter, TNUXInterfacedObject)
public:
    explicit TPYXBindingActionScrollToSliderAdapter(IPYXBindingServiceActionScroll* AService) : FService(AService) {}

    bool GetImmediatePositionChanging() override { return true; }
    Single GetProgress() override;
    bool GetProgressDefault(Single& AValue) override { return false; }
    Single GetProgressSmallChange() override;
    void Moving(Integer, const TRect&, Single) override {}
    void SetProgress(Single AValue) override;

private:
    TComPtr<IPYXBindingServiceActionScroll> FService;
};

// Caches the "Action" pin's slider service, or an adapter over its scroll
// service.
class TPYXCustomSliderBindings : public TPYXControlBindings {
    DECLARE_CLASS(TPYXCustomSliderBindings, TPYXControlBindings)
public:
    using TPYXControlBindings::TPYXControlBindings;
    IPYXBindingServiceActionSlider* Service() const { return FService.Get(); }

protected:
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
    void CacheServices() override;
    void FreeCachedServices() override { FService = nullptr; }

private:
    TComPtr<IPYXBindingServiceActionSlider> FService;
};

class TPYXCustomSlider : public TPYXControl, public virtual IPYXAnimatedObject {
    DECLARE_CLASS(TPYXCustomSlider, TPYXControl)
public:
    explicit TPYXCustomSlider(TComponent* AOwner);
    void BeforeDestruction() override;

    void Changed(TPYXControlChangeSet AChanges) override;
    // Runs the action only without a slider service.
    void Click() override;
    bool MouseWheel(TShiftState AShift, Integer AWheelDelta, Integer X, Integer Y) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseLeave() override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    bool Animate() override;

    // The progress at a point of the control; false where there is none.
    virtual bool ProgressFromPoint(Integer X, Integer Y, Single& AProgress) = 0;

    void BeginDrag();
    // Applies nothing.
    void EndDrag();
    void SetWheelHint(bool AValue);
    // Clamped, snapped while a guarded change runs (not on the wheel), and
    // written only when it differs.
    void SetProgress(Single AValue);
    void SetProgressGuarded(Single AValue);
    // To the default when within 5 points of it.
    void SnapToDefault(Single& AProgress);
    void NotifyMoving(Integer AState, Single AProgress);

    // The service's answers, 0..100, with the fallbacks of a slider
    // without one: progress 0, small change 3, no default, not immediate.
    IPYXBindingServiceActionSlider* Service() const;
    Single GetProgress() const;
    Single GetProgressSmallChange() const;
    bool GetProgressDefault(Single& AValue) const;
    bool GetImmediatePositionChanging() const;

    TPYXSliderStates States() const { return FStates; }
    Single DragProgress() const { return FDragProgress; }
    bool WheelHint() const { return FWheelHint; }

protected:
    TPYXBindings* CreateBindings() override;
    // A drag of a service that changes on release.
    bool IsDeferredDrag() const { return FStates.Contains(assMoving) && !GetImmediatePositionChanging(); }

private:
    void EscapeTimerTick(TObject*);

    TPYXSliderStates FStates;
    Single FDragProgress = 0;
    bool FWheelHint = false;
    Integer FWheelCountdown = 0;
    TNUXTimer* FEscapeTimer = nullptr;
};

// A track with a thumb; the filled part runs from the start to the thumb.
class TPYXCustomTrackingSlider : public TPYXCustomSlider {
    DECLARE_CLASS(TPYXCustomTrackingSlider, TPYXCustomSlider)
public:
    explicit TPYXCustomTrackingSlider(TComponent* AOwner);
    ~TPYXCustomTrackingSlider() override;

    void DrawContent(TCanvas* ACanvas) override;
    bool HitTestContent(TPYXHitTestInfo& AInfo) override;
    void MouseLeave() override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    bool ProgressFromPoint(Integer X, Integer Y, Single& AProgress) override;

    // Along the track, in control coordinates.
    virtual TRect GetProgressRect(Integer APosition);
    virtual Integer PositionFromProgress(Single AProgress);
    virtual TRect GetThumbRect(Integer APosition);

    TPYXSliderProgressFillingMode ProgressFillingMode() const { return FProgressFillingMode; }
    void SetProgressFillingMode(TPYXSliderProgressFillingMode AValue);
    Integer Segmentation() const { return FSegmentation; }
    // Negative values are 0.
    void SetSegmentation(Integer AValue) { FSegmentation = std::max(AValue, 0); }
    TNUXSkinImage* SkinThumb() const { return FSkinThumb; }
    TPYXSliderHotParts HotParts() const { return FHotParts; }

protected:
    // The thumb's length along the track and the control's.
    virtual Integer ThumbSize() const;
    virtual Integer TrackSize() const { return Width(); }

private:
    void SkinThumbChanged(TObject*) { SkinChanged(); }
    void SetHotParts(TPYXSliderHotParts AValue);
    Integer ThumbFrame(bool AHot, bool APressed) const;
    void DrawThumb(HDC DC, Single AProgress, bool AHot, bool APressed, Byte AAlpha);

    TPYXSliderProgressFillingMode FProgressFillingMode = pfmOverlay;
    Integer FSegmentation = 0;
    TNUXSkinImage* FSkinThumb;
    TPYXSliderHotParts FHotParts;
};

class TPYXSliderHorizontal : public TPYXCustomTrackingSlider {
    DECLARE_CLASS(TPYXSliderHorizontal, TPYXCustomTrackingSlider)
public:
    using TPYXCustomTrackingSlider::TPYXCustomTrackingSlider;
    // As high as the skin.
    void GetConstraints(TPYXConstraints& AConstraints) override;
};

// Counts from the bottom.
class TPYXSliderVertical : public TPYXCustomTrackingSlider {
    DECLARE_CLASS(TPYXSliderVertical, TPYXCustomTrackingSlider)
public:
    using TPYXCustomTrackingSlider::TPYXCustomTrackingSlider;
    // As wide as the skin.
    void GetConstraints(TPYXConstraints& AConstraints) override;
    bool ProgressFromPoint(Integer X, Integer Y, Single& AProgress) override;
    TRect GetProgressRect(Integer APosition) override;
    Integer PositionFromProgress(Single AProgress) override;
    TRect GetThumbRect(Integer APosition) override;

protected:
    Integer ThumbSize() const override;
    Integer TrackSize() const override { return Height(); }
};

// Its skin holds one frame per value step and, last, a mask frame whose
// brightness at a point is the progress there.
class TPYXSliderMasked : public TPYXCustomSlider {
    DECLARE_CLASS(TPYXSliderMasked, TPYXCustomSlider)
public:
    using TPYXCustomSlider::TPYXCustomSlider;
    // The frame size, fixed.
    void GetConstraints(TPYXConstraints& AConstraints) override;
    void DrawContent(TCanvas* ACanvas) override;
    // Only where the mask is at least half opaque.
    bool ProgressFromPoint(Integer X, Integer Y, Single& AProgress) override;
    Integer ShownFrame() const;
};

} // namespace v3
