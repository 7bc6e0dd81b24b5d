#include "version3/Bridge/Bridge.Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/os/XdgTestSupport.h"

namespace v3 {

// Label links come from skins: only web and mail addresses and folders open.
TEST(V3BridgeShellTest, OnlyWebAndMailAddressesAndFoldersAreOpened)
{
    TXdgSandbox sandbox;
    const std::string folder = sandbox.Root + "/home/work";
    std::filesystem::create_directories(folder);
    struct {
        UnicodeString text;
        std::string opened; // "" when refused
    } cases[] = {
        {u"https://example.org/?q=1", "https://example.org/?q=1"},
        {u"mailto:someone@example.org", "mailto:someone@example.org"},
        {Utf8ToString(folder), folder},
        {u"file:///etc/passwd", ""},
        {u"javascript://%0Aalert(1)", ""},
        {u"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellOpenURL(c.text), !c.opened.empty()) << StringToUtf8(c.text);
        if (!c.opened.empty()) {
            EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{c.opened});
        }
    }
}

// With undo the folder goes to the trash; what is not there fails.
TEST(V3BridgeShellTest, DeletingWithUndoMovesAFolderToTheTrash)
{
    TXdgSandbox sandbox;
    const std::string folder = sandbox.Root + "/home/old skin";
    std::filesystem::create_directories(folder + "/parts");
    EXPECT_TRUE(ShellDelete(Utf8ToString(folder + "/"), sdAllowUndo | sdNoConfirmation | sdSilent));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.Root + "/data/Trash/files/old skin/parts"));
    EXPECT_FALSE(ShellDelete(Utf8ToString(folder), sdAllowUndo));
}

// The list is CR LF separated; what is not there makes the answer False
// without keeping the others from the trash.
TEST(V3BridgeShellTest, FilesOfAListGoToTheTrash)
{
    TXdgSandbox sandbox;
    const std::string first = sandbox.Root + "/home/a.mp3";
    const std::string second = sandbox.Root + "/home/b c.mp3";
    std::ofstream(first) << "a";
    std::ofstream(second) << "b";
    EXPECT_TRUE(ShellDeleteToRecycleBin(Utf8ToString(first) + u"\r\n" + Utf8ToString(second)));
    EXPECT_TRUE(std::filesystem::exists(sandbox.Root + "/data/Trash/files/a.mp3"));
    EXPECT_TRUE(std::filesystem::exists(sandbox.Root + "/data/Trash/files/b c.mp3"));
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(ShellDeleteToRecycleBin(Utf8ToString(sandbox.Root + "/home/none.mp3")));
}

} // namespace v3
