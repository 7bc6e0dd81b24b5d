/*
 * Moves a line of text through a skinned control, driven by one shared controller that owns the
 * text, the animation settings and the timers. The step timer's tick reaches the lines' Step,
 * which first brings new text in, then runs it in circles or back and forth, or leaves it at rest.
 * New text, a resize or a font change starts this again through Restart. An alert only switches
 * what is drawn, so the run goes on from the same place afterwards. Dragging shifts the text by
 * hand, and a press without a drag is sent on as a core message.
 */
#include "version3/SkinEngine/PYX.Controls.RunningLine.h"

#include <algorithm>

#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXRunningLineAnimation, [](TClassBuilder<TPYXRunningLineAnimation>& c) {
    using S = TPYXRunningLineAnimation;
    c.Property(u"Cyclic", &S::Cyclic, &S::SetCyclic).Default(false);
    c.Property(u"Running", &S::Running, &S::SetRunning).Default(rraNone);
    c.Property(u"Showing", &S::Showing, &S::SetShowing).Default(rsaNone);
})
IMPLEMENT_CLASS(TPYXRunningLine, [](TClassBuilder<TPYXRunningLine>& c) {
    using S = TPYXRunningLine;
    c.Property(u"Font", &S::Font, &S::SetFont);
})
IMPLEMENT_CLASS(TPYXRunningLineController, [](TClassBuilder<TPYXRunningLineController>& c) {
    c.Implements<IORVOMessageHook>();
})

namespace {
// The least space between the end of the text and its next copy on a circular run.
constexpr Integer MinGap = 50;
constexpr Integer RightRunStart = 5;
constexpr Integer DragDistance = 3;
constexpr Cardinal StepInterval = 20;
constexpr Cardinal AlertTime = 2000;
constexpr Integer LeftButtonClick = 65536;

TPYXRunningLineController* GController = nullptr;

Integer Towards(Integer AFrom, Integer ATo) { return AFrom < ATo ? 1 : AFrom > ATo ? -1 : 0; }

// Reached or passed in the direction of the move.
bool Arrived(Integer AValue, Integer ATarget, Integer ADirection)
{
    // An overshoot counts as arrival, because entering text moves 2 pixels a tick: going right to
    // 5 from an even start, it steps from 4 to 6 and would otherwise miss the target.
    return ADirection > 0 ? AValue >= ATarget : ADirection < 0 ? AValue <= ATarget : AValue == ATarget;
}

TPYXRunningLineRunningAnimation Opposite(TPYXRunningLineRunningAnimation ADirection)
{
    return ADirection == rraLeft ? rraRight : ADirection == rraRight ? rraLeft : rraNone;
}

// Ticks of the step timer in one second.
Integer OneSecond() { return Integer(1000 / std::max<Cardinal>(RunningLineController()->GetInterval(), 1)); }
} // namespace

// --- animation settings --------------------------------------------------------------

void TPYXRunningLineAnimation::Assign(TPersistent* ASource)
{
    // The lock folds up to three changes into one notification, so the lines measure themselves
    // once. A source of another class is left to the base.
    auto* source = dynamic_cast<TPYXRunningLineAnimation*>(ASource);
    if (!source) {
        TPersistent::Assign(ASource);
        return;
    }
    BeginUpdate();
    SetCyclic(source->FCyclic);
    SetRunning(source->FRunning);
    SetShowing(source->FShowing);
    EndUpdate();
}

void TPYXRunningLineAnimation::EndUpdate()
{
    if (--FUpdateCount == 0 && FChanged)
        Changed();
}

// Inside an update it only remembers the change; the EndUpdate that brings the count to zero calls
// it again to notify.
void TPYXRunningLineAnimation::Changed()
{
    FChanged = FUpdateCount > 0;
    if (!FChanged && FOnChanged)
        FOnChanged(this);
}

void TPYXRunningLineAnimation::SetCyclic(bool AValue)
{
    if (AValue == FCyclic)
        return;
    FCyclic = AValue;
    Changed();
}

void TPYXRunningLineAnimation::SetRunning(TPYXRunningLineRunningAnimation AValue)
{
    if (AValue == FRunning)
        return;
    FRunning = AValue;
    Changed();
}

void TPYXRunningLineAnimation::SetShowing(TPYXRunningLineShowingAnimation AValue)
{
    if (AValue == FShowing)
        return;
    FShowing = AValue;
    Changed();
}

// --- the line ------------------------------------------------------------------------

TPYXRunningLine::TPYXRunningLine(TComponent* AOwner) : TPYXControl(AOwner)
{
    SetCursor(crHandPoint);
    // Registering also gives the line the controller's current text, so a line created late shows
    // the same as the others.
    RunningLineController()->Register(this);
}

void TPYXRunningLine::BeforeDestruction()
{
    // Tests the variable and not RunningLineController(), which would create a new controller for
    // a line that outlives the old one.
    if (GController)
        GController->Unregister(this);
    TPYXControl::BeforeDestruction();
}

void TPYXRunningLine::SetText(const UnicodeString& AText)
{
    // Without this test, setting the same text again would restart the entry.
    if (SameText(AText, FText))
        return;
    FText = AText;
    Restart();
}

// A zero width is what stops Step and the text drawing. FText is emptied too, so that setting the
// former text again counts as a change.
void TPYXRunningLine::ClearText()
{
    FTextWidth = 0;
    FTextHeight = 0;
    FText.clear();
    Invalidate();
}

void TPYXRunningLine::SetAlertText(const UnicodeString& AText)
{
    FAlertText = AText;
    // Needed when an alert replaces another: SetSource then sees no change and does not redraw.
    if (FSource == rlsAlert)
        InvalidateRect(Bounds(), true);
}

void TPYXRunningLine::SetSource(TPYXRunningLineSource AValue)
{
    if (AValue == FSource)
        return;
    FMouseStates = {};
    FSource = AValue;
    Invalidate();
}

void TPYXRunningLine::Measure()
{
    TSize size{};
    if (!FText.empty())
        MeasureTextWithFont(Font(), FText, size);
    FTextWidth = size.cx;
    FTextHeight = size.cy;
    // Makes the period, text plus gap, at least the control's width. At width 300, a text of 200
    // gets a gap of 100 and a period of 300; a text of 400 gets 50 and 450.
    FGap = std::max(Width() - FTextWidth, MinGap);
    FTarget = EndPosition(FDirection);
}

// Where a run in ADirection ends. At width 300, a text of 200 that does not run in circles rests
// centred at 50, whatever the direction. A text of 500 runs left to -200, where its end meets the
// right edge, and right to 5. A circular run goes left until the text has wholly left, at minus
// its width.
TPoint TPYXRunningLine::EndPosition(TPYXRunningLineRunningAnimation ADirection) const
{
    TPYXRunningLineAnimation* animation = RunningLineController()->Animation();
    if (ADirection == rraNone || (!animation->Cyclic() && FTextWidth < Width()))
        return {(Width() - FTextWidth) / 2, 0};
    if (ADirection == rraRight)
        return {RightRunStart, 0};
    if (animation->Cyclic())
        return {-FTextWidth, 0};
    return {Width() - FTextWidth, 0};
}

void TPYXRunningLine::Restart()
{
    TPYXRunningLineAnimation* animation = RunningLineController()->Animation();
    FPause = 0;
    FMouseStates = {};
    FDirection = animation->Running();
    Measure();
    // Replaces the target set by Measure: running text enters to the start of its run, even when
    // it will then go left. EndShowing sets the run's own target.
    FTarget = EndPosition(animation->Running() != rraNone ? rraRight : rraNone);
    switch (animation->Showing()) {
    case rsaLeft: FPosition = {-FTextWidth, FTarget.Y}; break;
    case rsaRight: FPosition = {Width(), FTarget.Y}; break;
    case rsaTop: FPosition = {FTarget.X, -Height()}; break;
    case rsaBottom: FPosition = {FTarget.X, Height()}; break;
    default: FPosition = FTarget; break;
    }
    // Set even without an entry effect: the next Step then arrives at once, and EndShowing gives
    // the usual second of rest before the run.
    FAppearing = true;
    Invalidate();
}

// Keeps the position, so changed settings take effect without a new entry. A changed entry effect
// shows at the next Restart.
void TPYXRunningLine::AnimationChanged()
{
    FDirection = RunningLineController()->Animation()->Running();
    Measure();
    Invalidate();
}

void TPYXRunningLine::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    Restart();
}

void TPYXRunningLine::FontChanged()
{
    TPYXControl::FontChanged();
    Restart();
}

void TPYXRunningLine::EndShowing()
{
    FTarget = EndPosition(FDirection);
    FPause = OneSecond();
    FAppearing = false;
}

void TPYXRunningLine::MoveTo(const TPoint& P)
{
    if (P == FPosition)
        return;
    FPosition = P;
    Invalidate();
}

void TPYXRunningLine::Step()
{
    // The pause is not counted down either while an alert shows or the button is held.
    if (FSource == rlsAlert || FTextWidth == 0 || FMouseStates.Contains(rsmsCapture))
        return;
    if (FPause > 0) {
        --FPause;
        return;
    }
    const TPoint d{Towards(FPosition.X, FTarget.X), Towards(FPosition.Y, FTarget.Y)};
    // Stays the target when the text does not run, so text dragged out of place returns in a
    // single tick.
    TPoint next = FTarget;
    if (FAppearing)
        next = {FPosition.X + 2 * d.X, FPosition.Y + d.Y};
    else if (RunningLineController()->Animation()->Running() != rraNone)
        next = {FPosition.X + d.X, FPosition.Y + d.Y};
    if (!Arrived(next.X, FTarget.X, d.X) || !Arrived(next.Y, FTarget.Y, d.Y)) {
        MoveTo(next);
        return;
    }
    // A circular run jumps by one period, which puts a copy where the text was. With a text of 200
    // and a gap of 100, a left run reaches -200 and goes on from 100; a right run reaches 5 and
    // goes on from -295.
    const Integer period = FTextWidth + FGap;
    if (FAppearing)
        EndShowing();
    else if (RunningLineController()->Animation()->Cyclic())
        next.X += FDirection == rraLeft ? period : FDirection == rraRight ? -period : 0;
    else {
        // Back and forth: turn round and rest a second at the end. Text without a direction keeps
        // none and stays at its target.
        FDirection = Opposite(FDirection);
        FTarget = EndPosition(FDirection);
        FPause = OneSecond();
    }
    MoveTo(next);
}

// Wraps by the same period as Step, here for every kind of run. With a text of 200 and a gap of
// 100, a drag to -205 becomes 95 and one to 8 becomes -292.
void TPYXRunningLine::ScrollBy(Integer DX)
{
    TPoint next{FPosition.X + DX, FPosition.Y};
    const Integer period = FTextWidth + FGap;
    if (DX < 0 && next.X <= -FTextWidth)
        next.X += period;
    else if (DX > 0 && next.X >= RightRunStart)
        next.X -= period;
    MoveTo(next);
}

void TPYXRunningLine::DrawContent(TCanvas* ACanvas)
{
    const TRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    HDC dc = ACanvas->Handle();
    // Frame 0 lies under the text; frame 1, if the texture has it, is drawn over it.
    Skin()->Draw(dc, client, 0, 255);
    if (FSource == rlsAlert)
        DrawTextWithShadow(dc, client, FAlertText, Font(), taCenter, taAlignTop, false, Font()->Color());
    else if (FTextWidth > 0)
        DrawTextAtPoint(dc, client, FText, Font(), FAppearing ? 0 : FTextWidth + FGap, FPosition);
    if (Skin()->FrameCount() > 1)
        Skin()->Draw(dc, client, 1, 255);
}

void TPYXRunningLine::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    if (AButton != mbLeft || AShift.Contains(ssDouble))
        return;
    FPressX = X;
    FPressY = Y;
    FMouseStates = {rsmsCapture};
}

void TPYXRunningLine::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseMove(AShift, X, Y);
    if (!FMouseStates.Contains(rsmsCapture))
        return;
    // The fourth pixel starts the drag. The flag then stays until release, since FPressX follows
    // the mouse and later moves may be small.
    if (std::abs(X - FPressX) > DragDistance)
        FMouseStates.Include(rsmsScroll);
    if (!FMouseStates.Contains(rsmsScroll))
        return;
    // Ends an unfinished entry first, because text still entering is drawn with a period of 0, and
    // ScrollBy wraps by the full one.
    if (FAppearing)
        EndShowing();
    ScrollBy(X - FPressX);
    FPressX = X;
    // Also clears the second set by EndShowing, so the text moves on as soon as the button is
    // released.
    FPause = 0;
}

void TPYXRunningLine::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // The release that ends a drag is no click: it reaches neither the base class nor the core.
    if (!FMouseStates.Contains(rsmsScroll)) {
        TPYXControl::MouseUp(AButton, AShift, X, Y);
        if (AButton == mbLeft)
            CoreSendMessage(CoreCommandRunningLineClick, LeftButtonClick, nullptr);
        else if (AButton == mbRight)
            CoreSendMessage(CoreCommandRunningLineMenu, 0, nullptr);
    }
    FMouseStates = {};
}

// --- the controller ------------------------------------------------------------------

TPYXRunningLineController::TPYXRunningLineController()
    : FAnimation(New<TPYXRunningLineAnimation>()),
      FStepTimer(TNUXTimer::CreateEx(StepInterval, TNotifyEvent(this, &TPYXRunningLineController::Tick))),
      FAlertTimer(TNUXTimer::CreateEx(AlertTime, TNotifyEvent(this, &TPYXRunningLineController::HideAlertEvent),
                                      false))
{
    FAnimation->SetOnChanged(TNotifyEvent(this, &TPYXRunningLineController::AnimationChanged));
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
        FHooked = dispatcher->Hook(this) == S_OK;
}

void TPYXRunningLineController::BeforeDestruction()
{
    // Unhooks before the destructor frees the timers and settings, and only if Hook had succeeded.
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher(); dispatcher && FHooked)
        dispatcher->Unhook(this);
    FHooked = false;
    TNUXUnknownObject::BeforeDestruction();
}

TPYXRunningLineController::~TPYXRunningLineController()
{
    Free(FAlertTimer);
    Free(FStepTimer);
    Free(FAnimation);
}

void TPYXRunningLineController::InitLine(TPYXRunningLine* ALine)
{
    // Switches back to the text first, so a new controller text also ends an alert on display.
    ALine->SetSource(rlsText);
    if (FText.empty())
        ALine->ClearText();
    else
        ALine->SetText(FText);
}

void TPYXRunningLineController::SetText(const UnicodeString& AText)
{
    FText = AText;
    for (TPYXRunningLine* line : FLines)
        InitLine(line);
}

void TPYXRunningLineController::Register(TPYXRunningLine* ALine)
{
    FLines.push_back(ALine);
    InitLine(ALine);
}

void TPYXRunningLineController::Unregister(TPYXRunningLine* ALine) { std::erase(FLines, ALine); }

// The size is tested at each index because a step may remove several lines: if two of three leave
// at index 2, index 1 is skipped and 0 still steps.
void TPYXRunningLineController::Tick(TObject*)
{
    // From the last registered: a line may unregister itself meanwhile.
    for (size_t i = FLines.size(); i-- > 0;)
        if (i < FLines.size())
            FLines[i]->Step();
}

void TPYXRunningLineController::AnimationChanged(TObject*)
{
    for (TPYXRunningLine* line : FLines)
        line->AnimationChanged();
}

void TPYXRunningLineController::ShowAlert(const UnicodeString& AText, bool AAutoHide)
{
    // Alerts that come before the skin is ready are dropped, not kept for later.
    if (!FReady)
        return;
    // Stopped and started anew, so an alert replacing another gets its own full 2 seconds. Without
    // AAutoHide it stays until something else ends it.
    FAlertTimer->SetEnabled(false);
    for (TPYXRunningLine* line : FLines) {
        line->SetAlertText(AText);
        line->SetSource(rlsAlert);
    }
    FAlertTimer->SetEnabled(AAutoHide);
}

void TPYXRunningLineController::HideAlert()
{
    FAlertTimer->SetEnabled(false);
    for (TPYXRunningLine* line : FLines)
        line->SetSource(rlsText);
}

// For the show-text command, AParam2 is a zero-ended string, or null to hide the alert, and
// AParam1 = 0 asks for hiding by timer. The result is S_OK even when the alert is dropped; an
// exception becomes E_POINTER and does not reach the caller.
void TPYXRunningLineController::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    if (AMessage == CoreEventSkinReady) {
        FReady = true;
        return;
    }
    if (AMessage != CoreCommandShowText)
        return;
    AResult = S_OK;
    try {
        if (AParam2)
            ShowAlert(static_cast<const char16_t*>(AParam2), AParam1 == 0);
        else
            HideAlert();
    } catch (...) {
        AResult = E_POINTER;
    }
}

// Created at first use. GController is set only after the constructor returns, so code run from
// that constructor must not call this.
TPYXRunningLineController* RunningLineController()
{
    if (!GController)
        GController = New<TPYXRunningLineController>();
    return GController;
}

const TUnit PYXRunningLineUnit{"PYX.Controls.RunningLine", [] { RegisterClass(TPYXRunningLine::StaticClass()); },
                               [] {
                                   UnRegisterClass(TPYXRunningLine::StaticClass());
                                   FreeAndNil(GController);
                               }};

} // namespace v3
