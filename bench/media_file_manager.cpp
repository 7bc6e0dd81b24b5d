// The file manager over real files: FileGetInfo of 1,000 tagged local files
// cold (tags parsed) beside TagLib's FileRef of each, and warm (cache hits)
// beside a plain stat of each; the folder expander over a tree of 10,000
// files beside std::filesystem's recursive walk. Counters are the
// reference's best time over ours (above 1 is faster).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <taglib/fileref.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Media/ORVO.FileManager.h"
#include "Media/QEM.Core.h"
#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.Tags.APEv2.h"
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "bench/BestTime.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder is built once and read by all three benchmarks: copies of one tagged MP3 in a
// flat folder, and empty files spread over a nested tree. The object that builds it also starts
// the units and registers the audio format, so each benchmark touches it before using the file
// manager. The cold and warm runs share one reading pass and differ in whether the cache was
// emptied before it. A failed read or a wrong file count aborts the process, so no time comes from
// incomplete work.
constexpr int TaggedFileCount = 1000;
constexpr int TreeFolders = 100;
constexpr int TreeFilesPerFolder = 100;

class TCountingReceiver : public TComObject<IORVOFileManagerFilesReceiver> {
public:
    // Counts and ignores its arguments, so that the receiver adds next to nothing to the
    // expander's time.
    void ReceiveFile(const UnicodeString&, IUnknown*, bool&) override { ++Count; }
    int Count = 0;
};

struct TFileManagerSamples {
    std::string Folder;
    std::vector<UnicodeString> Tagged;
    // The same paths as Tagged in the form TagLib and stat take, converted beforehand so that no
    // timed loop pays for it.
    std::vector<std::string> TaggedNative;
    UnicodeString Tree;

    TFileManagerSamples()
    {
        StartUnits({&QEMCoreUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMTagsAPEv2Unit, &QEMFileFormatsMP3Unit,
                    &ORVOFileManagerUnit});
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3;", ffcAudio);
        // Room for every tagged file: with less, a full pass would evict its own entries and the
        // warm run would parse again.
        FileManagerInstance()->FileInfoCache()->SetCapacity(TaggedFileCount);
        Folder = (fs::temp_directory_path() / "orvobenchfmXXXXXX").string();
        // mkdtemp replaces the X's in place, so Folder holds the real name from here on.
        if (!mkdtemp(Folder.data()))
            std::abort();
        fs::create_directory(Folder + "/tagged");
        for (int i = 0; i < TaggedFileCount; ++i) {
            TaggedNative.push_back(Folder + "/tagged/" + std::to_string(i) + ".mp3");
            fs::copy_file(ORVO_MEDIA_DATA "/v24.mp3", TaggedNative.back());
            Tagged.push_back(Utf8ToString(TaggedNative.back()));
        }
        for (int d = 0; d < TreeFolders; ++d) {
            // Ten top folders hold ten subfolders each: number 37 becomes tree/7/37. No file lies
            // directly in the tree's root, so only a recursive scan finds them.
            const std::string sub = Folder + "/tree/" + std::to_string(d % 10) + "/" + std::to_string(d);
            fs::create_directories(sub);
            for (int f = 0; f < TreeFilesPerFolder; ++f)
                std::ofstream(sub + "/" + std::to_string(f) + ".mp3");
        }
        Tree = Utf8ToString(Folder + "/tree");
    }
    // The samples are a function-local static, so this runs at normal process exit.
    ~TFileManagerSamples()
    {
        fs::remove_all(Folder);
        StopUnits();
    }
};

TFileManagerSamples& FileManagerSamples()
{
    static TFileManagerSamples samples;
    return samples;
}

void ReadAllInfo()
{
    for (const UnicodeString& file : FileManagerSamples().Tagged) {
        TKUBFileInfo record;
        if (!FileManagerInstance()->FileGetInfo(file, &record))
            std::abort();
        benchmark::DoNotOptimize(record.StreamInfo.Duration);
    }
}

void ForgetCache()
{
    TORVOFileInfoCache* cache = FileManagerInstance()->FileInfoCache();
    // The cold rounds rely on this cut evicting the other entries, which leaves at most one of the
    // 1,000 files to be a hit.
    cache->SetCapacity(1);
    cache->SetCapacity(TaggedFileCount);
}

void BM_FileGetInfoCold(benchmark::State& state)
{
    const auto taglib = BestTime(
        [] {
            for (const std::string& file : FileManagerSamples().TaggedNative) {
                // The flag true asks for the audio properties along with the tags, to match the
                // duration read on our side.
                TagLib::FileRef ref(file.c_str(), true, TagLib::AudioProperties::Average);
                benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
            }
        },
        3);
    auto best = TBenchClock::duration::max();
    for (auto _ : state) {
        // Outside BestTime, so emptying the cache counts in the benchmark's own time but not in
        // vs_taglib.
        ForgetCache();
        best = std::min(best, BestTime(ReadAllInfo, 1));
    }
    state.counters["vs_taglib"] = double(taglib.count()) / double(best.count());
}

void BM_FileGetInfoWarm(benchmark::State& state)
{
    // Fills the cache before anything is timed; otherwise the first round would parse tags.
    ReadAllInfo();
    auto statAll = [] {
        for (const std::string& file : FileManagerSamples().TaggedNative) {
            struct stat st {};
            benchmark::DoNotOptimize(stat(file.c_str(), &st));
        }
    };
    // The rounds of both alternate, so a change of the machine's load meets both.
    MeasureBeside(state, 0, "vs_stat", ReadAllInfo, statAll);
}

void BM_ExpandFolderTree(benchmark::State& state)
{
    TORVOFileManagerExpandAttributes attributes;
    attributes.Add(u"ScanForExts", u"*.mp3;");
    attributes.Add(u"Recursive", true);
    auto expand = [&] {
        // A new receiver for each round starts at 0, so the check below expects exactly 100 * 100
        // = 10,000 files.
        TComPtr<TCountingReceiver> receiver = MakeCom<TCountingReceiver>();
        TNUXStringList list;
        list.Add(FileManagerSamples().Tree);
        FileManagerInstance()->AddObjects(&list, receiver.Get(), &attributes);
        if (receiver->Count != TreeFolders * TreeFilesPerFolder)
            std::abort();
    };
    const auto walk = BestTime(
        [] {
            int count = 0;
            // The condition adds 1 for a matching file and 0 for a folder.
            for (const auto& entry : fs::recursive_directory_iterator(FileManagerSamples().Folder + "/tree"))
                count += entry.is_regular_file() && entry.path().extension() == ".mp3";
            if (count != TreeFolders * TreeFilesPerFolder)
                std::abort();
        },
        3);
    auto best = TBenchClock::duration::max();
    for (auto _ : state)
        best = std::min(best, BestTime(expand, 1));
    state.counters["vs_filesystem"] = double(walk.count()) / double(best.count());
}

} // namespace

// Three iterations equal the three TagLib runs, so both bests are picked from the same number of
// rounds. The folder tree benchmark is paired with its walk in the same way.
BENCHMARK(BM_FileGetInfoCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileGetInfoWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExpandFolderTree)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
