#pragma once
// Skin forms: layered windows that know their master and child forms, dock
// into other forms' dock sites, are moved and resized by the runtime itself
// (they have no system frame), snap with magnets, and keep their placement
// (normal, toolbar, minimised, maximised; screen anchors; pinned to the
// master) in one section of the per-skin layout file.
#include <functional>
#include <vector>

#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Scene.FormsUtils.h"
#include "SkinEngine/Runtime/PYX.Scene.LayeredWindow.h"

class TNUXIniFile;
class TNUXSkinImageSetImage;
class TNUXTimer;
class TPYXForm;
class TPYXFormToolBarPopup;

// The engine's messages to every form: the application's activation (wParam
// non-zero: active) and the notifications below in wParam.
inline constexpr UINT PYX_WM_ACTIVATEAPP = 0x1400;
inline constexpr UINT PYX_WM_NOTIFY = 0x1401;
inline constexpr WPARAM PYX_NOTIFY_REPAINT = 1;
inline constexpr WPARAM PYX_NOTIFY_CHANGED = 3; // display, setting or size change (to itself)
inline constexpr WPARAM PYX_NOTIFY_REARRANGE = 4;
inline constexpr WPARAM PYX_NOTIFY_SKINLOADED = 5; // before the layout file is applied
inline constexpr WPARAM PYX_NOTIFY_SKINUNLOADING = 6;
inline constexpr WPARAM PYX_NOTIFY_SKINLOADINGFINISHED = 7;
inline constexpr WPARAM PYX_NOTIFY_VISIBILITYCHANGED = 8; // lParam: the form
inline constexpr WPARAM PYX_NOTIFY_DOCKING = 9;           // lParam: the new bounds when resized
inline constexpr WPARAM PYX_NOTIFY_DOCKED = 10;
inline constexpr WPARAM PYX_NOTIFY_SCALINGCHANGED = 12;

DECLARE_ENUM(TPYXFormSizeType, fstWidth, fstHeight)
using TPYXFormSizeTypes = TSet<TPYXFormSizeType>;
DECLARE_ENUM(TPYXFormWindowState, afwsNormal, afwsToolbar, afwsMinimized, afwsMaximized)
DECLARE_ENUM(TPYXFormDefaultHorzPort, dhpUnsigned, dhpRight, dhpLeft)
DECLARE_ENUM(TPYXLayeredWindowAnimation, lwaScrollLeft, lwaScrollRight, lwaScrollTop, lwaScrollBottom)

// A place in another form that takes docked forms.
struct IPYXDockSite : virtual IUnknown {
    DECLARE_INTERFACE(IPYXDockSite, IUnknown, "{46F5B88D-C2A2-465B-BE26-9F72A8332FCF}")
    virtual void DockForm(TPYXForm* AForm) = 0;
    virtual TRect GetScreenRect() = 0;
    virtual TPYXForm* GetHostForm() = 0;
    virtual bool GetInitialDocked() = 0;
    virtual void SetHighlighted(bool AValue) = 0;
};

// The drag of a form in progress; releasing the last reference ends it.
struct IPYXFormDragger : virtual IUnknown {
    DECLARE_INTERFACE(IPYXFormDragger, IUnknown, "{7A2B8D44-1F0C-4E5B-9C61-3E0A4B2D9F18}")
    virtual void DragCancel() = 0;
    virtual void DragMoving() = 0;
    virtual void DragStart(Integer X, Integer Y) = 0;
};

// A message hook of a descendant: Before runs ahead of the form's own
// handling; answering true ends the message there.
using TPYXFormHook = std::function<bool(TMessage& AMessage, bool ABefore)>;

class TPYXFormPersistent : public TObject {
    DECLARE_CLASS(TPYXFormPersistent, TObject)
public:
    explicit TPYXFormPersistent(TPYXForm* AForm) : FForm(AForm) {}
    TPYXForm* Form() const { return FForm; }

protected:
    TPYXForm* FForm;
};

// The screen edges a form keeps its distance to.
class TPYXFormPlacementAnchors : public TPYXFormPersistent {
    DECLARE_CLASS(TPYXFormPlacementAnchors, TPYXFormPersistent)
public:
    using TPYXFormPersistent::TPYXFormPersistent;
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);
    // Takes the edges within 20 pixels of the body.
    void StoreBounds(const TRect& ABounds);
    // ABounds kept at the anchored edges of the monitor's current work area.
    TRect RestoreBounds(const TRect& ABounds);

    TAnchors Anchors() const { return FAnchors; }
    const TRect& AnchorsOffset() const { return FAnchorsOffset; }
    Integer ScreenIndex() const { return FScreenIndex; }
    const TSize& ScreenSize() const { return FScreenSize; }

private:
    TAnchors FAnchors;
    TRect FAnchorsOffset;
    Integer FScreenIndex = -1;
    TSize FScreenSize;
};

// A child form pinned to a side of its master (ports 0 left, 1 above,
// 2 right, 3 below).
class TPYXFormPlacementPinnedToMaster : public TPYXFormPersistent {
    DECLARE_CLASS(TPYXFormPlacementPinnedToMaster, TPYXFormPersistent)
public:
    using TPYXFormPersistent::TPYXFormPersistent;
    // Pinned, with a master, not docked.
    bool Active() const;
    // At the default port, flipped to the other side at the screen edge.
    TRect CalculateBounds();
    TRect CalculateBounds(Byte APort);
    virtual bool GetShowHideAnimation(TPYXLayeredWindowAnimation& AAnimation);
    void UpdateIntersectionWithMaster();

    Byte CurrentPort() const { return FCurrentPort; }
    Byte DefaultPort() const { return FDefaultPort; }
    void SetDefaultPort(Byte AValue);
    TPYXFormDefaultHorzPort DefaultPortByUser() const { return FDefaultPortByUser; }
    void SetDefaultPortByUser(TPYXFormDefaultHorzPort AValue);
    const TRect& IntersectionWithMaster() const { return FIntersectionWithMaster; }
    bool Pinned() const { return FPinned; }
    void SetPinned(bool AValue);
    const TRect& PortsExtend() const { return FPortsExtend; }
    void SetPortsExtend(const TRect& AValue);
    bool PreventExceedScreenEdges() const { return FPreventExceedScreenEdges; }
    void SetPreventExceedScreenEdges(bool AValue);

private:
    Byte FCurrentPort = 0;
    Byte FDefaultPort = 0;
    TPYXFormDefaultHorzPort FDefaultPortByUser = dhpUnsigned;
    TRect FIntersectionWithMaster;
    bool FPinned = false;
    TRect FPortsExtend;
    bool FPreventExceedScreenEdges = true;
};

// A form at a screen edge: auto-hidden, fixed (reserving the edge as an
// application bar) or floating.
class TPYXFormPlacementToolBar : public TPYXFormPersistent {
    DECLARE_CLASS(TPYXFormPlacementToolBar, TPYXFormPersistent)
public:
    using TPYXFormPersistent::TPYXFormPersistent;
    // The strip at the zone of the suggested size, at least 20 pixels and the
    // form's minimum.
    TRect CalculateBounds(const TSize& ASuggestedSize);
    // A registered fixed toolbar takes the place granted to its bar.
    TRect CalculateFormBounds(const TRect& ABounds);
    bool GetShowHideAnimation(TPYXLayeredWindowAnimation& AAnimation);
    void Activate(const TPYXToolbarZone& AZone);
    void Deactivate();
    void LeaveFixedMode();
    // Registers the application bar anew (fixed mode only).
    void ReRegister();
    // Asks for the bar's place again; the form takes what is granted.
    void UpdatePosition();
    // Fixed, wanted visible and not docked.
    bool IsRegistrationWanted();

    bool Active() const { return FActive; }
    TPYXFormPlacementToolBarMode Mode() const { return FMode; }
    // Outside toolbar state the mode is always auto-hide.
    void SetMode(TPYXFormPlacementToolBarMode AValue);
    const TPYXToolbarZone& Zone() const { return FZone; }
    bool Registered() const { return FRegistered; }
    // Granted to the bar, with the form's shadow margins; empty when none.
    const TRect& Bounds() const { return FBounds; }

    // The application bar's callback, and the shell's restart.
    static UINT AppBarCallbackMessage();
    static UINT TaskbarCreatedMessage();

private:
    void UpdateRegistration(bool AWanted);
    // The strip of the visible body that the bar asks for.
    TRect WantedBarRect();

    bool FActive = false;
    TRect FBounds;
    Byte FEdge = 0;
    TPYXFormPlacementToolBarMode FMode = tbmAutoHide;
    bool FRegistered = false;
    HWND FSavedOwnerWnd = 0;
    TPYXToolbarZone FZone;
};

class TPYXFormPlacement : public TPYXFormPersistent {
    DECLARE_CLASS(TPYXFormPlacement, TPYXFormPersistent)
public:
    explicit TPYXFormPlacement(TPYXForm* AForm);
    ~TPYXFormPlacement() override;

    // The minimum size centred in the monitor's bounds.
    virtual TRect CalculateDefaultBounds(const TRect& AMonitorBounds);
    bool CanBeMaximized();
    bool CanMove() { return !IsLocked(); }
    bool CanResize();
    TPYXFormToolbarPositions GetSupportedToolbarPositions(bool ACheckFloatChildren);
    void Maximize();
    void MakeToolbar(const TPYXToolbarZone& AZone);
    void Restore(const TPoint& P, IPYXDockSite* ADockSite);
    void Restore();
    void ToggleMaximize();
    bool GetShowHideAnimation(TPYXLayeredWindowAnimation& AAnimation);
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);

    // In normal state and while no drag runs.
    void StoreRestoredBounds();
    // The bounds a toolbar or pinned form takes; others keep R.
    TRect CalculateBounds(const TRect& R);
    bool IsBoundsControlled() { return FToolBar->Active() || FPinnedToMaster->Active(); }
    void ReapplyAnchors();
    void ValidateState();
    void ApplyCalculatedBounds();

    TPYXFormWindowState State() const;
    TPYXFormPlacementAnchors* Anchors() const { return FAnchors; }
    TPYXFormPlacementPinnedToMaster* PinnedToMaster() const { return FPinnedToMaster; }
    TPYXFormPlacementToolBar* ToolBar() const { return FToolBar; }
    const TRect& RestoredBounds() const { return FRestoredBounds; }
    // From the first move of a drag to its drop.
    void SetDragInProgress(bool AValue) { FDragInProgress = AValue; }
    void SetRestoredBounds(const TRect& AValue) { FRestoredBounds = AValue; }

private:
    bool IsLocked();
    void BeginStateChange();
    void EndStateChange();
    TRect GetBoundsForSave();
    TRect ReadPosition(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void LoadPosition(TNUXIniFile* AConfig, const UnicodeString& ASection);

    TPYXFormPlacementAnchors* FAnchors;
    bool FDragInProgress = false;
    TPYXFormPlacementPinnedToMaster* FPinnedToMaster;
    TRect FRestoredBounds;
    TPYXFormPlacementToolBar* FToolBar;
};

// The window alpha of a form without master, faded in 200 ms between full
// opacity and the manager's percentage.
DECLARE_ENUM(TPYXFormAlphaBlendOption, aboAnimation, aboDisableIfActive, aboDisableIfHover)
using TPYXFormAlphaBlendOptions = TSet<TPYXFormAlphaBlendOption>;

class TPYXFormAlphaBlendAnimation : public TObject {
    DECLARE_CLASS(TPYXFormAlphaBlendAnimation, TObject)
public:
    explicit TPYXFormAlphaBlendAnimation(TPYXForm* AForm) : FForm(AForm) {}
    ~TPYXFormAlphaBlendAnimation() override;

    // Fades to the wanted alpha.
    void Update();
    // 255 while disabled or when a behaviour holds; else 15..255.
    Byte TargetAlpha();
    void ActivateApp(bool AActive);
    void SetHovered(bool AHovered);
    // One step of a running fade (timer ticks and synchronous slides).
    void Step();
    bool Running() const { return FTimer != 0; }

    TPYXFormAlphaBlendOptions Behavior() const { return FBehavior; }
    void SetBehavior(TPYXFormAlphaBlendOptions AValue) { FBehavior = AValue; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);

private:
    void Stop();

    TPYXForm* FForm;
    bool FActive = true;
    TPYXFormAlphaBlendOptions FBehavior;
    bool FEnabled = true;
    bool FHovered = false;
    Byte FStartValue = 255, FTargetValue = 255;
    UInt64 FStartTime = 0, FFinishTime = 0;
    UINT_PTR FTimer = 0;
};

class TPYXForm : public TPYXLayeredWindow {
    DECLARE_CLASS(TPYXForm, TPYXLayeredWindow)
public:
    explicit TPYXForm(TComponent* AOwner, Integer Dummy = 0);
    ~TPYXForm() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    bool CanBeMasterForm(TPYXForm* AForm);
    // Not docked, not pinned, really visible and in normal state.
    bool CanMagnetToUs();
    virtual bool CanStayOnTop() { return true; }
    virtual bool CanAnimatePinnedForms();
    // Floats at R (or at the cursor with the current size).
    void ManualFloat(const TRect& R);
    void ManualFloat();
    void SwitchToForm();
    virtual bool GetDockSite(TPYXForm* AChildForm, TComPtr<IPYXDockSite>& ADockSite) { return false; }
    void DockToDockSite(IPYXDockSite* ADockSite);
    bool HasDockSitesForFloatChildren();
    void UndockFromMasterDockSite();

    virtual void ConfigLoad(TNUXIniFile* AConfig);
    virtual void ConfigSave(TNUXIniFile* AConfig);
    virtual TPYXFormSizingHitTest GetSizingHitTest(Integer X, Integer Y);
    virtual void UpdateBorderIcons() {}
    // The extended style that the window is created with.
    DWORD CreationExStyle();
    virtual void PlacementChanged();
    void UpdateVisibilityState();
    void ReleaseDragger() { FDragger = nullptr; }
    // Descendants append their items to the context menu.
    virtual void PopulateContextMenu(TMenuItem* ARoot) {}
    // The placement commands, made on first use and built anew for every
    // context menu.
    TPYXFormToolBarPopup* FormMenu();
    void HideForm() { SetVisible(false); }
    void ShowForm();
    // Slides the window in or out over ATime ms (at once without per-pixel
    // mode or time).
    void RunShowHideAnimation(bool AShow, TPYXLayeredWindowAnimation AAnimation, Integer ATime);

    // Visible bodies: the bounds less the (scaled) shadow margins.
    TRect ActualMagnetRectOffsets();
    TRect ActualMagnetRect();
    TRect ActualMagnetClientRect();
    TRect ActualMagnetContentRect();

    TPYXFormAlphaBlendAnimation* AlphaBlendAnimation();
    Integer CaptionAreaHeight() const { return FCaptionAreaHeight; }
    void SetCaptionAreaHeight(Integer AValue) { FCaptionAreaHeight = AValue; }
    const std::vector<TPYXForm*>& Children() const { return FChildren; }
    bool Designing() { return false; }
    IPYXFormDragger* Dragger() const { return FDragger.Get(); }
    bool IsCustomForm() const { return FIsCustomForm; }
    void SetIsCustomForm(bool AValue) { FIsCustomForm = AValue; }
    bool InitialVisible() const { return !FIsCustomForm || FInitialVisible; }
    void SetInitialVisible(bool AValue) { FInitialVisible = AValue; }
    const TRect& MagnetRectOffsets() const { return FMagnetRectOffsets; }
    void SetMagnetRectOffsets(const TRect& AValue);
    TPYXForm* MasterForm() const { return FMasterForm; }
    void SetMasterForm(TPYXForm* AValue);
    TPYXFormPlacement* Placement() const { return FPlacement; }
    bool RealVisible();
    TPYXFormSizeTypes SizeType();
    void SetSizeType(TPYXFormSizeTypes AValue);
    Integer SizingHitTestAreaWidth() const { return FSizingHitTestAreaWidth; }
    void SetSizingHitTestAreaWidth(Integer AValue) { FSizingHitTestAreaWidth = std::max(AValue, 0); }
    bool SkinLoading() const { return FSkinLoading; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue) override;
    bool IsVisibleChanging() const { return FVisibleChanging; }
    // Hooks run last added first.
    void HookAdd(const TPYXFormHook& AHook) { FWndProcHooks.insert(FWndProcHooks.begin(), AHook); }

    // While a skin loads, what the form is told is dropped: the load ends
    // with one invalidation of the whole content.
    void Invalidate(const TRect& R, bool AUpdateNow) override;
    using TPYXLayeredWindow::Invalidate;
    void WndProc(TMessage& Message) override;
    void SetParent(TWinControl* AParent) override;
    bool ShouldStayOnTop() override;

protected:
    virtual bool CalculateRealVisible();
    virtual TPYXFormPlacement* CreatePlacement();
    virtual bool CreateDragger(Integer X, Integer Y, TComPtr<IPYXFormDragger>& ADragger);
    virtual void VisibleChanged() { UpdateVisibilityState(); }
    // Tells the form's hooks (codes 9 and 10) around every dock and float.
    virtual void DoDock(TWinControl* NewDockSite, TRect& ARect);

    void BeforeCreate() override;
    void AlphaBlendValueChanged() override;
    TRect GetContentRect() override;
    bool CanUpdateLayer() override;
    void CreateParams(TCreateParams& Params) override;
    void PaintWindow(HDC DC) override;
    // False while the paint leaves a part of the layer alone: the part a
    // master covers, what lies outside a maximized form's body.
    bool PaintsWholeLayer();
    void DestroyWindowHandle() override;
    void ScaleForCurrentDpi() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;

private:
    void ApplyRealVisible(bool AValue);
    void EngineNotification(TMessage& Message);
    bool ProcessHooks(TMessage& Message, bool ABefore);

    TPYXFormAlphaBlendAnimation* FAlphaBlendAnimation = nullptr;
    Integer FCaptionAreaHeight = 0;
    TPYXFormToolBarPopup* FFormMenu = nullptr;
    std::vector<TPYXForm*> FChildren;
    TComPtr<IPYXFormDragger> FDragger;
    bool FInitialVisible = true;
    bool FIsCustomForm = false;
    TRect FMagnetRectOffsets;
    TPYXForm* FMasterForm = nullptr;
    TPYXFormPlacement* FPlacement = nullptr;
    TPYXFormSizeTypes FSizeType{fstWidth, fstHeight};
    Integer FSizingHitTestAreaWidth = 5;
    bool FSkinLoading = false;
    Integer FSystemBorderSize = 0;
    bool FVisible = false;
    bool FVisibleChanging = false;
    std::vector<TPYXFormHook> FWndProcHooks;
};

// A drag of a form from its mouse-down to its mouse-up. Over a screen edge
// that the form supports the drop image previews the toolbar strip; over
// another form's dock site that site is highlighted. The drop happens when
// the last reference goes.
class TPYXFormCustomDragger : public TInterfacedObject, public virtual IPYXFormDragger {
    DECLARE_CLASS(TPYXFormCustomDragger, TInterfacedObject)
public:
    explicit TPYXFormCustomDragger(TPYXForm* AForm);
    ~TPYXFormCustomDragger() override;
    // Ends the drag: drops unless cancelled or never started.
    void BeforeDestruction() override;
    void DragCancel() override;
    void DragMoving() override;
    void DragStart(Integer X, Integer Y) override;

    bool Canceled() const { return FCanceled; }
    bool Dragging() const { return FDragging; }
    bool DraggingPresent() const { return FDraggingPresent; }
    TPYXDragImage* DragZone() const { return FDragZone; }
    TPYXForm* Form() const { return FForm; }
    IPYXDockSite* HighlightedDockSite() const { return FHighlightedDockSite.Get(); }
    const TRect& HighlightedDockSitePrevBounds() const { return FHighlightedDockSitePrevBounds; }
    const TRect& MagnetRectOffsets() const { return FMagnetRectOffsets; }
    TPYXFormPlacement* Placement() const;
    const TPoint& StartDragPoint() const { return FStartDragPoint; }

protected:
    // The preview for a drop at P (empty: none); highlights the dock site
    // under P.
    virtual TRect CalculateDropBounds(const TPoint& P);
    virtual TSize GetDragSize(const TPoint& P);
    virtual void Drop(const TPoint& P);
    virtual void DragMove(TPoint& P, const TPoint& PrevP);
    virtual void DragStarted() {}

    bool DetectToolbarZone(const TPoint& P, TPYXToolbarZone& AZone);
    // The dock site of the first other floating form under P (or of a form
    // docked in it there) that takes the dragged form.
    bool FindDockSite(const TPoint& P, TComPtr<IPYXDockSite>& ADockSite);
    void HighlightDockSite(IPYXDockSite* ADockSite);
    // A toolbar at an edge, else into a dock site; false when neither.
    bool DropOnTarget(const TPoint& P);

    bool FCanceled = false;
    bool FDragging = false;
    bool FDraggingPresent = false;
    TPYXDragImage* FDragZone = nullptr;
    TPYXForm* FForm;
    TComPtr<IPYXDockSite> FHighlightedDockSite;
    TRect FHighlightedDockSitePrevBounds;
    TRect FMagnetRectOffsets;
    TPoint FPrevMousePos;
    TPoint FStartDragPoint;
};

// Moves a floating form with the cursor, with magnets and its glued group.
class TPYXFormDragger : public TPYXFormCustomDragger {
    DECLARE_CLASS(TPYXFormDragger, TPYXFormCustomDragger)
public:
    explicit TPYXFormDragger(TPYXForm* AForm);
    ~TPYXFormDragger() override;
    TPYXGluedForms* GluedForms() const { return FGluedForms; }

protected:
    void DragMove(TPoint& P, const TPoint& PrevP) override;
    void DragStarted() override;

private:
    TPYXGluedForms* FGluedForms;
};

// Pulls a docked form out of its dock site: the form stays docked while the
// preview follows the cursor, and floats where it is dropped.
class TPYXFormDraggerDocked : public TPYXFormCustomDragger {
    DECLARE_CLASS(TPYXFormDraggerDocked, TPYXFormCustomDragger)
public:
    using TPYXFormCustomDragger::TPYXFormCustomDragger;

protected:
    TRect CalculateDropBounds(const TPoint& P) override;
    // The form's size at the DPI the skin takes on the monitor at P.
    TSize GetDragSize(const TPoint& P) override;
    void Drop(const TPoint& P) override;
};

// Brings back an auto-hidden toolbar: a small arrow at the screen edge under
// the cursor; a click (or something dragged onto it) shows the form.
class TPYXFloatArrow : public TCustomForm {
    DECLARE_CLASS(TPYXFloatArrow, TCustomForm)
public:
    explicit TPYXFloatArrow(TComponent* AOwner);
    ~TPYXFloatArrow() override;

    void ShowAtForm(TPYXForm* AForm);
    void Hide();
    void Click() override;

    TPYXForm* Form() const { return FForm; }
    TNUXSkinImageSetImage* Skin() const { return FSkin; }
    bool ArrowShown() const;
    const TNotifyEvent& OnDropToFloatArrow() const { return FOnDropToFloatArrow; }
    void SetOnDropToFloatArrow(const TNotifyEvent& AValue) { FOnDropToFloatArrow = AValue; }

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void PaintLayer();
    void TimerTick(TObject* Sender);
    void DropTargetDrop(TObject* Sender, TShiftState Shift, const TPoint& P, TNUXDropAction Action);
    void DropTargetEnter(TObject* Sender);

    TNUXDropTarget* FDropTarget;
    TPYXForm* FForm = nullptr;
    UInt64 FShowTime = 0;
    TNUXSkinImageSetImage* FSkin;
    TNUXTimer* FTimer;
    TNotifyEvent FOnDropToFloatArrow;
};

// While toolbar forms exist, watches the screen edges every 100 ms and shows
// the float arrow of a hidden toolbar whose edge the cursor is at.
class TPYXToolbarEdgeWatcher {
public:
    static void Join(TPYXForm* AForm);
    static void Leave(TPYXForm* AForm);
    // One look at the cursor (the timer's tick).
    static void Check();
    // Nil while no toolbar form is known or no arrow was needed yet.
    static TPYXFloatArrow* FloatArrow();
    static const std::vector<TPYXForm*>& Forms();
};

// The placement commands of a form's context menu.
class TPYXFormToolBarPopup : public TPYXPopupMenu {
    DECLARE_CLASS(TPYXFormToolBarPopup, TPYXPopupMenu)
public:
    explicit TPYXFormToolBarPopup(TComponent* AOwner) : TPYXPopupMenu(AOwner) {}
    // The items for the form, built anew.
    void BuildMenu();
    void Popup(Integer X, Integer Y) override;

    TPYXForm* Form() const { return FForm; }
    void SetForm(TPYXForm* AValue) { FForm = AValue; }

private:
    void ItemClick(TObject* Sender);

    TPYXForm* FForm = nullptr;
};
