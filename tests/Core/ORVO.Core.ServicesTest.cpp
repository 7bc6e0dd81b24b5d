// The core's built-in services as a plug-in reaches them: through queries on
// the initialized core.
#include <thread>

#include "Core/ORVO.Core.Services.h"
#include "NUX/Base/NUX.WEB.h"
#include "tests/Core/ORVO.CoreTestSupport.h"

namespace {

// Checks the configuration, connection, language and version services against the state behind
// them. Most tests write on one side and read on the other: through the service and from the
// core's ini file, or through the service and from the HTTP client's global settings. The fixture
// initializes the core first, since each service is then queried from it. Strings and streams that
// come back as raw pointers carry a reference, which the tests release themselves.
class ORVOCoreServicesTest : public TORVOCoreTest {
protected:
    void SetUp() override
    {
        TORVOCoreTest::SetUp();
        CoreInstance()->Initialize();
    }

    template <class I>
    static TComPtr<I> Service()
    {
        void* p = nullptr;
        EXPECT_EQ(CoreInstance()->QueryInterface(I::IID, &p), S_OK);
        TComPtr<I> service;
        // The reference QueryInterface added is taken over, not counted again.
        service.Attach(static_cast<I*>(p));
        return service;
    }
    // The temporary lives until the end of the full expression, so Str(...).Get() can be passed to
    // a call but must not be kept in a variable.
    static TComPtr<IORVOString> Str(const UnicodeString& text) { return ORVOString(text); }
};

TEST_F(ORVOCoreServicesTest, AFlushedValueIsOnDiskWithThePreviousVersionInTheBackup)
{
    auto config = Service<IORVOServiceConfig>();
    ASSERT_EQ(config->SetValueAsString(Str(u"Plugin\\Name").Get(), Str(u"first").Get()), S_OK);
    // This flush puts "first" on disk. Without it the second flush would have no earlier version
    // with that value to leave in the backup.
    ASSERT_EQ(config->FlushCache(), S_OK);
    ASSERT_EQ(config->SetValueAsString(Str(u"Plugin\\Name").Get(), Str(u"second").Get()), S_OK);
    ASSERT_EQ(config->SetValueAsFloat(Str(u"Plugin\\Ratio").Get(), 0.1), S_OK);
    ASSERT_EQ(config->FlushCache(), S_OK);

    const UnicodeString file = CoreConfigFile()->FileName();
    // Separate objects read the files anew, so the checks see what was written to disk and not the
    // values CoreConfigFile() holds in memory.
    TNUXIniFile* disk = New<TNUXIniFile>(file);
    TNUXIniFile* backup = New<TNUXIniFile>(CoreConfigFile()->BackupFileName());
    EXPECT_EQ(disk->ReadString(u"Plugin", u"Name", {}), u"second");
    EXPECT_EQ(disk->ReadString(u"Plugin", u"Ratio", {}), u"0.1");
    EXPECT_EQ(backup->ReadString(u"Plugin", u"Name", {}), u"first");
    Free(disk);
    Free(backup);
}

TEST_F(ORVOCoreServicesTest, ConfigurationValuesAndTheirErrors)
{
    auto config = Service<IORVOServiceConfig>();
    TNUXIniFile* ini = CoreConfigFile();
    // Written past the service, so that texts its typed setters would not produce can be read
    // through it.
    ini->WriteString(u"S", u"Mixed", u"12a");
    ini->WriteString(u"S", u"Hex", u"$1F");
    ini->WriteString(u"S", u"Number", u"-42");
    ini->WriteString(u"S", u"Point", u"2.5");
    ini->WriteString(u"S", u"a\\b", u"nested");

    Integer i32 = 7;
    Int64 i64 = 7;
    Double f = 7;
    // The getters differ on text that is no number: "12a" is E_FAIL as an integer, but S_OK with
    // 0.0 as a float. A missing key is E_FAIL for the float as well, which keeps it apart from
    // unreadable text.
    EXPECT_EQ(config->GetValueAsInt32(Str(u"S\\Mixed").Get(), &i32), E_FAIL);
    EXPECT_EQ(config->GetValueAsFloat(Str(u"S\\Mixed").Get(), &f), S_OK);
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(config->GetValueAsInt64(Str(u"S\\Hex").Get(), &i64), E_FAIL) << "decimal only";
    EXPECT_EQ(config->GetValueAsInt32(Str(u"S\\Number").Get(), &i32), S_OK);
    EXPECT_EQ(i32, -42);
    EXPECT_EQ(config->GetValueAsFloat(Str(u"S\\Point").Get(), &f), S_OK);
    EXPECT_EQ(f, 2.5);
    EXPECT_EQ(config->GetValueAsFloat(Str(u"S\\Missing").Get(), &f), E_FAIL);

    TComPtr<IORVOString> stale = Str(u"stale");
    // Only borrowed: stale keeps the reference, so nothing is lost when the call sets text to
    // null.
    IORVOString* text = stale.Get();
    EXPECT_EQ(config->GetValueAsString(Str(u"S\\Missing").Get(), &text), E_FAIL);
    EXPECT_EQ(text, nullptr) << "cleared first";
    // Section S, key a\b: later backslashes belong to the key.
    ASSERT_EQ(config->GetValueAsString(Str(u"S\\a\\b").Get(), &text), S_OK) << "split at the first backslash";
    EXPECT_EQ(IORVOStringToString(text), u"nested");
    text->_Release();

    // A value needs a section and a key, both non-empty, so four of the five paths are refused.
    struct {
        const char16_t* path;
        HRESULT written;
    } paths[] = {{u"S\\", E_INVALIDARG}, {u"\\Key", E_INVALIDARG}, {u"", E_INVALIDARG}, {u"S", E_INVALIDARG},
                 {u"S\\Key", S_OK}};
    for (const auto& p : paths)
        EXPECT_EQ(config->SetValueAsInt32(Str(p.path).Get(), 1), p.written) << StringToUtf8(p.path);
    // A trailing backslash is an error and does not stand for the section. To delete a whole
    // section, the path must have no backslash at all, as with "S" below.
    EXPECT_EQ(config->Delete(Str(u"S\\").Get()), E_INVALIDARG);
    EXPECT_EQ(config->Delete(Str(u"S\\Key").Get()), S_OK);
    EXPECT_EQ(config->Delete(Str(u"S\\Key").Get()), E_FAIL) << "nothing left to delete";
    EXPECT_EQ(config->Delete(Str(u"S").Get()), S_OK) << "the whole section";
    EXPECT_FALSE(ini->ExistsSection(u"S"));
    EXPECT_EQ(config->Delete(Str(u"S").Get()), E_FAIL);
}

TEST_F(ORVOCoreServicesTest, StreamsAreStoredAsUpperCaseHex)
{
    auto config = Service<IORVOServiceConfig>();
    TComPtr<IORVOStream> bytes(New<TORVOMemoryStreamAdapter>());
    const Byte data[] = {0x0A, 0xFF, 0x00, 0x7c};
    Integer written = 0;
    ASSERT_EQ(bytes->Write(data, 4, &written), S_OK);
    ASSERT_EQ(config->SetValueAsStream(Str(u"S\\Blob").Get(), bytes.Get()), S_OK);
    // The Write above left the position at 4, yet all four bytes are stored. Each takes two
    // digits, so 0x0A keeps its leading zero.
    EXPECT_EQ(CoreConfigFile()->ReadString(u"S", u"Blob", {}), u"0AFF007C") << "from the start, whatever the position";

    IORVOStream* back = nullptr;
    ASSERT_EQ(config->GetValueAsStream(Str(u"S\\Blob").Get(), &back), S_OK);
    EXPECT_EQ(back->GetPosition(), 0);
    Byte read[8] = {};
    // Eight bytes are asked for and four exist; the return value is the number read.
    EXPECT_EQ(back->Read(read, 8), 4);
    EXPECT_EQ(std::memcmp(read, data, 4), 0);
    back->_Release();

    TComPtr<IORVOStream> empty(New<TORVOMemoryStreamAdapter>());
    ASSERT_EQ(config->SetValueAsStream(Str(u"S\\Empty").Get(), empty.Get()), S_OK);
    EXPECT_TRUE(CoreConfigFile()->ExistsKey(u"S", u"Empty"));
    // The default "x" does not come back, which proves that an empty value is stored and not
    // merely missing.
    EXPECT_EQ(CoreConfigFile()->ReadString(u"S", u"Empty", u"x"), u"");
    ASSERT_EQ(config->GetValueAsStream(Str(u"S\\Empty").Get(), &back), S_OK);
    EXPECT_EQ(back->GetSize(), 0);
    back->_Release();

    // G is no hex digit, so the whole value is refused.
    CoreConfigFile()->WriteString(u"S", u"Bad", u"0G");
    // Preset to a non-null pointer, so the null afterwards must come from the call. The reference
    // stays with the smart pointer.
    back = empty.Get();
    EXPECT_EQ(config->GetValueAsStream(Str(u"S\\Bad").Get(), &back), E_FAIL);
    EXPECT_EQ(back, nullptr);
}

TEST_F(ORVOCoreServicesTest, ConfigurationRefusesWorkerThreads)
{
    auto config = Service<IORVOServiceConfig>();
    // Both start as S_OK, so a call that never took place could not pass for a refusal.
    HRESULT get = S_OK, flush = S_OK;
    TComPtr<IORVOString> path = Str(u"S\\Key");
    // Joined at once, so the captured locals outlive the thread and both results are complete when
    // they are checked.
    std::thread([&] {
        Integer value;
        get = config->GetValueAsInt32(path.Get(), &value);
        flush = config->FlushCache();
    }).join();
    EXPECT_EQ(get, E_ACCESSDENIED);
    EXPECT_EQ(flush, E_ACCESSDENIED);
}

TEST_F(ORVOCoreServicesTest, ConnectionSettingsTranslateTheClientsNumbering)
{
    // These settings are global to the process. They are saved here and put back at the end, so
    // that later tests find them unchanged.
    const Byte savedType = HttpConnectionType();
    const Cardinal savedTimeOut = HttpTimeOut();
    const TNUXWebProxyInfo savedProxy = HttpProxyInfo();
    auto settings = Service<IORVOServiceConnectionSettings>();

    // The service and the client number types 1 and 2 the other way round. Writing 1 reads back as
    // 1 while the client holds 2. Values above the range are clamped: 7 reads back as 2 and gives
    // the client 1.
    struct {
        Integer written, read;
        Byte client;
    } types[] = {{0, 0, 0}, {1, 1, 2}, {2, 2, 1}, {7, 2, 1}};
    for (const auto& t : types) {
        ASSERT_EQ(settings->SetValueAsInt32(ORVO_CS_CONNECTION_TYPE, t.written), S_OK);
        Integer value = -1;
        ASSERT_EQ(settings->GetValueAsInt32(ORVO_CS_CONNECTION_TYPE, &value), S_OK);
        EXPECT_EQ(value, t.read) << t.written;
        EXPECT_EQ(HttpConnectionType(), t.client) << t.written;
    }
    // The same translation the other way, for a type set directly on the client.
    SetHttpConnectionType(2);
    Integer value = -1;
    settings->GetValueAsInt32(ORVO_CS_CONNECTION_TYPE, &value);
    EXPECT_EQ(value, 1) << "the client's proxy is the service's proxy";

    // Timeouts are kept within 1000 to 30000: 500 and -5 rise to 1000, 60000 drops to 30000, and
    // 7000 stays.
    for (auto [written, read] : {std::pair{500, 1000}, {60000, 30000}, {-5, 1000}, {7000, 7000}}) {
        settings->SetValueAsInt32(ORVO_CS_TIMEOUT, written);
        settings->GetValueAsInt32(ORVO_CS_TIMEOUT, &value);
        EXPECT_EQ(value, read) << written;
    }
    ASSERT_EQ(settings->SetValueAsObject(ORVO_CS_PROXY_PORT, Str(u"3128").Get()), S_OK);
    EXPECT_EQ(HttpProxyInfo().ServerPort, u"3128");
    // An id the service does not know is refused for writing and reading alike.
    EXPECT_EQ(settings->SetValueAsInt32(8, 1), E_NOTIMPL);
    EXPECT_EQ(settings->GetValueAsInt32(8, &value), E_NOTIMPL);

    SetHttpConnectionType(savedType);
    SetHttpTimeOut(savedTimeOut);
    SetHttpProxyInfo(savedProxy);
}

TEST_F(ORVOCoreServicesTest, LanguageTextsAndParts)
{
    WriteFile(Program() / "Langs" / "Deutsch.lng", "[File]\nName=Deutsch\n[Demo]\nThree=a|b|c\n");
    std::vector<Cardinal> events;
    TComPtr<IORVOMessageHook> hook(MakeCom<TTestHook>([&](Cardinal message, Integer, void*, HRESULT&) {
        events.push_back(message);
    }));
    // Hooked only around the load, so the recorded messages are those sent while the language
    // changes.
    CoreInstance()->Dispatcher()->Hook(hook.Get());
    CurrentLocalization()->LoadFromFile(u"Deutsch.lng");
    CoreInstance()->Dispatcher()->Unhook(hook.Get());
    EXPECT_NE(std::find(events.begin(), events.end(), ORVO_EVENT_LANGUAGE_CHANGED), events.end());

    auto mui = Service<IORVOServiceMUI>();
    IORVOString* text = nullptr;
    ASSERT_EQ(mui->GetName(&text), S_OK);
    EXPECT_EQ(IORVOStringToString(text), u"Deutsch");
    text->_Release();
    // Parts are split at the bar and counted from 0, so part 1 of "a|b|c" is "b"; -1 gives the
    // whole text. A part past the end or a missing key gives an empty text with S_OK. Only a part
    // below -1 or a path without both section and key is an error.
    struct {
        const char16_t* path;
        Integer part;
        HRESULT result;
        const char16_t* text;
    } cases[] = {{u"Demo\\Three", -1, S_OK, u"a|b|c"}, {u"Demo\\Three", 1, S_OK, u"b"},
                 {u"Demo\\Three", 5, S_OK, u""},       {u"Demo\\None", -1, S_OK, u""},
                 {u"Demo\\Three", -2, E_INVALIDARG, nullptr}, {u"Demo", 0, E_INVALIDARG, nullptr},
                 {u"\\Three", 0, E_INVALIDARG, nullptr},     {u"Demo\\", 0, E_INVALIDARG, nullptr}};
    for (const auto& c : cases) {
        // Reset in each round, or a refused call could leave the pointer released in the round
        // before.
        text = nullptr;
        EXPECT_EQ(mui->GetValuePart(Str(c.path).Get(), c.part, &text), c.result) << StringToUtf8(c.path) << c.part;
        if (c.text && text) {
            EXPECT_EQ(IORVOStringToString(text), c.text) << StringToUtf8(c.path) << c.part;
        }
        if (text)
            text->_Release();
    }
}

TEST_F(ORVOCoreServicesTest, VersionData)
{
    // The literals repeat one set of version data, so a new version has to change them together:
    // the build number alone appears in both the formatted text and GetBuildNumber.
    auto version = Service<IORVOServiceVersionInfo>();
    IORVOString* info = nullptr;
    ASSERT_EQ(version->FormatInfo(&info), S_OK);
    EXPECT_EQ(IORVOStringToString(info), u"v4.60 Beta, build 1056");
    info->_Release();
    EXPECT_EQ(version->GetBuildDate(), 132317457);
    EXPECT_EQ(version->GetBuildState(), 2);
    EXPECT_EQ(version->GetBuildNumber(), 1056);
    EXPECT_EQ(version->GetVersionID(), 4600);
    EXPECT_EQ(CoreBuildDateStamp(), 0x4E31A869u);
    EXPECT_EQ(CoreBuildDateText(), u"(17.01.2019)");
    EXPECT_EQ(CoreVersionText(), u"v4.60 Beta");
}

} // namespace
