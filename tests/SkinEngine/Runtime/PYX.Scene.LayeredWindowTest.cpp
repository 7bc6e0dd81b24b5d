// The skin windows' layer: per-pixel and region mode on the headless
// desktop, docking and the content zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "SkinEngine/Runtime/PYX.Scene.LayeredWindow.h"
#include "SkinEngine/Runtime/PYX.Scene.Mask.h"
#include "platform/gfx/Region.h"
#include "platform/win/Layered.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

// Paints a half-covered red square over its content, counting the clip boxes.
class TPYXPaintedLayeredWindow : public TPYXLayeredWindow {
public:
    using TPYXLayeredWindow::TPYXLayeredWindow;
    // Painted gets one clip box per PaintWindow call, Forwarded each rectangle that reaches
    // Invalidate, from the window itself or from a docked one. Tests clear them before the step
    // they measure.
    std::vector<TRect> Painted;
    std::vector<TRect> Forwarded;
    // Right and bottom are exclusive: pixels 10 to 49 are painted in both directions.
    TRect Square{10, 10, 50, 50};

    // Records the rectangle and hands it on unchanged. This override hides the base's other
    // overloads, which the using declaration below brings back.
    void Invalidate(const TRect& R, bool AUpdateNow) override
    {
        Forwarded.push_back(R);
        TPYXLayeredWindow::Invalidate(R, AUpdateNow);
    }
    using TPYXLayeredWindow::Invalidate;

protected:
    // Writes only pixels that lie in both the clip box and Square, and leaves the rest of the
    // layer as it finds it. The colour is premultiplied: red 128 at alpha 128 is full red at half
    // cover.
    void PaintWindow(HDC DC) override
    {
        RECT box;
        GetClipBox(DC, &box);
        Painted.push_back(ToRect(box));
        TNUXAlphaLayer* layer = Layer();
        // The clip box is cut to the layer, since an index past its edges would write outside the
        // pixel array.
        for (Integer y = std::max<Integer>(box.top, 0); y < std::min(box.bottom, layer->Height()); ++y)
            for (Integer x = std::max<Integer>(box.left, 0); x < std::min(box.right, layer->Width()); ++x)
                if (PtInRect(Square, TPoint{x, y}))
                    layer->Colors()[y * layer->Width() + x] = TRGBQuad{0, 0, 128, 128};
    }
};

// Each test starts with a compositor present, and those about region mode switch it off themselves
// before showing the window.
class PYXLayeredWindowTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        Headless().SetComposited(true);
    }
    void TearDown() override
    {
        // Freed before the compositor is switched off, since a live window reacts to that change
        // by switching its mode.
        FreeAndNil(Window);
        Headless().SetComposited(false);
        TNUXUITest::TearDown();
    }
    // Pumps once after Show so that the first paint is done and tests can count from a settled
    // state. R holds edges, not a size: {200, 100, 300, 180} is a window of 100 by 80.
    TPYXPaintedLayeredWindow* ShowWindowAt(const TRect& R)
    {
        Window = New<TPYXPaintedLayeredWindow>(nullptr, 0);
        Window->SetBorderStyle(bsNone);
        Window->SetBoundsRect(R);
        Window->Show();
        Pump();
        return Window;
    }
    static THeadlessBackend::TWindowState NativeState(HWND wnd)
    {
        THeadlessBackend::TWindowState state;
        EXPECT_TRUE(Headless().Window(wnd, state));
        return state;
    }

    TPYXPaintedLayeredWindow* Window = nullptr;
};

TEST_F(PYXLayeredWindowTest, PerPixelModeShowsTheLayerWithItsAlphaAndRepaintsOnlyTheDirtyPart)
{
    ShowWindowAt({200, 100, 300, 180});
    EXPECT_TRUE(Window->LayerState().Contains(lsLayered));
    EXPECT_FALSE(Window->LayerState().Contains(lsMasked));
    THeadlessBackend::TWindowState state = NativeState(Window->Handle());
    EXPECT_TRUE(state.Look.PerPixelAlpha);
    const TImageData image = Headless().WindowImage(Window->Handle());
    ASSERT_EQ(image.Width, 100);
    // The image holds straight alpha, so the premultiplied red is divided back: 128 * 255 / 128 =
    // 255, giving 0x80FF0000.
    EXPECT_EQ(image.Row(20)[20], 0x80FF0000u) << "half-covered red, straight alpha";
    EXPECT_EQ(image.Row(5)[5] >> 24, 0u) << "transparent outside the painted square";

    Window->Painted.clear();
    const int presents = NativeState(Window->Handle()).Presents;
    Window->Invalidate(TRect{20, 20, 30, 25}, false);
    Window->Invalidate(TRect{40, 40, 45, 45}, false);
    EXPECT_TRUE(Window->Painted.empty()) << "nothing painted before the loop comes round";
    Pump();
    ASSERT_EQ(Window->Painted.size(), 1u) << "one repaint for both rectangles";
    // The two rectangles are joined into their bounding box, from (20, 20) to (45, 45), which also
    // covers pixels that neither of them named.
    EXPECT_EQ(Window->Painted[0], (TRect{20, 20, 45, 45}));
    EXPECT_GT(NativeState(Window->Handle()).Presents, presents);
}

TEST_F(PYXLayeredWindowTest, TheAlphaValueRepaintsOnlyWhenItChanges)
{
    ShowWindowAt({200, 100, 300, 180});
    const int presents = NativeState(Window->Handle()).Presents;
    // The window is expected to hold 255 already, so setting it again must not present anything.
    Window->SetAlphaBlendValue(255);
    EXPECT_EQ(NativeState(Window->Handle()).Presents, presents);
    Window->SetAlphaBlendValue(100);
    const THeadlessBackend::TWindowState state = NativeState(Window->Handle());
    EXPECT_GT(state.Presents, presents) << "output at once";
    EXPECT_EQ(state.Look.Alpha, 100);
}

TEST_F(PYXLayeredWindowTest, OutputWaitsForTheLastLock)
{
    ShowWindowAt({200, 100, 300, 180});
    const int presents = NativeState(Window->Handle()).Presents;
    // The locks nest: with two taken, the update below is held back through the first EndOutput
    // and shown by the second.
    Window->BeginOutput();
    Window->BeginOutput();
    Window->UpdateLayer(true);
    Window->EndOutput();
    EXPECT_EQ(NativeState(Window->Handle()).Presents, presents);
    Window->EndOutput();
    const int output = NativeState(Window->Handle()).Presents;
    EXPECT_GT(output, presents);
    // The surplus call must not upset the lock count or present again, which the count taken just
    // before would show.
    Window->EndOutput(); // unbalanced: nothing
    Window->UpdateLayer(false);
    EXPECT_EQ(NativeState(Window->Handle()).Presents, output) << "nothing changed, nothing shown";
}

TEST_F(PYXLayeredWindowTest, WithoutACompositorTheWindowIsShapedByItsLayer)
{
    // Switched off before the window is shown, so it comes up in region mode from the start.
    Headless().SetComposited(false);
    ShowWindowAt({200, 100, 300, 180});
    EXPECT_FALSE(Window->LayerState().Contains(lsLayered));
    EXPECT_TRUE(Window->LayerState().Contains(lsMasked));
    const THeadlessBackend::TWindowState state = NativeState(Window->Handle());
    EXPECT_FALSE(state.Look.PerPixelAlpha);
    ASSERT_TRUE(state.Look.Shaped);
    // GetWindowRgn copies into a region that must already exist, and the caller keeps ownership,
    // hence the empty region here and DeleteObject below.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(Window->Handle(), shape), ERROR);
    RECT box;
    GetRgnBox(shape, &box);
    EXPECT_EQ(ToRect(box), (TRect{10, 10, 50, 50})) << "the pixels of alpha 128 or more";
    DeleteObject(shape);
    const TImageData image = Headless().WindowImage(Window->Handle());
    // With no alpha on output the stored red of 128 shows as it is, 0x80, and not as the 0xFF that
    // per-pixel mode gives back.
    EXPECT_EQ(image.Row(20)[20] & 0xFFFFFF, 0x800000u) << "the premultiplied layer copied";

    Headless().SetComposited(true);
    Pump();
    EXPECT_TRUE(Window->LayerState().Contains(lsLayered)) << "a compositor came";
    EXPECT_TRUE(NativeState(Window->Handle()).Look.PerPixelAlpha);
}

TEST_F(PYXLayeredWindowTest, ADockedWindowIsDrawnByItsHost)
{
    ShowWindowAt({200, 100, 400, 300});
    auto* docked = New<TPYXPaintedLayeredWindow>(nullptr, 0);
    docked->SetBorderStyle(bsNone);
    docked->SetBounds(30, 40, 50, 50);
    // Docked before it is shown, so it never appears as a window of its own.
    docked->SetParent(Window);
    docked->Show();
    Pump();
    EXPECT_TRUE(docked->Docked());
    EXPECT_FALSE(GetWindowLongPtr(docked->Handle(), GWL_STYLE) & WS_VISIBLE) << "never a window of its own";
    EXPECT_EQ(docked->Layer()->Width(), 0) << "no layer of its own in per-pixel mode";

    Window->Forwarded.clear();
    // The docked window passes the rectangle to its host moved by its place (30, 40): {1, 2, 11,
    // 12} arrives as {31, 42, 41, 52}. Its own painting has to wait, as nothing is pumped here.
    docked->Invalidate(TRect{1, 2, 11, 12}, false);
    ASSERT_EQ(Window->Forwarded.size(), 1u);
    EXPECT_EQ(Window->Forwarded[0], (TRect{31, 42, 41, 52})) << "moved by the docked window's place";
    EXPECT_TRUE(docked->Painted.empty());

    EXPECT_EQ(docked->Perform(WM_NCHITTEST, 0, 0), LRESULT(HTTRANSPARENT));
    EXPECT_THROW(docked->ClientToContent(TPoint{1, 1}), EPYXInvalidOperation);
    EXPECT_THROW(docked->ContentToClient(TPoint{1, 1}), EPYXInvalidOperation);
    // The host's origin, the docked place and the point add up: 200 + 30 + 1 = 231 and 100 + 40 +
    // 1 = 141.
    EXPECT_EQ(docked->ContentToScreen(TPoint{1, 1}), (TPoint{231, 141}));
    EXPECT_EQ(docked->ScreenToContent(TPoint{231, 141}), (TPoint{1, 1}));
    TPoint offset{0, 0};
    EXPECT_EQ(docked->GetRootWindow(&offset), Window);
    EXPECT_EQ(offset, (TPoint{30, 40}));

    // Undocked, it converts between client and content again instead of throwing. The test frees
    // it itself, as the fixture only knows Window.
    docked->SetParent(nullptr);
    EXPECT_FALSE(docked->Docked());
    EXPECT_EQ(docked->ClientToContent(TPoint{1, 1}), (TPoint{1, 1}));
    Free(docked);
}

// Skins laid out at 96 DPI, stretched by 3/2 unless told otherwise.
class TPYXZoomingSceneHost : public TPYXSceneHost {
public:
    Integer Numerator = 3, Denominator = 2;
    // Ignores the DPI passed in, so the zoom depends only on the two fields, which a test may set
    // before it calls ScaleForPPI.
    void CalculateScaling(Integer ADPI, Integer& ATargetDPI, Integer& ANumerator, Integer& ADenominator) override
    {
        ATargetDPI = 96;
        ANumerator = Numerator;
        ADenominator = Denominator;
    }
};

TEST_F(PYXLayeredWindowTest, AZoomStretchesTheContentIntoAWindowSizedLayer)
{
    ShowWindowAt({200, 100, 320, 190});
    EXPECT_EQ(Window->GetOutputLayer(), Window->Layer()) << "no zoom layer at 1/1";
    TPYXZoomingSceneHost zooming;
    // The host is a local object, so the previous one is put back right after ScaleForPPI. The
    // window keeps the factor it took there, and later updates still zoom.
    TPYXSceneHost* previous = PYXSetSceneHost(&zooming);
    Window->ScaleForPPI(96, nullptr);
    PYXSetSceneHost(previous);
    ASSERT_NE(Window->GetOutputLayer(), Window->Layer());
    Window->UpdateLayer(true);
    // The window is 120 by 90; divided by 3/2 this leaves 80 by 60 for the content, while the
    // output layer keeps the window's width.
    EXPECT_EQ(Window->ContentRect(), (TRect{0, 0, 80, 60}));
    EXPECT_EQ(Window->Layer()->Width(), 80);
    EXPECT_EQ(Window->GetOutputLayer()->Width(), 120);
    EXPECT_EQ(Window->ClientToContent(TPoint{30, 60}), (TPoint{20, 40}));
    // Content is stretched before the window's origin is added: 20 * 3/2 + 200 = 230 and 40 * 3/2
    // + 100 = 160.
    EXPECT_EQ(Window->ContentToScreen(TPoint{20, 40}), (TPoint{230, 160}));
    const TImageData image = Headless().WindowImage(Window->Handle());
    // The square ends at content 50, which is 75 in the window, so 70 falls inside it and 80
    // outside.
    EXPECT_EQ(image.Row(70)[70] >> 24, 0x80u) << "content (46, 46) is inside the square";
    EXPECT_EQ(image.Row(80)[80] >> 24, 0u) << "content (53, 53) is not";
}

TEST_F(PYXLayeredWindowTest, ANewZoomedLayerHoldsTheStretchOfTheContentWhateverItsMemoryHeldBefore)
{
    ShowWindowAt({200, 100, 440, 280});
    // A block of the zoomed layer's size (large enough to be kept for the
    // next bitmap of its size), left full of other pixels.
    TNUXAlphaLayer* used = New<TNUXAlphaLayer>(240, 180);
    // A recognisable, partly transparent colour: if the zoomed layer got this memory and blended
    // over it or skipped pixels, the comparison below would find traces.
    std::fill(used->Colors(), used->Colors() + used->Pixels(), TRGBQuad{0x33, 0x22, 0x11, 0xC0});
    Free(used);
    TPYXZoomingSceneHost zooming;
    TPYXSceneHost* previous = PYXSetSceneHost(&zooming);
    Window->ScaleForPPI(96, nullptr);
    PYXSetSceneHost(previous);
    Window->UpdateLayer(true);
    TNUXAlphaLayer* zoomed = Window->GetOutputLayer();
    ASSERT_NE(zoomed, Window->Layer());
    ASSERT_EQ(zoomed->Width(), 240);
    TNUXAlphaLayer* expected = New<TNUXAlphaLayer>(240, 180);
    // The reference is stretched from the same content in one go, so the window's own layer has to
    // match it exactly.
    Window->Layer()->StretchTo(expected);
    // Comparing the four channels as one number catches a difference in alpha as well as in
    // colour, and the message turns the index back into column and row.
    for (Integer i = 0; i < expected->Pixels(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(zoomed->Colors()[i]), std::bit_cast<uint32_t>(expected->Colors()[i]))
            << "at " << i % 240 << "," << i / 240;
    Free(expected);
}

TEST_F(PYXLayeredWindowTest, TheWindowsShapeFollowsEachChangeOfItsLayerThroughResizesAndZooms)
{
    Headless().SetComposited(false);
    ShowWindowAt({200, 100, 300, 180});
    // Reads the shape afresh on each call and returns its bounding box, which is enough while the
    // painted area is a single rectangle.
    auto shapeBox = [&] {
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(GetWindowRgn(Window->Handle(), shape), ERROR);
        RECT box{};
        GetRgnBox(shape, &box);
        DeleteObject(shape);
        return ToRect(box);
    };
    ASSERT_EQ(shapeBox(), (TRect{10, 10, 50, 50}));
    // No Pump before the next check: it looks at the moment when the window has its new size but
    // the layer is still the old one.
    Window->SetBounds(200, 100, 120, 90);
    EXPECT_EQ(shapeBox(), (TRect{10, 10, 50, 50})) << "resized before its repaint: the same layer";
    Pump();
    EXPECT_EQ(shapeBox(), (TRect{10, 10, 50, 50})) << "repainted at the new size";

    Window->Square = TRect{20, 30, 70, 80};
    Window->UpdateLayer(true);
    EXPECT_EQ(shapeBox(), (TRect{20, 30, 70, 80})) << "a new layer, a new shape";
    Window->SetBounds(200, 100, 110, 85);
    EXPECT_EQ(shapeBox(), (TRect{20, 30, 70, 80})) << "a resize keeps the shape of the layer as it is";
    Pump();

    Window->Square = TRect{0, 0, 40, 40};
    // With true the part is repainted at once, so the layer already holds the new square while the
    // window still wears the old shape.
    Window->Invalidate(TRect{0, 0, 70, 80}, true);
    EXPECT_EQ(shapeBox(), (TRect{20, 30, 70, 80})) << "a part repainted leaves the shape as it was";
    // The resize builds the shape again from the layer, and so picks up the square that the
    // partial repaint left behind.
    Window->SetBounds(200, 100, 100, 80);
    EXPECT_EQ(shapeBox(), (TRect{0, 0, 40, 40})) << "a resize after a part's repaint takes the repainted layer";

    TPYXZoomingSceneHost zooming;
    TPYXSceneHost* previous = PYXSetSceneHost(&zooming);
    Window->ScaleForPPI(96, nullptr);
    PYXSetSceneHost(previous);
    Window->UpdateLayer(true);
    ASSERT_NE(Window->GetOutputLayer(), Window->Layer());
    // Compares whole regions and not just their boxes, against a mask made directly from the
    // output layer with the same threshold of 128. Both regions belong to the caller and are
    // deleted here.
    auto shapeIsTheOutputLayers = [&] {
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        GetWindowRgn(Window->Handle(), shape);
        HRGN layer = TPYXMaskHelper::CreateLayerMask(Window->GetOutputLayer(), 128);
        const bool same = EqualRgn(shape, layer);
        DeleteObject(shape);
        DeleteObject(layer);
        return same;
    };
    // The square is 40 wide, so about 60 after the zoom; the bound of 55 leaves room for edge
    // pixels that blend below the threshold.
    EXPECT_GT(shapeBox().Width(), 55) << "the zoomed layer's shape, half as large again";
    EXPECT_TRUE(shapeIsTheOutputLayers());
    Window->SetBounds(200, 100, 90, 90);
    EXPECT_TRUE(shapeIsTheOutputLayers()) << "resized before its repaint: the same zoomed layer";
}

// The pixels at a zoomed layer's edge mix with what lies outside it; the
// window's shape is made from them with a threshold, so repainting a part
// of unchanged content must give them back as they were.
TEST_F(PYXLayeredWindowTest, AZoomedWindowsShapeStaysItsLayersMaskThroughResizesAndPartRepaints)
{
    Headless().SetComposited(false);
    ShowWindowAt({200, 100, 300, 180});
    // Alpha 128 sits exactly on the mask's threshold, so an edge pixel mixed with even a little
    // transparency drops out of the shape. That makes the slightest difference in stretching
    // visible.
    Window->Square = TRect{0, 0, 1000, 1000}; // half covered up to the edges
    auto shapeIsTheOutputLayers = [&] {
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        GetWindowRgn(Window->Handle(), shape);
        HRGN layer = TPYXMaskHelper::CreateLayerMask(Window->GetOutputLayer(), 128);
        const bool same = EqualRgn(shape, layer);
        DeleteObject(shape);
        DeleteObject(layer);
        return same;
    };
    const std::pair<Integer, Integer> zooms[] = {{5, 4}, {3, 2}, {7, 4}, {2, 1}, {5, 2}, {3, 1}};
    // The same window goes through all the factors in turn, each ScaleForPPI replacing the zoom of
    // the round before.
    for (const auto& [numerator, denominator] : zooms) {
        TPYXZoomingSceneHost zooming;
        zooming.Numerator = numerator;
        zooming.Denominator = denominator;
        TPYXSceneHost* previous = PYXSetSceneHost(&zooming);
        Window->ScaleForPPI(96, nullptr);
        PYXSetSceneHost(previous);
        // Twenty sizes in a row, with the height always 3 more than the width, include many that
        // the zoom does not divide evenly: 80 at 3/2 gives 53.33 of content.
        for (Integer size = 80; size < 100; ++size) {
            SCOPED_TRACE(testing::Message() << "zoom " << numerator << "/" << denominator << ", " << size << " x "
                                            << size + 3);
            Window->SetBounds(200, 100, size, size + 3);
            Pump();
            ASSERT_TRUE(shapeIsTheOutputLayers()) << "repainted at the new size";
            // This part touches the layer's outer edge, where stretched pixels mix with the
            // outside; the one after it has content on all sides, so there its borders must join
            // their neighbours seamlessly.
            Window->Invalidate(TRect{0, 0, 10, 10}, true);
            EXPECT_TRUE(shapeIsTheOutputLayers()) << "a corner repainted";
            Window->Invalidate(TRect{20, 20, 30, 30}, true);
            EXPECT_TRUE(shapeIsTheOutputLayers()) << "a middle part repainted";
        }
    }
}

} // namespace
