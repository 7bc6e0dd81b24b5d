// The plug-in host over plug-ins whose library is a stand-in: the header
// export, initialization and finalization with the presenter, the
// presenter's bookkeeping, the manager's unloading of unstable plug-ins, and
// the old core unit.
#include <fstream>
#include <thread>

#include "platform/os/Files.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/SkinEditor/ORVOSE.PreviewTestSupport.h"
#include "version3/SkinEditor/ORVO.Plugins.h"

namespace v3 {
namespace {

// The main interface a stand-in library hands out.
class TFakeHeader : public TInterfacedObject, public virtual IORVOPlugin {
public:
    // The same text answers for whichever index is asked.
    const char16_t* GetInfo(Integer) override { return u"Fake"; }
    Integer GetCategories() override { return 4; }
    HRESULT Initialize(IORVOCore* ACore) override
    {
        // A plain pointer without a reference: it is the plug-in's presenter, so it must not be
        // used once the plug-in is freed.
        Core = ACore;
        return S_OK;
    }
    HRESULT Finalize() override
    {
        ++Finalized;
        if (OnFinalize)
            OnFinalize();
        return S_OK;
    }
    void SystemNotification(Integer AKind, IUnknown*) override
    {
        // Recorded before the throw, so a notification that fails is still seen to have arrived.
        Notifications.push_back(AKind);
        if (Throw)
            throw Exception(u"broken");
    }
    IORVOCore* Core = nullptr;
    Integer Finalized = 0;
    std::vector<Integer> Notifications;
    bool Throw = false;
    // Runs inside Finalize, which lets a test act while the plug-in is halfway through shutting
    // down.
    std::function<void()> OnFinalize;
};

// The export is a plain function without a context argument, so the header and the result it
// returns travel through globals that the fixture sets for each test.
TFakeHeader* GNextHeader = nullptr;
HRESULT GHeaderResult = S_OK;

HRESULT FakeGetHeader(IORVOPlugin** AHeader)
{
    *AHeader = GNextHeader;
    // The caller receives a reference of its own, separate from the one the fixture holds.
    if (GNextHeader)
        GNextHeader->_AddRef();
    return GHeaderResult;
}

// A library that exports the header function (or not); its file is the
// program's unless told.
class TFakeModulePlugin : public TORVOPlugin {
public:
    // There is no real module behind it, hence the handle 0; the export is supplied by FindExport
    // instead.
    explicit TFakeModulePlugin(bool AExports = true) : TORVOPlugin(0), FExports(AExports) {}

protected:
    void* FindExport(const char* AName) const override
    {
        // Other names answer null even when exports are on.
        return FExports && std::string_view(AName) == "ORVOPluginGetHeader" ? reinterpret_cast<void*>(&FakeGetHeader)
                                                                             : nullptr;
    }

private:
    bool FExports;
};

// Opens AddPlugin to the tests, since nothing else fills the manager, and collects the warning
// text instead of showing it.
class TTestManager : public TORVOPluginManager {
public:
    using TORVOPluginManager::AddPlugin;
    std::vector<UnicodeString> Messages;

protected:
    void ShowUnstableMessage(const UnicodeString& AText) override { Messages.push_back(AText); }
};

// Has no behaviour; the tests need only its identity as a registered object.
class TTestService : public TInterfacedObject {};

class ORVOPluginsTest : public PreviewCoreTest {
protected:
    void SetUp() override
    {
        PreviewCoreTest::SetUp();
        // The fixture's own reference keeps the header alive after a plug-in lets go of it, so
        // counters can still be read then.
        Header = TComPtr<TFakeHeader>(New<TFakeHeader>());
        GNextHeader = Header.Get();
        GHeaderResult = S_OK;
    }
    void TearDown() override
    {
        // The manager goes first, while the header still exists, because dropping it finalizes the
        // plug-ins it holds and calls into that header. The old core unit is one per process, so
        // it has to be unregistered or it would carry over into the next test.
        SetPluginManager(nullptr);
        TORVOOldCoreUnit::Unregister();
        GNextHeader = nullptr;
        Header = nullptr;
        PreviewCoreTest::TearDown();
    }
    TComPtr<TFakeHeader> Header;
};

TEST_F(ORVOPluginsTest, LibrariesWithoutTheHeaderExportAreRefused)
{
    // A genuine library that loads but lacks the header export, so the refusal comes from the
    // missing function and not from a failed load.
    const HMODULE library = LoadLibrary(u"libz.so.1");
    ASSERT_NE(library, 0u);
    EXPECT_FALSE(TORVOPlugin::IsSupported(library));
    const UnicodeString file = GetModuleFileName(library);
    try {
        New<TORVOPlugin>(library);
        ADD_FAILURE() << "made a plug-in without a header";
    } catch (const EORVOPluginError& e) {
        EXPECT_EQ(e.Message(), u"Cannot load plugin \"" + file + u"\"");
    }
    EXPECT_EQ(TORVOPlugin::InterfaceVersion(), 3600);

    // The export still hands out a header here; the failing result alone must be enough to refuse
    // the plug-in.
    GHeaderResult = E_FAIL;
    EXPECT_THROW(New<TFakeModulePlugin>(), EORVOPluginError) << "a failing export";
}

// The plug-in registers through the core it was given, which is its presenter. That is how the
// presenter learns what belongs to the plug-in and can unregister it at the end, even if the
// plug-in never does so itself.
TEST_F(ORVOPluginsTest, FinalizingTakesBackWhatThePluginRegistered)
{
    TFakeModulePlugin* plugin = New<TFakeModulePlugin>();
    plugin->Initialize();
    ASSERT_TRUE(plugin->Initialized());
    ASSERT_EQ(Header->Core, static_cast<IORVOCore*>(plugin->Presenter()));

    TComPtr<IUnknown> service(New<TTestService>());
    EXPECT_EQ(Header->Core->RegisterService(service.Get()), S_OK);
    EXPECT_TRUE(plugin->Presenter()->OwnsInterface(service.Get()));
    // Whatever the plug-in is told while it finalizes does not reach it.
    Header->OnFinalize = [plugin] { plugin->SystemNotification(1, nullptr); };
    // Finalizing ends the plug-in's work but not the object: the presenter can still be asked
    // until Free.
    plugin->Finalize();
    EXPECT_EQ(Header->Finalized, 1);
    EXPECT_TRUE(Header->Notifications.empty());
    EXPECT_FALSE(plugin->Initialized());
    EXPECT_EQ(plugin->MainInterface(), nullptr);
    EXPECT_FALSE(plugin->Presenter()->OwnsInterface(service.Get()));
    EXPECT_EQ(CoreUnregisterService(service.Get()), E_HANDLE) << "already taken back";
    // A repeated call does nothing, so the header is finalized once only.
    plugin->Finalize();
    EXPECT_EQ(Header->Finalized, 1);
    Free(plugin);
}

// The presenter exists as soon as the plug-in is constructed, so registrations can be tested
// without initializing. It must list an object only after the core has accepted it, and drop it
// when told that it was unregistered.
TEST_F(ORVOPluginsTest, PresenterKeepsTrackOfRegistrations)
{
    TFakeModulePlugin* plugin = New<TFakeModulePlugin>();
    TORVOPluginPresenter* presenter = plugin->Presenter();
    TComPtr<IUnknown> extension(New<TTestService>()), service(New<TTestService>());

    EXPECT_EQ(presenter->UnregisterExtension(extension.Get()), E_HANDLE) << "never registered";
    EXPECT_EQ(presenter->RegisterExtension(IPYXBindingClient::IID, extension.Get()), E_NOINTERFACE)
        << "no service takes it";
    EXPECT_FALSE(presenter->OwnsInterface(extension.Get()));

    ASSERT_EQ(presenter->RegisterService(service.Get()), S_OK);
    presenter->ProcessNotification(3, service.Get());
    EXPECT_TRUE(presenter->OwnsInterface(service.Get())) << "kind 3 concerns extensions";
    // Kind 2 is the one for services. The presenter forgets the object, although nothing has been
    // unregistered from the core yet.
    presenter->ProcessNotification(2, service.Get());
    EXPECT_FALSE(presenter->OwnsInterface(service.Get()));

    HRESULT fromWorker = S_OK;
    // Joined at once, so the result can be read without a race. Registration from a thread other
    // than the test's own is refused, and the refused object is not listed. Starting from S_OK
    // means that the failure code must come from the call.
    std::thread([&] { fromWorker = presenter->RegisterService(service.Get()); }).join();
    EXPECT_EQ(fromWorker, E_ACCESSDENIED);
    EXPECT_FALSE(presenter->OwnsInterface(service.Get()));

    // The presenter no longer lists the service, so the test removes it from the core by hand
    // before freeing the plug-in.
    CoreUnregisterService(service.Get());
    Free(plugin);
}

TEST_F(ORVOPluginsTest, ManagerKnowsThePluginClassAndPassesNotificationsOn)
{
    auto* manager = new TTestManager();
    SetPluginManager(manager);
    ASSERT_FALSE(manager->PluginClasses().empty());
    EXPECT_EQ(UnicodeString(manager->PluginClasses()[0].Name), u"TORVOPlugin");
    EXPECT_EQ(manager->PluginClasses()[0].InterfaceVersion, 3600);
    EXPECT_TRUE(manager->Plugins().empty()) << "nothing loads plug-ins";
    EXPECT_EQ(manager->InfoCache()->Count(), 0);

    TFakeModulePlugin* plugin = New<TFakeModulePlugin>();
    plugin->Initialize();
    // Ownership passes to the manager, so this test must not free the plug-in.
    manager->AddPlugin(std::unique_ptr<TORVOPlugin>(plugin));
    // Kind 0 is held back by the manager; only the 5 reaches the header.
    manager->SystemNotification(0, nullptr);
    manager->SystemNotification(5, nullptr);
    EXPECT_EQ(Header->Notifications, std::vector<Integer>{5});
    // The plug-in's own file is the program's: a failure there unloads nothing.
    Header->Throw = true;
    // The header throws, and the manager has to keep the exception from its caller.
    manager->SystemNotification(6, nullptr);
    EXPECT_EQ(manager->Plugins().size(), 1u);
    EXPECT_TRUE(manager->Messages.empty());
    SetPluginManager(nullptr);
    EXPECT_EQ(Header->Finalized, 1) << "the manager finalizes what it holds";
}

// No manager is set in this test; PluginManager() provides one. The order of the classes is part
// of what is checked, as the list is compared position by position.
TEST_F(ORVOPluginsTest, OldVisualPluginClassesComeAfterThePluginClass)
{
    RegisterOldVisualPluginClasses();
    const std::vector<TORVOPluginType>& classes = PluginManager()->PluginClasses();
    struct TCase {
        const char16_t* Name;
        Integer Version;
    };
    const TCase expected[] = {{u"TORVOPlugin", 3600},
                              {u"TORVOSoniqueVisualPlugin", 0},
                              {u"TORVOVisualPlugin2", 2600},
                              {u"TORVOVisualPlugin3", 3500}};
    // Stops the test on a different count, since the loop below would otherwise index past the
    // expected table.
    ASSERT_EQ(classes.size(), std::size(expected));
    for (size_t i = 0; i < classes.size(); ++i) {
        EXPECT_EQ(UnicodeString(classes[i].Name), expected[i].Name) << i;
        EXPECT_EQ(classes[i].InterfaceVersion, expected[i].Version) << i;
    }
    EXPECT_TRUE(PluginManager()->Plugins().empty());
}

TEST_F(ORVOPluginsTest, UnstablePluginIsUnloadedAndItsFileSetAside)
{
    TTestFolder folder;
    const UnicodeString file = folder.Path("visual.so");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before it is renamed.
    std::ofstream(StringToUtf8(file)) << "library";
    auto* manager = new TTestManager();
    SetPluginManager(manager);
    TFakeModulePlugin* plugin = New<TFakeModulePlugin>();
    manager->AddPlugin(std::unique_ptr<TORVOPlugin>(plugin));
    TComPtr<IUnknown> service(New<TTestService>());
    plugin->Presenter()->RegisterService(service.Get());

    TComPtr<IUnknown> stranger(New<TTestService>());
    // An object that no presenter lists must not cost a plug-in its place.
    manager->UnloadByInterface(stranger.Get());
    EXPECT_EQ(manager->Plugins().size(), 1u) << "an object no plug-in owns";

    manager->UnloadUnstable(file, plugin);
    EXPECT_TRUE(manager->Plugins().empty());
    EXPECT_FALSE(FileExists(file));
    EXPECT_TRUE(FileExists(file + u"_unstable"));
    ASSERT_EQ(manager->Messages.size(), 1u);
    EXPECT_EQ(manager->Messages[0], u"Plugin \"visual.so\" raise exception and will be automatically unload! We do not "
                                    u"recommend you using this version of the plugin for stability reasons!");
    CoreUnregisterService(service.Get());
}

// A wrapped plug-in has no library that exports a header, so the object itself serves as the main
// interface and its module handle is 0.
TEST_F(ORVOPluginsTest, WrappedPluginIsItsOwnHeader)
{
    class TWrapped : public TORVOCustomWrappedPlugin {
    public:
        TWrapped()
        {
            // GetInfo answers from these four by index, 0 to 3 in this order, and gives null
            // beyond them.
            FInfoName = u"Name";
            FInfoAuthor = u"Author";
            FInfoDescription = u"Short";
            FInfoFullDescription = u"Full";
        }
        Integer GetCategories() override { return 4; }
    };
    TWrapped* plugin = New<TWrapped>();
    EXPECT_EQ(plugin->MainInterface(), static_cast<IORVOPlugin*>(plugin));
    EXPECT_EQ(plugin->Module(), 0u);
    const char16_t* expected[] = {u"Name", u"Author", u"Short", u"Full"};
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(UnicodeString(plugin->GetInfo(i)), expected[i]) << i;
    EXPECT_EQ(plugin->GetInfo(4), nullptr);
    // Initializing and finalizing work here without overrides, as the base class supplies both.
    plugin->InitializePlugin();
    EXPECT_TRUE(plugin->Initialized());
    plugin->FinalizePlugin();
    EXPECT_FALSE(plugin->Initialized());
    Free(plugin);
}

TEST_F(ORVOPluginsTest, OldCoreUnitAnswersForTheVisualization)
{
    TComPtr<IORVOCoreUnit> unit = TORVOOldCoreUnit::GetInstance();
    EXPECT_EQ(unit.Get(), TORVOOldCoreUnit::GetInstance().Get()) << "one per process";
    // Zeroed first, so the version and build can only have come from the call.
    TORVOCoreUnitVersionInfo info{};
    EXPECT_EQ(unit->GetVersionInfo(&info), S_OK);
    EXPECT_EQ(info.Version, 3600);
    EXPECT_EQ(info.Build, 691);
    EXPECT_EQ(UnicodeString(info.State), u"");

    // The command can be executed only while the unit is registered, as the same question after
    // Unregister shows.
    EXPECT_TRUE(CoreCanExecuteCommand(10));
    EXPECT_EQ(unit->MessageSend(10, 0, nullptr), E_NOTIMPL) << "nobody answers 4121";
    EXPECT_NE(unit->MessageRegister(u"Test-Message"), 0u);
    // The smart pointer above still holds the unit, so unregistering takes it out of the core
    // without ending the object under the test.
    TORVOOldCoreUnit::Unregister();
    EXPECT_FALSE(CoreCanExecuteCommand(10));
}

} // namespace
} // namespace v3
