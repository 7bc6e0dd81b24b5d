/*
 * Keeps the selection, letter, search text and column filters of one data view and turns their
 * changes into requests for the tree or the table. Setters compare the new value with the stored
 * one and ask for a fetch when it differs, though a new letter is just marked as pending. Storage
 * changes gather in FChanges until a timer or the end of a fetch lock runs them. When a table
 * fetch is prepared, CreateTableFilter merges the stored state into one filter. Reloading settings
 * takes the fetch lock first, so its many changes end in one request.
 */
#include "MusicLibrary/DataLibrary/YOX.DataController.h"

IMPLEMENT_CLASS(TYOXDataControllerListeners)
IMPLEMENT_CLASS(TYOXDataControllerTreeData)
IMPLEMENT_CLASS(TYOXDataControllerTableData)
IMPLEMENT_CLASS(TYOXDataControllerBookmarks)
IMPLEMENT_CLASS(TYOXDataController,
                [](TClassBuilder<TYOXDataController>& c) { c.Implements<IYOXDataStorageListener>(); })

namespace {
constexpr Cardinal DataChangeAggregationInterval = 500;
constexpr Integer FilterValuesCapacity = 10240;
constexpr const char16_t* SYOXFieldFilterNotFound = u"Item not found";

// Bookmarks get a section of their own because ConfigSave deletes that whole section before
// writing it; the other settings must not sit in it. For "View1" the name is "View1.Bookmarks".
UnicodeString BookmarksSection(const UnicodeString& section) { return section + u".Bookmarks"; }
} // namespace

// --- Listeners -----------------------------------------------------------------------

void TYOXDataControllerListeners::DoAlphabeticIndexChanged()
{
    Enum<IYOXDataControllerAlphabeticIndexListener>(
        [](IYOXDataControllerAlphabeticIndexListener* l) { l->AlphabeticIndexChanged(); });
}

void TYOXDataControllerListeners::DoFetchGroupingTreeDataFinished(bool canceled)
{
    Enum<IYOXDataControllerFetchDataForGroupingTreeListener>(
        [=](IYOXDataControllerFetchDataForGroupingTreeListener* l) { l->FetchGroupingTreeDataFinished(canceled); });
}

void TYOXDataControllerListeners::DoFetchGroupingTreeDataStarted()
{
    Enum<IYOXDataControllerFetchDataForGroupingTreeListener>(
        [](IYOXDataControllerFetchDataForGroupingTreeListener* l) { l->FetchGroupingTreeDataStarted(); });
}

void TYOXDataControllerListeners::DoFetchTableDataFinished(bool canceled)
{
    Enum<IYOXDataControllerFetchDataForTableListener>(
        [=](IYOXDataControllerFetchDataForTableListener* l) { l->FetchTableDataFinished(canceled); });
}

void TYOXDataControllerListeners::DoFetchTableDataProgress(Integer startIndex, Integer finishIndex)
{
    Enum<IYOXDataControllerFetchDataForTableListener>(
        [=](IYOXDataControllerFetchDataForTableListener* l) { l->FetchTableDataProgress(startIndex, finishIndex); });
}

void TYOXDataControllerListeners::DoFetchTableDataStarted(TYOXDataControllerFetchDataRequest request)
{
    Enum<IYOXDataControllerFetchDataForTableListener>(
        [=](IYOXDataControllerFetchDataForTableListener* l) { l->FetchTableDataStarted(request); });
}

void TYOXDataControllerListeners::DoGetRequiredFieldsForTable(TYOXFields* requiredFields)
{
    // Listeners share one list, so a field that two of them show may be in it twice. The fetch
    // task removes duplicates afterwards; RefreshTableFieldsLayout only tests the fields and does
    // not mind them.
    Enum<IYOXDataControllerTableDataUser>(
        [=](IYOXDataControllerTableDataUser* l) { l->GetRequiredFieldsForTable(requiredFields); });
}

void TYOXDataControllerListeners::DoGroupingDataChanged()
{
    Enum<IYOXDataControllerGroupingDataListener>(
        [](IYOXDataControllerGroupingDataListener* l) { l->GroupingDataChanged(); });
}

void TYOXDataControllerListeners::DoGroupingSelectionChanged(TYOXGroupingTreeNode* node, bool forced)
{
    Enum<IYOXDataControllerGroupingDataListener>(
        [=](IYOXDataControllerGroupingDataListener* l) { l->GroupingSelectionChanged(node, forced); });
}

void TYOXDataControllerListeners::DoStructureChanged()
{
    Enum<IYOXDataControllerStructureChangeListener>(
        [](IYOXDataControllerStructureChangeListener* l) { l->StructureChanged(); });
}

// --- Data of the views ---------------------------------------------------------------

void TYOXDataControllerTableData::ClearData()
{
    inherited::ClearData();
    // IsPaginationMode also looks at this offset. Left at, say, 200 after a clear, it would still
    // report paging for a table whose PageSize is 0.
    PrevPageOffset = 0;
}

TYOXDataControllerBookmarks::~TYOXDataControllerBookmarks() { Clear(); }

void TYOXDataControllerBookmarks::Add(const UnicodeString& id, TStream* stream)
{
    // For a new identifier operator[] makes a null slot, and that null is what gets freed. Adding
    // the stream already stored under the identifier must not free it, hence the comparison.
    TStream*& slot = FData[id];
    if (slot != stream)
        Free(slot);
    slot = stream;
}

TStream* TYOXDataControllerBookmarks::Get(const UnicodeString& id) const
{
    auto it = FData.find(id);
    return it == FData.end() ? nullptr : it->second;
}

void TYOXDataControllerBookmarks::Clear()
{
    for (auto& [id, stream] : FData)
        Free(stream);
    FData.clear();
}

// --- TYOXDataController --------------------------------------------------------------

TYOXDataController::TYOXDataController(TYOXDataStorage* dataStorage)
    : TNUXComponent(nullptr), FBookmarks(New<TYOXDataControllerBookmarks>()), FDataStorage(dataStorage)
{
    if (FDataStorage)
        FDataStorage->Listeners()->Add(this);
    FListeners = New<TYOXDataControllerListeners>();
    FGroupingFilter = New<TYOXFilter>(Provider());
    FGroupingFilter->Operation = fgoAND;
    FDataChangeAggregator = TNUXTimer::CreateEx(TNotifyEvent(this, &TYOXDataController::DataChangeAggregatorTimer),
                                                DataChangeAggregationInterval, false, false);
    FDataForTable = New<TYOXDataControllerTableData>(Provider());
    FDataForGroupingTree = New<TYOXDataControllerTreeData>();
    // The set of column filters is fixed here: each filterable field gets one empty filter, and
    // resetting a filter later empties its values but keeps the object. Without a provider the
    // list stays empty.
    if (TYOXDataProvider* provider = Provider())
        for (TYOXField* field : *provider->Fields())
            if (field->Attributes().Contains(dfaCanFilter))
                FFieldFilters.emplace_back(field, New<TYOXFieldFilterByArray>(provider, field));
    // As the storage's preset events would have set it.
    TYOXDataStorageGroupingTreePreset* preset = GroupingTreePreset();
    FAlphabeticIndexAvailable = preset && preset->IsAlphabeticIndexAvailable();
}

void TYOXDataController::BeforeDestruction()
{
    // Has to come first. The waits below run main-thread steps of the tasks, which wake listeners;
    // with IsDestroying already true, a request made from there starts no new task.
    inherited::BeforeDestruction(); // marks the component as being destroyed
    FDataChangeAggregator->SetEnabled(false);
    CancelFetchGroupingTreeData(true);
    CancelFetchDataForTable(true);
    // The tasks' main-thread steps are bound to the controller, so the binding is dropped only
    // after both waits have let those steps run.
    TNUXMainThread::Unsubscribe(this);
    // From here on GetFieldFilter raises for every field, as the list is empty.
    ClearFieldFilters();
}

TYOXDataController::~TYOXDataController()
{
    // The storage is not owned and must still be alive here. Leaving its listener list comes
    // before the frees, so that no storage event reaches a member that is already gone.
    if (FDataStorage)
        FDataStorage->Listeners()->Remove(this);
    Free(FDataForGroupingTree);
    Free(FDataForTable);
    Free(FDataChangeAggregator);
    Free(FGroupingFilter);
    Free(FListeners);
    Free(FBookmarks);
}

void TYOXDataController::ClearFieldFilters()
{
    for (auto& [field, filter] : FFieldFilters)
        Free(filter);
    FFieldFilters.clear();
}

void TYOXDataController::ListenerAdd(IUnknown* listener)
{
    FListeners->Add(listener);
    if (FDataStorage)
        FDataStorage->Listeners()->Add(listener);
}

void TYOXDataController::ListenerRemove(IUnknown* listener)
{
    if (FDataStorage)
        FDataStorage->Listeners()->Remove(listener);
    FListeners->Remove(listener);
}

void TYOXDataController::BeginUpdate()
{
    if (FDataStorage)
        FDataStorage->BeginUpdate();
}

void TYOXDataController::EndUpdate()
{
    if (FDataStorage)
        FDataStorage->EndUpdate();
}

void TYOXDataController::Refresh()
{
    if (FDataStorage)
        FDataStorage->FlushCache();
    // The table needs no request of its own: the tree's completion marks table data as pending and
    // applies the stored selection again, which leads to the table fetch.
    FetchGroupingTreeData();
}

TYOXField* TYOXDataController::FindField(std::u16string_view name) const
{
    TYOXDataProvider* provider = Provider();
    return provider ? provider->FindField(name) : nullptr;
}

Integer TYOXDataController::FieldCount() const
{
    TYOXDataProvider* provider = Provider();
    return provider ? provider->FieldCount() : 0;
}

// Needs a provider, unlike FindField and FieldCount, which answer nil and 0 without one.
TYOXField* TYOXDataController::Fields(Integer index) const { return Provider()->Fields()->Items(index); }

TYOXDataStorageGroupingTreePreset* TYOXDataController::GroupingTreePreset() const
{
    return FDataStorage ? FDataStorage->GroupingTreePreset() : nullptr;
}

void TYOXDataController::SetGroupingTreePreset(TYOXDataStorageGroupingTreePreset* value)
{
    // The preset lives in the storage. The letter flag and the tree are brought up to date in
    // GroupingTreePresetChanged, not here.
    if (FDataStorage)
        FDataStorage->SetGroupingTreePreset(value);
}

TYOXDataStorageGroupingTreePresets* TYOXDataController::GroupingTreePresets() const
{
    return FDataStorage ? FDataStorage->GroupingTreePresets() : nullptr;
}

TYOXDataStorageTableViewGroupDetails* TYOXDataController::TableFieldsForGroupDetails() const
{
    return FDataStorage ? FDataStorage->TableFieldsForGroupDetails() : nullptr;
}

TYOXDataStorageTableViewGroupDetails* TYOXDataController::TableFieldsForGrouping() const
{
    return FDataStorage ? FDataStorage->TableFieldsForGrouping() : nullptr;
}

TYOXField* TYOXDataController::AlphabeticIndexField() const
{
    TYOXDataStorageGroupingTreePreset* preset = GroupingTreePreset();
    return FAlphabeticIndexAvailable && preset && preset->Provider() ? preset->Provider()->GetAlphabeticIndexField()
                                                                      : nullptr;
}

bool TYOXDataController::CanCustomizeFieldsForGrouping() const
{
    return FDataStorage && FDataStorage->GetAllowCustomizeFieldsForGrouping();
}

// --- Selection, letter, search -----------------------------------------------------------

void TYOXDataController::SetGroupingFilter(TYOXGroupingTreeNode* node, bool excludeSubPaths)
{
    // The path is kept instead of the node because each tree fetch clears the tree; the completion
    // looks the node up again by this path.
    const UnicodeString path = node ? node->ToString() : UnicodeString();
    // The letter is compared with the one last put into the filter, since SetAlphabeticIndex
    // changes only FAlphabeticIndex. With u'B' there and u'A' still in the filter, the same node
    // counts as a changed selection.
    const bool unchanged = path == FGroupingFilterPath && excludeSubPaths == FGroupingFilterPathExcludeChildren &&
                           FAlphabeticIndex == FGroupingFilter->AlphabeticIndex().Value();
    // Pending table data lets an unchanged selection through. The tree's completion relies on this
    // to apply the old path to a new tree.
    if (unchanged && !FChanges.Contains(dccTableData))
        return;
    FGroupingFilterPath = path;
    FGroupingFilterPathExcludeChildren = excludeSubPaths;

    FGroupingFilter->Clear();
    FGroupingFilter->Operation = fgoAND;
    // A node adds its own conditions. Without one, the preset's provider still gets the chance to
    // add the conditions that hold for the whole tree.
    if (node)
        node->AppendFilter(FGroupingFilter, excludeSubPaths);
    else if (TYOXDataStorageGroupingTreePreset* preset = GroupingTreePreset(); preset && preset->Provider())
        preset->Provider()->AppendFilter(FGroupingFilter, {}, excludeSubPaths);
    FGroupingFilter->AlphabeticIndex().SetField(AlphabeticIndexField());
    // Set even when the index field is nil, because the comparison at the top of this method reads
    // the letter back from the filter.
    FGroupingFilter->AlphabeticIndex().SetValue(FAlphabeticIndex);

    FListeners->DoGroupingSelectionChanged(node, unchanged);
    // Called from the tree's completion, this only marks the table as pending, as the table lock
    // is still held; the completion releases the lock and then runs the pending change.
    FetchDataForTable(fdrNew);
}

void TYOXDataController::SetGroupingFilter(TYOXField* field, const Variant& fieldValue)
{
    if (!FDataStorage || !field)
        return;
    // Comes before the wait, as a change of preset is what starts the tree fetch being waited for.
    FDataStorage->SetMostSituableGroupingTreePreset(field);
    // The tree's completion runs inside this wait, on this thread.
    Dispatcher()->WaitFor(FFetchDataForGroupingTreeTaskHandle);
    // A letter in force moves to the letter of the wanted value, which might not show under the
    // old one. With no letter set, none is introduced.
    if (FAlphabeticIndex != 0)
        SetAlphabeticIndex(field->GetAlphabeticIndexChar(fieldValue));
    // The lookup needs the loaded tree, so it follows the wait. A null result would select
    // everything, as SetGroupingFilter treats a null node that way.
    SetGroupingFilter(FDataForGroupingTree->Find(field, fieldValue), false);
}

void TYOXDataController::SetAlphabeticIndex(char16_t value)
{
    if (value == FAlphabeticIndex)
        return;
    FAlphabeticIndex = value;
    if (FAlphabeticIndexAvailable) {
        // No fetch starts here. The mark makes the next SetGroupingFilter fetch the table even for
        // the same node. Without an available index the letter is just stored.
        FChanges.Include(dccTableData);
        FListeners->DoGroupingDataChanged();
    }
}

void TYOXDataController::SetSearchString(const UnicodeString& value)
{
    if (value == FSearchString)
        return;
    FSearchString = value;
    // The search text goes into the table's filter alone, so the tree stays as it is. A table
    // fetch still running for the former text is cancelled by this request.
    FetchDataForTable(fdrNew);
}

void TYOXDataController::SetGroupingTreeCombineSingleLevels(bool value)
{
    if (value == FGroupingTreeCombineSingleLevels)
        return;
    FGroupingTreeCombineSingleLevels = value;
    // The flag reaches the tree only when a fetch begins, so the tree has to be loaded again.
    // Under a fetch lock, as in ConfigLoad, the request is just marked as pending.
    FetchGroupingTreeData();
}

// --- Field filters -------------------------------------------------------------------

TYOXFieldFilterByArray* TYOXDataController::GetFieldFilter(TYOXField* field) const
{
    for (const auto& [key, filter] : FFieldFilters)
        if (key == field)
            return filter;
    throw EListError(SYOXFieldFilterNotFound);
}

bool TYOXDataController::CanResetFieldFilter(TYOXField* field) const { return !GetFieldFilter(field)->IsEmpty(); }

bool TYOXDataController::CanResetFieldFilters() const
{
    for (const auto& [field, filter] : FFieldFilters)
        if (!filter->IsEmpty())
            return true;
    return false;
}

void TYOXDataController::ResetFieldFilter(TYOXField* field)
{
    TYOXFieldFilterByArray* filter = GetFieldFilter(field);
    // An empty filter did not narrow the rows, so resetting it needs no fetch.
    if (filter->IsEmpty())
        return;
    filter->ClearValues();
    FetchDataForTable(fdrNew);
}

void TYOXDataController::ResetFieldFilters()
{
    // All filters are emptied before the single request: with three of five filled, three are
    // cleared and the table is fetched once, not three times. If none was filled, nothing is
    // fetched.
    bool emptied = false;
    for (auto& [field, filter] : FFieldFilters)
        if (!filter->IsEmpty()) {
            filter->ClearValues();
            emptied = true;
        }
    if (emptied)
        FetchDataForTable(fdrNew);
}

TYOXUniqueValues* TYOXDataController::FetchDataForFilter(TYOXField* field)
{
    // The search text and the column filters are left out, so the list also offers values that a
    // column filter hides at present. Without a provider the caller gets an empty list, not nil.
    auto* values = New<TYOXUniqueValues>();
    values->SetCapacity(FilterValuesCapacity);
    try {
        if (TYOXDataProvider* provider = Provider())
            provider->PopulateFieldValues(field, FGroupingFilter, values);
    } catch (...) {
        // The caller owns the list only once it is returned, so a failed read has to free it here.
        Free(values);
        throw;
    }
    return values;
}

void TYOXDataController::RefreshTableFieldsLayout()
{
    TYOXFields required;
    FListeners->DoGetRequiredFieldsForTable(&required);
    for (TYOXField* field : required)
        if (!FDataForTable->HasDataForField(field)) {
            // One missing field is enough: the new fetch collects the required fields again by
            // itself, so the remaining ones need no check. Fields no longer required cause no
            // fetch.
            FetchDataForTable(fdrNew);
            return;
        }
}

TYOXFilter* TYOXDataController::CreateTableFilter()
{
    auto* filter = New<TYOXFilter>(Provider());
    try {
        filter->AlphabeticIndex().Assign(&FGroupingFilter->AlphabeticIndex());
        filter->SetSearchString(FSearchString);
        filter->Operation = fgoAND;
        // The selection goes in as a group of its own, which keeps its conditions together, and
        // the outer AND joins it with the column filters. Empty parts add no group.
        if (FGroupingFilter->Count() > 0)
            filter->AddGroup()->Assign(FGroupingFilter);
        for (const auto& [field, fieldFilter] : FFieldFilters)
            if (!fieldFilter->IsEmpty())
                filter->AddGroup()->Build(&fieldFilter->Values(), field);
        // Remembers where this page starts, so that IsFullyLoaded can tell whether the fetch moved
        // on. With PageOffset 100 and PageSize 50, PrevPageOffset becomes 100 and the filter
        // starts at 100 with limit 50. If the rows come back with offset 150, more can be asked
        // for; if it is still 100, the table counts as fully loaded. With PageSize 0 no start or
        // limit is set.
        if (FDataForTable->PageSize != 0) {
            FDataForTable->PrevPageOffset = FDataForTable->PageOffset;
            filter->SetStart(FDataForTable->PageOffset);
            filter->SetLimit(FDataForTable->PageSize);
        }
        filter->Pack();
    } catch (...) {
        Free(filter);
        throw;
    }
    return filter;
}

// --- Storage events ------------------------------------------------------------------

void TYOXDataController::DataChanged(TYOXDataChanges* changes)
{
    // Without a preset no tree depends on the fields.
    TYOXDataStorageGroupingTreePreset* preset = GroupingTreePreset();
    // Marking the tree is enough when it is affected, because its completion marks the table too.
    // Marks add up over a burst, and if both are set the tree goes first.
    FChanges.Include(preset && preset->UsingOneOf(changes->Fields()) ? dccGroupData : dccTableData);
    FDataChangeAggregator->SetEnabled(true);
    // Each change starts the countdown again. With the interval of 500, changes at 0, 300 and 600
    // give one fetch at 1100.
    FDataChangeAggregator->Restart();
}

void TYOXDataController::GroupingTreePresetChanged()
{
    TYOXDataStorageGroupingTreePreset* preset = GroupingTreePreset();
    // Updated before the request, as the new fetch task gets a copy of this flag when it is made.
    FAlphabeticIndexAvailable = preset && preset->IsAlphabeticIndexAvailable();
    FetchGroupingTreeData();
}

void TYOXDataController::StructureChanged() { FListeners->DoStructureChanged(); }

void TYOXDataController::DataChangeAggregatorTimer(TObject* sender)
{
    // One fetch per burst: the next change starts the timer again.
    FDataChangeAggregator->SetEnabled(false);
    // If fetching is locked at this moment, the marks stay in FChanges and UnlockFetchData runs
    // them.
    ProcessPendingChanges();
}

// --- Configuration -------------------------------------------------------------------

void TYOXDataController::ConfigLoad(TNUXIniFile* config, const UnicodeString& section)
{
    // Running fetches are stopped before any state changes, and requests made by the calls below
    // are only marked until the unlock.
    LockFetchData();
    try {
        if (FDataStorage)
            FDataStorage->ConfigLoad(config, section);
        FGroupingFilterPathExcludeChildren = config->ReadBool(section, u"GroupingFilterExcludeChildren", false);
        SetGroupingTreeCombineSingleLevels(config->ReadBool(section, u"PackEmptyGroupingLevels", true));
        const Integer letter = config->ReadInteger(section, u"AlphabeticIndex", 0);
        // The range is checked before the cast, which would otherwise wrap: 65601 would turn into
        // 65, the letter A. A value out of range means no letter.
        FAlphabeticIndex = letter >= 0 && letter <= 0xFFFF ? char16_t(letter) : u'\0';
        // Only the path can be restored now, as the tree is not loaded yet. The tree's completion
        // finds the node for it.
        FGroupingFilterPath = config->ReadString(section, u"GroupingFilter", {});
        const Integer mode = config->ReadInteger(section, u"TableViewMode", Integer(tvmDefault));
        // A number outside the enumeration falls back to the default mode instead of being cast to
        // a value no enumerator has.
        FTableViewMode = mode >= Integer(tvmDefault) && mode <= Integer(tvmAlbumThumbnails) ? TYOXTableViewMode(mode)
                                                                                            : tvmDefault;
        FBookmarks->Clear();
        const UnicodeString bookmarks = BookmarksSection(section);
        config->ReadKeys(bookmarks, [&](const UnicodeString& key) {
            auto* stream = New<TMemoryStream>();
            // Add takes over the stream; one that cannot be read or is empty is freed here and
            // leaves no bookmark.
            if (config->ReadStream(bookmarks, key, stream) && stream->Size() > 0)
                FBookmarks->Add(key, stream);
            else
                Free(stream);
        });
        // Marked in any case: the path, the letter and the exclude flag were assigned directly,
        // without a request, and the setter above asks for none when its value is the same.
        FChanges.Include(dccGroupData);
        FChanges.Include(dccTableData);
    } catch (...) {
        // The lock has to be released on failure too, or later requests would stay pending.
        // Changes marked so far are fetched before the error goes on.
        UnlockFetchData();
        throw;
    }
    UnlockFetchData();
}

void TYOXDataController::ConfigSave(TNUXIniFile* config, const UnicodeString& section)
{
    if (FDataStorage)
        FDataStorage->ConfigSave(config, section);
    // The defaults given in these calls match those ConfigLoad reads with; change them in both
    // places together.
    config->WriteBool(section, u"GroupingFilterExcludeChildren", FGroupingFilterPathExcludeChildren, false);
    config->WriteBool(section, u"PackEmptyGroupingLevels", FGroupingTreeCombineSingleLevels, true);
    config->WriteInteger(section, u"AlphabeticIndex", Integer(FAlphabeticIndex), 0);
    config->WriteString(section, u"GroupingFilter", FGroupingFilterPath, u"");
    config->WriteInteger(section, u"TableViewMode", Integer(FTableViewMode));
    const UnicodeString bookmarks = BookmarksSection(section);
    // Emptied first, so that a bookmark removed since the last save does not come back with the
    // next load.
    config->DeleteSection(bookmarks);
    for (const auto& [id, stream] : FBookmarks->Data())
        config->WriteStream(bookmarks, id, stream);
}
