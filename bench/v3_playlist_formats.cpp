// ORVO3SE's playlist files through the formats manager in memory: an
// .orvopl of 100,000 entries read beside splitting the same UTF-16 text into
// lines and "|" fields with string views ("vs_split", the share of the bare
// split in our time) and written beside joining the same lines
// ("vs_join"); an M3U of 100,000 entries the same way. Both times of a
// counter come from the same runs. Run with --benchmark_repetitions=5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/BestTime.h"
#include "platform/rtl/NumberText.h"
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.M3U.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/Playlists/ORVO.Playlists.Types.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"
#include "version3/Services/Tags/QEM.Core.h"

using namespace v3;

namespace {

// Counts the entries with information, as a playlist's loader takes them.
class TBenchPlaylistCounter : public TNUXInterfacedObject, public virtual IORVOPlaylistReceiver {
    DECLARE_CLASS(TBenchPlaylistCounter, TNUXInterfacedObject)
public:
    void OnGroup(const UnicodeString&, bool) override {}
    // An entry whose AFileInfo is null adds nothing, so a load that loses the information ends
    // with a count below EntryCount and ReadThroughManager aborts.
    void OnItem(const UnicodeString&, Integer, IKUBFileInfo* AFileInfo) override { Items += AFileInfo ? 1 : 0; }
    void OnCustomData(Integer, const UnicodeString&) override {}
    Integer Items = 0;
};

} // namespace

IMPLEMENT_CLASS(TBenchPlaylistCounter, [](TClassBuilder<TBenchPlaylistCounter>& c) {
    c.Implements<IORVOPlaylistReceiver>();
})

namespace {

constexpr Integer EntryCount = 100000;
// No file is opened here under either name. The name is the one argument that differs between the
// two Write calls in the constructor, so it alone tells CreateWriter which format to make.
constexpr const char16_t* OrvoplName = u"/music/bench.orvopl";
constexpr const char16_t* M3UName = u"/music/bench.m3u";

using TItemPtr = std::unique_ptr<TORVOPlaylistCustomItem, TORVOPlaylistFormatFree>;

struct TPlaylistFormatsBench {
    TPlaylistFormatsBench()
    {
        // The units start before the first New and the first call of PlaylistFormats(), and
        // nothing here stops them again.
        StartUnits({&NUXThreadingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersUnit,
                    &ORVOCoreAdaptersImagesUnit, &QEMCoreUnit, &ORVOTagLibraryServiceUnit, &ORVOFileManagerBridgeUnit,
                    &ORVOFileManagerUnit, &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsORVOPLUnit,
                    &ORVOPlaylistsFormatsM3UUnit});
        // Twelve entries share an album and ten albums an artist. Entry 250 becomes "/music/Artist
        // 2/Album 20/11 Title 250.flac": 250 / 120 = 2, 250 / 12 = 20 and 250 % 12 + 1 = 11.
        for (Integer i = 0; i < EntryCount; ++i) {
            TItemPtr item(New<TORVOPlaylistCustomItem>());
            item->SetFileName(u"/music/Artist " + IntToStr(i / 120) + u"/Album " + IntToStr(i / 12) + u"/" +
                              IntToStr(i % 12 + 1) + u" Title " + IntToStr(i) + u".flac");
            item->SetTitle(u"Title " + IntToStr(i));
            item->SetArtist(u"Artist " + IntToStr(i / 120));
            item->SetAlbum(u"Album " + IntToStr(i / 12));
            item->SetGenre(u"Rock");
            item->SetDate(u"2001");
            item->SetTrack(IntToStr(i % 12 + 1));
            item->StreamInfo.BitRate = 900;
            item->StreamInfo.Channels = 2;
            item->StreamInfo.SampleRate = 44100;
            // Durations run from 180000 to 180999 and then repeat, so neighbouring entries don't
            // carry the same number.
            item->StreamInfo.Duration = Cardinal(180000 + i % 1000);
            item->SetFileSize(20000000 + i);
            Items.push_back(std::move(item));
        }
        // Write reads Items, so it has to come after the loop, and the line lists below are cut
        // from the bytes it returns.
        Orvopl = Write(OrvoplName);
        M3U = Write(M3UName);
        // The .orvopl bytes are UTF-16 text after two leading bytes. Those are skipped and the
        // rest is halved to get the length in code units, so the data must hold at least two
        // bytes.
        OrvoplLines = Lines(std::u16string_view(reinterpret_cast<const char16_t*>(Orvopl.data() + 2),
                                                (Orvopl.size() - 2) / 2));
        M3ULines = Lines(DecodeUTF8(M3U));
    }
    // Makes a new writer for each call and leaves Items unchanged, so the write benchmarks can
    // repeat it on the same entries.
    AnsiString Write(const UnicodeString& AFileName) const
    {
        TORVOPlaylistFormatWriterPtr writer;
        PlaylistFormats()->CreateWriter(AFileName, true, writer);
        for (Integer i = 0; i < EntryCount; ++i) {
            // A group opens at every twelfth entry and names the folder of the entries after it.
            // 100,000 entries give 8,334 groups, the last with only 4 entries.
            if (i % 12 == 0)
                writer->WriteGroup(u"/music/Artist " + IntToStr(i / 120) + u"/Album " + IntToStr(i / 12), true);
            writer->WriteItem(Items[size_t(i)].get(), i);
        }
        return writer->GetBytes();
    }
    // Returns the lines without their CR LF. Empty lines inside the text are kept, but a CR LF at
    // the very end adds no empty line after it.
    static std::vector<UnicodeString> Lines(std::u16string_view AText)
    {
        std::vector<UnicodeString> lines;
        for (size_t start = 0; start < AText.size();) {
            // std::min turns npos into the text's length when no CR LF is left. For "a\r\nb" the
            // lines end at 1 and 4, and start goes 0, 3, 6, which is past the size and ends the
            // loop.
            const size_t end = std::min(AText.find(u"\r\n", start), AText.size());
            lines.emplace_back(AText.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    std::vector<TItemPtr> Items;
    AnsiString Orvopl, M3U;
    std::vector<UnicodeString> OrvoplLines, M3ULines;
};

const TPlaylistFormatsBench& Bench()
{
    // Built on the first call and shared by the four benchmarks. It is never deleted, so no
    // destructor runs for it at exit.
    static const TPlaylistFormatsBench* bench = new TPlaylistFormatsBench();
    return *bench;
}

void ReadThroughManager(const AnsiString& AData, const UnicodeString& AFileName)
{
    // The bytes are copied into a new TBytes on each call, and that copy is part of the measured
    // reading time.
    TBytesStream stream(TBytes(reinterpret_cast<const Byte*>(AData.data()),
                               reinterpret_cast<const Byte*>(AData.data()) + AData.size()));
    TComPtr<TBenchPlaylistCounter> counter(New<TBenchPlaylistCounter>());
    PlaylistFormats()->LoadFromStream(&stream, AFileName, counter.Get(), PlaylistLoadAll);
    // A load that drops entries would look fast, so a wrong count ends the program instead of
    // giving a time.
    if (counter->Items != EntryCount)
        std::abort();
}

// The least a reader does: the text's lines and "|" fields as views.
void SplitLinesAndFields(std::u16string_view AText)
{
    size_t fields = 0;
    for (size_t start = 0; start < AText.size();) {
        // Stops at the CR, and the step of two below also passes the LF. This holds only for text
        // whose lines end in CR LF.
        const size_t end = std::min(AText.find_first_of(u"\r\n", start), AText.size());
        const std::u16string_view line = AText.substr(start, end - start);
        for (size_t field = 0; field < line.size();) {
            // Without another bar the field runs to the end of the line. "a||b" gives "a", an
            // empty field and "b"; an empty line gives no field.
            const size_t bar = std::min(line.find(u'|', field), line.size());
            // Keeps the compiler from dropping views that nothing else reads.
            benchmark::DoNotOptimize(line.substr(field, bar - field));
            ++fields;
            field = bar + 1;
        }
        start = end + 2;
    }
    benchmark::DoNotOptimize(fields);
}

// The least a writer does: the lines joined with CR LF.
void JoinLines(const std::vector<UnicodeString>& ALines)
{
    // The text grows by appending, with no reserve, so its reallocations belong to the reference
    // time.
    UnicodeString text;
    for (const UnicodeString& line : ALines) {
        text += line;
        text += u"\r\n";
    }
    benchmark::DoNotOptimize(text.data());
}

void BM_V3OrvoplRead(benchmark::State& state)
{
    // This first use of Bench() may build all the entries, which happens before the measuring
    // starts.
    const AnsiString& data = Bench().Orvopl;
    const std::u16string_view text(reinterpret_cast<const char16_t*>(data.data() + 2), (data.size() - 2) / 2);
    MeasureBeside(
        state, Int64(data.size()), "vs_split", [&] { ReadThroughManager(data, OrvoplName); },
        [&] { SplitLinesAndFields(text); });
}

void BM_V3OrvoplWrite(benchmark::State& state)
{
    // The size argument is evaluated before MeasureBeside runs, so the fixture is ready before
    // either lambda is called.
    MeasureBeside(
        state, Int64(Bench().Orvopl.size()), "vs_join", [&] { benchmark::DoNotOptimize(Bench().Write(OrvoplName)); },
        [&] { JoinLines(Bench().OrvoplLines); });
}

void BM_V3M3URead(benchmark::State& state)
{
    const AnsiString& data = Bench().M3U;
    // Decoded once, outside both lambdas: the split side works on ready UTF-16 text, while our
    // side starts from the UTF-8 bytes.
    const UnicodeString text = DecodeUTF8(data);
    MeasureBeside(
        state, Int64(data.size()), "vs_split", [&] { ReadThroughManager(data, M3UName); },
        [&] { SplitLinesAndFields(text); });
}

void BM_V3M3UWrite(benchmark::State& state)
{
    // The joined lines stay UTF-16, so the reference holds no encoding to UTF-8, while Write
    // returns encoded bytes.
    MeasureBeside(
        state, Int64(Bench().M3U.size()), "vs_join", [&] { benchmark::DoNotOptimize(Bench().Write(M3UName)); },
        [&] { JoinLines(Bench().M3ULines); });
}

BENCHMARK(BM_V3OrvoplRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_V3OrvoplWrite)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_V3M3URead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_V3M3UWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
