#pragma once
// The styled hint window and the hint controller of windowless controls: an
// owner feeds the controller on every hit test; the controller waits the
// data's delay, shows the window at the point or beside a rectangle, polls
// the owner form's activation and hides the hint after the hide pause.
#include "Common/Common.PlacedHintWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/UI/NUX.UI.Styles.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"

// Sets the application's hint hide pause to 10000 ms.
extern const TUnit NUXUIHintWindowUnit;

DECLARE_ENUM(TNUXHintWindowHorzAlignment, hwhaLeft, hwhaCenter, hwhaRight)
DECLARE_ENUM(TNUXHintWindowVertAlignment, hwvaAbove, hwvaOver, hwvaBelow)
DECLARE_ENUM(TNUXHintPauseMode, hpmBeforeShow, hpmBeforeHide)

// What a hit object wants shown: an empty ScreenBounds means at the hint
// point.
struct TNUXHintData {
    TNUXHintWindowHorzAlignment AlignHorz = hwhaLeft;
    TNUXHintWindowVertAlignment AlignVert = hwvaOver;
    Integer DelayBeforeShow = 0; // ms
    TRect ScreenBounds;
    UnicodeString Text;

    // Left, over, the application's hint pause, no bounds, no text.
    void Reset();
    bool operator==(const TNUXHintData&) const = default;
};

class TNUXStyleHint : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleHint, TNUXStyle)
public:
    explicit TNUXStyleHint(TPersistent* AOwner);

    // Gradient content and the frame (round corners when Radius > 0).
    void Draw(TCanvas* ACanvas, const TRect& R);
    // The window region of that size: nil without round corners.
    HRGN CreateRegion(const TRect& R);

    TNUXResourceColor* ColorBorder() { return GetColor(0); }
    TNUXResourceColor* ColorContent1() { return GetColor(1); }
    TNUXResourceColor* ColorContent2() { return GetColor(2); }
    TNUXResourceColor* ColorText() { return GetColor(3); }
    // Fixed at construction by the system version.
    Integer Radius() const { return FRadius; }

protected:
    void InitializeResources() override;

private:
    Integer FRadius;
};

class TNUXHintWindow : public TPlacedHintWindow, public virtual INUXScaleFactor {
    DECLARE_CLASS(TNUXHintWindow, TPlacedHintWindow)
public:
    explicit TNUXHintWindow(TComponent* AOwner);
    ~TNUXHintWindow() override;

    // AData is unused; the text wraps at MaxWidth.
    TRect CalcHintRect(Integer MaxWidth, const UnicodeString& AHint, void* AData) override;
    // Rescaled to the monitor's DPI, kept inside the monitor, shown topmost
    // without activation.
    void ActivateHint(TRect Rect, const UnicodeString& AHint) override;
    void ShowFloatHint(const UnicodeString& AHint, const TRect& AScreenRect,
                       TNUXHintWindowVertAlignment AVertAlignment = hwvaBelow,
                       TNUXHintWindowHorzAlignment AHorzAlignment = hwhaLeft);
    void ShowFloatHint(const UnicodeString& AHint, const TPoint& P);
    void ShowFloatHint(const UnicodeString& AHint, TControl* AControl,
                       TNUXHintWindowVertAlignment AVertAlignment = hwvaBelow,
                       TNUXHintWindowHorzAlignment AHorzAlignment = hwhaLeft);

    TNUXScaleFactor* GetScaleFactor() override { return FScaleFactor; }
    TNUXScaleFactor* ScaleFactor() const { return FScaleFactor; }
    TNUXStyleHint* Style() const { return FStyle; }
    void SetStyle(TNUXStyleHint* AValue) { FStyle->Assign(AValue); }

protected:
    void Paint() override;
    void Resize() override;
    void WMMouseWheel(TMessage& Message) override;

private:
    void UpdateRegion();
    // To the DPI of the monitor at P; true when that changed anything.
    bool UpdateDPI(const TPoint& P);

    TNUXScaleFactor* FScaleFactor;
    TNUXStyleHint* FStyle = nullptr;
};

class TNUXHintController : public TObject {
    DECLARE_CLASS(TNUXHintController, TObject)
public:
    TNUXHintController();
    ~TNUXHintController() override;

    // Hides and forgets the owner.
    void Cancel();
    // Stops waiting and frees the window.
    void Hide();
    // A new owner, data or point cancels the hint and, when it can show,
    // waits the data's delay again.
    void Update(TObject* AHintOwner, const TPoint& AHintPoint, const TNUXHintData& AHintData);

    TObject* HintOwner() const { return FHintOwner; }
    const TNUXHintData& HintData() const { return FHintData; }
    const TPoint& HintPoint() const { return FHintPoint; }
    TNUXHintWindow* HintWindow() const { return FHintWindow; }
    TNUXHintPauseMode PauseMode() const { return FPauseMode; }

protected:
    virtual bool CanShowHint(TObject* AHintOwner, const TNUXHintData& AHintData);
    virtual TNUXHintWindow* CreateHintWindow();
    // Nil here: no form to follow.
    virtual TCustomForm* GetOwnerForm();

private:
    void DeactivateTimerHandler(TObject* Sender);
    void PauseTimerHandler(TObject* Sender);
    bool IsOwnerFormActive();

    TObject* FHintOwner = nullptr;
    TPoint FHintPoint;
    TNUXHintData FHintData;
    TNUXHintWindow* FHintWindow = nullptr;
    TNUXHintPauseMode FPauseMode = hpmBeforeShow;
    TNUXTimer* FPauseTimer;
    TNUXTimer* FDeactivateTimer = nullptr;
};
