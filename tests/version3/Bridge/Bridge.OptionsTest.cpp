/*
 * Tests the registry of options pages, which lists the program's own pages and the frames of
 * plug-ins together and sends message 8200 when an entry comes or goes. A page is registered as a
 * factory: it is made when the handles are created and freed when they are destroyed, while its
 * entry stays in the list. Logging pages append their calls to one string, so a test can compare
 * the exact order. The registry needs the core, so the fixture installs the dispatcher first and
 * then starts the core unit ahead of the registry's unit.
 */
#include "version3/Bridge/Bridge.Options.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Classes.h"
#include "SkinEditor/Options/ORVOOptionsDialogClasses.h"
#include "platform/rtl/Exceptions.h"
#include "version3/Bridge/Bridge.Core.h"

namespace v3 {
namespace {

// The messages the registry sends through the core.
class TRecordingDispatcher : public TInterfacedObject, public virtual IORVOServiceMessageDispatcher {
    DECLARE_CLASS(TRecordingDispatcher, TInterfacedObject)
public:
    // Only the message number is kept, which is enough to count the notices about changes to the
    // list.
    HRESULT Send(Cardinal AMessage, Integer, void*) override
    {
        Sent.push_back(AMessage);
        return S_OK;
    }
    Cardinal New(const char16_t*) override { return 0x10000; }
    HRESULT Hook(IORVOMessageHook*) override { return S_OK; }
    HRESULT Unhook(IORVOMessageHook*) override { return S_OK; }

    std::vector<Cardinal> Sent;
};
IMPLEMENT_CLASS(TRecordingDispatcher,
                [](TClassBuilder<TRecordingDispatcher>& c) { c.Implements<IORVOServiceMessageDispatcher>(); })

// A page that writes down what its frame asks of it.
struct TLoggingPage final : TBridgeOptionsPage {
    TLoggingPage(std::string AName, Cardinal AAttributes, HWND AHandle, std::string& ALog)
        : Name(std::move(AName)), Attributes(AAttributes), Handle(AHandle), Log(ALog)
    {
    }
    HWND PageHandle() override { return Handle; }
    UnicodeString PageCaption() override { return Utf8ToString(Name); }
    Cardinal PageAttributes() override { return Attributes; }
    bool PageLoaded() override { return Loaded; }
    void PageLoad() override
    {
        // The flag stays set once the page has loaded; the registry asks for it through
        // PageLoaded.
        Loaded = true;
        Log += Name + ".load ";
    }
    void PageLocalize() override { Log += Name + ".localize "; }
    void PageSave() override { Log += Name + ".save "; }
    void PageFree() override
    {
        // The log entry is written first because Name goes with the object. A page must come from
        // new, and nobody may use it after this call.
        Log += Name + ".free ";
        delete this;
    }

    std::string Name;
    Cardinal Attributes;
    HWND Handle;
    // The string belongs to the fixture and has to outlive the pages that write to it.
    std::string& Log;
    bool Loaded = false;
};

// A plug-in's frame: only the plug-in interface.
class TPluginFrame : public ::TNUXInterfacedObject, public virtual ::IORVOOptionsDialogFrame {
    DECLARE_CLASS(TPluginFrame, ::TNUXInterfacedObject)
public:
    // Detach gives the string's reference to the caller, who then has to release it.
    HRESULT GetName(::IORVOString** AName) override
    {
        *AName = ::ORVOString(u"Plug-in page").Detach();
        return S_OK;
    }
    // A made-up handle that differs from those of the built-in pages, which are 100 plus the ID.
    HWND CreateFrame(HWND) override { return 900; }
    void DestroyFrame() override {}
    void Notification(Integer) override {}
};
IMPLEMENT_CLASS(TPluginFrame, [](TClassBuilder<TPluginFrame>& c) { c.Implements<::IORVOOptionsDialogFrame>(); })

class V3BridgeOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoreInstallGeneration(Dispatcher.Get(), nullptr);
        StartUnits({&ORVOCoreUnit, &ORVOOptionsDialogFramesUnit});
    }
    void TearDown() override
    {
        StopUnits();
        CoreInstallGeneration(nullptr, nullptr);
    }
    void AddPage(const std::string& AName, Integer AID, bool AChild, Cardinal AAttributes = 0)
    {
        // The factory runs later, when the handles are created, so the name, ID and attributes are
        // captured by value. The page with ID 16 gets handle 116.
        OptionsFramesAdd(AID, AChild, [this, AName, AID, AAttributes](HWND AParent) -> TBridgeOptionsPage* {
            Log += AName + ".create(" + std::to_string(AParent) + ") ";
            return new TLoggingPage(AName, AAttributes, HWND(100 + AID), Log);
        });
    }

    TComPtr<TRecordingDispatcher> Dispatcher{New<TRecordingDispatcher>()};
    std::string Log;
};

TEST_F(V3BridgeOptionsTest, PagesAreFramesInRegistrationOrderAndCrossByHandle)
{
    AddPage("info", 10, false);
    AddPage("blur", 16, true);
    AddPage("lang", 1, true, OptionsPageNoReload);
    // One message for each page added, sent before a window exists.
    EXPECT_EQ(Dispatcher->Sent, (std::vector<Cardinal>{8200, 8200, 8200}));
    ASSERT_EQ(OptionsFramesCount(), 3);
    EXPECT_EQ(OptionsFramesItem(0).Handle, 0u) << "no window before the dialog opens";

    OptionsFramesCreateHandles(77);
    // Each frame is made, localized and loaded; the language page loads when shown.
    EXPECT_EQ(Log, "info.create(77) info.localize info.load blur.create(77) blur.localize blur.load "
                   "lang.create(77) lang.localize ");
    const TBridgeOptionsFrame blur = OptionsFramesItem(1);
    EXPECT_TRUE(blur.BuiltIn);
    EXPECT_EQ(blur.ID, 16);
    EXPECT_TRUE(blur.Child);
    EXPECT_EQ(blur.Handle, 116u);
    EXPECT_FALSE(OptionsFramesItem(0).Child);
    UnicodeString name;
    EXPECT_EQ(OptionsFrameName(blur.Frame, name), S_OK);
    EXPECT_EQ(name, u"blur");
    EXPECT_FALSE(OptionsFrameHasKeyboardHelper(blur.Frame));

    Log.clear();
    // The lang page is missing from both rounds: it has not been loaded yet, and the load notice
    // does not load it either.
    OptionsFramesNotify(ORVO_OFN_SAVE);
    OptionsFramesNotify(ORVO_OFN_LOAD);
    EXPECT_EQ(Log, "info.save blur.save info.load blur.load ") << "the unloaded page is not saved";

    Log.clear();
    OptionsFramesDestroyHandles();
    EXPECT_EQ(Log, "info.free blur.free lang.free ");
    // The frame taken earlier can still be asked after its page is gone; the name came from the
    // page, so the call now fails.
    EXPECT_EQ(OptionsFrameName(blur.Frame, name), E_FAIL) << "no page, no name";
    Log.clear();
    OptionsFramesNotify(ORVO_OFN_LOAD);
    EXPECT_EQ(Log, "") << "frames without a window are not told";
}

TEST_F(V3BridgeOptionsTest, APluginFrameComesThroughTheCoreAsAFrameWithoutID)
{
    AddPage("info", 10, false);
    TComPtr<::IORVOOptionsDialogFrame> plugin(New<TPluginFrame>());
    // The plug-in's frame is registered with the core under the service's IID, not with the
    // registry itself, and still appears after the built-in page.
    ASSERT_EQ(CoreRegisterExtension(::IORVOServiceOptionsDialog::IID, plugin.Get()), S_OK);
    ASSERT_EQ(OptionsFramesCount(), 2);
    OptionsFramesCreateHandles(77);
    const TBridgeOptionsFrame frame = OptionsFramesItem(1);
    EXPECT_FALSE(frame.BuiltIn);
    EXPECT_EQ(frame.Handle, 900u);
    UnicodeString name;
    EXPECT_EQ(OptionsFrameName(frame.Frame, name), S_OK);
    EXPECT_EQ(name, u"Plug-in page");
    ASSERT_EQ(CoreUnregisterExtension(::IORVOServiceOptionsDialog::IID, plugin.Get()), S_OK);
    EXPECT_EQ(OptionsFramesCount(), 1);
    // One message each for the page, the plug-in's arrival and its removal; creating the handles
    // added none.
    EXPECT_EQ(Dispatcher->Sent, (std::vector<Cardinal>{8200, 8200, 8200}));
}

TEST_F(V3BridgeOptionsTest, TheServiceShowsPagesOnlyOnTheMainThread)
{
    AddPage("info", 10, false);
    IUnknown* shown = nullptr;
    bool created = false;
    OptionsFramesSetShowHandler([&](IUnknown* AFrame, bool ACreate) {
        shown = AFrame;
        created = ACreate;
    });
    IUnknown* frame = OptionsFramesItem(0).Frame;
    EXPECT_EQ(OptionsFramesShow(frame, true), S_OK);
    EXPECT_EQ(shown, frame);
    EXPECT_TRUE(created);

    HRESULT worker = S_OK;
    // Joining at once means that the worker's result is written before it is read. The worker
    // passes false, so a handler that ran would have cleared created.
    std::thread([&] { worker = OptionsFramesShow(frame, false); }).join();
    EXPECT_EQ(worker, E_ACCESSDENIED);
    EXPECT_TRUE(created) << "the handler did not run for the worker";

    // An exception must not leave a call that answers by HRESULT, so it comes back as
    // E_UNEXPECTED.
    OptionsFramesSetShowHandler([](IUnknown*, bool) { throw Exception(u"broken"); });
    EXPECT_EQ(OptionsFramesShow(frame, false), E_UNEXPECTED);
}

TEST_F(V3BridgeOptionsTest, WithoutTheRegistryEveryCallRaises)
{
    // TearDown stops the units again, so a second StopUnits has to do no harm.
    StopUnits();
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one list.
    for (auto call : {+[] { OptionsFramesCount(); }, +[] { OptionsFramesNotify(1); },
                      +[] { OptionsFramesAdd(10, false, nullptr); }}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), SOptionsFramesNil);
        }
    }
}

} // namespace
} // namespace v3
