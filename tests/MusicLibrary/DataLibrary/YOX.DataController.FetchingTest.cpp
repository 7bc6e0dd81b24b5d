// The controller's background fetches, stepped through a held dispatcher:
// the event order of a full reload, newer requests cancelling older ones,
// the table following the tree, paging, the folding of data changes, the
// controller's end while tasks are held, and a stress run with real threads.
#include <random>
#include <thread>

#include "tests/MusicLibrary/DataLibrary/YOXDataViewTestFixture.h"

namespace {
using YOXDataControllerFetchingTest = YOXDataViewTest;
using TEvents = std::vector<std::string>;

// The events that close a tree fetch, in the order listeners get them. The start event is left
// out, so that a test can put it, or an earlier cancelled fetch, in front with Join. The last
// entry has no path because nothing is selected in the tree.
const TEvents TreeCompleted = {"AlphabeticIndexChanged", "GroupingDataChanged", "FetchGroupingTreeDataFinished",
                               "GroupingSelectionChanged - forced"};

// Flattens the parts in the order given, so an expected log can be put together from the fixed
// sequences above and a test's own events.
TEvents Join(std::initializer_list<TEvents> parts)
{
    TEvents all;
    for (const TEvents& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The log of a fetch that delivers its rows in a single portion. Both bounds are inclusive row
// indexes, so 100 rows give "0..99". A next-page fetch starts with another event and a cancelled
// one ends with another, so neither can use this helper.
TEvents TableFetched(Integer first, Integer last)
{
    return {"FetchTableDataStarted new", "FetchTableDataProgress " + std::to_string(first) + ".." + std::to_string(last),
            "FetchTableDataFinished"};
}

// The caller owns the set. The tests hand its raw pointer to DoDataChanged and keep ownership,
// which lets one set be reported several times.
std::unique_ptr<TYOXDataChanges> ChangesOfField(TYOXField* field)
{
    std::unique_ptr<TYOXDataChanges> changes(New<TYOXDataChanges>());
    changes->Add(field);
    return changes;
}
} // namespace

TEST_F(YOXDataControllerFetchingTest, AConfigurationLoadStartsOneTreeFetchAndThenOneTableFetch)
{
    Make({.Rows = 50000});
    // Drops what Make recorded, so that the comparison below begins with the load itself.
    Recorder->Take();
    LoadDefaults();
    // The comparison is exact: the tree has to report its whole completion before the table
    // reports its start, and a second fetch of either kind would show up as extra events.
    EXPECT_EQ(Recorder->Take(), Join({{"PresetChanged", "PresetsChanged", "FetchGroupingTreeDataStarted"},
                                      TreeCompleted,
                                      TableFetched(0, 49999)}));
    EXPECT_EQ(Dispatcher->Started(), 2);
    EXPECT_EQ(Controller->DataForTable()->RowCount(), 50000);
    EXPECT_EQ(Controller->DataForGroupingTree()->Count(), TYOXGeneratedSource::ArtistCount);
    EXPECT_FALSE(Controller->IsFetchingGroupingTreeData());
    EXPECT_FALSE(Controller->IsFetchingDataForTable());
    // An empty set means that both requests were served and none is left for a later fetch.
    EXPECT_TRUE(Controller->Changes().Empty());
}

TEST_F(YOXDataControllerFetchingTest, ANewerTreeRequestCancelsTheOlderOne)
{
    Make();
    // While the dispatcher holds, started tasks are counted but do not run by themselves, so the
    // second request is certain to meet the first one unfinished.
    Dispatcher->Hold();
    Controller->FetchGroupingTreeData();
    Controller->FetchGroupingTreeData();
    // The older fetch reports its end inside the second call and ahead of the newer start, so a
    // listener sees the starts and ends strictly paired.
    EXPECT_EQ(Recorder->Take(), (TEvents{"FetchGroupingTreeDataStarted", "FetchGroupingTreeDataFinished canceled",
                                         "FetchGroupingTreeDataStarted"}));
    EXPECT_TRUE(Controller->IsFetchingGroupingTreeData());
    Dispatcher->WaitIdle();
    // The cancelled task adds no events of its own when the queue is drained. The tree completes
    // once, and the table follows it once with the 100 rows of this library.
    EXPECT_EQ(Recorder->Take(), Join({TreeCompleted, TableFetched(0, 99)}));
    EXPECT_EQ(Dispatcher->Started(), 3) << "two trees and one table";
}

TEST_F(YOXDataControllerFetchingTest, ATreeCancelledWithoutWaitingIsHeldUntilItEndsAndNotRestarted)
{
    Make();
    Dispatcher->Hold();
    Controller->FetchGroupingTreeData();
    // With false the call returns without waiting for the task, which is why the controller still
    // counts as fetching on the next line.
    Controller->CancelFetchGroupingTreeData(false);
    EXPECT_TRUE(Controller->IsFetchingGroupingTreeData()) << "the task still runs";
    Controller->FetchGroupingTreeData(); // waits for it, so only one tree task runs
    // The first fetch is cancelled by the explicit call and then waited for by the new request,
    // yet its end is reported a single time.
    EXPECT_EQ(Recorder->Take(), (TEvents{"FetchGroupingTreeDataStarted", "FetchGroupingTreeDataFinished canceled",
                                         "FetchGroupingTreeDataStarted"}));

    Controller->CancelFetchGroupingTreeData(false);
    Dispatcher->WaitIdle();
    EXPECT_EQ(Recorder->Take(), (TEvents{"FetchGroupingTreeDataFinished canceled"})) << "what was stopped stays stopped";
    EXPECT_FALSE(Controller->IsFetchingGroupingTreeData());
    // The two tasks are the two tree requests. A cancelled tree starts no table fetch after it,
    // unlike a completed one.
    EXPECT_EQ(Dispatcher->Started(), 2);
}

TEST_F(YOXDataControllerFetchingTest, ATreeTaskThePoolRefusesEndsAsCancelledAndReleasesTheTable)
{
    Make();
    // The dispatcher now fails to start a task. By then the start event has already gone out, so
    // the controller has to report a cancelled end before the error reaches the caller.
    Dispatcher->Refuse = true;
    EXPECT_THROW(Controller->FetchGroupingTreeData(), EOSError);
    EXPECT_EQ(Recorder->Take(), (TEvents{"FetchGroupingTreeDataStarted", "FetchGroupingTreeDataFinished canceled"}));
    EXPECT_FALSE(Controller->IsFetchingGroupingTreeData());
    Dispatcher->Refuse = false;
    // A table request made during a tree fetch is merely left pending. If the failed start had
    // left the tree marked as fetching, this request would wait for an end that never comes.
    Controller->FetchDataForTable(fdrNew);
    Dispatcher->WaitIdle();
    EXPECT_EQ(Recorder->Take(), TableFetched(0, 99)) << "the table is not left locked";
}

TEST_F(YOXDataControllerFetchingTest, TheTableWaitsForTheTree)
{
    Make();
    Dispatcher->Hold();
    Controller->FetchGroupingTreeData();
    Controller->FetchDataForTable(fdrNew);
    EXPECT_EQ(Dispatcher->Started(), 1) << "the table request is only left pending";
    // The pending mark is how the request is remembered; the end of the tree fetch turns it into a
    // task.
    EXPECT_TRUE(Controller->Changes().Contains(dccTableData));
    // Runs the tree task alone. Its completion queues the table task, so the count reaches 2
    // before the second RunOne.
    Dispatcher->RunOne();
    EXPECT_EQ(Recorder->Take(), Join({{"FetchGroupingTreeDataStarted"}, TreeCompleted}));
    EXPECT_EQ(Dispatcher->Started(), 2);
    Dispatcher->RunOne();
    EXPECT_EQ(Recorder->Take(), TableFetched(0, 99));
}

TEST_F(YOXDataControllerFetchingTest, ATableTaskCancelledBeforeItBeganReportsNothing)
{
    Make();
    LoadDefaults();
    Recorder->Take();
    Dispatcher->Hold();
    // Each new text requests a table fetch, and the second one replaces the first while that is
    // still held. A table fetch reports its start when its task begins, whereas a tree fetch
    // reports it at the request, so nothing is recorded yet.
    Controller->SetSearchString(u"Title 1");
    Controller->SetSearchString(u"Title 2");
    EXPECT_EQ(Recorder->Take(), (TEvents{})) << "the first task never began";
    Dispatcher->WaitIdle();
    const TEvents events = Recorder->Take();
    // The middle event is the progress line. Its bounds depend on how many titles match, so it is
    // left unchecked. The assertion stops the test before the indexing below could go past the
    // end.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "FetchTableDataStarted new");
    EXPECT_EQ(events[2], "FetchTableDataFinished");
    EXPECT_EQ(TableRows(), RowsWhere([](Integer i) { return RowMatches(i, u"Title 2"); }));
}

TEST_F(YOXDataControllerFetchingTest, PagesAppendAndACancelledPageEndsPaging)
{
    Make({.Rows = 250});
    // Has to be set before the load so that the first fetch is paged already. With 250 rows the
    // pages are 0..99, 100..199 and the shorter 200..249.
    Source()->PageRows = 100;
    LoadDefaults();
    // The pointer is read again after later pages, so the test depends on next-page fetches
    // extending this object in place.
    TYOXDataControllerTableData* table = Controller->DataForTable();
    EXPECT_EQ(table->RowCount(), 100);
    EXPECT_EQ(table->PageSize, 100u);
    EXPECT_FALSE(table->IsFullyLoaded());
    EXPECT_TRUE(table->IsPaginationMode());

    Recorder->Take();
    Controller->FetchDataForTable(fdrNextPortion);
    Dispatcher->WaitIdle();
    EXPECT_EQ(Recorder->Take(),
              (TEvents{"FetchTableDataStarted next", "FetchTableDataProgress 100..199", "FetchTableDataFinished"}));
    EXPECT_EQ(TableRows(), RowsWhere([](Integer i) { return i < 200; }));

    // The last page is stopped halfway: its rows arrive, paging ends.
    TNUXEvent reached;
    // The hook runs in the fetching task. At row 220 it wakes the test and then spins until the
    // cancellation is visible, so the read cannot run on to the end of the page before the test
    // cancels it.
    Source()->RowHook = [&](Integer row) {
        if (row != 220)
            return;
        reached.Signal();
        while (!Dispatcher->IsCurrentTaskCanceled())
            std::this_thread::yield();
    };
    Controller->FetchDataForTable(fdrNextPortion);
    reached.WaitFor(INFINITE);
    // With true the call returns after the task has ended, so the events can be taken without
    // WaitIdle. Rows 200 to 220 were read, which makes 21 rows of the last page.
    Controller->CancelFetchDataForTable(true);
    EXPECT_EQ(Recorder->Take(), (TEvents{"FetchTableDataStarted next", "FetchTableDataProgress 200..220",
                                         "FetchTableDataFinished canceled"}));
    // A page size of 0 marks the table as complete, although rows 221 to 249 were not read. A
    // further page request is therefore ignored instead of resuming after the gap.
    EXPECT_EQ(table->PageSize, 0u);
    EXPECT_TRUE(table->IsFullyLoaded());
    const Integer started = Dispatcher->Started();
    Controller->FetchDataForTable(fdrNextPortion);
    EXPECT_EQ(Dispatcher->Started(), started) << "a fully loaded table fetches no next page";
    EXPECT_TRUE(Recorder->Events.empty());
}

TEST_F(YOXDataControllerFetchingTest, AFetchThatNeedsNoFieldReadsNothingAndStaysPending)
{
    Make({.RequiredRating = false});
    // Together with RequiredRating being off, this leaves no listener that asks for a field.
    Recorder->Required.clear();
    Controller->FetchDataForTable(fdrNew);
    Dispatcher->WaitIdle();
    EXPECT_EQ(Recorder->Take(), (TEvents{"FetchTableDataStarted new", "FetchTableDataFinished"}));
    // The fetch still reports a start and an end, but without a progress line, since the source is
    // not queried. The pending mark stays, so the rows are still owed to a later fetch.
    EXPECT_EQ(Source()->Queries, 0);
    EXPECT_TRUE(Controller->Changes().Contains(dccTableData));
}

TEST_F(YOXDataControllerFetchingTest, ABurstOfDataChangesFoldsIntoOneFetchAfterTheLastOne)
{
    Make();
    LoadDefaults();
    Recorder->Take();
    const Integer started = Dispatcher->Started();
    std::unique_ptr<TYOXDataChanges> titles = ChangesOfField(Source()->Title);
    // Five changes 400 ms apart cover 2000 ms, yet no pause reaches 500 ms. The last change is
    // followed by 400 ms here and 100 ms below, which completes the delay exactly.
    for (int i = 0; i < 5; ++i) {
        Storage->DoDataChanged(titles.get());
        Advance(400);
    }
    EXPECT_EQ(Dispatcher->Started(), started) << "each change starts the 500 ms again";
    Advance(100);
    Dispatcher->WaitIdle();
    EXPECT_EQ(Dispatcher->Started() - started, 1);
    EXPECT_EQ(Recorder->Count("FetchTableDataStarted new"), 1u);
    EXPECT_EQ(Recorder->Count("FetchGroupingTreeDataStarted"), 0u) << "no preset level changed";

    // The timer stops with its tick: a fetch no change asked for never starts.
    Dispatcher->Hold();
    Controller->FetchDataForTable(fdrNew);
    // Ten times the delay passes. The count of 2 is the fetch after the burst plus the explicit
    // request, so a timer that kept ticking would be noticed here.
    Advance(5000);
    EXPECT_EQ(Dispatcher->Started() - started, 2);
    Dispatcher->WaitIdle();

    // Album is a level of the current preset, unlike Title, so the tree itself is out of date and
    // has to be fetched before the table.
    std::unique_ptr<TYOXDataChanges> albums = ChangesOfField(Source()->Album);
    Recorder->Take();
    Storage->DoDataChanged(albums.get());
    Advance(500);
    Dispatcher->WaitIdle();
    EXPECT_EQ(Recorder->Count("FetchGroupingTreeDataStarted"), 1u) << "a level of the preset changed";
    EXPECT_EQ(Recorder->Count("FetchTableDataStarted new"), 1u) << "and the table follows";
}

TEST_F(YOXDataControllerFetchingTest, AFreedControllerStopsItsFetchesAndStartsNoMore)
{
    Make();
    Dispatcher->Hold();
    Controller->FetchGroupingTreeData();
    Recorder->Take();
    // The tree task is still held at this point. Destroying the controller has to cancel it and
    // report its end while the recorder can still hear it.
    Free(Controller);
    Controller = nullptr;
    EXPECT_EQ(Recorder->Take(), (TEvents{"FetchGroupingTreeDataFinished canceled"}));
    EXPECT_EQ(Dispatcher->Started(), 1);
    // Lets whatever is left of the held task run out. The count stays 1, so its end does not
    // trigger the table fetch that normally follows a tree.
    Dispatcher->WaitIdle();
    EXPECT_EQ(Dispatcher->Started(), 1);
}

// The search text, a column filter and the grouping selection change while
// fetches run on real threads; the last state's rows arrive, and every table
// fetch that started reports its end before the next one starts. Half the
// rounds let the fetch begin, so that the next change meets it reading.
TEST_F(YOXDataControllerFetchingTest, ChangesWhileFetchesRunEndInTheLastStatesRows)
{
    Make({.Rows = 5000});
    LoadDefaults();
    // The fixed seed gives the same numbers on each run; what varies is the timing of the threads.
    std::mt19937 random(46);
    const Integer artists = TYOXGeneratedSource::ArtistCount;
    // These three mirror what the controller was last told. A value of -1, or an empty text, means
    // that this condition is off. The expected rows at the end are computed from them alone.
    Integer artist = -1, year = -1;
    UnicodeString search;
    Recorder->Take();
    TNUXEvent began;
    Recorder->OnFetchTableDataStarted = [&] { began.Signal(); };
    for (int round = 0; round < 1000; ++round) {
        const Integer started = Dispatcher->Started();
        // Reset before the change is made. Resetting afterwards could wipe out the signal of the
        // new fetch, and the wait at the end of the round would then not return.
        began.Reset();
        switch (random() % 3) {
        case 0:
            search = random() % 4 == 0 ? UnicodeString() : IntToStr(Integer(random() % 100));
            Controller->SetSearchString(search);
            break;
        case 1: {
            TYOXFieldFilterByArray* years = Controller->GetFieldFilter(Source()->Year);
            years->ClearValues();
            // One time in three the filter is left empty; otherwise the year lies between 1950 and
            // 2019.
            year = random() % 3 == 0 ? -1 : 1950 + Integer(random() % 70);
            if (year >= 0)
                years->AddValue(year);
            // Editing the values of a column filter starts no fetch, so the request is made
            // explicitly. The other two cases fetch through their setters.
            Controller->FetchDataForTable(fdrNew);
            break;
        }
        default:
            artist = random() % 4 == 0 ? -1 : Integer(random() % artists);
            Controller->SetGroupingFilter(artist < 0 ? nullptr : ArtistNode(artist), false);
        }
        // A round may start no task, for example when the same node is selected again. Waiting
        // then would block forever, so the count is compared first.
        if (Dispatcher->Started() > started && random() % 2 == 0)
            began.WaitFor(INFINITE); // serves the task's preparation
    }
    Dispatcher->WaitIdle();

    EXPECT_EQ(TableRows(), RowsWhere([&](Integer i) {
                  return (artist < 0 || i % artists == artist) && (year < 0 || TYOXGeneratedSource::YearOf(i) == year) &&
                         RowMatches(i, search);
              }));
    // Tracks whether a fetch is between its start and its end. Cancelled ends count as ends too,
    // because the test looks at the beginning of the event text.
    bool open = false;
    Integer finished = 0;
    for (const std::string& event : Recorder->Events) {
        if (event.starts_with("FetchTableDataStarted")) {
            EXPECT_FALSE(open) << "a fetch started before the previous one ended";
            open = true;
        } else if (event.starts_with("FetchTableDataProgress")) {
            EXPECT_TRUE(open);
        } else if (event.starts_with("FetchTableDataFinished")) {
            EXPECT_TRUE(open);
            open = false;
            ++finished;
        }
        EXPECT_FALSE(event.starts_with("FetchGroupingTree")) << "only the table was asked for";
    }
    EXPECT_FALSE(open);
    // Stops the test here if nothing finished, since back() needs a list that is not empty.
    ASSERT_GT(finished, 0);
    // Compared in full, so the last fetch must have ended normally and not as cancelled.
    EXPECT_EQ(Recorder->Events.back(), "FetchTableDataFinished");
    EXPECT_FALSE(Controller->IsFetchingDataForTable());
}
