// The older generation's tag library over the Vorbis-comment family, on the
// encoders' files of the tests: reading all information of a FLAC file with
// a 300 KB cover, of an Ogg Vorbis and of an Opus file, each beside TagLib.
#include "bench/V3TagsBench.h"
#include "version3/Services/Tags/QEM.FileFormats.FLAC.h"
#include "version3/Services/Tags/QEM.FileFormats.OPUS.h"
#include "version3/Services/Tags/QEM.FileFormats.OggVorbis.h"

namespace {

struct TSamples {
    TV3BenchFolder Folder;
    std::string Flac, Ogg, Opus;
    v3::TQEMTagsManager Manager;

    TSamples()
    {
        for (const v3::TQEMTagsContainerClass* c : {&v3::TQEMTagsContainerFLAC::ContainerClass,
                                                    &v3::TQEMTagsContainerOggVorbis::ContainerClass,
                                                    &v3::TQEMTagsContainerOpus::ContainerClass})
            Manager.RegisterContainer(c);
        Flac = Folder.Write("cover.flac", V3BenchMediaFile("tone.flac"));
        Ogg = Folder.Write("tone.ogg", V3BenchMediaFile("tone.ogg"));
        Opus = Folder.Write("tone.opus", V3BenchMediaFile("tone.opus"));
        const TComPtr<v3::IKUBImageContainer> art = V3BenchCover();
        V3BenchEditTag(Manager, Flac, [&](v3::TQEMTag* tag) { tag->SetAlbumArt(art.Get()); });
    }
};

TSamples& Samples()
{
    static TSamples samples;
    return samples;
}

void ReadOurs(const std::string& file) { V3BenchReadOurs(Samples().Manager, file); }

void BM_V3GetInfo_FlacWithCover(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, Samples().Flac);
}

void BM_V3GetInfo_OggVorbis(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, Samples().Ogg);
}

void BM_V3GetInfo_Opus(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, Samples().Opus);
}

} // namespace

BENCHMARK(BM_V3GetInfo_FlacWithCover);
BENCHMARK(BM_V3GetInfo_OggVorbis);
BENCHMARK(BM_V3GetInfo_Opus);
