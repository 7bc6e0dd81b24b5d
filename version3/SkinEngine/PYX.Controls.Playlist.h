#pragma once
// The skin's playlist view: one playlist of the controller shown as a
// header row per group and a row per visible item. The rows mirror the
// playlist storage, which keeps items, groups, selection, focus and
// expansion; the view keeps only the rows' places and its scroll position.
#include <vector>

#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "version3/Services/Playlists/ORVO.Playlists.Settings.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Playlist.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.DragState.h"
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"
#include "version3/SkinEngine/PYX.Scene.Surface.h"

namespace v3 {

class TORVOPlaylistView;
class TORVOPlaylistViewItemList;
class TORVOPlaylistViewItemCustomViewInfo;
class TORVOPlaylistResources;
class TORVOPlaylistPainter;
class TORVOPlaylistViewNavigator;

// Around the rows on every side.
inline constexpr Integer PlaylistContentMargin = 4;

// Row states for drawing.
inline constexpr Integer prsNormal = 0, prsPlaying = 1, prsSelected = 2, prsSelectedPlaying = 3;

// Hit codes: a header row, its expand button, its switch; an item row, its
// marks, its switch.
inline constexpr Integer phtGroup = 1, phtGroupExpandButton = 2, phtGroupSwitch = 3;
inline constexpr Integer phtItem = 10, phtItemMarks = 11, phtItemSwitch = 12;

// A part of a view, reaching the view's painter, resources and settings.
class TORVOPlaylistPersistent : public TNUXUnknownPersistent {
    DECLARE_CLASS(TORVOPlaylistPersistent, TNUXUnknownPersistent)
public:
    explicit TORVOPlaylistPersistent(TORVOPlaylistView* AView) : FView(AView) {}
    TORVOPlaylistView* View() const { return FView; }
    TORVOPlaylistPainter* Painter() const;
    TORVOPlaylistResources* Resources() const;
    // The shown playlist's own settings, else the common ones.
    TORVOPlaylistSettings* Settings() const;

private:
    TORVOPlaylistView* FView;
};

// One row: a group header or an item. Its size is its view info's, shared
// by every row of its kind.
class TORVOPlaylistViewItem : public TObject {
    DECLARE_CLASS(TORVOPlaylistViewItem, TObject)
public:
    TORVOPlaylistViewItem(TORVOPlaylistViewItemList* AOwner, TObject* AData,
                          TORVOPlaylistViewItemCustomViewInfo* AViewInfo, const TPoint& ATopLeft);

    TObject* Data() const { return FData; }
    bool IsItem() const { return FIsItem; }
    TORVOPlaylistGroup* Group() const { return FIsItem ? nullptr : static_cast<TORVOPlaylistGroup*>(FData); }
    TORVOPlaylistItem* Item() const { return FIsItem ? static_cast<TORVOPlaylistItem*>(FData) : nullptr; }
    TORVOPlaylistViewItemList* Owner() const { return FOwner; }
    TORVOPlaylistViewItemCustomViewInfo* ViewInfo() const { return FViewInfo; }
    Integer Left() const { return FLeft; }
    Integer Top() const { return FTop; }
    TRect Bounds() const;
    Integer Index() const;

    // A header row: all of its group's items (true for an empty group).
    bool IsSelected() const;
    void SetSelected(bool AValue);
    bool IsPlaying() const;
    // prsNormal ... prsSelectedPlaying; only item rows play.
    Integer State() const;
    // The drop indicator is drawn on this row.
    bool IsDropTarget() const;
    void MakeFocused();
    // In content coordinates; the view info's code for the row, or -1.
    Integer HitTest(const TPoint& APoint) const;
    // Nothing outside the clip region.
    void Draw(TCanvas* ACanvas) const;

private:
    TORVOPlaylistViewItemList* FOwner;
    TObject* FData;
    bool FIsItem;
    TORVOPlaylistViewItemCustomViewInfo* FViewInfo;
    Integer FLeft, FTop;
};

class TORVOPlaylistViewItemList : public TNUXObjectList {
    DECLARE_CLASS(TORVOPlaylistViewItemList, TNUXObjectList)
public:
    TORVOPlaylistViewItemList() : TNUXObjectList(true) {}
    TORVOPlaylistViewItem* Add(const TRect& ARect, TObject* AData, TORVOPlaylistViewItemCustomViewInfo* AViewInfo);
    TORVOPlaylistViewItem* GetItem(Integer AIndex) const { return static_cast<TORVOPlaylistViewItem*>(TNUXObjectList::GetItem(AIndex)); }
    TORVOPlaylistViewItem* Last() const { return Count() ? GetItem(Count() - 1) : nullptr; }
    // The first row showing AData; nil data has none.
    TORVOPlaylistViewItem* FindViewItem(const TObject* AData) const;
    // The first row meeting ARect and the last from it whose top is above
    // ARect's bottom; both nil when none meets it.
    void FindVisibleRange(const TRect& ARect, TORVOPlaylistViewItem*& AFirst, TORVOPlaylistViewItem*& ALast) const;
    // The first row's code that is not -1, else -1.
    Integer HitTest(const TPoint& APoint, TORVOPlaylistViewItem*& ARow) const;
};

// The geometry every row of one kind shares.
class TORVOPlaylistViewItemCustomViewInfo : public TORVOPlaylistPersistent {
    DECLARE_CLASS(TORVOPlaylistViewItemCustomViewInfo, TORVOPlaylistPersistent)
public:
    using TORVOPlaylistPersistent::TORVOPlaylistPersistent;
    Integer Width = 0;
    Integer Height = 0;

    virtual Integer GetExpandButtonWidth() const;
    virtual Integer GetSwitchWidth() const;
    virtual TRect GetFocusRect() const { return GetBounds(); }
    // In row coordinates.
    virtual Integer HitTest(const TPoint& APoint, TObject* AData) const = 0;
    // 1: the rows' size; 2: the layout inside a row.
    virtual void Calculate(Integer AChanges) = 0;
    // In row coordinates.
    virtual void Draw(TCanvas* ACanvas, TObject* AData, Integer AState) = 0;
    TRect GetBounds() const { return {0, 0, Width, Height}; }
};

class TORVOPlaylistViewItemGroupViewInfo : public TORVOPlaylistViewItemCustomViewInfo {
    DECLARE_CLASS(TORVOPlaylistViewItemGroupViewInfo, TORVOPlaylistViewItemCustomViewInfo)
public:
    using TORVOPlaylistViewItemCustomViewInfo::TORVOPlaylistViewItemCustomViewInfo;
    TRect ContentRect{}, ExpandButtonRect{}, SwitchRect{}, TextRect{};

    Integer GetSwitchWidth() const override;
    TRect GetFocusRect() const override;
    Integer HitTest(const TPoint& APoint, TObject* AData) const override;
    void Calculate(Integer AChanges) override;
    void Draw(TCanvas* ACanvas, TObject* AData, Integer AState) override;
};

class TORVOPlaylistViewItemViewInfo : public TORVOPlaylistViewItemCustomViewInfo {
    DECLARE_CLASS(TORVOPlaylistViewItemViewInfo, TORVOPlaylistViewItemCustomViewInfo)
public:
    using TORVOPlaylistViewItemCustomViewInfo::TORVOPlaylistViewItemCustomViewInfo;
    TRect DurationRect{}, MarksRect{}, NumberRect{}, QueueRect{}, FocusRect{}, SwitchRect{}, TextRect{},
        SecondLineTextRect{};

    TRect GetFocusRect() const override { return FocusRect; }
    Integer HitTest(const TPoint& APoint, TObject* AData) const override;
    void Calculate(Integer AChanges) override;
    void Draw(TCanvas* ACanvas, TObject* AData, Integer AState) override;

protected:
    virtual void CalculateLine(const TRect& ALine, bool AWithMarks);
    virtual void CalculateSecondLine(const TRect& ALine);

private:
    Integer NumberWidth() const;
    Integer DurationWidth() const;
    Integer MarksWidth() const;
    Integer QueueWidth() const;
};

// The visible rows and the widest number among them.
class TORVOPlaylistContentViewInfo : public TORVOPlaylistPersistent {
    DECLARE_CLASS(TORVOPlaylistContentViewInfo, TORVOPlaylistPersistent)
public:
    using TORVOPlaylistPersistent::TORVOPlaylistPersistent;
    TORVOPlaylistViewItem* FirstVisible = nullptr;
    TORVOPlaylistViewItem* LastVisible = nullptr;
    Integer MaxVisibleNumber = 0;
    TRect VisibleRect{};

    void Calculate();
    Integer VisibleRowCount() const;
    // What of the first visible row is shown, and what is hidden (that
    // shown part when nothing is): one wheel step to the next row boundary.
    Integer ScrollDownDelta() const;
    Integer ScrollUpDelta() const;
    // The content area and 2 pixels more, at least over every row.
    TRect GetOverlayRect() const;
};

// The appearance the schema stores: colours as alpha colours but for the
// two plain ones, ten fonts and six textures.
class TORVOPlaylistResources : public TORVOPlaylistPersistent {
    DECLARE_CLASS(TORVOPlaylistResources, TORVOPlaylistPersistent)
public:
    explicit TORVOPlaylistResources(TORVOPlaylistView* AView);
    ~TORVOPlaylistResources() override;
    // Another view's resources only.
    void Assign(TPersistent* ASource) override;
    void Reset();

    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor AValue) { SetValue(FBackgroundColor, AValue); }
    TGpColor FocusRectColor() const { return FFocusRectColor; }
    void SetFocusRectColor(TGpColor AValue) { SetValue(FFocusRectColor, AValue); }
    TGpColor HeaderHighlightColorSelected() const { return FHeaderHighlightColorSelected; }
    void SetHeaderHighlightColorSelected(TGpColor AValue) { SetValue(FHeaderHighlightColorSelected, AValue); }
    TGpColor ItemBackgroundColor() const { return FItemBackgroundColor; }
    void SetItemBackgroundColor(TGpColor AValue) { SetValue(FItemBackgroundColor, AValue); }
    TGpColor ItemBackgroundColor2() const { return FItemBackgroundColor2; }
    void SetItemBackgroundColor2(TGpColor AValue) { SetValue(FItemBackgroundColor2, AValue); }
    // prsPlaying ... prsSelectedPlaying.
    TGpColor ItemHighlightColor(Integer AState) const { return FItemHighlightColors.at(size_t(AState - 1)); }
    void SetItemHighlightColor(Integer AState, TGpColor AValue) { SetValue(FItemHighlightColors.at(size_t(AState - 1)), AValue); }
    TColor ItemTextColorDead() const { return FItemTextColorDead; }
    void SetItemTextColorDead(TColor AValue) { SetValue(FItemTextColorDead, AValue); }
    TGpColor OverlayColor() const { return FOverlayColor; }
    void SetOverlayColor(TGpColor AValue) { SetValue(FOverlayColor, AValue); }

    TPYXFont* HeaderFont() const { return FHeaderFont; }
    TPYXFont* HeaderFontSelected() const { return FHeaderFontSelected; }
    // By row state.
    TPYXFont* ItemLine1Font(Integer AState) const { return FItemLine1Fonts.at(size_t(AState)); }
    TPYXFont* ItemLine2Font(Integer AState) const { return FItemLine2Fonts.at(size_t(AState)); }

    TNUXSkinImage* HeaderBackground() const { return FImages[5]; }
    TNUXSkinImage* HeaderExpandButtons() const { return FImages[1]; }
    TNUXSkinImage* HeaderSwitches() const { return FImages[4]; }
    TNUXSkinImage* Skin() const { return FImages[0]; }
    TNUXSkinImage* SkinMarks() const { return FImages[2]; }
    TNUXSkinImage* SkinSwitches() const { return FImages[3]; }

    // Fixed: 2 on every side, no spacing, buttons on the left.
    TRect HeaderContentMargins() const { return FHeaderContentMargins; }
    TRect ItemContentMargins() const { return FItemContentMargins; }
    Integer ItemLineSpacing() const { return FItemLineSpacing; }

private:
    template <class T>
    void SetValue(T& AField, T AValue)
    {
        if (AField == AValue)
            return;
        AField = AValue;
        Changed();
    }
    void Changed();
    void PartChanged(TObject*) { Changed(); }

    TColor FBackgroundColor = 0;
    TGpColor FFocusRectColor = 0;
    TGpColor FHeaderHighlightColorSelected = 0;
    TGpColor FItemBackgroundColor = 0;
    TGpColor FItemBackgroundColor2 = 0;
    std::array<TGpColor, 3> FItemHighlightColors{};
    TColor FItemTextColorDead = 0;
    TGpColor FOverlayColor = 0;
    TPYXFont* FHeaderFont;
    TPYXFont* FHeaderFontSelected;
    std::array<TPYXFont*, 4> FItemLine1Fonts{};
    std::array<TPYXFont*, 4> FItemLine2Fonts{};
    std::array<TNUXSkinImage*, 6> FImages{};
    TRect FHeaderContentMargins{2, 2, 2, 2};
    TRect FItemContentMargins{2, 2, 2, 2};
    Integer FItemLineSpacing = 0;
    bool FHeaderButtonsOnRight = false;
};

// The metrics the resources and the zoom give.
class TORVOPlaylistPainter : public TORVOPlaylistPersistent {
    DECLARE_CLASS(TORVOPlaylistPainter, TORVOPlaylistPersistent)
public:
    explicit TORVOPlaylistPainter(TORVOPlaylistView* AView);
    ~TORVOPlaylistPainter() override;

    Integer HeaderTextHeight = 0;
    Integer ItemLineHeight = 0;
    Integer DigitWidth = 0;
    TFont* MeasureFont() const { return FMeasureFont; }

    // After a change of the resources or the zoom.
    void Changed();
    // The font's height times the zoom, halves to even.
    void ScaleFont(TFont* AFont) const;
    // 3 without a header background, else its bottom margin.
    Integer HeaderGetSeparatorSize() const;
    TRect ItemContentOffset(bool AIndentForGroups) const;
    // Every digit as wide as the widest one, so that numbers keep their
    // column while they change.
    Integer MeasureText(std::u16string_view AText) const;

    void DrawBackground(HDC DC, const TRect& R) const;
    void DrawCoverGlass(HDC DC, const TRect& R) const;
    void DrawOverlay(HDC DC, const TRect& R) const;
    void DrawFocusRect(HDC DC, const TRect& R) const;
    // Five stars in R's middle, AValue (0 ... 5) of them filled.
    void ItemDrawMark(HDC DC, const TRect& R, bool ASetByUser, Single AValue);
    // A 2-pixel band at the top (above) or the bottom (below) of R.
    void DrawDropLine(HDC DC, const TRect& R, Byte APosition) const;
    void HeaderDrawBackground(HDC DC, const TRect& R, bool AExpanded) const;
    void HeaderDrawSelection(HDC DC, const TRect& R, bool ASelected) const;
    void HeaderInitializeCanvas(TCanvas* ACanvas, Integer AState) const;
    void ItemDrawBackground(HDC DC, const TRect& R, TORVOPlaylistItem* AItem, Integer AState) const;
    void ItemInitializeCanvas(TCanvas* ACanvas, Integer AState, bool AFirstLine, bool ADead) const;

private:
    void PrepareMeasureFont();
    void CalculateMetrics();
    // Five marks frames side by side: empty, filled, set by the user; made
    // once per metrics change.
    TNUXAlphaLayer* MarkStrip(Integer AKind);
    void DropMarkStrips();

    TFont* FMeasureFont;
    std::array<TNUXAlphaLayer*, 3> FMarkStrips{};
};

DECLARE_ENUM(TORVOPlaylistViewDropToPosition, dtpTop, dtpCurrent, dtpBottom, dtpRandomize)
using TORVOPlaylistViewShowInfoEvent = TEvent<void(TObject* Sender, TORVOPlaylistItem* AItem)>;
using TORVOPlaylistViewDropToPositionEvent = TEvent<void(TNUXDropTarget* Sender, const TPoint& P,
                                                         TORVOPlaylistViewDropToPosition& APosition, bool& AAllow)>;

class TORVOPlaylistView : public TPYXControl,
                          public virtual IORVOPlaylistStorageViewer,
                          public virtual IORVOPlaylistStorageData,
                          public virtual IPYXDropTarget,
                          public virtual IORVOPlaylistStorageListener,
                          public virtual IORVOPlaylistSettingsListener,
                          public virtual IORVOPlaylistControllerListener {
    DECLARE_CLASS(TORVOPlaylistView, TPYXControl)
public:
    explicit TORVOPlaylistView(TComponent* AOwner);
    ~TORVOPlaylistView() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    TORVOPlaylistStorage* Storage() const { return FStorage; }
    void SetStorage(TORVOPlaylistStorage* AStorage);
    TORVOPlaylistResources* Resources() const { return FResources; }
    void SetResources(TORVOPlaylistResources* AValue) { FResources->Assign(AValue); }
    TORVOPlaylistPainter* Painter() const { return FPainter; }
    TORVOPlaylistViewItemList* ViewItems() const { return FViewItems; }
    TORVOPlaylistViewItemGroupViewInfo* GroupViewInfo() const { return FGroupViewInfo; }
    TORVOPlaylistViewItemViewInfo* ItemViewInfo() const { return FItemViewInfo; }
    TORVOPlaylistContentViewInfo* ContentViewInfo() const { return FContentViewInfo; }
    TORVOPlaylistViewerSettings* ViewerSettings() const { return FViewerSettings; }
    const TORVOPlaylistStorageStatistics& Statistics() const { return FStatistics; }
    TORVOPlaylistViewNavigator* Navigator() const { return FNavigator; }
    // The focused row, or nil.
    TORVOPlaylistViewItem* FocusedRow() const;
    TORVOPlaylistQueue* GetQueue() const;

    // AFull lays the rows out anew.
    void Rebuild(bool AFull);
    // 1: the rows' size; 2: the layout inside rows.
    void Recalculate(Integer AChanges);
    void UpdateStatistics();
    void GetViewportInfo(Integer& ARange, Integer& AMin, Integer& APage, Integer& APosition) const;
    const TPoint& Viewport() const { return FViewport; }
    // Clamped to the content, a short list always at 0.
    void SetViewport(const TPoint& APoint);
    TPoint ClientToContent(const TPoint& APoint) const { return {APoint.X + FViewport.X, APoint.Y + FViewport.Y}; }
    TRect ClientToContent(const TRect& ARect) const;
    // One item row of context above and below, where the list allows.
    void MakeVisible(TORVOPlaylistViewItem* ARow);
    // In client coordinates; -1 outside the client rectangle.
    Integer HitTest(const TPoint& APoint, TORVOPlaylistViewItem*& ARow) const;
    // No playlist, or the playlist in an update.
    bool IsEmpty() const;
    void UpdateEnabled();
    Integer GetRowHeight(bool AGroupRows) const;

    TNotifyEvent OnItemDblClick;
    TORVOPlaylistViewShowInfoEvent OnShowInfo;
    TNotifyEvent OnUpdateStatistics;
    // Asked where files dropped on a filled playlist go.
    TORVOPlaylistViewDropToPositionEvent OnGetDropToIndex;

    void DoItemDblClick();
    void DoShowInfo(TORVOPlaylistItem* AItem);
    virtual void DoGetDropToIndex(TNUXDropTarget* ASender, const TPoint& APoint,
                                  TORVOPlaylistViewDropToPosition& APosition, bool& AAllow);

    // IORVOPlaylistStorageViewer
    void UpdateLockChanged() override { UpdateEnabled(); }
    void ScanningStateChanged() override {}
    // IORVOPlaylistStorageData
    bool GetSelectedItems(std::vector<TORVOPlaylistItem*>& AList) override;
    // IPYXDropTarget, the navigator's.
    void Drop(TNUXDropTarget* ADropTarget, const TPoint& APoint) override;
    void DragEnter(TNUXDropTarget* ADropTarget) override;
    void DragLeave(TNUXDropTarget* ADropTarget) override;
    void DragOver(TNUXDropTarget* ADropTarget, TShiftState AShift, bool& AAccept, TNUXDropAction& AEffect,
                  const TPoint& AScreenPoint) override;
    // IORVOPlaylistStorageListener
    void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistChanges AChanges, Integer AReserved) override;
    // IORVOPlaylistSettingsListener
    void SettingsChanged(TORVOPlaylistSettingsChanges AChanges) override;
    // IORVOPlaylistControllerListener
    void ControllerChanged(Integer AChanges) override;

protected:
    void BoundsChanged() override;
    // The rows come from the cache layer, redrawn only after an
    // invalidation or a new size.
    void DrawContent(TCanvas* ACanvas) override;
    void InvalidateRect(const TRect& R, bool AUpdateNow) override;
    bool CanShowContextMenu(TMouseButton AButton) override { return AButton == mbRight; }
    // Input goes to the navigator.
    void KeyDown(Word& AKey, TShiftState AShift) override;
    void KeyUp(Word& AKey, TShiftState AShift) override;
    bool MouseWheel(TShiftState AShift, Integer AWheelDelta, Integer X, Integer Y) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void Gesture(const TGestureEventInfo& AEventInfo) override;
    // Zoom and single-finger vertical panning with inertia.
    void GetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions) override;
    // Line up and line down of the vertical scroll message.
    void Dispatch(TMessage& AMessage) override;

    virtual void PopulateViewItems();
    virtual void ViewportChanged();
    virtual void DoUpdateStatistics();
    virtual void StorageChanged(TORVOPlaylistChanges AChanges);

private:
    void DrawToLayer(TCanvas* ACanvas);
    void AttachStorage();
    void DetachStorage();
    void FollowPlayingItem();
    void ViewerSettingsChanged(TObject*);

    TNUXCacheLayer* FCacheLayer;
    TORVOPlaylistStorageStatistics FStatistics;
    TORVOPlaylistContentViewInfo* FContentViewInfo;
    bool FConstructed = false;
    TORVOPlaylistPainter* FPainter = nullptr;
    TORVOPlaylistResources* FResources = nullptr;
    TORVOPlaylistStorage* FStorage = nullptr;
    TORVOPlaylistViewItemList* FViewItems;
    TPoint FViewport{};
    TORVOPlaylistViewerSettings* FViewerSettings;
    TORVOPlaylistViewItemGroupViewInfo* FGroupViewInfo;
    TORVOPlaylistViewItemViewInfo* FItemViewInfo;
    TORVOPlaylistViewNavigator* FNavigator;
};

} // namespace v3
