/*
 * Moves a line of text by small steps on a shared timer. The controller's timer handler calls Tick
 * on each registered line; Tick brings FPosition closer to FDestPoint, and EndPhase chooses what
 * follows on arrival. Lines register in their constructor and leave in their destructor. A new
 * text and changed bounds, resources or settings all go through TrackingResetParams, which
 * measures again and restarts the show. An alert or a held left button suspends the movement.
 */
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"

#include "Core/ORVO.Core.Messages.h"
#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TPYXRunningLineAnimation)
IMPLEMENT_CLASS(TPYXRunningLineController,
                [](TClassBuilder<TPYXRunningLineController>& c) { c.Implements<IPYXServiceNotificaionClient>(); })
IMPLEMENT_CLASS(TPYXRunningLine, [](TClassBuilder<TPYXRunningLine>& c) {
    using R = TPYXRunningLine;
    c.Property(u"Font", &R::Font, &R::SetFont);
    c.Property(u"FlipHorizontally", &R::FlipHorizontally, &R::SetFlipHorizontally).Default(false);
    c.Property(u"FlipVertically", &R::FlipVertically, &R::SetFlipVertically).Default(false);
    c.Implements<IPYXHandlersSpecialActionOnRMC>();
})

namespace {
TPYXRunningLineController* GRunningLineController = nullptr;

constexpr Cardinal RunningLineDefaultInterval = 20;
// Smallest space between the end of the text and its repeat, used when the text nearly fills or
// exceeds the width.
constexpr Integer RunningLineMinGap = 50;
constexpr Integer RunningLineRightRest = 5;
constexpr Integer RunningLineDragThreshold = 3;
// Core messages of a release on the running line.
constexpr Cardinal RunningLineLeftClickMessage = 2;
constexpr Integer RunningLineLeftClickParam = 0x10000;
constexpr Cardinal RunningLineRightClickMessage = 51;

Integer RunningLineSign(Integer AValue) { return AValue > 0 ? 1 : AValue < 0 ? -1 : 0; }
// Reached or passed in the direction of the step.
bool RunningLineArrived(Integer APos, Integer ADest, Integer AStep)
{
    // A step of zero means that this axis has no distance left, so it counts as arrived. A
    // sideways slide, with no vertical step, can therefore finish on X alone.
    return AStep > 0 ? APos >= ADest : AStep < 0 ? APos <= ADest : true;
}
} // namespace

const TUnit PYXControlsRunningLineUnit{"PYX.Controls.RunningLine",
                                       [] { RegisterClass(TPYXRunningLine::StaticClass()); },
                                       [] {
                                           UnRegisterClass(TPYXRunningLine::StaticClass());
                                           // Clearing the pointer matters as well as freeing: a
                                           // line destroyed later tests it and then skips
                                           // ClientRemove.
                                           FreeAndNil(GRunningLineController);
                                       }};

TPYXRunningLineController* RunningLineController()
{
    // The pointer is set only after the constructor has returned, so code run by that constructor
    // must not call this function, or it would build a second controller.
    if (!GRunningLineController)
        GRunningLineController = New<TPYXRunningLineController>();
    return GRunningLineController;
}

// --- Animation settings -------------------------------------------------------------

void TPYXRunningLineAnimation::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TPYXRunningLineAnimation*>(ASource);
    if (!source)
        return TPersistent::Assign(ASource);
    BeginUpdate();
    SetCyclic(source->FCyclic);
    SetRunningAnimation(source->FRunningAnimation);
    SetShowingAnimation(source->FShowingAnimation);
    EndUpdate();
}

void TPYXRunningLineAnimation::EndUpdate()
{
    // Only the outermost EndUpdate brings the count to zero. Changed then runs unlocked, clears
    // FHasChanges and fires OnChanged once, however many setters ran in between.
    if (--FLockCount == 0 && FHasChanges)
        Changed();
}

void TPYXRunningLineAnimation::SetCyclic(bool AValue) { SetValue(FCyclic, AValue); }

void TPYXRunningLineAnimation::SetRunningAnimation(TPYXRunningLineRunningAnimation AValue)
{
    SetValue(FRunningAnimation, AValue);
}

void TPYXRunningLineAnimation::SetShowingAnimation(TPYXRunningLineShowingAnimation AValue)
{
    SetValue(FShowingAnimation, AValue);
}

template <class T>
void TPYXRunningLineAnimation::SetValue(T& AField, T AValue)
{
    if (AField == AValue)
        return;
    AField = AValue;
    Changed();
}

void TPYXRunningLineAnimation::Changed()
{
    // Under a lock this only records that something changed; without one it resets the flag and
    // reports at once.
    FHasChanges = FLockCount > 0;
    if (!FHasChanges && OnChanged)
        OnChanged(this);
}

// --- Controller ---------------------------------------------------------------------

TPYXRunningLineController::TPYXRunningLineController()
    : FAnimation(New<TPYXRunningLineAnimation>()),
      FAnimationTimer(TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXRunningLineController::AnimationTimerHandler),
                                          RunningLineDefaultInterval))
{
    FAnimation->OnChanged = TNotifyEvent(this, &TPYXRunningLineController::AnimationChanged);
    CoreInstance()->RegisterExtension(IPYXServiceNotificaion::IID, static_cast<IPYXServiceNotificaionClient*>(this));
}

TPYXRunningLineController::~TPYXRunningLineController()
{
    // The core may already be gone at shutdown, in which case there is nothing to unregister from.
    if (TORVOCore* core = CoreInstance())
        core->UnregisterExtension(static_cast<IPYXServiceNotificaionClient*>(this));
    Free(FAnimationTimer);
    Free(FAnimation);
}

void TPYXRunningLineController::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    SetAnimationInterval(AConfig->ReadInteger(ASection, u"RunStrInterval", Integer(RunningLineDefaultInterval)));
    // Set before the lock is released, because CalculateTarget centres every text until the
    // settings count as loaded.
    FSettingsLoaded = true;
    FAnimation->BeginUpdate();
    const Integer running = AConfig->ReadInteger(ASection, u"RunStrRunning", 1);
    const Integer showing = AConfig->ReadInteger(ASection, u"RunStrShowing", 1);
    // Clamping keeps a number from the file inside the enum: 9 becomes rraRight and -1 becomes the
    // first value.
    FAnimation->SetRunningAnimation(TPYXRunningLineRunningAnimation(std::clamp(running, 0, Integer(rraRight))));
    FAnimation->SetShowingAnimation(TPYXRunningLineShowingAnimation(std::clamp(showing, 0, Integer(rsaBottom))));
    FAnimation->SetCyclic(AConfig->ReadBool(ASection, u"RunStrCyclic", true));
    FAnimation->EndUpdate();
    // EndUpdate stays silent when the loaded values equal the current ones, yet the loaded flag
    // alone can change the targets, so the lines are always reset here.
    AnimationChanged(nullptr);
}

void TPYXRunningLineController::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    AConfig->WriteInteger(ASection, u"RunStrRunning", Integer(FAnimation->RunningAnimation()));
    AConfig->WriteInteger(ASection, u"RunStrShowing", Integer(FAnimation->ShowingAnimation()));
    AConfig->WriteBool(ASection, u"RunStrCyclic", FAnimation->Cyclic());
    AConfig->WriteInteger(ASection, u"RunStrInterval", AnimationInterval());
}

void TPYXRunningLineController::UpdateTrackingInfo(const UnicodeString& AMessage)
{
    FTrackingInfo = AMessage;
    // Switching the source back to text means that new tracking information also ends an alert on
    // display.
    for (auto it = FClients.rbegin(); it != FClients.rend(); ++it) {
        (*it)->SetSource(rlsText);
        if (AMessage.empty())
            (*it)->TrackingStop(true);
        else
            (*it)->TrackingStart(AMessage);
    }
}

void TPYXRunningLineController::Alert(const UnicodeString& AText)
{
    for (TPYXRunningLine* client : FClients) {
        // The text is set before the source, so a line that switches to the alert already holds
        // the right words when it repaints. An alert that replaces another is repainted by
        // SetAlertText, as SetSource then sees no change.
        client->SetAlertText(AText);
        client->SetSource(AText.empty() ? rlsText : rlsAlert);
    }
}

void TPYXRunningLineController::ClientRemove(TPYXRunningLine* AClient)
{
    std::erase(FClients, AClient);
}

void TPYXRunningLineController::AnimationChanged(TObject*)
{
    for (TPYXRunningLine* client : FClients)
        client->TrackingResetParams();
}

void TPYXRunningLineController::AnimationTimerHandler(TObject*)
{
    for (auto it = FClients.rbegin(); it != FClients.rend(); ++it)
        (*it)->Tick();
}

// --- Running line -------------------------------------------------------------------

TPYXRunningLine::TPYXRunningLine(TComponent* AOwner) : TPYXControl(AOwner)
{
    SetCursor(crHandPoint);
    RunningLineController()->ClientAdd(this);
}

TPYXRunningLine::~TPYXRunningLine()
{
    if (GRunningLineController)
        GRunningLineController->ClientRemove(this);
}

void TPYXRunningLine::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    // The gap, the target and the start position all derive from the control's size, so they have
    // to be worked out again.
    TrackingResetParams();
}

void TPYXRunningLine::ResourceChanged(TObject* AResource)
{
    TPYXControl::ResourceChanged(AResource);
    // Another font gives the text another width, which the gap and targets depend on.
    TrackingResetParams();
}

void TPYXRunningLine::DrawContent(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    if (FSource == rlsAlert) {
        DrawSkinText(dc, ClientRect(), FAlertText, false, taAlignTop, taCenter, Font());
        return;
    }
    if (FText.empty())
        return;
    // While sliding in, a single copy is drawn at FPosition. Afterwards the text width plus the
    // gap is passed too, the same period by which EndPhase and MouseMove shift the position.
    if (FShowing)
        DrawSkinText(dc, TRect{FPosition.X, FPosition.Y, FPosition.X + FTextSize.cx, FPosition.Y + Height()}, FText,
                     Font());
    else
        DrawSkinText(dc, ClientRect(), FText, Font(), FPosition, FTextSize.cx + FTextOffset);
}

void TPYXRunningLine::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    // The second press of a double click starts no capture. While the capture lasts, Tick leaves
    // the text alone.
    if (AButton == mbLeft && !AShift.Contains(ssDouble)) {
        FMouseCapPoint = X;
        FMouseState.Include(rsmsCapture);
    }
}

void TPYXRunningLine::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseMove(AShift, X, Y);
    if (!FMouseState.Contains(rsmsCapture))
        return;
    // The pointer must move more than 3 pixels before a press becomes a drag, so a slightly
    // unsteady click still counts as a click. The capture point stays put until then, so the first
    // drag step includes that distance.
    if (!FMouseState.Contains(rsmsScroll) && std::abs(X - FMouseCapPoint) > RunningLineDragThreshold)
        FMouseState.Include(rsmsScroll);
    if (!FMouseState.Contains(rsmsScroll))
        return;
    // A drag cuts the slide-in short. EndPhase also sets a rest, which is cleared again below.
    if (FShowing)
        EndPhase();
    const Integer dx = X - FMouseCapPoint;
    FMouseCapPoint = X;
    FWaitCount = 0;
    TPoint p{FPosition.X + dx, FPosition.Y};
    const Integer period = FTextSize.cx + FTextOffset;
    // Shifts by one period to keep the text in reach. With a text of 300 and a gap of 50, dragging
    // left to -300 continues at 50, and dragging right to 5 continues at -345.
    if (dx < 0 && p.X <= -FTextSize.cx)
        p.X += period;
    else if (dx > 0 && p.X >= RunningLineRightRest)
        p.X -= period;
    SetPosition(p);
}

void TPYXRunningLine::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    const bool scrolled = FMouseState.Contains(rsmsScroll);
    FMouseState = {};
    // A drag is not a click: neither the base class nor the core hears of this release.
    if (scrolled)
        return;
    // The click may free the running line.
    TPYXRunningLine* self = nullptr;
    // The link sets self to null if the object dies during the base call. A surviving object must
    // be unbound on both the normal and the throwing path, since the link points at a local
    // variable. What follows relies on the button parameter and reads no field.
    TNUXObjectLinks::Bind(this, self);
    try {
        TPYXControl::MouseUp(AButton, AShift, X, Y);
    } catch (...) {
        if (self)
            TNUXObjectLinks::Unbind(self);
        throw;
    }
    if (self)
        TNUXObjectLinks::Unbind(self);
    if (AButton == mbLeft)
        CoreSendMessage(RunningLineLeftClickMessage, RunningLineLeftClickParam, nullptr);
    else if (AButton == mbRight)
        CoreSendMessage(RunningLineRightClickMessage, 0, nullptr);
}

void TPYXRunningLine::TrackingStart(const UnicodeString& AText)
{
    // Repeating the shown title returns here, so the marquee is not thrown back to its slide-in.
    if (SameText(AText, FText))
        return;
    FText = AText;
    TrackingResetParams();
}

void TPYXRunningLine::TrackingStop(bool AResets)
{
    if (!AResets)
        return;
    FText.clear();
    // A zero width also makes Tick return early, so an empty line does no work.
    FTextSize = {};
    Invalidate();
}

void TPYXRunningLine::TrackingResetParams()
{
    TPYXRunningLineAnimation* animation = RunningLineController()->Animation();
    FWaitCount = 0;
    FMouseState = {};
    FWorkingAnimation = animation->RunningAnimation();
    // The order counts from here on: the gap and the target need the measured width, and the top
    // and bottom starts take their X from the target.
    FTextSize = FText.empty() ? TSize{} : Font()->MeasureSize(FText);
    FTextOffset = std::max(Width() - FTextSize.cx, RunningLineMinGap);
    // The slide-in ends at X = 5 when the text will run, whichever way it runs later, and at the
    // centred position when it will not.
    FDestPoint = CalculateTarget(FWorkingAnimation != rraNone ? rraRight : rraNone);
    switch (animation->ShowingAnimation()) {
    case rsaLeft: FPosition = TPoint{-FTextSize.cx, 0}; break;
    case rsaRight: FPosition = TPoint{Width(), 0}; break;
    case rsaTop: FPosition = TPoint{FDestPoint.X, -Height()}; break;
    case rsaBottom: FPosition = TPoint{FDestPoint.X, Height()}; break;
    case rsaNone: FPosition = FDestPoint; break;
    }
    FShowing = true;
    Invalidate();
}

void TPYXRunningLine::Tick()
{
    if (FSource == rlsAlert || FTextSize.cx == 0 || FMouseState.Contains(rsmsCapture))
        return;
    if (FWaitCount > 0) {
        --FWaitCount;
        return;
    }
    // The steps are taken before moving, because the arrival test needs the direction of travel.
    // The slide-in covers 2 pixels per tick sideways and may overshoot: from -300 towards 5 it
    // stops at 6 after 153 ticks.
    const TPoint step{RunningLineSign(FDestPoint.X - FPosition.X), RunningLineSign(FDestPoint.Y - FPosition.Y)};
    if (FShowing)
        SetPosition(TPoint{FPosition.X + 2 * step.X, FPosition.Y + step.Y});
    else if (RunningLineController()->Animation()->RunningAnimation() != rraNone)
        SetPosition(TPoint{FPosition.X + step.X, FPosition.Y + step.Y});
    else {
        // Without a running animation the text stays on its target, and returning here keeps
        // EndPhase from being called on every tick.
        SetPosition(FDestPoint);
        return;
    }
    if (RunningLineArrived(FPosition.X, FDestPoint.X, step.X) && RunningLineArrived(FPosition.Y, FDestPoint.Y, step.Y))
        EndPhase();
}

void TPYXRunningLine::SetSource(TPYXRunningLineSource AValue)
{
    if (FSource == AValue)
        return;
    FSource = AValue;
    // Drops a drag that was begun on the previous content. FPosition is kept, so the text goes on
    // from where it stood once an alert ends.
    FMouseState = {};
    Invalidate();
}

void TPYXRunningLine::SetAlertText(const UnicodeString& AValue)
{
    FAlertText = AValue;
    if (FSource == rlsAlert)
        Invalidate(true);
}

TPoint TPYXRunningLine::CalculateTarget(TPYXRunningLineRunningAnimation ADirection) const
{
    const TPYXRunningLineController* controller = RunningLineController();
    const bool cyclic = controller->Animation()->Cyclic();
    const Integer w = Width(), tw = FTextSize.cx;
    // Centres the text when it must not run or, without cycling, when it is narrower than the
    // control. With width 200 and text 300 the results are -50 centred, 5 for right, and for left
    // -300 when cyclic or -100 otherwise, where the text's end meets the control's right edge.
    if (!controller->SettingsLoaded() || ADirection == rraNone || (!cyclic && tw < w))
        return TPoint{(w - tw) / 2, 0};
    if (ADirection == rraRight)
        return TPoint{RunningLineRightRest, 0};
    return TPoint{cyclic ? -tw : w - tw, 0};
}

void TPYXRunningLine::SetPosition(const TPoint& AValue)
{
    if (AValue == FPosition)
        return;
    FPosition = AValue;
    Invalidate();
}

void TPYXRunningLine::EndPhase()
{
    // The end of the slide-in sets the first real target and a rest before the run starts.
    if (FShowing) {
        FShowing = false;
        FDestPoint = CalculateTarget(FWorkingAnimation);
        FWaitCount = RestTicks();
        return;
    }
    const Integer period = FTextSize.cx + FTextOffset;
    if (RunningLineController()->Animation()->Cyclic()) {
        // Jumps one period back against the direction of travel and keeps the target, without a
        // rest. Running left with a period of 350, the text goes from -300 to 50 and on to -300
        // again.
        SetPosition(TPoint{FPosition.X + (FWorkingAnimation == rraRight ? -period : period), FPosition.Y});
        return;
    }
    // Without cycling the direction turns round, so the text swings between its two targets and
    // rests at each.
    if (FWorkingAnimation == rraLeft)
        FWorkingAnimation = rraRight;
    else if (FWorkingAnimation == rraRight)
        FWorkingAnimation = rraLeft;
    FDestPoint = CalculateTarget(FWorkingAnimation);
    FWaitCount = RestTicks();
}

// Turns one second into ticks: an interval of 20 gives 50. Intervals above 1000 give 0, so there
// is no rest.
Integer TPYXRunningLine::RestTicks() const { return 1000 / RunningLineController()->AnimationInterval(); }
