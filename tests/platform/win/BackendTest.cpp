/*
 * Checks the headless backend's clipboard store and its drags in both directions. A drag from
 * outside goes to the sink set with SetDropSink: a nonzero answer from DragOver leads to Drop, a
 * zero one to DragLeave. A drag out names its formats through IDragData and ends with the effect
 * chosen beforehand by SetDragOutResult. The sink lives on the test's stack and has to be taken
 * off before the test ends.
 */
#include <cstring>

#include "tests/platform/win/WindowingTestSupport.h"

namespace {
class BackendTest : public TWindowingTest {};

// Takes copies and refuses what has no text.
class TTextSink final : public IDropSink {
public:
    DWORD DragOver(HWND wnd, POINT screen, DWORD allowed, DWORD, IDragData& data) override
    {
        Over.push_back(wnd);
        At = screen;
        const auto formats = data.Formats();
        // Effects are bits. Of the allowed ones only bit 1, the copy, is kept, so 3 gives 1; 0
        // refuses the drag.
        return std::find(formats.begin(), formats.end(), u"text/plain") != formats.end() ? allowed & 1 : 0;
    }
    void DragLeave(HWND) override { ++Leaves; }
    DWORD Drop(HWND, POINT, DWORD, DWORD, IDragData& data) override
    {
        data.GetData(u"text/plain", Dropped);
        return 1;
    }
    std::vector<HWND> Over;
    POINT At{};
    int Leaves = 0;
    TBytes Dropped;
};

// The terminating zero is not part of the bytes.
TBytes Bytes(const char* text) { return TBytes(reinterpret_cast<const Byte*>(text), std::strlen(text)); }
} // namespace

TEST_F(BackendTest, TheClipboardStoreKeepsNamedFormats)
{
    IClipboardStore& store = Headless().Clipboard();
    // Compared relative to this value, as the store's count need not start at zero.
    const DWORD before = store.SequenceNumber();
    ASSERT_TRUE(store.SetContent({{u"text/plain;charset=utf-8", TBytes(reinterpret_cast<const Byte*>("hi"), 2)},
                                  {u"NUX.CFG", TBytes(3, Byte(7))}}));
    // One SetContent is one change, however many formats it brings.
    EXPECT_EQ(store.SequenceNumber(), before + 1);
    EXPECT_EQ(store.Formats(), (std::vector<UnicodeString>{u"text/plain;charset=utf-8", u"NUX.CFG"}));
    TBytes data;
    ASSERT_TRUE(store.GetData(u"NUX.CFG", data));
    EXPECT_EQ(data, TBytes(3, Byte(7)));
    EXPECT_FALSE(store.GetData(u"PNG", data));
    // Setting no formats empties the store.
    store.SetContent({});
    EXPECT_TRUE(store.Formats().empty());
}

TEST_F(BackendTest, DragAndDropReachesTheProgramsSink)
{
    TProbe target(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    TTextSink sink;
    EXPECT_EQ(Headless().DropFromOutside(target.Handle, POINT{5, 6}, {{u"text/plain", Bytes("hi")}}, 3), 0u)
        << "no sink yet";
    WindowBackend().SetDropSink(&sink);
    EXPECT_EQ(Headless().DropFromOutside(target.Handle, POINT{5, 6}, {{u"text/plain", Bytes("hi")}}, 3), 1u);
    EXPECT_EQ(sink.Over, (std::vector<HWND>{target.Handle}));
    EXPECT_EQ(sink.At, (POINT{5, 6}));
    EXPECT_EQ(sink.Dropped, Bytes("hi"));
    // Without a text format DragOver answers 0, so the drag leaves and nothing is dropped.
    EXPECT_EQ(Headless().DropFromOutside(target.Handle, POINT{5, 6}, {{u"image/png", Bytes("x")}}, 3), 0u);
    EXPECT_EQ(sink.Leaves, 1) << "refused: the drag left";
    WindowBackend().SetDropSink(nullptr);

    // Offers a format but no data, which is enough because only the format names are looked at.
    struct TOut final : IDragData {
        std::vector<UnicodeString> Formats() override { return {u"text/uri-list"}; }
        bool GetData(const UnicodeString&, TBytes&) override { return false; }
    } out;
    Headless().SetDragOutResult(2);
    EXPECT_EQ(WindowBackend().DragOut(out, 3), 2u);
    // The result is still 2, which is not among the allowed effects when only 1 is.
    EXPECT_EQ(WindowBackend().DragOut(out, 1), 0u) << "an effect that was not allowed is none";
    EXPECT_EQ(Headless().DraggedOutFormats(), (std::vector<UnicodeString>{u"text/uri-list"}));
    Headless().SetDragOutResult(0);
}
