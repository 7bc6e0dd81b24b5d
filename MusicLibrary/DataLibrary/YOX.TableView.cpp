/*
 * Presents the rows of a data controller as a plain table, as grouped rows with details or as
 * group thumbnails. A load runs through FetchTableDataStarted, FetchTableDataProgress and
 * FetchTableDataFinished in that order: the first stores a bookmark and clears the nodes, the
 * second adds a node per row, the third restores the bookmark and unlocks the view. Each view mode
 * has a column preset, saved before the mode is left or the data unbound, and loaded once the
 * columns exist. Changes to visible columns, mode or sorting return to the controller through
 * CheckLayoutChanges. FFetching and FApplyingLayout stop these paths from starting one another
 * halfway.
 */
#include "MusicLibrary/DataLibrary/YOX.TableView.h"

#include "MusicLibrary/DataLibrary/YOX.TableView.FilterBox.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/os/Files.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.AlbumThumbnails.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.ViewInfo.h"

#include <cmath>

#include "NUX/Base/NUX.Classes.ByteBuffer.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/UI/NUX.UI.BaseControls.h"

IMPLEMENT_CLASS(TYOXTableViewColumn)
IMPLEMENT_CLASS(TYOXTableViewColumns)
IMPLEMENT_CLASS(TYOXTableViewGroup)
IMPLEMENT_CLASS(TYOXTableViewGroups)
IMPLEMENT_CLASS(TYOXTableViewExtendedState)
IMPLEMENT_CLASS(TYOXTableViewNode)
IMPLEMENT_CLASS(TYOXTableViewSubClass, [](TClassBuilder<TYOXTableViewSubClass>& c) {
    c.Implements<IYOXDataControllerTableDataUser>();
    c.Implements<IYOXDataControllerGroupingDataListener>();
    c.Implements<IYOXDataControllerFetchDataForTableListener>();
})
IMPLEMENT_CLASS(TYOXTableViewSubClassController)
IMPLEMENT_CLASS(TYOXTableViewSubClassSorter)
IMPLEMENT_CLASS(TYOXTableViewSubClassPopupMenu)
IMPLEMENT_CLASS(TYOXTableViewSubClassDragAndDropController)
IMPLEMENT_CLASS(TYOXTableView)

namespace {
// Written as "not default", so a further mode would count as grouped in IsViewModeSupported and
// ApplyViewMode until it is excluded here.
bool YOXIsGroupMode(TYOXTableViewMode mode) { return mode != tvmDefault; }
} // namespace

// --- Columns -------------------------------------------------------------------------

void TYOXTableViewColumn::SetField(TYOXField* field, TYOXDataController* controller)
{
    FField = field;
    SetCompareMode(tlcmSmart);
    // A mark column shows a row of stars rather than text, so the user cannot drag its width.
    SetCanResize(!dynamic_cast<TYOXMarkField*>(field));
    // Null marks a column without a filter. ShowFilterBox and CheckLayoutChanges both rely on that
    // test, and it also covers a column set up without a controller.
    FFieldFilter = controller && field->Attributes().Contains(dfaCanFilter) ? controller->GetFieldFilter(field) : nullptr;
    SetCaption(field->Caption());
}

// Hiding a column can start a fetch, because CheckLayoutChanges clears the filter of a hidden
// column. While a preset is being applied FApplyingLayout holds this back, otherwise each column
// shown or hidden by ConfigLoad would trigger its own pass.
void TYOXTableViewColumn::VisibleChanged()
{
    inherited::VisibleChanged();
    if (INUXTreeList* treeList = TreeList())
        static_cast<TYOXTableViewSubClass*>(treeList->GetObject())->CheckLayoutChanges(false);
}

// Returns null for an internal field, so there can be fewer columns than fields. A column index is
// therefore not a field index; go through Field() or FindByField to get from one to the other.
TYOXTableViewColumn* TYOXTableViewColumns::Add(TYOXField* field, TYOXDataController* controller)
{
    if (field->Attributes().Contains(dfaInternal))
        return nullptr;
    auto* column = static_cast<TYOXTableViewColumn*>(TNUXTreeListColumns::Add(field->Caption()));
    column->SetField(field, controller);
    return column;
}

TYOXTableViewColumn* TYOXTableViewColumns::FindByField(TYOXField* field) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Field() == field)
            return Items(i);
    return nullptr;
}

// A layout the user has customized wins over the preset's default field list. With neither of them
// the columns stay as they are.
void TYOXTableViewColumns::ConfigLoad(TYOXDataStorageTableViewPreset* preset)
{
    BeginUpdate();
    try {
        TMemoryStream* layout = preset->LayoutCustom();
        if (layout->Size() > 0) {
            try {
                // Both loading and saving move the stream position, so a second load of the same
                // preset would start at the end without this.
                layout->SetPosition(0);
                TNUXTreeListColumns::ConfigLoad(layout);
            } catch (const Exception&) {
                // Emptying the stream makes the next load find size 0 and take the default layout.
                layout->Clear(); // a layout of another field set
            }
        } else if (preset->LayoutDefault()->Count() > 0) {
            // The default list names only what is to be shown, so everything is hidden first and
            // the listed fields are switched on again.
            for (Integer i = 0; i < Count(); ++i)
                Items(i)->SetVisible(false);
            Integer position = 0;
            // The position advances only for fields that have a column, which keeps the draw
            // indexes free of gaps: for fields A, B, C where B is internal, A gets 0 and C gets 1.
            for (TYOXField* field : *preset->LayoutDefault())
                if (TYOXTableViewColumn* column = FindByField(field)) {
                    column->SetDrawIndex(position++);
                    column->SetVisible(true);
                }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TYOXTableViewColumns::ConfigSave(TYOXDataStorageTableViewPreset* preset)
{
    TMemoryStream* layout = preset->LayoutCustom();
    // The old content goes first, so that a shorter layout does not leave the tail of a longer one
    // behind it.
    layout->Clear();
    TNUXTreeListColumns::ConfigSave(layout);
    layout->SetPosition(0);
}

// --- Groups and nodes ---------------------------------------------------------------------------

const std::vector<UnicodeString>& TYOXTableViewGroup::Details(TYOXDataController* controller)
{
    // The optional tells "not computed yet" from "computed and empty". The result stays until
    // Reset drops it, so later changes to the rows' values do not show in it by themselves.
    if (FDetails)
        return *FDetails;
    // Set before the early return below, so an empty result is cached as well. Calling this before
    // the group's rows are linked would keep the list empty until the next Reset.
    FDetails.emplace();
    TNUXTreeListNodeList* nodes = Links();
    if (!controller || nodes->Count() == 0)
        return *FDetails;
    TYOXDataStorageTableViewGroupDetails* items = controller->TableFieldsForGroupDetails();
    for (Integer i = 0; i < items->Count(); ++i) {
        TYOXField* field = items->Items(i)->Field();
        // The field's index is the position of its cell in a row. A row fetched before this field
        // was required can be shorter than that, so the lookup checks the size and gives an
        // unassigned Variant instead of reading past the end.
        const size_t cell = size_t(field->Index());
        auto valueOf = [&](Integer node) {
            TYOXDataTableRow* row = static_cast<TYOXTableViewNode*>(nodes->Items(node))->Row;
            return row && cell < row->Cells.size() ? row->Cells[cell] : Variant();
        };
        // Takes the value of the group's first row whatever its type; the sum and average below
        // accept numbers only.
        if (items->Items(i)->SummaryType() == fstFirst) {
            FDetails->push_back(field->GetDisplayValue(valueOf(0)));
            continue;
        }
        // Numeric values that are not 0; others are skipped.
        Double sum = 0;
        // Counts the values that went into the sum, so zeros do not pull an average down: 0, 4 and
        // 5 give 9 over 2, which is 4.5. If nothing was summed, the divisor becomes 1 and the
        // average 0.
        Integer summed = 0;
        for (Integer node = 0; node < nodes->Count(); ++node) {
            const Variant value = valueOf(node);
            const TVarType type = value.VarType();
            if (type != varShortInt && type != varInteger && type != varUInt32 && type != varInt64 &&
                type != varUInt64 && type != varDouble)
                continue;
            if (const Double number = value.AsDouble(); number != 0) {
                sum += number;
                ++summed;
            }
        }
        // An average is rounded to two decimals: 10 / 3 becomes 333 / 100, shown as 3.33. A sum
        // without a fraction is passed on as an Int64, so 180.0 reaches the field as 180 while
        // 180.5 stays a Double. The limit of 9.0e15 lies just below 2^53, above which a Double no
        // longer holds every whole number.
        Variant result = sum;
        if (items->Items(i)->SummaryType() == fstAverage)
            result = std::round(sum / std::max(summed, 1) * 100) / 100;
        else if (sum == std::floor(sum) && std::abs(sum) < 9.0e15)
            result = Int64(sum);
        FDetails->push_back(field->GetDisplayValue(result));
    }
    return *FDetails;
}

// Groups come into being while rows are added, so the thumbnails' collapsed state is set here at
// once. ResetExpandedStates applies the same rule again when a load ends or the mode changes. The
// casts of groups to TYOXTableViewGroup elsewhere depend on this method creating that class.
TNUXTreeListGroup* TYOXTableViewGroups::CreateGroup(const UnicodeString& ACaption)
{
    TNUXTreeListGroup* group = New<TYOXTableViewGroup>(ACaption, this);
    auto* view = static_cast<TYOXTableViewSubClass*>(TreeList()->GetObject());
    if (view->ViewMode() == tvmAlbumThumbnails)
        group->SetExpanded(false);
    return group;
}

// The index is that of a column, and the field is looked up through it. A node without a row, a
// view without a controller and an index out of range all give an empty string.
UnicodeString TYOXTableViewNode::GetValue(Integer Index)
{
    auto* view = static_cast<TYOXTableViewSubClass*>(TreeList()->GetObject());
    TYOXDataController* controller = view->DataController();
    if (!Row || !controller || Index < 0 || Index >= view->Columns()->Count())
        return {};
    return controller->DataForTable()->GetDisplayValue(Row, view->Columns()->Items(Index)->Field());
}

Integer TYOXTableViewNode::GetValuesCount()
{
    auto* view = static_cast<TYOXTableViewSubClass*>(TreeList()->GetObject());
    return view->DataController() ? view->DataController()->DataForTable()->FieldCount() : 0;
}

// --- The view ------------------------------------------------------------------------

void TYOXTableViewSubClass::AfterConstruction()
{
    inherited::AfterConstruction();
    OptionsCustomizing()->SetColumnOrder(true);
    OptionsCustomizing()->SetColumnVisibility(true);
    OptionsCustomizing()->SetColumnWidth(true);
    OptionsBehavior()->SetGroupsAllowCollapse(true);
    FStyleFilterBox = New<TYOXTableViewFilterBoxStyle>(this);
    FPostCheckLoadOnDemandMessage = GlobalMessageWindow()->RegisterMessage(u"PostCheckLoadOnDemandMessage");
    // Must be paired with the removal in BeforeDestruction, otherwise the message window would
    // call a view that no longer exists.
    GlobalMessageWindow()->HandlerAdd(TNUXMessageWindowHandler(this, &TYOXTableViewSubClass::MessageWindowHandler));
}

void TYOXTableViewSubClass::BeforeDestruction()
{
    // Removed before the inherited teardown, so a message still in the queue cannot reach a
    // half-destroyed view. The window is tested because it may already be gone when the program
    // closes.
    if (TNUXMessageWindow* window = GlobalMessageWindow())
        window->HandlerRemove(TNUXMessageWindowHandler(this, &TYOXTableViewSubClass::MessageWindowHandler));
    inherited::BeforeDestruction();
    FreeAndNil(FStyleFilterBox);
}

void TYOXTableViewSubClass::SetThumbnailZoomFactor(Integer value)
{
    // Clamped before the comparison, so turning the wheel at the limit costs nothing: 200 + 5
    // becomes 200 again, equals the current factor and causes no redraw. Values read from the
    // settings pass through here too.
    value = std::clamp(value, 50, 200);
    if (value == FThumbnailZoomFactor)
        return;
    FThumbnailZoomFactor = value;
    ResetPainterCache();
}

void TYOXTableViewSubClass::SetGroupDetailsUserDefinedWidth(Integer value)
{
    value = std::max(value, 0);
    if (value == FGroupDetailsUserDefinedWidth)
        return;
    FGroupDetailsUserDefinedWidth = value;
    // The width moves the columns beside it, hence the layout change. The painter's cache goes as
    // well, because the size of the group images follows this width.
    Changed(sccLayout);
    ResetPainterCache();
}

void TYOXTableViewSubClass::SetBannerText(const UnicodeString& value)
{
    if (value == FBannerText)
        return;
    FBannerText = value;
    // A layout change rather than a repaint, since the banner's height decides where the rows
    // begin.
    Changed(sccLayout);
}

void TYOXTableViewSubClass::SetStyleFilterBox(TYOXTableViewFilterBoxStyle* value)
{
    // Copies the settings into the style the view owns, so the pointer that the filter box
    // received stays valid.
    FStyleFilterBox->Assign(value);
}

void TYOXTableViewSubClass::ResetPainterCache()
{
    // The cache is emptied before the refresh, so that the repaint builds its images at the new
    // size instead of finding the old ones.
    Painter()->FlushCache();
    FullRefresh();
}

TNUXTreeListSubClassPainter* TYOXTableViewSubClass::CreatePainter() { return New<TYOXTableViewSubClassPainter>(this); }

TNUXTreeListSubClassSorter* TYOXTableViewSubClass::CreateSorter() { return New<TYOXTableViewSubClassSorter>(this); }

Integer TYOXTableViewSubClassSorter::CompareByColumn(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight,
                                                     TNUXTreeListColumn* AColumn)
{
    auto* column = dynamic_cast<TYOXTableViewColumn*>(AColumn);
    TYOXField* field = column ? column->Field() : nullptr;
    // Anything that is not a table column with a field is left to the base comparison.
    if (!field)
        return inherited::CompareByColumn(ALeft, ARight, AColumn);
    Integer result = 0;
    switch (field->GetFieldType()) {
    case TYOXFieldType::ftInteger:
    case TYOXFieldType::ftDouble: {
        auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
        // Numbers are compared by their raw values, not their display text, where "10" would come
        // before "9".
        const Variant a = view->GetRawValue(ALeft, field), b = view->GetRawValue(ARight, field);
        auto numeric = [](const Variant& v) {
            const TVarType t = v.VarType();
            return t == varInteger || t == varDouble || t == varShortInt || t == varUInt32 || t == varInt64 ||
                   t == varUInt64 || t == varBoolean;
        };
        // Values that do not compare count as equal.
        if (numeric(a) && numeric(b)) {
            const Double x = a.AsDouble(InvariantFormatSettings()), y = b.AsDouble(InvariantFormatSettings());
            result = x < y ? -1 : y < x ? 1 : 0;
        }
        break;
    }
    case TYOXFieldType::ftFileName: {
        const UnicodeString a = ALeft->Values(AColumn->Index()), b = ARight->Values(AColumn->Index());
        // The folder is compared before the file name, so the files of one folder stay together.
        // Comparing whole paths would put A\B\x between A\a and A\z, mixing a subfolder's files
        // with those of its parent.
        result = WideCompareLogical(ExtractFilePath(a), ExtractFilePath(b), true);
        if (result == 0)
            result = WideCompareLogical(ExtractFileName(a), ExtractFileName(b), true);
        break;
    }
    default: return inherited::CompareByColumn(ALeft, ARight, AColumn);
    }
    // Applies to the two comparisons made here only; the inherited calls return earlier, and their
    // results are not turned round.
    return AColumn->SortDirection() == sdDescending ? -result : result;
}

TNUXStyleTreeList* TYOXTableViewSubClass::CreateStyleTreeList() { return New<TYOXStyleTableView>(this); }

TNUXCompoundControlSubClassCustomViewInfo* TYOXTableViewSubClass::CreateViewInfo()
{
    return New<TYOXTableViewSubClassViewInfo>(this);
}

void TYOXTableViewSubClass::MessageWindowHandler(TMessage& message, bool& handled)
{
    // The message goes to every view that registered a handler. The pointer in LParam names the
    // one it is meant for, and the others leave it unhandled.
    if (message.Msg != FPostCheckLoadOnDemandMessage || message.LParam != LPARAM(this))
        return;
    handled = true;
    CheckLoadOnDemand();
}

// Asks for the next portion when the last node is on screen. Each finished portion posts a message
// that leads back here, so a tall window keeps filling until the last row lies outside the view.
// After that, scrolling and layout changes call it from ProcessChanges.
void TYOXTableViewSubClass::CheckLoadOnDemand()
{
    TNUXTreeListNodeList* visible = AbsoluteVisibleNodes();
    TYOXDataController* controller = DataController();
    // A fetch that is queued but not yet begun would be cancelled by the page.
    if (!controller || FFetching || controller->IsFetchingDataForTable() || !visible || visible->Count() == 0)
        return;
    if (NavigationController()->IsVisible(visible->Items(visible->Count() - 1)))
        controller->FetchDataForTable(fdrNextPortion);
}

void TYOXTableViewSubClass::CheckLayoutChanges(bool sortingRemoved)
{
    TYOXDataController* controller = DataController();
    // SetViewMode and RecreateColumns change many columns while the flag is set. Without this test
    // a column that is hidden for a moment would lose its filter, and a fetch could start before
    // the layout is complete.
    if (!controller || FApplyingLayout)
        return;
    bool fetch = sortingRemoved;
    for (Integer i = 0; i < Columns()->Count(); ++i) {
        TYOXTableViewColumn* column = Columns()->Items(i);
        // A hidden column has no header from which its filter could be seen or reset, so the
        // filter is cleared with it. The rows held were chosen with that filter, which is why a
        // new fetch is then needed instead of a mere refresh of the field layout.
        if (!column->Visible() && column->FieldFilter() && !column->FieldFilter()->IsEmpty()) {
            column->FieldFilter()->ClearValues();
            fetch = true;
        }
    }
    if (fetch)
        controller->FetchDataForTable(fdrNew);
    else
        controller->RefreshTableFieldsLayout();
}

// Picks the object that is to keep its place on screen when the layout changes. The out parameter
// tells the caller whether to make it visible again (the focused object) or to scroll it to the
// top (any other). Null means that the scroll position is left alone.
TObject* TYOXTableViewSubClass::ChooseScrollAnchor(bool cellsValid, bool& focused)
{
    focused = false;
    TNUXTreeListSubClassNavigationController* navigation = NavigationController();
    TNUXTreeListSubClassContentViewInfo* content = ContentViewInfo();
    if (!navigation || !content)
        return nullptr;
    TPoint delta;
    // A delta of zero means that the focused object needs no scrolling, so it is fully in view. A
    // focused object that is partly or wholly outside does not count as the user's place.
    if (TObject* object = navigation->FocusedObject();
        object && navigation->CalculateMakeVisibleDelta(object, nullptr, delta) && delta == TPoint{}) {
        focused = true;
        return object;
    }
    if (!cellsValid)
        return nullptr;
    TNUXTreeListSubClassContentCellList* cells = content->ViewItems();
    // The first cell hidden by less than half its size is taken. In a cell 100 high, one that
    // needs 30 more pixels to be fully visible qualifies, and one that needs 60 does not.
    for (Integer i = cells->FirstVisible(); i <= cells->LastVisible(); ++i) {
        TNUXTreeListSubClassBaseContentCell* cell = cells->Items(i);
        const TRect bounds = cell->Bounds();
        if (navigation->CalculateMakeVisibleDelta(cell->Data(), nullptr, delta) &&
            std::abs(delta.X) < bounds.Width() / 2 && std::abs(delta.Y) < bounds.Height() / 2)
            return cell->Data();
    }
    return nullptr;
}

void TYOXTableViewSubClass::ProcessChanges(TNUXCompoundControlChanges AChanges)
{
    // Among the thumbnails a new layout keeps the user's place: the focused
    // thumbnail stays on screen, else the first one mostly shown goes to the
    // top. Cells of a changed structure may be gone: only the focus counts.
    TObject* anchor = nullptr;
    bool anchorFocused = false;
    // The anchor has to be found before the inherited call, which recalculates the cells. A
    // viewport change is left out, as it is itself a scroll that must not be undone.
    if (FViewMode == tvmAlbumThumbnails && (AChanges & (sccLayout | sccStruct)) && !(AChanges & sccViewport))
        anchor = ChooseScrollAnchor(!(AChanges & sccStruct), anchorFocused);
    inherited::ProcessChanges(AChanges);
    // For an unfocused anchor the viewport moves by the distance between the cell and the top of
    // the item area: with the cell at 340 and the area at 40, it moves by 300 and the cell lands
    // at 40. A cell that no longer exists changes nothing.
    if (anchor && anchorFocused)
        NavigationController()->MakeVisible(anchor);
    else if (anchor)
        if (TNUXTreeListSubClassBaseContentCell* cell = ContentViewInfo()->FindCell(anchor))
            SetViewPortY(ViewPortY() + cell->Bounds().Top - ContentViewInfo()->ViewItemsArea().Top);
    // Only the step from sorted to unsorted counts, so the previous state is kept in FSorted. It
    // is updated before CheckLayoutChanges is called, since the fetch started there changes the
    // view and can come back into this method.
    if (AChanges & tlcSorting) {
        const bool sorted = GetSortByList()->Count() > 0;
        const bool removed = FSorted && !sorted;
        FSorted = sorted;
        if (removed)
            CheckLayoutChanges(true);
    }
    if (AChanges & (sccViewport | sccLayout | sccStruct))
        CheckLoadOnDemand();
}

TNUXTreeListColumns* TYOXTableViewSubClass::CreateColumns()
{
    return New<TYOXTableViewColumns>(static_cast<INUXTreeList*>(this));
}

TNUXCompoundControlSubClassController* TYOXTableViewSubClass::CreateController()
{
    return New<TYOXTableViewSubClassController>(this);
}

void TYOXTableViewSubClass::RecreateForViewMode()
{
    // The classes of the existing view info are compared with the mode, so nothing is rebuilt when
    // they already fit. The controller is recreated too, because its navigation controller is
    // chosen by mode when it is created.
    TNUXTreeListSubClassContentViewInfo* content = ContentViewInfo();
    if (!content)
        return;
    const bool thumbnails = dynamic_cast<TYOXTableViewSubClassAlbumThumbnailsContentViewInfo*>(content) != nullptr;
    const bool details = dynamic_cast<TYOXTableViewSubClassGroupDetailsContentViewInfo*>(content) != nullptr;
    if (thumbnails == (FViewMode == tvmAlbumThumbnails) && details == (FViewMode == tvmGroupDetails))
        return;
    // Read before the rebuild and handed to the new navigation controller afterwards, otherwise
    // changing the mode would lose the focus.
    TObject* focused = FocusedObject();
    RecreateControllerAndViewInfo();
    if (focused)
        NavigationController()->SetFocusedObject(focused, false, false);
}

void TYOXTableViewSubClass::RequestGroupPreview(TYOXTableViewGroup* group)
{
    if (group->PreviewState != gpsUndefined)
        return;
    // Set before the request goes out, so a repaint during the request does not ask a second time.
    // Reset brings the state back to undefined and so allows another request.
    group->PreviewState = gpsPending;
    DoGroupPreviewRequest(group);
}

UnicodeString TYOXTableViewSubClass::GroupCaption(TYOXTableViewGroup* group)
{
    const std::vector<UnicodeString>& details = group->Details(DataController());
    if (details.empty())
        return {};
    if (details.size() == 1)
        return details[0];
    // Only the first two details form the caption: "Artist", "Album", "1999" gives "Artist /
    // Album".
    return details[0] + u" / " + details[1];
}

UnicodeString TYOXTableViewSubClass::GroupTitle(TYOXTableViewGroup* group)
{
    const std::vector<UnicodeString>& details = group->Details(DataController());
    // The fallback is for a group without details only; a first detail that is an empty text is
    // returned as it is.
    return details.empty() ? UnicodeString(u"Untitled") : details[0];
}

void TYOXTableViewGroup::Reset()
{
    // All three go together: a preview kept beside an undefined state would be requested again
    // while the old image is still there.
    FDetails.reset();
    Preview = nullptr;
    PreviewState = gpsUndefined;
}

void TYOXTableViewSubClass::ResetPreviews()
{
    BeginUpdate();
    for (Integer i = 0; i < GroupCount(); ++i)
        static_cast<TYOXTableViewGroup*>(Groups(i))->Reset();
    Changed(tlcContent);
    EndUpdate();
}

void TYOXTableViewSubClass::RefreshData()
{
    // Previews are dropped before the refresh. FetchTableDataStarted stores existing previews with
    // the bookmark and ApplyState puts them back, so in the other order the old images would
    // survive the refresh.
    ResetPreviews();
    if (DataController())
        DataController()->Refresh();
}

TNUXTreeListGroups* TYOXTableViewSubClass::CreateGroups()
{
    return New<TYOXTableViewGroups>(static_cast<INUXTreeList*>(this));
}

void TYOXTableViewSubClass::DoGetNodeClass(TNUXTreeListNodeClass& AClass)
{
    // Every cast of a node to TYOXTableViewNode in this view depends on this class being the one
    // created.
    AClass = &CreateTreeListNode<TYOXTableViewNode>;
}

void TYOXTableViewSubClass::Clear()
{
    inherited::Clear();
    // Cleared past the setter, without a layout change of its own. The text for the new rows is
    // set when the fetch finishes, and compared with this empty one.
    FBannerText.clear();
}

Variant TYOXTableViewSubClass::GetRawValue(TNUXTreeListNode* node, TYOXField* field)
{
    if (!field)
        throw EInvalidArgument(u"TYOXTableViewSubClass.GetRawValue");
    TYOXDataTableRow* row = static_cast<TYOXTableViewNode*>(node)->Row;
    // The conversion also covers a negative index: it turns into a huge number and fails the size
    // test, giving an unassigned Variant like a missing row.
    const size_t index = size_t(field->Index());
    return row && index < row->Cells.size() ? row->Cells[index] : Variant();
}

// Null without a controller, so callers test the result, and layouts can be saved only while the
// data is bound.
TYOXDataStorageTableViewPreset* TYOXTableViewSubClass::ColumnSet(TYOXTableViewMode mode) const
{
    TYOXDataController* controller = DataController();
    if (!controller)
        return nullptr;
    TYOXDataStorageTableViewPresets* presets = controller->DataStorage()->TableViewPresets();
    switch (mode) {
    case tvmGroupDetails: return presets->GroupDetails();
    case tvmAlbumThumbnails: return presets->AlbumThumbnails();
    default: return presets->Default();
    }
}

bool TYOXTableViewSubClass::IsViewModeSupported(TYOXTableViewMode mode)
{
    if (!YOXIsGroupMode(mode))
        return true;
    // Groups need fields to group by and the full set of rows. With pagination a group would hold
    // only the rows loaded so far, and its sums and averages would change with scrolling.
    TYOXDataController* controller = DataController();
    return controller && controller->TableFieldsForGrouping()->Count() > 0 &&
           !controller->DataForTable()->IsPaginationMode();
}

void TYOXTableViewSubClass::SetViewMode(TYOXTableViewMode value)
{
    // An unsupported mode falls back to the default instead of failing. Asking for thumbnails of a
    // paginated table that is already in the default mode therefore does nothing at all.
    if (!IsViewModeSupported(value))
        value = tvmDefault;
    if (value == FViewMode)
        return;
    BeginUpdate();
    FApplyingLayout = true;
    try {
        // The order matters: the columns are saved to the old mode's preset before FViewMode
        // changes, since ColumnSet picks the preset by mode. Otherwise the old layout would
        // overwrite that of the new mode.
        if (TYOXDataStorageTableViewPreset* old = ColumnSet(FViewMode))
            Columns()->ConfigSave(old);
        FViewMode = value;
        ApplyViewMode();
        if (TYOXDataStorageTableViewPreset* preset = ColumnSet(FViewMode))
            Columns()->ConfigLoad(preset);
    } catch (...) {
        FApplyingLayout = false;
        EndUpdate();
        throw;
    }
    // The flag has to be down before the last step of this method, because CheckLayoutChanges
    // returns at once while it is set and the new mode's fields would not be requested.
    FApplyingLayout = false;
    EndUpdate();
    ResetExpandedStates();
    RecreateForViewMode();
    FullRefresh();
    ViewModeChanged();
    CheckLayoutChanges(false); // the mode may need fields the rows lack
}

void TYOXTableViewSubClass::ApplyViewMode()
{
    // RecreateColumns sets up the grouping fields in every mode. This switch decides whether the
    // groups are shown, so going to a group mode needs no new columns.
    OptionsBehavior()->SetGroups(YOXIsGroupMode(FViewMode));
    OptionsBehavior()->SetGroupsFocusOnClick(FViewMode == tvmAlbumThumbnails);
}

void TYOXTableViewSubClass::ResetExpandedStates()
{
    // A group starts collapsed only among the thumbnails.
    for (Integer i = 0; i < GroupCount(); ++i)
        Groups(i)->SetExpanded(FViewMode != tvmAlbumThumbnails);
}

void TYOXTableViewSubClass::RecreateColumns()
{
    BeginUpdate();
    FApplyingLayout = true;
    try {
        // The columns are rebuilt from the controller's fields first, then the grouping looks them
        // up, and the preset comes last because it positions columns that must already exist.
        Columns()->Clear();
        ResetGrouppingParams();
        if (TYOXDataController* controller = DataController()) {
            for (Integer i = 0; i < controller->FieldCount(); ++i)
                Columns()->Add(controller->Fields(i), controller);
            TYOXDataStorageTableViewGroupDetails* grouping = controller->TableFieldsForGrouping();
            for (Integer i = 0; i < grouping->Count(); ++i)
                GroupBy(Columns()->FindByField(grouping->Items(i)->Field()), false);
        }
        ApplyViewMode();
        if (TYOXDataStorageTableViewPreset* preset = ColumnSet(FViewMode))
            Columns()->ConfigLoad(preset);
    } catch (...) {
        FApplyingLayout = false;
        EndUpdate();
        throw;
    }
    FApplyingLayout = false;
    EndUpdate();
}

void TYOXTableViewSubClass::BindData()
{
    if (TYOXDataController* controller = DataController()) {
        // The mode is settled before anything else, since both the view info and the preset loaded
        // by RecreateColumns depend on it. ReloadData then fills the view with the rows the
        // controller already holds, without a query.
        FViewMode = controller->TableViewMode();
        if (!IsViewModeSupported(FViewMode))
            FViewMode = tvmDefault;
        RecreateForViewMode();
        RecreateColumns();
        ReloadData();
        controller->RefreshTableFieldsLayout(); // the rows held may lack a column's field
    }
    inherited::BindData();
}

void TYOXTableViewSubClass::UnbindData()
{
    if (TYOXDataController* controller = DataController()) {
        // Everything here needs the controller and so comes before the inherited call. The layout
        // is saved, a running fetch is cancelled so that it does not deliver rows to an unbound
        // view, and the mode is left with the controller for the next BindData.
        if (TYOXDataStorageTableViewPreset* preset = ColumnSet(FViewMode))
            Columns()->ConfigSave(preset);
        controller->CancelFetchDataForTable(true);
        controller->SetTableViewMode(FViewMode);
    }
    inherited::UnbindData();
}

void TYOXTableViewSubClass::ReloadData()
{
    // Replays the three fetch steps with the rows the controller holds, so selection, expansion
    // and scrolling are kept just as in a real fetch. It must not run inside one, as it would
    // clear the rows being delivered. An empty table gives the range 0 to -1, which
    // FetchTableDataProgress ignores.
    if (FFetching)
        return;
    FetchTableDataStarted(fdrNew);
    if (TYOXDataController* controller = DataController())
        FetchTableDataProgress(0, controller->DataForTable()->RowCount() - 1);
    FetchTableDataFinished(false);
}

void TYOXTableViewSubClass::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection,
                                       const UnicodeString& AItem)
{
    inherited::ConfigLoad(AConfig, ASection, AItem);
    // Both values go through their setters and are limited there. The defaults 0 and 100 appear
    // again in ConfigSave and have to stay the same in both places.
    SetGroupDetailsUserDefinedWidth(AConfig->ReadInteger(ASection, AItem + u".GroupDetailsAreaWidth", 0));
    SetThumbnailZoomFactor(AConfig->ReadInteger(ASection, AItem + u".Zoom", 100));
}

void TYOXTableViewSubClass::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection,
                                       const UnicodeString& AItem)
{
    inherited::ConfigSave(AConfig, ASection, AItem);
    AConfig->WriteInteger(ASection, AItem + u".GroupDetailsAreaWidth", FGroupDetailsUserDefinedWidth, 0);
    AConfig->WriteInteger(ASection, AItem + u".Zoom", FThumbnailZoomFactor, 100);
}

// --- State record --------------------------------------------------------------------

Variant TYOXTableViewSubClass::KeyOf(TNUXTreeListNode* node)
{
    return FFieldKey && node ? GetRawValue(node, FFieldKey) : Variant();
}

// Describes selection, focus, expansion and scroll by key values and captions instead of pointers,
// because the nodes and groups are gone by the time the state is applied.
TYOXTableViewState TYOXTableViewSubClass::CreateState(bool keepViewport)
{
    TYOXTableViewState state;
    TNUXTreeListNode* focused = FocusedNode();
    // A group has no key of its own, so a focused group is stored as the key of its first row.
    // FocusOnGroup notes that the focus belongs on the group around that row.
    if (TNUXTreeListGroup* group = FocusedGroup(); group && group->Links()->Count() > 0)
        focused = group->Links()->Items(0);
    if (!focused && SelectedCount() > 0)
        focused = Selected(0);
    // Without a key field the rows could not be found again, so then no selection is recorded even
    // if there is one.
    state.HasSelection = SelectedCount() > 0 && focused && FFieldKey;
    if (state.HasSelection) {
        state.FocusedKey = KeyOf(focused);
        state.FocusOnGroup = FocusedGroup() != nullptr;
        for (Integer i = 0; i < SelectedCount(); ++i)
            state.SelectedKeys.push_back(KeyOf(Selected(i)));
    }
    for (Integer i = 0; i < GroupCount(); ++i)
        state.Groups.push_back({Groups(i)->Caption(), Groups(i)->Expanded()});
    // Left out when another grouping node was chosen: the new rows have nothing to do with the old
    // scroll position.
    if (keepViewport) {
        state.ViewportX = ViewPortX();
        state.ViewportY = ViewPortY();
    }
    return state;
}

void TYOXTableViewSubClass::ApplyState(const TYOXTableViewState& state, const TYOXTableViewGroupImages* groupImages)
{
    BeginUpdate();
    try {
        TObject* target = nullptr;
        if (state.HasSelection) {
            // A copy, because each key is removed once found. The search ends when the list is
            // empty, and a key that occurs twice among the rows selects only as many of them as
            // were selected before.
            std::vector<Variant> keys = state.SelectedKeys;
            SelectNone();
            TNUXTreeListNode* root = RootNode();
            for (Integer i = 0; i < root->ChildrenCount() && !keys.empty(); ++i) {
                TNUXTreeListNode* node = root->Children(i);
                const Variant key = KeyOf(node);
                auto it = std::find_if(keys.begin(), keys.end(),
                                       [&](const Variant& k) { return VarCompareValue(k, key) == vrEqual; });
                if (it == keys.end())
                    continue;
                node->SetSelected(true);
                keys.erase(it);
                // The focus is only noted here and set after the loop, when the whole selection is
                // in place.
                if (VarCompareValue(key, state.FocusedKey) == vrEqual)
                    target = state.FocusOnGroup && node->Group() ? static_cast<TObject*>(node->Group()) : node;
            }
            if (target)
                SetFocusedObject(target);
        }
        // Groups are matched by caption, so groups with equal captions each take the stored state,
        // and one with an unknown caption keeps the state it has.
        for (const TYOXTableViewState::TGroup& stored : state.Groups)
            for (Integer i = 0; i < GroupCount(); ++i)
                if (Groups(i)->Caption() == stored.Caption)
                    Groups(i)->SetExpanded(stored.Expanded);
        // Images carried over from before the fetch are marked as assigned, so RequestGroupPreview
        // does not ask for them again.
        if (groupImages)
            for (Integer i = 0; i < GroupCount(); ++i)
                if (auto it = groupImages->find(Groups(i)->Caption()); it != groupImages->end()) {
                    auto* group = static_cast<TYOXTableViewGroup*>(Groups(i));
                    group->Preview = it->second;
                    group->PreviewState = gpsAssigned;
                }
        // Done last, since expanding groups changes the height of the content. If no position was
        // stored but the focused row was found, the scroll that came with setting the focus is
        // kept. If it was not found either, the view goes to 0, 0.
        if (state.ViewportX != 0 || state.ViewportY != 0 || !target) {
            SetViewPortX(state.ViewportX);
            SetViewPortY(state.ViewportY);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TStream* TYOXTableViewSubClass::BookmarkSave()
{
    // The caller receives a plain stream without group images. Only the extended stream made in
    // FetchTableDataStarted carries those, and BookmarkLoad tells the two apart by class.
    auto* stream = New<TMemoryStream>();
    CreateState(true).SaveToStream(stream);
    return stream;
}

void TYOXTableViewSubClass::BookmarkLoad(TStream* stream)
{
    TYOXTableViewState state;
    try {
        state.LoadFromStream(stream);
    } catch (...) {
        ApplyState(state); // what was read so far
        throw;
    }
    auto* extended = dynamic_cast<TYOXTableViewExtendedState*>(stream);
    ApplyState(state, extended ? &extended->GroupImages : nullptr);
}

// --- Fetching --------------------------------------------------------------------------

void TYOXTableViewSubClass::GetRequiredFieldsForTable(TYOXFields* requiredFields)
{
    TYOXTableViewColumns* columns = Columns();
    bool any = false;
    // Goes by drawing order, so the fields are requested in the order in which the user sees the
    // columns.
    for (Integer i = 0; i < columns->Count(); ++i)
        if (TNUXTreeListColumn* column = columns->GetDrawingItem(i); column->Visible()) {
            requiredFields->Add(static_cast<TYOXTableViewColumn*>(column)->Field());
            any = true;
        }
    // With every column hidden one field is still requested, so the request is not empty.
    if (!any && columns->Count() > 0)
        requiredFields->Add(columns->Items(0)->Field());
    TYOXDataController* controller = DataController();
    // Group captions and details read their cells directly from the rows, so these fields are
    // needed even when their columns are hidden.
    if (FViewMode != tvmDefault && controller) {
        for (TYOXDataStorageTableViewGroupDetails* list :
             {controller->TableFieldsForGrouping(), controller->TableFieldsForGroupDetails()})
            for (Integer i = 0; i < list->Count(); ++i)
                requiredFields->Add(list->Items(i)->Field());
    }
}

void TYOXTableViewSubClass::GroupingSelectionChanged(TYOXGroupingTreeNode*, bool forced)
{
    // Remembered until the next fetch starts, which then stores its bookmark without the scroll
    // position. A forced change does not count as a new choice by the user, so the position is
    // kept.
    if (!forced)
        FGroupingTreeSelectionChanged = true;
}

void TYOXTableViewSubClass::FetchTableDataStarted(TYOXDataControllerFetchDataRequest request)
{
    FFetching = true;
    FRequest = request;
    // Only a new fetch replaces the rows. A next portion is added to those shown, so it needs
    // neither a bookmark nor a lock of the content.
    if (request == fdrNew) {
        if (TYOXDataController* controller = DataController()) {
            TNUXTreeListNodeList* shown = RootNode()->SubNodes();
            // An empty view stores nothing, so a bookmark kept from before, such as that of an
            // earlier binding, is not overwritten by an empty one.
            if (shown && shown->Count() > 0) {
                auto* stream = New<TYOXTableViewExtendedState>();
                CreateState(!FGroupingTreeSelectionChanged).SaveToStream(stream);
                for (Integer i = 0; i < GroupCount(); ++i)
                    if (auto* group = static_cast<TYOXTableViewGroup*>(Groups(i)); group->Preview)
                        stream->GroupImages[group->Caption()] = group->Preview;
                controller->Bookmarks()->Add(BookmarkID(), stream);
            }
        }
        // Stays open until FetchTableDataFinished ends it. Each new fetch must therefore reach
        // that call even when it is cancelled.
        BeginLongOperation();
        SetEnabledContent(false);
        if (auto* controller = dynamic_cast<TYOXTableViewSubClassController*>(Controller()))
            controller->CloseFilterBox();
        // Comes after the bookmark is stored, because CreateState reads the nodes and groups
        // removed here.
        Clear();
    }
    FGroupingTreeSelectionChanged = false;
}

void TYOXTableViewSubClass::FetchTableDataProgress(Integer startIndex, Integer finishIndex)
{
    TYOXDataController* controller = DataController();
    if (!controller || finishIndex < startIndex)
        return;
    TYOXDataControllerTableData* table = controller->DataForTable();
    BeginUpdate();
    try {
        TNUXTreeListNode* root = RootNode();
        // One node is expected per row from index 0 on: with rows 0 to 99 present, a portion from
        // 100 to 199 reserves room for 200. Nodes point to the table's rows and do not own them.
        root->SetChildrenCapacity(finishIndex + 1);
        for (Integer i = startIndex; i <= finishIndex; ++i)
            static_cast<TYOXTableViewNode*>(root->AddChild())->Row = table->Rows(i);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TYOXTableViewSubClass::FetchTableDataFinished(bool canceled)
{
    if (FRequest == fdrNew) {
        // The new data may no longer allow the mode, for example when the table is now paginated.
        // SetViewMode then does the whole change, including the two steps of the other branch.
        if (!IsViewModeSupported(FViewMode))
            SetViewMode(tvmDefault);
        else {
            ApplyViewMode();
            ResetExpandedStates();
        }
        SetEnabledContent(true);
        // Follows the reset of the expanded states, so that the stored state of each group wins
        // over the mode's default.
        RestoreBookmark();
        SetBannerText(DataController() ? DataController()->DataForTable()->Message : UnicodeString());
        EndLongOperation();
    }
    FGroupingTreeSelectionChanged = false;
    FFetching = false;
    // Posted rather than called, so the check runs after the controller has returned from this
    // notification. Called directly, CheckLoadOnDemand could still find the fetch running and give
    // up.
    if (TNUXMessageWindow* window = GlobalMessageWindow())
        window->PostMessage(FPostCheckLoadOnDemandMessage, 0, LPARAM(this));
}

TYOXTableViewSubClassController::~TYOXTableViewSubClassController()
{
    FreeAndNil(FFilterBox);
    FreeAndNil(FFilterMenu);
    FreeAndNil(FGroupDetailsMenu);
}

TNUXCompoundControlSubClassDragAndDropController* TYOXTableViewSubClassController::CreateDragAndDropController()
{
    return New<TYOXTableViewSubClassDragAndDropController>(SubClass());
}

void TYOXTableViewSubClassDragAndDropController::ProcessChanges(TNUXCompoundControlChanges AChanges)
{
    // Nothing here ends a drag on a structure change, so rows appended while
    // the thumb is dragged keep the scroll going.
    inherited::ProcessChanges(AChanges);
}

TYOXTableViewSubClassPopupMenu* TYOXTableViewSubClassController::PopulateGroupDetailsMenu()
{
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    // The menu is created once and refilled on each use, because whether its item is enabled
    // depends on the controller's present state.
    if (!FGroupDetailsMenu)
        FGroupDetailsMenu = New<TYOXTableViewSubClassPopupMenu>(nullptr, view);
    FGroupDetailsMenu->Items()->Clear();
    TYOXDataController* controller = DataController();
    FGroupDetailsMenu->RegisterMenuItem(u"Customize", controller && controller->CanCustomizeFieldsForGrouping(), 0,
                                        TNotifyEvent(this, &TYOXTableViewSubClassController::CustomizeGroupDetailsClick));
    return FGroupDetailsMenu;
}

void TYOXTableViewSubClassController::CustomizeGroupDetailsClick(TObject*)
{
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    if (view->OnCustomizeGroupDetails().Assigned())
        view->OnCustomizeGroupDetails()(view);
}

TMenuItem* TYOXTableViewSubClassPopupMenu::RegisterMenuItem(const UnicodeString& ALangID, bool AEnabled,
                                                            NativeInt ATag, const TNotifyEvent& AHandler)
{
    TMenuItem* item = AddMenuItem(Items(), ReadLocalizedString(FSubClass->LangSection(), ALangID, UnicodeString()),
                                  0, 0, AHandler);
    item->SetTag(ATag); // a whole pointer, which the helper's Integer would cut
    item->SetEnabled(AEnabled);
    return item;
}

void TYOXTableViewSubClassPopupMenu::DoShow()
{
    // The style is copied each time the menu opens, so changes to the view's menu style since the
    // last time take effect.
    if (auto* style = dynamic_cast<TNUXStyle*>(Style())) {
        style->Assign(FSubClass->StyleMenu());
        style->SetCollection(FSubClass->StyleMenu()->Collection());
    }
    inherited::DoShow();
}

TYOXTableViewSubClassPopupMenu* TYOXTableViewSubClassController::PopulateFilterMenu(TYOXField* field)
{
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    if (!FFilterMenu)
        FFilterMenu = New<TYOXTableViewSubClassPopupMenu>(nullptr, view);
    FFilterMenu->Items()->Clear();
    TYOXDataController* controller = DataController();
    // The field travels in the item's tag as a pointer, and ResetFilterClick turns it back. The
    // item that resets all filters gets the same tag but does not read it.
    const NativeInt tag = reinterpret_cast<NativeInt>(field);
    FFilterMenu->RegisterMenuItem(u"ResetFilter", controller && controller->CanResetFieldFilter(field), tag,
                                  TNotifyEvent(this, &TYOXTableViewSubClassController::ResetFilterClick));
    FFilterMenu->RegisterMenuItem(u"ResetAllFilters", controller && controller->CanResetFieldFilters(), tag,
                                  TNotifyEvent(this, &TYOXTableViewSubClassController::ResetAllFiltersClick));
    return FFilterMenu;
}

void TYOXTableViewSubClassController::ResetFilterClick(TObject* Sender)
{
    if (TYOXDataController* controller = DataController())
        controller->ResetFieldFilter(reinterpret_cast<TYOXField*>(static_cast<TComponent*>(Sender)->Tag()));
}

void TYOXTableViewSubClassController::ResetAllFiltersClick(TObject*)
{
    if (TYOXDataController* controller = DataController())
        controller->ResetFieldFilters();
}

void TYOXTableViewSubClassController::ProcessContextPopup(bool& AHandled)
{
    TYOXTableViewSubClassHitTest* hit = TableHitTest();
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    // The event handler may decline by leaving AHandled false. The request then goes on to the
    // filter button, the group details and finally the base class.
    if (hit->HitAtNode() && view->OnNodeContextPopup().Assigned())
        if (auto* column = dynamic_cast<TYOXTableViewColumn*>(hit->Column())) {
            view->OnNodeContextPopup()(view, column->Field(), AHandled);
            if (AHandled)
                return;
        }
    if (hit->GetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagFilterButton))
        if (auto* column = dynamic_cast<TYOXTableViewColumn*>(hit->Column())) {
            PopulateFilterMenu(column->Field())->Popup(SubClass()->ClientToScreen(hit->HitPoint()));
            AHandled = true;
            return;
        }
    if (hit->GetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagGroupDetails) &&
        view->OnCustomizeGroupDetails().Assigned()) {
        PopulateGroupDetailsMenu()->Popup(SubClass()->ClientToScreen(hit->HitPoint()));
        AHandled = true;
        return;
    }
    inherited::ProcessContextPopup(AHandled);
}

TNUXHitTestInfo* TYOXTableViewSubClassController::CreateHitTest() { return New<TYOXTableViewSubClassHitTest>(); }

TYOXTableViewSubClassHitTest* TYOXTableViewSubClassController::TableHitTest() const
{
    // Valid because CreateHitTest creates this class.
    return static_cast<TYOXTableViewSubClassHitTest*>(HitTest());
}

TYOXDataController* TYOXTableViewSubClassController::DataController() const
{
    return static_cast<TYOXTableViewSubClass*>(SubClass())->DataController();
}

void TYOXTableViewSubClassController::UpdateShortLinksState()
{
    const TShiftState keys = KeyboardStateToShiftState();
    // Ctrl alone turns the links on; with Shift or Alt held too, the combination is left to other
    // uses such as selecting.
    SetShortLinks(keys.Contains(ssCtrl) && !keys.Contains(ssShift) && !keys.Contains(ssAlt));
}

void TYOXTableViewSubClassController::SetShortLinks(bool value)
{
    if (value == FShortLinks)
        return;
    // The hover state belongs to the previous mode, and a hint on screen may too, so both are
    // dropped. Hot tracking is on only together with the links, which need the row under the
    // pointer redrawn as it moves.
    FHoveredObjectIsShortLink = false;
    FShortLinks = value;
    HintController()->Cancel();
    SubClass()->OptionsBehavior()->SetHotTrack(value);
}

void TYOXTableViewSubClassController::UpdateHitTest(const TPoint& P)
{
    // Ctrl can be released while another window has the keyboard, and then no key-up arrives here.
    // Checking the keys again on each hit test ends the mode in that case too; it does not start
    // it.
    if (FShortLinks)
        UpdateShortLinksState();
    inherited::UpdateHitTest(P);
}

void TYOXTableViewSubClassController::ProcessMouseMove(TShiftState Shift, Integer X, Integer Y)
{
    const bool onLink = FShortLinks && TableHitTest()->GetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagShortLink);
    // Repaints only when the pointer enters or leaves a link, not on every move.
    if (onLink != FHoveredObjectIsShortLink) {
        FHoveredObjectIsShortLink = onLink;
        SubClass()->Invalidate();
    }
    inherited::ProcessMouseMove(Shift, X, Y);
}

void TYOXTableViewSubClassController::ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift)
{
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    if (view->ViewMode() == tvmAlbumThumbnails && AShift.Contains(ssCtrl)) {
        // Steps of 5, so one notch takes 100 to 105 or 95; the setter keeps the range of 50 to
        // 200. Returning here stops the same notch from also scrolling.
        view->SetThumbnailZoomFactor(view->ThumbnailZoomFactor() + (ADirection == mwdUp ? 5 : -5));
        return;
    }
    inherited::ProcessMouseWheel(ADirection, AShift);
}

TNUXTreeListSubClassNavigationController* TYOXTableViewSubClassController::CreateNavigationController()
{
    // Read once, when the controller is created, so a change to or from the thumbnails needs the
    // controller to be recreated, as RecreateForViewMode does.
    if (static_cast<TYOXTableViewSubClass*>(SubClass())->ViewMode() == tvmAlbumThumbnails)
        return New<TYOXTableViewSubClassAlbumThumbnailsNavigationController>(SubClass());
    return inherited::CreateNavigationController();
}

void TYOXTableViewSubClassController::ProcessMouseDblClick(TMouseButton Button, TShiftState Shift)
{
    // A double click on a thumbnail opens the group's first row.
    TYOXTableViewSubClassHitTest* hit = TableHitTest();
    auto* group = dynamic_cast<TNUXTreeListGroup*>(hit->HitObject());
    // Double clicks on an active part of the thumbnail are excluded and go to the base class. A
    // group without rows still ends here, with nothing to open.
    if (Button == mbLeft && group && !hit->HasAction() &&
        dynamic_cast<TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo*>(hit->GetHitObjectData(u"ViewInfo"))) {
        TNUXTreeListSubClass* view = SubClass();
        if (view->OnNodeDblClicked().Assigned() && group->Links()->Count() > 0)
            view->OnNodeDblClicked()(view, group->Links()->Items(0));
        return;
    }
    inherited::ProcessMouseDblClick(Button, Shift);
}

void TYOXTableViewSubClassController::ProcessKeyUp(Word Key, TShiftState Shift)
{
    // Releasing any key ends the mode, whichever it was; the next press of a modifier key looks at
    // the keyboard again.
    SetShortLinks(false);
    inherited::ProcessKeyUp(Key, Shift);
}

void TYOXTableViewSubClassController::ProcessMouseClick(TMouseButton Button, TShiftState Shift)
{
    TYOXTableViewSubClassHitTest* hit = TableHitTest();
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    if (Button == mbLeft) {
        Integer value = 0;
        // Returns even without a table column, so a click on the button never reaches the header
        // and changes the sorting.
        if (hit->GetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagFilterButton)) {
            if (auto* column = dynamic_cast<TYOXTableViewColumn*>(hit->Column()))
                ShowFilterBox(column);
            return;
        }
        if (hit->GetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagShortLink) &&
            hit->GetHitObjectValue(u"ShortLinkData", value)) {
            SetShortLinks(false);
            DoShortLinkClick(hit->Node(), value, hit->Column());
            return;
        }
        if (hit->GetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagMark)) {
            DoMarkClick();
            return;
        }
        if (hit->GetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagBannerRun)) {
            view->DoBannerLinkClick(dynamic_cast<TNUXFormatedTextRun*>(hit->GetHitObjectData(u"Run")));
            return;
        }
        // The class of the view info narrows this to the details column of the grouped mode. An
        // empty group passes a null node along with its preview.
        if (hit->GetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagGroupDetailsPreview) &&
            dynamic_cast<TYOXTableViewSubClassGroupDetailsViewInfo*>(hit->GetHitObjectData(u"ViewInfo")))
            if (auto* group = dynamic_cast<TYOXTableViewGroup*>(hit->HitObject())) {
                view->DoGroupPreviewClick(group->Links()->Count() > 0 ? group->Links()->Items(0) : nullptr,
                                          group->Preview.Get());
                return;
            }
    }
    inherited::ProcessMouseClick(Button, Shift);
}

void TYOXTableViewSubClassController::DoMarkClick()
{
    TYOXTableViewSubClassHitTest* hit = TableHitTest();
    Integer position = 0;
    hit->GetHitObjectValue(u"Mark", position);
    // Position 1 to 100 becomes a mark from 0.05 to 5 in steps of 0.05, so 70 gives 3.5. Without
    // data the position stays 0 and so does the mark.
    const Single mark = Single(position) * 0.05f;
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    TYOXDataController* controller = DataController();
    // View and controller are both locked, so marking a large group leads to one update at the
    // end. The locks are released in reverse order, on failure as well.
    view->BeginUpdate();
    if (controller)
        controller->BeginUpdate();
    try {
        // A hit on a row marks that row, one on a group marks all its rows. The group is walked
        // backwards, so a row that drops out on being marked does not shift those still to come.
        if (TNUXTreeListNode* node = hit->Node())
            view->DoSetNodeMark(node, mark);
        else if (TNUXTreeListGroup* group = hit->Group())
            for (Integer i = group->Links()->Count() - 1; i >= 0; --i)
                view->DoSetNodeMark(group->Links()->Items(i), mark);
    } catch (...) {
        if (controller)
            controller->EndUpdate();
        view->EndUpdate();
        throw;
    }
    if (controller)
        controller->EndUpdate();
    view->EndUpdate();
}

void TYOXTableViewSubClassController::DoShortLinkClick(TNUXTreeListNode* node, Integer valueIndex,
                                                       TNUXTreeListColumn* column)
{
    auto* tableColumn = dynamic_cast<TYOXTableViewColumn*>(column);
    TYOXDataController* controller = DataController();
    if (!node || !tableColumn || !controller)
        return;
    Variant value = static_cast<TYOXTableViewSubClass*>(SubClass())->GetRawValue(node, tableColumn->Field());
    // A cell with several values shows a link for each, and the index tells which was clicked: in
    // A, B, C index 1 chooses B. An index beyond the last value leaves the choice unassigned. A
    // single value is used as it is.
    if (value.IsArray()) {
        Integer index = 0;
        Variant chosen;
        MultiValueEnum(value, [&](const Variant& item) {
            if (index++ == valueIndex)
                chosen = item;
        });
        value = chosen;
    }
    controller->SetGroupingFilter(tableColumn->Field(), value);
}

void TYOXTableViewSubClassController::ShowFilterBox(TYOXTableViewColumn* column)
{
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    TYOXDataController* controller = DataController();
    if (!controller || !column->FieldFilter())
        return;
    TNUXTreeListSubClassColumnViewInfo* header = nullptr;
    // A column without a header on the bar gives the box nothing to open under.
    if (!view->ContentViewInfo()->ColumnBarViewInfo()->GetColumnViewInfo(column, header))
        return;
    view->BeginLongOperation();
    try {
        HWND owner = view->Container()->GetControl()->Handle();
        // The box receives its field and owner window on creation, so it is reused only while both
        // are the same.
        if (FFilterBox && (FFilterBox->Field() != column->Field() || FFilterBox->OwnerWndHandle() != owner))
            FreeAndNil(FFilterBox);
        if (!FFilterBox)
            FFilterBox = New<TYOXTableViewFilterBox>(owner, controller, column->Field(), column->FieldFilter());
        // Size, font, language and style are applied at each opening, since they may have changed
        // while the box was kept. At a scale of 150 percent, 96 becomes 144 pixels per inch.
        FFilterBox->ScaleForPPI(view->ScaleFactor()->Apply(96));
        FFilterBox->Font()->Assign(view->Font());
        FFilterBox->Localize(view->LangSection());
        FFilterBox->SetStyle(view->StyleFilterBox());
        const TRect r = header->Bounds();
        FFilterBox->PopupUnderControl(r, view->ClientToScreen(TPoint{r.Left, r.Top}), taLeftJustify);
    } catch (...) {
        view->EndLongOperation();
        throw;
    }
    view->EndLongOperation();
}

void TYOXTableViewSubClassController::CloseFilterBox()
{
    // The popup is closed before it is freed, so it does not vanish while still shown. A new fetch
    // calls this before it clears the rows.
    if (FFilterBox)
        FFilterBox->PopupClose();
    FreeAndNil(FFilterBox);
}

void TYOXTableViewSubClassController::ProcessKeyDown(Word Key, TShiftState Shift)
{
    // The range covers the separate codes for the left and right Shift, Ctrl and Alt keys.
    if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU || (Key >= VK_LSHIFT && Key <= VK_RMENU))
        UpdateShortLinksState();
    // Among the thumbnails Alt+Down opens the focused album and Up closes it.
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    if (view->ViewMode() == tvmAlbumThumbnails && !Shift.Contains(ssCtrl))
        if (TNUXTreeListGroup* group = view->FocusedGroup()) {
            // Each key acts only if it changes something. Alt+Down on an open album, or Up on a
            // closed one, goes on to the ordinary navigation.
            if (Key == VK_DOWN && ShiftStateEquals({ssAlt}, Shift) && !group->Expanded()) {
                group->SetExpanded(true);
                return;
            }
            if (Key == VK_UP && ShiftStateEquals({}, Shift) && group->Expanded()) {
                group->SetExpanded(false);
                return;
            }
        }
    // VK_F1 + 4 is F5.
    if (ShiftStateEquals({}, Shift) && Key == VK_F1 + 4) {
        static_cast<TYOXTableViewSubClass*>(SubClass())->RefreshData();
        return;
    }
    inherited::ProcessKeyDown(Key, Shift);
}

void TYOXTableViewSubClassController::ProcessColumnClick(TMouseButton Button, TShiftState Shift,
                                                         TNUXTreeListColumn* AColumn)
{
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    TNUXTreeListColumnList* sortBy = view->GetSortByList();
    // The click after a descending sort removes the sorting, so one column goes through ascending,
    // descending and unsorted. With several sort columns, or on a resize edge, the base class
    // decides.
    if (Button == mbLeft && AColumn && !HitTest()->IsResizable() && sortBy->Count() == 1 &&
        sortBy->Items(0) == AColumn && AColumn->SortDirection() == sdDescending) {
        view->BeginUpdate();
        sortBy->Clear();
        // The nodes still stand in sorted order after the list is cleared, so they are built again
        // from the rows. The sorting change that follows lets ProcessChanges notice the removal
        // and ask the controller for a new fetch.
        view->ReloadData(); // the rows held, in storage order
        view->Changed(tlcLayout | tlcSorting);
        view->EndUpdate();
        return;
    }
    inherited::ProcessColumnClick(Button, Shift, AColumn);
}

TNUXCompoundControlSubClass* TYOXTableView::CreateSubClass() { return New<TYOXTableViewSubClass>(this); }
