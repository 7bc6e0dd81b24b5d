// The tag library over MP4 and ASF files made by an encoder (tests/data):
// reading all information of an M4A with a 300 KB cover and of a WMA, and a
// title edit of a 20 MB M4A that fits into its 'free' space. Each is timed
// beside TagLib doing the same on the same file in the same run.
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "Media/QEM.FileFormats.M4A.h"
#include "Media/QEM.FileFormats.WMA.h"
#include "bench/MediaBench.h"

namespace {

std::string MP4BenchRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TMP4BenchSamples {
    std::string Folder, Covered, Large, Wma;
    TQEMTagsManager Manager;

    TMP4BenchSamples()
    {
        Folder = (std::filesystem::temp_directory_path() / "orvobenchXXXXXX").string();
        if (!mkdtemp(Folder.data()))
            std::abort();
        Manager.RegisterContainer(&TQEMTagsContainerM4A::ContainerClass);
        Manager.RegisterContainer(&TQEMTagsContainerWMA::ContainerClass);
        const std::string data = ORVO_MEDIA_DATA_DIR;
        Wma = Write("tagged.wma", MP4BenchRead(data + "/tagged.wma"));

        const std::string m4a = MP4BenchRead(data + "/chapters.m4a");
        Covered = Write("covered.m4a", m4a);
        std::string cover = "\xFF\xD8\xFF\xE0";
        std::mt19937 random(7);
        while (cover.size() < 300000)
            cover += char(random());
        TBytesStream coverStream(TBytes(cover.begin(), cover.end()));
        TComPtr<IKUBImageContainer> art(New<TKUBImageContainer>(&coverStream));
        Tag(Covered, [&](TQEMTag* tag) { tag->SetAlbumArt(art.Get()); });

        // The same file with 20 MB of audio: 'mdat' (in front of 'moov') grown.
        const size_t mdat = m4a.find("mdat") - 4;
        const size_t oldSize = Cardinal(Byte(m4a[mdat])) << 24 | Cardinal(Byte(m4a[mdat + 1])) << 16 |
                               Cardinal(Byte(m4a[mdat + 2])) << 8 | Byte(m4a[mdat + 3]);
        const size_t newSize = 20 << 20;
        std::string large = m4a.substr(0, mdat);
        MP4PutBE32(large, static_cast<Cardinal>(newSize));
        large += "mdat" + m4a.substr(mdat + 8, oldSize - 8) + std::string(newSize - oldSize, '\x55');
        large += m4a.substr(mdat + oldSize);
        Large = Write("large.m4a", large);
        // A first save leaves 'free' space that later edits fit into.
        Tag(Large, [](TQEMTag* tag) { tag->SetTitle(u"One"); });
    }
    ~TMP4BenchSamples() { std::filesystem::remove_all(Folder); }

    std::string Write(const char* name, const std::string& bytes)
    {
        const std::string path = Folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void Tag(const std::string& file, const std::function<void(TQEMTag*)>& edit)
    {
        std::unique_ptr<TQEMTagsContainer> container;
        if (!Manager.Find(Utf8ToString(file), container))
            std::abort();
        edit(container->GetTagItem(0));
        if (!container->SaveChanges())
            std::abort();
    }
};

TMP4BenchSamples& MP4BenchSamples()
{
    static TMP4BenchSamples samples;
    return samples;
}

void MP4BenchReadOurs(const std::string& file) { MediaBenchReadOurs(MP4BenchSamples().Manager, file); }

void MP4BenchSaveOurs(const std::string& file)
{
    MP4BenchSamples().Tag(file, [](TQEMTag* tag) { tag->SetTitle(tag->Title() == u"One" ? u"Two" : u"One"); });
}

void BM_M4A_GetInfo_WithCover(benchmark::State& state)
{
    MediaBenchMeasure(state, MP4BenchReadOurs, MediaBenchReadTagLib, MP4BenchSamples().Covered);
}

void BM_WMA_GetInfo(benchmark::State& state)
{
    MediaBenchMeasure(state, MP4BenchReadOurs, MediaBenchReadTagLib, MP4BenchSamples().Wma);
}

void BM_M4A_SaveIntoFreeSpace_20MB(benchmark::State& state)
{
    MediaBenchMeasure(state, MP4BenchSaveOurs, MediaBenchSaveTagLib, MP4BenchSamples().Large);
}

} // namespace

BENCHMARK(BM_M4A_GetInfo_WithCover);
BENCHMARK(BM_WMA_GetInfo);
BENCHMARK(BM_M4A_SaveIntoFreeSpace_20MB);
