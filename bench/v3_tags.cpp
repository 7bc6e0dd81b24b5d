// The older generation's tag library over MP3 files made here: reading all
// information of a file with an ID3v2 tag holding a 300 KB cover and an
// ID3v1 tag; the stream information of a constant-bitrate file (probes) and
// of a Xing file; and an ID3v2 save that fits the old tag; each beside
// TagLib.
#include "bench/V3TagsBench.h"
#include "version3/Services/Tags/QEM.FileFormats.MP3.h"

namespace {

std::string Frame(Byte bitrateIndex)
{
    const Byte header[] = {0xFF, 0xFB, Byte(bitrateIndex << 4), 0x00};
    std::string frame(reinterpret_cast<const char*>(header), 4);
    frame.resize(size_t(v3::TMPEGFrames::FrameLength(v3::TMPEGFrames::DecodeHeader(header))), '\x55');
    return frame;
}

struct TSamples {
    TV3BenchFolder Folder;
    std::string Tagged, Cbr, Xing;
    v3::TQEMTagsManager Manager;

    TSamples()
    {
        Manager.RegisterContainer(&v3::TQEMTagsContainerMP3::ClassInfo);
        std::string audio;
        for (int i = 0; i < 3000; ++i)
            audio += Frame(9);
        Cbr = Folder.Write("cbr.mp3", audio);
        std::string xing = Frame(9);
        xing.replace(36, 16, "Xing" + V3BenchBE32(3) + V3BenchBE32(3001) + V3BenchBE32(Cardinal(audio.size() + xing.size())));
        Xing = Folder.Write("xing.mp3", xing + audio);

        const TComPtr<v3::IKUBImageContainer> art = V3BenchCover();
        v3::TQEMTagID3v1 id3v1;
        id3v1.SetTitle(u"Short title");
        v3::TQEMTagID3v2 id3v2;
        id3v2.SetTitle(u"A title of the track");
        id3v2.SetArtist(u"Artist");
        id3v2.SetAlbum(u"Album");
        id3v2.SetTrackGain(-6.5f);
        id3v2.SetAlbumArt(art.Get());
        Tagged = Folder.Write("tagged.mp3", id3v2.Build(0, true) + audio + id3v1.Build());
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
    std::unique_ptr<v3::TQEMTagsContainer> container;
    Samples().Manager.Find(Utf8ToString(file), container);
    auto* mp3 = static_cast<v3::TQEMTagsContainerMP3*>(container.get());
    mp3->ID3v2()->SetTitle(mp3->ID3v2()->Title() == u"One" ? u"Two" : u"One");
    if (!container->SaveChanges())
        std::abort();
}

void BM_V3GetInfo_TaggedWithCover(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, Samples().Tagged);
}

void BM_V3StreamInfo_ConstantBitrate(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, Samples().Cbr);
}

void BM_V3StreamInfo_Xing(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, Samples().Xing);
}

void BM_V3SaveID3v2InPlace(benchmark::State& state)
{
    MediaBenchMeasure(state, SaveOurs, MediaBenchSaveTagLib, Samples().Tagged);
}

} // namespace

BENCHMARK(BM_V3GetInfo_TaggedWithCover);
BENCHMARK(BM_V3StreamInfo_ConstantBitrate);
BENCHMARK(BM_V3StreamInfo_Xing);
BENCHMARK(BM_V3SaveID3v2InPlace);
