#pragma once
// A windowless progress bar: a bar proportional to Progress in Min..Max, or,
// in waiting mode, a block that runs through the bar endlessly. It draws
// from its style's texture: frame 0 the enabled background, 1 the bar, 2 the
// disabled background.
#include "Common/Common.ProgressBar.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/NUX/NUX.Threading.Timers.h"

namespace v3 {

class TNUXProgressBar : public TNUXGraphicControl {
    DECLARE_CLASS(TNUXProgressBar, TNUXGraphicControl)
public:
    static constexpr Integer BarHeight = 18;

    explicit TNUXProgressBar(TComponent* AOwner);
    ~TNUXProgressBar() override;

    // Keeps the position and the width; the height is always BarHeight.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    // Index 0 Max, 1 Min, 2 Progress; ignored while the bar is disabled.
    Integer GetValue(Integer AIndex) const;
    void SetValue(Integer AIndex, Integer AValue);
    Integer Max() const { return FMax; }
    void SetMax(Integer AValue) { SetValue(0, AValue); }
    Integer Min() const { return FMin; }
    void SetMin(Integer AValue) { SetValue(1, AValue); }
    Integer Progress() const { return FProgress; }
    void SetProgress(Integer AValue) { SetValue(2, AValue); }
    TNUXStyleProgress* Style() const { return FStyle; }
    void SetStyle(TNUXStyleProgress* AValue) { FStyle->Assign(AValue); }
    bool WaitingMode() const { return FWaitingMode; }
    void SetWaitingMode(bool AValue);
    Integer WaitingPosition() const { return FWaitingPosition; }
    TNUXTimer* Timer() const { return FTimer; }

protected:
    bool GetTransparent() override;
    void Paint() override;

private:
    void TimerTick(TObject*);

    Integer FMax = 0;
    Integer FMin = 0;
    Integer FProgress = 0;
    TNUXStyleProgress* FStyle;
    TNUXTimer* FTimer;
    bool FWaitingMode = false;
    Integer FWaitingPosition = 0;
};

} // namespace v3
