#pragma once
// The skin's playlist tabs: one tab per playlist of the controller, in its
// order, as a horizontal or vertical strip. The active and the playing
// playlist and the tab under the mouse have their own fonts and frames.
// When the tabs do not fit, the strip scrolls by whole tabs with a short
// animation. Tabs are clicked, wheeled and panned, dragged to new places,
// and take files dropped onto or between them.
#include <array>

#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"
#include "version3/SkinEngine/PYX.Scene.Surface.h"

namespace v3 {

class TNUXTimer;
class TPYXPlaylistTabs;
class TPYXPlaylistTabsOptions;
class TPYXPlaylistTabsViewInfo;

// A tab's state bits.
inline constexpr Byte ptsHot = 1, ptsPlaying = 2, ptsActive = 4;
// Where a drop goes against its target tab.
inline constexpr Byte ptdInto = 0, ptdBefore = 1, ptdAfter = 2;

inline constexpr char16_t PYXPinScrolling[] = u"Scrolling";
inline constexpr char16_t PYXPinScrollDown[] = u"ScrollDown";
inline constexpr char16_t PYXPinScrollUp[] = u"ScrollUp";
inline constexpr char16_t PYXPinSkinDrawingState[] = u"SkinDrawingState";

DECLARE_ENUM(TPYXPlaylistTabsTabsZOrder, tctzFromLeftAndRightToMain, tctzFromLeftToRight, tctzFromRightToLeft)

// A part of the control.
class TPYXPlaylistTabsPersistent : public TPersistent {
    DECLARE_CLASS(TPYXPlaylistTabsPersistent, TPersistent)
public:
    explicit TPYXPlaylistTabsPersistent(TPYXPlaylistTabs* ATabs) : FTabs(ATabs) {}
    TPYXPlaylistTabs* Tabs() const { return FTabs; }
    TPYXPlaylistTabsOptions* Options() const;

private:
    TPYXPlaylistTabs* FTabs;
};

// How the tabs look: four fonts by state, one texture whose frame is a
// tab's size, the text's place and the stacking of overlapping tabs.
class TPYXPlaylistTabsOptions : public TPYXPlaylistTabsPersistent {
    DECLARE_CLASS(TPYXPlaylistTabsOptions, TPYXPlaylistTabsPersistent)
public:
    explicit TPYXPlaylistTabsOptions(TPYXPlaylistTabs* ATabs);
    ~TPYXPlaylistTabsOptions() override;

    TPYXFont* Font() const { return FFonts[0]; }
    void SetFont(TPYXFont* AValue) { FFonts[0]->Assign(AValue); }
    TPYXFont* FontActive() const { return FFonts[1]; }
    void SetFontActive(TPYXFont* AValue) { FFonts[1]->Assign(AValue); }
    TPYXFont* FontPlaying() const { return FFonts[2]; }
    void SetFontPlaying(TPYXFont* AValue) { FFonts[2]->Assign(AValue); }
    TPYXFont* FontPlayingActive() const { return FFonts[3]; }
    void SetFontPlayingActive(TPYXFont* AValue) { FFonts[3]->Assign(AValue); }
    // Negative values overlap the tabs.
    Integer IndentBetweenTabs() const { return FIndentBetweenTabs; }
    void SetIndentBetweenTabs(Integer AValue);
    // Frames: 0 normal, 1 active, 2 hot, 3 hot and active.
    TNUXSkinImage* Skin() const { return FSkin; }
    TAlignment TextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment AValue);
    const TRect& TextOffsets() const { return FTextOffsets; }
    void SetTextOffsets(const TRect& AValue);
    const TRect& TextOffsetsActive() const { return FTextOffsetsActive; }
    void SetTextOffsetsActive(const TRect& AValue);
    TPYXPlaylistTabsTabsZOrder ZOrderSorting() const { return FZOrderSorting; }
    void SetZOrderSorting(TPYXPlaylistTabsTabsZOrder AValue);

    TPYXFont* GetFont(Byte AState) const;
    // The hot frames only where the texture has them.
    Integer GetSkinFrame(Byte AState) const;

private:
    void FontChanged(TObject*);
    void SkinChanged(TObject*);

    std::array<TPYXFont*, 4> FFonts{};
    Integer FIndentBetweenTabs = 0;
    TNUXSkinImage* FSkin;
    TAlignment FTextAlignment = taCenter;
    TRect FTextOffsets{};
    TRect FTextOffsetsActive{};
    TPYXPlaylistTabsTabsZOrder FZOrderSorting = tctzFromLeftAndRightToMain;
};

// One tab; Bounds in strip coordinates.
class TPYXPlaylistTabsTabButton : public TObject {
    DECLARE_CLASS(TPYXPlaylistTabsTabButton, TObject)
public:
    TPYXPlaylistTabsTabButton(TPYXPlaylistTabsViewInfo* AViewInfo, TORVOPlaylistStorage* AStorage)
        : FViewInfo(AViewInfo), FStorage(AStorage)
    {
    }

    TPYXPlaylistTabsViewInfo* ViewInfo() const { return FViewInfo; }
    TORVOPlaylistStorage* Storage() const { return FStorage; }
    TRect Bounds{};

    Byte State() const;
    Integer Index() const;
    bool IsFullyVisible() const;
    // The playlist's name, after "*" when it is read-only.
    UnicodeString Caption() const;
    // In strip coordinates.
    void Draw(TCanvas* ACanvas);
    // The name (" [Locked]" when read-only), then the playlist's statistics.
    void GetHint(UnicodeString& AText) const;

private:
    TPYXPlaylistTabsViewInfo* FViewInfo;
    TORVOPlaylistStorage* FStorage;
};

class TPYXPlaylistTabsTabButtonList : public TNUXObjectList {
    DECLARE_CLASS(TPYXPlaylistTabsTabButtonList, TNUXObjectList)
public:
    explicit TPYXPlaylistTabsTabButtonList(bool AOwnsObjects) : TNUXObjectList(AOwnsObjects) {}

    TPYXPlaylistTabsTabButton* Add(TPYXPlaylistTabsViewInfo* AViewInfo, TORVOPlaylistStorage* AStorage);
    // The last button of AStorage, -1 when none.
    Integer IndexOf(TORVOPlaylistStorage* AStorage) const;
    using TNUXObjectList::IndexOf;
    using TNUXObjectList::Add;
    void RemoveAll(TORVOPlaylistStorage* AStorage);
    TPYXPlaylistTabsTabButton* GetItem(Integer AIndex) const
    {
        return static_cast<TPYXPlaylistTabsTabButton*>(TNUXObjectList::GetItem(AIndex));
    }
    TPYXPlaylistTabsTabButton* First() const { return Count() ? GetItem(0) : nullptr; }
    TPYXPlaylistTabsTabButton* Last() const { return Count() ? GetItem(Count() - 1) : nullptr; }
};

// Where something dragged over the strip would go: the indicator (client
// coordinates), the target tab and the position against it.
struct TPYXPlaylistTabsDropInfo {
    TRect Rect{};
    TPYXPlaylistTabsTabButton* Button = nullptr;
    Byte Position = ptdInto;

    bool operator==(const TPYXPlaylistTabsDropInfo&) const = default;
};

// The tabs' geometry, stacking order and scroll offset. Lengths along the
// layout axis: X for a horizontal strip, Y for a vertical one.
class TPYXPlaylistTabsViewInfo : public TPYXPlaylistTabsPersistent {
    DECLARE_CLASS(TPYXPlaylistTabsViewInfo, TPYXPlaylistTabsPersistent)
public:
    explicit TPYXPlaylistTabsViewInfo(TPYXPlaylistTabs* ATabs);
    ~TPYXPlaylistTabsViewInfo() override;

    // The 10-pixel band at the strip's start (0) or end (1).
    virtual void GetScrollButtonRect(Integer AIndex, TRect& ARect);
    // The smallest first index that shows tab AIndex whole.
    virtual Integer GetFirstIndexToShow(Integer AIndex);
    virtual Integer GetLastFullyVisibleIndex(Integer AFirstIndex);
    virtual void GetDropIndicatorRect(const TPYXPlaylistTabsDropInfo& ADropInfo, TRect& ARect);
    // APoint in client coordinates.
    virtual void HitTestDragSort(const TPoint& APoint, TPYXPlaylistTabsDropInfo& ADropInfo);
    virtual void HitTestFileDrop(const TPoint& APoint, TPYXPlaylistTabsDropInfo& ADropInfo);
    virtual void CalculateLayout();
    virtual void CalculateZOrder();

    const TRect& ClientRect() const { return FClientRect; }
    // Less the control's TabsOffset.
    void SetClientRect(const TRect& ARect);
    TPYXPlaylistTabsTabButtonList* Buttons() const { return FButtons; }
    TPYXPlaylistTabsTabButtonList* ZOrderedButtons() const { return FZOrderedButtons; }
    bool VerticalLayout() const { return FVerticalLayout; }
    void SetVerticalLayout(bool AValue) { FVerticalLayout = AValue; }
    const TPoint& ScrollOffset() const { return FScrollOffset; }
    void SetScrollOffset(const TPoint& APoint);

    void Draw(TCanvas* ACanvas, bool AOnlyFullyVisible);
    // With the texture's hit test, so that transparent corners fall through.
    bool HitTest(const TPoint& APoint, TPYXPlaylistTabsTabButton*& AButton);
    bool FindButton(const TPoint& APoint, TPYXPlaylistTabsTabButton*& AButton, bool ATextureHitTest);
    TPoint ClientToStrip(const TPoint& APoint) const;
    TRect StripToClient(const TRect& ARect) const;
    bool IsFullyVisible(const TRect& ABounds) const;
    Integer GetMaxFirstIndex();

    // Along the layout axis.
    Integer AxisStart(const TRect& R) const { return FVerticalLayout ? R.Top : R.Left; }
    Integer AxisEnd(const TRect& R) const { return FVerticalLayout ? R.Bottom : R.Right; }

private:
    // The 6-pixel bar across R at the axis coordinate AEdge.
    TRect EdgeBar(const TRect& R, Integer AEdge) const;

    TRect FClientRect{};
    TPYXPlaylistTabsTabButtonList* FButtons;
    bool FVerticalLayout = false;
    TPoint FScrollOffset{};
    TPYXPlaylistTabsTabButtonList* FZOrderedButtons;
};

// Scrolls the strip to a new first tab in ten steps of 10 ms.
class TPYXPlaylistTabsAnimationController : public TPYXPlaylistTabsPersistent {
    DECLARE_CLASS(TPYXPlaylistTabsAnimationController, TPYXPlaylistTabsPersistent)
public:
    using TPYXPlaylistTabsPersistent::TPYXPlaylistTabsPersistent;
    ~TPYXPlaylistTabsAnimationController() override;

    // A new target while animating starts ten steps from where the strip is.
    void AnimateTo(Integer AIndex);
    void Finish();
    bool IsAnimating() const { return FTimer != nullptr; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    // What must not animate runs between these two.
    void SaveAndDisable(bool& AOld);
    Single Position() const { return FPosition; }

private:
    void Tick(TObject*);
    Integer TabStart(Integer AIndex) const;

    Integer FStepsLeft = 0;
    Single FStep = 0;
    Single FPosition = 0;
    bool FEnabled = false;
    Integer FTargetIndex = -1;
    TNUXTimer* FTimer = nullptr;
};

// "SkinDrawingState" beside the base pins.
class TPYXPlaylistTabsBindings : public TPYXControlBindings {
    DECLARE_CLASS(TPYXPlaylistTabsBindings, TPYXControlBindings)
public:
    using TPYXControlBindings::TPYXControlBindings;

protected:
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
    void EnumPins(TNUXStringList* APins) override;
};

class TPYXPlaylistTabsService : public TPYXBindingProviderCustomService {
    DECLARE_CLASS(TPYXPlaylistTabsService, TPYXBindingProviderCustomService)
public:
    explicit TPYXPlaylistTabsService(TPYXPlaylistTabs* ATabs);
    TPYXPlaylistTabs* Tabs() const;
};

// "ScrollDown" (direction 0) and "ScrollUp" (1): one tab back or forward.
class TPYXPlaylistTabsServiceAction : public TPYXPlaylistTabsService,
                                      public virtual IPYXBindingServiceHint,
                                      public virtual IPYXBindingServiceActionAccessibility,
                                      public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXPlaylistTabsServiceAction, TPYXPlaylistTabsService)
public:
    TPYXPlaylistTabsServiceAction(TPYXPlaylistTabs* ATabs, Integer ADirection)
        : TPYXPlaylistTabsService(ATabs), FDirection(ADirection)
    {
    }
    void Execute() override;
    // "Actions", "Tabs." + the pin.
    UnicodeString GetHint() override;
    bool IsAccessible() override;

private:
    Integer FDirection;
};

// "Scrolling": the first shown tab as a scroll position.
class TPYXPlaylistTabsServiceScrolling : public TPYXPlaylistTabsService,
                                         public virtual IPYXBindingServiceActionScroll {
    DECLARE_CLASS(TPYXPlaylistTabsServiceScrolling, TPYXPlaylistTabsService)
public:
    using TPYXPlaylistTabsService::TPYXPlaylistTabsService;
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize, Integer& ALineSize,
                       Integer& APosition) override;
    // Without animation.
    void ScrollInfoSet(Integer APosition) override;
};

class TPYXPlaylistTabs : public TPYXControl,
                         public virtual IORVOPlaylistControllerListener,
                         public virtual IORVOPlaylistStorageContainerListener,
                         public virtual IORVOMessageHook,
                         public virtual IPYXBindingProvider,
                         public virtual IPYXDropTarget {
    DECLARE_CLASS(TPYXPlaylistTabs, TPYXControl)
public:
    explicit TPYXPlaylistTabs(TComponent* AOwner);
    void BeforeDestruction() override;
    ~TPYXPlaylistTabs() override;

    // Pending change bits.
    static constexpr Byte ScrollPositionChange = 1, BoundsChange = 2, ButtonsChange = 4, StatesChange = 8;

    void BeginUpdate() { ++FUpdateLockCount; }
    void EndUpdate();
    void Changed(Byte AChanges);
    using TPYXControl::Changed;
    // Without animation: the client rectangle and the tabs' places anew.
    void FullRelayout();
    // Clamped to the tabs; a new index animates there.
    void SetFirstVisibleIndex(Integer AIndex);
    // 0 one tab back, 1 one forward.
    void ScrollStep(Integer ADirection);
    // A tab before the first shown one comes first, one after it last.
    void MakeTabVisible(TPYXPlaylistTabsTabButton* AButton);
    void UpdateScrollOffset();
    // Nil unless the point (client coordinates) is in the strip.
    TPYXPlaylistTabsTabButton* ButtonAt(const TPoint& APoint);
    TPYXPlaylistTabsTabButton* ButtonAtCursor();

    TPYXPlaylistTabsViewInfo* ViewInfo() const { return FViewInfo; }
    TPYXPlaylistTabsAnimationController* AnimationController() const { return FAnimationController; }
    TPYXBindingProvider* Provider() const { return FProvider; }
    Integer FirstVisibleIndex() const { return FFirstVisibleIndex; }
    TPYXPlaylistTabsTabButton* ActiveButton() const { return FActiveButton; }
    TPYXPlaylistTabsTabButton* HotButton() const { return FHotButton; }
    TPYXPlaylistTabsTabButton* PlayingButton() const { return FPlayingButton; }
    TPYXPlaylistTabsTabButton* PressedButton() const { return FPressedButton; }
    const TPYXPlaylistTabsDropInfo& DropInfo() const { return FDropInfo; }
    bool IsDragSorting() const { return FIsDragSorting; }
    bool IsPanning() const { return FIsPanning; }
    Integer SkinDrawingState() const { return FSkinDrawingState; }
    void SetSkinDrawingState(Integer AValue);

    TColor DragDropIndicator() const { return FDragDropIndicator; }
    void SetDragDropIndicator(TColor AValue) { FDragDropIndicator = AValue; }
    TColor DragDropIndicatorBorder() const { return FDragDropIndicatorBorder; }
    void SetDragDropIndicatorBorder(TColor AValue) { FDragDropIndicatorBorder = AValue; }
    const TRect& TabsOffset() const { return FTabsOffset; }
    void SetTabsOffset(const TRect& AValue);
    TPYXPlaylistTabsOptions* TabsOptions() const { return FTabsOptions; }
    bool VerticalLayout() const { return FViewInfo->VerticalLayout(); }
    void SetVerticalLayout(bool AValue);

    // Interaction.
    void CalculateDropInfo(const TPoint& APoint);
    void ResetDragState();
    void StartDragScrollTimer();
    void DragScrollTick(TObject* = nullptr);
    void ActivateButton(TPYXPlaylistTabsTabButton* AButton);
    void CloseButton(TPYXPlaylistTabsTabButton* AButton);
    void CreatePlaylistByDialog();
    // After a pan: the first tab meeting the strip, or the next one when
    // less than half of it is inside.
    Integer NearestFirstIndex();

    // IORVOPlaylistControllerListener
    void ControllerChanged(Integer AChanges) override;
    // IORVOPlaylistStorageContainerListener
    void StorageAdded(TORVOPlaylistStorage* AStorage) override;
    void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistChanges AChanges, Integer AReserved) override;
    void StoragePositionChanged(TORVOPlaylistStorage* AStorage, Integer AIndex) override;
    void StorageRemoved(TORVOPlaylistStorage* AStorage) override;
    // IORVOMessageHook: a finished skin load shows the active tab.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;
    // IPYXBindingProvider, passed on to Provider.
    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) override;
    void GetPins(TNUXStringList* APins) override;
    void ListenerAdd(IPYXBindingClient* AClient) override;
    void ListenerRemove(IPYXBindingClient* AClient) override;
    // IPYXDropTarget
    void Drop(TNUXDropTarget* ADropTarget, const TPoint& APoint) override;
    void DragEnter(TNUXDropTarget* ADropTarget) override;
    void DragLeave(TNUXDropTarget* ADropTarget) override;
    void DragOver(TNUXDropTarget* ADropTarget, TShiftState AShift, bool& AAccept, TNUXDropAction& AEffect,
                  const TPoint& AScreenPoint) override;

    void GetHint(UnicodeString& AText) override;
    void BoundsChanged() override;
    void DblClick() override;
    void DrawContent(TCanvas* ACanvas) override;
    bool CanShowContextMenu(TMouseButton) override { return false; }
    TComponent* GetPopupComponent(const TPoint& APoint) override;
    bool MouseWheel(TShiftState AShift, Integer AWheelDelta, Integer X, Integer Y) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseLeave() override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void Gesture(const TGestureEventInfo& AEventInfo) override;
    void GetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions) override;

protected:
    TPYXBindings* CreateBindings() override;

private:
    friend class TPYXPlaylistTabsAnimationController;
    void SetActiveButton(TPYXPlaylistTabsTabButton* AButton);
    void SetHotButton(TPYXPlaylistTabsTabButton* AButton);
    void SetPlayingButton(TPYXPlaylistTabsTabButton* AButton);
    // Drops every reference to a button that left the list.
    void ValidateButtons();
    TPYXPlaylistTabsTabButton* ButtonOf(TORVOPlaylistStorage* AStorage) const;

    TPYXPlaylistTabsAnimationController* FAnimationController;
    TNUXTimer* FDragScrollTimer = nullptr;
    TPYXBindingProvider* FProvider;
    Byte FPendingChanges = 0;
    TColor FDragDropIndicator = 0;
    TColor FDragDropIndicatorBorder = 0;
    TPYXPlaylistTabsDropInfo FDropInfo;
    bool FIsDragSorting = false;
    TPYXPlaylistTabsTabButton* FPressedButton = nullptr;
    TPoint FLastDragPoint{};
    Integer FFirstVisibleIndex = -1;
    Integer FSkinDrawingState = 0;
    TPYXPlaylistTabsTabButton* FActiveButton = nullptr;
    TPYXPlaylistTabsTabButton* FHotButton = nullptr;
    TPYXPlaylistTabsTabButton* FPlayingButton = nullptr;
    TRect FTabsOffset{};
    TPYXPlaylistTabsOptions* FTabsOptions;
    TPoint FPanOrigin{};
    bool FIsPanning = false;
    Integer FUpdateLockCount = 0;
    TPYXPlaylistTabsViewInfo* FViewInfo;
    bool FHooked = false;
};

// Registers the tabs for creation by class name.
extern const TUnit PYXControlsPlaylistTabsUnit;

} // namespace v3
