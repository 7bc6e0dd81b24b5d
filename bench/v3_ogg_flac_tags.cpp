// The older generation's tag library over the Vorbis-comment family, on the
// encoders' files of the tests: reading all information of a FLAC file with
// a 300 KB cover, of an Ogg Vorbis and of an Opus file, each beside TagLib.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "bench/MediaBench.h"
#include "version3/Services/QEM.FileFormats.FLAC.h"
#include "version3/Services/QEM.FileFormats.OPUS.h"
#include "version3/Services/QEM.FileFormats.OggVorbis.h"

namespace {

std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(ORVO_MEDIA_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TSamples {
    std::string Folder, Flac, Ogg, Opus;
    v3::TQEMTagsManager Manager;

    TSamples()
    {
        Folder = (std::filesystem::temp_directory_path() / "orvobenchXXXXXX").string();
        if (!mkdtemp(Folder.data()))
            std::abort();
        for (const v3::TQEMTagsContainerClass* c : {&v3::TQEMTagsContainerFLAC::ContainerClass,
                                                    &v3::TQEMTagsContainerOggVorbis::ContainerClass,
                                                    &v3::TQEMTagsContainerOpus::ContainerClass})
            Manager.RegisterContainer(c);
        Flac = Write("cover.flac", ReadFixture("tone.flac"));
        Ogg = Write("tone.ogg", ReadFixture("tone.ogg"));
        Opus = Write("tone.opus", ReadFixture("tone.opus"));

        std::string cover = "\xFF\xD8\xFF\xE0";
        std::mt19937 random(7);
        while (cover.size() < 300000)
            cover += char(random());
        auto* art = New<v3::TKUBImageContainer>();
        TComPtr<v3::IKUBImageContainer> keep(static_cast<v3::IKUBImageContainer*>(art));
        art->GetData()->WriteBuffer(cover.data(), Int64(cover.size()));
        std::unique_ptr<v3::TQEMTagsContainer> container;
        if (!Manager.Find(Utf8ToString(Flac), container))
            std::abort();
        container->GetTagItem(0)->SetAlbumArt(art);
        if (!container->SaveChanges())
            std::abort();
    }
    ~TSamples() { std::filesystem::remove_all(Folder); }

    std::string Write(const char* name, const std::string& bytes)
    {
        const std::string path = Folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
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
