#include "version3/SkinEngine/PYX.Controls.Sliders.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/DC.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXBindingActionScrollToSliderAdapter, [](TClassBuilder<TPYXBindingActionScrollToSliderAdapter>& c) {
    c.Implements<IPYXBindingServiceActionSlider>();
})
IMPLEMENT_CLASS(TPYXCustomSliderBindings)
IMPLEMENT_CLASS(TPYXCustomSlider, [](TClassBuilder<TPYXCustomSlider>& c) { c.Implements<IPYXAnimatedObject>(); })
IMPLEMENT_CLASS(TPYXCustomTrackingSlider, [](TClassBuilder<TPYXCustomTrackingSlider>& c) {
    using S = TPYXCustomTrackingSlider;
    c.Property(u"ProgressFillingMode", &S::ProgressFillingMode, &S::SetProgressFillingMode).Default(pfmOverlay);
    c.Property(u"Segmentation", &S::Segmentation, &S::SetSegmentation).Default(0);
    c.Property(u"SkinThumb", &S::SkinThumb);
})
IMPLEMENT_CLASS(TPYXSliderHorizontal)
IMPLEMENT_CLASS(TPYXSliderVertical)
IMPLEMENT_CLASS(TPYXSliderMasked)

namespace {

constexpr Single SnapDistance = 5;
constexpr Single FallbackSmallChange = 3;
constexpr Integer WheelHintTicks = 10;
constexpr Cardinal EscapePollInterval = 100;
constexpr Byte DeferredThumbAlpha = 100;
constexpr Byte MaskOpaque = 128;

// NaN is 0; the rest is kept to 0..100.
Single SafeProgress(Single AValue) { return std::isnan(AValue) ? 0 : std::clamp(AValue, Single(0), Single(100)); }

} // namespace

// --- Scroll adapter -------------------------------------------------------------------------

namespace {
struct TScrollState {
    Integer Max = 0, Min = 0, PageSize = 0, LineSize = 0, Position = 0;
    // Wide, so that extreme values from a provider cannot overflow.
    Int64 Range() const { return Int64(Max) - PageSize - Min; }
};

TScrollState ReadScroll(IPYXBindingServiceActionScroll* AService)
{
    TScrollState s;
    AService->ScrollInfoGet(s.Max, s.Min, s.PageSize, s.LineSize, s.Position);
    return s;
}
} // namespace

Single TPYXBindingActionScrollToSliderAdapter::GetProgress()
{
    const TScrollState s = ReadScroll(FService.Get());
    return s.Range() > 0 ? Single((Int64(s.Position) - s.Min) * 100.0 / double(s.Range())) : 0;
}

Single TPYXBindingActionScrollToSliderAdapter::GetProgressSmallChange()
{
    const TScrollState s = ReadScroll(FService.Get());
    return s.Range() > 0 ? Single(s.LineSize * 100.0 / double(s.Range())) : 0;
}

void TPYXBindingActionScrollToSliderAdapter::SetProgress(Single AValue)
{
    const TScrollState s = ReadScroll(FService.Get());
    if (s.Range() <= 0)
        return;
    // The default rounding mode takes halves to even.
    const double position = std::nearbyint(double(SafeProgress(AValue)) / 100.0 * double(s.Range()) + s.Min);
    FService->ScrollInfoSet(Integer(std::clamp(position, double(s.Min), double(s.Min + s.Range()))));
}

// --- Bindings -------------------------------------------------------------------------------

void TPYXCustomSliderBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    TPYXControlBindings::TargetPinChanged(ATargetPin);
    if (SameTextASCII(ATargetPin, PYXPinAction))
        Control()->Invalidate();
}

void TPYXCustomSliderBindings::CacheServices()
{
    FService = nullptr;
    if (GetService(PYXPinAction, FService))
        return;
    TComPtr<IPYXBindingServiceActionScroll> scroll;
    if (GetService(PYXPinAction, scroll))
        FService = TComPtr<IPYXBindingServiceActionSlider>(New<TPYXBindingActionScrollToSliderAdapter>(scroll.Get()));
}

// --- Slider ---------------------------------------------------------------------------------

TPYXCustomSlider::TPYXCustomSlider(TComponent* AOwner) : TPYXControl(AOwner) { SetCursor(PYXHandPointCursor); }

TPYXBindings* TPYXCustomSlider::CreateBindings() { return New<TPYXCustomSliderBindings>(this); }

void TPYXCustomSlider::BeforeDestruction()
{
    AnimationManagerRemove(this);
    FreeAndNil(FEscapeTimer);
    TPYXControl::BeforeDestruction();
}

IPYXBindingServiceActionSlider* TPYXCustomSlider::Service() const
{
    return static_cast<TPYXCustomSliderBindings*>(Bindings())->Service();
}

Single TPYXCustomSlider::GetProgress() const
{
    IPYXBindingServiceActionSlider* service = Service();
    return service ? SafeProgress(service->GetProgress()) : 0;
}

Single TPYXCustomSlider::GetProgressSmallChange() const
{
    IPYXBindingServiceActionSlider* service = Service();
    if (!service)
        return FallbackSmallChange;
    const Single change = service->GetProgressSmallChange();
    return std::isfinite(change) ? change : 0;
}

bool TPYXCustomSlider::GetProgressDefault(Single& AValue) const
{
    IPYXBindingServiceActionSlider* service = Service();
    if (!service || !service->GetProgressDefault(AValue))
        return false;
    AValue = SafeProgress(AValue);
    return true;
}

bool TPYXCustomSlider::GetImmediatePositionChanging() const
{
    IPYXBindingServiceActionSlider* service = Service();
    return service && service->GetImmediatePositionChanging();
}

void TPYXCustomSlider::Changed(TPYXControlChangeSet AChanges)
{
    if (AChanges.Contains(ccEnabled) && FStates.Contains(assMoving)) {
        SetWheelHint(false);
        EndDrag();
    }
    TPYXControl::Changed(AChanges);
}

void TPYXCustomSlider::Click()
{
    if (!Service())
        TPYXControl::Click();
}

bool TPYXCustomSlider::MouseWheel(TShiftState AShift, Integer AWheelDelta, Integer X, Integer Y)
{
    if (!Enabled() || FStates.Contains(assMoving))
        return true;
    FStates |= TPYXSliderStates{assChanging, assWheel};
    try {
        SetProgress(GetProgress() + GetProgressSmallChange() * (AWheelDelta > 0 ? 1 : -1));
    } catch (...) {
        FStates -= TPYXSliderStates{assChanging, assWheel};
        throw;
    }
    FStates -= TPYXSliderStates{assChanging, assWheel};
    SetWheelHint(true);
    if (FWheelHint) {
        FWheelCountdown = WheelHintTicks;
        AnimationManager()->Add(this);
        NotifyMoving(1, GetProgress());
    }
    return true;
}

bool TPYXCustomSlider::Animate()
{
    if (--FWheelCountdown > 0)
        return true;
    SetWheelHint(false);
    AnimationManagerRemove(this);
    return false;
}

void TPYXCustomSlider::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    if (AButton == mbLeft) {
        BeginDrag();
        MouseMove(AShift, X, Y);
    }
}

void TPYXCustomSlider::MouseLeave()
{
    TPYXControl::MouseLeave();
    SetWheelHint(false);
}

void TPYXCustomSlider::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseMove(AShift, X, Y);
    Single progress;
    if (!FStates.Contains(assMoving) || !ProgressFromPoint(X, Y, progress))
        return;
    FDragProgress = progress;
    if (GetImmediatePositionChanging()) {
        SetProgressGuarded(FDragProgress);
        NotifyMoving(1, GetProgress());
    } else {
        SnapToDefault(FDragProgress);
        NotifyMoving(1, FDragProgress);
    }
    Invalidate();
}

void TPYXCustomSlider::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseUp(AButton, AShift, X, Y);
    Single progress;
    if (AButton == mbRight) {
        if (!CanShowContextMenu(mbRight) && GetProgressDefault(progress))
            Service()->SetProgress(progress);
    } else if (AButton == mbLeft && FStates.Contains(assMoving) && ProgressFromPoint(X, Y, progress))
        SetProgressGuarded(progress);
    EndDrag();
}

void TPYXCustomSlider::BeginDrag()
{
    if (FStates.Contains(assMoving))
        return;
    Application->CancelHint();
    SetWheelHint(false);
    FStates.Include(assMoving);
    FEscapeTimer = TNUXTimer::CreateEx(EscapePollInterval, TNotifyEvent(this, &TPYXCustomSlider::EscapeTimerTick));
    NotifyMoving(0, GetProgress());
    Invalidate();
}

void TPYXCustomSlider::EndDrag()
{
    if (!FStates.Contains(assMoving))
        return;
    FreeAndNil(FEscapeTimer);
    FStates.Exclude(assMoving);
    NotifyMoving(2, GetProgress());
    Invalidate();
}

void TPYXCustomSlider::EscapeTimerTick(TObject*)
{
    if (GetAsyncKeyState(VK_ESCAPE) < 0)
        EndDrag();
}

void TPYXCustomSlider::SetWheelHint(bool AValue)
{
    if (AValue == FWheelHint)
        return;
    FWheelHint = AValue;
    NotifyMoving(AValue ? 0 : 2, GetProgress());
}

void TPYXCustomSlider::SetProgress(Single AValue)
{
    if (FStates.Contains(assLocked))
        return;
    AValue = SafeProgress(AValue);
    if (FStates.Contains(assChanging) && !FStates.Contains(assWheel))
        SnapToDefault(AValue);
    IPYXBindingServiceActionSlider* service = Service();
    if (!service || AValue == GetProgress())
        return;
    FStates.Include(assLocked);
    try {
        service->SetProgress(AValue);
    } catch (...) {
        FStates.Exclude(assLocked);
        throw;
    }
    FStates.Exclude(assLocked);
}

void TPYXCustomSlider::SetProgressGuarded(Single AValue)
{
    if (FStates.Contains(assChanging))
        return;
    FStates.Include(assChanging);
    try {
        SetProgress(AValue);
    } catch (...) {
        FStates.Exclude(assChanging);
        throw;
    }
    FStates.Exclude(assChanging);
}

void TPYXCustomSlider::SnapToDefault(Single& AProgress)
{
    Single value;
    if (GetProgressDefault(value) && std::abs(AProgress - value) <= SnapDistance)
        AProgress = value;
}

void TPYXCustomSlider::NotifyMoving(Integer AState, Single AProgress)
{
    // The screen rectangle needs a scene; without one the hint has no place.
    if (IPYXBindingServiceActionSlider* service = Service())
        service->Moving(AState, Container() && Container()->GetScene() ? GetScreenRect() : TRect{}, AProgress);
}

// --- Tracking slider ------------------------------------------------------------------------

TPYXCustomTrackingSlider::TPYXCustomTrackingSlider(TComponent* AOwner)
    : TPYXCustomSlider(AOwner),
      FSkinThumb(New<TNUXSkinImage>(iafDefault, TNotifyEvent(this, &TPYXCustomTrackingSlider::SkinThumbChanged)))
{
}

TPYXCustomTrackingSlider::~TPYXCustomTrackingSlider() { Free(FSkinThumb); }

void TPYXCustomTrackingSlider::SetProgressFillingMode(TPYXSliderProgressFillingMode AValue)
{
    if (AValue == FProgressFillingMode)
        return;
    FProgressFillingMode = AValue;
    Invalidate();
}

Integer TPYXCustomTrackingSlider::ThumbSize() const { return FSkinThumb->GetFrameWidth(); }

bool TPYXCustomTrackingSlider::ProgressFromPoint(Integer X, Integer Y, Single& AProgress)
{
    const Integer T = ThumbSize(), W = TrackSize();
    if (W - T <= 0) {
        AProgress = 0;
        return true;
    }
    // The thumb's half stays fractional: 5.5 for an 11-pixel thumb.
    const double D = std::clamp(double(std::clamp(X, 0, W)) - T / 2.0, 0.0, double(W - T));
    AProgress = Single(D * 100 / (W - T));
    return true;
}

Integer TPYXCustomTrackingSlider::PositionFromProgress(Single AProgress)
{
    const Integer T = ThumbSize();
    return Integer(double(AProgress) / 100 * (TrackSize() - T) + T / 2.0);
}

TRect TPYXCustomTrackingSlider::GetThumbRect(Integer APosition)
{
    TRect r = GetClientRect();
    r.Left = APosition - ThumbSize() / 2;
    r.Right = r.Left + ThumbSize();
    return r;
}

TRect TPYXCustomTrackingSlider::GetProgressRect(Integer APosition)
{
    if (FSegmentation > 0)
        APosition -= APosition % FSegmentation;
    return {0, 0, APosition, Height()};
}

Integer TPYXCustomTrackingSlider::ThumbFrame(bool AHot, bool APressed) const
{
    const Integer frames = FSkinThumb->FrameCount();
    if (frames <= 2)
        return 0;
    if (APressed)
        return 2;
    if (AHot)
        return 1;
    return FHotParts.Contains(shpSlider) && frames > 3 ? 3 : 0;
}

void TPYXCustomTrackingSlider::DrawThumb(HDC DC, Single AProgress, bool AHot, bool APressed, Byte AAlpha)
{
    FSkinThumb->Draw(DC, GetThumbRect(PositionFromProgress(AProgress)), ThumbFrame(AHot, APressed), AAlpha);
}

void TPYXCustomTrackingSlider::DrawContent(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const TRect client = GetClientRect();
    if (!Enabled()) {
        Skin()->Draw(dc, client, 0, 255);
        return;
    }
    const Single progress = GetProgress();
    const TRect filled = GetProgressRect(PositionFromProgress(progress));
    const Integer base = Skin()->FrameCount() > 3 && FHotParts.Contains(shpSlider) ? 2 : 0;
    if (FProgressFillingMode == pfmReplace) {
        const int saved = SaveDC(dc);
        ExcludeClipRect(dc, filled.Left, filled.Top, filled.Right, filled.Bottom);
        Skin()->Draw(dc, client, base, 255);
        RestoreDC(dc, saved);
    } else
        Skin()->Draw(dc, client, base, 255);
    Skin()->DrawClipped(dc, filled, client, base + 1, 255);
    if (IsDeferredDrag()) {
        DrawThumb(dc, progress, false, false, 255);
        DrawThumb(dc, DragProgress(), false, true, DeferredThumbAlpha);
    } else
        DrawThumb(dc, progress, FHotParts.Contains(shpThumb), States().Contains(assMoving), 255);
}

bool TPYXCustomTrackingSlider::HitTestContent(TPYXHitTestInfo& AInfo)
{
    if (TPYXCustomSlider::HitTestContent(AInfo))
        return true;
    TRect thumb = GetThumbRect(PositionFromProgress(GetProgress()));
    thumb = RectOffset(thumb, Bounds().Left, Bounds().Top);
    return PtInRect(thumb, AInfo.Point) && FSkinThumb->HitTest(thumb, AInfo.Point.X, AInfo.Point.Y);
}

void TPYXCustomTrackingSlider::SetHotParts(TPYXSliderHotParts AValue)
{
    if (AValue == FHotParts)
        return;
    FHotParts = AValue;
    Invalidate();
}

void TPYXCustomTrackingSlider::MouseLeave()
{
    TPYXCustomSlider::MouseLeave();
    SetHotParts({});
}

void TPYXCustomTrackingSlider::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXCustomSlider::MouseMove(AShift, X, Y);
    TPYXSliderHotParts parts;
    if (PtInRect(GetClientRect(), {X, Y}))
        parts.Include(shpSlider);
    if (PtInRect(GetThumbRect(PositionFromProgress(GetProgress())), {X, Y}))
        parts.Include(shpThumb);
    SetHotParts(parts);
}

void TPYXSliderHorizontal::GetConstraints(TPYXConstraints& AConstraints)
{
    TPYXCustomTrackingSlider::GetConstraints(AConstraints);
    AConstraints.MaxHeight = AConstraints.MinHeight;
}

void TPYXSliderVertical::GetConstraints(TPYXConstraints& AConstraints)
{
    TPYXCustomTrackingSlider::GetConstraints(AConstraints);
    AConstraints.MaxWidth = AConstraints.MinWidth;
}

Integer TPYXSliderVertical::ThumbSize() const { return SkinThumb()->GetFrameHeight(); }

bool TPYXSliderVertical::ProgressFromPoint(Integer X, Integer Y, Single& AProgress)
{
    TPYXCustomTrackingSlider::ProgressFromPoint(Y, X, AProgress);
    AProgress = 100 - AProgress;
    return true;
}

Integer TPYXSliderVertical::PositionFromProgress(Single AProgress)
{
    return TPYXCustomTrackingSlider::PositionFromProgress(100 - AProgress);
}

TRect TPYXSliderVertical::GetThumbRect(Integer APosition)
{
    TRect r = GetClientRect();
    r.Top = APosition - ThumbSize() / 2;
    r.Bottom = r.Top + ThumbSize();
    return r;
}

TRect TPYXSliderVertical::GetProgressRect(Integer APosition)
{
    // Whole segments, like the horizontal fill.
    if (const Integer s = Segmentation(); s > 0)
        APosition = APosition < s ? s : (APosition + s - 1) / s * s;
    return {0, APosition, Width(), Height()};
}

// --- Masked slider --------------------------------------------------------------------------

void TPYXSliderMasked::GetConstraints(TPYXConstraints& AConstraints)
{
    AConstraints.MinWidth = AConstraints.MaxWidth = Skin()->GetFrameWidth();
    AConstraints.MinHeight = AConstraints.MaxHeight = Skin()->GetFrameHeight();
}

Integer TPYXSliderMasked::ShownFrame() const
{
    const Integer values = Skin()->FrameCount() - 1;
    if (!Enabled() || values <= 0)
        return 0;
    const Single progress = IsDeferredDrag() ? DragProgress() : GetProgress();
    return std::clamp(Integer(values * progress / 100), 0, values - 1);
}

void TPYXSliderMasked::DrawContent(TCanvas* ACanvas)
{
    Skin()->Draw(ACanvas->Handle(), GetClientRect(), ShownFrame(), 255);
}

bool TPYXSliderMasked::ProgressFromPoint(Integer X, Integer Y, Single& AProgress)
{
    const TRect frame = Skin()->GetFrameRect(0);
    if (!PtInRect({0, 0, frame.Width(), frame.Height()}, {X, Y}))
        return false;
    const TRect mask = Skin()->GetFrameRect(Skin()->FrameCount() - 1);
    TRGBQuad pixel;
    if (!Skin()->GetPixel(mask.Left + X, mask.Top + Y, pixel) || pixel.rgbReserved < MaskOpaque)
        return false;
    AProgress = Single((pixel.rgbBlue + pixel.rgbGreen + pixel.rgbRed) * 100.0 / 765);
    return true;
}

} // namespace v3
