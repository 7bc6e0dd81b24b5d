// The tag library over the Vorbis-comment and RIFF families, on files made
// by encoders (the test fixtures): reading all information of a FLAC file
// with a 300 KB cover, of an Ogg Vorbis, an Opus and a WAV file, and
// rewriting the comments of a 20 MB Ogg Vorbis file; each beside TagLib.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "Common/Common.Bytes.h"
#include "Media/QEM.FileFormats.FLAC.h"
#include "Media/QEM.FileFormats.OPUS.h"
#include "Media/QEM.FileFormats.WAV.h"
#include "bench/MediaBench.h"

namespace {

// A fixture that cannot be opened comes back as an empty string, because the stream iterator then
// equals the end iterator at once; nothing is reported here.
std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(ORVO_MEDIA_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixture's audio pages repeated up to about ASize bytes, renumbered,
// with the last one flagged.
std::string RepeatedOgg(const std::string& AOgg, size_t ASize)
{
    std::vector<std::pair<TKUBOggPage, std::string>> pages;
    TBytesStream stream(TBytes(AOgg.begin(), AOgg.end()));
    TKUBOggStream ogg(&stream);
    while (ogg.ReadNextPage(false, true))
        pages.emplace_back(ogg.Page(), ogg.PageData());
    std::string out;
    // The first two pages are taken as the stream's headers and written once, unchanged.
    // Everything from page 2 on counts as audio, so the fixture's headers must fill exactly two
    // pages.
    for (size_t i = 0; i < 2; ++i)
        out += pages[i].first.Bytes(pages[i].second);
    // The headers keep numbers 0 and 1, so the repeated pages go on from 2. The count runs on
    // across rounds, because Ogg readers take a gap or a repeat in the page numbers as lost data.
    Cardinal index = 2;
    Int64 granule = 0;
    // The size is tested only between rounds and each round adds all audio pages, so the result
    // can exceed ASize by nearly one round.
    while (out.size() < ASize)
        for (size_t i = 2; i < pages.size(); ++i) {
            // A copy is changed, since the stored page serves again in the next round.
            TKUBOggPage page = pages[i].first;
            page.Header.Index = index++;
            page.Header.TypeFlag = out.size() >= ASize && i + 1 == pages.size() ? 4 : 0;
            // Each page advances the position by a fixed 8000 samples, whatever it really holds:
            // the first audio page ends at 8000, the second at 16000. The positions rise steadily,
            // but the length they give is nominal.
            granule += 8000;
            page.Header.AbsolutePosition = granule;
            out += page.Bytes(pages[i].second);
        }
    return out;
}

// Works on scratch copies because SaveOurs and the cover setup rewrite files; the fixtures
// themselves stay untouched.
struct TLosslessSamples {
    std::string Folder, Flac, Ogg, Opus, Wav, LongOgg;
    TQEMTagsManager Manager;

    TLosslessSamples()
    {
        // mkdtemp replaces the six X's in place, so Folder holds the real path only after the
        // call.
        Folder = (std::filesystem::temp_directory_path() / "orvobenchXXXXXX").string();
        if (!mkdtemp(Folder.data()))
            std::abort();
        // Registration has to come before the first Find, which the cover setup further down
        // already needs.
        for (const TQEMTagsContainerClass* c : {&TQEMTagsContainerFLAC::ContainerClass,
                                                &TQEMTagsContainerOggVorbis::ContainerClass,
                                                &TQEMTagsContainerOpus::ContainerClass,
                                                &TQEMTagsContainerWave::ContainerClass})
            Manager.RegisterContainer(c);
        Flac = Write("cover.flac", ReadFixture("tone.flac"));
        Ogg = Write("tone.ogg", ReadFixture("tone.ogg"));
        Opus = Write("tone.opus", ReadFixture("tone.opus"));
        Wav = Write("tone.wav", ReadFixture("info-list.wav"));
        LongOgg = Write("long.ogg", RepeatedOgg(ReadFixture("tone.ogg"), 20 << 20));

        // Four fixed lead bytes, then noise cut to the low 8 bits of each random number. The fixed
        // seed gives the same 300000 bytes in every run.
        std::string cover = "\xFF\xD8\xFF\xE0";
        std::mt19937 random(7);
        while (cover.size() < 300000)
            cover += char(random());
        TBytesStream coverStream(TBytes(cover.begin(), cover.end()));
        std::unique_ptr<TQEMTagsContainer> container;
        // The cover goes in through this library before any timing, so both sides later read a
        // file that it wrote.
        if (!Manager.Find(Utf8ToString(Flac), container))
            std::abort();
        container->GetTagItem(0)->SetAlbumArt(TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&coverStream)).Get());
        if (!container->SaveChanges())
            std::abort();
    }
    ~TLosslessSamples() { std::filesystem::remove_all(Folder); }

    std::string Write(const char* name, const std::string& bytes)
    {
        const std::string path = Folder + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TLosslessSamples& LosslessSamples()
{
    // Built on the first call. The benchmarks pass a path from here as an argument, so the whole
    // setup is over before MediaBenchMeasure starts.
    static TLosslessSamples samples;
    return samples;
}

void ReadOurs(const std::string& file)
{
    MediaBenchReadOurs(LosslessSamples().Manager, file);
}

void SaveOurs(const std::string& file)
{
    std::unique_ptr<TQEMTagsContainer> container;
    LosslessSamples().Manager.Find(Utf8ToString(file), container);
    TQEMTag* tag = container->GetTagItem(0);
    // The title flips on every save, so there is always a real change to write. Both titles have
    // three letters, so after the first save the comment data keeps its size.
    tag->SetTitle(tag->Title() == u"One" ? u"Two" : u"One");
    if (!container->SaveChanges())
        std::abort();
}

void BM_GetInfo_FlacWithCover(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, LosslessSamples().Flac);
}

void BM_GetInfo_OggVorbis(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, LosslessSamples().Ogg);
}

void BM_GetInfo_Opus(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, LosslessSamples().Opus);
}

void BM_GetInfo_Wav(benchmark::State& state)
{
    MediaBenchMeasure(state, ReadOurs, MediaBenchReadTagLib, LosslessSamples().Wav);
}

void BM_SaveComments_OggVorbis20MB(benchmark::State& state)
{
    MediaBenchMeasure(state, SaveOurs, MediaBenchSaveTagLib, LosslessSamples().LongOgg);
}

} // namespace

BENCHMARK(BM_GetInfo_FlacWithCover);
BENCHMARK(BM_GetInfo_OggVorbis);
BENCHMARK(BM_GetInfo_Opus);
BENCHMARK(BM_GetInfo_Wav);
// The count is fixed, since the library would otherwise choose its own number of these 20 MB
// rewrites.
BENCHMARK(BM_SaveComments_OggVorbis20MB)->Iterations(8);
