// Reading playlist files through the format manager from memory: an
// .orvopl4 file of 100,000 entries beside splitting the same text into
// lines and fields with string views (counter "vs_split", the share of the
// bare split in our time), and an XSPF of 10,000 tracks beside pugixml
// parsing the same text (counter "vs_pugixml": above 1 is faster) and beside
// a peer reader that parses with pugixml and makes the same records from its
// tree (counter "vs_pugixml_records"). Both times of a counter come from the
// same runs. The ...TenTimes cases set each read at ten times the entries
// beside it at one (counter "ten_vs_one"). Run with --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <string>

#include "Media/ORVO.FileManager.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.ORVOPL4.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.XSPF.h"
#include "bench/BestTime.h"
#include "bench/TenTimes.h"
#include "platform/rtl/NumberText.h"

namespace {

// Counts what it hears of, as a playlist's loader takes it.
class TBenchItemsCounter : public TInterfacedObject, public virtual IORVOPlaylistItemsReceiver {
    DECLARE_CLASS(TBenchItemsCounter, TInterfacedObject)
public:
    void OnGroup(const UnicodeString&, bool) override { ++Groups; }
    void OnItem(const UnicodeString&, IKUBFileInfo* AFileInfo, Integer) override
    {
        Items += AFileInfo ? 1 : 0;
    }
    Integer Groups = 0;
    Integer Items = 0;
};

} // namespace

IMPLEMENT_CLASS(TBenchItemsCounter, [](TClassBuilder<TBenchItemsCounter>& c) {
    c.Implements<IORVOPlaylistItemsReceiver>();
})

namespace {

std::string StreamBytes(TMemoryStream& AStream)
{
    return std::string(static_cast<const char*>(AStream.Memory()), size_t(AStream.Size()));
}

void StartPlaylistUnits()
{
    StartUnits({&ORVOFileManagerUnit, &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsCodecsORVOPL4Unit,
                &ORVOPlaylistsFormatsCodecsXSPFUnit});
}

// An .orvopl4 file of AEntries entries in albums of 12.
std::string MakePL4(Integer AEntries)
{
    StartPlaylistUnits();
    TMemoryStream stream;
    {
        TORVOPlaylistFormatWriterPtr writer(PlaylistWriterClass<TORVOPL4FormatWriter>()->CreateOnStream(&stream));
        writer->WriteSummary(TORVOPlaylistSummary());
        TKUBCustomFileInfo item;
        for (Integer i = 0; i < AEntries; ++i) {
            if (i % 12 == 0)
                writer->WriteGroup(u"/music/Artist " + IntToStr(i / 120) + u"/Album " + IntToStr(i / 12), true);
            item.SetFileName(u"/music/Artist " + IntToStr(i / 120) + u"/Album " + IntToStr(i / 12) + u"/" +
                             IntToStr(i % 12 + 1) + u" Title " + IntToStr(i) + u".flac");
            item.SetTitle(u"Title " + IntToStr(i));
            item.SetArtist(u"Artist " + IntToStr(i / 120));
            item.SetAlbum(u"Album " + IntToStr(i / 12));
            item.SetGenre(u"Rock");
            item.SetDate(u"2001");
            item.SetTrackNumber(IntToStr(i % 12 + 1));
            item.StreamInfo.BitRate = 900;
            item.StreamInfo.Channels = 2;
            item.StreamInfo.SampleRate = 44100;
            item.StreamInfo.Duration = Cardinal(180000 + i % 1000);
            item.SetFileSize(20000000 + i);
            writer->WriteItem(&item, i);
        }
    }
    return StreamBytes(stream);
}

// An XSPF of ATracks tracks.
std::string MakeXSPF(Integer ATracks)
{
    std::string xspf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n<title>Bench</title>\n<trackList>\n";
    for (Integer i = 0; i < ATracks; ++i) {
        const std::string n = std::to_string(i);
        xspf += "<track><location>file:///music/Artist%20" + std::to_string(i / 120) + "/Album%20" +
                std::to_string(i / 12) + "/" + n + "%20Title.flac</location><title>Title " + n +
                "</title><creator>Artist " + std::to_string(i / 120) + "</creator><album>Album " +
                std::to_string(i / 12) + "</album><trackNum>" + std::to_string(i % 12 + 1) +
                "</trackNum><duration>" + std::to_string(180000 + i) + "</duration></track>\n";
    }
    return xspf + "</trackList>\n</playlist>\n";
}

struct TPlaylistFilesBench {
    std::string PL4 = MakePL4(100000), XSPF = MakeXSPF(10000);
};

const TPlaylistFilesBench& Bench()
{
    static const TPlaylistFilesBench* bench = new TPlaylistFilesBench();
    return *bench;
}

// A memory stream of the bytes, made once: the split and pugixml read the
// same bytes where they are, so no side times a copy of its input.
TBytesStream StreamOf(const std::string& AData)
{
    return TBytesStream(
        TBytes(reinterpret_cast<const Byte*>(AData.data()), reinterpret_cast<const Byte*>(AData.data()) + AData.size()));
}

void ReadThroughManager(TBytesStream& AStream, std::u16string_view AExt, Integer AExpected)
{
    AStream.SetPosition(0);
    TComPtr<TBenchItemsCounter> counter(New<TBenchItemsCounter>());
    PlaylistFormatManager()->LoadItems(&AStream, AExt, counter.Get());
    if (counter->Items != AExpected)
        std::abort();
}

// The least any reader does: the text's lines and "|" fields as views.
void SplitLinesAndFields(const std::string& AData)
{
    const std::u16string_view text(reinterpret_cast<const char16_t*>(AData.data() + 2), (AData.size() - 2) / 2);
    size_t fields = 0;
    size_t position = 0;
    std::u16string_view line;
    while (NextPlaylistLine(text, position, line))
        for (size_t start = 0; start < line.size();) {
            const size_t end = std::min(line.find(u'|', start), line.size());
            benchmark::DoNotOptimize(line.substr(start, end - start));
            ++fields;
            start = end + 1;
        }
    benchmark::DoNotOptimize(fields);
}

void ParsePugixml(const std::string& AData)
{
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(AData.data(), AData.size()).status);
}

// The peer of our XSPF reader: pugixml's tree, then each track's record made
// through the record's own setters and told to the receiver, as the format
// manager tells a playlist's loader.
void ReadWithPugixml(const std::string& AData, Integer AExpected)
{
    pugi::xml_document document;
    document.load_buffer(AData.data(), AData.size());
    TComPtr<TBenchItemsCounter> counter(New<TBenchItemsCounter>());
    for (pugi::xml_node track : document.child("playlist").child("trackList").children("track")) {
        auto* info = new TKUBFileInfo();
        TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(info));
        for (pugi::xml_node field : track.children()) {
            const std::string_view name = field.name();
            const UnicodeString value = Utf8ToString(field.child_value());
            if (name == "location")
                info->SetFileName(value);
            else if (name == "title")
                info->SetFieldText(fiTitle, value);
            else if (name == "creator")
                info->SetFieldText(fiArtist, value);
            else if (name == "album")
                info->SetFieldText(fiAlbum, value);
            else if (name == "trackNum")
                info->SetTrackNumber(value);
            else if (name == "duration")
                info->StreamInfo.Duration = Cardinal(std::max<Int64>(StrToInt64Def(value, 0), 0));
        }
        counter->OnItem(info->FileName(), keeper.Get(), -1);
    }
    if (counter->Items != AExpected)
        std::abort();
}

void BM_PL4Read(benchmark::State& state)
{
    const std::string& data = Bench().PL4;
    TBytesStream stream = StreamOf(data);
    MeasureBeside(
        state, Int64(data.size()), "vs_split", [&] { ReadThroughManager(stream, u".orvopl4", 100000); },
        [&] { SplitLinesAndFields(data); });
}

// Two references timed alternately with ours: the parse alone and the peer.
void BM_XSPFRead(benchmark::State& state)
{
    const std::string& data = Bench().XSPF;
    TBytesStream stream = StreamOf(data);
    TBenchClock::duration ours = TBenchClock::duration::max(), parse = ours, peer = ours;
    for (auto _ : state) {
        parse = std::min(parse, BestTime([&] { ParsePugixml(data); }, 1));
        peer = std::min(peer, BestTime([&] { ReadWithPugixml(data, 10000); }, 1));
        const TBenchClock::duration run = BestTime([&] { ReadThroughManager(stream, u".xspf", 10000); }, 1);
        ours = std::min(ours, run);
        state.SetIterationTime(std::chrono::duration<double>(run).count());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
    state.counters["vs_pugixml"] = double(parse.count()) / double(ours.count());
    state.counters["vs_pugixml_records"] = double(peer.count()) / double(ours.count());
}

// The reads at one tenth of the benchmark's .orvopl4 beside it, and at the
// benchmark's XSPF beside ten times its tracks.
void BM_PL4ReadTenTimes(benchmark::State& state)
{
    static const std::string tenth = MakePL4(10000);
    TBytesStream one = StreamOf(tenth), ten = StreamOf(Bench().PL4);
    MeasureTenTimes(
        state, [&] { ReadThroughManager(one, u".orvopl4", 10000); },
        [&] { ReadThroughManager(ten, u".orvopl4", 100000); });
}

void BM_XSPFReadTenTimes(benchmark::State& state)
{
    static const std::string tenTimes = MakeXSPF(100000);
    TBytesStream one = StreamOf(Bench().XSPF), ten = StreamOf(tenTimes);
    MeasureTenTimes(
        state, [&] { ReadThroughManager(one, u".xspf", 10000); }, [&] { ReadThroughManager(ten, u".xspf", 100000); });
}

BENCHMARK(BM_PL4Read)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XSPFRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PL4ReadTenTimes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XSPFReadTenTimes)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
