/*
 * Implements a slider whose position runs from 0 to 100, its mirrored clones, and a seek bar that
 * follows a playback controller. Mouse and wheel input passes through AsUserChange into
 * SetPosition, which clamps, snaps and stores the value; PositionChanged then updates the clones
 * and, for user changes alone, raises events. FState holds the passing states (busy, tracking,
 * user or wheel change), while FOptions holds settings and the wheel hint's flag. A clone forwards
 * its changes to its source, and the source syncs its clones back by writing their fields
 * directly, so the two do not call each other endlessly.
 */
#include "version2/SkinEditor/ORVO2SkinSliders.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/Menus.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSlider, [](TClassBuilder<TORVOSlider>& c) {
    c.Implements<IORVO2SkinClone>();
    c.Property(u"DefHor", &TORVOSlider::DefHor, &TORVOSlider::SetDefHor).Default(true);
    c.Property(u"DefValue", &TORVOSlider::DefValue, &TORVOSlider::SetDefValue).Default(-1);
    c.Property(u"Horizontal", &TORVOSlider::Horizontal, &TORVOSlider::SetHorizontal).Default(false);
    c.Property(u"NoAlphaThumb", &TORVOSlider::NoAlphaThumb, &TORVOSlider::SetNoAlphaThumb).Default(true);
    c.Property(u"Position", &TORVOSlider::Position, &TORVOSlider::SetPosition);
    c.Property(u"WheelDeadZone", &TORVOSlider::WheelDeadZone, &TORVOSlider::SetWheelDeadZone).Default(0);
    // The value is a Single and is saved by this test, so 3 has to stay in step with the field's
    // initial value.
    c.Property(u"WheelDelta", &TORVOSlider::WheelDelta, &TORVOSlider::SetWheelDelta)
        .Stored([](TORVOSlider* ASlider) { return ASlider->WheelDelta() != 3.0f; });
})
IMPLEMENT_CLASS(TORVO2SkinCustomStatusSlider)
IMPLEMENT_CLASS(TORVOSeekBar, [](TClassBuilder<TORVOSeekBar>& c) {
    // Redeclared because the seek bar's constructor turns the option off; the default here must
    // match that, or a changed setting would not be stored correctly.
    c.Property(u"NoAlphaThumb", &TORVOSlider::NoAlphaThumb, &TORVOSlider::SetNoAlphaThumb).Default(false);
})

namespace {

constexpr Integer HintTicks = 10;
constexpr Byte GhostOpacity = 100;

Integer RoundPosition(Single AValue) { return Integer(std::nearbyint(AValue)); }

} // namespace

// --- Slider ------------------------------------------------------------------------------

TORVOSlider::TORVOSlider(TComponent* AOwner)
    : TORVO2SkinCustomObject(AOwner), FThumb(New<TORVOSkinBmp32>()), FSelection(New<TORVOSkinBmp32>())
{
    SetAutoSizeToImage(true);
    SetCursor(crHandPoint);
}

TORVOSlider::~TORVOSlider()
{
    // The timer keeps plain pointers to its clients, so a slider destroyed while its wheel hint is
    // showing must leave the list first.
    if (FInEffectsTimer)
        EffectsTimer()->Unregister(this);
    if (FIsClone)
        ForgetClone(this);
    Free(FSelection);
    Free(FThumb);
}

// Converts a mouse coordinate to a percentage, treating it as the wanted thumb centre. With a
// length of 110 and a thumb of 10, coordinate 55 gives (55 - 5) * 100 / 100 = 50. Vertical sliders
// count from the bottom, so the result is turned round. A thumb that fills the axis leaves no
// travel and gives 0.
Single TORVOSlider::PercentAt(Integer ACoordinate)
{
    const Integer length = AxisLength(), thumb = ThumbLength();
    if (length - thumb <= 0)
        return 0;
    const Single along = std::clamp(Single(std::clamp(ACoordinate, 0, length)) - thumb / 2.0f, 0.0f,
                                    Single(length - thumb));
    const Single percent = along * 100 / Single(length - thumb);
    return Horizontal() ? percent : 100 - percent;
}

// The reverse of PercentAt. With a length of 110 and a thumb of 10, 25 percent gives 25 + 5 = 30
// horizontally and 75 + 5 = 80 vertically.
Integer TORVOSlider::ThumbCentre(Single APercent)
{
    const Integer length = AxisLength(), thumb = ThumbLength();
    const Single along = Horizontal() ? APercent : 100 - APercent;
    return Integer(std::nearbyint((length - thumb) * along / 100 + thumb / 2.0f));
}

TRect TORVOSlider::ThumbRect(Integer ACentre)
{
    const Integer thumb = ThumbLength(), start = ACentre - thumb / 2;
    TRect r = ClientRect();
    if (Horizontal()) {
        r.Left = start;
        r.Right = start + thumb;
    } else {
        r.Top = start;
        r.Bottom = start + thumb;
    }
    return r;
}

// The filled part runs from the left edge to the thumb's centre, or from the thumb's centre down
// to the bottom when vertical.
TRect TORVOSlider::SelectionRect()
{
    const Integer m = ThumbCentre(FPosition);
    return Horizontal() ? TRect{0, 0, m, Height()} : TRect{0, m, Width(), Height()};
}

// With a default of 50, values from 45 to 55 become 50 and 56 stays as it is. A default of -1
// turns snapping off.
Single TORVOSlider::SnappedToDefValue(Single AValue) const
{
    return FDefValue != -1 && std::abs(AValue - Single(FDefValue)) <= 5 ? Single(FDefValue) : AValue;
}

// Runs AChange with the user flags set. Afterwards just these two bits go back to their former
// values, also when an exception passes through: nested calls keep the outer flags, and changes
// AChange made to other bits, such as the end of tracking, survive.
template <class F>
void TORVOSlider::AsUserChange(bool AWheel, F AChange)
{
    const Byte saved = FState;
    FState |= ssfUserChange | (AWheel ? ssfWheelChange : 0);
    try {
        AChange();
    } catch (...) {
        FState = Byte((FState & ~(ssfUserChange | ssfWheelChange)) | (saved & (ssfUserChange | ssfWheelChange)));
        throw;
    }
    FState = Byte((FState & ~(ssfUserChange | ssfWheelChange)) | (saved & (ssfUserChange | ssfWheelChange)));
}

void TORVOSlider::SetPosition(Single AValue)
{
    // Calls arriving while a change is under way, for example from an OnPosChange handler, are
    // dropped rather than recursing.
    if (FState & ssfBusy)
        return;
    AValue = std::clamp(AValue, 0.0f, 100.0f);
    // Wheel steps must not snap: with a default of 50 and a step of 3, going from 50 to 53 would
    // fall back to 50 and the slider would stick.
    if (UserChange() && !(FState & ssfWheelChange))
        AValue = SnappedToDefValue(AValue);
    if (AValue == FPosition)
        return;
    FState |= ssfBusy;
    try {
        // The source has no user flag of its own here, so it updates its clones without raising
        // OnPosChange; the clone raises its copy of the event itself.
        if (FIsClone && FSource)
            FSource->SetPosition(AValue);
        FPosition = AValue;
        PositionChanged();
    } catch (...) {
        FState &= Byte(~ssfBusy);
        throw;
    }
    FState &= Byte(~ssfBusy);
    Invalidate();
}

void TORVOSlider::PositionChanged()
{
    TellClones(this);
    if (UserChange() && OnPosChange)
        OnPosChange(this);
}

void TORVOSlider::SetWheelDelta(Single AValue)
{
    if (FWheelDelta == AValue)
        return;
    FWheelDelta = AValue;
    if (!FIsClone)
        TellClones(this);
}

void TORVOSlider::SetOption(Integer AFlag, bool AOn)
{
    const Integer options = AOn ? FOptions | AFlag : FOptions & ~AFlag;
    // Leaving early when the bit already has the wanted value means that repeated calls for
    // sofHint do not send a second start or stop.
    if (options == FOptions)
        return;
    FOptions = options;
    FlagChanged(AFlag, AOn);
}

void TORVOSlider::FlagChanged(Integer AFlag, bool AOn)
{
    if (AFlag == sofHint)
        HintMove(RoundPosition(FPosition), AOn ? mtStart : mtStop);
    else if (AFlag == sofHorizontal)
        AdjustSizeToImage();
    TellClones(this);
    if (Parent())
        Invalidate();
}

void TORVOSlider::HintMove(Integer APosition, TMoveType AMoveType)
{
    if (OnHintMove)
        OnHintMove(this, APosition, AMoveType);
}

void TORVOSlider::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVO2SkinCustomObject::LoadFromSkin(ASettings);
    ASettings->LoadTexture(FThumb, Name() + u"_thumb", true);
    ASettings->LoadTexture(FSelection, Name() + u"_sel", true);
    SetHorizontal(ASettings->ReadInteger(Name(), u"Orientation", DefHor() ? 1 : 0) != 0);
}

// A clone shows its source's hint, and none once the source is gone.
void TORVOSlider::GetHintText(UnicodeString& AText)
{
    if (FIsClone) {
        AText.clear();
        if (FSource)
            FSource->GetHintText(AText);
        return;
    }
    TORVO2SkinCustomObject::GetHintText(AText);
}

void TORVOSlider::Paint()
{
    HDC dc = Canvas()->Handle();
    if (IsDesigning()) {
        DrawDesignPlaceholder(dc, ClientRect());
        return;
    }
    Image()->Draw(dc, ClientRect());
    if (!Enabled())
        return;
    const TRect selection = SelectionRect();
    FSelection->DrawRect(dc, selection, selection);
    FThumb->Draw(dc, ThumbRect(ThumbCentre(FPosition)));
    // While the alpha thumb is in use, the solid thumb stays at FPosition and the ghost shows
    // where a release would put it.
    if (Tracking() && !NoAlphaThumb())
        FThumb->DrawAlpha(dc, ThumbRect(FGhostCentre), GhostOpacity);
}

void TORVOSlider::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TORVO2SkinCustomObject::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    if (!Tracking()) {
        // A wheel hint still showing is stopped before the drag starts its own.
        SetOption(sofHint, false);
        FState |= ssfTracking;
        HintMove(0, mtStart);
    }
    // The press counts as the first move, so the thumb or the ghost is placed even if the mouse
    // never moves.
    MouseMove(Shift, X, Y);
}

void TORVOSlider::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TORVO2SkinCustomObject::MouseMove(Shift, X, Y);
    if (!Tracking())
        return;
    const Single p = PercentAt(Horizontal() ? X : Y);
    // Without the ghost, dragging changes the position at once; with it, the move updates just the
    // ghost and the hint, and the position waits for MouseUp.
    if (NoAlphaThumb()) {
        AsUserChange(false, [&] { SetPosition(p); });
        HintMove(RoundPosition(FPosition), mtMove);
    } else {
        const Single snapped = SnappedToDefValue(p);
        FGhostCentre = ThumbCentre(snapped);
        HintMove(RoundPosition(snapped), mtMove);
    }
    Invalidate();
}

void TORVOSlider::EndTracking()
{
    if (!Tracking())
        return;
    FState &= Byte(~ssfTracking);
    HintMove(RoundPosition(FPosition), mtStop);
}

void TORVOSlider::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TORVO2SkinCustomObject::MouseUp(Button, Shift, X, Y);
    // The position is set before EndTracking, so the closing hint call carries the final value.
    AsUserChange(false, [&] {
        if (Button == mbLeft)
            SetPosition(PercentAt(Horizontal() ? X : Y));
        else if (Button == mbRight && FDefValue >= 0)
            SetPosition(Single(FDefValue));
    });
    EndTracking();
    Invalidate();
}

bool TORVOSlider::DoMouseWheel(TShiftState, Integer WheelDelta, const TPoint&)
{
    // Returning true counts the wheel as handled even when the slider is disabled.
    if (!Enabled())
        return true;
    const bool forward = WheelDelta > 0;
    AsUserChange(true, [&] {
        // With a dead zone of 10 and a step of 3, wheeling back from 11 gives 8, which then drops
        // to 0; wheeling forward from 0 skips this step and lands on 10.
        if (FPosition >= Single(FWheelDeadZone))
            SetPosition(FPosition + GetWheelDelta() * (forward ? 1 : -1));
        // The range below the dead zone is skipped.
        if (FPosition < Single(FWheelDeadZone))
            SetPosition(forward ? Single(FWheelDeadZone) : 0);
        SetOption(sofHint, true);
        // Each notch restarts the countdown, so the hint goes about half a second (10 ticks of 50
        // ms) after the last one.
        FHintCountdown = HintTicks;
        EffectsTimer()->Register(this);
        FInEffectsTimer = true;
        HintMove(RoundPosition(FPosition), mtMove);
    });
    return true;
}

// Returns false after unregistering itself, which tells the time manager that the list changed
// during the tick. If the hint was already turned off by a press or by the mouse leaving,
// SetOption does nothing and just the registration ends.
bool TORVOSlider::Tick()
{
    if (--FHintCountdown > 0)
        return true;
    SetOption(sofHint, false);
    EffectsTimer()->Unregister(this);
    FInEffectsTimer = false;
    return false;
}

void TORVOSlider::TrackedMouseLeave()
{
    TORVO2SkinCustomObject::TrackedMouseLeave();
    SetOption(sofHint, false);
}

void TORVOSlider::CMEnabledChanged(TMessage& Message)
{
    TORVO2SkinCustomObject::CMEnabledChanged(Message);
    if (!Tracking())
        return;
    // A change of Enabled breaks off a drag. EndTracking reports FPosition and does not take over
    // the ghost's value.
    SetOption(sofHint, false);
    EndTracking();
    TellClones(this);
}

void TORVOSlider::Notification(TComponent* AComponent, TOperation AOperation)
{
    TORVO2SkinCustomObject::Notification(AComponent, AOperation);
    // MakeClone asked for this notice. The clone stays a clone, but from now on it keeps its
    // position by itself.
    if (AOperation == opRemove && AComponent == FSource)
        FSource = nullptr;
}

TControl* TORVOSlider::MakeClone(const UnicodeString& AName, TWinControl* AParent)
{
    // Clones are made from the source alone, so there are no chains of clones.
    if (FIsClone)
        return nullptr;
    auto* clone = static_cast<TORVOSlider*>(NewClone(this, GetCloneClass(), AName));
    clone->FIsClone = true;
    clone->FSource = this;
    // Has the clone told when this source is destroyed, so that FSource never dangles.
    FreeNotification(clone);
    clone->SetParent(AParent ? AParent : Parent());
    CopyTo(clone);
    // Added last, so TellClones cannot reach the clone before it has its parent and its values.
    VirtualObjects()->Add(clone);
    return clone;
}

void TORVOSlider::CopyTo(TControl* AControl)
{
    CopyElementBasics(this, AControl);
    auto* clone = static_cast<TORVOSlider*>(AControl);
    constexpr Integer copied = sofDefHor | sofHorizontal | sofNoAlphaThumb;
    // The fields are written directly because the setters would raise events, and SetPosition on a
    // clone would write back to the source. The hint flag is left out, as it belongs to the
    // control under the mouse.
    clone->FOptions = (clone->FOptions & ~copied) | (FOptions & copied);
    clone->FDefValue = FDefValue;
    clone->FPosition = FPosition;
    clone->FWheelDelta = FWheelDelta;
    clone->OnHintMove = OnHintMove;
    clone->OnPosChange = OnPosChange;
}

void TORVOSlider::SyncFromSource(TControl* ASource)
{
    auto* source = static_cast<TORVOSlider*>(ASource);
    SetEnabled(source->Enabled());
    FPosition = source->FPosition;
    FWheelDelta = source->FWheelDelta;
    // Orientation is not synced; it is taken over just in CopyTo.
    FOptions = (FOptions & ~sofNoAlphaThumb) | (source->FOptions & sofNoAlphaThumb);
    FDefValue = source->FDefValue;
    Invalidate();
}

// --- Status slider and seek bar ------------------------------------------------------------

TORVO2SkinCustomStatusSlider::~TORVO2SkinCustomStatusSlider() { SetController(nullptr); }

// The controller is not owned. The free notification lets Notification clear the pointer when the
// controller's component dies first, and FController is set before RegisterElement so that a call
// made during registration already finds it.
void TORVO2SkinCustomStatusSlider::SetController(IORVO2SkinSeekController* AController)
{
    if (FController == AController)
        return;
    if (FController) {
        FController->UnregisterElement(this);
        FController->ControllerComponent()->RemoveFreeNotification(this);
    }
    FController = AController;
    if (FController) {
        FController->ControllerComponent()->FreeNotification(this);
        FController->RegisterElement(this);
    }
}

void TORVO2SkinCustomStatusSlider::Notification(TComponent* AComponent, TOperation AOperation)
{
    TORVOSlider::Notification(AComponent, AOperation);
    // The controller is being destroyed, so the pointer is simply dropped without unregistering
    // from it.
    if (AOperation == opRemove && FController && AComponent == FController->ControllerComponent())
        FController = nullptr;
}

TORVOSeekBar::TORVOSeekBar(TComponent* AOwner) : TORVO2SkinCustomStatusSlider(AOwner)
{
    SetNoAlphaThumb(false);
}

void TORVOSeekBar::StatusChanged(Byte AFlags)
{
    if (!(AFlags & scTime) || !Controller())
        return;
    const Integer duration = Controller()->TrackDuration();
    // A duration of 0 disables the bar and so also keeps the division below from running. With
    // position 30 of 120 the bar goes to 25.
    SetEnabled(duration != 0);
    if (Enabled())
        SetPosition(Single(Controller()->TrackPosition()) / Single(duration) * 100);
}

void TORVOSeekBar::HintMove(Integer APosition, TMoveType AMoveType)
{
    TORVO2SkinCustomStatusSlider::HintMove(APosition, AMoveType);
    if (Controller())
        Controller()->SeekBarHintMove(this, APosition, AMoveType);
}

void TORVOSeekBar::PositionChanged()
{
    TORVO2SkinCustomStatusSlider::PositionChanged();
    // Position updates that come from StatusChanged during playback are not user changes, so they
    // do not send a seek back to the controller.
    if (UserChange() && Controller())
        Controller()->TrackPositionChanged(Position());
}

TControl* TORVOSeekBar::MakeClone(const UnicodeString& AName, TWinControl* AParent)
{
    auto* clone = static_cast<TORVOSeekBar*>(TORVO2SkinCustomStatusSlider::MakeClone(AName, AParent));
    // CopyTo does not carry the controller over, so the clone is registered with it here.
    if (clone)
        clone->SetController(Controller());
    return clone;
}

void TORVOSeekBar::CopyTo(TControl* AControl)
{
    TORVO2SkinCustomStatusSlider::CopyTo(AControl);
    AControl->SetOnMouseWheel(OnMouseWheel());
}

void TORVOSeekBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // The inherited handler runs first, so tracking has ended before the menu opens.
    TORVO2SkinCustomStatusSlider::MouseUp(Button, Shift, X, Y);
    if (Button != mbRight || !Controller())
        return;
    if (TPopupMenu* menu = Controller()->MenuSeekBarJumpTo()) {
        const TPoint p = GetMousePos();
        menu->SetPopupComponent(this);
        menu->Popup(p.X, p.Y);
    }
}

bool TORVOSeekBar::DoMouseWheel(TShiftState, Integer WheelDelta, const TPoint&)
{
    // The wheel seeks through the controller instead of moving Position, so the inherited dead
    // zone, step and wheel hint do not apply. Without a controller, false leaves the wheel
    // unhandled.
    if (!Controller())
        return false;
    Controller()->SeekByStep(WheelDelta > 0);
    return true;
}

} // namespace v2
