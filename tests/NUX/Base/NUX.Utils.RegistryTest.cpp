/*
 * Checks the registry helpers on keys and values kept in a sandbox that the fixture makes anew for
 * each test. Values are written through one helper and read back through another, so a string and
 * a number under the same key must not be mistaken for each other. Deletion is tried on a whole
 * tree, on a missing key and on stores prepared as text files, and Exists then tells what is left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "NUX/Base/NUX.Utils.Registry.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace {
class RegistryUtilsTest : public testing::Test {
protected:
    static bool Exists(HKEY root, const UnicodeString& key)
    {
        // A key that cannot be opened gives 0. Closing 0 is harmless, so both outcomes take the
        // same path, and afterwards the handle is only compared, not used.
        HKEY handle = RegKeyOpenRead(root, key);
        RegKeyClose(handle);
        return handle != 0;
    }
    TXdgSandbox sandbox;
};
} // namespace

TEST_F(RegistryUtilsTest, StringsAndNumbersAreToldApart)
{
    ASSERT_TRUE(RegWriteStr(HKEY_CURRENT_USER, u"Software\\ORVO\\Editor", u"Name", u"value"));
    ASSERT_TRUE(RegWriteDefaultStr(HKEY_CURRENT_USER, u"Software\\ORVO\\Editor", u"default"));
    HKEY key = RegKeyOpenWrite(HKEY_CURRENT_USER, u"Software\\ORVO\\Editor", false);
    ASSERT_NE(key, 0u);
    DWORD number = 7;
    ASSERT_EQ(RegSetValueEx(key, u"Count", REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegReadStr(key, u"Name"), u"value");
    EXPECT_EQ(RegReadStr(key, u"Count"), u"");  // a number
    // The fallback -5 differs from the stored 7, so a wrong type or a missing name cannot pass for
    // a real reading.
    EXPECT_EQ(RegReadInt(key, u"Name", -5), -5); // a string
    EXPECT_EQ(RegReadInt(key, u"Count", -5), 7);
    EXPECT_EQ(RegReadInt(key, u"Missing", -5), -5);
    RegKeyClose(key);
    RegKeyClose(0);
    EXPECT_EQ(RegReadDefaultStr(HKEY_CURRENT_USER, u"Software\\ORVO\\Editor"), u"default");
    EXPECT_EQ(RegReadDefaultStr(HKEY_CURRENT_USER, u"Software\\Missing"), u"");

    // With false as the last argument a missing key is not created and 0 comes back; with true the
    // same path is created.
    EXPECT_EQ(RegKeyOpenWrite(HKEY_CURRENT_USER, u"Software\\New", false), 0u);
    key = RegKeyOpenWrite(HKEY_CURRENT_USER, u"Software\\New", true);
    EXPECT_NE(key, 0u);
    RegKeyClose(key);
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, u"Software\\New"));
}

TEST_F(RegistryUtilsTest, RecursiveDeleteRemovesWholeTrees)
{
    const UnicodeString longName(80, u'k'); // longer than any fixed name buffer
    // Three branches lie below Tree, one of them three levels deep, and Software\Other is the
    // neighbour that has to survive.
    const UnicodeString paths[] = {u"Software\\Tree\\a\\b\\c", u"Software\\Tree\\" + longName + u"\\x",
                                   u"Software\\Tree\\z", u"Software\\Other"};
    for (const UnicodeString& path : paths)
        RegKeyClose(RegKeyCreate(HKEY_CURRENT_USER, path));
    EXPECT_FALSE(RegKeyDelete(HKEY_CURRENT_USER, u"Software\\Tree")); // it has sub-keys
    EXPECT_TRUE(RegKeyDeleteRecursive(HKEY_CURRENT_USER, u"Software\\Tree"));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, u"Software\\Tree"));
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, u"Software\\Other"));
    EXPECT_TRUE(RegKeyDeleteRecursive(HKEY_CURRENT_USER, u"Software\\Tree")); // not there: done

    // The empty path would be the root itself.
    EXPECT_FALSE(RegKeyDeleteRecursive(HKEY_CURRENT_USER, u""));
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, u"Software\\Other"));
}

TEST_F(RegistryUtilsTest, AKeyThatCannotBeDeletedIsNoSuccess)
{
    std::filesystem::create_directories(sandbox.Root + "/sys/orvo/registry");
    // The store is written before the first access to this root. Its one line makes Sub, and
    // Player exists as the parent of Sub.
    std::ofstream(sandbox.Root + "/sys/orvo/registry/machine.reg") << "key\tSoftware\\Player\\Sub\n";
    EXPECT_FALSE(RegKeyDeleteRecursive(HKEY_LOCAL_MACHINE, u"Software\\Player"));
    EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, u"Software\\Player\\Sub"));

    // A store that cannot be read: the key is not known to be missing.
    std::filesystem::create_directories(sandbox.Root + "/config/orvo/registry");
    // Compare the missing key in the test before, where the result is true: an unreadable store
    // has to give false.
    std::ofstream(sandbox.Root + "/config/orvo/registry/user.reg") << "garbage\n";
    EXPECT_FALSE(RegKeyDeleteRecursive(HKEY_CURRENT_USER, u"Software\\Anything"));
}
