// The visualization service's lists, cycling and lookup, and the wrapper's
// start, resize, stop and clicks against a recording test visualization.
#include <memory>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Visualization.Service.h"
#include "tests/Core/ORVO.CoreTestSupport.h"
#include "tests/support/TestEvents.h"

namespace {
// Records its calls as text; GetName fails for an empty name.
class TTestVisualization : public TComObject<IORVOExtensionEmbeddedVisualization, IORVOExtensionCustomVisualization> {
public:
    // With AInitializes false the Initialize call is still recorded before it fails, so a test
    // sees the attempt as well as what follows it.
    explicit TTestVisualization(UnicodeString AName, bool AInitializes = true)
        : FName(std::move(AName)), FInitializes(AInitializes)
    {
    }
    Integer GetFlags() override { return 4; }
    HRESULT GetMaxDisplaySize(Integer& AWidth, Integer& AHeight) override
    {
        AWidth = 800;
        AHeight = 600;
        return S_OK;
    }
    HRESULT GetName(IORVOString** AName) override
    {
        // Failing here makes the wrapper fall back to its own name, "Noname".
        if (FName.empty())
            return E_FAIL;
        *AName = new TORVOStringAdapter(FName);
        return S_OK;
    }
    HRESULT Initialize(Integer AWidth, Integer AHeight) override
    {
        Calls.push_back("init " + std::to_string(AWidth) + "x" + std::to_string(AHeight));
        return FInitializes ? S_OK : E_FAIL;
    }
    void Finalize() override { Calls.push_back("finalize"); }
    void Click(Integer X, Integer Y, Integer AButton) override
    {
        Calls.push_back("click " + std::to_string(X) + "," + std::to_string(Y) + "," + std::to_string(AButton));
    }
    // The two Draw overloads belong to the two interfaces; recording "draw" for the embedded one
    // and "data" for the custom one shows which way a call came.
    void Draw(HDC, const TORVOVisualData*) override { Calls.push_back("draw"); }
    void Resize(Integer AWidth, Integer AHeight) override
    {
        Calls.push_back("resize " + std::to_string(AWidth) + "x" + std::to_string(AHeight));
    }
    void Reserved() override {}
    void Draw(const TORVOVisualData*) override { Calls.push_back("data"); }

    std::vector<std::string> Calls;

private:
    UnicodeString FName;
    bool FInitializes;
};

class ORVOVisualizationServiceTest : public TORVOCoreTest {
protected:
    static TComPtr<TTestVisualization> Make(const UnicodeString& AName) { return MakeCom<TTestVisualization>(AName); }
};
} // namespace

TEST_F(ORVOVisualizationServiceTest, WrappersStartResizeStopAndClick)
{
    auto plugin = MakeCom<TTestVisualization>(u"Bars");
    TORVOEmbeddedVisualization wrapper(plugin.Get());
    // Not started yet, so this Draw must not reach the plugin; it is missing from the expected
    // calls.
    wrapper.Draw(0, nullptr);
    wrapper.Start(400, 300);
    // The size is the one given to Start, so nothing is passed on.
    wrapper.Resize(400, 300);
    wrapper.Draw(0, nullptr);
    // The middle button is dropped. The right one arrives as button 1 with the fractions scaled to
    // pixels: 0.5 * 400 = 200 and 0.25 * 300 = 75. The left one arrives as 0, and 399.6 is cut to
    // 399, which keeps it inside the width.
    wrapper.Click(mbMiddle, 0.5f, 0.25f);
    wrapper.Click(mbRight, 0.5f, 0.25f);
    wrapper.Click(mbLeft, 0.999f, 0);
    // A zero side finalizes the plugin, and the next usable size initializes it anew instead of
    // resizing it. Only the change to 500x300 is a plain resize. The second Stop finds nothing
    // running, so "finalize" comes once for each successful "init".
    wrapper.Resize(0, 300);
    wrapper.Resize(400, 300);
    wrapper.Resize(500, 300);
    wrapper.Stop();
    wrapper.Stop();
    EXPECT_EQ(plugin->Calls, (std::vector<std::string>{"init 400x300", "draw", "click 200,75,1", "click 399,0,0",
                                                        "finalize", "init 400x300", "resize 500x300", "finalize"}));
    TSize max{};
    EXPECT_TRUE(wrapper.GetMaxSize(max));
    EXPECT_EQ(max, (TSize{800, 600}));
    EXPECT_EQ(wrapper.Flags(), 4);

    auto failing = MakeCom<TTestVisualization>(u"", false);
    TORVOEmbeddedVisualization broken(failing.Get());
    // The failed Initialize leaves the wrapper not ready, so Draw and Resize stay away from the
    // plugin and Stop sends no "finalize" to something that never started.
    broken.Start(10, 10);
    broken.Draw(0, nullptr);
    broken.Resize(20, 20);
    broken.Stop();
    EXPECT_EQ(failing->Calls, (std::vector<std::string>{"init 10x10"})) << "a failed start is never used";
    EXPECT_TRUE(!broken.Initialized() && !broken.Ready());
    EXPECT_EQ(broken.Name(), u"Noname");
}

TEST_F(ORVOVisualizationServiceTest, TheServiceSortsCyclesAndRemoves)
{
    // The deleter pairs New with Free and also runs when an ASSERT leaves the test early.
    std::unique_ptr<TORVOServiceVisual, void (*)(TORVOServiceVisual*)> owner(New<TORVOServiceVisual>(),
                                                                             [](TORVOServiceVisual* s) { Free(s); });
    TORVOServiceVisual& service = *owner;
    TComPtr<IORVOServiceVisualizations> found;
    void* p = nullptr;
    // Asking the core for the interface shows that creating the service also registered it. The
    // reference is held by found, which is declared after owner and so is released before the
    // service is freed.
    ASSERT_TRUE(Succeeded(CoreInstance()->QueryInterface(IORVOServiceVisualizations::IID, &p)));
    found.Attach(static_cast<IORVOServiceVisualizations*>(p));
    ASSERT_EQ(service.EmbeddedVisualCount(), 1) << "the built-in album art from the start";
    TORVOEmbeddedVisualization* albumArt = service.GetEmbeddedVisual(0);
    EXPECT_EQ(albumArt->Name(), u"Album Art");
    EXPECT_TRUE(service.ExternalVisuals().empty());
    Integer changes = 0, removals = 0;
    TEventFunction<TNotifyEvent> listChanged([&](TObject*) { ++changes; });
    service.OnListChange = listChanged.Event();
    TEventFunction<TNotifyEvent> removed([&](TObject*) { ++removals; });
    service.OnRemove = removed.Event();

    auto beta = Make(u"beta"), alpha = Make(u"Alpha"), gamma = Make(u"Gamma");
    // The test class derives from two extension interfaces, so the cast names the one it is passed
    // through. One registration still fills both lists, as the count of external visuals below
    // shows.
    for (auto* v : {beta.Get(), alpha.Get(), gamma.Get()})
        service.RegisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(v));
    ASSERT_EQ(service.EmbeddedVisualCount(), 4);
    EXPECT_EQ(service.GetEmbeddedVisual(0), albumArt) << "\"Album Art\" sorts before \"Alpha\"";
    EXPECT_EQ(service.GetEmbeddedVisual(1)->Name(), u"Alpha");
    // The lookup ignores case and returns the listed wrapper itself, not a new one.
    EXPECT_EQ(service.FindByName(u"ALPHA"), service.GetEmbeddedVisual(1));
    EXPECT_EQ(service.FindByName(u"album art"), albumArt);
    EXPECT_EQ(service.FindByName(u"delta"), nullptr);
    EXPECT_EQ(service.ExternalVisuals().size(), 3u) << "each is both kinds";

    auto* first = service.GetEmbeddedVisual(0);
    auto* a = service.GetEmbeddedVisual(1);
    auto* b = service.GetEmbeddedVisual(2);
    auto* last = service.GetEmbeddedVisual(3);
    // Wraps a registered plugin but is not in the list itself. Next goes by the wrapper, not by
    // the plugin behind it, so it counts as unknown and the cycle begins at the first.
    TORVOEmbeddedVisualization stranger(alpha.Get());
    // Null is a stop of its own in the cycle: going forward, the last leads to null and null to
    // the first; going back, the first leads to null and null to the last.
    struct {
        TORVOEmbeddedVisualization* From;
        bool Forward;
        TORVOEmbeddedVisualization* To;
    } cycles[] = {{nullptr, true, first}, {last, true, nullptr}, {nullptr, false, last}, {first, false, nullptr},
                  {b, false, a},          {a, true, b},          {&stranger, true, first}};
    for (const auto& cycle : cycles)
        EXPECT_EQ(service.Next(cycle.From, cycle.Forward), cycle.To);

    service.DrawExternalVisuals(nullptr);
    // The plugin was registered but not started, so "data" is its only call.
    EXPECT_EQ(gamma->Calls, std::vector<std::string>{"data"});

    // A second registration of the same plugin adds a second wrapper. One UnregisterExtension then
    // removes both, 5 to 3, and announces each through OnRemove.
    service.RegisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(beta.Get()));
    EXPECT_EQ(service.EmbeddedVisualCount(), 5);
    service.UnregisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(beta.Get()));
    EXPECT_EQ(service.EmbeddedVisualCount(), 3);
    EXPECT_EQ(removals, 2) << "both wrappers announced";
    EXPECT_EQ(service.ExternalVisuals().size(), 3u);
    // Four registrations and one removal: the list change is announced once per call, even when
    // two wrappers go.
    EXPECT_EQ(changes, 5);

    // The built-in one goes like any other; with none left there is no next.
    std::unique_ptr<TORVOServiceVisual, void (*)(TORVOServiceVisual*)> empty(New<TORVOServiceVisual>(),
                                                                             [](TORVOServiceVisual* s) { Free(s); });
    ASSERT_EQ(empty->EmbeddedVisualCount(), 1);
    EXPECT_EQ(empty->Next(nullptr, true), empty->GetEmbeddedVisual(0));
    empty->UnregisterExtension(empty->GetEmbeddedVisual(0)->Intf());
    EXPECT_EQ(empty->EmbeddedVisualCount(), 0);
    EXPECT_EQ(empty->Next(nullptr, true), nullptr);
}
