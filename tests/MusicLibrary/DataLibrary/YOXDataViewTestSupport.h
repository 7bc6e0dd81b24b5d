/*
 * The storage builds its data provider, presets and field lists from the options it was made with,
 * and the controller over it hands its tasks to a dispatcher passed in from outside. The recorder
 * is added to the controller as a listener: it answers which fields the table needs and turns each
 * callback into one string, so a test can compare whole sequences. Two callbacks also run a hook,
 * which lets a test act in the middle of a notification.
 */
#pragma once
// What the storage and controller tests, the fuzz target and the benchmark
// share: a storage over the generated source with one built-in preset
// (Artist, then Album) and default field lists, a controller whose tasks
// run on a dispatcher the test steps, and a listener that records every
// event it hears as a line of text.
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "MusicLibrary/DataLibrary/YOX.DataController.h"
#include "tests/MusicLibrary/DataLibrary/YOXGeneratedSource.h"
#include "tests/MusicLibrary/DataLibrary/YOXTestDispatcher.h"

class TYOXTestStorage : public TYOXDataStorage {
public:
    // Every member has a default, so a test names only what differs: {.Rows = 1000} changes the
    // row count and leaves the four switches on.
    struct TOptions {
        Integer Rows = 100;
        bool CustomizeFields = true;
        bool BuiltInPreset = true;
        bool CustomPresets = true;
        bool RequiredRating = true;
    };
    // The options are copied after the base constructor has run, so the overrides below can rely
    // on them only once construction is past that point.
    explicit TYOXTestStorage(TOptions options) : TYOXDataStorage(nullptr), FOptions(options) {}

    // The cast is unchecked and holds because CreateDataProvider makes no other type of provider.
    TYOXGeneratedSource* Source() const { return static_cast<TYOXGeneratedSource*>(DataProvider()); }
    bool GetAllowCustomizeFieldsForGrouping() override { return FOptions.CustomizeFields; }
    bool GetAllowCustomGroupingTreePresets() override { return FOptions.CustomPresets; }
    Integer Localizations = 0;
    void LocalizationChanged() override
    {
        // Counted before the base class reacts, so code it calls in turn already sees the new
        // number.
        ++Localizations;
        TYOXDataStorage::LocalizationChanged();
    }

protected:
    // RequiredRating decides the class of the Rating field: with true it carries the required
    // attribute, with false it is a plain mark field.
    TYOXDataProvider* CreateDataProvider() override { return New<TYOXGeneratedSource>(FOptions.Rows, FOptions.RequiredRating); }
    void CreateBuiltInGroupingTreePresets() override
    {
        // The preset is built from the source's field pointers, which are null until the provider
        // has populated its fields. Without BuiltInPreset the list gets nothing here.
        if (FOptions.BuiltInPreset)
            GroupingTreePresets()->Add({Source()->Artist, Source()->Album}, u"Default", {gpaBuiltIn});
    }
    void InitializeTableFields() override
    {
        // Group details get Artist and Album while grouping gets Artist alone, so the two lists
        // differ and a mix-up of them can show in a test.
        TableFieldsForGroupDetails()->Add(Source()->Artist);
        TableFieldsForGroupDetails()->Add(Source()->Album);
        TableFieldsForGrouping()->Add(Source()->Artist);
    }

private:
    TOptions FOptions;
};

class TYOXTestController : public TYOXDataController {
public:
    // The dispatcher is borrowed, not owned: whoever made it frees it, and only after this
    // controller is gone.
    TYOXTestController(TYOXDataStorage* storage, TNUXTaskDispatcher* dispatcher)
        : TYOXDataController(storage), FDispatcher(dispatcher)
    {
    }

protected:
    TNUXTaskDispatcher* Dispatcher() const override { return FDispatcher; }

private:
    TNUXTaskDispatcher* FDispatcher;
};

class TYOXEventRecorder
    : public TComObject<IYOXDataStorageListener, IYOXDataControllerAlphabeticIndexListener,
                        IYOXDataControllerGroupingDataListener, IYOXDataControllerFetchDataForGroupingTreeListener,
                        IYOXDataControllerFetchDataForTableListener, IYOXDataControllerTableDataUser,
                        IYOXDataControllerStructureChangeListener> {
public:
    // One entry per callback, in the order of arrival. A hook's own events come after the event
    // that ran it.
    std::vector<std::string> Events;
    // Fields the recorder's table shows.
    std::vector<TYOXField*> Required;
    // Runs at GroupingDataChanged, as a grouping view re-selects there.
    std::function<void()> OnGroupingDataChanged;
    // Runs at both kinds of start, new and next, after the event is recorded.
    std::function<void()> OnFetchTableDataStarted;

    // The object has several interface bases, so the cast names one of them to give a single,
    // unambiguous IUnknown.
    IUnknown* Intf() { return static_cast<IYOXDataStorageListener*>(this); }
    // Hands over the events and leaves the list empty, so the next call returns only what was
    // recorded since.
    std::vector<std::string> Take() { return std::exchange(Events, {}); }
    // Compares whole lines: "FetchTableDataFinished" does not count "FetchTableDataFinished
    // canceled", and a DataChanged line has to be given with its field names.
    size_t Count(const std::string& event) const { return size_t(std::count(Events.begin(), Events.end(), event)); }

    void DataChanged(TYOXDataChanges* changes) override
    {
        // The names follow in the order of the change list, as in "DataChanged Artist Title".
        std::string text = "DataChanged";
        for (TYOXField* field : *changes->Fields())
            text += " " + StringToUtf8(field->Name());
        Events.push_back(text);
    }
    void GroupingTreePresetChanged() override { Events.push_back("PresetChanged"); }
    void GroupingTreePresetsChanged() override { Events.push_back("PresetsChanged"); }
    void StructureChanged() override { Events.push_back("StructureChanged"); }
    void AlphabeticIndexChanged() override { Events.push_back("AlphabeticIndexChanged"); }
    void GroupingDataChanged() override
    {
        // Recorded before the hook runs, so a selection the hook makes is listed after its cause.
        // An empty hook is skipped, as calling an empty std::function throws.
        Events.push_back("GroupingDataChanged");
        if (OnGroupingDataChanged)
            OnGroupingDataChanged();
    }
    void GroupingSelectionChanged(TYOXGroupingTreeNode* node, bool forced) override
    {
        // A null node is written as "-", so a forced change to no node reads
        // "GroupingSelectionChanged - forced".
        Events.push_back("GroupingSelectionChanged " + (node ? StringToUtf8(node->ToString()) : std::string("-")) +
                         (forced ? " forced" : ""));
    }
    void FetchGroupingTreeDataStarted() override { Events.push_back("FetchGroupingTreeDataStarted"); }
    void FetchGroupingTreeDataFinished(bool canceled) override
    {
        Events.push_back(canceled ? "FetchGroupingTreeDataFinished canceled" : "FetchGroupingTreeDataFinished");
    }
    void FetchTableDataStarted(TYOXDataControllerFetchDataRequest request) override
    {
        // Any request other than fdrNew is written as "next".
        Events.push_back(request == fdrNew ? "FetchTableDataStarted new" : "FetchTableDataStarted next");
        if (OnFetchTableDataStarted)
            OnFetchTableDataStarted();
    }
    void FetchTableDataProgress(Integer startIndex, Integer finishIndex) override
    {
        Events.push_back("FetchTableDataProgress " + std::to_string(startIndex) + ".." + std::to_string(finishIndex));
    }
    void FetchTableDataFinished(bool canceled) override
    {
        Events.push_back(canceled ? "FetchTableDataFinished canceled" : "FetchTableDataFinished");
    }
    void GetRequiredFieldsForTable(TYOXFields* requiredFields) override
    {
        // Required holds pointers to fields the storage's provider owns, so it has to be filled
        // again when the storage is replaced.
        for (TYOXField* field : Required)
            requiredFields->Add(field);
    }
};
