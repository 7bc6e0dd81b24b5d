/*
 * Follows visualization frames on their two ways to a plug-in. One copies the peaks, spectrum and
 * waveform unchanged into a record; the other goes through a wrapper that converts them to
 * integers before it calls the hooks of a native plug-in. The recording hooks note each call as
 * text and keep the last converted frame, so both order and values can be compared. The wrapper is
 * initialized before it is resized, clicked or drawn, and the hooks' finalize comes when it is
 * freed.
 */
#include "version3/Bridge/Bridge.Plugins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/ORVO.Plugins.Types.h"

namespace v3 {
namespace {

// The frame holds 2 + 3 * 256 + 2 * 512 = 1794 values in a row, all of one type, so NumberedFrame
// can number them by position.
struct TFrame {
    Single Peaks[2];
    Single Spectrum[3][256];
    Single Waveform[2][512];
};

// Every value of the frame differs from the others.
TFrame NumberedFrame()
{
    TFrame frame{};
    Single* values = &frame.Peaks[0];
    for (size_t i = 0; i < sizeof(frame) / sizeof(Single); ++i)
        values[i] = Single(i) + 0.25f;
    return frame;
}

TEST(V3BridgePluginsTest, AFrameFillsTheRecordAndSaysItCarriesASignal)
{
    const TFrame frame = NumberedFrame();
    TORVOVisualData record{};
    CopyVisualFrame(frame.Peaks, frame.Spectrum, frame.Waveform, record);
    struct TCase {
        const char* Field;
        Single Got;
        Single Expected;
    };
    // The checked places are mostly the ends of each array, where a wrong size or a swapped row
    // shows. Spectrum[1][128] is value 2 + 256 + 128 = 386 and so holds 386.25.
    const TCase cases[] = {
        {"Peaks[0]", record.Peaks[0], frame.Peaks[0]},
        {"Peaks[1]", record.Peaks[1], frame.Peaks[1]},
        {"Spectrum[0][0]", record.Spectrum[0][0], frame.Spectrum[0][0]},
        {"Spectrum[1][128]", record.Spectrum[1][128], frame.Spectrum[1][128]},
        {"Spectrum[2][255]", record.Spectrum[2][255], frame.Spectrum[2][255]},
        {"Waveform[0][0]", record.Waveform[0][0], frame.Waveform[0][0]},
        {"Waveform[1][511]", record.Waveform[1][511], frame.Waveform[1][511]},
    };
    for (const TCase& c : cases)
        EXPECT_FLOAT_EQ(c.Got, c.Expected) << c.Field;
    // The record started out zeroed, so this 1 was set by the copy.
    EXPECT_EQ(record.Reserved, 1);
}

class TRecordingHooks : public IBridgeNativeVisualHooks {
public:
    Integer NativeFlags() override { return Flags; }
    void NativeInitialize() override { Calls.push_back("initialize"); }
    void NativeFinalize() override { Calls.push_back("finalize"); }
    void NativeClick(Integer X, Integer Y, Integer AButton) override
    {
        Calls.push_back("click " + std::to_string(X) + " " + std::to_string(Y) + " " + std::to_string(AButton));
    }
    void NativeResize(Integer AWidth, Integer AHeight) override
    {
        Calls.push_back("resize " + std::to_string(AWidth) + "x" + std::to_string(AHeight));
    }
    void NativeRender(HDC, const TBridgeNativeVisualData& AData) override
    {
        Calls.push_back("render");
        // The frame is copied so that a test can look at it after the call has returned.
        Rendered = AData;
    }

    Integer Flags = 1;
    std::vector<std::string> Calls;
    TBridgeNativeVisualData Rendered{};
};

TEST(V3BridgePluginsTest, TheNativePluginsStepsReachTheHooksInTheCoresOrder)
{
    TRecordingHooks hooks;
    {
        TBridgeNativeVisualPlugin plugin(hooks);
        Integer width = 0, height = 0;
        EXPECT_EQ(plugin.GetMaxDisplaySize(width, height), S_OK);
        EXPECT_EQ(width, 800);
        EXPECT_EQ(height, 600);
        EXPECT_EQ(plugin.Initialize(320, 200), S_OK);
        // A second Initialize does not initialize the hooks again; it reaches them only as a
        // resize.
        EXPECT_EQ(plugin.Initialize(400, 300), S_OK);
        plugin.Resize(640, 480);
        plugin.Click(3, 4, 1);
        // This call leaves no entry of its own: the hooks' finalize is still to come when the
        // block ends.
        plugin.Finalize();
        EXPECT_EQ(hooks.Calls, (std::vector<std::string>{"initialize", "resize 320x200", "resize 400x300",
                                                          "resize 640x480", "click 3 4 1"}));
        // The list is emptied while the plug-in still lives, so what follows comes from its
        // destruction alone.
        hooks.Calls.clear();
    }
    EXPECT_EQ(hooks.Calls, std::vector<std::string>{"finalize"}) << "freeing finalizes what was initialized";

    hooks.Calls.clear();
    { TBridgeNativeVisualPlugin never(hooks); }
    EXPECT_TRUE(hooks.Calls.empty()) << "nothing to finalize without an initialization";
}

// The flags asked at initialization choose what the frame's conversion
// fills; the levels are always there.
TEST(V3BridgePluginsTest, EachFrameIsConvertedBeforeTheHooksRender)
{
    TFrame frame{};
    frame.Peaks[0] = 0.456f;
    frame.Peaks[1] = 0.994f;
    frame.Waveform[0][0] = 0.5f;
    frame.Waveform[0][511] = -1.0f;
    frame.Waveform[1][7] = 0.999f;
    frame.Spectrum[0][3] = 200.7f;
    frame.Spectrum[1][255] = 17.2f;
    struct TCase {
        Integer Flags;
        bool Wave;
        bool Spectrum;
    };
    // Flag 1 asks for the waveform and 2 for the spectrum; 3 is both bits together.
    for (const TCase c : {TCase{1, true, false}, TCase{2, false, true}, TCase{3, true, true}}) {
        TRecordingHooks hooks;
        // The flags have to be set before Initialize, which settles what later frames convert.
        hooks.Flags = c.Flags;
        TBridgeNativeVisualPlugin plugin(hooks);
        EXPECT_EQ(plugin.GetFlags(), c.Flags);
        plugin.Initialize(100, 100);
        plugin.Draw(0, frame.Peaks, frame.Spectrum, frame.Waveform);
        ASSERT_EQ(hooks.Calls.back(), "render") << c.Flags;
        const TBridgeNativeVisualData& data = hooks.Rendered;
        // Peaks become rounded percentages: 0.456 gives 45.6 and so 46, while 0.994 gives 99.4 and
        // so 99.
        EXPECT_EQ(data.LevelL, 46) << c.Flags;
        EXPECT_EQ(data.LevelR, 99) << c.Flags;
        // Samples are multiplied by 127 and lose their fraction: 0.5 gives 63.5 and so 63, and
        // 0.999 gives 126.87 and so 126. A waveform that was not asked for stays at 0.
        EXPECT_EQ(data.WaveForm[0][0], c.Wave ? 63 : 0) << c.Flags;
        EXPECT_EQ(data.WaveForm[0][511], c.Wave ? -127 : 0) << c.Flags;
        EXPECT_EQ(data.WaveForm[1][7], c.Wave ? 126 : 0) << c.Flags;
        // Spectrum values are cut, not rounded: 200.7 becomes 200, where rounding would give 201.
        EXPECT_EQ(data.Spectrum[0][3], c.Spectrum ? 200 : 0) << c.Flags;
        EXPECT_EQ(data.Spectrum[1][255], c.Spectrum ? 17 : 0) << c.Flags;
    }
}

} // namespace
} // namespace v3
