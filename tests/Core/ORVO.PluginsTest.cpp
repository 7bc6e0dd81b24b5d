// The plug-in host against the two test plug-in libraries (a header plug-in
// and a version 3 visual plug-in, built beside the tests) and against
// wrapped plug-ins made here: class choice, loading from the plug-in
// folders, the information cache, the presenter's registrations, failures
// and the conversion of the older visual data.
#include <cmath>
#include <filesystem>
#include <memory>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Core.VirtualFiles.h"
#include "Core/ORVO.Plugins.Manager.h"
#include "Core/ORVO.Plugins.Presenter.h"
#include "Core/ORVO.Plugins.Visual.h"
#include "Core/ORVO.Visualization.Service.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "tests/Core/ORVO.CoreTestSupport.h"
#include "tests/Core/plugins/TestPluginState.h"

namespace {
// Counts the flushes the presenter asks of the file manager's cache.
class TTestVirtualFilesCache : public TComObject<IORVOServiceVirtualFilesCache> {
public:
    void FlushVirtualFiles() override { ++Flushes; }
    Integer Flushes = 0;
};

namespace fs = std::filesystem;

// A plug-in without library; its categories call may raise, and its
// initialization may send itself a notification.
class TTestWrappedPlugin : public TORVOCustomWrappedPlugin {
public:
    // Handle 0 means there is no library behind the plug-in. FInfoName is what Name() returns.
    TTestWrappedPlugin() : TORVOCustomWrappedPlugin(0) { FInfoName = u"Wrapped"; }
    Integer GetCategories() override
    {
        if (RaiseCategories)
            throw Exception(u"categories");
        return 0;
    }
    HRESULT Initialize(IORVOCore*) override
    {
        // The base method is the route by which notices reach the override below. Sent from inside
        // Initialize, this one must be dropped, so Notifications stays 0.
        TORVOPlugin::SystemNotification(7, nullptr);
        return S_OK;
    }
    void SystemNotification(Integer, IUnknown*) override { ++Notifications; }
    bool RaiseCategories = false;
    Integer Notifications = 0;
};

struct ITestServiceA : virtual IUnknown {
    DECLARE_INTERFACE(ITestServiceA, IUnknown, "{0B4B0A52-2C4D-4E4B-9A43-6B7E1D2F0A01}")
};
struct ITestServiceB : virtual IUnknown {
    DECLARE_INTERFACE(ITestServiceB, IUnknown, "{0B4B0A52-2C4D-4E4B-9A43-6B7E1D2F0A02}")
};

// A service of two identities that takes extensions, as many as it is given.
class TTestExtendable : public TComObject<IORVOServiceAttrExtendable, ITestServiceA, ITestServiceB> {
public:
    HRESULT RegisterExtension(IUnknown*) override { return ++Registered, S_OK; }
    HRESULT UnregisterExtension(IUnknown*) override { return ++Unregistered, S_OK; }
    Integer Registered = 0, Unregistered = 0;
};

class TTestExtension : public TComObject<IORVOMessageHook> {
public:
    void CoreMessage(Cardinal, Integer, void*, HRESULT&) override {}
};

class ORVOPluginsTest : public TORVOCoreTest {
protected:
    void SetUp() override
    {
        TORVOCoreTest::SetUp();
        // Started after the base units. The manager unit comes before the visual one, which
        // registers its plug-in type with the manager.
        StartUnits({&ORVOPluginsManagerUnit, &ORVOPluginsVisualUnit});
        CoreInstance()->Initialize();
        // Captures this, so TearDown must clear it before the fixture goes. A message is stored as
        // caption, colon and text.
        TORVOPluginManager::MessageProc = [this](const UnicodeString& AText, const UnicodeString& ACaption) {
            Messages.push_back(ACaption + u": " + AText);
        };
    }
    void TearDown() override
    {
        // The services go first, while the core still runs; the base TearDown then stops the
        // units.
        Services.clear();
        TORVOPluginManager::MessageProc = {};
        TORVOCoreTest::TearDown();
    }
    static fs::path Built(const char* AName) { return TestPluginsFolder() / (std::string(AName) + ".so"); }
    // The library copied into the program's plug-in folder as F/F.so.
    fs::path Install(const char* ALibrary, const std::string& AFolder)
    {
        const fs::path target = Program() / "Plugins" / AFolder / (AFolder + ".so");
        fs::create_directories(target.parent_path());
        fs::copy_file(Built(ALibrary), target, fs::copy_options::overwrite_existing);
        return target;
    }
    static TTestPluginState* State(TORVOPlugin* APlugin)
    {
        // The state belongs to the loaded library, so the pointer is good only until that library
        // is unloaded. The result is null when the library exports no such function.
        auto proc = reinterpret_cast<TTestPluginStateProc>(GetProcAddress(APlugin->LibraryHandle(), "TestPluginState"));
        return proc ? proc() : nullptr;
    }
    // A visualization service as the provider makes it, with the built-in
    // album art in its list; freed with the test.
    TORVOServiceVisual& MakeService()
    {
        // The objects come from New, so the deleter calls Free in place of delete. The list holds
        // pointers, so a returned reference stays good when the list grows.
        Services.emplace_back(New<TORVOServiceVisual>(), [](TORVOServiceVisual* s) { Free(s); });
        return *Services.back();
    }
    std::vector<UnicodeString> Messages;
    std::vector<std::unique_ptr<TORVOServiceVisual, void (*)(TORVOServiceVisual*)>> Services;
};
} // namespace

TEST_F(ORVOPluginsTest, TheClassOfTheHighestInterfaceVersionIsChosen)
{
    TORVOPluginManager* manager = PluginManager();
    std::vector<Integer> versions;
    for (const TORVOPluginType* type : manager->PluginTypes())
        versions.push_back(type->InterfaceVersion);
    // Types are listed in order of registration, not of version. The header library matches the
    // first and the last entry and needs the first; the visual library matches the last three and
    // needs the last. Taking the first or the last match would fail one of the two.
    EXPECT_EQ(versions, (std::vector<Integer>{3600, 0, 2600, 3500}));

    HMODULE header = LoadLibrary(Text(Built("HeaderPlugin")));
    HMODULE visual = LoadLibrary(Text(Built("Visual3Plugin")));
    ASSERT_NE(header, 0u);
    ASSERT_NE(visual, 0u);
    const TORVOPluginType* type = nullptr;
    ASSERT_TRUE(manager->FindClass(header, type));
    EXPECT_EQ(type->InterfaceVersion, 3600) << "exports both the header and the version 3 query";
    ASSERT_TRUE(manager->FindClass(visual, type));
    EXPECT_EQ(type->InterfaceVersion, 3500);

    // The same library against fewer classes.
    TORVOPluginManager local;
    // The visual library also answers as version 0 and 2600, so the choice climbs from 0 to 2600
    // as types are added. libc exports none of the queries and gets no class.
    local.Register(TORVOSoniqueVisualPlugin::Type());
    ASSERT_TRUE(local.FindClass(visual, type));
    EXPECT_EQ(type->InterfaceVersion, 0);
    local.Register(TORVOVisualPlugin2::Type());
    ASSERT_TRUE(local.FindClass(visual, type));
    EXPECT_EQ(type->InterfaceVersion, 2600);
    HMODULE self = LoadLibrary(u"libc.so.6");
    EXPECT_FALSE(local.FindClass(self, type));
    FreeLibrary(self);
    FreeLibrary(header);
    FreeLibrary(visual);
}

TEST_F(ORVOPluginsTest, FoldersLoadInTheirOrderAndAMissingLibraryIsDisabled)
{
    // Installed in reverse, so the order of creation cannot explain the result; the numbers in
    // loading_order decide, 0 for Empty, 1 for First and 5 for Second. The line break after 1 must
    // not disturb the reading. Empty comes first but holds no library.
    Install("HeaderPlugin", "Second");
    WriteFile(Program() / "Plugins" / "Second" / "loading_order", "5");
    Install("Visual3Plugin", "First");
    WriteFile(Program() / "Plugins" / "First" / "loading_order", "1\n");
    fs::create_directories(Program() / "Plugins" / "Empty");
    WriteFile(Program() / "Plugins" / "Empty" / "loading_order", "0");
    const UnicodeString cwd = GetCurrentDir();

    TORVOPluginManager* manager = PluginManager();
    TNUXIniFile config;
    // Names a plug-in that is not installed; its entry must survive the save below.
    config.WriteInteger(u"Plugins", u"Off.so", 0);
    manager->ConfigLoad(&config);
    EXPECT_EQ(GetCurrentDir(), cwd) << "the working directory is left alone";
    ASSERT_EQ(manager->Count(), 2);
    EXPECT_EQ(manager->Items(0)->ID(), u"First.so");
    EXPECT_EQ(manager->Items(1)->ID(), u"Second.so");
    EXPECT_TRUE(manager->Items(0)->InheritsFrom(TORVOVisualPlugin3::StaticClass()));
    EXPECT_EQ(manager->Items(1)->Name(), u"Test header");
    EXPECT_TRUE(manager->Items(1)->Initialized());
    EXPECT_EQ(State(manager->Items(1))->Initialized, 1);
    TORVOPlugin* found = nullptr;
    // Ids are matched without regard to case.
    EXPECT_TRUE(manager->FindByID(u"FIRST.so", found));
    // Loading the same file again reports success but adds nothing, hence the unchanged count.
    EXPECT_TRUE(manager->Load(Text(Program() / "Plugins" / "First" / "First.so"))) << "loaded already";
    EXPECT_EQ(manager->Count(), 2);

    manager->ConfigSave(&config);
    // The loaded plug-ins are not written. Off.so keeps its entry, and Empty.so joins it because
    // its library could not be loaded.
    EXPECT_EQ(config.GetSectionData(u"Plugins"), u"Off.so=0\r\nEmpty.so=0");
    const UnicodeString cached = config.GetSectionData(u"Plugins.CachedInfo");
    // An entry holds categories, author, name, short text, full text and date, divided by bars.
    // For the missing library the texts are empty and both numbers are 0.
    EXPECT_TRUE(cached.starts_with(u"Empty.so=0|||||0")) << StringToUtf8(cached);

    // The next run skips the disabled folder.
    manager->Items(1)->SetEnabled(false);
    manager->ConfigSave(&config);
    EXPECT_EQ(config.ReadInteger(u"Plugins", u"Second.so", -1), 0);
    // Freeing the manager unloads its plug-ins, and PluginManager() then makes a new one, which
    // acts as the next run with the same settings.
    Free(manager);
    manager = PluginManager();
    manager->Register(TORVOVisualPlugin3::Type()); // what the visual unit registered with the first one
    manager->ConfigLoad(&config);
    ASSERT_EQ(manager->Count(), 1);
    EXPECT_EQ(manager->Items(0)->ID(), u"First.so");
}

TEST_F(ORVOPluginsTest, InformationIsCachedUntilTheLibraryChanges)
{
    const fs::path library = Install("HeaderPlugin", "Info");
    TORVOPluginManager* manager = PluginManager();
    TORVOPluginCategories categories;
    UnicodeString author, name, shortText, fullText;
    ASSERT_TRUE(manager->InfoGet(Text(library), categories, author, name, shortText, fullText));
    // The cache entry below stores this set as 5: 1 for the add-on plus 4 for the visual.
    EXPECT_EQ(categories, (TORVOPluginCategories{opcAddon, opcVisual}));
    EXPECT_EQ(author, u"TesterTeam") << "line breaks removed";
    EXPECT_EQ(name, u"Test header");
    EXPECT_EQ(fullText, u"Line one\r\nLine two");
    EXPECT_EQ(manager->Count(), 0) << "read without loading";
    const UnicodeString entry = manager->InfoCache()->Data()->ValueFromName(u"Info.so");
    // Line breaks in the full text are escaped, which keeps the entry on one line of the settings.
    // The file's date follows the last bar.
    EXPECT_TRUE(entry.starts_with(u"5|TesterTeam|Test header|Draws on request|Line one\\nLine two|"));

    // A stale date: read afresh.
    manager->InfoCache()->Data()->SetValueFromName(u"Info.so", u"2|Someone|Old|x|y|12345");
    // 12345 is not the file's date, so Get alone refuses the entry, while InfoGet goes on to the
    // library and returns its name instead of Old.
    EXPECT_FALSE(manager->InfoCache()->Get(Text(library), categories, author, name, shortText, fullText));
    ASSERT_TRUE(manager->InfoGet(Text(library), categories, author, name, shortText, fullText));
    EXPECT_EQ(name, u"Test header");
    manager->InfoCache()->Data()->SetValueFromName(u"Info.so", u"4|a|b");
    EXPECT_FALSE(manager->InfoCache()->Get(Text(library), categories, author, name, shortText, fullText))
        << "fewer than four fields";
}

TEST_F(ORVOPluginsTest, AVisualizationThatRaisesUnloadsItsPluginAndRenamesItsFile)
{
    const fs::path library = Install("HeaderPlugin", "Crash");
    // Made before the load, since the plug-in's visualization joins the service's list as the
    // plug-in starts.
    TORVOServiceVisual& service = MakeService();
    TORVOPluginManager* manager = PluginManager();
    ASSERT_TRUE(manager->Load(Text(library)));
    ASSERT_EQ(service.EmbeddedVisualCount(), 2) << "the album art and the plug-in's";
    TORVOEmbeddedVisualization* visual = service.FindByName(u"Noname");
    ASSERT_NE(visual, nullptr);
    TTestPluginState* state = State(manager->Items(0));
    state->RaiseInDraw = true;
    visual->Start(10, 10);
    // Not counted: the library goes before this pointer would be released.
    IUnknown* intf = visual->Intf();
    EXPECT_ANY_THROW(visual->Draw(0, nullptr));

    auto other = MakeCom<TTestExtension>();
    // A failure is traced to its plug-in by the interface pointer; one that no plug-in registered
    // changes nothing.
    manager->ProcessFailure(other.Get());
    EXPECT_EQ(manager->Count(), 1) << "no plug-in owns that interface";
    // Finds the owner, unloads it and renames its file. From here on visual, state and intf refer
    // to things that are gone and must not be used.
    manager->ProcessFailure(intf);
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_EQ(service.EmbeddedVisualCount(), 1) << "its registration is withdrawn";
    EXPECT_EQ(service.FindByName(u"Noname"), nullptr);
    EXPECT_FALSE(fs::exists(library));
    EXPECT_TRUE(fs::exists(library.string() + "_unstable"));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], u"Plugins Manager: Plugin \"Crash.so\" raised exception and will be automatically "
                           u"unloaded! We do not recommend you using this version of the plugin for stability "
                           u"reasons!");

    // A built-in plug-in reports the program's own file, which is ignored.
    TTestWrappedPlugin* builtIn = New<TTestWrappedPlugin>();
    // With handle 0 the file name falls back to the executable, so the report below must not add a
    // second message.
    EXPECT_EQ(builtIn->FileName(), WideGetApplicationFileName());
    builtIn->ReportFailure();
    EXPECT_EQ(Messages.size(), 1u);
    Free(builtIn);
}

TEST_F(ORVOPluginsTest, AFailingInitializeLeavesThePluginEnabledAndWithdrawsItsRegistrations)
{
    const fs::path library = Install("HeaderPlugin", "Refuses");
    TORVOServiceVisual& service = MakeService();
    // Loaded by hand so that the result can be set to E_FAIL before the plug-in object exists. The
    // plug-in then takes the handle over and frees it, so proc may be called only while the
    // plug-in lives.
    HMODULE handle = LoadLibrary(Text(library));
    auto proc = reinterpret_cast<TTestPluginStateProc>(GetProcAddress(handle, "TestPluginState"));
    proc()->InitializeResult = E_FAIL;
    TORVOPlugin* plugin = New<TORVOPlugin>(handle);
    PluginManager()->DisabledPlugins()->Add(u"Refuses.so");
    EXPECT_FALSE(plugin->Enabled());
    // An attempt to initialize takes the plug-in off the disabled list even when it fails, so
    // Enabled turns true while Initialized stays false. The visualization is withdrawn again,
    // which leaves the count at 1.
    plugin->Initialize();
    EXPECT_FALSE(plugin->Initialized());
    EXPECT_TRUE(plugin->Enabled());
    EXPECT_EQ(service.EmbeddedVisualCount(), 1) << "only the album art";
    EXPECT_FALSE(plugin->CanShowDialog());
    plugin->SystemNotification(5, nullptr);
    EXPECT_EQ(proc()->Notifications, 0) << "only an initialized header is told";
    Free(plugin); // frees the library

    HMODULE none = LoadLibrary(u"libc.so.6");
    // The constructor raises, so no object owns the handle and the test frees it below.
    try {
        New<TORVOPlugin>(none);
        ADD_FAILURE() << "no header export";
    } catch (const EORVOPluginError& e) {
        EXPECT_TRUE(UnicodeString(e.Message()).starts_with(u"Cannot load plugin \"")) << e.what();
    }
    FreeLibrary(none);
}

TEST_F(ORVOPluginsTest, WrappedPluginsAnswerForThemselves)
{
    TTestWrappedPlugin* plugin = New<TTestWrappedPlugin>();
    EXPECT_EQ(plugin->Name(), u"Wrapped");
    EXPECT_EQ(plugin->GetInfo(4), nullptr);
    EXPECT_EQ(plugin->Categories(), TORVOPluginCategories{opcAddon}) << "an empty set is an add-on";
    plugin->RaiseCategories = true;
    // The exception does not reach the caller; the answer is the same as for an empty set.
    EXPECT_EQ(plugin->Categories(), TORVOPluginCategories{opcAddon});
    plugin->InitializePlugin();
    EXPECT_TRUE(plugin->Initialized());
    EXPECT_EQ(plugin->Notifications, 0) << "dropped while it initializes";
    // The class name forces the base route, where a plain call would go straight to the counter.
    // Now that the plug-in is initialized, the notice arrives.
    plugin->TORVOPlugin::SystemNotification(7, nullptr);
    EXPECT_EQ(plugin->Notifications, 1);
    // The manager takes ownership here, so the test must not free the plug-in itself.
    PluginManager()->Load(plugin);
    CoreInstance()->RegisterService(MakeCom<TTestExtension>().Get()); // code 1 for everyone
    EXPECT_EQ(plugin->Notifications, 2) << "the manager passes it on";
    Free(PluginManager()); // finalizes and frees it

    // 5 is 1 + 4, the add-on and the visual. 0x12 is 16 + 2: the 2 gives the decoder, while 16
    // belongs to no category and is dropped, so going back yields 0x12 & 0xF = 2.
    struct {
        Integer Bits;
        TORVOPluginCategories Set;
    } cases[] = {{0, {}}, {5, {opcAddon, opcVisual}}, {8, {opcDSP}}, {0x12, {opcDecoder}}};
    for (const auto& c : cases) {
        EXPECT_EQ(TORVOPluginCategoriesHelper::FromInteger(c.Bits), c.Set) << c.Bits;
        EXPECT_EQ(TORVOPluginCategoriesHelper::ToInteger(c.Set), c.Bits & 0xF) << c.Bits;
    }
}

TEST_F(ORVOPluginsTest, ThePresenterWithdrawsExactlyWhatThePluginRegistered)
{
    auto first = MakeCom<TTestExtendable>();
    auto second = MakeCom<TTestExtendable>();
    CoreInstance()->RegisterService(first.Get());
    // Not handed to the manager yet: the presenter can register and withdraw without it.
    TTestWrappedPlugin* plugin = New<TTestWrappedPlugin>();
    TORVOPluginPresenter* presenter = plugin->Presenter();
    auto extension = MakeCom<TTestExtension>();
    // The same extension for two services (two identities of one object).
    EXPECT_EQ(presenter->RegisterExtension(ITestServiceA::IID, extension.Get()), S_OK);
    EXPECT_EQ(presenter->RegisterExtension(ITestServiceB::IID, extension.Get()), S_OK);
    EXPECT_EQ(first->Registered, 2);
    EXPECT_TRUE(presenter->Owns(extension.Get()));
    EXPECT_EQ(presenter->UnregisterExtension(extension.Get()), S_OK);
    EXPECT_EQ(first->Unregistered, 2) << "both pairs withdrawn";
    EXPECT_EQ(presenter->UnregisterExtension(extension.Get()), E_HANDLE);

    HRESULT offThread = S_OK;
    // Joined at once, so offThread can be read without a race. The presenter refuses the call
    // because it comes from another thread.
    std::thread([&] { offThread = presenter->RegisterService(second.Get()); }).join();
    EXPECT_EQ(offThread, E_ACCESSDENIED);

    // A service the core drops itself is not unregistered again.
    EXPECT_EQ(presenter->RegisterService(second.Get()), S_OK);
    EXPECT_TRUE(presenter->Owns(second.Get()));
    // From here the core's notices reach the plug-in through the manager, which lets the presenter
    // forget the second service when the core drops it.
    PluginManager()->Load(plugin);
    EXPECT_EQ(CoreInstance()->UnregisterService(second.Get()), S_OK);
    EXPECT_FALSE(presenter->Owns(second.Get()));
    auto virtualFiles = MakeCom<TTestVirtualFilesCache>();
    ASSERT_EQ(CoreInstance()->RegisterService(static_cast<IORVOServiceVirtualFilesCache*>(virtualFiles.Get())), S_OK);
    TComPtr<IORVOServiceVirtualFilesCache> probe;
    // Confirms that the core can find the cache by its interface, as the flush needs; probe is
    // then cleared to give its reference back.
    ASSERT_TRUE(Supports(static_cast<IORVOCore*>(CoreInstance()), probe));
    probe = nullptr;
    presenter->Finalize();
    EXPECT_EQ(virtualFiles->Flushes, 1) << "the file manager's containers are flushed";
    CoreInstance()->UnregisterService(static_cast<IORVOServiceVirtualFilesCache*>(virtualFiles.Get()));
    EXPECT_EQ(CoreInstance()->UnregisterService(first.Get()), S_OK);

    // Interface queries go on to the core.
    TComPtr<IORVOServiceMessageDispatcher> dispatcher;
    EXPECT_TRUE(Supports(static_cast<IORVOCore*>(presenter), dispatcher));
}

TEST_F(ORVOPluginsTest, APluginsOwnLanguageFileIsMerged)
{
    const fs::path library = Install("Visual3Plugin", "Speaks");
    WriteFile(library.parent_path() / "Langs" / "Russian.lng", "[TestPlugin]\nGreeting=Privet\n[Other]\nKey=Lost\n");
    // Written before the load, so a merge that overwrote existing text would show up as Lost.
    CurrentLocalization()->WriteString(u"Other", u"Key", u"Kept");
    ASSERT_TRUE(PluginManager()->Load(Text(library)));
    EXPECT_EQ(CurrentLocalization()->ReadString(u"TestPlugin", u"Greeting", {}), u"Privet")
        << "whatever the program's language";
    EXPECT_EQ(CurrentLocalization()->ReadString(u"Other", u"Key", {}), u"Kept");
}

TEST_F(ORVOPluginsTest, TheOldCoreUnitAnswersTheVersionAndTheCommand)
{
    IORVOCoreUnit* unit = TORVOOldCoreUnit::GetInstance();
    TORVOCoreUnitVersionInfo info{};
    EXPECT_EQ(unit->GetVersionInfo(&info), S_OK);
    EXPECT_EQ(info.VersionNumber, 4600);
    EXPECT_EQ(info.BuildNumber, 1056);
    EXPECT_EQ(UnicodeString(info.BuildState), u"Beta");
    EXPECT_EQ(unit->MessageSend(ORVO_CMD_ISCOMMANDAVAILABLE, 10, nullptr), S_OK);
    Integer value = 0;
    // Plays the player's side of message 4121: param1 of 0 reads value and 1 writes it. The hook
    // refers to that local, so it is removed before the test ends.
    auto player = MakeCom<TTestHook>([&](Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) {
        if (AMessage != 4121)
            return;
        AResult = AParam1 == 0 ? MessageParamWriteInt32(AParam2, value) : S_OK;
        if (AParam1 == 1)
            MessageParamTryReadInt32(AParam2, value, AResult);
    });
    EXPECT_EQ(unit->MessageSend(10, 0, nullptr), E_NOTIMPL) << "nobody answers the property";
    unit->MessageHook(player.Get());
    // The command ends in a write to the property: value goes from 0 to -1.
    EXPECT_EQ(unit->MessageSend(10, 0, nullptr), S_OK);
    EXPECT_EQ(value, -1);
    unit->MessageUnhook(player.Get());
    TORVOOldCoreUnit::Unregister();
}

TEST_F(ORVOPluginsTest, OlderVisualDataIsConvertedIntoBytes)
{
    TORVOVisualData data{};
    // Samples are multiplied by 127 and cut towards zero: 0.999 gives 126.87 and so 126, and -1
    // gives -127, not -128.
    struct {
        Single Sample;
        signed char Byte;
    } waves[] = {{1.0f, 127}, {-1.0f, -127}, {0.999f, 126}, {0, 0}};
    for (size_t i = 0; i < std::size(waves); ++i)
        data.Waveform[1][i] = waves[i].Sample;
    data.Spectrum[0][3] = 49.9f;
    // Spectrum values are not clamped: 300 keeps only its low byte, 300 - 256 = 44.
    data.Spectrum[1][0] = 300;
    data.Peaks[0] = 0.505f;
    // Levels are multiplied by 100 and rounded, not cut: 0.495 comes to about 49.5 and gives 50.
    data.Peaks[1] = 0.495f;
    TORVOOldVisualData old{};
    TORVOCustomNativeVisualPlugin::Convert(data, 3, old);
    for (size_t i = 0; i < std::size(waves); ++i)
        EXPECT_EQ(old.WaveForm[1][i], waves[i].Byte) << waves[i].Sample;
    EXPECT_EQ(old.Spectrum[0][3], 49);
    EXPECT_EQ(old.Spectrum[1][0], 300 & 0xFF) << "the low byte";
    EXPECT_EQ(old.LevelL, 50) << "0.505 is a little below it in single precision";
    EXPECT_EQ(old.LevelR, 50);
    // Both products are exact halves, 12.5 and 37.5, and go to the even neighbour, 12 and 38.
    // Rounding halves up would give 13 for the first.
    data.Peaks[0] = 0.125f;
    data.Peaks[1] = 0.375f;
    TORVOOldVisualData levelsOnly{};
    // With 0 the waveform is left alone, while the levels are filled all the same.
    TORVOCustomNativeVisualPlugin::Convert(data, 0, levelsOnly);
    EXPECT_EQ(levelsOnly.LevelL, 12);
    EXPECT_EQ(levelsOnly.LevelR, 38);
    EXPECT_EQ(levelsOnly.WaveForm[1][0], 0) << "not asked for";
}

TEST_F(ORVOPluginsTest, AVersion3PluginDrawsThroughItsAdapter)
{
    const fs::path library = Install("Visual3Plugin", "Scope");
    TORVOServiceVisual& service = MakeService();
    ASSERT_TRUE(PluginManager()->Load(Text(library)));
    TORVOPlugin* plugin = PluginManager()->Items(0);
    TTestPluginState* state = State(plugin);
    ASSERT_EQ(service.EmbeddedVisualCount(), 2);
    TORVOEmbeddedVisualization* visual = service.FindByName(u"Old Scope");
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(plugin->Author(), u"Old Author");
    EXPECT_EQ(plugin->ShortDescription(), u"") << "a nil text";
    EXPECT_EQ(plugin->Categories(), TORVOPluginCategories{opcVisual});
    TSize max{};
    EXPECT_TRUE(visual->GetMaxSize(max));
    EXPECT_EQ(max, (TSize{800, 600}));

    visual->Start(100, 50);
    EXPECT_EQ(state->Initialized, 1);
    EXPECT_TRUE(state->CoreUnitGiven);
    TORVOVisualData data{};
    // The adapter converts both values before the plug-in sees them: 0.25 * 100 = 25 for the
    // level, and -0.5 * 127 = -63.5, cut to -63, for the wave.
    data.Peaks[0] = 0.25f;
    data.Waveform[0][0] = -0.5f;
    visual->Draw(0, &data);
    EXPECT_EQ(state->LastLevelL, 25);
    EXPECT_EQ(state->LastWave0, -63);
    visual->Click(mbMiddle, 0.5f, 0.5f);
    EXPECT_EQ(state->Clicks, 0) << "only the left button";
    // Click positions are fractions of the size given to Start: 0.5 * 100 = 50.
    visual->Click(mbLeft, 0.5f, 0.5f);
    EXPECT_EQ(state->LastClickX, 50);
    visual->Stop();
    visual->Start(100, 50);
    EXPECT_EQ(state->Initialized, 1) << "the hook runs once per object";
    // Unloads the library, so state must not be read after this; the album art is the one
    // visualization left.
    Free(PluginManager());
    EXPECT_EQ(service.EmbeddedVisualCount(), 1);
}
