/*
 * Runs the registry calls against text store files inside a temporary XDG sandbox, checking both
 * what the calls answer and what the files hold. The fixture's helpers wrap the raw calls, turning
 * strings and numbers into byte buffers and back. Some tests plant or rewrite a store file by hand
 * and then open a key, so they rely on the registry noticing the file's present content. Handles
 * are plain numbers that each test closes itself; access rights belong to the handle, so one key
 * can be open for reading and for writing at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/os/Registry.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace {
// gtest builds a new fixture for each test, so each starts with its own sandbox and no test sees
// keys another one made.
class RegistryTest : public testing::Test {
protected:
    std::string UserStore() const { return sandbox.Root + "/config/orvo/registry/user.reg"; }
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteFile(const std::string& name, const std::string& text) const
    {
        // A test may plant a store before any registry call has made its folder.
        std::filesystem::create_directories(std::filesystem::path(name).parent_path());
        std::ofstream(name, std::ios::binary) << text;
    }
    HKEY Create(HKEY root, const char16_t* path)
    {
        // A failed create is reported but does not stop the test; the caller then goes on with
        // whatever the call left in key, which starts at 0.
        HKEY key = 0;
        EXPECT_EQ(RegCreateKeyEx(root, path, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        return key;
    }
    static LONG SetString(HKEY key, const char16_t* name, const UnicodeString& text)
    {
        // The size counts bytes and includes the closing NUL: u"x" is passed as (1 + 1) * 2 = 4
        // bytes.
        return RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             DWORD((text.size() + 1) * 2));
    }
    static LONG SetNumber(HKEY key, const char16_t* name, DWORD number)
    {
        return RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    }
    // "" when missing or not a string.
    static UnicodeString GetString(HKEY key, const char16_t* name)
    {
        // Asks twice: the first call, without a buffer, gives the type and the byte size, the
        // second fills a string of that size.
        DWORD type = 0, size = 0;
        if (RegQueryValueEx(key, name, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
            return {};
        UnicodeString text(size / 2, u'\0');
        if (RegQueryValueEx(key, name, nullptr, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
            return {};
        // The stored data carries its NUL, so the string is cut at the first one; u"x" comes back
        // as two characters and shrinks to one.
        text.resize(text.find(u'\0'));
        return text;
    }
    static std::vector<UnicodeString> SubKeys(HKEY key)
    {
        std::vector<UnicodeString> names;
        char16_t name[256];
        for (DWORD i = 0;; ++i) {
            // The size goes in as the buffer's room and comes out as the name's length, so it must
            // be set again for each key.
            DWORD size = 256;
            if (RegEnumKeyEx(key, i, name, &size) != ERROR_SUCCESS)
                return names;
            names.emplace_back(name, size);
        }
    }

    TXdgSandbox sandbox;
};
} // namespace

TEST_F(RegistryTest, ValuesKeepTheirTypesAndSurviveReopening)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\ORVO\\Test");
    // Holds what a line-based, tab-separated text store must escape (tab, line break, percent
    // sign), plus characters outside ASCII.
    const UnicodeString odd = u"tab\there\r\nline 100% \u00e9\u4e2d";
    EXPECT_EQ(SetString(key, u"Name", odd), ERROR_SUCCESS);
    EXPECT_EQ(SetString(key, nullptr, u"default"), ERROR_SUCCESS);
    EXPECT_EQ(SetNumber(key, u"Count", 0xFFFFFFFE), ERROR_SUCCESS);
    EXPECT_EQ(SetString(key, u"NUMBER", u"1"), ERROR_SUCCESS); // "Number" is another name
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Closing takes the handle out of use, so a second close is an error and not a silent success.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // Key paths and value names match without regard to case, which is why the lower-case reads
    // below find what was written above.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"software\\orvo\\TEST", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u"name"), odd);
    EXPECT_EQ(GetString(key, u""), u"default");
    EXPECT_EQ(GetString(key, u"Count"), u""); // a number is no string

    DWORD type = 0, number = 0, size = 4;
    EXPECT_EQ(RegQueryValueEx(key, u"Count", &type, reinterpret_cast<BYTE*>(&number), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(number, 0xFFFFFFFEu);
    char16_t small[2];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, u"Name", nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    // Even when the buffer is too small, the needed size comes back: 22 characters and the NUL
    // make 46 bytes, against the 4 offered.
    EXPECT_EQ(size, (odd.size() + 1) * 2);
    EXPECT_EQ(RegQueryValueEx(key, u"Missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SetString(key, u"Name", u"x"), ERROR_ACCESS_DENIED); // opened for reading
    RegCloseKey(key);

    // The store is text that another process may change under us.
    std::string text = ReadFile(UserStore());
    // Numbers are stored as unsigned decimals: 0xFFFFFFFE is 4294967294, where a signed conversion
    // would write -2.
    EXPECT_NE(text.find("dword\tCount\t4294967294\n"), std::string::npos) << text;
    // The search stops before the non-ASCII characters, so it fixes only the escapes: tab as %09,
    // line break as %0D%0A, percent as %25; spaces stay.
    EXPECT_NE(text.find("sz\tName\ttab%09here%0D%0Aline 100%25 "), std::string::npos) << text;
    WriteFile(UserStore(), "key\tSoftware\\ORVO\\Test\nsz\tName\tchanged\n");
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\ORVO\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u"Name"), u"changed");
    RegCloseKey(key);
}

TEST_F(RegistryTest, KeysEnumerateInOrderAndDeleteLeavesFirst)
{
    HKEY root = Create(HKEY_CURRENT_USER, u"Software\\Tree");
    RegCloseKey(Create(root, u"beta\\leaf"));
    RegCloseKey(Create(root, u"Alpha"));
    RegCloseKey(Create(root, u"gamma"));
    // The order follows the names and not the creation, which was beta, Alpha, gamma. The leaf
    // below beta is not listed, as only direct children count.
    EXPECT_EQ(SubKeys(root), (std::vector<UnicodeString>{u"Alpha", u"beta", u"gamma"}));
    // Values starts at 9 so that the 0 expected below shows the call really wrote it.
    DWORD count = 0, longest = 0, values = 9;
    EXPECT_EQ(RegQueryInfoKey(root, &count, &longest, &values), ERROR_SUCCESS);
    EXPECT_EQ(count, 3u);
    // The longest name, five letters in Alpha and gamma, is counted without its NUL.
    EXPECT_EQ(longest, 5u);
    EXPECT_EQ(values, 0u);
    char16_t tiny[4];
    DWORD size = 4;
    // Alpha needs six characters with its NUL, so room for four is refused.
    EXPECT_EQ(RegEnumKeyEx(root, 0, tiny, &size), ERROR_MORE_DATA);

    HKEY leaf = 0;
    ASSERT_EQ(RegOpenKeyEx(root, u"beta\\leaf", 0, KEY_ALL_ACCESS, &leaf), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(root, u"beta"), ERROR_ACCESS_DENIED); // still has a sub-key
    EXPECT_EQ(RegDeleteKey(root, u"BETA\\leaf"), ERROR_SUCCESS);
    // The leaf's handle outlives its key: it can still be closed, but a write must fail and not
    // bring the key back.
    EXPECT_EQ(SetNumber(leaf, u"x", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKey(root, u"beta"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(root, u"beta"), ERROR_FILE_NOT_FOUND);
    // An empty name would mean the key itself, which cannot be deleted this way.
    EXPECT_EQ(RegDeleteKey(root, u""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SubKeys(root), (std::vector<UnicodeString>{u"Alpha", u"gamma"}));

    HKEY reader = 0;
    ASSERT_EQ(RegOpenKeyEx(root, nullptr, 0, KEY_READ, &reader), ERROR_SUCCESS);
    HKEY child = 0;
    // The parent handle's rights decide: a key opened for reading cannot gain children, whatever
    // access is asked for the child.
    EXPECT_EQ(RegCreateKeyEx(reader, u"new", 0, KEY_ALL_ACCESS, &child), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyEx(root, u"missing", 0, KEY_READ, &child), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(child, 0u);
    for (HKEY key : {leaf, reader, root})
        RegCloseKey(key);
}

TEST_F(RegistryTest, MachineStoreIsReadOnlyAndClassesRootIsTheUsersClasses)
{
    WriteFile(sandbox.Root + "/sys/orvo/registry/machine.reg",
              "# shipped\nkey\tSoftware\\Player\nsz\tInstallLocation\t/opt/player\ndword\tVersion\t5\n");
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Player", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u"InstallLocation"), u"/opt/player");
    EXPECT_EQ(SetString(key, u"InstallLocation", u"/tmp"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    // Asking for write access already fails at the open, before any write is tried.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Player", 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\New", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, u"Software\\Player"), ERROR_ACCESS_DENIED);

    // A key made below the classes root must show up under Software\Classes of the current user,
    // which is writable, unlike the machine store.
    key = Create(HKEY_CLASSES_ROOT, u".ovk4proj");
    EXPECT_EQ(SetString(key, nullptr, u"ORVOSE.Project"), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Classes\\.ovk4proj", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, nullptr), u"ORVOSE.Project");
    RegCloseKey(key);
}

TEST_F(RegistryTest, AStoreThatCannotBeReadIsNeverWritten)
{
    // Two faults in one file: a string line without its text field, and a value kind the store
    // does not know.
    const std::string broken = "key\tSoftware\nsz\tonly two fields\nbinary\tx\t00\n";
    WriteFile(UserStore(), broken);
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_BADDB);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\X", 0, KEY_ALL_ACCESS, &key), ERROR_BADDB);
    EXPECT_EQ(SetNumber(HKEY_CURRENT_USER, u"x", 1), ERROR_BADDB);
    // Byte for byte the same: the refused calls must not replace a damaged file with an empty or
    // partial store.
    EXPECT_EQ(ReadFile(UserStore()), broken);

    // In turn: a value before any key line, 4294967296, which is one more than a DWORD holds, and
    // a percent escape cut short after one digit.
    for (const char* text : {"sz\tx\ty\n", "key\tA\ndword\tx\t4294967296\n", "key\tA\nsz\tx\t%4\n"}) {
        WriteFile(UserStore(), text);
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"A", 0, KEY_READ, &key), ERROR_BADDB) << text;
    }
    std::filesystem::remove(UserStore());
    EXPECT_EQ(SetNumber(HKEY_CURRENT_USER, u"x", 1), ERROR_SUCCESS); // mended by removing it
}

TEST_F(RegistryTest, ValueTypesAndSizesAreChecked)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Types");
    const BYTE bytes[8] = {};
    EXPECT_EQ(RegSetValueEx(key, u"b", 3 /* REG_BINARY */, bytes, 8), ERROR_INVALID_PARAMETER);
    // A DWORD value must be exactly 4 bytes, so 8 are refused and not cut.
    EXPECT_EQ(RegSetValueEx(key, u"d", REG_DWORD, bytes, 8), ERROR_INVALID_PARAMETER);
    // No data at all is a valid empty string; reading it back gives the NUL that was never passed
    // in.
    EXPECT_EQ(RegSetValueEx(key, u"e", REG_SZ, nullptr, 0), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"e", nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u); // just the NUL
    // A buffer without a size is refused, as the call could not know its room. The const_cast
    // depends on that: nothing may be written to bytes.
    EXPECT_EQ(RegQueryValueEx(key, u"e", nullptr, const_cast<BYTE*>(bytes), nullptr), ERROR_INVALID_PARAMETER);
    HKEY other = 0;
    EXPECT_EQ(RegOpenKeyEx(0x1234, nullptr, 0, KEY_READ, &other), ERROR_INVALID_HANDLE);
    RegCloseKey(key);
}
