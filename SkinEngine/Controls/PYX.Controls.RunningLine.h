#pragma once
// The running line: the playing track's title as a marquee that slides in,
// rests a second and then scrolls, cyclically or back and forth. One
// process-wide controller holds the settings, drives every running line from
// one timer, hands them the text and shows the preview's alerts in them.
#include <vector>

#include "NUX/Base/NUX.Classes.Timer.h"
#include "SkinEngine/Controls/PYX.Controls.h"

class TNUXIniFile;

// Registers TPYXRunningLine for skin documents; shutdown frees the controller.
extern const TUnit PYXControlsRunningLineUnit;

// The preview's notification service; its extensions get its alerts.
struct IPYXServiceNotificaion : virtual IUnknown {
    DECLARE_INTERFACE(IPYXServiceNotificaion, IUnknown, "{1DA48EB2-3E0D-4E7B-85C9-5524D1B5E73C}")
};
struct IPYXServiceNotificaionClient : virtual IUnknown {
    DECLARE_INTERFACE(IPYXServiceNotificaionClient, IUnknown, "{CA114474-947A-413D-8A0A-5BD714F98CC9}")
    // An empty text ends the alert.
    virtual void Alert(const UnicodeString& AText) = 0;
};

DECLARE_ENUM(TPYXRunningLineRunningAnimation, rraNone, rraLeft, rraRight)
DECLARE_ENUM(TPYXRunningLineShowingAnimation, rsaNone, rsaLeft, rsaRight, rsaTop, rsaBottom)
DECLARE_ENUM(TPYXRunningLineMouseStateItem, rsmsCapture, rsmsScroll)
using TPYXRunningLineMouseState = TSet<TPYXRunningLineMouseStateItem>;
DECLARE_ENUM(TPYXRunningLineSource, rlsText, rlsAlert)

class TPYXRunningLineAnimation : public TPersistent {
    DECLARE_CLASS(TPYXRunningLineAnimation, TPersistent)
public:
    TPYXRunningLineAnimation() = default;
    void Assign(TPersistent* ASource) override;
    void BeginUpdate() { ++FLockCount; }
    // The last one reports the changes made while locked, once.
    void EndUpdate();

    bool Cyclic() const { return FCyclic; }
    void SetCyclic(bool AValue);
    TPYXRunningLineRunningAnimation RunningAnimation() const { return FRunningAnimation; }
    void SetRunningAnimation(TPYXRunningLineRunningAnimation AValue);
    TPYXRunningLineShowingAnimation ShowingAnimation() const { return FShowingAnimation; }
    void SetShowingAnimation(TPYXRunningLineShowingAnimation AValue);

    TNotifyEvent OnChanged;

private:
    template <class T>
    void SetValue(T& AField, T AValue);
    void Changed();

    bool FCyclic = false;
    TPYXRunningLineRunningAnimation FRunningAnimation = rraNone;
    TPYXRunningLineShowingAnimation FShowingAnimation = rsaNone;
    Integer FLockCount = 0;
    bool FHasChanges = false;
};

class TPYXRunningLine;

class TPYXRunningLineController : public TNUXUnknownObject, public virtual IPYXServiceNotificaionClient {
    DECLARE_CLASS(TPYXRunningLineController, TNUXUnknownObject)
public:
    TPYXRunningLineController();
    ~TPYXRunningLineController() override;

    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);
    // Every client shows the text, or stops and clears for an empty one.
    void UpdateTrackingInfo(const UnicodeString& AMessage);
    void Alert(const UnicodeString& AText) override;

    void ClientAdd(TPYXRunningLine* AClient) { FClients.push_back(AClient); }
    void ClientRemove(TPYXRunningLine* AClient);

    TPYXRunningLineAnimation* Animation() const { return FAnimation; }
    void SetAnimation(TPYXRunningLineAnimation* AValue) { FAnimation->Assign(AValue); }
    Integer AnimationInterval() const { return Integer(FAnimationTimer->Interval()); }
    // At least 1 ms: the rest between passes is 1000 div the interval.
    void SetAnimationInterval(Integer AValue) { FAnimationTimer->SetInterval(Cardinal(std::max(AValue, 1))); }
    bool SettingsLoaded() const { return FSettingsLoaded; }
    const UnicodeString& TrackingInfo() const { return FTrackingInfo; }

private:
    void AnimationChanged(TObject*);
    void AnimationTimerHandler(TObject*);

    TPYXRunningLineAnimation* FAnimation;
    TNUXTimer* FAnimationTimer;
    std::vector<TPYXRunningLine*> FClients;
    bool FSettingsLoaded = false;
    UnicodeString FTrackingInfo;
};

// Made on first use.
TPYXRunningLineController* RunningLineController();

class TPYXRunningLine : public TPYXControl, public virtual IPYXHandlersSpecialActionOnRMC {
    DECLARE_CLASS(TPYXRunningLine, TPYXControl)
public:
    explicit TPYXRunningLine(TComponent* AOwner);
    ~TPYXRunningLine() override;

    void BoundsChanged() override;
    using TPYXControl::ResourceChanged;
    void ResourceChanged(TObject* AResource) override;
    void DrawContent(TCanvas* ACanvas) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

    // A text equal but for letter case changes nothing.
    void TrackingStart(const UnicodeString& AText);
    void TrackingStop(bool AResets);
    // Restarts the show: slide in, rest, run.
    void TrackingResetParams();
    // One timer tick.
    void Tick();

    const UnicodeString& Text() const { return FText; }
    TPoint Position() const { return FPosition; }
    bool Showing() const { return FShowing; }
    Integer WaitCount() const { return FWaitCount; }
    Integer TextWidth() const { return FTextSize.cx; }
    Integer TextOffset() const { return FTextOffset; }
    TPYXRunningLineRunningAnimation WorkingAnimation() const { return FWorkingAnimation; }
    TPYXRunningLineSource Source() const { return FSource; }
    void SetSource(TPYXRunningLineSource AValue);
    const UnicodeString& AlertText() const { return FAlertText; }
    void SetAlertText(const UnicodeString& AValue);

private:
    TPoint CalculateTarget(TPYXRunningLineRunningAnimation ADirection) const;
    void SetPosition(const TPoint& AValue);
    void EndPhase();
    Integer RestTicks() const;

    UnicodeString FText;
    TSize FTextSize{};
    Integer FTextOffset = 0;
    TPoint FPosition{};
    TPoint FDestPoint{};
    bool FShowing = false;
    TPYXRunningLineRunningAnimation FWorkingAnimation = rraNone;
    Integer FWaitCount = 0;
    TPYXRunningLineSource FSource = rlsText;
    UnicodeString FAlertText;
    TPYXRunningLineMouseState FMouseState;
    Integer FMouseCapPoint = 0;
};
