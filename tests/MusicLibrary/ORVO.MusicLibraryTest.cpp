// The music library over test storages: its sources, the active one and the
// notifications, its settings in section "MusicLibrary", the capability
// operations and the teardown; and the base types: background tasks, file
// items, the storage and the data controller's published fetches.
#include "MusicLibrary/ORVO.MusicLibrary.h"

#include <gtest/gtest.h>

#include <thread>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "tests/MusicLibrary/DataLibrary/YOXTestDispatcher.h"
#include "tests/MusicLibrary/MusicLibraryTestSupport.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestEvents.h"

// The class registrations stand outside the anonymous namespace below, since the storage classes
// they name are declared in the test support header.
IMPLEMENT_CLASS(TMLTestStorage)
IMPLEMENT_CLASS(TMLNamedStorage)
IMPLEMENT_CLASS(TMLCapableStorage, [](TClassBuilder<TMLCapableStorage>& c) {
    // Seven interfaces are listed, one for each of the seven entries that available() collects in
    // the capability test. Dropping one here turns an expected true there into false.
    c.Implements<IORVOMLDataStorageAddFiles>();
    c.Implements<IORVOMLDataStorageUpdateTags>();
    c.Implements<IORVOMLDataStorageResetStats>();
    c.Implements<IORVOMLDataStorageDeleteAll>();
    c.Implements<IORVOMLDataStorageAddFilesDialog>();
    c.Implements<IORVOMLDataStorageMissedFilesDialog>();
    c.Implements<IORVOMLDataStorageReportsDialog>();
})

namespace {

// A null source becomes "-", so the recorder can write a line even for a notification without a
// source. The ID comes from the storage; for the default storage it is "TMLTestStorage".
std::string Name(TORVOMusicLibraryDataSource* ASource)
{
    return ASource ? StringToUtf8(ASource->DataStorage()->GetID()) : std::string("-");
}

// Every notification of the library as a line.
class TMLLibraryRecorder : public TComObject<IORVOMLListenerDataSource, IORVOMLListenerDataSource2,
                                             IORVOMLListenerGroupingData, IORVOMLListenerBackgroundTasks> {
public:
    // The class inherits several listener interfaces, so the conversion to IUnknown names one base
    // as its path instead of leaving it ambiguous.
    IUnknown* Intf() { return static_cast<IORVOMLListenerDataSource*>(this); }
    // Hands out the lines and leaves the list empty, so each expectation covers just what happened
    // since the previous call.
    std::vector<std::string> Take() { return std::exchange(Events, {}); }
    // Without the tasks of the fetches that an activation starts.
    std::vector<std::string> TakeNotices()
    {
        // Goes through Take(), so the "Tasks" lines it drops are gone for good. The other lines
        // keep their order.
        std::vector<std::string> notices;
        for (std::string& event : Take())
            if (event != "Tasks")
                notices.push_back(std::move(event));
        return notices;
    }

    void DataSourceChanged() override { Events.push_back("Changed"); }
    void DataSourceAdded(TORVOMusicLibraryDataSource* ASource) override { Events.push_back("Added " + Name(ASource)); }
    void DataSourceMoved(TORVOMusicLibraryDataSource* ASource, Integer ANewIndex) override
    {
        // The number is the index the source has after the move: "Moved C 0" means that C now
        // stands first.
        Events.push_back("Moved " + Name(ASource) + " " + std::to_string(ANewIndex));
    }
    void DataSourceRemoved(TORVOMusicLibraryDataSource* ASource) override { Events.push_back("Removed " + Name(ASource)); }
    void GroupingDataChanged() override { Events.push_back("GroupingData"); }
    void BackgroundTasksChanged() override { Events.push_back("Tasks"); }

    // Lines in order of arrival. The round trip test reads the last one directly, without emptying
    // the list.
    std::vector<std::string> Events;
};

using TEvents = std::vector<std::string>;

// Joins the section as "key=value;" in the order in which ReadKeys reports the keys. Two texts are
// equal only if the keys, their values and their order all agree, which makes one string enough to
// compare two saves.
UnicodeString SectionText(TNUXIniFile& AIni, const UnicodeString& ASection)
{
    UnicodeString text;
    AIni.ReadKeys(ASection, [&](const UnicodeString& key) {
        text += key + u"=" + AIni.ReadString(ASection, key, {}) + u";";
    });
    return text;
}

} // namespace

class MusicLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // These run before a test makes its library, and TearDown stops them only after the
        // library is freed.
        StartUnits({&NUXObjectLinksUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXThreadingUnit,
                    &NUXThreadingPoolUnit, &NUXMUIUnit});
        // The log is shared by all storages and outlives a test. Lines left by an earlier test
        // would break the teardown test, which compares the whole log.
        TMLTestStorage::Log().clear();
    }
    void TearDown() override
    {
        // Library can be null here: the controller test never makes one, and the teardown test
        // takes it out with std::exchange before freeing it.
        Free(Library);
        StopUnits();
    }
    // The recorder joins after construction, so what the constructor does to activate the default
    // source is not among the first lines a test takes.
    void Make(TORVOMLCustomDataStorageClass AClass = TMLTestStorage::StaticClass())
    {
        Library = New<TORVOMusicLibrary>(&Ini, AClass);
        Library->Listeners()->Add(Recorder->Intf());
    }
    // Registers a storage that differs from the others by its ID alone. The new source becomes
    // active only if the library has none, as the end of ReorderAndUnregister shows.
    TORVOMusicLibraryDataSource* Add(const UnicodeString& AID)
    {
        return Library->Register(New<TMLNamedStorage>(AID));
    }
    std::string Order() const
    {
        // Every name ends in a semicolon, the last one too, so expected texts look like
        // "C;TMLTestStorage;B;".
        std::string order;
        for (Integer i = 0; i < Library->DataSourceCount(); ++i)
            order += Name(Library->DataSources(i)) + ";";
        return order;
    }

    // Members are destroyed after TearDown, so the settings and the recorder outlive the library
    // that uses them. The round trip test also relies on Ini staying when it replaces the library.
    TNUXIniFile Ini;
    TORVOMusicLibrary* Library = nullptr;
    TComPtr<TMLLibraryRecorder> Recorder = MakeCom<TMLLibraryRecorder>();
};

TEST_F(MusicLibraryTest, CreateMakesTheDefaultSourceActiveAndReadsItsEmptySection)
{
    // A section that merely starts with the same prefix. The default source reads
    // "MusicLibrary.TMLTestStorage", so this value must not reach its view mode, which is checked
    // below against tvmDefault.
    Ini.WriteString(u"MusicLibrary.Other", u"TableViewMode", u"2");
    Library = New<TORVOMusicLibrary>(&Ini, TMLTestStorage::StaticClass());
    ASSERT_EQ(Library->DataSourceCount(), 1);
    TORVOMusicLibraryDataSource* source = Library->DataSources(0);
    EXPECT_EQ(Library->ActiveDataSource(), source);
    EXPECT_EQ(Library->DefaultDataSource(), source);
    EXPECT_EQ(Library->ActiveDataStorage()->GetID(), u"TMLTestStorage");
    EXPECT_EQ(Library->ActiveGroupingTreePreset()->Name(), u"Default");
    EXPECT_TRUE(source->IsLoaded());
    EXPECT_EQ(source->ConfigSection(), u"MusicLibrary.TMLTestStorage");
    EXPECT_EQ(source->TableViewMode(), tvmDefault);
    EXPECT_TRUE(Library->CombineSingleLevels());
    EXPECT_TRUE(source->GroupingTreeCombineSingleLevels());
    EXPECT_EQ(Library->DefaultPlaybackAction(), dpaPlay);

    Library->Listeners()->Add(Recorder->Intf());
    TORVOMusicLibraryDataSource* second = Add(u"B");
    EXPECT_EQ(Recorder->Take(), TEvents{"Added B"}) << "the active source stays";
    // Registering alone does not load a source; that waits for its first activation.
    EXPECT_FALSE(second->IsLoaded());
    EXPECT_EQ(Library->DefaultDataSource(), source);

    // The storage class is checked at run time: the more general TYOXDataStorage is refused with
    // an invalid cast instead of becoming the default storage.
    EXPECT_EQ(ErrorOf<EInvalidCast>([&] { New<TORVOMusicLibrary>(&Ini, TYOXDataStorage::StaticClass()); }), SInvalidCast);
}

TEST_F(MusicLibraryTest, ActivatingASourceTellsTheListenersOnce)
{
    Make();
    TORVOMusicLibraryDataSource* first = Library->ActiveDataSource();
    TORVOMusicLibraryDataSource* b = Add(u"B");
    Recorder->Take();

    // Choosing the source that is already active and choosing null both leave the active source
    // alone, so neither may produce a line.
    Library->SetActiveDataSource(first);
    Library->SetActiveDataSource(nullptr);
    EXPECT_TRUE(Recorder->Take().empty());

    // The switch is changed while b is not yet active, so b can only get the value when it is
    // activated.
    Library->SetCombineSingleLevels(false);
    Library->SetActiveDataSource(b);
    EXPECT_EQ(Recorder->TakeNotices(), TEvents{"Changed"});
    EXPECT_TRUE(b->IsLoaded());
    EXPECT_FALSE(b->GroupingTreeCombineSingleLevels()) << "the library's switch reaches the new source";

    // The library hears only the active source: the old one's tasks stay silent.
    first->DataStorage()->BackgroundTasks()->Add(TComPtr<IORVOMLBackgroundTask>(New<TORVOMLBackgroundTask>(7, nullptr, u"")).Get());
    EXPECT_TRUE(Recorder->Take().empty());
    b->DataStorage()->BackgroundTasks()->Add(TComPtr<IORVOMLBackgroundTask>(New<TORVOMLBackgroundTask>(7, nullptr, u"")).Get());
    EXPECT_EQ(Recorder->Take(), TEvents{"Tasks"});
    // The recorder writes a line for the first of these two calls only; the selection change must
    // not arrive disguised as another notice.
    b->Listeners()->DoGroupingDataChanged();
    b->Listeners()->DoGroupingSelectionChanged(nullptr, false);
    EXPECT_EQ(Recorder->Take(), TEvents{"GroupingData"});
}

TEST_F(MusicLibraryTest, ReorderAndUnregister)
{
    Make();
    TORVOMusicLibraryDataSource* first = Library->ActiveDataSource();
    TORVOMusicLibraryDataSource* b = Add(u"B");
    TORVOMusicLibraryDataSource* c = Add(u"C");
    Recorder->Take();

    // The start order is TMLTestStorage, B, C. Moving B to 1, where it already stands, is still
    // reported. Moving C to 0 gives C, TMLTestStorage, B. Index 3 is past the last place of three
    // sources, so that call and the one with null do nothing and add no line.
    Library->Reorder(b, 1);
    Library->Reorder(c, 0);
    Library->Reorder(c, 3);
    Library->Reorder(nullptr, 0);
    EXPECT_EQ(Recorder->Take(), (TEvents{"Moved B 1", "Moved C 0"}));
    EXPECT_EQ(Order(), "C;TMLTestStorage;B;");
    EXPECT_EQ(Library->DataSourceList()->Find(u"B"), b);
    EXPECT_EQ(Library->DataSourceList()->Find(u"b"), nullptr) << "IDs compare exactly";
    // The lookup by storage follows the new order: B was registered at index 1 and is now at 2.
    EXPECT_EQ(Library->DataSourceList()->IndexOf(b->DataStorage()), 2);

    // The active source hands over to its right-hand neighbour, else its left one.
    Library->Unregister(nullptr);
    // In C, TMLTestStorage, B the active source stands in the middle, so B on its right takes
    // over.
    Library->Unregister(first);
    // (Freeing the old source waits for its fetch, which lets the new one's tree arrive.)
    TEvents notices = Recorder->TakeNotices();
    // How many notices follow the first two depends on when the new source's fetch ends, so only
    // the first two are compared. Were there fewer, resize would fill up with empty strings and
    // the comparison would fail.
    notices.resize(2);
    EXPECT_EQ(notices, (TEvents{"Removed TMLTestStorage", "Changed"}));
    EXPECT_EQ(Library->ActiveDataSource(), b);
    EXPECT_EQ(Library->DefaultDataSource(), nullptr) << "the default source is gone";
    // C and B are left and B is the last one, so no right-hand neighbour exists and C takes over.
    Library->Unregister(b);
    EXPECT_EQ(Library->ActiveDataSource(), c);
    Recorder->Take();

    Library->Unregister(c);
    // Removing the last source also reports "Changed", because the active source turns from C to
    // none.
    EXPECT_EQ(Recorder->Take(), (TEvents{"Removed C", "Changed"}));
    EXPECT_EQ(Library->DataSourceCount(), 0);
    EXPECT_EQ(Library->ActiveDataSource(), nullptr);
    EXPECT_EQ(Library->ActiveDataStorage(), nullptr);
    EXPECT_EQ(Library->ActiveGroupingTreePreset(), nullptr);
    EXPECT_FALSE(Library->AddFilesIsAvailable());
    Library->ConfigSave();
    // The fallback "?" would come back if the key were missing, so this also proves that saving
    // without an active source writes the key.
    EXPECT_EQ(Ini.ReadString(u"MusicLibrary", u"ActiveDataStorage", u"?"), u"");

    // An empty library treats the next registered source like the one made at construction: it
    // becomes both the active and the default source.
    TORVOMusicLibraryDataSource* d = Add(u"D");
    EXPECT_EQ(Library->ActiveDataSource(), d);
    EXPECT_EQ(Library->DefaultDataSource(), d);
}

TEST_F(MusicLibraryTest, SettingsRoundTrip)
{
    Make();
    // Twelve sources beside the default one make 13, enough for indices of two digits.
    for (const char16_t* id : {u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L", u"M"})
        Add(id);
    Library->SetDefaultPlaybackAction(dpaAddToActivePlaylist);
    Library->SetActiveDataSource(Library->DataSourceList()->Find(u"C"));
    Library->ActiveDataSource()->SetTableViewMode(tvmAlbumThumbnails);
    Library->ConfigSave();

    EXPECT_EQ(Ini.ReadInteger(u"MusicLibrary", u"DefaultPlaybackAction", -1), 2);
    EXPECT_EQ(Ini.ReadString(u"MusicLibrary", u"ActiveDataStorage", {}), u"C");
    // A setting that equals its default leaves no key behind.
    EXPECT_FALSE(Ini.ExistsKey(u"MusicLibrary", u"CombineSingleLevels")) << "True is the default";
    // OrderC is the number of entries, 13, and not the place of the source named C. The entries
    // count from zero: Order00 is the default storage, so B is at 01 and F at 05, while M closes
    // the list at 12.
    EXPECT_EQ(Ini.ReadInteger(u"MusicLibrary", u"OrderC", 0), 13);
    EXPECT_EQ(Ini.ReadString(u"MusicLibrary", u"Order00", {}), u"TMLTestStorage");
    EXPECT_EQ(Ini.ReadString(u"MusicLibrary", u"Order05", {}), u"F");
    EXPECT_EQ(Ini.ReadString(u"MusicLibrary", u"Order12", {}), u"M");
    EXPECT_FALSE(Ini.ExistsKey(u"MusicLibrary", u"Order5"));
    // C was activated above and the default source at construction, so these two have settings of
    // their own to write.
    EXPECT_TRUE(Ini.ExistsSection(u"MusicLibrary.C"));
    EXPECT_TRUE(Ini.ExistsSection(u"MusicLibrary.TMLTestStorage"));
    EXPECT_FALSE(Ini.ExistsSection(u"MusicLibrary.B")) << "a source never activated writes nothing";
    const UnicodeString saved = SectionText(Ini, u"MusicLibrary");
    const UnicodeString savedC = SectionText(Ini, u"MusicLibrary.C");

    // A library with the same storages in another order reads the same back.
    Free(Library);
    // Built without Make(), so that the recorder joins only after the sources are added in reverse
    // order. It still holds lines from the first library, which is why only its last line is
    // checked after loading.
    Library = New<TORVOMusicLibrary>(&Ini, TMLTestStorage::StaticClass());
    for (const char16_t* id : {u"M", u"L", u"K", u"J", u"I", u"H", u"G", u"F", u"E", u"D", u"C", u"B"})
        Add(id);
    Library->Listeners()->Add(Recorder->Intf());
    Library->ConfigLoad();
    EXPECT_EQ(Order(), "TMLTestStorage;B;C;D;E;F;G;H;I;J;K;L;M;");
    EXPECT_EQ(Name(Library->ActiveDataSource()), "C");
    EXPECT_EQ(Library->ActiveDataSource()->TableViewMode(), tvmAlbumThumbnails);
    EXPECT_EQ(Library->DefaultPlaybackAction(), dpaAddToActivePlaylist);
    EXPECT_EQ(Recorder->Events.back(), "Changed");
    // Saving right after loading must give the same text as before. A value lost or a place
    // shifted in either direction would show up here.
    Library->ConfigSave();
    EXPECT_EQ(SectionText(Ini, u"MusicLibrary"), saved);
    EXPECT_EQ(SectionText(Ini, u"MusicLibrary.C"), savedC);
}

TEST_F(MusicLibraryTest, DamagedSettingsChangeNothingTheyDoNotName)
{
    Make();
    Add(u"B");
    // 7 names no playback action, so the current dpaPlay stays. The valid "0" in the next key is
    // still applied: one bad value does not spoil the rest of the section.
    Ini.WriteString(u"MusicLibrary", u"DefaultPlaybackAction", u"7");
    Ini.WriteString(u"MusicLibrary", u"CombineSingleLevels", u"0");
    // No registered storage has this ID, so the active source remains.
    Ini.WriteString(u"MusicLibrary", u"ActiveDataStorage", u"Gone");
    // The count claims two billion entries while only two keys exist, and the load must cope with
    // it. Order00 names an unknown storage and moves nothing; Order01 puts TMLTestStorage at index
    // 1, which leaves B at 0.
    Ini.WriteString(u"MusicLibrary", u"OrderC", u"2000000000");
    Ini.WriteString(u"MusicLibrary", u"Order00", u"Gone");
    Ini.WriteString(u"MusicLibrary", u"Order01", u"TMLTestStorage");
    Library->ConfigLoad();
    EXPECT_EQ(Library->DefaultPlaybackAction(), dpaPlay);
    EXPECT_FALSE(Library->CombineSingleLevels());
    EXPECT_FALSE(Library->ActiveDataSource()->GroupingTreeCombineSingleLevels());
    EXPECT_EQ(Name(Library->ActiveDataSource()), "TMLTestStorage");
    EXPECT_EQ(Order(), "B;TMLTestStorage;");

    // With a negative count no entry is applied. Order00 would move TMLTestStorage to the front,
    // so the unchanged order shows that it was not used.
    Ini.WriteString(u"MusicLibrary", u"OrderC", u"-5");
    Ini.WriteString(u"MusicLibrary", u"Order00", u"TMLTestStorage");
    Library->ConfigLoad();
    EXPECT_EQ(Order(), "B;TMLTestStorage;");
}

TEST_F(MusicLibraryTest, CapabilityOperationsReachOnlyAStorageThatAnswers)
{
    Make(TMLCapableStorage::StaticClass());
    // The cast holds because Make() was given this very class for the default storage.
    auto* storage = static_cast<TMLCapableStorage*>(Library->ActiveDataStorage());
    // One file and two items: the different counts reappear in the recorded calls as "AddFiles 1"
    // and "UpdateTags 2".
    TNUXStringList files;
    files.Add(u"/music/a.mp3");
    TORVOMLFileItems items;
    items.Add(1, u"/music/a.mp3");
    items.Add(2, u"/music/b.mp3");
    // The three dialog calls are all recorded as "Execute", so the distinct numbers 11, 12 and 13
    // are what shows that each reached its own dialog.
    auto runAll = [&] {
        Library->AddFiles(&files);
        Library->UpdateTags(&items);
        Library->ResetStats(&items);
        Library->DeleteAll();
        Library->ExecuteAddFilesDialog(11);
        Library->ExecuteMissedFilesDialog(12);
        Library->ExecuteReportsDialog(13);
    };
    auto available = [&] {
        return std::vector<bool>{Library->AddFilesIsAvailable(),  Library->UpdateTagsIsAvailable(),
                                 Library->ResetStatsIsAvailable(), Library->DeleteAllIsAvailable(),
                                 Library->HasAddFilesDialog(),     Library->HasMissedFilesDialog(),
                                 Library->HasReportsDialog()};
    };
    EXPECT_EQ(available(), std::vector<bool>(7, true));
    runAll();
    EXPECT_EQ(storage->Calls, (std::vector<std::string>{"AddFiles 1", "UpdateTags 2", "ResetStats 2", "DeleteAll",
                                                         "Execute 11", "Execute 12", "Execute 13"}));
    // The source answers its storage's interfaces.
    TComPtr<IORVOMLDataStorageDeleteAll> viaSource;
    EXPECT_TRUE(Supports(static_cast<IUnknown*>(Library->ActiveDataSource()), viaSource));
    // Passing on the storage's interfaces must not hide those that the source implements itself.
    TComPtr<IYOXDataControllerFetchDataForTableListener> own;
    EXPECT_TRUE(Supports(static_cast<IUnknown*>(Library->ActiveDataSource()), own));

    // A storage without them: nothing is available and nothing happens.
    Library->SetActiveDataSource(Add(u"Plain"));
    EXPECT_EQ(available(), std::vector<bool>(7, false));
    // The capable storage is still registered, so the pointer stays valid. Its list is emptied
    // first, so that a call reaching it although another source is active would be seen.
    storage->Calls.clear();
    runAll();
    EXPECT_TRUE(storage->Calls.empty());
}

TEST_F(MusicLibraryTest, TeardownPreparesEveryStorageBeforeFreeingAny)
{
    Make();
    Add(u"B");
    Add(u"C");
    // The exchange clears the member before the library goes, so TearDown does not free it a
    // second time. The log then shows preparation from the last source to the first and freeing
    // from the first to the last.
    Free(std::exchange(Library, nullptr));
    EXPECT_EQ(TMLTestStorage::Log(), (TEvents{"prepare C", "prepare B", "prepare TMLTestStorage", "free TMLTestStorage",
                                              "free B", "free C"}));
}

// --- Base types ----------------------------------------------------------------------

TEST(MusicLibraryTypesTest, BackgroundTaskCancelsOnce)
{
    // The callback runs on the first Cancel() only. From then on the task reports that it cannot
    // be cancelled, and further calls do nothing.
    Integer runs = 0;
    TComPtr<IORVOMLBackgroundTask> task(New<TORVOMLBackgroundTask>(5, [&] { ++runs; }, u"Reading"));
    EXPECT_TRUE(task->CanCancel());
    EXPECT_EQ(task->GetID(), 5);
    EXPECT_EQ(task->GetCaption(), u"Reading");
    task->Cancel();
    task->Cancel();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(task->CanCancel());

    // A task without a callback cannot be cancelled from the start, and Cancel() on it must simply
    // return.
    TComPtr<IORVOMLBackgroundTask> plain(New<TORVOMLBackgroundTask>(5, nullptr, u""));
    EXPECT_FALSE(plain->CanCancel());
    plain->Cancel();
}

TEST(MusicLibraryTypesTest, TaskListChangesAndTheirNotice)
{
    StartUnits({&NUXThreadingUnit});
    TORVOMLBackgroundTasks tasks;
    TEventCounter changes;
    tasks.SetOnChanged(changes.Event());
    auto make = [](Integer AID, const char16_t* ACaption) {
        return TComPtr<IORVOMLBackgroundTask>(New<TORVOMLBackgroundTask>(AID, nullptr, ACaption));
    };
    // Reads the list between LockList and UnlockList. Each lock needs its own unlock, or the
    // ownership checks at the end of this test would no longer hold.
    auto captions = [&] {
        UnicodeString text;
        for (const auto& task : tasks.LockList())
            text += task->GetCaption() + u";";
        tasks.UnlockList();
        return text;
    };
    // Two tasks share the ID 1, so removing by ID has to choose between them, while removing by
    // pointer is exact.
    auto first = make(1, u"first"), second = make(1, u"second"), other = make(2, u"other");
    tasks.Add(first.Get());
    tasks.Add(other.Get());
    tasks.Add(second.Get());
    EXPECT_EQ(changes.Count, 3);
    EXPECT_EQ(changes.Sender, &tasks);

    tasks.Remove(1);
    EXPECT_EQ(captions(), u"first;other;") << "the most recently added task of the ID goes";
    // Neither call finds anything: no task has the ID 9, and second has already gone. The count
    // stays at 4, three additions and one removal.
    tasks.Remove(9);
    tasks.Remove(second.Get());
    EXPECT_EQ(changes.Count, 4) << "nothing removed, nothing told";
    tasks.Remove(other.Get());
    EXPECT_EQ(captions(), u"first;");
    EXPECT_EQ(changes.Count, 5);

    // Off the main thread: the error, no change, and the lock free again.
    std::string error;
    // The exception is caught inside the thread, since one that escapes a std::thread ends the
    // process. Only its text leaves, and it is read after join().
    std::thread([&] {
        try {
            tasks.Add(other.Get());
        } catch (const Exception& e) {
            error = StringToUtf8(e.Message());
        }
    }).join();
    EXPECT_EQ(error, "Must be called from main thread only");
    EXPECT_EQ(changes.Count, 5);
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { tasks.UnlockList(); }), SSectionNotOwned);
    // The lock can be taken again by the thread that holds it, and it counts: two locks take two
    // unlocks, and a third unlock is an error.
    tasks.LockList();
    tasks.LockList();
    tasks.UnlockList();
    tasks.UnlockList();
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { tasks.UnlockList(); }), SSectionNotOwned);
    StopUnits();
}

TEST(MusicLibraryTypesTest, FileItemsKeepTheirListsAligned)
{
    TORVOMLFileItems items(8);
    EXPECT_EQ(items.Capacity(), 8);
    items.Add(1, u"a");
    items.Add(3, u"c");
    // The arguments are index, ID and file. The list becomes 1 a, 2 b, 3 c, and deleting index 0
    // must drop both the ID 1 and the file a, leaving 2 b, 3 c.
    items.Insert(1, 2, u"b");
    ASSERT_EQ(items.Count(), 3);
    items.Delete(0);
    ASSERT_EQ(items.Count(), 2);
    ASSERT_EQ(items.AsFiles()->Count(), 2);
    EXPECT_EQ(items.AsIDList()->Items(0).AsInteger(), 2);
    EXPECT_EQ(items.AsFiles()->Strings(0), u"b");
    EXPECT_EQ(items.AsFiles()->Strings(1), u"c");

    TORVOMLFileItems copy;
    // The entry with ID 9 is there to show that Assign replaces the contents instead of adding to
    // them.
    copy.Add(9, u"z");
    copy.Assign(&items);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.AsIDList()->Items(1).AsInteger(), 3);
    EXPECT_EQ(copy.AsFiles()->Strings(1), u"c");
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(items.AsFiles()->Count(), 0);
    // Clear gives the storage of the ID list back as well, not just its entries.
    EXPECT_EQ(items.AsIDList()->Capacity(), 0);
}

namespace {
// A controller whose work goes to a dispatcher the test chooses. It keeps the plain pointer and
// does not own it, so the test frees the dispatcher itself, after the controller.
class TMLTestDataSource : public TORVOMLCustomDataController {
public:
    TMLTestDataSource(TORVOMLCustomDataStorage* AStorage, TNUXTaskDispatcher* ADispatcher)
        : TORVOMLCustomDataController(AStorage), FDispatcher(ADispatcher)
    {
    }

protected:
    TNUXTaskDispatcher* Dispatcher() const override { return FDispatcher; }

private:
    TNUXTaskDispatcher* FDispatcher;
};
} // namespace

TEST_F(MusicLibraryTest, ControllerPublishesItsFetchesAsTasks)
{
    // A language file in memory: a byte order mark, then two sections. Message 73 supplies the
    // caption of the published task, and Artist gets a new caption. Album is not mentioned and so
    // keeps its own.
    const UnicodeString lang = u"\xFEFF[MSG]\r\n73=Reading the library\r\n[ORVOML]\r\nArtist=Performer\r\n";
    TBytesStream stream(TBytes(reinterpret_cast<const Byte*>(lang.data()),
                               reinterpret_cast<const Byte*>(lang.data() + lang.size())));
    // Supplies an empty list of windows while the language is loaded; the last line of the test
    // takes the procedure out again.
    SetLocalizationFormsProc([](std::vector<HWND>&) {});
    auto* dispatcher = New<TYOXTestDispatcher>();
    auto* storage = New<TMLTestStorage>(nullptr);
    auto* controller = New<TMLTestDataSource>(storage, dispatcher);
    EXPECT_EQ(storage->Source()->Artist->Caption(), u"Artist");
    CurrentLocalization()->LoadFromStream(&stream);
    EXPECT_EQ(storage->Source()->Artist->Caption(), u"Performer") << "captions follow the language";
    EXPECT_EQ(storage->Source()->Album->Caption(), u"Album");

    controller->ListenerAdd(Recorder->Intf());
    auto tasks = [&] {
        std::string text;
        for (const auto& task : storage->BackgroundTasks()->LockList())
            text += std::to_string(task->GetID()) + " " + StringToUtf8(task->GetCaption()) + ";";
        storage->BackgroundTasks()->UnlockList();
        return text;
    };
    // Holds the work back so that the fetch is still under way when the task list is read.
    dispatcher->Hold();
    controller->FetchGroupingTreeData();
    EXPECT_EQ(tasks(), "1 Reading the library;");
    EXPECT_EQ(Recorder->Take(), TEvents{"Tasks"});

    // The published task cancels the fetch; its end takes the task away.
    TComPtr<IORVOMLBackgroundTask> task;
    {
        // The reference is copied while the list is locked, so the task stays alive after the
        // unlock even if the list drops it.
        task = storage->BackgroundTasks()->LockList().front();
        storage->BackgroundTasks()->UnlockList();
    }
    task->Cancel();
    // The task leaves the list when the fetch reports its end, so the test waits for that before
    // it looks.
    dispatcher->WaitIdle();
    EXPECT_EQ(tasks(), "");
    EXPECT_FALSE(controller->IsFetchingGroupingTreeData());

    // Two grouping fetches reported before either ended: the later one goes first.
    auto* listener = static_cast<IYOXDataControllerFetchDataForGroupingTreeListener*>(controller);
    // The controller is told of the starts directly, with no real fetch behind them. Both tasks
    // get the ID 1, so the text alone cannot tell them apart; the first is kept as a pointer and
    // compared with the one that remains after a single end.
    listener->FetchGroupingTreeDataStarted();
    TComPtr<IORVOMLBackgroundTask> earlier = storage->BackgroundTasks()->LockList().front();
    storage->BackgroundTasks()->UnlockList();
    listener->FetchGroupingTreeDataStarted();
    listener->FetchGroupingTreeDataFinished(false);
    ASSERT_EQ(tasks(), "1 Reading the library;");
    EXPECT_EQ(storage->BackgroundTasks()->LockList().front(), earlier);
    storage->BackgroundTasks()->UnlockList();

    // A reader that keeps a task beyond its controller cancels nothing.
    Free(controller);
    earlier->Cancel();
    Free(storage);
    dispatcher->WaitIdle();
    Free(dispatcher);
    SetLocalizationFormsProc({});
}
