// The older generation's tag library over MP4 and ASF files made by an
// encoder (tests/data): reading all information of an M4A with a 300 KB
// cover and of a WMA, and a title edit of a 20 MB M4A that fits into its
// 'free' space; each beside TagLib doing the same in the same run.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "bench/MediaBench.h"
#include "version3/Services/QEM.FileFormats.M4A.h"
#include "version3/Services/QEM.FileFormats.WMA.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string BE32(Cardinal v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

struct TSamples {
    std::string Folder, Covered, Large, Wma;
    v3::TQEMTagsManager Manager;

    TSamples()
    {
        Folder = (std::filesystem::temp_directory_path() / "orvobenchXXXXXX").string();
        if (!mkdtemp(Folder.data()))
            std::abort();
        Manager.RegisterContainer(&v3::TQEMTagsContainerM4A::ClassInfo);
        Manager.RegisterContainer(&v3::TQEMTagsContainerWMA::ClassInfo);
        const std::string data = ORVO_MEDIA_DATA_DIR;
        Wma = Write("tagged.wma", ReadFile(data + "/tagged.wma"));

        const std::string m4a = ReadFile(data + "/chapters.m4a");
        Covered = Write("covered.m4a", m4a);
        std::string cover = "\xFF\xD8\xFF\xE0";
        std::mt19937 random(7);
        while (cover.size() < 300000)
            cover += char(random());
        auto* art = New<v3::TKUBImageContainer>();
        TComPtr<v3::IKUBImageContainer> keep(static_cast<v3::IKUBImageContainer*>(art));
        art->GetData()->WriteBuffer(cover.data(), Int64(cover.size()));
        Tag(Covered, [&](v3::TQEMTag* tag) { tag->SetAlbumArt(keep.Get()); });

        // The same file with 20 MB of audio: 'mdat' (in front of 'moov') grown.
        const size_t mdat = m4a.find("mdat") - 4;
        const size_t oldSize = Cardinal(Byte(m4a[mdat])) << 24 | Cardinal(Byte(m4a[mdat + 1])) << 16 |
                               Cardinal(Byte(m4a[mdat + 2])) << 8 | Byte(m4a[mdat + 3]);
        const size_t newSize = 20 << 20;
        Large = Write("large.m4a", m4a.substr(0, mdat) + BE32(Cardinal(newSize)) + "mdat" +
                                       m4a.substr(mdat + 8, oldSize - 8) + std::string(newSize - oldSize, '\x55') +
                                       m4a.substr(mdat + oldSize));
        // A first save leaves 'free' space that later edits fit into.
        Tag(Large, [](v3::TQEMTag* tag) { tag->SetTitle(u"One"); });
    }
    ~TSamples() { std::filesystem::remove_all(Folder); }

    std::string Write(const char* name, const std::string& bytes)
    {
        const std::string path = Folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void Tag(const std::string& file, const std::function<void(v3::TQEMTag*)>& edit)
    {
        std::unique_ptr<v3::TQEMTagsContainer> container;
        if (!Manager.Find(Utf8ToString(file), container))
            std::abort();
        edit(container->GetTagItem(0));
        if (!container->SaveChanges())
            std::abort();
    }
};

TSamples& Samples()
{
    static TSamples samples;
    return samples;
}

void ReadOurs(const std::string& file)
{
    std::unique_ptr<v3::TQEMTag> info;
    if (!Samples().Manager.GetInfo(Utf8ToString(file), info))
        std::abort();
    benchmark::DoNotOptimize(info->StreamInfo.Duration);
}

void SaveOurs(const std::string& file)
{
    Samples().Tag(file, [](v3::TQEMTag* tag) { tag->SetTitle(tag->Title() == u"One" ? u"Two" : u"One"); });
}

void BM_V3M4A_GetInfo_WithCover(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, Samples().Covered);
}

void BM_V3WMA_GetInfo(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, Samples().Wma);
}

void BM_V3M4A_SaveIntoFreeSpace_20MB(benchmark::State& state)
{
    MediaBenchMeasure(state, SaveOurs, MediaBenchSaveTagLib, Samples().Large);
}

} // namespace

BENCHMARK(BM_V3M4A_GetInfo_WithCover);
BENCHMARK(BM_V3WMA_GetInfo);
BENCHMARK(BM_V3M4A_SaveIntoFreeSpace_20MB);
