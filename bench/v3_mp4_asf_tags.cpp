// The older generation's tag library over MP4 and ASF files made by an
// encoder (tests/data): reading all information of an M4A with a 300 KB
// cover and of a WMA, and a title edit of a 20 MB M4A that fits into its
// 'free' space; each beside TagLib doing the same in the same run.
#include "bench/V3TagsBench.h"
#include "version3/Services/Tags/QEM.FileFormats.M4A.h"
#include "version3/Services/Tags/QEM.FileFormats.WMA.h"

namespace {

struct TSamples {
    TV3BenchFolder Folder;
    std::string Covered, Large, Wma;
    v3::TQEMTagsManager Manager;

    TSamples()
    {
        Manager.RegisterContainer(&v3::TQEMTagsContainerM4A::ClassInfo);
        Manager.RegisterContainer(&v3::TQEMTagsContainerWMA::ClassInfo);
        Wma = Folder.Write("tagged.wma", V3BenchMediaFile("tagged.wma"));

        const std::string m4a = V3BenchMediaFile("chapters.m4a");
        Covered = Folder.Write("covered.m4a", m4a);
        const TComPtr<v3::IKUBImageContainer> art = V3BenchCover();
        Tag(Covered, [&](v3::TQEMTag* tag) { tag->SetAlbumArt(art.Get()); });

        // The same file with 20 MB of audio: 'mdat' (in front of 'moov') grown.
        const size_t mdat = m4a.find("mdat") - 4;
        const size_t oldSize = Cardinal(Byte(m4a[mdat])) << 24 | Cardinal(Byte(m4a[mdat + 1])) << 16 |
                               Cardinal(Byte(m4a[mdat + 2])) << 8 | Byte(m4a[mdat + 3]);
        const size_t newSize = 20 << 20;
        Large = Folder.Write("large.m4a", m4a.substr(0, mdat) + V3BenchBE32(Cardinal(newSize)) + "mdat" +
                                       m4a.substr(mdat + 8, oldSize - 8) + std::string(newSize - oldSize, '\x55') +
                                       m4a.substr(mdat + oldSize));
        // A first save leaves 'free' space that later edits fit into.
        Tag(Large, [](v3::TQEMTag* tag) { tag->SetTitle(u"One"); });
    }
    void Tag(const std::string& file, const std::function<void(v3::TQEMTag*)>& edit)
    {
        V3BenchEditTag(Manager, file, edit);
    }
};

TSamples& Samples()
{
    static TSamples samples;
    return samples;
}

void ReadOurs(const std::string& file) { V3BenchReadOurs(Samples().Manager, file); }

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
