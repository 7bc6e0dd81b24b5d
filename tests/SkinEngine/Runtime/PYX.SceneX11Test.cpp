// A skin document's scenes on a real X display: the main form and a child
// form, loaded from the document the runtime saved, show their layouts; the
// signal displays show records from the visualizer.
// Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names (its own
// entry in CTest); ORVO_SCREENSHOT_DIR keeps a root screenshot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.Filters.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.SignalVisuals.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Controls/PYX.Controls.Equalizer.h"
#include "SkinEngine/Controls/PYX.Controls.TabControl.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/win/Backend.h"
#include "platform/win/MessageCore.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "tests/support/X11TestInput.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Builds skin scenes in real X windows, lets the message loop run, and compares single pixels of
// the root window with the colours the scenes were given. The fixture starts the backend and the
// units, and its helpers make plain coloured panels, pump messages and read a pixel back. Each
// test creates the main scene into Main, fills its layout, places the window at (100, 100), shows
// it, and pumps before the first pixel is read. Expected positions are therefore 100 plus an
// offset inside the window. Main and the temporary profile folder live until TearDown.
class PYXSceneX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        Profile = std::filesystem::temp_directory_path() / ("pyx-scene-x11-" + std::to_string(getpid()));
        std::filesystem::create_directories(Profile);
        // The configuration needs its folder, so the folder is created first. The process id in
        // its name keeps test processes that run side by side apart.
        CoreConfigInitialize(Profile.u16string());
        // X11Unit goes first in the list, and TearDown takes it as the sign that SetUp got this
        // far.
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsDesktopUnit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXSceneControllerUnit,
                    &PYXManagerUnit});
        // A pointer that an earlier test left over the window would show its
        // controls hovered.
        X11TestMoveTo(0, 0);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped the test. Without a display nothing
        // was started or created, so there is nothing to undo.
        if (!IsUnitStarted(&X11Unit))
            return;
        // The manager lets go of its forms while Main still exists; only then is Main freed, and
        // the units stop after both.
        SkinEngineManager()->Clear();
        Free(Main);
        StopUnits();
        CoreConfigFinalize();
        std::filesystem::remove_all(Profile);
    }
    static void PumpFor(Integer ms)
    {
        // Makes ms / 10 passes, each of which empties the queue and then sleeps for 10 ms, so 300
        // gives 30 passes and a value below 10 gives none. Dispatching comes on top, which makes
        // ms a lower bound when it is a multiple of 10.
        for (Integer i = 0; i < ms / 10; ++i) {
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            // Painting and timers need real time to pass, and messages that arrive during the
            // sleep are taken by the next pass.
            Sleep(10);
        }
    }
    static uint32_t RootPixel(Integer x, Integer y)
    {
        std::vector<uint32_t> pixels;
        // Captures a rectangle of one pixel, as the right and bottom edges are exclusive. The mask
        // drops the top byte, so callers compare plain RRGGBB. A capture without pixels answers 0,
        // which is also black.
        EXPECT_TRUE(WindowBackend().CaptureScreen(RECT{x, y, x + 1, y + 1}, pixels));
        return pixels.empty() ? 0 : pixels[0] & 0xFFFFFF;
    }
    static TPYXLayoutContainer* AddPanel(TPYXScene* AScene, TPYXLayoutAlignment AAlign, TSize AMin, TAlphaColor AColor)
    {
        auto* panel = New<TPYXLayoutContainer>(nullptr);
        panel->SetAlignment(AAlign);
        // With automatic sizing off, the minimal size decides how much room an otherwise empty
        // panel asks for.
        panel->SetAutoSize(false);
        panel->SizeMinimal()->SetValue(AMin);
        panel->Color()->SetValue(AColor);
        // The parent comes last, so the panel joins the scene's layout with its alignment, size
        // and colour already set.
        panel->SetParent(AScene->Layout());
        return panel;
    }

    // Each test creates its own main scene here and leaves it to TearDown, so a test must not free
    // it.
    TPYXMainScene* Main = nullptr;
    std::filesystem::path Profile;
};

// Stands in for a visualization plug-in's picture: it fills the area it is given with one opaque
// green, which the signal test then looks for on the screen.
class TSignalX11Picture : public TNUXUnknownObject, public virtual IPYXBindingServiceImage {
    DECLARE_CLASS(TSignalX11Picture, TNUXUnknownObject)
public:
    bool IsAccessible() override { return true; }
    void ImageClientDisplaySizeChanged() override {}
    void ImageDraw(HDC ADC, const TRect& ARect) override { FillRectGdip(ADC, ARect, 0xFF00A000); }
    TSize ImageGetSize() override { return TSize{100, 80}; }
};

// A display at ALeft, 10 within the panel, of ASize.
template <class T>
T* AddSignalDisplay(TPYXLayoutContainer* AParent, Integer ALeft, TSize ASize)
{
    // Anchoring to the left and top only keeps ASize fixed, and the margins then act as the
    // position. ALeft 370 in a window at (100, 100) puts the left edge at screen x 470 and the top
    // at y 110.
    auto* control = New<T>(nullptr);
    control->PlaceInfo()->SetAnchors({akLeft, akTop});
    control->PlaceInfo()->Margins()->SetValue(TRect{ALeft, 10, 0, 0});
    control->PlaceInfo()->Size()->SetValue(ASize);
    control->SetParent(AParent);
    return control;
}


} // namespace

IMPLEMENT_CLASS(TSignalX11Picture, [](TClassBuilder<TSignalX11Picture>& c) { c.Implements<IPYXBindingServiceImage>(); })

namespace {

TEST_F(PYXSceneX11Test, ALoadedSkinShowsItsScenes)
{
    TPYXManager* manager = SkinEngineManager();
    Main = New<TPYXMainScene>(manager, 0);
    Main->SetName(u"Main");
    AddPanel(Main, laTop, {0, 40}, 0xFF00C000)->SetName(u"Caption");
    AddPanel(Main, laClient, {320, 200}, 0xFF2040C0)->SetName(u"Body");
    // The child form is made through the manager and named, because the name is what finds it
    // again after the skin has been loaded.
    TPYXScene* child = manager->AddCustomForm(u"Playlist");
    child->SetMasterForm(Main);
    AddPanel(child, laClient, {200, 240}, 0xFFC04020)->SetName(u"List");
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    manager->SaveSkin(skin.get());
    // Unloading before the load means that what shows later was built from the saved document and
    // not left over from the code above.
    manager->UnloadSkin();

    manager->LoadSkin(skin.get());
    // The child is looked up again, since the pointer from before UnloadSkin may no longer be
    // valid. Main is used on through its old pointer.
    child = static_cast<TPYXScene*>(manager->FindForm(u"Playlist"));
    ASSERT_NE(child, nullptr);
    Main->SetBounds(100, 100, Main->Width(), Main->Height());
    // At x 500 the child stands to the right of the main form, whose panels ask for a width of 320
    // from x 100. Overlapping windows would hide the pixels checked below.
    child->SetBounds(500, 100, child->Width(), child->Height());
    Main->SetVisible(true);
    child->SetVisible(true);
    PumpFor(800);
    // The caption is 40 high and the window starts at y 100, so y 110 lies in the caption and y
    // 200 in the body under it.
    EXPECT_EQ(RootPixel(150, 110), 0x00C000u) << "the main form's caption";
    EXPECT_EQ(RootPixel(150, 200), 0x2040C0u) << "its body";
    EXPECT_EQ(RootPixel(550, 200), 0xC04020u) << "the playlist";
    X11Screenshot("scenes");
}

TEST_F(PYXSceneX11Test, SignalDisplaysShowTheAnalysedSignal)
{
    TPYXManager* manager = SkinEngineManager();
    Main = New<TPYXMainScene>(manager, 0);
    auto* body = New<TPYXLayoutContainer>(nullptr);
    body->SetAlignment(laClient);
    body->SetAutoSize(false);
    body->SizeMinimal()->SetValue(TSize{480, 100});
    body->Color()->SetValue(0xFF303030);
    body->SetParent(Main->Layout());
    // The four displays stand side by side with gaps of 10: they span x 10..159, 170..269,
    // 280..359 and 370..469 of a window 480 wide. With 10 above and below, their height of 80
    // fills the 100 of the window.
    auto* spectrum = AddSignalDisplay<TPYXSpectrumDisplay>(body, 10, {150, 80});
    auto* gram = AddSignalDisplay<TPYXSpectrogramDisplay>(body, 170, {100, 80});
    auto* wave = AddSignalDisplay<TPYXWaveFormDisplay>(body, 280, {80, 80});
    auto* visual = AddSignalDisplay<TPYXVisualDisplay>(body, 370, {100, 80});
    Main->SetBounds(100, 100, 480, 100);
    Main->SetVisible(true);
    PumpFor(300);

    TGUVVisualizer visualizer;
    visualizer.SetSkipCount(256);
    std::vector<Single> frames;
    // A steady 440 Hz tone of amplitude 0.4 is mixed with a 3000 Hz tone of 0.3 that swells and
    // fades at 2 Hz. The sum stays within 0.7, and each value is pushed twice, once for each
    // stereo channel.
    for (Integer i = 0; i < 16384; ++i) {
        const Double t = i / 44100.0;
        const Single s = Single(0.4 * std::sin(2 * std::numbers::pi * 440 * t) + 0.3 * std::sin(2 * std::numbers::pi * 3000 * t) *
                                                                                      std::sin(2 * std::numbers::pi * 2 * t));
        frames.push_back(s);
        frames.push_back(s);
    }
    // The first 8192 frames give the visualizer a full block to analyse before the first
    // Calculate. The count goes in through a variable, which is set again before the next Feed.
    Integer n = 8192;
    visualizer.Feed(frames.data(), n);
    TORVOVisualData data{};
    // Each tick feeds 256 new frames, the same step as SetSkipCount. The last of 24 ticks starts
    // at 8192 + 256 * 23 = 14080 and ends at 14336, within the 16384 frames generated.
    for (Integer tick = 0; tick < 24 && visualizer.Calculate(&data); ++tick) {
        data.Reserved = 1;
        // The waveform display draws the first sample: a louder one per tick.
        data.Waveform[0][0] = data.Waveform[1][0] = Single(std::fabs(std::sin(tick * 0.4)));
        // The same record goes to all four displays through their common interface, and the
        // pumping at the end of the tick gives them time to draw before the next one.
        for (IPYXBindingClientVisual* client :
             std::initializer_list<IPYXBindingClientVisual*>{spectrum, gram, wave, visual})
            client->VisualDataChanged(data);
        n = 256;
        // The offset is doubled because the samples are interleaved: frame 8192 starts at index
        // 16384 of the vector.
        visualizer.Feed(frames.data() + 2 * (8192 + 256 * tick), n);
        PumpFor(20);
    }
    TSignalX11Picture picture;
    visual->SetService(&picture);
    visual->VisualizationModeChanged(1);
    PumpFor(600);

    EXPECT_EQ(visual->State(), dtVisual);
    EXPECT_EQ(RootPixel(100 + 370 + 50, 100 + 10 + 40), 0x00A000u) << "the visualization picture";
    // 440 Hz lies in record band 94, which the eighth of 20 columns (x 49..54) shows.
    EXPECT_EQ(RootPixel(100 + 10 + 51, 100 + 10 + 79), 0xFFFFFFu) << "the 440 Hz column";
    EXPECT_EQ(RootPixel(100 + 10 + 55, 100 + 10 + 79), 0x303030u) << "the gap after it";
    // The newest sample enters at the right edge, so x 79 is the last column of a display 80 wide,
    // and y 40 is the middle line.
    EXPECT_EQ(RootPixel(100 + 280 + 79, 100 + 10 + 40), 0xFFFFFFu) << "the newest waveform column";
    X11Screenshot("signal-displays");
    // The picture is a local that ends with the test, while the display lives until TearDown, so
    // the display has to drop it here.
    visual->SetService(nullptr);
}

// The tab control over a tabbed group's pages and a formatted text beside
// it, in a shown skin window.
TEST_F(PYXSceneX11Test, TabsAndFormattedTextShowInASkinWindow)
{
    StartUnits({&PYXGraphicsUnit, &PYXControlsTabControlUnit, &PYXControlsTextUnit});
    TPYXManager* manager = SkinEngineManager();
    Main = New<TPYXMainScene>(manager, 0);
    Main->SetName(u"Main");
    TPYXLayoutContainer* bar = AddPanel(Main, laTop, {400, 60}, 0xFF303030);
    auto* group = New<TPYXLayoutTabbedGroup>(nullptr);
    group->SetAlignment(laClient);
    group->SetParent(Main->Layout());
    for (const char16_t* name : {u"Music", u"Podcasts", u"Radio"}) {
        auto* page = New<TPYXLayoutContainer>(nullptr);
        page->SetDisplayName(name);
        page->Color()->SetValue(0xFF2040C0);
        page->SetParent(group);
    }
    group->SizeMinimal()->SetValue(TSize{400, 140});
    // Index 1 is the second page, "Podcasts", so the active tab is not the first one and the two
    // states can be told apart by position.
    group->SetPageIndex(1);

    auto* tabs = New<TPYXTabControl>(nullptr);
    tabs->PlaceInfo()->SetAnchors({akLeft, akTop, akRight});
    tabs->PlaceInfo()->Size()->SetValue(TSize{0, 24});
    TBitmap frames;
    frames.SetPixelFormat(pf32bit);
    frames.SetSize(240, 24);
    // Paints two tab frames of 120 x 24 side by side, grey for the normal state and orange for the
    // active one. The first two columns of each are black, which marks where a tab begins.
    for (Integer y = 0; y < 24; ++y)
        for (Integer x = 0; x < 240; ++x)
            static_cast<uint32_t*>(frames.ScanLine(y))[x] = x < 120 ? (x % 120 < 2 ? 0xFF000000 : 0xFF606060)
                                                                   : (x % 120 < 2 ? 0xFF000000 : 0xFFE0A020);
    tabs->TabsOptions()->Skin()->ImportFromImage(&frames, 96);
    // The layout and the count tell the texture that the frames lie next to each other, which cuts
    // the 240 pixels into two of 120.
    tabs->TabsOptions()->Skin()->Image()->SetLayout(ilHorizontal);
    tabs->TabsOptions()->Skin()->Image()->SetFrameCount(2);
    tabs->TabsOptions()->FontAt(0)->SetColor(0xFFFFFFFF);
    tabs->SetParent(bar);
    // The link to the group's pages is what creates the tabs: three pages give three tabs, before
    // the window has been shown.
    tabs->Bindings()->LinkAdd(group, u"Pages", u"Action");
    auto* text = New<TPYXTextDisplayEx>(nullptr);
    text->PlaceInfo()->SetAnchors({akLeft, akTop, akRight});
    // The text starts at y 28, under the tabs of 24, and ends at 58, inside the bar of 60.
    text->PlaceInfo()->Margins()->SetValue(TRect{4, 28, 4, 0});
    text->PlaceInfo()->Size()->SetValue(TSize{0, 30});
    text->Font()->SetColor(0xFFFFFFFF);
    text->FontColorForHyperlinks()->SetValue(0xFF40C0FF);
    text->SetWordWrap(true);
    text->SetTemplate(u"[B]Now playing:[/B] [I]a long title[/I] from [URL=www.example.org]the web[/URL]");
    text->SetParent(bar);
    // An assertion that ends the test is needed here, because the next line indexes the second
    // tab.
    ASSERT_EQ(tabs->ViewInfo()->Tabs().size(), 3u);
    EXPECT_EQ(tabs->TabActive(), tabs->ViewInfo()->Tabs()[1]);

    Main->SetBounds(100, 100, 400, 200);
    Main->SetVisible(true);
    PumpFor(800);
    // Both points lie in row 20 of the window. Offset 10 falls in the first tab past its black
    // edge, and offset 130 falls in the second.
    EXPECT_EQ(RootPixel(110, 120), 0x606060u) << "the first tab";
    EXPECT_EQ(RootPixel(230, 120), 0xE0A020u) << "the active tab";
    X11Screenshot("tabs-and-text");
}

// A button, a text display, an equalizer curve and a blurred glass over a
// red and blue backdrop, in a shown skin window.
TEST_F(PYXSceneX11Test, StandardControlsShowInASkinWindow)
{
    StartUnits({&NUXGraphicsFiltersUnit, &PYXGraphicsUnit, &PYXControlsButtonsUnit, &PYXControlsDisplaysUnit,
                &PYXControlsTextUnit});
    Main = New<TPYXMainScene>(SkinEngineManager(), 0);
    Main->SetName(u"Main");
    TPYXLayoutContainer* panel = AddPanel(Main, laClient, {400, 200}, 0xFF2040C0);
    auto* button = AddSignalDisplay<TPYXButton>(panel, 10, TSize{80, 30});
    FillFrameTexture(button->Skin(), 4, TSize{80, 30});
    button->SetCaption(u"Play");
    button->Fonts()->GetFont(0)->SetColor(0xFFFFFFFF);
    auto* text = AddSignalDisplay<TPYXTextDisplay>(panel, 100, TSize{200, 30});
    text->Font()->SetColor(0xFFFFFFFF);
    text->SetTemplate(u"Track title \u2014 a long artist name that does not fit");
    auto* equalizer = AddSignalDisplay<TPYXEqualizerDisplay>(panel, 10, TSize{180, 100});
    // AddSignalDisplay puts a control at y 10; the margins are set anew to move this one to a
    // second row at y 60, as with the red control and the glass.
    equalizer->PlaceInfo()->Margins()->SetValue(TRect{10, 60, 0, 0});
    equalizer->ColorCurve()->SetValue(0xFFFFE000);
    auto* red = AddSignalDisplay<TPYXControl>(panel, 220, TSize{40, 100});
    red->PlaceInfo()->Margins()->SetValue(TRect{220, 60, 0, 0});
    red->Color()->SetValue(0xFFFF0000);
    // The glass is added after the red control and so lies above it. It spans x 200..279, which
    // covers the red at 220..259 with 20 pixels of the blue panel on either side.
    auto* glass = AddSignalDisplay<TPYXBlurredGlass>(panel, 200, TSize{80, 100});
    glass->PlaceInfo()->Margins()->SetValue(TRect{200, 60, 0, 0});
    glass->SetBlurLevel(60);

    Main->SetBounds(100, 100, 400, 200);
    Main->SetVisible(true);
    PumpFor(800);
    EXPECT_EQ(RootPixel(100 + 12, 100 + 12), SkinTestFrameColor(0) & 0xFFFFFF) << "the button's normal frame";
    // Row 5 is above the controls, which start at y 10, so the bare panel shows there.
    EXPECT_EQ(RootPixel(100 + 195, 100 + 5), 0x2040C0u) << "the panel";
    // Takes the pixel at the left edge of the red. Unblurred it would be pure red, with no blue,
    // while its neighbour to the left would be the panel with a red of only 0x20. Both channels
    // above 0x30 therefore need mixing.
    const uint32_t edge = RootPixel(100 + 220, 100 + 110);
    EXPECT_GT(edge >> 16, 0x30u) << std::hex << edge << " red bleeds into the glass";
    EXPECT_GT(edge & 0xFF, 0x30u) << std::hex << edge << " and so does blue";
    X11Screenshot("standard-controls");
}

} // namespace
