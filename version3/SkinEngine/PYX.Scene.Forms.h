#pragma once
// The skinned form under every skin window: a borderless top-level window
// whose whole surface is drawn into an off-screen 32-bit layer and shown as
// a per-pixel-alpha layered window, or, with layering off, as an ordinary
// window clipped to the layer's alpha. Around it: opacity with fading, the
// slide of toolbar and pinned forms, sizing zones, the master form and its
// children, and the answers to the skin-engine messages. Where a form may be
// (placement), how it is moved (dragger) and resized come from the
// placement module through TPYXFormServices.
#include "platform/vcl/Controls.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

class TPYXForm;

// The base of the objects that serve one form (placement parts, fading).
class TPYXFormPersistent : public TNUXUnknownObject {
    DECLARE_CLASS(TPYXFormPersistent, TNUXUnknownObject)
public:
    explicit TPYXFormPersistent(TPYXForm* AForm) : FForm(AForm) {}
    TPYXForm* Form() const { return FForm; }
    class TPYXCustomFormPlacement* GetPlacement() const;

private:
    TPYXForm* FForm;
};

// Placement states.
inline constexpr Integer PYXPlacementNormal = 0;
inline constexpr Integer PYXPlacementToolbar = 1;
inline constexpr Integer PYXPlacementMinimized = 2;
inline constexpr Integer PYXPlacementMaximized = 3;

// What the form asks of its placement. The defaults are a free-floating
// placement: never a toolbar, never pinned, nothing stored.
class TPYXCustomFormPlacement : public TPYXFormPersistent {
    DECLARE_CLASS(TPYXCustomFormPlacement, TPYXFormPersistent)
public:
    using TPYXFormPersistent::TPYXFormPersistent;

    // 2 minimized, 3 maximized, 1 toolbar, else 0.
    virtual Integer GetState();
    virtual bool CanBeMaximized();
    virtual bool CanMove() { return !IsLocked(); }
    virtual bool CanResize() { return !IsLocked(); }
    virtual bool IsLocked() { return false; }
    // Toolbar or pinned: the placement fixes the bounds.
    virtual bool HasFixedBounds() { return IsToolbar() || IsPinnedToMaster(); }
    // A set of toolbar sides, bit N for side N (0 left, 1 right, 2 top,
    // 3 bottom).
    virtual Byte GetSupportedToolbarPositions(bool AAllowDockChildren) { return 0; }
    virtual void Maximize();
    virtual void Restore();
    // Re-anchoring after a display change.
    virtual void UpdateBounds() {}
    virtual void StoreAnchors() {}
    virtual void StoreNormalBounds() {}
    // In the normal state: the pinned or toolbar bounds for R's size.
    virtual void CalculateBounds(TRect& R) {}
    virtual void ValidateState() {}
    // Whether showing or hiding slides, and in which direction: 0 from the
    // right, 1 from the left, 2 from below, 3 from above.
    virtual bool GetShowHideAnimation(Integer& ADirection) { return false; }
    virtual void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection) {}
    virtual void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) {}

    // The toolbar.
    virtual bool IsToolbar() { return false; }
    virtual bool IsToolbarPinned() { return false; }
    // The screen edge of the toolbar's zone (0 left, 1 right, 2 top,
    // 3 bottom); -1 when not a toolbar.
    virtual Integer ToolbarSide() { return -1; }
    // The app bar again (the tray manager came back, visibility changed).
    virtual void ToolbarReregister() {}
    // The shell moved app bars: negotiate the position again.
    virtual void ToolbarApplyAppBarPosition() {}
    // Before the window handle goes or the parent changes.
    virtual void ToolbarRelease() {}
    // The window was maximized: no longer a toolbar.
    virtual void LeaveToolbarMode() {}

    // Pinned to the master form.
    virtual bool IsPinnedToMaster() { return false; }
    // The part of the client area that the master's content covers.
    virtual TRect PinnedVisibleMasterRect() { return {}; }
    // After the form moved: the covered part read again.
    virtual void PinnedUpdateVisibleArea() {}

    // The toolbar or pinned bounds applied to the form.
    void ApplyFixedBounds();
};

// A move in progress; the move ends when the last reference goes.
struct IPYXFormDragger : virtual IUnknown {
    DECLARE_INTERFACE(IPYXFormDragger, IUnknown, "{5A0F6C8E-2B61-4E0B-9C4D-7E1F3A2B9D10}")
    virtual void DragMoving(Integer X, Integer Y) = 0;
    virtual void DragCancel() = 0;
};

// What the placement, gluing and dragging module gives the forms; its unit
// fills it at start-up. An empty slot leaves the form without that service
// (a free-floating placement, no moving, no resizing, no toolbar menu).
struct TPYXFormServices {
    TPYXCustomFormPlacement* (*CreatePlacement)(TPYXForm* AForm) = nullptr;
    // X, Y in the form's client coordinates.
    IPYXFormDragger* (*CreateDragger)(TPYXForm* AForm, Integer X, Integer Y) = nullptr;
    // The interactive resize: begun in a zone, continued while the
    // button is held (false when AForm is not the form being resized),
    // finished at the release. Points in screen coordinates.
    void (*SizingBegin)(TPYXForm* AForm, Integer AZone, const TPoint& AScreenPoint) = nullptr;
    bool (*SizingMove)(TPYXForm* AForm, const TPoint& AScreenPoint) = nullptr;
    void (*SizingEnd)(TPYXForm* AForm) = nullptr;
    bool (*IsAnyFormSizing)() = nullptr;
    // The shared toolbar popup for the form at a screen point.
    void (*ShowToolbarMenu)(TPYXForm* AForm, const TPoint& AScreenPoint) = nullptr;
};
TPYXFormServices& PYXFormServices();

// A not-owning list of forms with an optional change callback.
class TPYXFormList : public TNUXComponentList {
    DECLARE_CLASS(TPYXFormList, TNUXComponentList)
public:
    TPYXFormList() : TNUXComponentList(false) {}

    TPYXForm* Find(std::u16string_view AName) const;
    TPYXForm* GetItem(Integer AIndex) const;
    // Every form, last first, in the section of its name.
    void ConfigLoad(TNUXIniFile* AConfig);
    // Every form, first first.
    void ConfigSave(TNUXIniFile* AConfig);
    void ChangeVisibilityOfPinnedForms(bool AValue);
    void DockToMasterDockSite();
    void UpdateAlphaBlendValue();
    void UpdatePositionOfPinnedToMasterForms();
    void UpdateVisibilityState();

    TNotifyEvent OnChange;

protected:
    void Notify(void* AItem, TListNotification AAction) override;
};

// Fades the form's AlphaBlendValue towards the target of the manager's
// settings, 0.1 of the way per 10 ms tick.
class TPYXFormAnimation : public TPYXFormPersistent, public virtual INUXMouseTracking {
    DECLARE_CLASS(TPYXFormAnimation, TPYXFormPersistent)
public:
    explicit TPYXFormAnimation(TPYXForm* AForm);
    ~TPYXFormAnimation() override;

    void ActivateApp(bool AActive);
    void AnimateTo(Byte ATarget);
    // The mouse is over the form: tracked until it leaves the form and its
    // child forms.
    void Hover();
    void Update();
    // 255 when the active or hover rule holds, else from the percentage.
    Byte GetTargetValue();

    bool AppActive() const { return FAppActive; }
    bool MouseAtControl() const { return FMouseAtControl; }
    bool Running() const { return FTimer && FTimer->Enabled(); }

    // INUXMouseTracking
    bool IsMouseAtControl() override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    void TimerTick(TObject* Sender);

    double FStep = 0.1;
    double FProgress = 0;
    Byte FStartValue = 0;
    Byte FTargetValue = 0;
    TNUXTimer* FTimer = nullptr;
    bool FAppActive;
    bool FMouseAtControl = false;
};

// Sizing zones.
inline constexpr Integer PYXSizingNone = 0;
inline constexpr Integer PYXSizingBottom = 1;
inline constexpr Integer PYXSizingLeft = 2;
inline constexpr Integer PYXSizingRight = 3;
inline constexpr Integer PYXSizingTop = 4;
inline constexpr Integer PYXSizingTopLeft = 5;
inline constexpr Integer PYXSizingTopRight = 6;
inline constexpr Integer PYXSizingBottomLeft = 7;
inline constexpr Integer PYXSizingBottomRight = 8;

// Sizing modes, as bits.
inline constexpr Byte PYXSizingWidth = 1;
inline constexpr Byte PYXSizingHeight = 2;

// Master flags, as bits.
inline constexpr Byte PYXMasterSlidePinned = 1;
inline constexpr Byte PYXMasterSwapHorizontal = 2;
inline constexpr Byte PYXMasterSwapVertical = 4;

class TPYXForm : public TNUXForm, public virtual INUXCursorProvider, public virtual IPYXScene {
    DECLARE_CLASS(TPYXForm, TNUXForm)
public:
    explicit TPYXForm(TComponent* AOwner, Integer Dummy = 0);
    ~TPYXForm() override;
    void AfterConstruction() override;

    // Slots in the order of the design.
    virtual bool GetVisibilityState();
    virtual bool CanShowToolbarMenu(const TPoint& P);
    virtual TPYXCustomFormPlacement* CreatePlacement();
    virtual void UpdateBorderIcons();
    virtual void UserVisibleChanged() { UpdateVisibilityState(); }
    virtual Integer GetSizingZone(Integer X, Integer Y);
    virtual bool CreateDragger(Integer X, Integer Y, TComPtr<IPYXFormDragger>& ADragger);
    virtual void ReleaseDragger() { FDragger = nullptr; }
    // The user's visibility (the inherited ones hidden on purpose).
    virtual void Hide() { SetUserVisible(false); }
    virtual void Show();
    virtual void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    virtual void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);
    virtual bool GetDockSite(TPYXForm* AForm, TWinControl*& ADockSite) { return false; }
    virtual void UpdateVisibilityState();

    void SetUserVisible(bool AValue);
    // The animated visibility change.
    void SetVisible(bool AValue) override;
    void SetMasterForm(TPYXForm* AForm);
    bool CanBeMasterForm(TPYXForm* AForm);
    bool CanMagnetToUs();
    bool IsDocked();
    bool IsInDesignContainer();
    bool IsCustomForm() { return SkinEngineManager()->IsCustomForm(this); }
    TRect GetContentRect();
    TRect GetMagnetRect();
    void ManualFloat();
    void SwitchToForm();
    void DockToMasterDockSite();
    void DockToDockSite(TWinControl* ASite);
    void UndockFromMasterDockSite();
    bool HasDockSitesForFloatChildren();
    // The fading object of the top of the master chain.
    TPYXFormAnimation* GetAnimation();
    // R in client coordinates.
    void InvalidateRect(const TRect& R, bool AImmediate);

    // The layer: repaints UpdateRegion (all of it when AFull) and, at the
    // outermost unlock, pushes it to the window.
    void UpdateLayer(bool AFull);
    void LockLayer() { ++FLayerLockCount; }
    void UnlockLayer();
    // Layered windows are on (the manager's per-pixel semitransparency).
    static bool IsLayered() { return SkinEngineManager()->PerPixelSemitransparency(); }

    // Slides the content in (AShow) or out over ADuration ms, in ADirection
    // as GetShowHideAnimation gives it, on the timer clock.
    void Slide(bool AShow, Integer ADirection, Cardinal ADuration);

    Byte AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(Byte AValue);
    const TPoint& ContentOffset() const { return FContentOffset; }
    void SetContentOffset(const TPoint& AValue);
    Byte SizingMode();
    void SetSizingMode(Byte AValue);
    Integer SizingHitTestAreaWidth() const { return FSizingHitTestAreaWidth; }
    void SetSizingHitTestAreaWidth(Integer AValue) { FSizingHitTestAreaWidth = AValue; }
    const TRect& MagnetRectOffsets() const { return FMagnetRectOffsets; }
    void SetMagnetRectOffsets(const TRect& AValue) { FMagnetRectOffsets = AValue; }
    bool InitialVisible() const { return FInitialVisible; }
    void SetInitialVisible(bool AValue) { FInitialVisible = AValue; }
    Byte MasterFlags() const { return FMasterFlags; }
    void SetMasterFlags(Byte AValue) { FMasterFlags = AValue; }
    TPYXForm* MasterForm() const { return FMasterForm; }
    TPYXFormList* ChildForms() const { return FChildForms; }
    TPYXCustomFormPlacement* Placement() const { return FPlacement; }
    TNUXAlphaLayer* Layer() const { return FLayer; }
    TNUXRegion* UpdateRegion() const { return FUpdateRegion; }
    Integer LayerLockCount() const { return FLayerLockCount; }
    bool SkinLoading() const { return FSkinLoading; }
    bool UserVisible() const { return FUserVisible; }
    bool ChangingUserVisible() const { return FChangingUserVisible; }
    IPYXFormDragger* Dragger() const { return FDragger.Get(); }
    bool IsStayOnTop() override;

    // INUXCursorProvider: the sizing zone's cursor.
    TCursor GetCursor(const TPoint& P) override;
    // IPYXScene
    void Invalidate(const TRect& R, bool AImmediate) override { InvalidateRect(R, AImmediate); }

    void Invalidate() override;
    void Update() override;
    // Maximized: the frame's inset and the magnet offsets fall off the screen.
    TRect ClientRect() const override;
    void SetParent(TWinControl* AParent) override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void WndProc(TMessage& Message) override;

protected:
    void BeforeCreate() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWindowHandle() override;
    void PaintWindow(HDC DC) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;

private:
    void ApplySlideProgress(bool AShow, Integer ADirection, double AProgress);
    void PaintMessage(TMessage& Message);
    void PushLayer();
    void UpdateLayerState();
    void UpdateWindowRegion();
    void UpdateBlurBehind();
    void HandleNotify(WPARAM ACode);
    bool CorrectWindowPos(WINDOWPOS& APos);

    Byte FAlphaBlendValue = 255;
    TPYXFormAnimation* FAnimation = nullptr;
    TPYXFormList* FChildForms = nullptr;
    TPoint FContentOffset{0, 0};
    TComPtr<IPYXFormDragger> FDragger;
    Integer FLayerLockCount = 0;
    // Paints of all of the layer so far.
    UInt64 FWholeLayerPaints = 0;
    bool FInitialVisible = true;
    TNUXAlphaLayer* FLayer = nullptr;
    TNUXRegion* FUpdateRegion = nullptr;
    TRect FMagnetRectOffsets{0, 0, 0, 0};
    TPYXForm* FMasterForm = nullptr;
    Byte FMasterFlags = PYXMasterSlidePinned | PYXMasterSwapHorizontal;
    TPYXCustomFormPlacement* FPlacement = nullptr;
    Byte FSizingMode = PYXSizingWidth | PYXSizingHeight;
    Integer FSizingHitTestAreaWidth = 5;
    bool FSkinLoading = false;
    bool FUserVisible = false;
    bool FChangingUserVisible = false;
    bool FRegionSet = false;
};

} // namespace v3
