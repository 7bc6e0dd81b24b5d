#pragma once
// The data controller: between one data storage and the views of one data
// view (a grouping tree beside a table). It holds the view-side state (the
// selected grouping node as a path, the alphabetic-index letter, the search
// text, the column value filters, the table-view mode, the bookmarks),
// fetches the grouping tree and the table rows as background tasks, and
// tells its listeners of every step.
//
// Threads (docs/data.md): the main thread owns the controller, its storage
// and every filter; each listener event runs on it. A task only reads what
// it was given when it was made or prepared, writes results of its own, and
// hands them over in a main-thread step bound to the controller.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "MusicLibrary/DataLibrary/YOX.DataStorage.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Threading.Pool.h"

class TYOXDataController;

DECLARE_ENUM(TYOXDataControllerChange, dccGroupData, dccTableData)
using TYOXDataControllerChanges = TSet<TYOXDataControllerChange>;
DECLARE_ENUM(TYOXDataControllerFetchDataRequest, fdrNew, fdrNextPortion)
DECLARE_ENUM(TYOXTableViewMode, tvmDefault, tvmGroupDetails, tvmAlbumThumbnails)

// --- Listener interfaces -----------------------------------------------------------

struct IYOXDataControllerAlphabeticIndexListener : virtual IUnknown {
    DECLARE_INTERFACE(IYOXDataControllerAlphabeticIndexListener, IUnknown, "{1129EA5C-70FD-4497-B316-BEEA6D0C94E7}")
    virtual void AlphabeticIndexChanged() = 0;
};

struct IYOXDataControllerGroupingDataListener : virtual IUnknown {
    DECLARE_INTERFACE(IYOXDataControllerGroupingDataListener, IUnknown, "{3FF9AC6F-6A37-452D-9D89-D3B928498D05}")
    virtual void GroupingDataChanged() = 0;
    // `forced`: the same selection applied again, as table data was pending.
    virtual void GroupingSelectionChanged(TYOXGroupingTreeNode* node, bool forced) = 0;
};

struct IYOXDataControllerFetchDataForGroupingTreeListener : virtual IUnknown {
    DECLARE_INTERFACE(IYOXDataControllerFetchDataForGroupingTreeListener, IUnknown,
                      "{155FCB80-0E0F-476D-B79C-9ACA1FA23FE1}")
    virtual void FetchGroupingTreeDataStarted() = 0;
    virtual void FetchGroupingTreeDataFinished(bool canceled) = 0;
};

struct IYOXDataControllerFetchDataForTableListener : virtual IUnknown {
    DECLARE_INTERFACE(IYOXDataControllerFetchDataForTableListener, IUnknown, "{62EE1786-D6B9-4247-A6F3-2C6595980C44}")
    virtual void FetchTableDataStarted(TYOXDataControllerFetchDataRequest request) = 0;
    // Rows startIndex..finishIndex arrived.
    virtual void FetchTableDataProgress(Integer startIndex, Integer finishIndex) = 0;
    virtual void FetchTableDataFinished(bool canceled) = 0;
};

struct IYOXDataControllerTableDataUser : virtual IUnknown {
    DECLARE_INTERFACE(IYOXDataControllerTableDataUser, IUnknown, "{E3F2B767-BAF1-40DA-87F4-2715F92FDB6A}")
    // Adds the fields the listener shows.
    virtual void GetRequiredFieldsForTable(TYOXFields* requiredFields) = 0;
};

struct IYOXDataControllerStructureChangeListener : virtual IUnknown {
    DECLARE_INTERFACE(IYOXDataControllerStructureChangeListener, IUnknown, "{B06F11A7-4668-48BE-8446-08C18E5B8FED}")
    virtual void StructureChanged() = 0;
};

// Each notifier calls its method on every listener that supports the
// interface, in registration order.
class TYOXDataControllerListeners : public TNUXListenerList {
    DECLARE_CLASS(TYOXDataControllerListeners, TNUXListenerList)
public:
    void DoAlphabeticIndexChanged();
    void DoFetchGroupingTreeDataFinished(bool canceled);
    void DoFetchGroupingTreeDataStarted();
    void DoFetchTableDataFinished(bool canceled);
    void DoFetchTableDataProgress(Integer startIndex, Integer finishIndex);
    void DoFetchTableDataStarted(TYOXDataControllerFetchDataRequest request);
    void DoGetRequiredFieldsForTable(TYOXFields* requiredFields);
    void DoGroupingDataChanged();
    void DoGroupingSelectionChanged(TYOXGroupingTreeNode* node, bool forced);
    void DoStructureChanged();
};

// --- Data of the views -------------------------------------------------------------

class TYOXDataControllerTreeData : public TYOXGroupingTree {
    DECLARE_CLASS(TYOXDataControllerTreeData, TYOXGroupingTree)
public:
    bool CanShowAllData() const { return Provider() && Provider()->CanShowAllData(); }
};

class TYOXDataControllerTableData : public TYOXDataTable {
    DECLARE_CLASS(TYOXDataControllerTableData, TYOXDataTable)
public:
    using TYOXDataTable::TYOXDataTable;
    void ClearData() override;
    // False only while paging and the last page moved the offset on.
    bool IsFullyLoaded() const { return PageSize == 0 || PageOffset == PrevPageOffset; }
    bool IsPaginationMode() const { return PageSize != 0 || PrevPageOffset != 0; }

    Cardinal PrevPageOffset = 0;
};

// Saved view states by identifier; owns the streams.
class TYOXDataControllerBookmarks : public TObject {
    DECLARE_CLASS(TYOXDataControllerBookmarks, TObject)
public:
    ~TYOXDataControllerBookmarks() override;
    // Takes the stream, freeing one stored before under the identifier.
    void Add(const UnicodeString& id, TStream* stream);
    // Nil when absent.
    TStream* Get(const UnicodeString& id) const;
    void Clear();
    Integer Count() const { return Integer(FData.size()); }
    // In identifier order.
    const std::map<UnicodeString, TStream*>& Data() const { return FData; }

private:
    std::map<UnicodeString, TStream*> FData;
};

// --- Fetch tasks -----------------------------------------------------------------

class TYOXDataControllerCustomTask : public TNUXTask {
    DECLARE_CLASS(TYOXDataControllerCustomTask, TNUXTask)
public:
    explicit TYOXDataControllerCustomTask(TYOXDataController* controller) : FDataController(controller) {}

    TYOXDataController* DataController() const { return FDataController; }
    TYOXDataControllerListeners* Listeners() const;
    // What the data provider polls while it reads.
    TYOXCancelCallback CancelCallback() { return [this] { return Canceled(); }; }

protected:
    // Runs on the main thread and waits for it, bound to the controller; what
    // it raises comes back to the calling thread.
    void Synchronize(const TNUXThreadProc& proc);

private:
    TYOXDataController* FDataController;
};

// The table rows: prepared on the main thread (fields, filter, start), read
// into rows of its own on the worker, handed over on the main thread.
class TYOXDataControllerFetchDataTask : public TYOXDataControllerCustomTask {
    DECLARE_CLASS(TYOXDataControllerFetchDataTask, TYOXDataControllerCustomTask)
public:
    TYOXDataControllerFetchDataTask(TYOXDataController* controller, TYOXDataControllerFetchDataRequest request);
    ~TYOXDataControllerFetchDataTask() override;

    TYOXDataControllerTableData* DataForTable() const;
    TYOXDataControllerFetchDataRequest Request() const { return FRequest; }

protected:
    void Execute() override;

private:
    // Main thread.
    void Prepare();
    void Finish();

    TYOXFields FFieldsToRead;
    TYOXDataControllerFetchDataRequest FRequest;
    Integer FStartIndex = 0;
    TYOXFilter* FFilter = nullptr;        // built by Prepare
    TYOXDataTable* FResult = nullptr;     // the worker's rows
    bool FPrepared = false;
};

class TYOXDataControllerFetchGroupingTreeTask : public TYOXDataControllerCustomTask {
    DECLARE_CLASS(TYOXDataControllerFetchGroupingTreeTask, TYOXDataControllerCustomTask)
public:
    // `alphabeticIndexAvailable` as the controller had it when it asked.
    TYOXDataControllerFetchGroupingTreeTask(TYOXDataController* controller, bool alphabeticIndexAvailable)
        : TYOXDataControllerCustomTask(controller), FAlphabeticIndexAvailable(alphabeticIndexAvailable)
    {
    }
    // The hand-over, on the main thread.
    void Complete() override;
    bool Executed() const { return FExecuted; }

protected:
    void Execute() override;

private:
    bool FAlphabeticIndexAvailable;
    bool FExecuted = false; // set by Execute, read by Complete after it
};

// --- TYOXDataController ------------------------------------------------------------

class TYOXDataController : public TNUXComponent, public virtual IYOXDataStorageListener {
    DECLARE_CLASS(TYOXDataController, TNUXComponent)
public:
    explicit TYOXDataController(TYOXDataStorage* dataStorage);
    ~TYOXDataController() override;
    // Stops all fetching, waiting for it; no task starts afterwards.
    void BeforeDestruction() override;

    // The listener hears both the controller's and the storage's events.
    void ListenerAdd(IUnknown* listener);
    void ListenerRemove(IUnknown* listener);
    void BeginUpdate();
    void EndUpdate();
    // The storage's cache flushed, then the grouping tree fetched again.
    virtual void Refresh();
    TYOXField* FindField(std::u16string_view name) const;

    // Selects a node (nil: all) and fetches the table when the selection or
    // letter changed, or table data is pending (then `forced`).
    void SetGroupingFilter(TYOXGroupingTreeNode* node, bool excludeSubPaths);
    // Shows a value in the tree: a preset that starts with the field, its
    // tree fetched (waiting), then the value's node selected.
    void SetGroupingFilter(TYOXField* field, const Variant& fieldValue);
    void SetAlphabeticIndex(char16_t value);
    void SetSearchString(const UnicodeString& value);
    void SetGroupingTreeCombineSingleLevels(bool value);

    // A field without dfaCanFilter raises EListError "Item not found".
    TYOXFieldFilterByArray* GetFieldFilter(TYOXField* field) const;
    bool CanResetFieldFilter(TYOXField* field) const;
    bool CanResetFieldFilters() const;
    void ResetFieldFilter(TYOXField* field);
    void ResetFieldFilters();
    // The distinct values under the grouping filter alone, read now in the
    // calling thread; the caller frees the list.
    TYOXUniqueValues* FetchDataForFilter(TYOXField* field);
    // Fetches the table anew when a listener needs a field it lacks.
    void RefreshTableFieldsLayout();
    bool CanCustomizeFieldsForGrouping() const;

    // Fetching. Requests and cancellations run on the main thread only.
    void FetchGroupingTreeData();
    void FetchDataForTable(TYOXDataControllerFetchDataRequest request);
    void CancelFetchGroupingTreeData(bool waitFor);
    void CancelFetchDataForTable(bool waitFor);
    bool IsFetchingGroupingTreeData() const { return FFetchDataForGroupingTreeTaskHandle != 0; }
    bool IsFetchingDataForTable() const { return FFetchDataForTableTaskHandle != 0; }
    void LockFetchData();
    void UnlockFetchData();

    // Settings outside data: bad values are skipped, the rest loads.
    virtual void ConfigLoad(TNUXIniFile* config, const UnicodeString& section);
    virtual void ConfigSave(TNUXIniFile* config, const UnicodeString& section);

    TYOXDataControllerBookmarks* Bookmarks() const { return FBookmarks; }
    char16_t AlphabeticIndex() const { return FAlphabeticIndex; }
    bool AlphabeticIndexAvailable() const { return FAlphabeticIndexAvailable; }
    // The current preset's letter field; nil when it offers no index.
    TYOXField* AlphabeticIndexField() const;
    TYOXDataControllerChanges Changes() const { return FChanges; }
    TYOXDataControllerTreeData* DataForGroupingTree() const { return FDataForGroupingTree; }
    TYOXDataControllerTableData* DataForTable() const { return FDataForTable; }
    TYOXDataStorage* DataStorage() const { return FDataStorage; }
    Integer FieldCount() const;
    TYOXField* Fields(Integer index) const;
    TYOXFilter* GroupingFilter() const { return FGroupingFilter; }
    const UnicodeString& GroupingFilterPath() const { return FGroupingFilterPath; }
    bool GroupingFilterPathExcludeChildren() const { return FGroupingFilterPathExcludeChildren; }
    bool GroupingTreeCombineSingleLevels() const { return FGroupingTreeCombineSingleLevels; }
    TYOXDataStorageGroupingTreePreset* GroupingTreePreset() const;
    void SetGroupingTreePreset(TYOXDataStorageGroupingTreePreset* value);
    TYOXDataStorageGroupingTreePresets* GroupingTreePresets() const;
    TYOXDataControllerListeners* Listeners() const { return FListeners; }
    const UnicodeString& SearchString() const { return FSearchString; }
    TYOXDataStorageTableViewGroupDetails* TableFieldsForGroupDetails() const;
    TYOXDataStorageTableViewGroupDetails* TableFieldsForGrouping() const;
    TYOXTableViewMode TableViewMode() const { return FTableViewMode; }
    void SetTableViewMode(TYOXTableViewMode value) { FTableViewMode = value; }

protected:
    void DataChanged(TYOXDataChanges* changes) override;
    void GroupingTreePresetChanged() override;
    void GroupingTreePresetsChanged() override {}
    void StructureChanged() override;

    // The pool the fetch tasks run on: the process-wide one.
    virtual TNUXTaskDispatcher* Dispatcher() const { return TaskDispatcher(); }
    // The table rows' filter, built on the main thread for a fetch; moves
    // PrevPageOffset on while paging. The caller frees it.
    TYOXFilter* CreateTableFilter();

private:
    friend class TYOXDataControllerFetchDataTask;
    friend class TYOXDataControllerFetchGroupingTreeTask;

    TYOXDataProvider* Provider() const { return FDataStorage ? FDataStorage->DataProvider() : nullptr; }
    bool IsDestroying() const { return ComponentState().Contains(csDestroying); }
    // The pending-change runner: the tree first, else the table.
    void ProcessPendingChanges();
    void DataChangeAggregatorTimer(TObject* sender);
    // Cancels the held task of a kind; the handle is dropped once it ended.
    void CancelTask(TNUXTaskHandle& handle, bool waitFor);
    void GroupingTreeFetched(TYOXDataControllerFetchGroupingTreeTask* task);
    void ClearFieldFilters();

    TYOXDataControllerChanges FChanges;
    Integer FFetchDataForGroupingTreeLock = 0;
    TNUXTaskHandle FFetchDataForGroupingTreeTaskHandle = 0;
    Integer FFetchDataForTableLock = 0;
    TNUXTaskHandle FFetchDataForTableTaskHandle = 0;
    char16_t FAlphabeticIndex = 0;
    bool FAlphabeticIndexAvailable = false;
    TYOXDataControllerBookmarks* FBookmarks;
    TNUXTimer* FDataChangeAggregator;
    TYOXDataControllerTreeData* FDataForGroupingTree;
    TYOXDataControllerTableData* FDataForTable;
    TYOXDataStorage* FDataStorage;
    // In the provider's field order.
    std::vector<std::pair<TYOXField*, TYOXFieldFilterByArray*>> FFieldFilters;
    TYOXFilter* FGroupingFilter;
    UnicodeString FGroupingFilterPath;
    bool FGroupingFilterPathExcludeChildren = false;
    // Given to the tree when a fetch starts, never while one runs.
    bool FGroupingTreeCombineSingleLevels = true;
    TYOXDataControllerListeners* FListeners;
    UnicodeString FSearchString;
    TYOXTableViewMode FTableViewMode = tvmDefault;
};
