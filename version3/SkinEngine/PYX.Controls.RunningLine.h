#pragma once
// The running line: the playing track's text slides in, then scrolls or
// bounces; the core's show-text requests replace it for a while. One
// controller owns the text, the animation settings and the step timer for
// every line, so all lines move in step.
#include <vector>

#include "platform/classes/Units.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEngine/PYX.Controls.h"

namespace v3 {

DECLARE_ENUM(TPYXRunningLineSource, rlsText, rlsAlert)
DECLARE_ENUM(TPYXRunningLineRunningAnimation, rraNone, rraLeft, rraRight)
DECLARE_ENUM(TPYXRunningLineShowingAnimation, rsaNone, rsaLeft, rsaRight, rsaTop, rsaBottom)
// rsmsCapture: the left button is down on the text; rsmsScroll: the user
// drags it.
DECLARE_ENUM(TPYXRunningLineMouseState, rsmsCapture, rsmsScroll)
using TPYXRunningLineMouseStates = TSet<TPYXRunningLineMouseState>;

inline constexpr Cardinal CoreCommandRunningLineClick = 2;
inline constexpr Cardinal CoreCommandRunningLineMenu = 51;
inline constexpr Cardinal CoreEventSkinReady = 8210;

// Shared by all lines; a change outside an update reaches them at once.
class TPYXRunningLineAnimation : public TPersistent {
    DECLARE_CLASS(TPYXRunningLineAnimation, TPersistent)
public:
    void Assign(TPersistent* ASource) override;
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    bool Cyclic() const { return FCyclic; }
    void SetCyclic(bool AValue);
    TPYXRunningLineRunningAnimation Running() const { return FRunning; }
    void SetRunning(TPYXRunningLineRunningAnimation AValue);
    TPYXRunningLineShowingAnimation Showing() const { return FShowing; }
    void SetShowing(TPYXRunningLineShowingAnimation AValue);
    void SetOnChanged(const TNotifyEvent& AValue) { FOnChanged = AValue; }

private:
    void Changed();

    bool FCyclic = false;
    TPYXRunningLineRunningAnimation FRunning = rraNone;
    TPYXRunningLineShowingAnimation FShowing = rsaNone;
    Integer FUpdateCount = 0;
    bool FChanged = false;
    TNotifyEvent FOnChanged;
};

class TPYXRunningLine : public TPYXControl {
    DECLARE_CLASS(TPYXRunningLine, TPYXControl)
public:
    explicit TPYXRunningLine(TComponent* AOwner);
    void BeforeDestruction() override;

    void BoundsChanged() override;
    void DrawContent(TCanvas* ACanvas) override;
    void FontChanged() override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

    // A change of letter case alone keeps the line running as it is.
    void SetText(const UnicodeString& AText);
    void ClearText();
    // The showing phase from the start.
    void Restart();
    // The new running setting taken where the text stands: a running line
    // goes on from its place.
    void AnimationChanged();
    void SetSource(TPYXRunningLineSource AValue);
    void SetAlertText(const UnicodeString& AText);
    // One tick of the controller's timer.
    void Step();
    // Moves the text, one period round when it would leave its cycle.
    void ScrollBy(Integer DX);
    // Where a run in the direction ends.
    TPoint EndPosition(TPYXRunningLineRunningAnimation ADirection) const;
    // Size, gap and target for the font, the text and the width.
    void Measure();

    const UnicodeString& Text() const { return FText; }
    const UnicodeString& AlertText() const { return FAlertText; }
    TPYXRunningLineSource Source() const { return FSource; }
    Integer TextWidth() const { return FTextWidth; }
    Integer Gap() const { return FGap; }
    const TPoint& Position() const { return FPosition; }
    const TPoint& Target() const { return FTarget; }
    TPYXRunningLineRunningAnimation Direction() const { return FDirection; }
    bool Appearing() const { return FAppearing; }
    Integer Pause() const { return FPause; }
    TPYXRunningLineMouseStates MouseStates() const { return FMouseStates; }

private:
    void EndShowing();
    void MoveTo(const TPoint& P);

    UnicodeString FText;
    UnicodeString FAlertText;
    TPYXRunningLineSource FSource = rlsText;
    Integer FTextWidth = 0;
    Integer FTextHeight = 0;
    Integer FGap = 50;
    TPoint FPosition{};
    TPoint FTarget{};
    TPYXRunningLineRunningAnimation FDirection = rraNone;
    bool FAppearing = false;
    Integer FPause = 0;
    TPYXRunningLineMouseStates FMouseStates;
    Integer FPressX = 0;
    Integer FPressY = 0;
};

class TPYXRunningLineController : public TNUXUnknownObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TPYXRunningLineController, TNUXUnknownObject)
public:
    TPYXRunningLineController();
    void BeforeDestruction() override;
    ~TPYXRunningLineController() override;

    void SetText(const UnicodeString& AText);
    const UnicodeString& Text() const { return FText; }
    // Ignored until the skin is ready (event 8210).
    void ShowAlert(const UnicodeString& AText, bool AAutoHide);
    void HideAlert();
    void Register(TPYXRunningLine* ALine);
    void Unregister(TPYXRunningLine* ALine);
    Cardinal GetInterval() const { return FStepTimer->Interval(); }
    void SetInterval(Cardinal AValue) { FStepTimer->SetInterval(AValue); }
    TPYXRunningLineAnimation* Animation() const { return FAnimation; }
    bool Ready() const { return FReady; }

    // Message 3 shows or hides a text (E_POINTER when that fails); event
    // 8210 makes the controller ready.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

private:
    void InitLine(TPYXRunningLine* ALine);
    void Tick(TObject*);
    void HideAlertEvent(TObject*) { HideAlert(); }
    void AnimationChanged(TObject*);

    TPYXRunningLineAnimation* FAnimation;
    std::vector<TPYXRunningLine*> FLines;
    TNUXTimer* FStepTimer;
    TNUXTimer* FAlertTimer;
    UnicodeString FText;
    bool FReady = false;
    bool FHooked = false;
};

// Made on first use; freed by PYXRunningLineUnit's shutdown.
TPYXRunningLineController* RunningLineController();

// Registers the running line for creation by class name.
extern const TUnit PYXRunningLineUnit;

} // namespace v3
