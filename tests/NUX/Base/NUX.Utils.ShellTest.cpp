/*
 * Checks the shell helpers inside a sandboxed home folder: opening addresses and files, file
 * operations, special folders, links, identifier lists and folder objects. SetUp makes a work
 * folder below that home, Write fills it, and what the helpers launch is read back with
 * WaitForOpened. Identifier lists arrive as raw pointers and are put into TPIDL, which frees them
 * with SHFree. Folder objects are reached step by step with Child, from the root to home, then to
 * work and its entries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "NUX/Base/NUX.Utils.Registry.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "tests/platform/os/XdgTestSupport.h"
#include "tests/support/TestOwned.h"

namespace fs = std::filesystem;

namespace {
// Lets unique_ptr release identifier lists with SHFree instead of delete, as they are not made
// with new.
struct TFreePIDL {
    void operator()(ITEMIDLIST* list) const { SHFree(list); }
};
using TPIDL = std::unique_ptr<ITEMIDLIST, TFreePIDL>;

class ShellUtilsTest : public testing::Test {
protected:
    void SetUp() override
    {
        work = sandbox.Root + "/home/work";
        fs::create_directories(work);
    }
    // Creates missing parent folders first, so a name such as "deep/er/file.txt" works in one
    // call. The file holds the single byte x, and the full path is returned for comparing.
    std::string Write(const std::string& name) const
    {
        std::string path = work + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "x";
        return path;
    }
    static UnicodeString U(const std::string& s) { return Utf8ToString(s); }
    // Two lists are equal when their bytes are equal, not their pointers. The size includes the
    // two-byte terminator, so even the empty desktop list gives two bytes here.
    static std::string Bytes(const ITEMIDLIST* list)
    {
        return std::string(reinterpret_cast<const char*>(list), size_t(TPIDLHelper::GetPIDLSize(list)));
    }
    // A child of `parent` by display name, made from the parent's enumeration.
    static TOwned<TNUXShellFolder> Child(TNUXShellFolder* parent, const UnicodeString& name)
    {
        IEnumIDList* raw = nullptr;
        // A failed enumeration ends like a name that is not found, with null, so callers have to
        // test the result before using it.
        if (Failed(parent->ShellFolder()->EnumObjects(0, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &raw)))
            return nullptr;
        TComPtr<IEnumIDList> items;
        items.Attach(raw);
        ITEMIDLIST* item = nullptr;
        while (items->Next(1, &item, nullptr) == S_OK) {
            // The item is freed at the end of each turn, also on the early return, while the
            // returned folder lives on. The folder therefore must not depend on this pointer after
            // its construction.
            TPIDL owned(item);
            TOwned<TNUXShellFolder> folder(New<TNUXShellFolder>(parent, item));
            if (folder->DisplayName() == name)
                return folder;
        }
        return nullptr;
    }

    TXdgSandbox sandbox;
    std::string work;
};
} // namespace

TEST_F(ShellUtilsTest, OnlyWebAndMailAddressesAndFoldersAreOpened)
{
    struct {
        UnicodeString text;
        std::string opened; // "" when refused
    } cases[] = {
        {u"example.org/a b", "http://example.org/a b"},
        {u"https://example.org/?q=1;2", "https://example.org/?q=1;2"},
        {u"HTTP://example.org", "HTTP://example.org"},
        {u"mailto:someone@example.org", "mailto:someone@example.org"},
        {U(work), work},
        {u"file:///etc/passwd", ""},
        {u"javascript://%0Aalert(1)", ""},
        {u"ftp://example.org", ""},
        {u"steam://run/1", ""},
        {u"x-handler://run", "http://x-handler://run"}, // no scheme of letters: a web address
        {u"", ""},
    };
    for (const auto& c : cases) {
        // The expected text serves twice: when it is empty the call has to return false, otherwise
        // it has to return true and launch exactly this one text.
        EXPECT_EQ(ShellOpenURL(c.text), !c.opened.empty()) << StringToUtf8(c.text);
        if (!c.opened.empty()) {
            EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{c.opened});
        }
    }
    // Nothing refused ran late.
    ASSERT_TRUE(ShellOpenURL(u"http://marker"));
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{"http://marker"});
}

TEST_F(ShellUtilsTest, ShowInFolderOpensTheItemsFolder)
{
    std::string file = Write("shown/file.txt");
    EXPECT_TRUE(ShellShowInFolder(U(file)));
    // For a file its parent folder is launched, not the file. A missing file is refused, although
    // its folder exists.
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{work + "/shown"});
    EXPECT_FALSE(ShellShowInFolder(U(work + "/missing.txt")));
    EXPECT_FALSE(ShellShowInFolder(u""));
    // A web address has no folder to show and is opened itself; the smb address below is refused.
    EXPECT_TRUE(ShellShowInFolder(u"https://example.org/stream"));
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{"https://example.org/stream"});
    EXPECT_FALSE(ShellShowInFolder(u"smb://server/share"));
    EXPECT_TRUE(ShellOpen(U(file)));
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{file});
    EXPECT_FALSE(ShellOpen(U(work + "/missing.txt")));
}

TEST_F(ShellUtilsTest, FileOperationsTakeOneNamePerLine)
{
    std::string a = Write("a.txt"), b = Write("b.txt");
    // Names are parted by line ends, and the one after the last name adds no empty name that would
    // make the operation fail.
    EXPECT_TRUE(ShellDeleteToRecycleBin(U(a) + u"\r\n" + U(b) + u"\r\n"));
    EXPECT_EQ(ShellFileOperationResult, 0);
    EXPECT_FALSE(fs::exists(a) || fs::exists(b));
    EXPECT_TRUE(fs::exists(sandbox.Root + "/data/Trash/files/b.txt"));

    // The file already went to the trash above, so the same name now fails. The code left here is
    // the one compared again after the thread has ended.
    EXPECT_FALSE(ShellDeleteToRecycleBin(U(a)));
    EXPECT_EQ(ShellFileOperationResult, ERROR_FILE_NOT_FOUND);
    // The result belongs to the thread that asked.
    std::thread([] {
        ShellFileOperation(u"/nonexistent-source", u"/tmp/x", 1, 0);
        EXPECT_EQ(ShellFileOperationResult, ERROR_FILE_NOT_FOUND);
        // The thread ends with ERROR_INVALID_PARAMETER while the outer thread still holds
        // ERROR_FILE_NOT_FOUND. A result shared by both would show the wrong code after the join.
        EXPECT_TRUE(ShellFileOperation(u"/", u"", 9, 0) == false);
        EXPECT_EQ(ShellFileOperationResult, ERROR_INVALID_PARAMETER);
    }).join();
    EXPECT_EQ(ShellFileOperationResult, ERROR_FILE_NOT_FOUND);

    std::string c = Write("c.txt");
    EXPECT_TRUE(ShellFileOperation(U(c), U(work + "/d.txt"), 3, 4));
    EXPECT_TRUE(fs::exists(work + "/d.txt"));
    Write("folder/inner/e.txt");
    // The trailing slash has to be accepted, and the folder goes with its contents. The check of
    // the trash below tells this apart from a delete that can be undone.
    EXPECT_TRUE(ShellDeleteFolder(U(work + "/folder/"), 4)); // for good
    EXPECT_FALSE(fs::exists(work + "/folder"));
    EXPECT_FALSE(fs::exists(sandbox.Root + "/data/Trash/files/folder"));
}

TEST_F(ShellUtilsTest, FoldersLinksAndSettings)
{
    EXPECT_EQ(StringToUtf8(ShellGetMyMusic()), sandbox.Root + "/home/"); // unset: the home folder
    fs::create_directories(sandbox.Root + "/home/Music");
    // The file appears between two calls in the same process and the second call must already
    // follow it, so the first answer must not be kept. $HOME is replaced by the sandbox's home,
    // and the folder comes back with a closing slash.
    std::ofstream(sandbox.Root + "/config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Music\"\n";
    EXPECT_EQ(StringToUtf8(ShellGetMyMusic()), sandbox.Root + "/home/Music/");
    EXPECT_EQ(StringToUtf8(ShellGetAppData()), sandbox.Root + "/config/");
    // An identifier such as 0x7777 falls back to the temporary folder instead of giving an empty
    // path.
    EXPECT_EQ(ShellGetSpecialFolder(0x7777), GetTempPath());

    Write("target.txt");
    // The link holds a relative name, yet the resolved target has to be the full path, built from
    // the folder of the link.
    fs::create_symlink("target.txt", work + "/link");
    UnicodeString target;
    EXPECT_TRUE(ShellResolveLink(U(work + "/link"), target));
    EXPECT_EQ(StringToUtf8(target), work + "/target.txt");
    // A plain file is no link: the call returns false and also empties target, so the path from
    // the call before does not linger.
    EXPECT_FALSE(ShellResolveLink(U(work + "/target.txt"), target));
    EXPECT_EQ(target, u"");

    EXPECT_FALSE(ShellIsHiddenFilesVisible());
    const UnicodeString advanced = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
    ASSERT_TRUE(RegWriteStr(HKEY_CURRENT_USER, advanced, u"Hidden", u"1"));
    EXPECT_FALSE(ShellIsHiddenFilesVisible()); // a string, not the number
    // The key exists since the string was written, so opening without creation is enough. The
    // number then takes the place of the string under the same name.
    HKEY key = RegKeyOpenWrite(HKEY_CURRENT_USER, advanced, false);
    DWORD one = 1;
    RegSetValueEx(key, u"Hidden", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegKeyClose(key);
    EXPECT_TRUE(ShellIsHiddenFilesVisible());

    TOwned<TNUXStringList> list(New<TNUXStringList>());
    EXPECT_TRUE(ShellIsLibraryPath(u"::{031E4825-7B94-4DC3-B131-E946B44C8DD5}\\Music.library-ms"));
    EXPECT_FALSE(ShellIsLibraryPath(u"/::x"));
    TNUXShellSearchPaths paths;
    paths.Add(u"::{031E4825-7B94-4DC3-B131-E946B44C8DD5}", true);
    paths.Add(u"/music", false);
    // The library entry adds no line here, while "/music" gets a closing slash and a line end. The
    // list made by CreatePathList passes into the ownership of the TOwned.
    list.reset(paths.CreatePathList());
    EXPECT_EQ(list->Text(), u"/music/\r\n");
}

TEST_F(ShellUtilsTest, IdentifierLists)
{
    TPIDL desktop(TPIDLHelper::GetDesktopPIDL());
    // The desktop is the empty list, which is nothing but its two-byte terminator. A null pointer
    // has size 0 instead, and there is no next item after the terminator.
    EXPECT_EQ(TPIDLHelper::GetPIDLSize(desktop.get()), 2);
    EXPECT_EQ(TPIDLHelper::GetPIDLSize(nullptr), 0);
    EXPECT_EQ(TPIDLHelper::GetNextPIDL(desktop.get()), nullptr);

    std::string file = Write("deep/er/file.txt");
    TPIDL item(TPIDLHelper::GetFolderPIDL(0, U(file)));
    ASSERT_TRUE(item);
    // With null on either side the result is a copy of the other list. It is a separate block, and
    // each TPIDL frees its own.
    TPIDL copy(TPIDLHelper::ConcatPIDLs(nullptr, item.get()));
    EXPECT_EQ(Bytes(copy.get()), Bytes(item.get()));
    TPIDL same(TPIDLHelper::ConcatPIDLs(item.get(), nullptr));
    EXPECT_EQ(Bytes(same.get()), Bytes(item.get()));
    UnicodeString path;
    ASSERT_TRUE(SHGetPathFromIDList(item.get(), path));
    EXPECT_EQ(StringToUtf8(path), file);

    // The home folder, then work, deep, er, file.txt: with the desktop, six lists.
    TNUXList<ITEMIDLIST*>* chain = TPIDLHelper::CreatePIDLList(item.get());
    // The chain grows by one item per step: index 0 is the empty desktop list, index 1 the home
    // folder and index 5 the whole list for the file.
    ASSERT_EQ(chain->Count(), 6);
    EXPECT_EQ(TPIDLHelper::GetPIDLSize(chain->Items(0)), 2);
    EXPECT_EQ(Bytes(chain->Items(5)), Bytes(item.get()));
    ASSERT_TRUE(SHGetPathFromIDList(chain->Items(1), path));
    EXPECT_EQ(StringToUtf8(path), sandbox.Root + "/home");
    // Frees the chain and also sets the caller's pointer to null, as the next line checks.
    TPIDLHelper::DestroyPIDLList(chain);
    EXPECT_EQ(chain, nullptr);
    // Shortens the list in place, so the same pointer now names the parent folder and is still
    // freed by item.
    TPIDLHelper::StripLastID(item.get());
    ASSERT_TRUE(SHGetPathFromIDList(item.get(), path));
    EXPECT_EQ(StringToUtf8(path), work + "/deep/er");
    EXPECT_EQ(TPIDLHelper::GetFolderPIDL(0, U(work + "/missing")), nullptr);

    // The three forms a name may come in.
    STRRET name;
    name.uType = STRRET_CSTR;
    std::strcpy(name.cStr, "plain");
    EXPECT_EQ(TPIDLHelper::StrRetToString(nullptr, name), u"plain");
    // One item of 8 bytes, a two-byte size and "abcdef", is followed by a zero terminator. The
    // offset counts from the start of the list, so 4 skips the size and "ab" and leaves "cdef".
    const char offsetList[] = "\x08\x00" "abcdef\0\0";
    name.uType = STRRET_OFFSET;
    name.uOffset = 4;
    EXPECT_EQ(TPIDLHelper::StrRetToString(reinterpret_cast<const ITEMIDLIST*>(offsetList), name), u"cdef");
}

TEST_F(ShellUtilsTest, ShellItemsBrowseTheFileSystem)
{
    // Each call gives the same object, so the pointer is held plainly and not released here.
    TNUXShellFolder* root = TNUXShellFolder::Root();
    EXPECT_EQ(root, TNUXShellFolder::Root());
    EXPECT_TRUE(root->HasChildren());
    TOwned<TNUXShellFolder> home = Child(root, u"home"); // the sandbox's home folder is named so
    ASSERT_TRUE(home);
    EXPECT_EQ(StringToUtf8(home->Path()), sandbox.Root + "/home");
    EXPECT_TRUE(home->StorageCapabilities().Contains(fscFileSystem));
    EXPECT_TRUE(home->StorageCapabilities().Contains(fscFolder));
    // The home folder does not offer renaming, and an attempt made all the same has to be refused
    // too.
    EXPECT_FALSE(home->Capabilities().Contains(fcCanRename));
    EXPECT_FALSE(home->Rename(u"other"));
    EXPECT_FALSE(home->IsLibrary());
    EXPECT_EQ(home->ImageIndex(), 0);

    Write("b.txt");
    Write("?1?2");
    Write("A folder/inner.txt");
    TOwned<TNUXShellFolder> folder = Child(home.get(), u"work");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->HasChildren());
    TOwned<TNUXShellFolder> file = Child(folder.get(), u"b.txt");
    // The file is named "?1?2" on disk but its display name is "12", and Child searches by display
    // name.
    TOwned<TNUXShellFolder> odd = Child(folder.get(), u"12");
    TOwned<TNUXShellFolder> sub = Child(folder.get(), u"A folder");
    ASSERT_TRUE(file && odd && sub);
    EXPECT_FALSE(file->HasChildren());
    EXPECT_EQ(file->ImageIndex(), 1);
    EXPECT_TRUE(file->StorageCapabilities().Contains(fscStream));
    EXPECT_LT(sub->Compare(file.get()), 0); // folders first
    EXPECT_GT(file->Compare(sub.get()), 0);
    EXPECT_EQ(file->Compare(file.get()), 0);

    ASSERT_TRUE(sub->Capabilities().Contains(fcCanRename));
    ASSERT_TRUE(sub->Rename(u"Renamed"));
    // Renaming also updates the object itself: its path changes, and enumerating it again finds
    // the contents at the new place.
    EXPECT_EQ(StringToUtf8(sub->Path()), work + "/Renamed");
    EXPECT_TRUE(fs::exists(work + "/Renamed/inner.txt"));
    EXPECT_TRUE(Child(sub.get(), u"inner.txt")); // still browsable under its new name
    EXPECT_FALSE(file->Rename(u"Renamed")); // never replaces
    void* menu = nullptr;
    EXPECT_FALSE(file->GetUIObjectOf(0, IShellFolder::IID, &menu));
}
