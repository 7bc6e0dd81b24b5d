// The data core over a million generated rows, each measured beside a
// reference doing the same in the same run and reported as the ratio of their
// best times (above 1 is faster) with rows per second:
// - indexed strings: a million distinct texts to indexes and back, beside a
//   std::unordered_map with a vector of the texts;
// - a fetch with a three-condition filter, beside SQLite's in-memory
//   SELECT ... WHERE with the same conditions over the same rows;
// - a two-level grouping tree (the artists, then one artist's albums), beside
//   SELECT DISTINCT.
// SQLite is only the yardstick: the data core has no database of its own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>

#include "MusicLibrary/DataLibrary/YOX.GroupingTree.StandardProvider.h"
#include "tests/MusicLibrary/DataLibrary/YOXMemorySource.h"

namespace {
using TClock = std::chrono::steady_clock;
// Shared by the texts, the generated library and the rows-per-second counter, so that all of them
// stay in step.
constexpr size_t RowCount = 1000000;

// Unlike assert, this also stops a build with NDEBUG, so a wrong result never yields a timing.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template <class F>
TClock::duration BestOf(int runs, F run)
{
    // Starting from the largest duration lets the first run replace it; with no runs that value
    // would be returned.
    TClock::duration best = TClock::duration::max();
    for (int i = 0; i < runs; ++i) {
        const TClock::time_point start = TClock::now();
        run();
        best = std::min(best, TClock::now() - start);
    }
    return best;
}

// A round of the reference, then one of ours, each iteration: a change of the
// machine's load meets both.
template <class Ours, class Reference>
void Measure(benchmark::State& state, const char* counter, Ours ours, Reference reference)
{
    TClock::duration theirs = TClock::duration::max(), best = TClock::duration::max();
    for (auto _ : state) {
        // The reference runs with the library's timer paused, so the reported time is ours alone.
        // The ratio rests on the separate clock readings in BestOf, and each side keeps its best
        // over all iterations.
        state.PauseTiming();
        theirs = std::min(theirs, BestOf(1, reference));
        state.ResumeTiming();
        best = std::min(best, BestOf(1, ours));
    }
    // The reference's time is on top: 50 ms against our 20 ms gives 2.5.
    state.counters[counter] = double(theirs.count()) / double(best.count());
    state.counters["rows_per_second"] = double(RowCount) / std::chrono::duration<double>(best).count();
}

// --- Indexed strings --------------------------------------------------------

std::vector<UnicodeString> DistinctTexts()
{
    std::vector<UnicodeString> texts(RowCount);
    // The multiplier and the modulus share no factor and i stays below the modulus, so no number
    // repeats, while the order is scattered: 1262 gives 9993778 and 1263 wraps to 1678. The
    // product needs more than 32 bits.
    for (size_t i = 0; i < RowCount; ++i)
        texts[i] = u"Artist name " + IntToStr(Integer(i * 7919 % 10000019));
    return texts;
}

void BM_IndexedStrings(benchmark::State& state)
{
    // Made once and kept, so generating the texts stays out of the timed runs.
    static const std::vector<UnicodeString> texts = DistinctTexts();
    auto ours = [&] {
        // A fresh, empty table for each run, so every GetIndex call has to add its text.
        TYOXIndexedStrings strings;
        size_t length = 0;
        for (const UnicodeString& text : texts)
            benchmark::DoNotOptimize(strings.GetIndex(text));
        // Indexes count from 1 without gaps, so a million distinct texts must fill exactly 1 to
        // RowCount; FindValue's result is dereferenced on that ground.
        for (Integer i = 1; i <= Integer(RowCount); ++i)
            length += strings.FindValue(i)->size();
        // Every text has at least 13 characters, so the sum is far above RowCount. Using the sum
        // also keeps the compiler from dropping the lookups.
        Check(length > RowCount);
    };
    auto reference = [&] {
        std::unordered_map<UnicodeString, Integer> indexes;
        // Pointers to the map's keys stay valid as it grows, since rehashing an unordered_map does
        // not move its elements.
        std::vector<const UnicodeString*> values;
        size_t length = 0;
        for (const UnicodeString& text : texts) {
            // The proposed index is the next free one, counted from 1, and is stored only when the
            // text is new.
            auto [it, added] = indexes.try_emplace(text, Integer(values.size()) + 1);
            if (added)
                values.push_back(&it->first);
            benchmark::DoNotOptimize(it->second);
        }
        for (Integer i = 1; i <= Integer(RowCount); ++i)
            length += values[size_t(i - 1)]->size();
        Check(length > RowCount);
    };
    Measure(state, "vs_unordered_map", ours, reference);
}

// --- The generated library ----------------------------------------------------

struct TBenchLibrary {
    TYOXTestLibrary Lib;
    // Opened in the constructor and closed in the destructor.
    sqlite3* Db = nullptr;

    // Writes the same rows to the provider and to SQLite in one loop, so the two sides can be
    // checked against each other.
    TBenchLibrary()
    {
        std::mt19937 random(45);
        // The names are registered in order so that the artist and album numbers drawn below, from
        // 1 up, can serve directly as their indexes.
        for (Integer i = 1; i <= 1000; ++i)
            Lib.Artists.GetIndex(u"Artist " + IntToStr(i));
        for (Integer i = 1; i <= 10; ++i)
            Lib.Albums.GetIndex(u"Album " + IntToStr(i));
        Check(sqlite3_open(":memory:", &Db) == SQLITE_OK);
        Exec("CREATE TABLE t (id INTEGER, artist INTEGER, album INTEGER, year INTEGER, duration REAL)");
        // One transaction spans all the inserts; otherwise SQLite would commit each of the million
        // rows separately.
        Exec("BEGIN");
        sqlite3_stmt* insert;
        Check(sqlite3_prepare_v2(Db, "INSERT INTO t VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK);
        Lib.Provider->Rows.reserve(RowCount);
        for (size_t i = 0; i < RowCount; ++i) {
            Integer artist = Integer(random() % 1000) + 1, album = Integer(random() % 10) + 1;
            Integer year = 1950 + Integer(random() % 70);
            Double duration = Double(random() % 600);
            // An empty row is appended and then filled in place, each value at its field's own
            // index. The reference is taken anew for every row, as it must not outlive the next
            // append.
            Lib.Provider->AddRow({});
            std::vector<Variant>& row = Lib.Provider->Rows.back();
            row[size_t(Lib.Id->Index())] = Int64(i);
            row[size_t(Lib.Artist->Index())] = artist;
            row[size_t(Lib.Album->Index())] = album;
            row[size_t(Lib.Year->Index())] = year;
            row[size_t(Lib.Duration->Index())] = duration;
            sqlite3_bind_int64(insert, 1, Int64(i));
            sqlite3_bind_int(insert, 2, artist);
            sqlite3_bind_int(insert, 3, album);
            sqlite3_bind_int(insert, 4, year);
            sqlite3_bind_double(insert, 5, duration);
            Check(sqlite3_step(insert) == SQLITE_DONE);
            // A statement has to be reset before it can be bound and stepped again.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Exec("COMMIT");
    }
    ~TBenchLibrary() { sqlite3_close(Db); }

    void Exec(const char* sql) { Check(sqlite3_exec(Db, sql, nullptr, nullptr, nullptr) == SQLITE_OK); }
    // The rows of a query, each column read.
    size_t Select(const char* sql, Integer parameter = 0)
    {
        sqlite3_stmt* statement;
        Check(sqlite3_prepare_v2(Db, sql, -1, &statement, nullptr) == SQLITE_OK);
        // Zero means that the query has no parameter, so a zero cannot be bound; the indexes
        // passed here start at 1.
        if (parameter)
            sqlite3_bind_int(statement, 1, parameter);
        size_t rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
            ++rows;
        }
        // Each statement is finalized, since sqlite3_close refuses to close a connection that
        // still has one open.
        sqlite3_finalize(statement);
        return rows;
    }
};

// Built on first use and shared by the filter and grouping benchmarks, so the million rows are
// generated only once.
TBenchLibrary& Library()
{
    static TBenchLibrary library;
    return library;
}

void BM_PopulateDataThreeConditions(benchmark::State& state)
{
    TBenchLibrary& bench = Library();
    TYOXTestLibrary& lib = bench.Lib;
    TYOXFilter filter(lib.Provider);
    filter.Operation = fgoAND;
    // These conditions mirror the SQL text below and must change with it. Ten of 70 years, 419 of
    // 600 durations and 999 of 1000 artists pass, so roughly a tenth of the rows remains.
    filter.Add(lib.Year, 1970, ffoBetween, 1979);
    filter.Add(lib.Duration, 180, ffoGreaterThan);
    filter.Add(lib.Artist, 5, ffoNotEquals);
    TYOXFields fields;
    fields.Add(lib.Id);
    const char* sql = "SELECT id FROM t WHERE year BETWEEN 1970 AND 1979 AND duration > 180 AND artist <> 5";
    // Counted once before the timing; both sides must then reach this number in every run.
    const size_t expected = bench.Select(sql);
    auto ours = [&] {
        size_t rows = 0;
        lib.Provider->PopulateData([&](TYOXDataTableRow*&) { ++rows; }, &filter, &fields);
        Check(rows == expected);
    };
    Measure(state, "vs_sqlite", ours, [&] { Check(bench.Select(sql) == expected); });
}

void BM_GroupingTreeTwoLevels(benchmark::State& state)
{
    TBenchLibrary& bench = Library();
    TYOXTestLibrary& lib = bench.Lib;
    auto* provider = New<TYOXGroupingTreeDataStandardProvider>(lib.Provider);
    // The order of the calls sets the levels: artists on top, albums beneath them.
    provider->Add(lib.Artist, sdAscending);
    provider->Add(lib.Album, sdAscending);
    TYOXGroupingTree tree;
    tree.SetProvider(TComPtr<IYOXGroupingTreeDataProvider>(provider));
    const size_t artists = bench.Select("SELECT DISTINCT artist FROM t");
    auto ours = [&] {
        tree.ReloadData();
        Check(size_t(tree.Children().Count()) == artists);
        // Only the first artist's albums are looked at, to match the reference's second query.
        // With about 1,000 rows to an artist, all ten albums turn up.
        Check(tree.Children()[0]->Children().Count() == 10);
    };
    auto reference = [&] {
        Check(bench.Select("SELECT DISTINCT artist FROM t") == artists);
        Check(bench.Select("SELECT DISTINCT album FROM t WHERE artist = ?", 1) == 10);
    };
    Measure(state, "vs_sqlite", ours, reference);
}
} // namespace

// Three iterations with one run of each side make every ratio a best of three against a best of
// three.
BENCHMARK(BM_IndexedStrings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PopulateDataThreeConditions)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupingTreeTwoLevels)->Unit(benchmark::kMillisecond)->Iterations(3);
