#pragma once
// The table view: the right half of a data view, one column per field of
// its data controller and one node per fetched row. It tells the controller
// which fields it shows, turns fetched rows into nodes, keeps its selection,
// group expansion and viewport across every fresh fetch in a state record
// stored as its bookmark, and keeps one column layout per view mode in the
// storage's table-view presets, so switching modes restores the columns the
// user arranged in that mode.
#include "MusicLibrary/DataLibrary/YOX.DataView.h"
#include "MusicLibrary/DataLibrary/YOX.DataView.Streams.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Sorter.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/KUB.Images.h"

#include <map>
#include <optional>
#include <vector>

class TYOXTableViewSubClass;
class TYOXTableViewFilterBox;
class TYOXTableViewFilterBoxStyle;
class TYOXTableViewSubClassHitTest;
class TNUXFormatedTextRun;

// A column over one field, with the controller's value filter of that field
// when it can be filtered.
// A right click on a row's cell: Sender is the view.
using TYOXTableViewNodeContextPopupEvent = TEvent<void(TObject* Sender, TYOXField* AField, bool& AHandled)>;

class TYOXTableViewColumn : public TNUXTreeListColumn {
    DECLARE_CLASS(TYOXTableViewColumn, TNUXTreeListColumn)
public:
    using TNUXTreeListColumn::TNUXTreeListColumn;
    TYOXField* Field() const { return FField; }
    // Caption, compare mode, resizing and filter from the field.
    void SetField(TYOXField* field, TYOXDataController* controller);
    TYOXFieldFilterByArray* FieldFilter() const { return FFieldFilter; }

protected:
    // The view checks what its controller has to fetch.
    void VisibleChanged() override;

private:
    TYOXField* FField = nullptr;
    TYOXFieldFilterByArray* FFieldFilter = nullptr;
};

class TYOXTableViewColumns : public TNUXTreeListColumns {
    DECLARE_CLASS(TYOXTableViewColumns, TNUXTreeListColumns)
public:
    explicit TYOXTableViewColumns(INUXTreeList* owner) : TNUXTreeListColumns(owner, TYOXTableViewColumn::StaticClass()) {}
    TYOXTableViewColumn* Items(Integer index) const { return static_cast<TYOXTableViewColumn*>(TNUXTreeListColumns::Items(index)); }
    // Nil for internal fields, which get no column.
    TYOXTableViewColumn* Add(TYOXField* field, TYOXDataController* controller);
    TYOXTableViewColumn* FindByField(TYOXField* field) const;
    // The preset's stored layout; else its default fields shown in order;
    // else unchanged. A layout that does not read is dropped.
    void ConfigLoad(TYOXDataStorageTableViewPreset* preset);
    void ConfigSave(TYOXDataStorageTableViewPreset* preset);
};

DECLARE_ENUM(TYOXTableViewGroupPreviewState, gpsUndefined, gpsPending, gpsAssigned)

// A group of rows with its details, computed on first need, and its
// picture; both are kept until the group is reset. Main thread only.
class TYOXTableViewGroup : public TNUXTreeListGroup {
    DECLARE_CLASS(TYOXTableViewGroup, TNUXTreeListGroup)
public:
    using TNUXTreeListGroup::TNUXTreeListGroup;
    // One display text per group-details field of the controller.
    const std::vector<UnicodeString>& Details(TYOXDataController* controller);
    // The details and the picture go; the picture is asked for again.
    void Reset();

    // Nil when the group has none (also once assigned).
    TComPtr<IKUBImage> Preview;
    TYOXTableViewGroupPreviewState PreviewState = gpsUndefined;

private:
    std::optional<std::vector<UnicodeString>> FDetails;
};

// The pictures of groups by their captions.
using TYOXTableViewGroupImages = std::map<UnicodeString, TComPtr<IKUBImage>>;

// The state record kept over a fresh fetch, with the pictures of its groups
// (in memory only, never among the bytes): groups that come back with the
// new rows keep their pictures instead of loading them again.
class TYOXTableViewExtendedState : public TMemoryStream {
    DECLARE_CLASS(TYOXTableViewExtendedState, TMemoryStream)
public:
    TYOXTableViewGroupImages GroupImages;
};

// A new group is expanded, except among the thumbnails.
class TYOXTableViewGroups : public TNUXTreeListGroups {
    DECLARE_CLASS(TYOXTableViewGroups, TNUXTreeListGroups)
public:
    using TNUXTreeListGroups::TNUXTreeListGroups;

protected:
    TNUXTreeListGroup* CreateGroup(const UnicodeString& ACaption) override;
};

// A node over one row of the controller's table data.
class TYOXTableViewNode : public TNUXTreeListNode {
    DECLARE_CLASS(TYOXTableViewNode, TNUXTreeListNode)
public:
    using TNUXTreeListNode::TNUXTreeListNode;
    UnicodeString GetValue(Integer Index) override;
    Integer GetValuesCount() override;

    TYOXDataTableRow* Row = nullptr;
};

class TYOXTableViewSubClass : public TYOXCustomViewSubClass,
                              public virtual IYOXDataControllerTableDataUser,
                              public virtual IYOXDataControllerGroupingDataListener,
                              public virtual IYOXDataControllerFetchDataForTableListener {
    DECLARE_CLASS(TYOXTableViewSubClass, TYOXCustomViewSubClass)
public:
    using TYOXCustomViewSubClass::TYOXCustomViewSubClass;
    // The user arranges, shows and hides the columns and collapses groups.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    TYOXTableViewColumns* Columns() const { return static_cast<TYOXTableViewColumns*>(TNUXTreeListSubClass::Columns()); }
    void Clear() override;
    // The nodes again from the rows the controller holds, without a query.
    void ReloadData() override;
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem) override;
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem) override;

    TYOXTableViewMode ViewMode() const { return FViewMode; }
    // An unsupported mode becomes tvmDefault.
    void SetViewMode(TYOXTableViewMode value);
    // The group modes need a grouping column, a controller and a table that
    // is not paged.
    bool IsViewModeSupported(TYOXTableViewMode mode);
    // Without a field: EInvalidArgument "TYOXTableViewSubClass.GetRawValue".
    Variant GetRawValue(TNUXTreeListNode* node, TYOXField* field);
    const UnicodeString& BannerText() const { return FBannerText; }
    // Formatted text above the rows; empty hides the banner.
    void SetBannerText(const UnicodeString& value);
    // Identifies rows in the state record; none here.
    TYOXField* FieldKey() const { return FFieldKey; }
    void SetFieldKey(TYOXField* value) { FFieldKey = value; }
    Integer GroupDetailsUserDefinedWidth() const { return FGroupDetailsUserDefinedWidth; }
    // Negative values become 0; a change relayouts and flushes the painter.
    void SetGroupDetailsUserDefinedWidth(Integer value);
    // Percent, 50..200.
    Integer ThumbnailZoomFactor() const { return FThumbnailZoomFactor; }
    // A change flushes the painter's cached pictures.
    void SetThumbnailZoomFactor(Integer value);
    // The preset that keeps the column layout of a mode.
    TYOXDataStorageTableViewPreset* ColumnSet(TYOXTableViewMode mode) const;

    // Asks for the next page when the last row is on screen and no fetch
    // runs.
    void CheckLoadOnDemand();
    // After a column change: a hidden column's filter is emptied, and the
    // rows come again when that happened or the last sort column went (the
    // storage's order); otherwise only missing fields are fetched.
    void CheckLayoutChanges(bool sortingRemoved);

    // F5: every group's cached details go, then the controller refreshes.
    void RefreshData();

    // The style the column filter drop-down takes; set copies it.
    TYOXTableViewFilterBoxStyle* StyleFilterBox() const { return FStyleFilterBox; }
    void SetStyleFilterBox(TYOXTableViewFilterBoxStyle* value);
    // The painter's cached pictures go and the control is repainted.
    virtual void ResetPainterCache();
    // A click on a banner run; nothing here.
    virtual void DoBannerLinkClick(TNUXFormatedTextRun* run) {}
    // A group's picture is wanted; nothing here.
    virtual void DoGroupPreviewRequest(TYOXTableViewGroup* group) {}
    // A click on a group's picture, with the group's first row; nothing here.
    virtual void DoGroupPreviewClick(TNUXTreeListNode* node, IKUBImage* image) {}
    // Every group's picture goes and is asked for again.
    void ResetPreviews();
    // The group's picture is on its way: asked for once until it is reset.
    void RequestGroupPreview(TYOXTableViewGroup* group);
    // In the group modes: no details give "", one its text, more the first
    // two joined by " / ".
    UnicodeString GroupCaption(TYOXTableViewGroup* group);
    // The first detail, or "Untitled" without details.
    UnicodeString GroupTitle(TYOXTableViewGroup* group);
    // The "Customize" item of the group-details menu.
    const TNotifyEvent& OnCustomizeGroupDetails() const { return FOnCustomizeGroupDetails; }
    void SetOnCustomizeGroupDetails(const TNotifyEvent& e) { FOnCustomizeGroupDetails = e; }
    const TYOXTableViewNodeContextPopupEvent& OnNodeContextPopup() const { return FOnNodeContextPopup; }
    void SetOnNodeContextPopup(const TYOXTableViewNodeContextPopupEvent& e) { FOnNodeContextPopup = e; }
    // A rating 0.0 .. 5.0 set on a row; nothing here.
    virtual void DoSetNodeMark(TNUXTreeListNode* node, Single mark) {}

    // The state record of the view; the viewport only when asked for.
    TYOXTableViewState CreateState(bool keepViewport);
    // Selection, focus, group expansion, the given group pictures, then the
    // viewport.
    void ApplyState(const TYOXTableViewState& state, const TYOXTableViewGroupImages* groupImages = nullptr);

    // The controller's events.
    void GetRequiredFieldsForTable(TYOXFields* requiredFields) override;
    void GroupingDataChanged() override {}
    void GroupingSelectionChanged(TYOXGroupingTreeNode* node, bool forced) override;
    void FetchTableDataStarted(TYOXDataControllerFetchDataRequest request) override;
    void FetchTableDataProgress(Integer startIndex, Integer finishIndex) override;
    void FetchTableDataFinished(bool canceled) override;

protected:
    void BindData() override;
    void UnbindData() override;
    void BookmarkLoad(TStream* stream) override;
    TStream* BookmarkSave() override;
    TNUXTreeListColumns* CreateColumns() override;
    TNUXCompoundControlSubClassController* CreateController() override;
    TNUXTreeListGroups* CreateGroups() override;
    TNUXTreeListSubClassPainter* CreatePainter() override;
    TNUXTreeListSubClassSorter* CreateSorter() override;
    TNUXStyleTreeList* CreateStyleTreeList() override;
    TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() override;
    void DoGetNodeClass(TNUXTreeListNodeClass& AClass) override;
    void ProcessChanges(TNUXCompoundControlChanges AChanges) override;
    virtual void RecreateColumns();
    // The painter's cached pictures go.
    virtual void ViewModeChanged() { ResetPainterCache(); }

private:
    // Grouping on in the group modes; groups take the focus on a click only
    // among the thumbnails.
    void ApplyViewMode();
    void ResetExpandedStates();
    // Each mode has its own content layout and controller; the focus stays.
    void RecreateForViewMode();
    // The focused object when fully shown, else (with valid cells) the first
    // cell shown by more than half; nil without either.
    TObject* ChooseScrollAnchor(bool cellsValid, bool& focused);
    // The key field's value of a node, Empty without a key field.
    Variant KeyOf(TNUXTreeListNode* node);

    UnicodeString FBannerText;
    TYOXField* FFieldKey = nullptr;
    TYOXTableViewFilterBoxStyle* FStyleFilterBox = nullptr;
    TYOXTableViewNodeContextPopupEvent FOnNodeContextPopup;
    TNotifyEvent FOnCustomizeGroupDetails;
    Integer FGroupDetailsUserDefinedWidth = 0;
    Integer FThumbnailZoomFactor = 100;
    TYOXTableViewMode FViewMode = tvmDefault;
    // The fetch helper's state.
    bool FFetching = false;
    bool FSorted = false;
    // While columns are rebuilt or a mode's layout is applied.
    bool FApplyingLayout = false;
    bool FGroupingTreeSelectionChanged = false;
    TYOXDataControllerFetchDataRequest FRequest = fdrNew;
    // Posted to the message window after each fetch, with the view as its
    // parameter, so the check runs once the new rows are laid out. The
    // parameter is only compared with this view, never used.
    UINT FPostCheckLoadOnDemandMessage = 0;
    void MessageWindowHandler(TMessage& message, bool& handled);
};

// Numbers compare as numbers of their raw values, file names folder first
// and then name, each in logical order ignoring case; the rest as the tree
// list compares.
class TYOXTableViewSubClassSorter : public TNUXTreeListSubClassSorter {
    DECLARE_CLASS(TYOXTableViewSubClassSorter, TNUXTreeListSubClassSorter)
public:
    using TNUXTreeListSubClassSorter::TNUXTreeListSubClassSorter;
    using TNUXTreeListSubClassSorter::CompareByColumn;
    Integer CompareByColumn(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight, TNUXTreeListColumn* AColumn) override;
};

// The view's small menus: items whose captions come from the view's
// language section.
class TYOXTableViewSubClassPopupMenu : public TNUXPopupMenu {
    DECLARE_CLASS(TYOXTableViewSubClassPopupMenu, TNUXPopupMenu)
public:
    TYOXTableViewSubClassPopupMenu(TComponent* AOwner, TYOXTableViewSubClass* ASubClass)
        : TNUXPopupMenu(AOwner), FSubClass(ASubClass)
    {
    }
    // The caption is the language text ALangID of the view's section, empty
    // when missing.
    TMenuItem* RegisterMenuItem(const UnicodeString& ALangID, bool AEnabled, NativeInt ATag,
                                const TNotifyEvent& AHandler);
    // Takes the view's menu style.
    void DoShow() override;

private:
    TYOXTableViewSubClass* FSubClass;
};

// F5 refreshes; a click on the header of the only sort column while it sorts
// descending ends the sorting and brings the rows back in storage order. A
// filter button opens the column's filter drop-down, a rating sets the
// rating, a banner run and, while Ctrl alone is held, a short link act.
class TYOXTableViewSubClassController : public TNUXTreeListSubClassController {
    DECLARE_CLASS(TYOXTableViewSubClassController, TNUXTreeListSubClassController)
public:
    using TNUXTreeListSubClassController::TNUXTreeListSubClassController;
    ~TYOXTableViewSubClassController() override;
    void ProcessKeyDown(Word Key, TShiftState Shift) override;

    // Short links show exactly while the keyboard holds Ctrl without Shift
    // and Alt.
    void UpdateShortLinksState();
    void UpdateHitTest(const TPoint& P) override;
    using TNUXTreeListSubClassController::UpdateHitTest;

    TYOXDataController* DataController() const;
    bool HoveredObjectIsShortLink() const { return FHoveredObjectIsShortLink; }
    bool ShortLinks() const { return FShortLinks; }
    void SetShortLinks(bool value);
    TYOXTableViewFilterBox* FilterBox() const { return FFilterBox; }
    // Under the column's header, for its field, its filter and the controller.
    void ShowFilterBox(TYOXTableViewColumn* column);
    // A fresh fetch ends the drop-down.
    void CloseFilterBox();
    TYOXTableViewSubClassHitTest* TableHitTest() const;
    // "ResetFilter" for the field (when it can be reset) and
    // "ResetAllFilters" (when any can), both tagged with the field.
    TYOXTableViewSubClassPopupMenu* PopulateFilterMenu(TYOXField* field);
    // "Customize", enabled when the grouping fields can be customized.
    TYOXTableViewSubClassPopupMenu* PopulateGroupDetailsMenu();

protected:
    // A right click on a filter button opens the filter menu, one in the
    // group details the group-details menu (with a handler for it).
    void ProcessContextPopup(bool& AHandled) override;
    TNUXCompoundControlSubClassDragAndDropController* CreateDragAndDropController() override;
    TNUXHitTestInfo* CreateHitTest() override;
    void ProcessColumnClick(TMouseButton Button, TShiftState Shift, TNUXTreeListColumn* AColumn) override;
    void ProcessKeyUp(Word Key, TShiftState Shift) override;
    void ProcessMouseClick(TMouseButton Button, TShiftState Shift) override;
    void ProcessMouseMove(TShiftState Shift, Integer X, Integer Y) override;
    // Among the thumbnails Ctrl+wheel zooms by 5 percent points, the keys
    // move through the grid and a double click opens an album. Kept here,
    // by the view mode, so that every controller derived from this one
    // (the library's) has them.
    void ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift) override;
    TNUXTreeListSubClassNavigationController* CreateNavigationController() override;
    void ProcessMouseDblClick(TMouseButton Button, TShiftState Shift) override;
    // The hit's position times 0.05 on the hit row, or on every row of the
    // hit group from the last.
    virtual void DoMarkClick();
    // The row's value of the column's field, or that value of a multi-value
    // cell, becomes the controller's grouping filter.
    virtual void DoShortLinkClick(TNUXTreeListNode* node, Integer valueIndex, TNUXTreeListColumn* column);

private:
    void ResetFilterClick(TObject* Sender);
    void ResetAllFiltersClick(TObject* Sender);
    void CustomizeGroupDetailsClick(TObject* Sender);

    TYOXTableViewFilterBox* FFilterBox = nullptr;
    TYOXTableViewSubClassPopupMenu* FFilterMenu = nullptr;
    TYOXTableViewSubClassPopupMenu* FGroupDetailsMenu = nullptr;
    bool FHoveredObjectIsShortLink = false;
    bool FShortLinks = false;
};

// Passes changes to the tree list's drag handling; rows that load on demand
// while the scroll bar's thumb is dragged leave that drag running.
class TYOXTableViewSubClassDragAndDropController : public TNUXTreeListSubClassDragAndDropController {
    DECLARE_CLASS(TYOXTableViewSubClassDragAndDropController, TNUXTreeListSubClassDragAndDropController)
public:
    using TNUXTreeListSubClassDragAndDropController::TNUXTreeListSubClassDragAndDropController;
    void ProcessChanges(TNUXCompoundControlChanges AChanges) override;
};

class TYOXTableView : public TNUXCustomTreeList {
    DECLARE_CLASS(TYOXTableView, TNUXCustomTreeList)
public:
    using TNUXCustomTreeList::TNUXCustomTreeList;
    TYOXTableViewSubClass* SubClass() const { return static_cast<TYOXTableViewSubClass*>(TNUXCustomTreeList::SubClass()); }

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override;
};
