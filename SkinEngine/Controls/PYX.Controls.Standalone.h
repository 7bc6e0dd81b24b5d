#pragma once
// Small standalone skin controls: a panel that holds controls and moves its
// window when pressed, a level gauge with limited reaction speeds, and an
// animator that cycles through its texture's frames.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "SkinEngine/Controls/PYX.Controls.h"

// Register TPYXPanel, TPYXGauge and TPYXAnimator for skin documents.
extern const TUnit PYXControlsPanelUnit;
extern const TUnit PYXControlsGaugeUnit;
extern const TUnit PYXControlsAnimatorUnit;

class TPYXPanel : public TPYXControl, public virtual IPYXBindingProvider, public virtual IPYXControlContainer {
    DECLARE_CLASS(TPYXPanel, TPYXControl)
public:
    explicit TPYXPanel(TComponent* AOwner);
    ~TPYXPanel() override;

    void BoundsChanged() override;
    void ScaleFactorChanged() override;
    bool IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const override;
    void DrawContent(TCanvas* ACanvas) override;
    void LocalizationChanged() override;
    void SkinLoaded() override;
    bool HitTest(TPYXHitTestInfo& AHitTest) override;
    void SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseEnter() override;
    void MouseLeave() override;

    void ControlAdd(TPYXControl* AControl) override;
    void ControlRemove(TPYXControl* AControl) override;
    TPYXControls* GetControls() override { return FControls; }
    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) override
    {
        return FProvider->GetService(APinName, AIID, AService);
    }
    void GetPins(TStrings* APins) override { FProvider->GetPins(APins); }
    void ListenerAdd(IPYXBindingClient* AListener) override { FProvider->ListenerAdd(AListener); }
    void ListenerRemove(IPYXBindingClient* AListener) override { FProvider->ListenerRemove(AListener); }

    bool HitTestByChildren() const { return FHitTestByChildren; }
    void SetHitTestByChildren(bool AValue) { FHitTestByChildren = AValue; }
    bool IsActive() const { return FIsActive; }

protected:
    void RegisterPins() override;

private:
    void SetIsActive(bool AValue);

    TPYXControls* FControls;
    bool FHitTestByChildren = false;
    bool FIsActive = false;
    TPYXBindingProvider* FProvider;
};

DECLARE_ENUM(TPYXGaugeKind, gkHorizontal, gkHorizontalI, gkVertical, gkSequence)

class TPYXGauge : public TPYXControl {
    DECLARE_CLASS(TPYXGauge, TPYXControl)
public:
    explicit TPYXGauge(TComponent* AOwner);
    ~TPYXGauge() override;
    void DrawBackground(TCanvas* ACanvas) override;

    // The part of the client rectangle that shows the position.
    TRect ProgressRect() const;

    TNUXResourceColor* ColorProgress() const { return FColorProgress; }
    void SetColorProgress(TNUXResourceColor* AValue) { FColorProgress->Assign(AValue); }
    TPYXGaugeKind Kind() const { return FKind; }
    void SetKind(TPYXGaugeKind AValue);
    Double Position() const { return FPosition; }
    // Kept within 0..100; the target the gauge moves to at its speeds.
    void SetPosition(Double AValue);
    // Percentage points per 30 ms tick, 0.1..100; 100 is immediate.
    Double ReactionSpeed(Integer AIndex) const { return FReactionSpeed[AIndex]; }
    void SetReactionSpeed(Integer AIndex, Double AValue);
    bool IsReactionSpeedStored(Integer AIndex) const { return FReactionSpeed[AIndex] != 100.0; }
    bool IsReactionSpeedDownStored() const { return IsReactionSpeedStored(0); }
    bool IsReactionSpeedUpStored() const { return IsReactionSpeedStored(1); }
    bool Moving() const { return FReactionSpeedTimer->Enabled(); }

protected:
    void RegisterPins() override;

private:
    // One step from the position towards the target.
    Double NextStep() const;
    void StorePosition(Double AValue);
    void ReactionSpeedTimerHandler(TObject*);

    TNUXResourceColor* FColorProgress;
    TPYXGaugeKind FKind = gkHorizontal;
    Double FPosition = 0;
    Double FReactionSpeed[2] = {100.0, 100.0};
    Double FReactionSpeedTargetPosition = 0;
    TNUXTimer* FReactionSpeedTimer;
};

class TPYXAnimator : public TPYXControl, public virtual IPYXBindingProvider, public virtual INUXAnimateControl {
    DECLARE_CLASS(TPYXAnimator, TPYXControl)
public:
    explicit TPYXAnimator(TComponent* AOwner);
    ~TPYXAnimator() override;
    void DrawBackground(TCanvas* ACanvas) override;
    void Invalidate() override { TPYXCustomVisualItem::Invalidate(false); }

    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) override
    {
        return FProvider->GetService(APinName, AIID, AService);
    }
    void GetPins(TStrings* APins) override { FProvider->GetPins(APins); }
    void ListenerAdd(IPYXBindingClient* AListener) override { FProvider->ListenerAdd(AListener); }
    void ListenerRemove(IPYXBindingClient* AListener) override { FProvider->ListenerRemove(AListener); }

    // Milliseconds; 0 stops the animation.
    Integer AnimationInterval() const { return FTimer ? Integer(FTimer->Interval()) : 0; }
    void SetAnimationInterval(Integer AValue);
    bool AnimationReversed() const { return FAnimationReversed; }
    void SetAnimationReversed(bool AValue) { FAnimationReversed = AValue; }
    // High resolution; nil while not animating.
    TNUXTimer* Timer() const { return FTimer; }
    Integer FrameIndex() const { return FFrameIndex; }
    // Kept within the texture's frames.
    void SetFrameIndex(Integer AValue);

protected:
    void RegisterPins() override;

private:
    void TimerHandler(TObject*);

    bool FAnimationReversed = false;
    Integer FFrameIndex = 0;
    TPYXBindingProvider* FProvider;
    TNUXTimer* FTimer = nullptr;
};
