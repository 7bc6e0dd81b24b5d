/*
 * Checks free helper functions and a file stream against fixed inputs and results: name hashes,
 * number and string conversion, path splitting, byte order marks, utility windows and the opening
 * of links. The tests do not depend on one another; those with many inputs walk a local table of
 * cases. What a test changes outside itself, such as the decimal separator, a loaded library or a
 * window, it puts back or releases before it ends. Files are made in a test folder, and links are
 * opened in a sandbox that records them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/win/MessageBoxFlags.h"
#include "platform/win/MessageCore.h"
#include "platform/win/WindowTree.h"
#include "tests/platform/os/XdgTestSupport.h"
#include "tests/support/TestFolder.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {
namespace {

// The hash shifts by four bits and adds the next character: "AB" gives 0x41 * 16 + 0x42 = 0x452.
// Ignoring case means hashing capitals, hence 0x41 for "a". A NUL ends the text even inside a
// longer view, so the four-character case hashes like "AB".
TEST(V2ORVOUtilsTest, ElfHashOfNames)
{
    struct Case {
        std::u16string_view text;
        bool ignoreCase;
        Cardinal hash;
    };
    for (const Case& c : {Case{u"", true, 0}, Case{u"a", true, 0x41}, Case{u"A", false, 0x41},
                          Case{u"a", false, 0x61}, Case{u"AB", false, 0x452}, Case{u"ab", true, 0x452},
                          Case{std::u16string_view(u"AB\0C", 4), false, 0x452}}) {
        EXPECT_EQ(ElfHash(c.text, c.ignoreCase), c.hash) << c.text.size();
        const std::string bytes(c.text.begin(), c.text.end());
        EXPECT_EQ(ElfHashA(bytes, c.ignoreCase), c.hash) << bytes;
    }
    const UnicodeString longName = UnicodeString(255, u'x') + u"tail";
    EXPECT_EQ(ElfHash(longName, false), ElfHash(longName.substr(0, 255), false));
    EXPECT_NE(ElfHash(longName.substr(0, 255), false), ElfHash(longName.substr(0, 254), false));
    EXPECT_EQ(ElfHashA("\xe9t\xe9", true), ElfHashA("\xc9T\xc9", false)) << "upper-cased in the ANSI page";
}

TEST(V2ORVOUtilsTest, NumbersAsText)
{
    // The separator is global, so it is saved and put back. The checks in between are EXPECTs,
    // which let the test run on to the restoring line after a failure.
    const char16_t point = DefaultFormatSettings().DecimalSeparator;
    DefaultFormatSettings().DecimalSeparator = u'.';
    EXPECT_EQ(FormatFileSize(-5, true), u"-5 b");
    EXPECT_EQ(FormatFileSize(1023, true), u"1023 b");
    EXPECT_EQ(FormatFileSize(1024, true), u"1.00 Kb");
    // 2147483648 / 1048576 = 2048: with false as the second argument the size stops at megabytes,
    // with true it goes on to 2048 / 1024 = 2 gigabytes.
    EXPECT_EQ(FormatFileSize(2147483648, false), u"2048.00 Mb");
    EXPECT_EQ(FormatFileSize(2147483648, true), u"2.00 Gb");
    DefaultFormatSettings().DecimalSeparator = point;

    struct Case {
        std::u16string_view text;
        Integer value;
    };
    // 99 is the fallback and marks a refused text. A sign needs digits after it, a leading blank
    // and the "$" prefix are refused, and so is a number one past the 32-bit range.
    for (const Case& c : {Case{u"12", 12}, Case{u"-7", -7}, Case{u"+3", 3}, Case{u"", 99}, Case{u"-", 99},
                          Case{u"1x", 99}, Case{u" 1", 99}, Case{u"$10", 99}, Case{u"2147483647", 2147483647},
                          Case{u"-2147483648", -2147483647 - 1}, Case{u"2147483648", 99}})
        EXPECT_EQ(WideStrToIntDef(c.text, 99), c.value) << StringToUtf8(c.text);

    EXPECT_EQ(MinMax(5, 10, 3), 3) << "a minimum above the maximum is lowered to it";
    EXPECT_EQ(MinMax(-1, 0, 9), 0);
    char hi, lo;
    ByteToHex(0xAF, hi, lo);
    EXPECT_EQ(std::string({hi, lo}), "AF");
    EXPECT_EQ(HexToByte(u'a', u'F'), 0xAF);
}

TEST(V2ORVOUtilsTest, StringHelpers)
{
    using Parts = std::vector<UnicodeString>;
    // An empty part is kept at the start and in the middle but not after a closing separator; an
    // empty text still gives one empty part.
    EXPECT_EQ(WideExplode(u"a,b,", u','), (Parts{u"a", u"b"}));
    EXPECT_EQ(WideExplode(u",a", u','), (Parts{u"", u"a"}));
    EXPECT_EQ(WideExplode(u"a,,b", u','), (Parts{u"a", u"", u"b"}));
    EXPECT_EQ(WideExplode(u"", u','), (Parts{u""}));

    // The leading blanks go, and the text ends at the control character \x05, so the tail is lost
    // with it.
    EXPECT_EQ(TrimLine(u" \t ab c\x05tail \r\n"), u"ab c");
    EXPECT_EQ(WideStringReplace(u"aXbxc", u"x", u"-", rfReplaceAll | rfIgnoreCase), u"a-b-c");
    EXPECT_EQ(WideStringReplace(u"aXbxc", u"x", u"-", rfReplaceAll), u"aXb-c");
    EXPECT_EQ(WideStringReplace(u"xx", u"X", u"y", rfIgnoreCase), u"yx");
    EXPECT_TRUE(WideSameText(u"Stra\u00dfe", u"STRA\u00dfE"));
    EXPECT_FALSE(WideSameText(u"ab", u"abc"));
    EXPECT_TRUE(WideStartsText(u"Images/x.bmp", u"images/"));
    UnicodeString name = u"a:b?c";
    ReplaceChars(name, u":?");
    EXPECT_EQ(name, u"a_b_c");
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    // The 3 leaves room for the terminator in the four units. "ab" and its NUL fill three, and the
    // last "x" shows that the rest is not padded.
    WideStrPLCopy(buffer, u"ab", 3);
    EXPECT_EQ(UnicodeString(buffer, 4), UnicodeString(u"ab\0x", 4));

    TMessage message;
    // A low word of 0x00FF says that the character is in the high word, here 0x0421; with a high
    // word of zero it stands for the character 0xFF itself.
    message.WParam = 0x042100FF;
    EXPECT_EQ(CharFromWMChar(message), u'\u0421');
    message.WParam = 0x00FF;
    EXPECT_EQ(CharFromWMChar(message), u'\u00FF');
}

// A backslash, a slash and a colon each end the path part. The extension starts at the last dot of
// the file name alone, so the dot in the folder "a.b" gives none, and "a.b.c" keeps "a.b" as its
// title.
TEST(V2ORVOUtilsTest, NamesKeepTheRulesOfStoredNames)
{
    struct Case {
        std::u16string_view name, path, file, ext, title, drive;
    };
    for (const Case& c : {Case{u"C:\\skins\\a.b\\main", u"C:\\skins\\a.b\\", u"main", u"", u"main", u"C:"},
                          Case{u"/home/u/a.b.c", u"/home/u/", u"a.b.c", u".c", u"a.b", u""},
                          Case{u"\\\\srv\\share\\x.ini", u"\\\\srv\\share\\", u"x.ini", u".ini", u"x", u"\\\\srv\\share"},
                          Case{u"d:name.txt", u"d:", u"name.txt", u".txt", u"name", u"d:"}}) {
        const std::string label = StringToUtf8(c.name);
        EXPECT_EQ(WideExtractFilePath(c.name), c.path) << label;
        EXPECT_EQ(WideExtractFileName(c.name), c.file) << label;
        EXPECT_EQ(WideExtractFileExt(c.name), c.ext) << label;
        EXPECT_EQ(WideExtractFileTitle(c.name), c.title) << label;
        EXPECT_EQ(WideExtractFileDrive(c.name), c.drive) << label;
    }
    EXPECT_EQ(WideChangeFileExt(u"a.b.c", u".d"), u"a.b.d");
    EXPECT_EQ(WideChangeFileExt(u"x.y\\name", u".d"), u"x.y\\name.d");
    EXPECT_EQ(IncludeTrailingBackslashW(u""), u"");
    EXPECT_EQ(IncludeTrailingBackslashW(u"a/"), u"a/");
    EXPECT_EQ(IncludeTrailingBackslashW(u"a"), u"a\\");
    EXPECT_EQ(WideLastDelimiter(u"\\/", u"a/b\\c"), 4);
    EXPECT_TRUE(IsFileExtInMask(u"*.ttf;", u"Font.TTF"));
    EXPECT_TRUE(IsFileExtInMask(u"*.bmp;*.png;", u"a.png"));
    EXPECT_FALSE(IsFileExtInMask(u"*.bmp;*.png", u"a.png")) << "an entry without its closing ';'";
}

TEST(V2ORVOUtilsTest, DetectsOnlyTheTwoMarks)
{
    struct Case {
        std::string bytes;
        TTextEncoding encoding;
        Integer bomSize;
    };
    for (const Case& c : {Case{"\xEF\xBB", teAnsi, 0}, Case{"\xEF\xBB\xBFx", teUTF8, 3}, Case{"\xFF\xFE\x41", teUTF16, 2},
                          Case{"\xFE\xFF\x00\x41", teAnsi, 0}, Case{"", teAnsi, 0}}) {
        // Starting values that no case expects, so both results have to be written by the call.
        Integer bomSize = -1;
        TTextEncoding encoding = teNone;
        DetectTextEncoding(c.bytes.data(), Int64(c.bytes.size()), bomSize, encoding);
        EXPECT_EQ(encoding, c.encoding) << c.bytes.size();
        EXPECT_EQ(bomSize, c.bomSize) << c.bytes.size();
    }
}

TEST(V2ORVOUtilsTest, FileStreamGivesAnInvalidHandleInsteadOfRaising)
{
    TTestFolder folder;
    const UnicodeString name = folder.Path("text.txt");
    {
        // The file does not exist yet, so opening it for reading fails; failure shows as a
        // negative handle, which the caller has to test before use.
        TFileStreamW missing(name, WideFileModeRead);
        EXPECT_LT(missing.Handle(), 0);
        TFileStreamW badSharing(name, 0x50);
        EXPECT_LT(badSharing.Handle(), 0);
    }
    {
        TFileStreamW stream(name, WideFileModeCreate);
        ASSERT_GE(stream.Handle(), 0);
        EXPECT_EQ(stream.FileName(), name);
        // The same letter in three encodings: E9 00 in little-endian UTF-16, E9 in the ANSI page,
        // C3 A9 in UTF-8, then 21 for "!". No byte order mark is written.
        stream.WriteText(u"\u00e9", teUTF16);
        stream.WriteText(u"\u00e9", teAnsi);
        stream.WriteText(u"\u00e9", teUTF8);
        stream.WriteAnsi("!");
    }
    EXPECT_TRUE(WideFileExists(name));
    EXPECT_FALSE(WideFileExists(folder.Dir()));
    TFileStreamW stream(name, WideFileModeRead);
    ASSERT_GE(stream.Handle(), 0);
    EXPECT_EQ(StreamRestToHex(&stream), "E900E9C3A921");
    // From offset 2 up to but not including 4.
    EXPECT_EQ(StreamToHex(&stream, 2, 4), "E9C3");
    EXPECT_THROW(stream.WriteAnsi("x"), EWriteError) << "opened for reading";

    TSearchRecW search;
    ASSERT_TRUE(WideFindFile(folder.Dir() + u"*.txt", faAnyFile, search));
    EXPECT_EQ(search.Name, u"text.txt");
    EXPECT_FALSE(WideFindFile(folder.Dir() + u"*.ini", faAnyFile, search));
    EXPECT_EQ(WideGetRealFileName(name), name);
}

TEST(V2ORVOUtilsTest, ProgramNameAndSystem)
{
    EXPECT_EQ(WideExtractFileName(ProgramFileName()), u"test_v2_Toolkit");
    EXPECT_EQ(ProgramPath() + u"test_v2_Toolkit", ProgramFileName());
    const HMODULE library = WideLoadLibrary(u"libm.so.6");
    ASSERT_NE(library, 0u);
    EXPECT_EQ(WideExtractFileName(WideGetModuleFileName(library)), u"libm.so.6");
    EXPECT_TRUE(WideFileExists(WideGetModuleFileName(library)));
    FreeLibrary(library);
    EXPECT_EQ(GetWindowsVersion(), wv7);
    EXPECT_EQ(WideMessageBox(0, u"text", u"caption", MB_OKCANCEL), 0) << "no dialog presenter in the tests";
    EXPECT_TRUE(IsURL(u"HTTP://x"));
    EXPECT_TRUE(IsURL(u"mms://x"));
    EXPECT_FALSE(IsURL(u"https://x")) << "only the first six characters are compared";
    EXPECT_FALSE(IsURL(u"file:///x"));
}

TEST(V2ORVOUtilsTest, UtilityWindowPassesItsMessagesOn)
{
    UINT received = 0;
    HWND window = 0;
    // The handler takes window by reference, as the handle is known only after the call returns.
    // Messages it does not want itself go to DefWindowProc, which gives the window its ordinary
    // behaviour.
    window = AllocateUtilityWindow(u"TTimerWindow", u"Timers", [&](TMessage& AMessage) {
        if (AMessage.Msg == WM_USER + 7)
            received = AMessage.Msg;
        else
            AMessage.Result = DefWindowProc(window, AMessage.Msg, AMessage.WParam, AMessage.LParam);
    });
    ASSERT_TRUE(IsWindow(window));
    char16_t caption[16] = {};
    GetWindowText(window, caption, 16);
    EXPECT_EQ(UnicodeString(caption), u"Timers");
    SendMessage(window, WM_USER + 7, 0, 0);
    EXPECT_EQ(received, UINT(WM_USER + 7));
    DeallocateUtilityWindow(window);
    EXPECT_FALSE(IsWindow(window));

    window = AllocateUtilityWindow(u"TTimerWindow", u"Plain", nullptr);
    GetWindowText(window, caption, 16);
    EXPECT_EQ(UnicodeString(caption), u"Plain") << "without a method the window answers for itself";
    DeallocateUtilityWindow(window);
}

TEST(V2ORVOUtilsTest, OpenURLNeverRunsAProgramFromALink)
{
    TXdgSandbox sandbox;
    EXPECT_FALSE(OpenURL(u""));
    EXPECT_FALSE(sandbox.OpenerRan());

    EXPECT_TRUE(OpenURL(u"example.org/a"));
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{"http://example.org/a"});
    EXPECT_TRUE(OpenURL(u"ftp://example.org//x"));
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{"ftp://example.org//x"});

    // A skin's link naming an executable file by a path with "//" in it.
    const std::string program = sandbox.Root + "//run.sh";
    std::ofstream(program) << "#!/bin/sh\ntouch '" << sandbox.Root << "/ran'\n";
    chmod(program.c_str(), 0700);
    EXPECT_TRUE(OpenURL(Utf8ToString(program)));
    EXPECT_EQ(sandbox.WaitForOpened(), std::vector<std::string>{"http://" + program});
    EXPECT_FALSE(std::filesystem::exists(sandbox.Root + "/ran"));

    EXPECT_FALSE(ShellOpen(Utf8ToString(sandbox.Root + "/missing.txt"))) << "the shell's error is no success";
}

} // namespace
} // namespace v2
