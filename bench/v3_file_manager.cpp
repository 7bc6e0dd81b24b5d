// ORVO3SE's file manager over real files: AddObjects over a tree of 10,000
// files beside std::filesystem's recursive walk with the same filter, and
// warm FileGetInfo (cache hits) of 1,000 tagged files beside a plain stat
// of each. Counters are the reference's best time over ours (above 1 is
// faster).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/BestTime.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"
#include "version3/Services/Tags/QEM.Core.h"

namespace {

using namespace v3;
namespace fs = std::filesystem;

// The two benchmarks share one sample object, built on first use, which starts the units,
// registers a tag container and a format for "*.mp3;", and writes the files into a temporary
// folder. The tagged paths are kept in the library's string type and as bytes, so each side of a
// comparison gets its own form without converting inside the timing. The library's results are
// checked by success or by count and a failure aborts, so a ratio is not reported for incomplete
// work.
constexpr int TaggedFileCount = 1000;
constexpr int TreeFolders = 100;
constexpr int TreeFilesPerFolder = 100;

// "TAGS" and a title line.
class TBenchTagsContainer : public TQEMTagsContainer {
public:
    explicit TBenchTagsContainer(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
    {
        // Made once per container; Load only refills this tag.
        FTag = AddTag<TQEMTag>();
    }
    bool Load(TStream* AStream) override
    {
        char bytes[64] = {};
        const Int64 read = AStream->Read(bytes, sizeof bytes - 1);
        // At least one title byte must follow the signature. A file "TAGSTitle 7" gives read = 11,
        // the title "Title 7" and a TagSize of 11; the buffer keeps at most 63 bytes, so a title
        // is cut after 59.
        if (read < 5 || std::string_view(bytes, 4) != "TAGS")
            return false;
        FTag->SetTitle(Utf8ToString(std::string(bytes + 4, size_t(read - 4))));
        FTag->TagSize = Integer(read);
        return true;
    }

private:
    TQEMTag* FTag;
};

class TCountingReceiver : public TNUXInterfacedObject, public virtual IORVOFileManagerFilesReceiver {
    DECLARE_CLASS(TCountingReceiver, TNUXInterfacedObject)
public:
    // Only the number of calls matters here: the name and the interface are ignored and the bool
    // is left as the caller set it.
    void Add(const UnicodeString&, IUnknown*, bool&) override { ++Count; }
    int Count = 0;
};

} // namespace

IMPLEMENT_CLASS(TCountingReceiver, [](TClassBuilder<TCountingReceiver>& c) {
    c.Implements<IORVOFileManagerFilesReceiver>();
})

namespace {

struct TFileManagerSamples {
    std::string Folder;
    std::vector<UnicodeString> Tagged;
    std::vector<std::string> TaggedNative;
    UnicodeString Tree;
    // The manager is given this member's address, so it has to live as long as the registration
    // does.
    TQEMTagsContainerClass TagsClass{u"TBenchTags", nullptr, {tcaCanCheckByContent}, u"*.mp3;"};

    TFileManagerSamples()
    {
        StartUnits({&NUXThreadingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersUnit,
                    &ORVOCoreAdaptersImagesUnit, &QEMCoreUnit, &ORVOTagLibraryServiceUnit,
                    &ORVOFileManagerBridgeUnit, &ORVOFileManagerUnit});
        // Captures this, which holds because the samples are a static object that is not copied or
        // moved.
        TagsClass.Create = [this] { return new TBenchTagsContainer(&TagsClass); };
        TagsManager()->RegisterContainer(&TagsClass);
        FileManagerInstance()->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
        // Room for every tagged file at once; with a smaller capacity the warm pass would measure
        // repeated loads.
        FileManagerInstance()->Cache()->SetCapacity(TaggedFileCount);
        Folder = (fs::temp_directory_path() / "orvobenchv3fmXXXXXX").string();
        // mkdtemp replaces the six X in place, so from here on Folder holds the real name.
        if (!mkdtemp(Folder.data()))
            std::abort();
        fs::create_directory(Folder + "/tagged");
        for (int i = 0; i < TaggedFileCount; ++i) {
            TaggedNative.push_back(Folder + "/tagged/" + std::to_string(i) + ".mp3");
            // The temporary stream closes at the end of the statement, so the file is complete
            // before anything reads it.
            std::ofstream(TaggedNative.back()) << "TAGSTitle " << i;
            Tagged.push_back(Utf8ToString(TaggedNative.back()));
        }
        for (int d = 0; d < TreeFolders; ++d) {
            // Two levels, ten folders in each of ten parents: d = 37 goes to tree/7/37. With 100
            // files each, that makes the 10,000 that both sides must count.
            const std::string sub = Folder + "/tree/" + std::to_string(d % 10) + "/" + std::to_string(d);
            fs::create_directories(sub);
            for (int f = 0; f < TreeFilesPerFolder; ++f)
                std::ofstream(sub + "/" + std::to_string(f) + ".mp3");
        }
        Tree = Utf8ToString(Folder + "/tree");
    }
    ~TFileManagerSamples()
    {
        fs::remove_all(Folder);
        // Runs in the destructor's body, so TagsClass still exists while the units stop.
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
        benchmark::DoNotOptimize(record.Title().size());
    }
}

void BM_FileGetInfoWarm(benchmark::State& state)
{
    // Fills the cache, and builds the samples if nothing has used them yet, before any timing
    // starts.
    ReadAllInfo();
    const auto statTime = BestTime(
        [] {
            for (const std::string& file : FileManagerSamples().TaggedNative) {
                struct stat st {};
                benchmark::DoNotOptimize(stat(file.c_str(), &st));
            }
        },
        5);
    auto best = TBenchClock::duration::max();
    for (auto _ : state)
        best = std::min(best, BestTime(ReadAllInfo, 1));
    state.counters["vs_stat"] = double(statTime.count()) / double(best.count());
}

void BM_AddObjectsFolderTree(benchmark::State& state)
{
    TORVOFileManagerExpandAttributes attributes;
    attributes.Add(u"ScanForExts", u"*.mp3;");
    attributes.Add(u"Recursive", true);
    // Each run takes a new receiver, so its count starts at zero and must reach exactly 10,000.
    auto expand = [&] {
        TComPtr<TCountingReceiver> receiver(New<TCountingReceiver>());
        TNUXStringList list;
        list.Add(FileManagerSamples().Tree);
        FileManagerInstance()->AddObjects(&list, receiver.Get(), &attributes);
        if (receiver->Count != TreeFolders * TreeFilesPerFolder)
            std::abort();
    };
    const auto walk = BestTime(
        [] {
            int count = 0;
            // Adds 0 or 1 per entry, so the folders the walk passes through do not count.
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

BENCHMARK(BM_FileGetInfoWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddObjectsFolderTree)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
