/*
 * Drives the shell calls against real files and child processes in a sandbox: opening and running
 * targets, deleting, copying and renaming, known folders, ending the session and browsing folders.
 * Nothing reaches the real desktop, because the sandbox's script stands in for the opener and,
 * through PATH, for the session tools; it records its arguments and the tests wait for that
 * record. File tests build a small tree under the work folder, run one operation and then look at
 * the disk itself, as the returned code alone would not show what moved.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/os/Shell.h"
#include "platform/os/ShellNamespace.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace fs = std::filesystem;

namespace {
class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A folder apart from the sandbox's config, data and home folders, so test files never mix
        // with what the shell code writes there.
        work = sandbox.Root + "/work";
        fs::create_directories(work);
    }
    std::string Write(const std::string& name, const std::string& text = "data") const
    {
        std::string path = work + "/" + name;
        // The name may hold folders, such as "tree/.hidden"; they are made on the way.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << text;
        return path;
    }
    static std::string Read(const std::string& name)
    {
        std::ifstream in(name);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A NUL-separated list with its closing NUL.
    static UnicodeString List(std::initializer_list<std::string> names)
    {
        // Each name ends in a NUL and one more closes the list: a and b become a, NUL, b, NUL,
        // NUL. Without the last one the reader would run past the end.
        UnicodeString list;
        for (const std::string& name : names)
            list += Utf8ToString(name) + u'\0';
        return list + u'\0';
    }
    static int Operation(UINT func, const UnicodeString& from, const UnicodeString& to, WORD flags)
    {
        SHFILEOPSTRUCT op;
        op.wFunc = func;
        op.pFrom = from.c_str();
        // Deleting has no target, so an empty string is passed on as null. The structure only
        // points into from and to, which live until the call returns.
        op.pTo = to.empty() ? nullptr : to.c_str();
        op.fFlags = flags;
        return SHFileOperation(&op);
    }
    // As with the Win32 call, an answer above 32 means success and smaller ones are error codes.
    static HINSTANCE Open(const std::string& target, const char16_t* params = nullptr)
    {
        return ShellExecute(0, u"open", Utf8ToString(target).c_str(), params, nullptr);
    }

    TXdgSandbox sandbox;
    std::string work;
};
} // namespace

TEST_F(ShellTest, OpenHandsTheTargetOverAsOneArgument)
{
    // Spaces, a semicolon, a command substitution and a pipe: passed through a shell, this would
    // split or run commands, so it must arrive as a single unchanged argument.
    const std::string url = "https://example.org/a b;$(touch x)|y";
    EXPECT_GT(Open(url), 32u);
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{url});

    // A relative name that looks like an option goes as an absolute path.
    Write("-n.txt");
    // Makes the bare name "-n.txt" resolve to the file just written.
    ASSERT_EQ(chdir(work.c_str()), 0);
    EXPECT_GT(Open("-n.txt"), 32u);
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{work + "/-n.txt"});
    EXPECT_GT(Open(work), 32u); // folders too
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{work});
    // The working directory belongs to the whole process, so it must not stay in this test's
    // folder when later tests run.
    ASSERT_EQ(chdir("/"), 0);

    EXPECT_EQ(Open(work + "/missing.txt"), SE_ERR_FNF);
    EXPECT_EQ(ShellExecute(0, u"print", u"https://example.org", nullptr, nullptr), SE_ERR_NOASSOC);
    // Neither the missing file nor the unsupported verb may have started the opener.
    EXPECT_FALSE(sandbox.OpenerRan());
    sandbox.Set("ORVO_OPEN_COMMAND", sandbox.Root + "/no-such-opener");
    EXPECT_EQ(Open(url), SE_ERR_NOASSOC);
}

TEST_F(ShellTest, ProgramsStartWithTheirParametersAsArguments)
{
    const std::string program = sandbox.Root + "/open.sh"; // records its arguments
    // Blanks separate and quotes group: the double blank makes no extra argument, the empty quotes
    // make an empty one, and quotes inside a word join it, so d"e f" becomes de f.
    EXPECT_GT(Open(program, u"\"a b\" c  \"\" d\"e f\""), 32u);
    EXPECT_EQ(sandbox.WaitForOpened(), (std::vector<std::string>{"a b", "c", "", "de f"}));

    // Executable documents (as on FAT drives) are opened, never run.
    std::string document = Write("page.html", "touch " + work + "/ran\n");
    // Sets the execute bits too. The page's text is a shell command that would leave the file
    // "ran", which shows whether it was executed.
    fs::permissions(document, fs::perms::all);
    EXPECT_GT(Open(document, u"x"), 32u);
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{document});
    EXPECT_FALSE(fs::exists(work + "/ran"));
}

TEST_F(ShellTest, AProgramRunAndWaitedForGetsItsArgumentsVerbatimAndAnswersItsExitCode)
{
    const std::string args = work + "/args";
    // The script writes each argument in brackets on its own line, so empty arguments and inner
    // blanks stay visible, and ends with 3 as a code that cannot be mistaken for plain success.
    const std::string program = Write("tool.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" + args +
                                                     "'\nexit 3\n");
    fs::permissions(program, fs::perms::owner_all);
    int exitCode = 0;
    // The return value says whether the program could be started (0 or an errno value); the
    // program's own result comes back apart, in exitCode.
    ASSERT_EQ(ExecuteProgramAndWait(Utf8ToString(program), {u"/X=\"a\";\"b c\"", u"$(touch x)", u""}, exitCode), 0);
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(Read(args), "[/X=\"a\";\"b c\"]\n[$(touch x)]\n[]\n");
    EXPECT_FALSE(fs::exists(work + "/x"));

    // Only an absolute program file, never one the search path finds.
    EXPECT_EQ(ExecuteProgramAndWait(u"sh", {}, exitCode), ENOENT);
    EXPECT_EQ(ExecuteProgramAndWait(Utf8ToString(work + "/missing"), {}, exitCode), ENOENT);
    // A failed start overwrites the 3 left by the earlier run, so a stale exit code is never taken
    // for a new one.
    EXPECT_EQ(exitCode, -1);
    // Without the execute bit the file exists but cannot be started, which is told apart from a
    // missing file.
    fs::permissions(program, fs::perms::owner_read);
    EXPECT_EQ(ExecuteProgramAndWait(Utf8ToString(program), {}, exitCode), EACCES);
}

TEST_F(ShellTest, DeletingWithUndoMovesToTheTrash)
{
    std::string first = Write("folder/a 100%.txt", "one");
    // The same file name from another folder, so that both meet in the one trash folder.
    std::string second = Write("again/a 100%.txt", "two");
    std::string folder = work + "/folder";
    ASSERT_EQ(Operation(FO_DELETE, List({first, second}), {}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT), 0);
    EXPECT_FALSE(fs::exists(first));
    const std::string trash = sandbox.Root + "/data/Trash";
    EXPECT_EQ(Read(trash + "/files/a 100%.txt"), "one");
    // The second file must not replace the first; it gets a number after its whole name.
    EXPECT_EQ(Read(trash + "/files/a 100%.txt.2"), "two");
    std::string info = Read(trash + "/info/a 100%.txt.trashinfo");
    // Finding the text at position 0 is a starts-with test. The path is percent-encoded (blank as
    // %20, percent as %25), and the date is checked only as far as its century, since the rest
    // depends on the clock.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + work + "/folder/a%20100%25.txt\nDeletionDate=20", 0), 0u) << info;

    // The folder still exists, though its file has gone to the trash before it; it moves as a
    // whole.
    ASSERT_EQ(Operation(FO_DELETE, List({folder}), {}, FOF_ALLOWUNDO), 0);
    EXPECT_TRUE(fs::is_directory(trash + "/files/folder"));
    EXPECT_EQ(Operation(FO_DELETE, List({folder}), {}, FOF_ALLOWUNDO), ERROR_FILE_NOT_FOUND);
    // Something already in the trash cannot be trashed again; the exact error is left open.
    EXPECT_NE(Operation(FO_DELETE, List({trash + "/files/folder"}), {}, FOF_ALLOWUNDO), 0);
}

TEST_F(ShellTest, ATrashThatCannotBeUsedLeavesTheFile)
{
    std::string file = Write("keep.txt");
    std::ofstream(sandbox.Root + "/data-file") << "not a folder";
    // The data folder is now a plain file, so no trash can be made below it. Undo was asked for,
    // so the delete must fail and not fall back to removing the file for good.
    sandbox.Set("XDG_DATA_HOME", sandbox.Root + "/data-file");
    EXPECT_EQ(Operation(FO_DELETE, List({file}), {}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Read(file), "data");
}

TEST_F(ShellTest, DeletingForGoodNeverFollowsLinks)
{
    std::string outside = Write("outside/kept.txt");
    Write("doomed/inner/file.txt");
    // A recursive delete that went through this link would empty the folder outside.
    fs::create_directory_symlink(work + "/outside", work + "/doomed/link");
    // Without FOF_ALLOWUNDO the tree is removed and not moved to the trash.
    ASSERT_EQ(Operation(FO_DELETE, List({work + "/doomed"}), {}, FOF_NOCONFIRMATION), 0);
    EXPECT_FALSE(fs::exists(work + "/doomed"));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(ShellTest, CopyMoveAndRename)
{
    std::string a = Write("a.txt", "A"), b = Write("b.txt", "B");
    // With several sources a target that does not exist is taken as a folder; with the single file
    // below it is taken as the new file name.
    ASSERT_EQ(Operation(FO_COPY, List({a, b}), List({work + "/new"}), 0), 0); // the folder is made
    EXPECT_EQ(Read(work + "/new/b.txt"), "B");
    ASSERT_EQ(Operation(FO_COPY, List({a}), List({work + "/c.txt"}), 0), 0);
    EXPECT_EQ(Read(work + "/c.txt"), "A");
    ASSERT_EQ(Operation(FO_MOVE, List({work + "/new"}), List({work + "/moved"}), 0), 0);
    EXPECT_EQ(Read(work + "/moved/a.txt"), "A");
    // A folder copied into itself would keep finding its own copy, so this is refused at the
    // start.
    EXPECT_EQ(Operation(FO_COPY, List({work + "/moved"}), List({work + "/moved/sub"}), 0), ERROR_INVALID_PARAMETER);
    // Renaming never overwrites: b stays, and a is still there for the next rename.
    EXPECT_EQ(Operation(FO_RENAME, List({a}), List({b}), 0), ERROR_ALREADY_EXISTS);
    ASSERT_EQ(Operation(FO_RENAME, List({a}), List({work + "/z.txt"}), 0), 0);
    EXPECT_EQ(Read(work + "/z.txt"), "A");
    EXPECT_EQ(Operation(FO_COPY, List({work + "/none"}), List({work + "/x"}), 0), ERROR_FILE_NOT_FOUND);
}

TEST_F(ShellTest, KnownFoldersAreTheXdgFolders)
{
    // $HOME in this file must expand to the sandbox's home, as the path checked below shows.
    std::ofstream(sandbox.Root + "/config/user-dirs.dirs") << "# comment\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
    UnicodeString path;
    // The last argument asks for the folder to be made: with 0 a missing folder is a failure, with
    // 1 it is created.
    EXPECT_FALSE(SHGetSpecialFolderPath(0, path, CSIDL_MYMUSIC, 0)); // not there yet
    EXPECT_TRUE(SHGetSpecialFolderPath(0, path, CSIDL_MYMUSIC, 1));
    EXPECT_EQ(StringToUtf8(path), sandbox.Root + "/home/Tunes");
    EXPECT_TRUE(SHGetSpecialFolderPath(0, path, CSIDL_APPDATA, 0));
    EXPECT_EQ(StringToUtf8(path), sandbox.Root + "/config");
    EXPECT_TRUE(SHGetSpecialFolderPath(0, path, CSIDL_PERSONAL, 0)); // unset: the home folder
    EXPECT_EQ(StringToUtf8(path), sandbox.Root + "/home");
    EXPECT_FALSE(SHGetSpecialFolderPath(0, path, 0x7777, 1));
    // A failed lookup clears the path, which still held the home folder from the call before.
    EXPECT_EQ(path, u"");
}

TEST_F(ShellTest, SessionEndsThroughTheSessionManager)
{
    fs::create_directories(sandbox.Root + "/bin");
    // Both tool names lead to the recording script, so the calls below leave their arguments
    // behind and end no session.
    fs::create_symlink(sandbox.Root + "/open.sh", sandbox.Root + "/bin/systemctl");
    fs::create_symlink(sandbox.Root + "/open.sh", sandbox.Root + "/bin/loginctl");
    // The sandbox's folder comes first so its links win; the system folders stay for the commands
    // that scripts need.
    sandbox.Set("PATH", sandbox.Root + "/bin:/usr/bin:/bin");
    ASSERT_TRUE(fs::exists(sandbox.Root + "/bin/systemctl")); // never the real one
    // Logging off names the session to end, so this id must turn up as the argument after
    // terminate-session.
    sandbox.Set("XDG_SESSION_ID", "7");
    // Pairs each call with the arguments the tool must get; the lambdas capture nothing, so they
    // convert to plain function pointers.
    struct {
        BOOL (*call)();
        std::vector<std::string> args;
    } cases[] = {
        {[] { return ExitWindowsEx(EWX_POWEROFF | EWX_FORCEIFHUNG, 0); }, {"poweroff"}},
        {[] { return ExitWindowsEx(EWX_REBOOT | EWX_FORCEIFHUNG, 0); }, {"reboot"}},
        {[] { return ExitWindowsEx(EWX_LOGOFF | EWX_FORCEIFHUNG, 0); }, {"terminate-session", "7"}},
        {[] { return SetSuspendState(1, 0, 0); }, {"hibernate"}},
        {[] { return SetSuspendState(0, 0, 0); }, {"suspend"}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.call());
        EXPECT_EQ(sandbox.WaitForOpened(), c.args);
    }
    std::ofstream(sandbox.Root + "/bin/refuse") << "#!/bin/sh\nexit 1\n";
    // The link has to go first, because copy_file fails when its target exists.
    fs::remove(sandbox.Root + "/bin/systemctl");
    fs::copy_file(sandbox.Root + "/bin/refuse", sandbox.Root + "/bin/systemctl");
    fs::permissions(sandbox.Root + "/bin/systemctl", fs::perms::owner_all);
    // The tool now runs but exits with 1, and that refusal must reach the caller as false.
    EXPECT_FALSE(ExitWindowsEx(EWX_POWEROFF, 0));
}

TEST_F(ShellTest, NamespaceListsFoldersAndFiles)
{
    Write("tree/visible.txt");
    Write("tree/.hidden");
    fs::create_directories(work + "/tree/sub");
    ITEMIDLIST* raw = ILCreateFromPath(Utf8ToString(work + "/tree").c_str());
    ASSERT_NE(raw, nullptr);
    IShellFolder* desktopRaw = nullptr;
    ASSERT_EQ(SHGetDesktopFolder(&desktopRaw), S_OK);
    TComPtr<IShellFolder> desktop;
    desktop.Attach(desktopRaw);
    void* object = nullptr;
    ASSERT_EQ(desktop->BindToObject(raw, nullptr, IShellFolder::IID, &object), S_OK);
    TComPtr<IShellFolder> tree;
    tree.Attach(static_cast<IShellFolder*>(object));
    // Goes in as the attributes asked about and comes back with those that hold: the stream bit is
    // dropped, as a folder has no content to read.
    DWORD attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_STREAM;
    const ITEMIDLIST* item = raw;
    ASSERT_EQ(desktop->GetAttributesOf(1, &item, &attributes), S_OK);
    EXPECT_EQ(attributes, SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM);
    ILFree(raw);

    // Lists the names in the folder for the given flags. Each child and each name string is handed
    // to the caller, so both are freed in every round; a set is used as the order is not under
    // test.
    auto names = [&](DWORD flags) {
        std::set<std::string> found;
        IEnumIDList* listRaw = nullptr;
        EXPECT_EQ(tree->EnumObjects(0, flags, &listRaw), S_OK);
        TComPtr<IEnumIDList> list;
        list.Attach(listRaw);
        ITEMIDLIST* child = nullptr;
        while (list->Next(1, &child, nullptr) == S_OK) {
            STRRET name;
            EXPECT_EQ(tree->GetDisplayNameOf(child, SHGDN_NORMAL, &name), S_OK);
            found.insert(StringToUtf8(name.pOleStr));
            SHFree(name.pOleStr);
            ILFree(child);
        }
        return found;
    };
    EXPECT_EQ(names(SHCONTF_FOLDERS), std::set<std::string>{"sub"});
    EXPECT_EQ(names(SHCONTF_NONFOLDERS), std::set<std::string>{"visible.txt"});
    // The hidden flag adds dot files to the kinds asked for; the folder sub still stays out.
    EXPECT_EQ(names(SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN), (std::set<std::string>{".hidden", "visible.txt"}));

    ITEMIDLIST* renamed = nullptr;
    ITEMIDLIST* parsed = nullptr;
    ASSERT_EQ(tree->ParseDisplayName(0, nullptr, u"visible.txt", nullptr, &parsed, nullptr), S_OK);
    // A new name that leads out of the folder is refused. The item stays usable after both failed
    // renames, and the third one succeeds with it.
    EXPECT_NE(tree->SetNameOf(0, parsed, u"../escape.txt", 0, &renamed), S_OK);
    EXPECT_NE(tree->SetNameOf(0, parsed, u"sub", 0, &renamed), S_OK); // taken
    EXPECT_EQ(tree->SetNameOf(0, parsed, u"new.txt", 0, &renamed), S_OK);
    EXPECT_TRUE(fs::exists(work + "/tree/new.txt"));
    ILFree(parsed);
    ILFree(renamed);
    // The desktop has no folder of its own to start from, so a relative name cannot be resolved
    // there.
    EXPECT_NE(desktop->ParseDisplayName(0, nullptr, u"relative", nullptr, &parsed, nullptr), S_OK);
    EXPECT_EQ(ILCreateFromPath(Utf8ToString(work + "/none").c_str()), nullptr);
}
