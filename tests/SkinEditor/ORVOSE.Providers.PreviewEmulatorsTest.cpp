// The preview's album-art manager, waveform calculator, file library and
// built-in oscilloscope, and the visual provider that plays recorded frames.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "SkinEditor/ORVOSE.Providers.Emulators.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"
#include "tools/preview-resources/PreviewResources.h"
#include "platform/rtl/StringUtils.h"

namespace {
// Keeps what the manager answers.
class TTestAlbumArtReceiver : public TComObject<IORVOAlbumArtReceiver> {
public:
    // The pointers are stored without adding a reference, so they are good only as long as
    // somebody else holds the objects. Image and Container are overwritten by each call, while
    // Calls adds up over the receiver's life.
    void ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AContainer) override
    {
        ++Calls;
        Image = AImage;
        Container = AContainer;
    }
    Integer Calls = 0;
    IORVOImage* Image = nullptr;
    IORVOImageContainer* Container = nullptr;
};

class ORVOSEPreviewEmulatorsTest : public PYXProvidersTest {
protected:
    // The playing flag and the default cover are not members of the fixture and would outlast the
    // test. Resetting them lets the next test begin stopped and without a cover.
    void TearDown() override
    {
        ORVOSESetDemoPlayingFlag(false);
        ORVOSEReleaseDefaultCoverImage();
        PYXProvidersTest::TearDown();
    }
};

// A frame whose left channel holds the one sample throughout.
TORVOVisualData FlatFrame(Single ASample)
{
    // The braces zero the other fields, so the second channel, the peaks and Reserved are all 0.
    TORVOVisualData data{};
    for (Single& sample : data.Waveform[0])
        sample = ASample;
    return data;
}

// Reads the four bytes of a colour as one number, alpha in the top byte. Rows follow each other
// without a gap: with a width of 64, the point (32, 30) is entry 30 * 64 + 32 = 1952. The
// coordinates are not checked, so they must lie inside the layer.
Cardinal Pixel(TNUXAlphaLayer* ALayer, Integer X, Integer Y)
{
    Cardinal value;
    std::memcpy(&value, &ALayer->Colors()[Y * ALayer->Width() + X], 4);
    return value;
}
} // namespace

TEST_F(ORVOSEPreviewEmulatorsTest, AlbumArtIsTheDefaultCoverOnlyWhileTheDemoPlays)
{
    TComPtr<TORVOSEAlbumArtManagerEmulator> manager = MakeCom<TORVOSEAlbumArtManagerEmulator>();
    TComPtr<TTestAlbumArtReceiver> receiver = MakeCom<TTestAlbumArtReceiver>();
    EXPECT_EQ(manager->RequestAlbumArtForFileInfo(nullptr, receiver.Get(), nullptr), 0);
    EXPECT_EQ(receiver->Calls, 1) << "answered before the request returns";
    EXPECT_EQ(receiver->Container, nullptr) << "stopped: no cover";

    ORVOSESetDemoPlayingFlag(true);
    manager->RequestAlbumArt(u"/any.mp3", nullptr, 0, nullptr, receiver.Get());
    ASSERT_NE(receiver->Container, nullptr);
    EXPECT_EQ(receiver->Image, nullptr);
    IORVOImageContainer* first = receiver->Container;
    manager->RequestAlbumArtForFileInfo(nullptr, receiver.Get(), nullptr);
    EXPECT_EQ(receiver->Container, first) << "the same container every time";
    TSize size{};
    Integer format = 0;
    ASSERT_EQ(first->GetInfo(&size, &format), S_OK);
    EXPECT_EQ(size.cx, 256);
    EXPECT_EQ(size.cy, 256);
    // No request is pending here, since each was answered before it returned; a cancel must still
    // be accepted. Users of GetOptions have to cope with null.
    manager->CancelRequest(0, nullptr);
    EXPECT_EQ(manager->GetOptions(), nullptr);
}

TEST_F(ORVOSEPreviewEmulatorsTest, WaveformPeaksAreRandomOnEveryThread)
{
    TComPtr<TORVOSEWaveformProvider> provider = MakeCom<TORVOSEWaveformProvider>();
    std::vector<TPYXWaveformPeaks> results(4);
    std::vector<std::thread> workers;
    // The vector has its full size before the first thread starts and is not resized afterwards,
    // so the references held by the threads stay valid. Each thread writes its own element, and
    // the results are read only after all have been joined.
    for (TPYXWaveformPeaks& peaks : results)
        workers.emplace_back([&] { EXPECT_EQ(provider->Calculate(nullptr, nullptr, peaks.data(), Integer(peaks.size())), S_OK); });
    for (std::thread& worker : workers)
        worker.join();
    for (const TPYXWaveformPeaks& peaks : results) {
        std::set<Word> values;
        for (const TORVOWaveformPeakInfo& peak : peaks) {
            // 65535 is outside the range of both peaks. The set below collects MaxPositive alone,
            // so the check for variety says nothing about MaxNegative.
            EXPECT_LE(peak.MaxNegative, 65534);
            EXPECT_LE(peak.MaxPositive, 65534);
            values.insert(peak.MaxPositive);
        }
        EXPECT_GT(values.size(), 1000u) << "random, not constant";
    }
}

TEST_F(ORVOSEPreviewEmulatorsTest, EveryFileHasTheAutomaticMarkAndEightyPlays)
{
    TComPtr<TORVOSEFileLibraryEmulator> library = MakeCom<TORVOSEFileLibraryEmulator>();
    // A local path, an empty name and a URL get the same answers: the emulator does not need the
    // file to exist.
    for (const char16_t* name : {u"/music/a.mp3", u"", u"http://host/stream"}) {
        TORVOFileMark mark;
        ASSERT_TRUE(library->FileGetMark(name, mark));
        EXPECT_FLOAT_EQ(mark.Value, 4.5f);
        EXPECT_TRUE(mark.ValueIsAutoSet);
        TORVOFileStatistics stats;
        ASSERT_TRUE(library->FileGetStats(name, stats));
        EXPECT_EQ(stats.PlayCount, 80u);
        EXPECT_EQ(stats.Mark, 0u);
    }
    EXPECT_FALSE(library->FileGetInfo(u"/music/a.mp3", nullptr));
}

// One point per pixel column, at the last sample of the column; the amplitude
// is scaled by the middle over 255.
TEST_F(ORVOSEPreviewEmulatorsTest, TheScopeDrawsOneSegmentPerColumnAtTheColumnsLastSample)
{
    signed char wave[512];
    for (Integer i = 0; i < 512; ++i)
        wave[i] = static_cast<signed char>(i % 2 ? 127 : -127);
    const std::vector<TPoint> wide = TORVOSEVisualPlugin::ScopePoints(wave, 512, 100);
    ASSERT_EQ(wide.size(), 512u);
    // Sample i lies at x = (i + 1) * width / 512, so at width 512 sample 0 is at x = 1. MulDiv
    // rounds to the nearest: -127 * 50 / 255 = -24.9 becomes -25, which puts the point at y = 25,
    // and +127 gives 75.
    EXPECT_EQ(wide[0], (TPoint{1, 50 + MulDiv(-127, 50, 255)}));
    EXPECT_EQ(wide[1], (TPoint{2, 75}));

    // The odd height 101 has the same middle as 100, namely 50. Even samples are -127, so wave[4]
    // puts column 0 at y = 25.
    const std::vector<TPoint> narrow = TORVOSEVisualPlugin::ScopePoints(wave, 100, 101);
    ASSERT_EQ(narrow.size(), 100u) << "several samples share a column";
    for (size_t i = 0; i < narrow.size(); ++i)
        EXPECT_EQ(narrow[i].X, Integer(i));
    // 5.12 samples a column: column 0 ends with sample 4 (x = 0.977; the next is 1.17).
    EXPECT_EQ(narrow[0].Y, 50 + MulDiv(wave[4], 50, 255));
    EXPECT_TRUE(TORVOSEVisualPlugin::ScopePoints(wave, 0, 100).empty());
}

TEST_F(ORVOSEPreviewEmulatorsTest, TheScopeFadesEarlierFramesAndDrawsASilverLine)
{
    // Both pointers mean the same object. The interface is used for the calls, but the object is
    // freed through the class pointer it was created with.
    TORVOSEVisualPlugin* plugin = New<TORVOSEVisualPlugin>();
    IORVOExtensionEmbeddedVisualization* visual = plugin;
    TNUXAlphaLayer layer(64, 40);
    ASSERT_EQ(visual->Initialize(64, 40), S_OK);
    const TORVOVisualData up = FlatFrame(1.0f);
    visual->Draw(layer.Canvas()->Handle(), &up);
    const Integer lineY = 20 + MulDiv(127, 20, 255); // 30
    EXPECT_EQ(Pixel(&layer, 32, lineY), 0xFFC0C0C0u);
    // A flat wave leaves row 5 far from the line, so this pixel holds only the black laid over the
    // layer before drawing: alpha 100 is 0x64.
    EXPECT_EQ(Pixel(&layer, 32, 5), 0x64000000u) << "black at alpha 100 over nothing";

    // The opposite sample moves the new line to row 20 - 10 = 10. Row 30 is then touched by the
    // fade alone: 192 * (255 - 100) / 255 is about 116, and the alpha stays full.
    const TORVOVisualData down = FlatFrame(-1.0f);
    visual->Draw(layer.Canvas()->Handle(), &down);
    const Cardinal faded = Pixel(&layer, 32, lineY);
    EXPECT_EQ(faded >> 24, 0xFFu);
    EXPECT_NEAR(Integer(faded & 0xFF), 192 * 155 / 255, 1) << "the earlier line fades";
    EXPECT_EQ(Pixel(&layer, 32, 20 + MulDiv(-127, 20, 255)), 0xFFC0C0C0u);

    // No width: nothing is drawn at all.
    TNUXAlphaLayer untouched(64, 40);
    // A fresh layer is all zero, so even the black fade without a line would be noticed.
    visual->Resize(0, 40);
    visual->Draw(untouched.Canvas()->Handle(), &up);
    for (Integer y = 0; y < 40; ++y)
        for (Integer x = 0; x < 64; ++x)
            ASSERT_EQ(Pixel(&untouched, x, y), 0u);
    visual->Finalize();
    Free(plugin);
}

TEST_F(ORVOSEPreviewEmulatorsTest, TheVisualProviderPlaysTheRecordedFramesInALoopOnlyWhenNotSuspended)
{
    // Without an owner the provider must be freed by the test. The constructor makes it the shared
    // Instance, and freeing it sets Instance back to null.
    TORVOSEVisualProvider* provider = New<TORVOSEVisualProvider>(nullptr);
    EXPECT_EQ(TORVOSEVisualProvider::Instance(), provider);
    EXPECT_TRUE(provider->Suspended());
    const std::vector<TORVOVisualData> frames = SynthesizeVisualData();
    ASSERT_EQ(frames.size(), size_t(ORVOSEVisualFrameCount));
    auto same = [](const TORVOVisualData& A, const TORVOVisualData& B) { return std::memcmp(&A, &B, sizeof A) == 0; };
    EXPECT_TRUE(same(provider->VisualData(), frames[0])) << "the first frame is there from the start";

    TORVOVisualData data{};
    provider->OnGetData(provider, data);
    // Recorded frames carry 1 in Reserved, so a 0 here proves that no frame was copied.
    EXPECT_EQ(data.Reserved, 0) << "suspended: untouched";
    provider->SetSuspended(false);
    // Frame 0 is already current, and each call steps forward before it copies. The first call
    // therefore gives frame 1, and the call after the last frame gives frame 0 again.
    for (Integer i = 1; i < ORVOSEVisualFrameCount; ++i) {
        provider->OnGetData(provider, data);
        ASSERT_TRUE(same(data, frames[size_t(i)])) << i;
    }
    provider->OnGetData(provider, data);
    EXPECT_TRUE(same(data, frames[0])) << "after the last frame comes the first";
    Free(provider);
    EXPECT_EQ(TORVOSEVisualProvider::Instance(), nullptr);
}

// The generator writes what the program carries
// (cmake --build <dir> --target preview_resources rewrites the files).
TEST_F(ORVOSEPreviewEmulatorsTest, CommittedResourcesMatchTheGenerator)
{
    for (const TPreviewResourceFile& file : PreviewResourceFiles()) {
        // The folder in upper case is the resource type, and the text between the slash and the
        // last dot is the resource name.
        const size_t slash = file.Path.find(u'/'), dot = file.Path.rfind(u'.');
        const UnicodeString type = UpperCase(file.Path.substr(0, slash));
        const UnicodeString name = file.Path.substr(slash + 1, dot - slash - 1);
        const auto committed = FindResourceData(HInstance, name, type);
        ASSERT_TRUE(committed.has_value()) << StringToUtf8(file.Path);
        // The sizes must agree before the bytes are compared, because both reads below run to the
        // length of the generated file.
        ASSERT_EQ(committed->size(), file.Bytes.size()) << StringToUtf8(file.Path);
        if (type != u"RCDATA" || name != u"DEFAULTVISUALDATA") {
            EXPECT_EQ(std::memcmp(committed->data(), file.Bytes.data(), file.Bytes.size()), 0) << StringToUtf8(file.Path);
            continue;
        }
        // Floating-point results of another build may differ in the last bits.
        const size_t count = file.Bytes.size() / 4;
        Integer differing = 0;
        for (size_t i = 0; i < count; ++i) {
            Single made, kept;
            std::memcpy(&made, file.Bytes.data() + i * 4, 4);
            std::memcpy(&kept, committed->data() + i * 4, 4);
            // The allowed difference is 0.0001 for values up to 1 and grows with larger ones: for
            // 20 it is 0.002. Without the lower bound of 1, values near zero would allow almost no
            // difference.
            differing += std::fabs(made - kept) > 1e-4f * std::max(1.0f, std::fabs(made));
        }
        EXPECT_EQ(differing, 0);
    }
    const std::vector<TORVOVisualData> frames = SynthesizeVisualData();
    for (const TORVOVisualData& frame : frames) {
        EXPECT_EQ(frame.Reserved, 1);
        EXPECT_GT(frame.Peaks[0], 0.05f);
        EXPECT_LE(frame.Peaks[0], 1.0f);
    }
}
