// The visualization provider against recording test visualizations and
// clients: the data tick, the buffer size, the core's commands and the
// full-screen property, the menu, the settings and the full-screen display.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Core/ORVO.Plugins.Manager.h"
#include "tests/Core/plugins/TestPluginState.h"
#include "tests/support/TestFolder.h"

#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.SignalVisuals.h"
#include "SkinEngine/Providers/PYX.Providers.Visual.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/gfx/DC.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Cursors.h"
#include "platform/win/Input.h"
#include "platform/win/WindowTree.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"
#include "tests/support/TestEvents.h"

namespace {
// Fills the DC with its colour on every draw; may raise once.
class TVisualTestPlugin : public TComObject<IORVOExtensionEmbeddedVisualization> {
public:
    TVisualTestPlugin(UnicodeString AName, Integer AFlags = 0, TSize AMax = {})
        : FName(std::move(AName)), FFlags(AFlags), FMax(AMax)
    {
    }
    Integer GetFlags() override { return FFlags; }
    HRESULT GetMaxDisplaySize(Integer& AWidth, Integer& AHeight) override
    {
        // A width of 0 means the test set no maximum. The failure code then leaves the provider to
        // use the full display size.
        if (FMax.cx == 0)
            return E_FAIL;
        AWidth = FMax.cx;
        AHeight = FMax.cy;
        return S_OK;
    }
    HRESULT GetName(IORVOString** AName) override
    {
        *AName = new TORVOStringAdapter(FName);
        return S_OK;
    }
    HRESULT Initialize(Integer AWidth, Integer AHeight) override
    {
        Size = {AWidth, AHeight};
        return S_OK;
    }
    // An empty size marks a stopped visualization, which is what tests look for after a stop or a
    // removal.
    void Finalize() override { Size = {}; }
    // Packs the button into Y as thousands, so one point tells both: 1010 is button 1 at Y 10. It
    // needs Y below 1000.
    void Click(Integer X, Integer Y, Integer AButton) override { Clicks.push_back({X, Y + AButton * 1000}); }
    // The count rises before the exception, so a draw that raises is counted too. The flag is
    // cleared before the throw, and the next draw works again.
    void Draw(HDC DC, const TORVOVisualData*) override
    {
        ++Draws;
        if (RaiseOnce) {
            RaiseOnce = false;
            throw std::runtime_error("plug-in fault");
        }
        HBRUSH brush = CreateSolidBrush(Color);
        RECT r{0, 0, Size.cx, Size.cy};
        FillRect(DC, &r, brush);
        DeleteObject(brush);
    }
    void Resize(Integer AWidth, Integer AHeight) override { Size = {AWidth, AHeight}; }

    TSize Size{};
    Integer Draws = 0;
    bool RaiseOnce = false;
    COLORREF Color = RGB(255, 0, 0);
    std::vector<TPoint> Clicks;

private:
    UnicodeString FName;
    Integer FFlags;
    TSize FMax;
};

// A visual display client of a given size that logs what it is told.
class TVisualTestClient : public TNUXUnknownObject,
                          public virtual IPYXBindingClient,
                          public virtual IPYXBindingClientVisual,
                          public virtual IPYXBindingClientDisplay {
    DECLARE_CLASS(TVisualTestClient, TNUXUnknownObject)
public:
    // Without a size the client reports 0 by 0.
    explicit TVisualTestClient(TSize ASize = {}) : Size(ASize) {}
    void PinChanged(TComponent*, const UnicodeString& APinName) override { Pins.push_back(APinName); }
    void VisualDataChanged(const TORVOVisualData&) override { ++Data; }
    void VisualizationChanged() override { Log.push_back("switch"); }
    void VisualizationModeChanged(Integer AMode) override { Log.push_back(AMode ? "on" : "off"); }
    void GetDisplaySize(Integer& AWidth, Integer& AHeight) override
    {
        AWidth = Size.cx;
        AHeight = Size.cy;
    }
    // Tests change this directly and then have to call ImageClientDisplaySizeChanged, as a plain
    // field tells the provider nothing.
    TSize Size;
    Integer Data = 0;
    std::vector<std::string> Log;
    std::vector<UnicodeString> Pins;
};

// Keeps the value of each full-screen change event.
class TFullScreenEventHook : public TComObject<IORVOMessageHook> {
public:
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT&) override
    {
        // The value is read through the pointer at once, so the event must carry an Integer.
        if (AMessage == ORVO_EVENT_PROPERTY_CHANGED && AParam1 == Integer(ORVO_PROP_VISUAL_FULLSCREEN))
            Values.push_back(*static_cast<Integer*>(AParam2));
    }
    std::vector<Integer> Values;
};

class PYXProvidersVisualTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        PYXProvidersTest::SetUp();
        StartUnits({&FormsUnit, &MenusUnit, &NUXUtilsDesktopUnit, &NUXUIResourcesUnit, &NUXUIFormsUnit,
                    &NUXUIPopupMenuUnit});
        Provider = New<TPYXProviderVisual>(nullptr);
    }
    void TearDown() override
    {
        // The provider goes first, while the units it uses still run. Pumping then handles the
        // messages its end leaves in the queue before the base class stops the units.
        Free(Provider);
        Pump();
        PYXProvidersTest::TearDown();
    }
    // The returned reference keeps the plug-in alive after the service has dropped it, so a test
    // can still read its size and counters.
    TComPtr<TVisualTestPlugin> Register(const UnicodeString& AName, Integer AFlags = 0, TSize AMax = {})
    {
        auto plugin = MakeCom<TVisualTestPlugin>(AName, AFlags, AMax);
        Provider->Service()->RegisterExtension(plugin.Get());
        return plugin;
    }
    // "-" stands for no current visualization.
    UnicodeString Current() const { return Provider->Visualization() ? Provider->Visualization()->Name() : u"-"; }
    static void Pump()
    {
        Application->ProcessMessages();
    }
    // The colour of the pixel at (X, Y) after an ImageDraw of R into a layer.
    COLORREF DrawnPixel(const TRect& R, Integer X, Integer Y)
    {
        // The layer reaches exactly to the right and bottom edge of R. For {10, 10, 50, 30} it is
        // 50 by 30, with the drawing in its lower right 40 by 20.
        TNUXAlphaLayer layer(RectWidth(R) + R.Left, RectHeight(R) + R.Top);
        Provider->ImageDraw(layer.Handle(), R);
        const TRGBQuad c = layer.Colors()[Y * layer.Width() + X];
        return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
    }

    TPYXProviderVisual* Provider = nullptr;
};
} // namespace

IMPLEMENT_CLASS(TVisualTestClient, [](TClassBuilder<TVisualTestClient>& c) {
    c.Implements<IPYXBindingClient>();
    c.Implements<IPYXBindingClientVisual>();
    c.Implements<IPYXBindingClientDisplay>();
})

TEST_F(PYXProvidersVisualTest, TheDataTickRunsWhileSomeoneListensAndFeedsTheLevels)
{
    Integer calls = 0;
    TEventFunction<TPYXProviderVisualGetDataEvent> getData([&](TObject*, TORVOVisualData& AData) {
        ++calls;
        AData.Peaks[0] = 0.5f;
        AData.Peaks[1] = 0.125f;
    });
    Provider->OnGetData = getData.Event();
    // The timer is off without a listener, so passing time does not call the data event.
    Advance(100);
    EXPECT_FALSE(Provider->VisualTimerEnabled());
    EXPECT_EQ(calls, 0) << "nobody listens";

    TVisualTestClient client;
    Provider->ListenerAdd(&client);
    EXPECT_TRUE(Provider->VisualTimerEnabled());
    // 40 ms brings one tick and not two. The two level pins are announced with it.
    Advance(40);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client.Data, 1);
    EXPECT_EQ(client.Pins, (std::vector<UnicodeString>{u"LevelL", u"LevelR"}));
    EXPECT_EQ(PinInteger(Provider, u"LevelL"), 50);
    EXPECT_EQ(PinInteger(Provider, u"LevelR"), 12) << "12.5 rounds to even";
    // Written straight into the provider's record, without a tick. A level that is not a number
    // reads as 0.
    Provider->VisualData().Peaks[0] = std::numeric_limits<Single>::quiet_NaN();
    EXPECT_EQ(PinInteger(Provider, u"LevelL"), 0);
    Provider->ListenerRemove(&client);
    EXPECT_FALSE(Provider->VisualTimerEnabled());

    TStringList pins;
    Provider->GetPins(&pins);
    EXPECT_EQ(pins.Text(), u"ContextMenu\r\nDisplayValue\r\nFullScreen\r\nLevelL\r\nLevelR\r\n");
}

TEST_F(PYXProvidersVisualTest, TheBufferTakesTheLargestDisplayFittedIntoTheMaximum)
{
    auto plugin = Register(u"Bars", 0, {100, 100});
    TVisualTestClient wide({200, 100}), tall({100, 300});
    EXPECT_EQ(Provider->ImageGetSize(), (TSize{0, 0})) << "no display client";
    Provider->ListenerAdd(&wide);
    Provider->ListenerAdd(&tall);
    // The largest width and the largest height are taken separately, so 200 by 100 and 100 by 300
    // give 200 by 300, a size that neither client has.
    EXPECT_EQ(Provider->ImageGetSize(), (TSize{200, 300}));
    Provider->SetVisualization(Provider->Service()->FindByName(u"Bars"));
    // 200 by 300 must shrink to a third to fit 100 by 100. The width of 66.67 is cut to 66.
    EXPECT_EQ(Provider->ImageGetSize(), (TSize{66, 100}));
    EXPECT_EQ(plugin->Size, (TSize{66, 100})) << "started at the buffer size";
    // Starting from none is reported as the mode turning on, without a "switch".
    EXPECT_EQ(wide.Log, (std::vector<std::string>{"on"}));

    tall.Size = {50, 50};
    // The largest display is now 200 by 100, which is halved to 100 by 50. The running plug-in is
    // resized along with the buffer.
    Provider->ImageClientDisplaySizeChanged();
    EXPECT_EQ(Provider->ImageGetSize(), (TSize{100, 50})) << "fits already";
    EXPECT_EQ(plugin->Size, (TSize{100, 50}));
    Provider->ListenerRemove(&wide);
    Provider->ListenerRemove(&tall);
    EXPECT_EQ(Provider->ImageGetSize(), (TSize{0, 0}));
    EXPECT_EQ(plugin->Size, (TSize{0, 0})) << "stopped at an empty size";
}

TEST_F(PYXProvidersVisualTest, CommandsCycleStopAndRestoreTheVisualization)
{
    auto a = Register(u"Alpha"), b = Register(u"Beta"), s = Register(u"Scope");
    EXPECT_EQ(Send(ORVO_CMD_ISCOMMANDAVAILABLE, 57), S_OK);
    EXPECT_EQ(Send(ORVO_CMD_ISCOMMANDAVAILABLE, 14), E_NOTIMPL);
    std::vector<UnicodeString> seen;
    // Command 12 steps forward and 13 backward through a ring in which "none" is one of the stops.
    // Six steps forward go once round and arrive at the album art again; the first step back gives
    // none and the second the last one, Scope.
    for (Cardinal command : {12, 12, 12, 12, 12, 12, 13, 13})
        Send(command), seen.push_back(Current());
    EXPECT_EQ(seen, (std::vector<UnicodeString>{u"Album Art", u"Alpha", u"Beta", u"Scope", u"-", u"Album Art", u"-",
                                                u"Scope"}))
        << "the built-in album art comes first";
    EXPECT_EQ(Player->Count(ORVO_EVENT_VISUAL_CHANGED), 8u);

    Send(ORVO_CMD_VISUAL_STOP);
    EXPECT_EQ(Current(), u"-");
    TNUXIniFile config;
    // A stale key is planted so that saving has something to remove. With nothing running, the
    // name is kept under PrevVisualization and the Visualization key goes away; after a start it
    // is the other way round.
    config.WriteString(u"Player", u"Visualization", u"Alpha");
    Provider->ConfigSave(&config);
    EXPECT_EQ(config.ReadString(u"Player", u"PrevVisualization", {}), u"Scope");
    EXPECT_FALSE(config.ExistsKey(u"Player", u"Visualization"));
    EXPECT_FALSE(config.ExistsKey(u"Player", u"VisualSmoothStretch")) << "defaults are not stored";
    Send(ORVO_CMD_VISUAL_START);
    EXPECT_EQ(Current(), u"Scope");
    Provider->ConfigSave(&config);
    EXPECT_EQ(config.ReadString(u"Player", u"Visualization", {}), u"Scope");
    EXPECT_FALSE(config.ExistsKey(u"Player", u"PrevVisualization"));

    // This event also ends the current visualization but leaves the remembered name, so the start
    // that follows brings Scope back.
    Send(ORVO_EVENT_VISUAL_DROP);
    EXPECT_EQ(Current(), u"-");
    EXPECT_EQ(s->Size, (TSize{})) << "stopped";
    Send(ORVO_CMD_VISUAL_START);
    EXPECT_EQ(Current(), u"Scope") << "the stopped name stays";

    // Removing the current one moves on to the next.
    Send(ORVO_CMD_VISUAL_PREV);
    // The step back made Beta current. Removing it moves on to Scope, and removing Scope, the
    // last, leaves none. The remembered name "Scope" then matches nothing, and the start falls
    // back to the first.
    Provider->Service()->UnregisterExtension(b.Get());
    EXPECT_EQ(Current(), u"Scope");
    Provider->Service()->UnregisterExtension(s.Get());
    EXPECT_EQ(Current(), u"-") << "forward from the last is none";
    Send(ORVO_CMD_VISUAL_START);
    EXPECT_EQ(Current(), u"Album Art") << "no visualization by that name: the first";
}

TEST_F(PYXProvidersVisualTest, SettingsLoadAndTheIntervalIsClamped)
{
    Register(u"Alpha");
    Register(u"Beta");
    struct {
        Integer Asked, Kept;
    } intervals[] = {{0, 1}, {500, 60}, {7, 7}};
    // The interval is kept between 1 and 60: 0 becomes 1, 500 becomes 60, and 7 passes unchanged.
    for (const auto& c : intervals) {
        Provider->SetAutoSwitchInterval(c.Asked);
        EXPECT_EQ(Provider->AutoSwitchInterval(), c.Kept) << c.Asked;
    }
    TNUXIniFile config;
    // The name is written in capitals to show that the lookup ignores case: BETA selects Beta.
    config.SetSectionData(u"Player", u"VisualAutoSwitch=1\r\nVisualAutoSwitchInterval=3\r\nVisualization=BETA\r\n"
                                     u"VisualSmoothStretch=0\r\nFullScreenMonitorNumber=1\r\nPrevVisualization=X");
    Provider->ConfigLoad(&config);
    EXPECT_TRUE(Provider->AutoSwitch());
    EXPECT_EQ(Provider->AutoSwitchInterval(), 3);
    EXPECT_EQ(Current(), u"Beta");
    EXPECT_FALSE(Provider->SmoothStretch());
    EXPECT_EQ(Provider->FullScreenMonitorNumber(), 1);
    EXPECT_EQ(Provider->PrevVisualizationName(), u"X");

    // The interval counts in minutes, so 3 is 180000 ms. Which visualization follows is left open;
    // the test just requires that one of the three is current.
    Advance(3 * 60000);
    EXPECT_TRUE(Current() == u"Album Art" || Current() == u"Alpha" || Current() == u"Beta")
        << "the automatic switch keeps one current";
    config.SetSectionData(u"Player", u"Visualization=Nothing");
    // A name that matches nothing leaves no visualization, even though one was running.
    Provider->ConfigLoad(&config);
    EXPECT_EQ(Current(), u"-");
}

TEST_F(PYXProvidersVisualTest, FramesRenderOnDrawingOrOnEveryTickAndFaultsAreSwallowed)
{
    auto plugin = Register(u"Bars");
    TVisualTestClient client({40, 20});
    Provider->ListenerAdd(&client);
    Provider->SetVisualization(Provider->Service()->FindByName(u"Bars"));
    EXPECT_TRUE(Provider->BuildVisualFrameOnDrawing());
    // Reads the bottom right pixel, so the frame must fill the whole 40 by 20. This first drawing
    // renders the frame, and the next one reuses it because no tick came in between.
    EXPECT_EQ(DrawnPixel({0, 0, 40, 20}, 39, 19), RGB(255, 0, 0));
    EXPECT_EQ(plugin->Draws, 1);
    DrawnPixel({0, 0, 40, 20}, 0, 0);
    EXPECT_EQ(plugin->Draws, 1) << "no new data";
    Advance(33);
    plugin->Color = RGB(0, 0, 255);
    // The tick marked the frame as changed, so this drawing renders the new colour. The rectangle
    // is 40 by 20 again, shifted by 10. The stretched drawing after it reuses the same frame.
    EXPECT_EQ(DrawnPixel({10, 10, 50, 30}, 10, 10), RGB(0, 0, 255)) << "an equal-size copy at the rectangle";
    EXPECT_EQ(DrawnPixel({0, 0, 80, 80}, 79, 79), RGB(0, 0, 255)) << "stretched to cover the rectangle";

    plugin->RaiseOnce = true;
    Advance(33);
    EXPECT_NO_THROW(DrawnPixel({0, 0, 40, 20}, 0, 0));
    // The first frame, the blue one and the one that raised make three. The failed frame stays
    // marked as changed, so the next drawing tries again without waiting for a tick.
    EXPECT_EQ(plugin->Draws, 3);
    plugin->Color = RGB(0, 255, 0);
    EXPECT_EQ(DrawnPixel({0, 0, 40, 20}, 0, 0), RGB(0, 255, 0)) << "the frame still counts as changed";

    // Flag 4: a frame on every tick, none while drawing.
    auto everyTick = Register(u"Scope", ORVO_VISUAL_FLAG_RENDER_ON_TICK);
    Send(ORVO_CMD_VISUAL_NEXT);
    EXPECT_EQ(Current(), u"Scope");
    EXPECT_FALSE(Provider->BuildVisualFrameOnDrawing());
    DrawnPixel({0, 0, 40, 20}, 0, 0);
    Advance(33);
    Advance(33);
    DrawnPixel({0, 0, 40, 20}, 0, 0);
    EXPECT_EQ(everyTick->Draws, 3);
    Provider->ClickAt(mbMiddle, 0.5f, 0.5f);
    // Half of 40 by 20 is (20, 10). The plug-in receives button 1 for the middle button, which the
    // test plug-in adds to Y as 1000.
    EXPECT_EQ(everyTick->Clicks, (std::vector<TPoint>{{20, 1010}}));
    // The client lives on the stack, so it has to be detached before the test returns.
    Provider->ListenerRemove(&client);
}

TEST_F(PYXProvidersVisualTest, TheMenuListsNoneAndTheVisualizations)
{
    // Entry 5 becomes the caption of the menu's first item, and the Visuals.VisualMenu entry
    // becomes the hint of the ContextMenu pin.
    std::ofstream(Langs.Native("English.lng")) << "[MSG]\n5=No visualization\n[Actions]\nVisuals.VisualMenu=Visuals\n";
    CurrentLocalization()->LoadFromFile(u"English.lng");
    Register(u"Beta");
    Register(u"alpha");
    Send(ORVO_CMD_VISUAL_NEXT);
    // The menu comes from New, so the pointer needs a deleter that calls Free.
    std::unique_ptr<TPopupMenu, void (*)(TPopupMenu*)> owner(New<TPopupMenu>(nullptr), [](TPopupMenu* m) { Free(m); });
    TPopupMenu& menu = *owner;
    Provider->BuildMenu(menu.Items());
    ASSERT_EQ(menu.Items()->Count(), 4);
    std::vector<UnicodeString> captions;
    for (Integer i = 0; i < 4; ++i) {
        TMenuItem* item = menu.Items()->Items(i);
        captions.push_back(item->Caption() + (item->Checked() ? u"*" : u"") + (item->Default() ? u"!" : u""));
        EXPECT_TRUE(item->RadioItem());
    }
    // "*" marks a checked item and "!" the default one. "alpha" stands before "Beta" although it
    // was registered later, so the order is by name without regard to case.
    EXPECT_EQ(captions, (std::vector<UnicodeString>{u"No visualization", u"Album Art*!", u"alpha", u"Beta"}));
    // The menu is built once. Its items still act correctly after the current visualization has
    // changed.
    menu.Items()->Items(3)->Click();
    EXPECT_EQ(Current(), u"Beta");
    menu.Items()->Items(0)->Click();
    EXPECT_EQ(Current(), u"-");
    EXPECT_EQ(PinHint(Provider, u"ContextMenu"), u"Visuals");
}

TEST_F(PYXProvidersVisualTest, TheFullScreenPinSwitchesTheDisplayAndSkinDisplaysGoBlack)
{
    auto events = MakeCom<TFullScreenEventHook>();
    CoreInstance()->Dispatcher()->Hook(events.Get());
    TComPtr<IPYXBindingServiceAction> action;
    TComPtr<IPYXBindingServiceDataBoolean> state;
    // One pin offers two services: the action toggles the full-screen display, and the boolean
    // reports whether it is on.
    ASSERT_TRUE(Provider->Helper()->GetService(u"FullScreen", action));
    ASSERT_TRUE(Provider->Helper()->GetService(u"FullScreen", state));
    // Without even the built-in album art there is nothing to show.
    Provider->Service()->UnregisterExtension(Provider->Service()->GetEmbeddedVisual(0)->Intf());
    ASSERT_EQ(Provider->Service()->EmbeddedVisualCount(), 0);
    // With nothing registered the action changes no state and sends no event.
    action->Execute();
    EXPECT_FALSE(state->DataGetAsBoolean()) << "no visualization at all";
    EXPECT_TRUE(events->Values.empty());

    auto plugin = Register(u"Bars");
    TVisualTestClient skin({40, 20});
    Provider->ListenerAdd(&skin);
    // No visualization is current yet, so the action selects the first one, Bars, before it shows
    // the display.
    action->Execute();
    EXPECT_EQ(Current(), u"Bars");
    ASSERT_TRUE(state->DataGetAsBoolean());
    TPYXFullScreenVisualDisplay* display = Provider->FullScreenForm();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->BoundsRect(), (TRect{0, 0, 1920, 1080}));
    EXPECT_TRUE(display->Visible());
    EXPECT_EQ(Provider->ImageGetSize(), (TSize{1920, 1080})) << "the display counts among the sizes";
    Integer value = 0;
    // The first parameter chooses the direction: 0 reads the property into the value and 1 writes
    // it. On is reported as -1.
    EXPECT_EQ(Send(ORVO_PROP_VISUAL_FULLSCREEN, 0, &value), S_OK);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(DrawnPixel({0, 0, 40, 20}, 5, 5), RGB(0, 0, 0)) << "skin displays paint black";

    // The display cannot be moved.
    SetWindowPos(display->WindowHandle(), 0, 100, 100, 300, 300, SWP_NOZORDER);
    EXPECT_EQ(display->BoundsRect(), (TRect{0, 0, 1920, 1080}));

    // Esc leaves through the core property.
    HeadlessBackend().TypeKey(VK_ESCAPE);
    // Leaving the mode goes through the message queue, so the checks below need the queue emptied
    // first.
    Pump();
    EXPECT_FALSE(Provider->FullScreenMode());
    EXPECT_EQ(Provider->FullScreenForm(), nullptr);
    EXPECT_EQ(events->Values, (std::vector<Integer>{-1, 0}));
    // Writing needs a value to read from; a null pointer is refused and the mode stays as it is.
    EXPECT_EQ(Send(ORVO_PROP_VISUAL_FULLSCREEN, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(Provider->ImageGetSize(), (TSize{40, 20}));

    // Switching the visualization to none closes the display.
    value = 1;
    // 1 switches the mode on as well, although reading reports -1.
    EXPECT_EQ(Send(ORVO_PROP_VISUAL_FULLSCREEN, 1, &value), S_OK);
    ASSERT_TRUE(Provider->FullScreenMode());
    // Bars is the last one, so the step forward gives none, and the display closes with it.
    Send(ORVO_CMD_VISUAL_NEXT);
    Pump();
    EXPECT_FALSE(Provider->FullScreenMode());
    EXPECT_EQ(events->Values.back(), 0);
    Provider->ListenerRemove(&skin);
    CoreInstance()->Dispatcher()->Unhook(events.Get());
}

TEST_F(PYXProvidersVisualTest, TheFullScreenCursorHidesAfterTwoQuietSeconds)
{
    Register(u"Bars");
    Provider->SetFullScreenMode(true);
    TPYXFullScreenVisualDisplay* display = Provider->FullScreenForm();
    ASSERT_NE(display, nullptr);
    // Moving the mouse restarts the quiet time, so the two seconds count from here.
    HeadlessBackend().MoveMouse(POINT{500, 500});
    Pump();
    EXPECT_EQ(display->Cursor(), crDefault);
    Advance(1000);
    EXPECT_EQ(display->Cursor(), crDefault);
    // Together with the 1000 ms before, this makes 2100 ms without movement, just past the limit.
    // The next move brings the default cursor back.
    Advance(1100);
    EXPECT_EQ(display->Cursor(), crPYXNoCursor);
    HeadlessBackend().MoveMouse(POINT{510, 500});
    Pump();
    EXPECT_EQ(display->Cursor(), crDefault);
    Provider->SetFullScreenMode(false);
}

TEST_F(PYXProvidersVisualTest, APluginVisualizationThatRaisesIsUnloadedAndThePreviewGoesOn)
{
    StartUnits({&ORVOPluginsManagerUnit});
    std::vector<UnicodeString> messages;
    // The handler is static and refers to a local list. It is reset at the end so that no later
    // message writes to a list that is gone.
    TORVOPluginManager::MessageProc = [&](const UnicodeString& AText, const UnicodeString&) { messages.push_back(AText); };
    TTestFolder folder("orvo-visual-plugin");
    const std::filesystem::path library = std::filesystem::path(folder.Native()) / "Crash.so";
    // The manager renames a library whose visualization raised, so the test works on a copy in its
    // own folder and leaves the built one as it was.
    std::filesystem::copy_file(TestPluginsFolder() / "HeaderPlugin.so", library);
    ASSERT_TRUE(PluginManager()->Load(Utf8ToString(library.string())));
    auto bars = Register(u"Bars");
    TVisualTestClient client({40, 20});
    Provider->ListenerAdd(&client);
    Provider->SetVisualization(Provider->Service()->FindByName(u"Noname"));
    ASSERT_NE(Provider->Visualization(), nullptr);
    // The state lives inside the loaded library. It may be used until the tick that raises,
    // because the library is unloaded there, and the test does not touch it afterwards.
    auto state = reinterpret_cast<TTestPluginStateProc>(
        GetProcAddress(PluginManager()->Items(0)->LibraryHandle(), "TestPluginState"))();
    DrawnPixel({0, 0, 40, 20}, 0, 0);
    EXPECT_EQ(state->Draws, 1);
    state->RaiseInDraw = true;
    Advance(33); // on every tick: its flags have bit 4

    EXPECT_EQ(PluginManager()->Count(), 0);
    EXPECT_TRUE(std::filesystem::exists(library.string() + "_unstable"));
    EXPECT_EQ(messages.size(), 1u);
    // The removed visualization came after Bars, so moving on from it ends at none.
    EXPECT_EQ(Current(), u"-") << "forward from the removed one, the last";
    Provider->SetVisualization(Provider->Service()->FindByName(u"Bars"));
    Advance(33);
    EXPECT_EQ(DrawnPixel({0, 0, 40, 20}, 0, 0), RGB(255, 0, 0)) << "the preview goes on";
    Provider->ListenerRemove(&client);
    TORVOPluginManager::MessageProc = {};
}

namespace {
// The visual display shows its final state at once, while it is set.
class TNoAnimationsHost : public TPYXSceneHost {
public:
    // Installs itself as the scene host and clears the host again when destroyed, so one such
    // object at a time covers the scope it lives in.
    TNoAnimationsHost() { PYXSetSceneHost(this); }
    ~TNoAnimationsHost() override { PYXSetSceneHost(nullptr); }
    bool SettingBool(const UnicodeString& AName, bool ADefault) override
    {
        // Switches off this one setting; other names get the default that the caller passed.
        return AName == u"UseVisualDisplayAnimation" ? false : ADefault;
    }
};
} // namespace

TEST_F(PYXProvidersVisualTest, ASkinDisplayBoundToTheProviderFollowsTheCommandsAndTheLevelsFollowThePeaks)
{
    StartUnits({&NUXUIAnimationUnit, &PYXGraphicsUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit,
                &PYXControlsDisplaysSignalVisualsUnit});
    // Made before the display, so the display finds animation switched off. It is also declared
    // before the root layout, which is therefore freed while the host is still set.
    TNoAnimationsHost host;
    // The link below finds its source by this name. Its non-null source shows that the lookup
    // worked.
    Provider->SetName(u"prvVisual");
    auto scope = Register(u"Scope");
    std::unique_ptr<TPYXLayout, void (*)(TPYXLayout*)> root(New<TPYXLayout>(nullptr), [](TPYXLayout* l) { Free(l); });
    auto* body = New<TPYXLayoutContainer>(nullptr);
    body->SetAlignment(laClient);
    body->SetParent(root.get());
    auto* display = New<TPYXVisualDisplay>(nullptr);
    display->PlaceInfo()->SetAnchors({akLeft, akTop});
    display->PlaceInfo()->Size()->SetValue(TSize{120, 80});
    display->SetParent(body);
    FillFrameTexture(display->Skin(), 1, TSize{120, 80});
    root->Resize(TRect{0, 0, 160, 100});
    ASSERT_NE(display->Bindings()->LinkAdd(u"prvVisual", u"DisplayValue", u"DisplayValue")->Source(), nullptr);
    EXPECT_TRUE(Provider->VisualTimerEnabled()) << "the display listens";
    EXPECT_EQ(Provider->ImageGetSize(), (TSize{120, 80}));

    TProviderTestClient levels;
    Provider->ListenerAdd(&levels);
    // The record's peaks of the next ticks.
    std::vector<std::pair<Single, Single>> peaks = {{0.25f, 0.75f}, {1.0f, 0.0f}, {0.5f, 0.125f}};
    size_t tick = 0;
    TEventFunction<TPYXProviderVisualGetDataEvent> getData([&](TObject*, TORVOVisualData& AData) {
        // Takes the next pair on a tick and stays at the last pair once the list has run out.
        // Setting tick back to 0 plays the list again.
        const auto& p = peaks[std::min(tick++, peaks.size() - 1)];
        AData.Peaks[0] = p.first;
        AData.Peaks[1] = p.second;
    });
    Provider->OnGetData = getData.Event();

    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    // The display's middle pixel, painted afresh: 'L' the logo, 'S' the test
    // visualization's red, 'A' anything else the album art drew.
    auto shown = [&]() {
        // Going through an empty size discards the old picture, so a pixel left from an earlier
        // paint cannot pass for a new one.
        picture.SetSize(0, 0);
        picture.SetSize(160, 100);
        root->Paint(picture.Canvas());
        const TAlphaColor c = static_cast<const uint32_t*>(picture.ScanLine(40))[60];
        // The display covers 120 by 80 from the corner, so (60, 40) is its middle. Logo and red
        // are tested first, because 'A' accepts an opaque pixel of whatever colour; '?' means the
        // pixel was not opaque and matches no step.
        return c == SkinTestFrameColor(0) ? 'L' : c == 0xFFFF0000u ? 'S' : (c >> 24) == 0xFF ? 'A' : '?';
    };
    EXPECT_EQ(shown(), 'L') << "no visualization: the logo";

    for (Cardinal command : {12u, 13u, 57u, 58u})
        EXPECT_EQ(Send(ORVO_CMD_ISCOMMANDAVAILABLE, Integer(command)), S_OK) << command;
    struct {
        Cardinal Command;
        const char16_t* Current;
        char Shown;
    } steps[] = {
        {ORVO_CMD_VISUAL_NEXT, u"Album Art", 'A'}, // forward from none: the first
        {ORVO_CMD_VISUAL_NEXT, u"Scope", 'S'},
        {ORVO_CMD_VISUAL_NEXT, u"-", 'L'}, // forward from the last: none
        {ORVO_CMD_VISUAL_PREV, u"Scope", 'S'}, // backward from none: the last
        {ORVO_CMD_VISUAL_STOP, u"-", 'L'},
        {ORVO_CMD_VISUAL_STOP, u"-", 'L'}, // nothing to stop: the stopped name stays
        {ORVO_CMD_VISUAL_START, u"Scope", 'S'}, // the stopped one again
        {ORVO_CMD_VISUAL_START, u"Scope", 'S'}, // one is current: nothing changes
        {ORVO_CMD_VISUAL_PREV, u"Album Art", 'A'},
        {ORVO_CMD_VISUAL_PREV, u"-", 'L'}, // backward from the first: none
        {ORVO_CMD_VISUAL_START, u"Scope", 'S'}, // the name the stop kept, not the last shown
    };
    // The order of the steps matters, since each starts from the state the one before left. The
    // tick after the command gives the display a frame to paint, while name and mode must be right
    // before it.
    for (const auto& step : steps) {
        Send(step.Command);
        EXPECT_EQ(Current(), step.Current) << step.Command;
        EXPECT_EQ(display->VisualMode(), step.Shown != 'L') << step.Command;
        Advance(33);
        EXPECT_EQ(shown(), step.Shown) << step.Command << " to " << StringToUtf8(step.Current);
    }
    EXPECT_EQ(Provider->PrevVisualizationName(), u"Scope");
    EXPECT_EQ(scope->Size, (TSize{120, 80})) << "started at the display's size";

    // The levels follow the record of each tick and are announced with it.
    tick = 0;
    // The steps above already announced levels, so the three new ticks are counted from here.
    const size_t before = levels.Count(u"LevelL");
    struct {
        Integer Left, Right;
    } expected[] = {{25, 75}, {100, 0}, {50, 12}};
    for (const auto& e : expected) {
        Advance(33);
        // The level is the peak in percent: 0.25 gives 25, and 0.125 gives 12.5, which rounds to
        // 12.
        EXPECT_EQ(PinInteger(Provider, u"LevelL"), e.Left);
        EXPECT_EQ(PinInteger(Provider, u"LevelR"), e.Right);
    }
    EXPECT_EQ(levels.Count(u"LevelL"), before + 3);
    EXPECT_EQ(levels.Count(u"LevelR"), levels.Count(u"LevelL"));

    Provider->ListenerRemove(&levels);
    // Unlinking removes the last listener, as the level client went just before, and the data
    // timer stops.
    display->Bindings()->LinksClear();
    EXPECT_FALSE(Provider->VisualTimerEnabled());
}
