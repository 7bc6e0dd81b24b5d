/*
 * Implements sliders that show and change a percentage from 0 to 100 held by the service of the
 * "Action" pin. The base class runs the dragging, wheel, snapping and cancelling, and the
 * descendants turn a client point into a percentage and paint the result. A press starts the
 * moving state, and mouse moves go through CalculatePosition. An immediate service gets the value
 * during the drag, others at the release. The bindings supply the service and wrap a plain scroll
 * service in an adapter when no slider service is found. Painting reads the position back from the
 * service, so a change needs no more than a repaint.
 */
#include "SkinEngine/Controls/PYX.Controls.Sliders.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "platform/gfx/DC.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TPYXBindingActionScrollToSliderAdapter,
                [](TClassBuilder<TPYXBindingActionScrollToSliderAdapter>& c) {
                    c.Implements<IPYXBindingServiceActionSlider>();
                })
IMPLEMENT_CLASS(TPYXCustomSlider, [](TClassBuilder<TPYXCustomSlider>& c) {
    c.Implements<IPYXHandlersSpecialActionOnRMC>();
    c.Implements<IPYXHandlersMouseCapture>();
})
IMPLEMENT_CLASS(TPYXSliderTextLabels, [](TClassBuilder<TPYXSliderTextLabels>& c) {
    using C = TPYXSliderTextLabels;
    c.Property(u"Font", &C::Font, &C::SetLabelFont);
    c.Property(u"FontProgress", &C::FontProgress, &C::SetFontProgress);
    c.Property(u"Offsets", &C::Offsets, &C::SetOffsets);
    c.Property(u"OverlayColor", &C::OverlayColor, &C::SetOverlayColor);
    c.Property(u"Template1", &C::Template1, &C::SetTemplate1);
    c.Property(u"Template2", &C::Template2, &C::SetTemplate2);
})
IMPLEMENT_CLASS(TPYXSliderWaveform, [](TClassBuilder<TPYXSliderWaveform>& c) {
    using C = TPYXSliderWaveform;
    c.Property(u"Offsets", &C::Offsets, &C::SetOffsets);
    c.Property(u"Color", &C::Color, &C::SetColor);
    c.Property(u"ColorProgress", &C::ColorProgress, &C::SetColorProgress);
})
IMPLEMENT_CLASS(TPYXCustomTrackingSlider, [](TClassBuilder<TPYXCustomTrackingSlider>& c) {
    using C = TPYXCustomTrackingSlider;
    c.Property(u"AllowFading", &C::AllowFading, &C::SetAllowFading).Default(true);
    c.Property(u"Color", &C::Color, &C::SetColor);
    c.Property(u"ColorProgress", &C::ColorProgress, &C::SetColorProgress);
    c.Property(u"ProgressFillingMode", &C::ProgressFillingMode, &C::SetProgressFillingMode).Default(pfmOverlay);
    c.Property(u"Segmentation", &C::Segmentation, &C::SetSegmentation).Default(0);
    c.Property(u"SkinThumb", &C::SkinThumb, &C::SetSkinThumb);
    c.Property(u"TextLabels", &C::TextLabels, &C::SetTextLabels);
    c.Property(u"Waveform", &C::Waveform, &C::SetWaveform);
    c.Implements<INUXAnimateControl>();
})
IMPLEMENT_CLASS(TPYXSliderHorizontal)
IMPLEMENT_CLASS(TPYXSliderVertical)
IMPLEMENT_CLASS(TPYXSliderMasked, [](TClassBuilder<TPYXSliderMasked>& c) {
    c.Property(u"FlipHorizontally", &TPYXSliderMasked::FlipHorizontally, &TPYXSliderMasked::SetFlipHorizontally)
        .Default(false);
    c.Property(u"FlipVertically", &TPYXSliderMasked::FlipVertically, &TPYXSliderMasked::SetFlipVertically)
        .Default(false);
})
IMPLEMENT_CLASS(TPYXCustomSliderBindings)

const TUnit PYXControlsSlidersUnit{"PYX.Controls.Sliders",
                                   [] {
                                       RegisterClass(TPYXSliderMasked::StaticClass());
                                       RegisterClass(TPYXSliderHorizontal::StaticClass());
                                       RegisterClass(TPYXSliderVertical::StaticClass());
                                   },
                                   [] {
                                       UnRegisterClass(TPYXSliderVertical::StaticClass());
                                       UnRegisterClass(TPYXSliderHorizontal::StaticClass());
                                       UnRegisterClass(TPYXSliderMasked::StaticClass());
                                   }};

namespace {
// In percentage points, like the positions it is compared with.
constexpr Single SliderSnapDistance = 5;
constexpr Single SliderSmallChangeWithoutService = 3;
constexpr Integer SliderWheelHintTicks = 10; // of 50 ms

bool IsSliderColorSet(TNUXResourceColor* AColor)
{
    // Both special colours count as "not set", and callers then leave out the waveform, label or
    // overlay concerned.
    const TAlphaColor color = AColor->Value();
    return color != TAlphaColorNone && color != TAlphaColorDefault;
}

bool IsSliderFontColorSet(TPYXFont* AFont)
{
    const TAlphaColor color = AFont->Color();
    return color != TAlphaColorNone && color != TAlphaColorDefault;
}

// Saves the clip of a device context and restores it when it goes.
class TSliderClipState {
public:
    // SaveDC keeps the whole state of the context, not just the clip. The saves nest: DrawWaveform
    // opens one inside that of DrawPart.
    explicit TSliderClipState(HDC DC) : FDC(DC), FSaved(SaveDC(DC)) {}
    ~TSliderClipState() { RestoreDC(FDC, FSaved); }

private:
    HDC FDC;
    int FSaved;
};

bool SliderRectVisible(HDC DC, const TRect& R)
{
    const RECT r{R.Left, R.Top, R.Right, R.Bottom};
    // RectVisible tests against the current clip, so work is skipped for areas already excluded.
    // The empty rectangle of a label without text is refused first.
    return !IsEmptyRect(R) && RectVisible(DC, &r);
}
} // namespace

// --- Scroll adapter -------------------------------------------------------------------

bool TPYXBindingActionScrollToSliderAdapter::GetRange(TRange& ARange)
{
    Integer max = 0, page = 0;
    FActionScroll->ScrollInfoGet(max, ARange.Min, page, ARange.Line, ARange.Position);
    // The last position is one page short of the maximum: max 100 with page 20 gives 80. When the
    // page is larger than the range the result is false, and callers report 0 or change nothing.
    ARange.Last = max - page;
    return ARange.Last >= ARange.Min;
}

Single TPYXBindingActionScrollToSliderAdapter::GetProgress()
{
    TRange r;
    // Widened to 64 bits before the subtraction, so a position and a minimum far apart do not
    // overflow.
    return GetRange(r) ? Single((Int64(r.Position) - r.Min) * 100.0 / r.Count()) : 0;
}

Single TPYXBindingActionScrollToSliderAdapter::GetProgressSmallChange()
{
    TRange r;
    // The line step is expressed on the same scale as GetProgress, so the wheel can add it
    // straight to the position.
    return GetRange(r) ? Single(r.Line * 100.0 / r.Count()) : 0;
}

void TPYXBindingActionScrollToSliderAdapter::SetProgress(Single AValue)
{
    TRange r;
    if (!GetRange(r))
        return;
    // The inverse of GetProgress, rounded to the nearest whole position instead of being cut off.
    Integer position = Integer(std::nearbyint(AValue / 100.0 * r.Count() + r.Min));
    FActionScroll->ScrollInfoSet(position);
}

// --- Slider ---------------------------------------------------------------------------

TPYXCustomSlider::TPYXCustomSlider(TComponent* AOwner) : TPYXControl(AOwner) { SetCursor(crHandPoint); }

TPYXCustomSlider::~TPYXCustomSlider()
{
    Free(FWheelHintDelayTimer);
    Free(FCancelTimer);
}

TPYXBindings* TPYXCustomSlider::CreateBindings() { return New<TPYXCustomSliderBindings>(this); }

void TPYXCustomSlider::RegisterPins()
{
    TPYXControl::RegisterPins();
    Bindings()->RegisterPin(u"Action", PYXPinAction, TPYXBindings::TPinMethod(this, &TPYXCustomSlider::ActionChanged));
}

void TPYXCustomSlider::ActionChanged()
{
    bool accessible;
    // When the binding cannot tell whether the action is accessible, the enabled state stays as it
    // was.
    if (Bindings()->GetAccessibility(accessible))
        SetEnabled(accessible);
    // Repainting is enough to show a new position, as drawing asks the service for it.
    Invalidate();
}

Single TPYXCustomSlider::Position() { return FActionService ? FActionService->GetProgress() : 0; }

Single TPYXCustomSlider::SmallChange()
{
    return FActionService ? FActionService->GetProgressSmallChange() : SliderSmallChangeWithoutService;
}

// An immediate service receives positions during the drag; otherwise the new position is written
// at the release.
bool TPYXCustomSlider::Immediate() { return FActionService && FActionService->GetImmediatePositionChanging(); }

Single TPYXCustomSlider::Snapped(Single AValue)
{
    Single value;
    // Values close to the service's default stick to it. With a default of 50, a value of 46
    // becomes 50 and 44 stays 44.
    if (FActionService && FActionService->GetProgressDefault(value) && std::fabs(AValue - value) <= SliderSnapDistance)
        return value;
    return AValue;
}

void TPYXCustomSlider::SetPosition(Single AValue)
{
    // Setting the progress may lead back here through the service's notifications. The lock ends
    // that recursion.
    if (FState.Contains(assLocked))
        return;
    Single value = std::clamp<Single>(AValue, 0, 100);
    // Wheel steps are not snapped, or small ones could not leave the default: from 50, a step of 3
    // gives 53, which would snap back to 50.
    if (FState.Contains(assChanging) && !FState.Contains(assWheel))
        value = Snapped(value);
    // An unchanged value is not sent, which spares the service needless updates while the mouse
    // moves within the same position.
    if (!FActionService || value == FActionService->GetProgress())
        return;
    FState.Include(assLocked);
    struct TUnlock {
        TPYXSliderState& State;
        // A destructor clears the flag, so it is also cleared if SetProgress throws.
        ~TUnlock() { State.Exclude(assLocked); }
    } unlock{FState};
    FActionService->SetProgress(value);
}

void TPYXCustomSlider::ChangePosition(Single AValue)
{
    // The flag marks a change made with the mouse, which turns snapping on in SetPosition. A
    // nested call is ignored.
    if (FState.Contains(assChanging))
        return;
    FState.Include(assChanging);
    struct TUnlock {
        TPYXSliderState& State;
        ~TUnlock() { State.Exclude(assChanging); }
    } unlock{FState};
    SetPosition(AValue);
}

void TPYXCustomSlider::SendMoving(TPYXSliderMovingState AState, Single AValue)
{
    if (FActionService)
        FActionService->Moving(AState, AValue, ClientRectOnScreen());
}

void TPYXCustomSlider::GetHint(UnicodeString& AHint)
{
    TPYXControl::GetHint(AHint);
    // A hint set on the control itself wins over the one from the service.
    if (!AHint.empty() || !FActionService)
        return;
    const TPoint p = ScreenToClient(Mouse.CursorPos());
    // Starts at 0 because CalculatePosition may return without setting it, as the masked slider
    // does for a point with no mask to meet. The result is not checked here.
    Single value = 0;
    CalculatePosition(p.X, p.Y, value);
    AHint = FActionService->GetHint(value);
}

void TPYXCustomSlider::Click()
{
    // With a service, the press and release have already changed the position, so the ordinary
    // click action is left out.
    if (!FActionService)
        TPYXControl::Click();
}

void TPYXCustomSlider::Changed(TPYXControlChanges AChanges)
{
    TPYXControl::Changed(AChanges);
    // A change of the enabled state in either direction ends a drag. StopMoving writes no
    // position, so a value not yet sent is dropped.
    if (AChanges.Contains(sobEnabled) && Moving()) {
        HideWheelHint();
        StopMoving();
    }
}

void TPYXCustomSlider::SkinChanged()
{
    TPYXControl::SkinChanged();
    Realign();
}

void TPYXCustomSlider::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    if (AButton != mbLeft)
        return;
    // A second press during a drag must not start over, or the running cancel timer would be
    // replaced without being freed.
    if (!Moving()) {
        if (Application)
            Application->CancelHint();
        // Ends a wheel hint first, so that its smsStop comes before the smsStart of the drag and
        // not after it.
        HideWheelHint();
        FState.Include(assMoving);
        // Polls the Escape key while the drag lasts.
        FCancelTimer = TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXCustomSlider::CancelTimerHandler), 100);
        SendMoving(smsStart, Position());
        Invalidate();
    }
    // Treats the press as a first move, so the slider reacts at the pressed point without waiting
    // for the mouse to move.
    MouseMove(AShift, X, Y);
}

void TPYXCustomSlider::MouseLeave()
{
    TPYXControl::MouseLeave();
    HideWheelHint();
}

void TPYXCustomSlider::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseMove(AShift, X, Y);
    Single value;
    if (!Moving() || !CalculatePosition(X, Y, value))
        return;
    // Kept before snapping, so the thumb drawn for a pending drag follows the mouse exactly while
    // the reported value may stick to the default.
    FMovingPosition = value;
    if (Immediate()) {
        // The position is read back after the change, so the notification carries what the service
        // made of the value, including snapping.
        ChangePosition(value);
        value = Position();
    } else
        value = Snapped(value);
    SendMoving(smsMoving, value);
    Invalidate();
}

void TPYXCustomSlider::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseUp(AButton, AShift, X, Y);
    Single value;
    // Writes the final value, which for a service that is not immediate is the first write of the
    // drag. After Escape the moving state is gone, so the release changes nothing.
    if (AButton == mbLeft && Moving() && CalculatePosition(X, Y, value))
        ChangePosition(value);
    else if (AButton == mbRight && !HasContextMenu(mbRight) && FActionService &&
             FActionService->GetProgressDefault(value))
        FActionService->SetProgress(value);
    // Comes after the write, so that smsStop reports the new position. It does nothing when no
    // drag is running.
    StopMoving();
}

void TPYXCustomSlider::MouseWheel(TShiftState, bool AUp)
{
    // The wheel is ignored during a drag, so the two do not compete for the position.
    if (!Enabled() || Moving())
        return;
    // The wheel flag keeps SetPosition from snapping, and the changing flag makes ChangePosition
    // ignore calls that arrive meanwhile.
    FState |= TPYXSliderState{assChanging, assWheel};
    // SetPosition clamps the sum: from 98, a step of 3 up asks for 101 and ends at 100.
    SetPosition(Position() + SmallChange() * (AUp ? 1 : -1));
    FState.Exclude(assChanging);
    FState.Exclude(assWheel);
    const Single position = Position();
    // A run of wheel steps is reported like a drag: one smsStart, an smsMoving per step and, from
    // HideWheelHint, one smsStop.
    if (!FHintAtWheelShown) {
        FHintAtWheelShown = true;
        SendMoving(smsStart, position);
    }
    // Each step sets the countdown anew, so the hint goes about half a second after the last one:
    // 10 ticks of 50 ms.
    FWheelHintCount = SliderWheelHintTicks;
    if (!FWheelHintDelayTimer)
        FWheelHintDelayTimer = TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXCustomSlider::WheelHintTimerHandler), 50);
    FWheelHintDelayTimer->Restart();
    SendMoving(smsMoving, position);
}

void TPYXCustomSlider::StopMoving()
{
    if (!Moving())
        return;
    FreeAndNil(FCancelTimer);
    // Cleared before the notification, so a call coming back through the service ends at the check
    // above and smsStop is sent once.
    FState.Exclude(assMoving);
    SendMoving(smsStop, Position());
    Invalidate();
}

void TPYXCustomSlider::HideWheelHint()
{
    FreeAndNil(FWheelHintDelayTimer);
    if (!FHintAtWheelShown)
        return;
    // Reset before the notification, so that a nested call does not send a second smsStop.
    FHintAtWheelShown = false;
    SendMoving(smsStop, Position());
}

void TPYXCustomSlider::CancelTimerHandler(TObject*)
{
    // Reads the key's present state instead of waiting for a key message, so the slider needs no
    // keyboard focus. The high bit means the key is down. An immediate service keeps the last
    // value it was given.
    if (GetAsyncKeyState(VK_ESCAPE) & 0x8000)
        StopMoving();
}

void TPYXCustomSlider::WheelHintTimerHandler(TObject*)
{
    if (--FWheelHintCount <= 0)
        HideWheelHint();
}

// --- Options --------------------------------------------------------------------------

TPYXSliderTextLabels::TPYXSliderTextLabels(TPersistent* AOwner, TNotifyEvent AChangeHandler)
    : TPYXFonts(AOwner, AChangeHandler),
      FOffsets(New<TNUXRect>(TNotifyEvent(this, &TPYXSliderTextLabels::PartChanged))),
      FOverlayColor(New<TNUXResourceColor>(this))
{
    // No overlay by default, which also selects the order in DrawOverlays where labels are drawn
    // before the waveform.
    FOverlayColor->SetValue(TAlphaColorNone);
}

TPYXSliderTextLabels::~TPYXSliderTextLabels()
{
    Free(FOverlayColor);
    Free(FOffsets);
}

void TPYXSliderTextLabels::Assign(TPersistent* ASource)
{
    // The fields are set directly instead of through the setters. The base class then handles its
    // own part, and also sources of other types.
    if (auto* source = dynamic_cast<TPYXSliderTextLabels*>(ASource)) {
        FOffsets->Assign(source->FOffsets);
        FOverlayColor->Assign(source->FOverlayColor);
        FTemplate1 = source->FTemplate1;
        FTemplate2 = source->FTemplate2;
    }
    TPYXFonts::Assign(ASource);
}

void TPYXSliderTextLabels::SetTemplate1(const UnicodeString& AValue)
{
    if (FTemplate1 == AValue)
        return;
    FTemplate1 = AValue;
    Changed();
}

void TPYXSliderTextLabels::SetTemplate2(const UnicodeString& AValue)
{
    if (FTemplate2 == AValue)
        return;
    FTemplate2 = AValue;
    Changed();
}

TPYXSliderWaveform::TPYXSliderWaveform(TPersistent* AOwner, TNotifyEvent AChangeHandler)
    : TPYXOptionsPersistent(AOwner, AChangeHandler),
      FOffsets(New<TNUXRect>(TNotifyEvent(this, &TPYXSliderWaveform::PartChanged))),
      FColor(New<TNUXResourceColor>(this)),
      FColorProgress(New<TNUXResourceColor>(this))
{
    FColor->SetValue(0xFFFFFFFF);
    FColorProgress->SetValue(0xFFFFFFFF);
}

TPYXSliderWaveform::~TPYXSliderWaveform()
{
    Free(FColorProgress);
    Free(FColor);
    Free(FOffsets);
}

void TPYXSliderWaveform::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TPYXSliderWaveform*>(ASource);
    // Sources of other types go to the base class. For a waveform the base is not called, so the
    // change is announced at the end of this method.
    if (!source)
        return TPYXOptionsPersistent::Assign(ASource);
    FOffsets->Assign(source->FOffsets);
    FColor->Assign(source->FColor);
    FColorProgress->Assign(source->FColorProgress);
    Changed();
}

// --- Tracking slider ------------------------------------------------------------------

TPYXCustomTrackingSlider::TPYXCustomTrackingSlider(TComponent* AOwner)
    : TPYXCustomSlider(AOwner),
      FColorProgress(New<TNUXResourceColor>(this)),
      FSkinThumb(New<TPYXTexture>(this, TNotifyEvent(this, &TPYXCustomTrackingSlider::OptionsChanged))),
      FTextLabels(New<TPYXSliderTextLabels>(this, TNotifyEvent(this, &TPYXCustomTrackingSlider::OptionsChanged))),
      FWaveform(New<TPYXSliderWaveform>(this, TNotifyEvent(this, &TPYXCustomTrackingSlider::OptionsChanged)))
{
    FColorProgress->SetValue(TAlphaColorNone);
    // Both textures need content offsets, because the thumb's travel is the track length less the
    // thumb length, each without its offsets.
    Skin()->SetCapabilities({ataHitTest, ataContentOffsets});
    FSkinThumb->SetCapabilities({ataHitTest, ataContentOffsets});
}

TPYXCustomTrackingSlider::~TPYXCustomTrackingSlider()
{
    // The region is a GDI handle owned by the slider, so it has to be deleted by hand.
    ReleaseWaveformRegion();
    Free(FWaveform);
    Free(FTextLabels);
    Free(FSkinThumb);
    Free(FColorProgress);
}

void TPYXCustomTrackingSlider::RegisterPins()
{
    TPYXCustomSlider::RegisterPins();
    // Both texts share one handler, because CalculateLabels reads and places the two together.
    const TPYXBindings::TPinMethod labels(this, &TPYXCustomTrackingSlider::CalculateLabels);
    Bindings()->RegisterPin(u"DisplayValue1", 0, labels);
    Bindings()->RegisterPin(u"DisplayValue2", 0, labels);
    Bindings()->RegisterPin(u"Waveform", 0, TPYXBindings::TPinMethod(this, &TPYXCustomTrackingSlider::WaveformChanged));
}

void TPYXCustomTrackingSlider::WaveformChanged()
{
    // Dropping the cached region makes the next paint ask the service for a new one. A change of
    // position does not come through here and keeps the cache.
    ReleaseWaveformRegion();
    Invalidate();
}

void TPYXCustomTrackingSlider::OptionsChanged(TObject*)
{
    CalculateLabels();
    SetChanges({sobContent});
}

void TPYXCustomTrackingSlider::SetProgressFillingMode(TPYXSkinFillMode AValue)
{
    if (FProgressFillingMode == AValue)
        return;
    FProgressFillingMode = AValue;
    Invalidate();
}

void TPYXCustomTrackingSlider::SetSegmentation(Integer AValue)
{
    // Negative values become 0, which means no segments.
    AValue = std::max(AValue, 0);
    if (FSegmentation == AValue)
        return;
    FSegmentation = AValue;
    Invalidate();
}

void TPYXCustomTrackingSlider::BoundsChanged()
{
    TPYXCustomSlider::BoundsChanged();
    // The region was made for the old client rectangle, and the label areas are measured from the
    // old bounds as well.
    ReleaseWaveformRegion();
    CalculateLabels();
}

void TPYXCustomTrackingSlider::ReleaseWaveformRegion()
{
    if (FWaveformRegion)
        DeleteObject(FWaveformRegion);
    // A zero handle tells DrawWaveform to fetch the region again.
    FWaveformRegion = 0;
}

Integer TPYXCustomTrackingSlider::ThumbLength()
{
    const TRect o = FSkinThumb->ContentOffsets();
    // Length along the slider's axis without the offsets: a frame of 20 with offsets of 3 and 3
    // gives 14.
    return IsVertical() ? FSkinThumb->FrameHeight() - o.Top - o.Bottom : FSkinThumb->FrameWidth() - o.Left - o.Right;
}

Integer TPYXCustomTrackingSlider::TrackLength()
{
    const TRect c = Skin()->ContentOffsets();
    return IsVertical() ? Height() - c.Top - c.Bottom : Width() - c.Left - c.Right;
}

bool TPYXCustomTrackingSlider::CalculatePosition(Integer X, Integer, Single& AValue)
{
    const Integer length = TrackLength(), thumb = ThumbLength();
    AValue = 0;
    // A thumb that fills the track has no room to travel. The position is then 0, and the division
    // below is avoided.
    if (length - thumb <= 0)
        return true;
    // The middle of the thumb is what follows the mouse. With a left offset of 5, a track of 110
    // and a thumb of 10, X = 60 gives 55 - 5 = 50 of 100 free pixels, or 50 percent. Points within
    // half a thumb of either end give 0 or 100.
    const Single x = std::max<Single>(Single(std::clamp(X - Skin()->ContentOffsets().Left, 0, length)) - thumb / 2.0f, 0);
    AValue = std::min<Single>(x, Single(length - thumb)) * 100 / Single(length - thumb);
    return true;
}

Integer TPYXCustomTrackingSlider::CalculateThumbCenter(Single AValue)
{
    const Integer free = TrackLength() - ThumbLength();
    // The inverse of CalculatePosition: in the same example 50 percent gives 5 + 50 + 5 = 60.
    return Skin()->ContentOffsets().Left + Integer(std::trunc(AValue / 100 * free + ThumbLength() / 2.0f));
}

TRect TPYXCustomTrackingSlider::CalculateProgressRect(Integer ACenter)
{
    if (FSegmentation > 0)
        ACenter -= (ACenter - Skin()->ContentOffsets().Left) % FSegmentation;
    return TRect{0, 0, ACenter, Height()};
}

TRect TPYXCustomTrackingSlider::CalculateThumbRect(Integer ACenter)
{
    const TRect o = FSkinThumb->ContentOffsets();
    const Integer width = FSkinThumb->FrameWidth();
    // Centres the content of the frame, not the whole frame. A width of 30 with offsets 4 and 6
    // has 20 of content, so the frame starts 4 + 10 = 14 before the centre.
    const Integer left = ACenter - (o.Left + (width - o.Left - o.Right) / 2);
    return TRect{left, 0, left + width, Height()};
}

// The hot look needs frames 2 and 3, so a skin with fewer than four frames has none.
bool TPYXCustomTrackingSlider::IsHot() { return Skin()->FrameCount() > 3 && FHotParts.Contains(shpSlider); }

void TPYXCustomTrackingSlider::CalculateLabels()
{
    // Cleared first, so that the early returns below leave empty areas, which DrawLabels skips.
    FDisplayValue1Area = FDisplayValue2Area = TRect{};
    if (!Bindings()) // still being made
        return;
    FDisplayValue1 = Bindings()->DataGetAsTextDef(u"DisplayValue1", FTextLabels->Template1());
    FDisplayValue2 = Bindings()->DataGetAsTextDef(u"DisplayValue2", FTextLabels->Template2());
    TPYXFont* font = FTextLabels->Font();
    // Without a colour in the normal font neither label gets an area, so the progress part shows
    // none either.
    if (!IsSliderFontColorSet(font))
        return;
    const TRect area = RectShrinkByMargins(GetContentRect(), FTextLabels->Offsets()->Value());
    // The first label goes to the left or top end and the second to the opposite one, both centred
    // across the slider. A text larger than the area is limited to it.
    auto place = [&](const UnicodeString& text, bool first) {
        if (text.empty())
            return TRect{};
        const TSize size = font->MeasureSize(text);
        const Integer w = std::min(size.cx, area.Right - area.Left), h = std::min(size.cy, area.Bottom - area.Top);
        if (IsVertical()) {
            const Integer left = area.Left + (area.Right - area.Left - w) / 2;
            return first ? TRect{left, area.Top, left + w, area.Top + h}
                         : TRect{left, area.Bottom - h, left + w, area.Bottom};
        }
        const Integer top = area.Top + (area.Bottom - area.Top - h) / 2;
        return first ? TRect{area.Left, top, area.Left + w, top + h} : TRect{area.Right - w, top, area.Right, top + h};
    };
    FDisplayValue1Area = place(FDisplayValue1, true);
    FDisplayValue2Area = place(FDisplayValue2, false);
    Invalidate();
}

void TPYXCustomTrackingSlider::DrawBackground(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    // A disabled slider shows its plain track, without progress, labels or waveform.
    if (!Enabled()) {
        if (Skin()->Empty())
            FillRectGdip(dc, ClientRect(), Color()->Value());
        else
            Skin()->Draw(dc, ClientRect(), IsHot() ? 2 : 0, 255);
        return;
    }
    // Both parts are cut along this one rectangle, so they meet without a gap or an overlap of
    // their labels and waveforms.
    const TRect progress = CalculateProgressRect(CalculateThumbCenter(Position()));
    DrawPart(dc, progress, false);
    DrawPart(dc, progress, true);
}

void TPYXCustomTrackingSlider::DrawPart(HDC DC, const TRect& AProgress, bool AProgressPart)
{
    TSliderClipState clip(DC);
    // Frames 0 and 1 are track and progress, and 2 and 3 are their hot versions. The frame is
    // drawn over the whole client area and cut by the clip, so the picture does not shrink with
    // the progress.
    auto frame = [&] {
        if (Skin()->Empty())
            FillRectGdip(DC, ClientRect(), (AProgressPart ? FColorProgress : Color())->Value());
        else
            Skin()->Draw(DC, ClientRect(), (AProgressPart ? 1 : 0) + (IsHot() ? 2 : 0), 255);
    };
    auto excludeProgress = [&] { ExcludeClipRect(DC, AProgress.Left, AProgress.Top, AProgress.Right, AProgress.Bottom); };
    if (AProgressPart) {
        IntersectClipRect(DC, AProgress.Left, AProgress.Top, AProgress.Right, AProgress.Bottom);
        frame();
        DrawOverlays(DC, FWaveform->ColorProgress(), FTextLabels->FontProgress());
        return;
    }
    // With pfmReplace the track is kept out from under the progress and cannot show through a
    // translucent one. Otherwise the whole track is drawn first, and just its overlays are kept
    // out.
    if (FProgressFillingMode == pfmReplace) {
        excludeProgress();
        frame();
    } else {
        frame();
        excludeProgress();
    }
    DrawOverlays(DC, FWaveform->Color(), FTextLabels->Font());
}

void TPYXCustomTrackingSlider::DrawOverlays(HDC DC, TNUXResourceColor* AWaveColor, TPYXFont* AFont)
{
    // With an overlay colour the label boxes cover the waveform, so they are painted last. Without
    // one the labels go first and cut their boxes out of the clip, so the waveform runs around
    // them.
    if (IsSliderColorSet(FTextLabels->OverlayColor())) {
        DrawWaveform(DC, AWaveColor);
        DrawLabels(DC, AFont);
    } else {
        DrawLabels(DC, AFont);
        DrawWaveform(DC, AWaveColor);
    }
}

void TPYXCustomTrackingSlider::DrawLabels(HDC DC, TPYXFont* AFont)
{
    const std::pair<const UnicodeString*, TRect> labels[] = {{&FDisplayValue1, FDisplayValue1Area},
                                                             {&FDisplayValue2, FDisplayValue2Area}};
    for (const auto& [text, area] : labels) {
        // A label crossing the progress edge is visible in both parts and is drawn in each with
        // that part's font, so its colour changes at the edge.
        if (!SliderRectVisible(DC, area))
            continue;
        const TRect box = RectInflate(area, 3, 3);
        if (IsSliderColorSet(FTextLabels->OverlayColor()))
            FillRectGdip(DC, box, FTextLabels->OverlayColor()->Value());
        DrawSkinText(DC, area, *text, true, taVerticalCenter, taLeftJustify, AFont);
        // Keeps whatever is drawn next in this part off the label. The clip is restored when
        // DrawPart returns.
        ExcludeClipRect(DC, box.Left, box.Top, box.Right, box.Bottom);
    }
}

void TPYXCustomTrackingSlider::DrawWaveform(HDC DC, TNUXResourceColor* AColor)
{
    const TRect r = RectShrinkByMargins(ClientRect(), FWaveform->Offsets()->Value());
    if (!IsSliderColorSet(AColor) || !SliderRectVisible(DC, r))
        return;
    // The region is built on first use and kept until the bounds or the "Waveform" pin change. If
    // the service gives none, the next paint asks again.
    if (!FWaveformRegion) {
        TComPtr<IPYXBindingServiceDataRegion> service;
        if (!Bindings()->GetService(u"Waveform", service))
            return;
        FWaveformRegion = service->DataGetAsRegion(r, IsVertical());
        if (!FWaveformRegion)
            return;
    }
    TSliderClipState clip(DC);
    POINT origin;
    // Clip regions are in device units, while the cached region is in client coordinates. A window
    // origin of -10 therefore shifts the region by +10. The shift is made on a copy, so the cached
    // region can be used again.
    GetWindowOrgEx(DC, &origin);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(region, FWaveformRegion, 0, RGN_COPY);
    OffsetRgn(region, -origin.x, -origin.y);
    // RGN_AND keeps the progress clip and the label cut-outs in force.
    ExtSelectClipRgn(DC, region, RGN_AND);
    // The context works with its own copy of the clip region, so this one can go at once.
    DeleteObject(region);
    FillRectGdip(DC, r, AColor->Value());
}

Integer TPYXCustomTrackingSlider::ThumbFrame(bool ADragging)
{
    const Integer count = FSkinThumb->FrameCount();
    // Frames are normal, thumb hot, dragged and track hot, in that order. With two or fewer the
    // normal one serves for every state, and the fourth is used if the skin has it.
    if (count <= 2)
        return 0;
    if (ADragging)
        return 2;
    if (FHotParts.Contains(shpThumb))
        return 1;
    return FHotParts.Contains(shpSlider) && count > 3 ? 3 : 0;
}

void TPYXCustomTrackingSlider::DrawThumb(HDC DC, Single AValue, Integer AFrame, Byte AAlpha)
{
    FSkinThumb->Draw(DC, CalculateThumbRect(CalculateThumbCenter(AValue)), AFrame, AAlpha);
}

void TPYXCustomTrackingSlider::DrawContent(TCanvas* ACanvas)
{
    if (!Enabled() || FSkinThumb->Empty())
        return;
    HDC dc = ACanvas->Handle();
    if (Moving() && Immediate())
        DrawThumb(dc, Position(), ThumbFrame(true), 255);
    else if (Moving()) {
        // While the service waits for the release, the solid thumb stays at the current position
        // and a translucent one follows the mouse.
        DrawThumb(dc, Position(), 0, 255);
        DrawThumb(dc, MovingPosition(), ThumbFrame(true), 100);
    } else if (TNUXAnimation* fade = nullptr; GetAnimationManager()->Find(this, fade)) {
        // The hot frame lies beneath, and the normal one covers it more and more: at a progress of
        // 0.5 its alpha is 127.
        DrawThumb(dc, Position(), FSkinThumb->FrameCount() > 2 ? 1 : 0, 255);
        DrawThumb(dc, Position(), 0, Byte(std::trunc(fade->Progress() * 255)));
    } else
        DrawThumb(dc, Position(), ThumbFrame(false), 255);
}

bool TPYXCustomTrackingSlider::HitTestPixel(const TPYXHitTestInfo& AHitTest)
{
    if (TPYXCustomSlider::HitTestPixel(AHitTest))
        return true;
    // The thumb may take the mouse where the track itself does not. Its rectangle is moved by the
    // control's place, because the hit point is not in client coordinates.
    const TRect thumb = RectOffset(CalculateThumbRect(CalculateThumbCenter(Position())), Left(), Top());
    return PtInRect(thumb, AHitTest.HitPoint) &&
           FSkinThumb->HitTest(thumb, AHitTest.HitPoint.X, AHitTest.HitPoint.Y);
}

void TPYXCustomTrackingSlider::BeforeDestruction()
{
    // The animation refers to this slider as its owner, so it is removed before the slider goes.
    GetAnimationManager()->RemoveOwner(this);
    TPYXCustomSlider::BeforeDestruction();
}

void TPYXCustomTrackingSlider::MouseLeave()
{
    TPYXCustomSlider::MouseLeave();
    SetHotParts({});
}

void TPYXCustomTrackingSlider::SetHotParts(TPYXSliderHotPart AValue)
{
    if (AValue == FHotParts)
        return;
    // Fading runs when the mouse leaves the thumb. On entering, the hot frame appears at once.
    const bool thumbLeft = FHotParts.Contains(shpThumb) && !AValue.Contains(shpThumb);
    FHotParts = AValue;
    // Removes an earlier fade, so that two do not run for the same slider.
    GetAnimationManager()->RemoveOwner(this);
    if (thumbLeft && FAllowFading && PYXFadingEnabled())
        New<TNUXAnimation>(this, 200, ateLinear)->Run();
    Invalidate();
}

void TPYXCustomTrackingSlider::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    // Goes first, because an immediate drag moves the position from which the thumb's rectangle is
    // computed below.
    TPYXCustomSlider::MouseMove(AShift, X, Y);
    TPYXSliderHotPart parts;
    const TPoint p{X, Y};
    if (PtInRect(ClientRect(), p))
        parts.Include(shpSlider);
    if (PtInRect(CalculateThumbRect(CalculateThumbCenter(Position())), p))
        parts.Include(shpThumb);
    SetHotParts(parts);
}

// --- Vertical slider ------------------------------------------------------------------

bool TPYXSliderVertical::CalculatePosition(Integer, Integer Y, Single& AValue)
{
    const Integer length = TrackLength(), thumb = ThumbLength();
    AValue = 0;
    if (length - thumb <= 0)
        return true;
    const Single y = std::max<Single>(Single(std::clamp(Y - Skin()->ContentOffsets().Top, 0, length)) - thumb / 2.0f, 0);
    // The top is 100 and the bottom 0. With a top offset of 5, a track of 110 and a thumb of 10, Y
    // = 35 gives 30 - 5 = 25 free pixels from the top, or 75 percent.
    AValue = 100 - std::min<Single>(y, Single(length - thumb)) * 100 / Single(length - thumb);
    return true;
}

Integer TPYXSliderVertical::CalculateThumbCenter(Single AValue)
{
    const Integer free = TrackLength() - ThumbLength();
    // Inverts the same way: 75 percent gives 5 + 25 + 5 = 35.
    return Skin()->ContentOffsets().Top + Integer(std::trunc((100 - AValue) / 100 * free + ThumbLength() / 2.0f));
}

TRect TPYXSliderVertical::CalculateProgressRect(Integer ACenter)
{
    if (Segmentation() > 0)
        ACenter += (Height() - ACenter - Skin()->ContentOffsets().Bottom) % Segmentation();
    return TRect{0, ACenter, Width(), Height()};
}

TRect TPYXSliderVertical::CalculateThumbRect(Integer ACenter)
{
    const TRect o = SkinThumb()->ContentOffsets();
    const Integer height = SkinThumb()->FrameHeight();
    const Integer top = ACenter - (o.Top + (height - o.Top - o.Bottom) / 2);
    return TRect{0, top, Width(), top + height};
}

// --- Masked slider --------------------------------------------------------------------

TPYXSliderMasked::TPYXSliderMasked(TComponent* AOwner) : TPYXCustomSlider(AOwner)
{
    // The last frame is the mask: no skin-level mask or cover.
    Skin()->SetCapabilities({ataHitTest});
}

TPYXConstraints TPYXSliderMasked::GetConstraints()
{
    TPYXConstraints c;
    // The pictures are not meant to stretch, so the size is fixed to one frame in both directions.
    c.MinW = c.MaxW = Skin()->FrameWidth();
    c.MinH = c.MaxH = Skin()->FrameHeight();
    return c;
}

Integer TPYXSliderMasked::FrameForPosition(Single AValue)
{
    // One frame is picture and no mask: it is always shown.
    const Integer count = Skin()->FrameCount();
    if (count < 2)
        return 0;
    // The last frame is the mask and must not be shown. With 11 frames, 50 percent picks frame 5,
    // and 100 percent would pick 10 but is limited to 9.
    return std::clamp(Integer(std::trunc((count - 1) * AValue / 100)), 0, count - 2);
}

void TPYXSliderMasked::DrawBackground(TCanvas* ACanvas)
{
    // There is no separate thumb, so a drag that waits for its release previews the pending
    // position in the picture itself.
    const Integer frame = !Enabled() ? 0 : FrameForPosition(Moving() && !Immediate() ? MovingPosition() : Position());
    Skin()->Draw(ACanvas->Handle(), ClientRect(), frame, 255);
}

namespace {
// Narrows [first, last] to the t where from + t * (to - from) lies within
// 0..limit; first ends above last when it never does.
void ClipMaskWalk(double from, double to, double limit, double& first, double& last)
{
    const double delta = to - from;
    // A coordinate that does not change is inside for the whole walk or not at all. Infinity then
    // puts first above last.
    if (delta == 0) {
        if (from < 0 || from > limit)
            first = std::numeric_limits<double>::infinity();
        return;
    }
    // The two values of t at which the line meets 0 and the limit, sorted below because the walk
    // may go either way. From -50 to 50 with limit 99 they are 0.5 and 1.49, so 0..1 narrows to
    // 0.5..1.
    const double a = -from / delta, b = (limit - from) / delta;
    first = std::max(first, std::min(a, b));
    last = std::min(last, std::max(a, b));
}
} // namespace

bool TPYXSliderMasked::CalculatePosition(Integer X, Integer Y, Single& AValue)
{
    TNUXSkinImageSetImage* image = Skin()->Image();
    const Integer count = Skin()->FrameCount();
    // A mask needs at least one picture beside it, so fewer than two frames give no position.
    if (!image || count < 2)
        return false;
    FlipPoint(X, Y, true);
    const TRect mask = image->FrameRect(count - 1);
    const Integer width = mask.Right - mask.Left, height = mask.Bottom - mask.Top;
    const Single cx = Width() / 2.0f, cy = Height() / 2.0f;
    // One step moves at most one client pixel along the longer axis: a point 30 and 40 away from
    // the centre takes 40 steps. The minimum of 1 avoids a division by zero at the centre.
    const Single steps = std::max({std::fabs(X - cx), std::fabs(Y - cy), 1.0f});
    const Single d = 1 / steps;
    // Client pixels to the mask's own pixels.
    const Single sx = Width() > 0 ? Single(width) / Width() : 1, sy = Height() > 0 ? Single(height) / Height() : 1;
    // Only the steps inside the mask (and one either side) are walked, so a
    // point far away costs no more than one near it.
    double first = 0, last = 1;
    ClipMaskWalk(double(X) * sx, double(cx) * sx, width - 1, first, last);
    ClipMaskWalk(double(Y) * sy, double(cy) * sy, height - 1, first, last);
    if (first > last)
        return false;
    const Int64 lastStep = Int64(std::ceil(last * steps)) + 1;
    // Walks from the mouse towards the centre and takes the first mask pixel met, so a drag beyond
    // the shape still follows its nearest edge on that line.
    for (Int64 step = std::max<Int64>(Int64(std::floor(first * steps)) - 1, 0); step <= lastStep; ++step) {
        const Single t = Single(step) * d;
        if (t >= 1)
            break;
        const Single px = ((1 - t) * X + t * cx) * sx, py = ((1 - t) * Y + t * cy) * sy;
        // The extra step on either side absorbs rounding but may fall outside the mask, so such
        // points are skipped here.
        if (px < 0 || py < 0 || px > width - 1 || py > height - 1)
            continue;
        TRGBQuad pixel;
        // Pixels that are not fully opaque do not belong to the mask, which keeps blended edges
        // from giving wrong values.
        if (!image->GetPixel(mask.Left + Integer(std::lround(px)), mask.Top + Integer(std::lround(py)), pixel) ||
            pixel.rgbReserved != 255)
            continue;
        // The brightness of the mask pixel is the position: 765 is three times 255, so a grey of
        // 51 gives 153 * 100 / 765 = 20 percent.
        AValue = Single((pixel.rgbRed + pixel.rgbGreen + pixel.rgbBlue) * 100.0 / 765);
        return true;
    }
    // No mask pixel lies on the way to the centre. The mouse handlers then leave the position
    // alone.
    return false;
}

// --- Bindings -------------------------------------------------------------------------

void TPYXCustomSliderBindings::FreeCachedServices() { static_cast<TPYXCustomSlider*>(Owner())->SetActionService(nullptr); }

void TPYXCustomSliderBindings::ServicesInitialize()
{
    auto* slider = static_cast<TPYXCustomSlider*>(Owner());
    TComPtr<IPYXBindingServiceActionSlider> service;
    TComPtr<IPYXBindingServiceActionScroll> scroll;
    // A slider service is preferred, as it can offer a default, hints and immediate changes of its
    // own. The scroll service is adapted when there is no other.
    if (GetService(u"Action", service))
        slider->SetActionService(service.Get());
    else if (GetService(u"Action", scroll))
        slider->SetActionService(New<TPYXBindingActionScrollToSliderAdapter>(scroll.Get()));
}
