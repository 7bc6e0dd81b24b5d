/*
 * Tests the logic behind the file dialog without showing a window: splitting filter strings,
 * listing a folder and turning typed text into paths. The folder tests work on real files in a
 * test folder, and Accept reports both a result code and the paths it settled on. Cases that would
 * put a question to the user end as refused here, since nothing answers it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Common/Common.FileDialog.h"
#include "tests/support/TestFolder.h"

namespace {

TEST(FileDialogModelTest, FilterRowsDropAnOddTrailingPart)
{
    struct TCase {
        const char16_t* Filter;
        size_t Rows;
    };
    // A row takes two parts, a name and its masks. The last filter has five parts, so it gives two
    // rows and "odd" is left over; a lone "odd" gives none.
    for (const TCase c : {TCase{u"", 0}, TCase{u"odd", 0}, TCase{u"A|*.a;", 1}, TCase{u"A|*.a;|B|*.b|odd", 2}})
        EXPECT_EQ(FileDialogFilterRows(c.Filter).size(), c.Rows) << StringToUtf8(c.Filter);
    const auto rows = FileDialogFilterRows(u"Pictures|*.png;*.bmp;|All|*.*");
    EXPECT_EQ(rows[0].Name, u"Pictures");
    EXPECT_EQ(rows[0].Masks, u"*.png;*.bmp;");
    // Extensions are collected from all rows in order, without the "*." and without the empty part
    // after the closing semicolon.
    EXPECT_EQ(FileDialogDefaultExts(u"Bitmaps|*.bmp;|Pictures|*.png;*.jpg;"), u"bmp;png;jpg");
    EXPECT_EQ(FileDialogNamesText({u"a.png"}), u"a.png");
    // Quotes appear once there are several names, because a space alone could not separate "b
    // c.png" from its neighbour.
    EXPECT_EQ(FileDialogNamesText({u"a.png", u"b c.png"}), u"\"a.png\" \"b c.png\"");
}

TEST(FileDialogModelTest, AFolderListsFoldersFirstByNameIgnoringCase)
{
    TTestFolder folder("file-dialog-model");
    std::filesystem::create_directories(folder.Native("Zeta"));
    std::filesystem::create_directories(folder.Native("alpha"));
    for (const char* name : {"b.PNG", "A.png", "c.txt", ".hidden.png"})
        std::ofstream(folder.Native(name)) << "xy";
    auto names = [](const std::vector<TFileDialogEntry>& AEntries) {
        std::vector<UnicodeString> result;
        for (const TFileDialogEntry& e : AEntries)
            result.push_back(e.Name);
        return result;
    };
    // The masks apply to files only, so both folders are listed though neither matches *.png.
    // Matching ignores case as well, which lets b.PNG in, while c.txt is dropped.
    const auto entries = ListFileDialogFolder(folder.Dir(), u"*.png;", false);
    EXPECT_EQ(names(entries), (std::vector<UnicodeString>{u"alpha", u"Zeta", u"A.png", u"b.PNG"}));
    EXPECT_TRUE(entries[0].Folder);
    EXPECT_EQ(entries[2].Size, 2);
    // The last argument lets in names that start with a dot.
    EXPECT_EQ(names(ListFileDialogFolder(folder.Dir(), u"*.png;", true)),
              (std::vector<UnicodeString>{u"alpha", u"Zeta", u".hidden.png", u"A.png", u"b.PNG"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ListFileDialogFolder(folder.Path("missing"), u"*.*", true).empty());
}

TEST(FileDialogModelTest, TypedNamesAreTakenInTheFolder)
{
    TTestFolder folder("file-dialog-model");
    std::filesystem::create_directories(folder.Native("sub"));
    std::ofstream(folder.Native("a.png")) << "x";
    TFileDialogModel model;
    model.Folder = folder.Dir();
    model.MultiSelect = true;
    std::vector<UnicodeString> paths;
    // Quotes separate the names and the blanks around them are dropped. A relative name is joined
    // to Folder; an absolute one is kept as typed.
    EXPECT_EQ(model.Accept(u" \"a.png\" \"/srv/b.png\" ", 1, paths), TFileDialogModel::faAccepted);
    EXPECT_EQ(paths, (std::vector<UnicodeString>{folder.Path("a.png"), u"/srv/b.png"}));
    // A name that turns out to be a folder is not a choice of file: the caller is told to open it,
    // with its path in paths[0].
    EXPECT_EQ(model.Accept(u"sub", 1, paths), TFileDialogModel::faOpenFolder);
    EXPECT_EQ(paths[0], folder.Path("sub"));
    // Refused without a question shown: no presenter answers here.
    EXPECT_EQ(model.Accept(u"", 1, paths), TFileDialogModel::faRefused);
    EXPECT_EQ(model.Accept(u"bad\uFFFD.png", 1, paths), TFileDialogModel::faRefused) << "not valid text";
    model.FileMustExist = true;
    EXPECT_EQ(model.Accept(u"missing.png", 1, paths), TFileDialogModel::faRefused);
    // FileMustExist is still set from above, yet a missing name is accepted once this is a save
    // dialog. AutoExt adds the extension from the filter, making "new" into new.png.
    model.SaveDialog = true;
    model.AutoExt = true;
    model.Filter = u"Pictures|*.png;";
    EXPECT_EQ(model.Accept(u"new", 1, paths), TFileDialogModel::faAccepted);
    EXPECT_EQ(paths, std::vector<UnicodeString>{folder.Path("new.png")});
}

TEST(FileDialogModelTest, ASaveDialogGivesANameWithoutExtensionTheFiltersBeforeAskingToReplace)
{
    TTestFolder folder("file-dialog-model");
    std::ofstream(folder.Native("t1.ovk3proj")) << "x";
    TFileDialogModel model;
    model.Folder = folder.Dir();
    model.SaveDialog = true;
    model.OverwritePrompt = true;
    struct TCase {
        const char16_t* Filter;
        const char16_t* DefaultExts;
        const char16_t* Typed;
        const char* Written; // "" refused
    };
    // The extension comes from DefaultExts. A name that already has one keeps it (my.skin), and an
    // empty or "*" default adds nothing.
    for (const TCase c : {TCase{u"Skin Project (*.ovk3proj;)|*.ovk3proj;", u"ovk3proj", u"mytest", "mytest.ovk3proj"},
                          TCase{u"Skin Project (*.ovk3proj;)|*.ovk3proj;", u"ovk3proj", u"my.skin", "my.skin"},
                          TCase{u"Skin Project (*.ovk3proj;)|*.ovk3proj;", u"", u"mytest", "mytest"},
                          TCase{u"All|*.*", u"txt", u"notes", "notes.txt"},
                          TCase{u"All|*.*", u"*", u"notes", "notes"},
                          // The name really written exists: the question, which no one answers here.
                          TCase{u"Skin Project (*.ovk3proj;)|*.ovk3proj;", u"ovk3proj", u"t1", ""}}) {
        SCOPED_TRACE(StringToUtf8(c.Typed));
        // One model serves all cases, so both texts are set anew each time.
        model.Filter = c.Filter;
        model.DefaultExts = c.DefaultExts;
        std::vector<UnicodeString> paths;
        const bool written = *c.Written != 0;
        EXPECT_EQ(model.Accept(c.Typed, 1, paths), written ? TFileDialogModel::faAccepted : TFileDialogModel::faRefused);
        if (written) {
            EXPECT_EQ(paths, std::vector<UnicodeString>{folder.Path(c.Written)});
        }
    }
}

} // namespace
