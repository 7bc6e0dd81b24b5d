/*
 * Runs the folder and shortcut expanders over a small tree and records what arrives. The expanders
 * do not finish the adding themselves: they call back into TAdder, which offers each name to the
 * folder expander, then to the shortcut expander, and hands it to the receiver if neither takes
 * it. Nested folders are therefore walked by expander and adder calling each other in turn. The
 * receiver counts each file, which exposes duplicates, and can turn a folder away by its path.
 */
#include "version3/Bridge/Bridge.FileManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Media/ORVO.FileManager.h"
#include "tests/support/TestFolder.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {
namespace {

// Files maps a name to the number of times it arrived, so a second delivery shows as 2 where a
// plain set would hide it.
class TRecordingReceiver : public TNUXInterfacedObject,
                           public virtual IORVOFileManagerFilesReceiver,
                           public virtual IORVOFileManagerPathReceiver {
    DECLARE_CLASS(TRecordingReceiver, TNUXInterfacedObject)
public:
    void Add(const UnicodeString& AFileName, IUnknown*, bool&) override { ++Files[StringToUtf8(AFileName)]; }
    void Add(const UnicodeString& APath, bool& ASkip, bool&) override
    {
        Paths.push_back(StringToUtf8(APath));
        // The match counts on folder paths arriving with a closing slash; without one, the folder
        // would not be skipped.
        ASkip = APath.ends_with(u"/skipped/");
    }
    std::map<std::string, int> Files;
    std::vector<std::string> Paths;
};

// This generation's side of adding: the folder and shortcut expanders, else
// the name itself.
struct TAdder {
    TComPtr<IORVOFileManagerObjectExpander> Folders, Shortcuts;
    std::vector<std::string> Added;

    TAdder()
    {
        // Both expanders keep this callback, which holds the adder's address. A TAdder must
        // therefore stay in place, neither copied nor moved, for as long as its expanders can run.
        auto add = [this](const UnicodeString& AName, std::optional<Integer> AFileAttrs, bool& ATerminated,
                          TORVOFileManagerExpandAttributes* AAttributes, IORVOFileManagerFilesReceiver* AReceiver) {
            Add(AName, AFileAttrs, ATerminated, AAttributes, AReceiver);
        };
        Folders = FileManagerDirectoryExpander(add);
        Shortcuts = FileManagerShortcutExpander(add);
    }

    // Attributes handed over are the ones the file's stat gives.
    void Add(const UnicodeString& AName, std::optional<Integer> AFileAttrs, bool& ATerminated,
             TORVOFileManagerExpandAttributes* AAttributes, IORVOFileManagerFilesReceiver* AReceiver)
    {
        Added.push_back(StringToUtf8(AName));
        struct stat st {};
        // A failed stat gives -1, a folder 0x10 and anything else 0. Since stat follows links, a
        // link to a folder counts as a folder.
        const Integer attrs = stat(StringToUtf8(AName).c_str(), &st) != 0 ? -1 : S_ISDIR(st.st_mode) ? 0x10 : 0;
        // An empty value means that the caller had no attributes at hand; a given one must agree
        // with a fresh stat.
        if (AFileAttrs) {
            ++HandedAttrs;
            EXPECT_EQ(*AFileAttrs, attrs) << StringToUtf8(AName);
        }
        // The order matters: the shortcut expander is asked only if the folder expander declines,
        // and the receiver gets the name only if both do.
        if (!Folders->Expand(AName, attrs, ATerminated, AAttributes, AReceiver) &&
            !Shortcuts->Expand(AName, attrs, ATerminated, AAttributes, AReceiver))
            AReceiver->Add(AName, nullptr, ATerminated);
    }
    int HandedAttrs = 0;
};

class V3BridgeFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override { StartUnits({&ORVOFileManagerBridgeUnit}); }
    void TearDown() override { StopUnits(); }
};

} // namespace

IMPLEMENT_CLASS(TRecordingReceiver, [](TClassBuilder<TRecordingReceiver>& c) {
    c.Implements<IORVOFileManagerFilesReceiver>();
    c.Implements<IORVOFileManagerPathReceiver>();
})

// Every file of the tree once, a link loop entered once, skipped folders left
// out, a shortcut's target in its place; ORVOSE's file manager is never made.
TEST_F(V3BridgeFileManagerTest, ExpandersFeedThisGenerationsAddingAndEachFileArrivesOnce)
{
    TTestFolder root("v3-fm-bridge");
    namespace fs = std::filesystem;
    fs::create_directories(root.Native("Music/sub"));
    fs::create_directories(root.Native("Music/skipped"));
    fs::create_directories(root.Native("Other"));
    for (const char* name : {"Music/a.mp3", "Music/sub/b.mp3", "Music/skipped/c.mp3", "Other/d.mp3"})
        std::ofstream(root.Native(name)) << "x";
    // The target is relative to Music/sub, so the link leads back to Music, and following it
    // blindly would never end. The later count of Music/ among the paths shows a single entry.
    fs::create_directory_symlink("..", root.Native("Music/sub/loop"));
    // The target lies outside Music, so Other/d.mp3 can only arrive through this link, and it is
    // expected under its own path.
    fs::create_symlink(root.Native("Other/d.mp3"), root.Native("Music/d.lnk"));
    // A pipe is not a regular file. It is named like a track but must not appear among the files.
    ASSERT_EQ(mkfifo(root.Native("Music/pipe.mp3").c_str(), 0600), 0);

    TAdder adder;
    TComPtr<TRecordingReceiver> receiver(New<TRecordingReceiver>());
    TORVOFileManagerExpandAttributes attributes;
    attributes.Add(u"Recursive", true);
    attributes.Add(u"SortChildren", true);
    bool terminated = false;
    adder.Add(root.Path("Music"), std::nullopt, terminated, &attributes, receiver.Get());

    const std::string music = root.Native("Music/");
    EXPECT_EQ(receiver->Files, (std::map<std::string, int>{{music + "a.mp3", 1},
                                                           {music + "sub/b.mp3", 1},
                                                           {root.Native("Other/d.mp3"), 1}}));
    EXPECT_EQ(std::count(receiver->Paths.begin(), receiver->Paths.end(), music), 1);
    EXPECT_FALSE(terminated);
    EXPECT_FALSE(FileManagerAssigned());
    // The listing's files came with their attributes: no stat of their own.
    EXPECT_GE(adder.HandedAttrs, 3);
}

TEST_F(V3BridgeFileManagerTest, ExpanderTakesOnlyWhatItKnows)
{
    TTestFolder root("v3-fm-bridge");
    std::ofstream(root.Native("a.mp3")) << "x";
    TAdder adder;
    TComPtr<TRecordingReceiver> receiver(New<TRecordingReceiver>());
    TORVOFileManagerExpandAttributes attributes;
    bool terminated = false;
    // As in TAdder, 0 is a plain file and -1 a name that could not be found. False means that the
    // expander left the name to its caller.
    EXPECT_FALSE(adder.Folders->Expand(root.Path("a.mp3"), 0, terminated, &attributes, receiver.Get()));
    EXPECT_FALSE(adder.Folders->Expand(root.Path("gone"), -1, terminated, &attributes, receiver.Get()));
    EXPECT_FALSE(adder.Shortcuts->Expand(root.Path("a.mp3"), 0, terminated, &attributes, receiver.Get()));
    EXPECT_TRUE(receiver->Files.empty());
}

TEST(V3BridgeFileManagerAttributesTest, ValuesAreSetReplacedAndCopied)
{
    TORVOFileManagerExpandAttributes a, b;
    a.Add(u"Recursive", true);
    a.Add(u"Recursive", false);
    a.Add(u"CheckExt", false);
    // The default is the opposite of the stored value, so a lookup that missed the entry would
    // fail the check.
    EXPECT_FALSE(a.GetAsBool(u"Recursive", true));
    EXPECT_TRUE(a.GetAsBool(u"Missing", true));
    b.Assign(a);
    EXPECT_FALSE(b.GetAsBool(u"CheckExt", true));
}

} // namespace v3
