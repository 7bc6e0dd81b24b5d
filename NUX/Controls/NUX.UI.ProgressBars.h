#pragma once
// A skinned progress bar with a determinate mode and an animated waiting
// mode whose chunk runs across the bar and re-enters from the other side.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/UI/NUX.UI.BaseControls.h"

// Frames: 0 background, 1 progress, 2 disabled background.
class TNUXProgressStyle : public TNUXStyle {
    DECLARE_CLASS(TNUXProgressStyle, TNUXStyle)
public:
    explicit TNUXProgressStyle(TPersistent* AOwner) : TNUXStyle(AOwner) {}

    void DrawBackground(HDC DC, const TRect& R, bool AEnabled) { Texture()->Draw(DC, R, AEnabled ? 0 : 2, 255); }
    void DrawProgress(HDC DC, const TRect& R) { Texture()->Draw(DC, R, 1, 255); }
    TNUXResourceTexture* Texture() { return GetTexture(0); }

protected:
    void InitializeResources() override;
};

class TNUXProgressBar : public TNUXGraphicControl {
    DECLARE_CLASS(TNUXProgressBar, TNUXGraphicControl)
public:
    explicit TNUXProgressBar(TComponent* AOwner);
    ~TNUXProgressBar() override;

    // The height is always scale(18).
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    // R1 and R2 of the current mode, in client coordinates.
    void CalculateProgressRects(TRect& R1, TRect& R2);

    Single Max() const { return FMax; }
    void SetMax(Single AValue);
    Single Min() const { return FMin; }
    void SetMin(Single AValue);
    Single Progress() const { return FProgress; }
    // Not clamped; a positive value ends the waiting mode.
    void SetProgress(Single AValue);
    bool WaitingMode() const { return FWaitingMode; }
    void SetWaitingMode(bool AValue);
    TNUXProgressStyle* Style() const { return FStyle; }
    void SetStyle(TNUXProgressStyle* AValue) { FStyle->Assign(AValue); }
    Integer AnimPosition() const { return FAnimPosition; }

protected:
    bool GetTransparent() override { return FStyle->Texture()->HasAlpha(); }
    void Paint() override;
    void SetTargetDPI(Integer AValue) override { FStyle->SetTargetDPI(AValue); }

private:
    bool IsMaxStored() const { return FMax != 0; }
    bool IsMinStored() const { return FMin != 0; }
    bool IsProgressStored() const { return FProgress != 0; }
    TRect ContentRect() const;
    void AnimationStep(TObject* Sender);

    Integer FAnimPosition = 0;
    Single FMax = 0;
    Single FMin = 0;
    Single FProgress = 0;
    TNUXProgressStyle* FStyle;
    TNUXTimer* FTimer;
    bool FWaitingMode = false;
};
