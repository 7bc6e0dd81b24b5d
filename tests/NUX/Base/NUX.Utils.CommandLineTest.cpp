/*
 * Feeds command lines to the parser and compares the result in one text form, then checks how the
 * program name is cut off a full line. In that form commands are separated by a space, a command
 * shows its name, and parameters follow after "=" in angle brackets; a command without a name
 * starts with "=". The tables serve as the description of the grammar, so a change to the parser
 * shows up as a changed row.
 */
#include <gtest/gtest.h>

#include "NUX/Base/NUX.Utils.CommandLine.h"

namespace {
// Initialize sets the text and has to come before Parse, which fills the command list. A fresh
// parser and list for each call keep one case from affecting the next.
UnicodeString Parsed(const UnicodeString& text)
{
    TNUXCommandLineProcessor::TCommands commands;
    TNUXCommandLineParser parser;
    parser.Initialize(text);
    parser.Parse(&commands);
    return commands.ToString();
}

struct TCase {
    const char16_t* input;
    const char16_t* expected;
};

void Check(std::initializer_list<TCase> cases)
{
    // Compared as UTF-8, so that a failure prints readable text, Cyrillic names included.
    for (const TCase& c : cases)
        EXPECT_EQ(StringToUtf8(Parsed(c.input)), StringToUtf8(c.expected)) << "input: " << StringToUtf8(c.input);
}
} // namespace

TEST(CommandLineTest, Switches)
{
    // After a space, all the parameters that follow belong to the switch. After "=", the value
    // ends at the space, so in /switch="param1" "param2" the second one becomes a nameless
    // command, and ";" is needed to give the switch both. A repeated switch is kept as a separate
    // command, as with REG.
    Check({
        {u"/test /switch \"param2\"", u"test switch=<param2>"},
        {u"/switch \"param1\"", u"switch=<param1>"},
        {u"/switch \"param1\" \"param2\"", u"switch=<param1><param2>"},
        {u"/switch=\"param1\"", u"switch=<param1>"},
        {u"/switch=\"param1\";\"param2\"", u"switch=<param1><param2>"},
        {u"/switch=\"param1\" \"param2\"", u"switch=<param1> =<param2>"},
        {u"/switch=param1 param2", u"switch=<param1> =<param2>"},
        {u"/REG=D1 /REG=D2", u"REG=<D1> REG=<D2>"},
        {u"-Embedding", u"Embedding"},
        {u" -switch  -switch2", u"switch switch2"},
        {u"-switch \"param1\"", u"switch=<param1>"},
        {u"-switch \"param1\" \"param2\"", u"switch=<param1><param2>"},
        {u"-switch artist -title", u"switch=<artist> title"},
        {u"-x", u"x"},
        {u"", u""},
        {u"   ", u""},
    });
}

TEST(CommandLineTest, FileNames)
{
    // A space alone does not end an unquoted name; a line break, a new drive or a new share does.
    // So C:\a b c is one name, while C:\a b D:\c gives two. A dash inside text that began as a
    // file name starts no switch. An unquoted Linux path does begin like a switch: /home/u/... is
    // read as the switch "home".
    Check({
        {u"/switch C:\\my music\\file-1.mp3\r\nC:\\my music\\file 2.mp3",
         u"switch=<C:\\my music\\file-1.mp3><C:\\my music\\file 2.mp3>"},
        {u"/switch \"C:\\my\" music\\file 1.mp3\r\nC:\\my music\\file 2.mp3",
         u"switch=<C:\\my><music\\file 1.mp3><C:\\my music\\file 2.mp3>"},
        {u"/switch C:\\123; 456.mp3", u"switch=<C:\\123; 456.mp3>"},
        {u"/s a\r\nb\nc", u"s=<a><b><c>"},
        {u"artist-title.flac", u"=<artist-title.flac>"},
        {u"artist -album title.flac", u"=<artist -album title.flac>"},
        {u"A2 -!.flac", u"=<A2 -!.flac>"},
        {u"C:\\somedata \"C:\\some - data\" C:\\some_data C:\\some-data",
         u"=<C:\\somedata><C:\\some - data><C:\\some_data><C:\\some-data>"},
        {u"C:\\a b D:\\c", u"=<C:\\a b><D:\\c>"},
        {u"C:\\a b c", u"=<C:\\a b c>"},
        {u"\\\\server\\share\\a b \\\\nas\\music\\c", u"=<\\\\server\\share\\a b><\\\\nas\\music\\c>"},
        {u"e:\\Музыка\\Сборник -=2005=-\\01 Песня.mp3", u"=<e:\\Музыка\\Сборник -=2005=-\\01 Песня.mp3>"},
        {u"e:\\Музыка\\Исполнитель - Альбом\\01.mp3", u"=<e:\\Музыка\\Исполнитель - Альбом\\01.mp3>"},
        {u"e:\\Песни\\Рок-н'ролл.mp3", u"=<e:\\Песни\\Рок-н'ролл.mp3>"},
        {u"e:\\Песни\\Д'Артаньян'с.mp3", u"=<e:\\Песни\\Д'Артаньян'с.mp3>"},
        {u"01. А.Пугачёва - Миллион алых роз.mp3", u"=<01. А.Пугачёва - Миллион алых роз.mp3>"},
        // Linux paths: the program quotes what it turns into text.
        {u"\"/home/u/skin.ovk4proj\"", u"=</home/u/skin.ovk4proj>"},
        {u"/home/u/skin.ovk4proj", u"home=</u/skin.ovk4proj>"},
        {u"\"unclosed", u"=<\"unclosed>"},
    });
}

TEST(CommandLineTest, ParamsLeaveOutTheProgram)
{
    // The program name ends at white space or, if quoted with either kind of quote, at the
    // matching one. With no closing quote the whole line counts as the name, and nothing is left.
    struct {
        const char16_t* line;
        const char16_t* params;
    } cases[] = {
        {u"  prog  a b  ", u"a b"},
        {u"\"C:\\Program Files\\prog.exe\" /x", u"/x"},
        {u"'my prog' \"a\"", u"\"a\""},
        {u"prog\r\nfile", u"file"},
        {u"\"prog", u""},
        {u" \t ", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCommandLineParams(c.line), c.params) << StringToUtf8(c.line);

    // Our own arguments come quoted, so a path is never a switch.
    UnicodeString own = GetCommandLineParams();
    EXPECT_EQ(own.find(u"test_NUX_Base"), UnicodeString::npos) << StringToUtf8(own);
    // The test program may have been started without arguments, and then there is no first
    // character to look at.
    if (!own.empty()) {
        EXPECT_EQ(own.front(), u'"');
    }
}
