#pragma once
// The tab control: one tab per sheet of the "Action" pin's tab-control
// service, laid out along one axis in a viewport that scrolls to key
// positions (animated over 200 ms), drawn in a z-order that puts the active
// tab on top, with frames and fonts by tab state. The control also offers
// "ScrollDown", "ScrollUp" and "Scrolling" to scroll buttons and bars.
#include <vector>

#include "Core/ORVO.Core.Messages.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "SkinEngine/Controls/PYX.Controls.Sliders.h"

// Registers TPYXTabControl for skin documents.
extern const TUnit PYXControlsTabControlUnit;

class TPYXTabControl;
class TPYXTabControlViewInfo;

DECLARE_ENUM(TPYXTabControlTabState, cbsHovered, cbsPlaying, cbsActive)
using TPYXTabControlTabStates = TSet<TPYXTabControlTabState>;
DECLARE_ENUM(TPYXTabControlTabVisiblity, tctbvHidden, tctbvPartiallyVisible, tctbvFullyVisible)
DECLARE_ENUM(TPYXTabControlTabsZOrder, tctzFromLeftAndRightToMain, tctzFromLeftToRight, tctzFromRightToLeft)
DECLARE_ENUM(TPYXTabControlChange, tccAnimation, tccBounds, tccLayout, tccState)
using TPYXTabControlChanges = TSet<TPYXTabControlChange>;
DECLARE_ENUM(TPYXTabControlDragDropTarget, tcdtOnTab, tcdtBeforeTab, tcdtAfterTab)

class TPYXTabControlTab;

// Where a dragged tab or dropped files would go, and the indicator that
// shows it (client coordinates; empty: none).
struct TPYXTabControlDragDropHitTestInfo {
    TRect Rect{};
    TPYXTabControlTab* Tab = nullptr;
    TPYXTabControlDragDropTarget Target = tcdtOnTab;
    bool operator==(const TPYXTabControlDragDropHitTestInfo&) const = default;
};

// One tab: its sheet and its bounds in layout coordinates (the content's
// origin, before the viewport's scroll).
class TPYXTabControlTab : public TNUXUnknownObject, public virtual INUXAnimateControl {
    DECLARE_CLASS(TPYXTabControlTab, TNUXUnknownObject)
public:
    TPYXTabControlTab(TPYXTabControl* ATabControl, TObject* ASheet) : FTabControl(ATabControl), FSheet(ASheet) {}
    // Its fade ends with it.
    void BeforeDestruction() override;

    // The size of one frame of the tab skin, grown by the auto-size rules.
    TSize MeasureSize();
    // Its fade while one runs, else its frame and caption.
    void Draw(TCanvas* ACanvas);
    // Its picture with its top-left corner at P.
    void DrawTo(TCanvas* ACanvas, const TPoint& P);
    void Invalidate() override;

    bool Active() const;
    TRect BoundsOnDisplay() const;
    UnicodeString Caption() const;
    UnicodeString Hint() const;
    Integer Index() const;
    TPYXTabControlTabStates State() const;
    TPYXTabControlTabVisiblity Visibility() const;

    const TRect& Bounds() const { return FBounds; }
    void SetBounds(const TRect& AValue) { FBounds = AValue; }
    TObject* Sheet() const { return FSheet; }

private:
    void DrawIn(TCanvas* ACanvas, const TRect& R);

    TPYXTabControl* FTabControl;
    TObject* FSheet;
    TRect FBounds{};
};

// Ascending positions the viewport snaps to.
class TPYXTabControlKeyPositions {
public:
    // Ignored when present.
    void Add(Integer AValue);
    // The index with the smallest distance, the lower one on a tie; -1
    // without keys.
    Integer GetNearest(Integer AValue) const;
    void Clear() { FItems.clear(); }
    Integer Count() const { return Integer(FItems.size()); }
    Integer operator[](Integer AIndex) const { return FItems.at(size_t(AIndex)); }
    const std::vector<Integer>& Items() const { return FItems; }
    std::vector<Integer>& Items() { return FItems; }

private:
    std::vector<Integer> FItems;
};

class TPYXTabControlOptions : public TPYXFonts {
    DECLARE_CLASS(TPYXTabControlOptions, TPYXFonts)
public:
    explicit TPYXTabControlOptions(TPYXTabControl* AOwner);
    ~TPYXTabControlOptions() override;

    TPYXFont* GetFontForState(TPYXTabControlTabStates AState);
    Integer GetSkinFrameIndex(TPYXTabControlTabStates AState) const;

    static constexpr Integer FontCount = 8;
    TPYXFont* FontAt(Integer AIndex) { return GetFont(AIndex); }
    void SetFontAt(Integer AIndex, TPYXFont* AValue) { SetFont(AIndex, AValue); }

    bool AutoAlignTabs() const { return FAutoAlignTabs; }
    void SetAutoAlignTabs(bool AValue) { FAutoAlignTabs = AValue; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue);
    Integer AutoSizeMaxWidth() const { return FAutoSizeMaxWidth; }
    // Negative becomes 0.
    void SetAutoSizeMaxWidth(Integer AValue);
    bool FillTheWidth() const { return FFillTheWidth; }
    void SetFillTheWidth(bool AValue);
    Integer IndentBetweenTabs() const { return FIndentBetweenTabs; }
    void SetIndentBetweenTabs(Integer AValue);
    bool ShowPartiallyVisibleTabs() const { return FShowPartiallyVisibleTabs; }
    void SetShowPartiallyVisibleTabs(bool AValue);
    TPYXTexture* Skin() const { return FSkin; }
    void SetSkin(TPYXTexture* AValue) { FSkin->Assign(AValue); }
    TPYXSkinFillMode SkinFillMode() const { return FSkinFillMode; }
    void SetSkinFillMode(TPYXSkinFillMode AValue);
    TAlignment TextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment AValue);
    TNUXRect* TextOffsets() const { return FTextOffsets; }
    void SetTextOffsets(TNUXRect* AValue) { FTextOffsets->Assign(AValue); }
    TNUXRect* TextOffsetsActive() const { return FTextOffsetsActive; }
    void SetTextOffsetsActive(TNUXRect* AValue) { FTextOffsetsActive->Assign(AValue); }
    TPYXTabControlTabsZOrder ZOrderSorting() const { return FZOrderSorting; }
    void SetZOrderSorting(TPYXTabControlTabsZOrder AValue);

private:
    void Remeasure(TObject* = nullptr);
    void Refresh();

    TPYXTabControl* FTabControl;
    bool FAutoAlignTabs = true;
    bool FAutoSize = false;
    Integer FAutoSizeMaxWidth = 0;
    bool FFillTheWidth = false;
    Integer FIndentBetweenTabs = 0;
    bool FShowPartiallyVisibleTabs = false;
    TPYXTexture* FSkin;
    TPYXSkinFillMode FSkinFillMode = pfmOverlay;
    TAlignment FTextAlignment = taCenter;
    TNUXRect* FTextOffsets;
    TNUXRect* FTextOffsetsActive;
    TPYXTabControlTabsZOrder FZOrderSorting = tctzFromLeftAndRightToMain;
};

// Where the tabs lie, which part of them the viewport shows and in which
// order they are drawn.
class TPYXTabControlViewInfo : public TObject {
    DECLARE_CLASS(TPYXTabControlViewInfo, TObject)
public:
    explicit TPYXTabControlViewInfo(TPYXTabControl* ATabControl) : FTabControl(ATabControl) {}
    ~TPYXTabControlViewInfo() override { ClearTabs(); }

    // The viewport inside the client rectangle R.
    void Calculate(const TRect& R);
    void CalculateLayout();
    void CalculateZOrder();
    void Draw(TCanvas* ACanvas);
    // P in client coordinates; the tab skin's own test when ASkinHitTest.
    bool HitTest(const TPoint& P, TPYXTabControlTab*& ATab, bool ASkinHitTest = true);

    TPYXTabControlTab* AddTab(TObject* ASheet);
    // -1 when the sheet has no tab.
    Integer FindTab(TObject* ASheet) const;
    TPYXTabControlTab* FindTabEx(TObject* ASheet) const;
    void MoveTab(Integer AFrom, Integer ATo);
    void RemoveTab(TObject* ASheet);
    void ClearTabs();
    // Drawn and hit: fully visible, or partly while scrolling or when asked.
    bool IsTabDrawable(const TPYXTabControlTab* ATab) const;
    // A dragged tab goes before a tab on its left, after one on its right.
    void CalculateDragInfo(const TPoint& P, TPYXTabControlDragDropHitTestInfo& AInfo);
    // Files go onto the tab's middle fifths, else before or after it.
    void CalculateDropInfo(const TPoint& P, TPYXTabControlDragDropHitTestInfo& AInfo);
    void CalculateDragDropIndicator(TPYXTabControlDragDropHitTestInfo& AInfo);
    // The strip at the viewport's start or end that scrolls while dragging.
    TRect GetAutoScrollRect(bool ANext) const;

    // The union of the first and the last tab.
    TRect ContentRect() const;
    Integer ContentExtent() const;
    Integer ViewportExtent() const;
    const TRect& ContentOffsets() const { return FContentOffsets; }
    TPYXTabControlKeyPositions& KeyPositions() { return FKeyPositions; }
    const std::vector<TPYXTabControlTab*>& Tabs() const { return FTabs; }
    const std::vector<TPYXTabControlTab*>& TabsZOrder() const { return FTabsZOrder; }
    bool Vertical() const { return FVertical; }
    void SetVertical(bool AValue) { FVertical = AValue; }
    Integer ViewportPosition() const { return FViewportPosition; }
    // The key a move from the current position to AValue ends on: the
    // nearest one, or the next one on in the move's direction.
    Integer SnapPosition(Integer AValue) const;
    // Snapped unless a scroll animation runs.
    void SetViewportPosition(Integer AValue);
    // Stored as it is.
    void SetViewportPositionUnsnapped(Integer AValue);
    // In client coordinates.
    TRect ViewportRect() const;
    // In layout coordinates.
    TRect ViewportRectAbsolute() const;
    const TSize& ViewportSize() const { return FViewportSize; }

    // Along the layout axis.
    Integer Start(const TRect& R) const { return FVertical ? R.Top : R.Left; }
    Integer Finish(const TRect& R) const { return FVertical ? R.Bottom : R.Right; }

private:
    TPYXTabControl* FTabControl;
    TRect FContentOffsets{};
    TPYXTabControlKeyPositions FKeyPositions;
    std::vector<TPYXTabControlTab*> FTabs;
    std::vector<TPYXTabControlTab*> FTabsZOrder;
    bool FVertical = false;
    Integer FViewportPosition = 0;
    TSize FViewportSize{};
};

// The viewport's scroll towards a target over 200 ms, ticked every 10 ms.
class TPYXTabControlAnimationController : public TObject {
    DECLARE_CLASS(TPYXTabControlAnimationController, TObject)
public:
    explicit TPYXTabControlAnimationController(TPYXTabControl* ATabControl) : FTabControl(ATabControl) {}
    ~TPYXTabControlAnimationController() override { Free(FTimer); }

    bool Active() const { return FTimer != nullptr; }
    Integer CalculateViewportPosition() const;
    void Start(Integer ATargetValue);
    // Finishes a running scroll at once.
    void Stop();
    void Lock();
    void Unlock() { --FLockCount; }

private:
    void Finish();
    void TimerTick(TObject*);

    TPYXTabControl* FTabControl;
    Integer FLockCount = 0;
    UInt64 FStartTime = 0;
    UInt64 FTargetTime = 0;
    Integer FStartValue = 0;
    Integer FTargetValue = 0;
    TNUXTimer* FTimer = nullptr;
};

class TPYXTabControlBindings : public TPYXBindings {
    DECLARE_CLASS(TPYXTabControlBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;
    void FreeCachedServices() override;
    // Rebuilds the tabs from the "Action" pin's sheets.
    void ServicesInitialize() override;
    TPYXTabControl* Owner() const;
};

class TPYXTabControl : public TPYXControl,
                       public virtual IPYXHandlersMouseDblClick,
                       public virtual IPYXBindingClientTabControl,
                       public virtual IPYXDropTarget,
                       public virtual IORVOMessageHook {
    DECLARE_CLASS(TPYXTabControl, TPYXControl)
public:
    explicit TPYXTabControl(TComponent* AOwner);
    ~TPYXTabControl() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;
    // IPYXBindingProvider is answered by the control's own provider.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    void BoundsChanged() override;
    // The tab skin and fonts follow the control's scale.
    void ScaleFactorChanged() override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void GetHint(UnicodeString& AHint) override;
    void DrawBackground(TCanvas* ACanvas) override;
    void DrawContent(TCanvas* ACanvas) override;
    void DrawCover(TCanvas* ACanvas) override;
    void LocalizationChanged() override;
    bool HasContextMenu(TMouseButton AButton) override;
    TComponent* GetPopupMenuComponent(const TPoint& P) override;
    TMouseButtons MouseGetSupportedButtons() override { return {mbLeft, mbRight, mbMiddle}; }
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseLeave() override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseWheel(TShiftState AShift, bool AUp) override;
    bool MouseWheelSupported() override { return true; }
    void MouseDblClick(TMouseButton AButton) override;
    // A finger pans the tabs along the layout axis, unsnapped until it lifts.
    void GetGestureInfo(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions) override;
    void Gesture(const TGestureEventInfo& AEventInfo) override;
    bool Touching() const { return FTouching; }

    // The service's notifications.
    void SheetAdded(TObject* ASheet) override;
    void SheetChanged(TObject* ASheet) override;
    void SheetFocused(TObject* ASheet) override;
    void SheetMoved(TObject* ASheet, Integer ANewIndex) override;
    void SheetRemoved(TObject* ASheet) override;
    // After a skin load the active tab comes into view.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    // Files dragged over the control, at client points: accepted when the
    // target tab's sheet takes them; the drop goes to that tab's sheet or to
    // a new sheet beside it, named by the dragged playlist's "Name".
    void DragEnter(TNUXDropTarget* ASource) override;
    void DragOver(TNUXDropTarget* ASource, TShiftState AShift, bool& AAccept, TNUXDropAction& AAction,
                  const TPoint& P) override;
    void DragLeave(TNUXDropTarget*) override { EndDrag(); }
    void DragDrop(TNUXDropTarget* ASource, const TPoint& P) override;
    // The drop itself, once the files and caption are read out of the data.
    void DropFiles(const TPoint& P, TStrings* AFiles, const UnicodeString& ACaption);
    bool Dragging() const { return FDragging; }
    const TPYXTabControlDragDropHitTestInfo& DragDropInfo() const { return FDragDropInfo; }
    TPYXTabControlTab* DragStartTab() const { return FDragStartTab; }

    using TPYXControl::Changed;
    void Changed(TPYXTabControlChanges AChanges);
    // Bounds and layout again, without an animated scroll.
    void FullRefresh();
    void MakeVisible(TPYXTabControlTab* ATab);
    void MakeVisibleNoAnimation(TPYXTabControlTab* ATab);
    // One key position forward or back.
    void Scroll(bool AForward);
    // The tab under a client point, or nil.
    TPYXTabControlTab* GetTabAtPos(const TPoint& P);

    bool IsUpdating() const { return FUpdateLockCount > 0; }
    TPYXTabControlAnimationController* AnimationController() const { return FAnimationController; }
    TPYXBindingProvider* Provider() const { return FBindingProvider; }
    IPYXBindingServiceTabControl* Service() const { return FService.Get(); }
    void SetService(IPYXBindingServiceTabControl* AValue) { FService = AValue; }
    TPYXTabControlViewInfo* ViewInfo() const { return FViewInfo; }
    TPYXTabControlTab* TabActive() const { return FTabActive; }
    void SetTabActive(TPYXTabControlTab* AValue);
    TPYXTabControlTab* TabHot() const { return FTabHot; }
    // The tab that was hot fades to its new picture over 200 ms.
    void SetTabHot(TPYXTabControlTab* AValue);
    TPYXTabControlTab* TabPlaying() const { return FTabPlaying; }
    void SetTabPlaying(TPYXTabControlTab* AValue);
    // The tab is going: no reference to it stays.
    void ForgetTab(TPYXTabControlTab* ATab);

    TNUXResourceColor* DragDropIndicator() const { return FDragDropIndicator; }
    void SetDragDropIndicator(TNUXResourceColor* AValue) { FDragDropIndicator->Assign(AValue); }
    TNUXResourceColor* DragDropIndicatorBorder() const { return FDragDropIndicatorBorder; }
    void SetDragDropIndicatorBorder(TNUXResourceColor* AValue) { FDragDropIndicatorBorder->Assign(AValue); }
    bool AllowFading() const { return FAllowFading; }
    void SetAllowFading(bool AValue) { FAllowFading = AValue; }
    Integer SkinDrawingIndex() const { return FSkinDrawingIndex; }
    void SetSkinDrawingIndex(Integer AValue);
    TNUXRect* TabsOffset() const { return FTabsOffset; }
    void SetTabsOffset(TNUXRect* AValue) { FTabsOffset->Assign(AValue); }
    TPYXTabControlOptions* TabsOptions() const { return FTabsOptions; }
    bool VerticalLayout() const { return FViewInfo->Vertical(); }
    void SetVerticalLayout(bool AValue);

protected:
    TPYXBindings* CreateBindings() override { return New<TPYXTabControlBindings>(this); }
    void RegisterPins() override;

private:
    void TabsOffsetChanged(TObject*) { FullRefresh(); }
    // The sheet's tab activates, or closes with the middle button.
    void ActivateOrClose(TPYXTabControlTab* ATab, bool AClose);
    void StartDrag();
    void EndDrag();
    void UpdateDragDropInfo(const TPoint& P);
    void AutoScrollTimerTick(TObject*);
    void AutoActivateTimerTick(TObject*);

    TPYXTabControlAnimationController* FAnimationController;
    bool FAllowFading = true;
    TNUXTimer* FAutoActivateTimer = nullptr;
    TNUXTimer* FAutoScrollTimer = nullptr;
    TPYXBindingProvider* FBindingProvider = nullptr;
    TPYXTabControlChanges FChanges;
    TPoint FDragCapturePoint{};
    TNUXResourceColor* FDragDropIndicator;
    TNUXResourceColor* FDragDropIndicatorBorder;
    TPYXTabControlDragDropHitTestInfo FDragDropInfo;
    bool FDragging = false;
    TPYXTabControlTab* FDragStartTab = nullptr;
    TPoint FDropOverPoint{};
    Integer FSkinDrawingIndex = 0;
    TPYXTabControlTab* FTabActive = nullptr;
    TPYXTabControlTab* FTabHot = nullptr;
    TPYXTabControlTab* FTabPlaying = nullptr;
    TPoint FTapLocation{};
    bool FTouching = false;
    Integer FUpdateLockCount = 0;
    // Before the offsets and options, whose changes reach it.
    TPYXTabControlViewInfo* FViewInfo;
    TNUXRect* FTabsOffset;
    TPYXTabControlOptions* FTabsOptions;
    TComPtr<IPYXBindingServiceTabControl> FService;
};
