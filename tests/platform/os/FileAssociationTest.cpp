/*
 * Checks how a file type is tied to a program on a Linux desktop, first as pure text and then
 * through the real desktop tools. The text tests cover the quoting of the command line and the
 * editing of the list of default applications, and touch no files. The other tests register a type
 * inside an XDG sandbox, read back the files written, and ask desktop-file-validate and xdg-mime
 * what they make of them. Those tests need both tools and update-mime-database on the machine.
 */
#include "platform/os/FileAssociation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "platform/rtl/StringUtils.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace {

// The ampersand in the description is there on purpose: it must be escaped in the XML package but
// is an ordinary character elsewhere. Tests that need a variation copy this constant and change
// one field.
const TFileAssociationType TestType{u"application/x-orvo-test-project", u"*.ovktest", u"Test & project",
                                    u"orvo-test.desktop", u"Open with the test editor"};

std::string ReadTestFile(const UnicodeString& AFileName)
{
    // A file that can't be opened reads as an empty string, so a missing file shows up as a failed
    // search in the caller.
    std::ifstream in(StringToUtf8(AFileName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The command's standard output and whether it exited with 0.
std::pair<std::string, bool> RunTool(const std::string& ACommand)
{
    // The command goes through a shell, so paths in it need quoting. Error output is merged into
    // the same pipe, so that a tool's complaint appears in the failure message.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((ACommand + " 2>&1").c_str(), "r"), pclose);
    std::string out;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get()))
        out.append(buffer, n);
    // The pipe is released from its owner first, because the exit status is needed here and the
    // deleter would otherwise close it a second time.
    const int status = pclose(pipe.release());
    return {out, status == 0};
}

// Single quotes keep spaces and dollar signs from the shell. The text itself must not contain a
// single quote.
std::string Quoted(const UnicodeString& AText) { return "'" + StringToUtf8(AText) + "'"; }

TEST(FileAssociationText, ExecQuotesThePathForTheEntryAndItsKeyFile)
{
    // Two layers of escaping add up. Inside the quoted argument a dollar sign becomes \$, and the
    // key file then doubles the backslash, giving \\$. A single backslash grows to two and then to
    // four. A percent sign is doubled because it introduces field codes such as %f.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"/opt/orvo/ORVOSE", uR"("/opt/orvo/ORVOSE" %f)"},
        {u"/opt/my orvo/ORVOSE", uR"("/opt/my orvo/ORVOSE" %f)"},
        {u"/opt/$HOME/`id`/ORVOSE", uR"("/opt/\\$HOME/\\`id\\`/ORVOSE" %f)"},
        {u"/opt/a\"b/100%/ORVOSE", uR"("/opt/a\\"b/100%%/ORVOSE" %f)"},
        {u"/opt/back\\slash/ORVOSE", uR"("/opt/back\\\\slash/ORVOSE" %f)"},
    };
    for (const auto& [program, exec] : cases)
        EXPECT_EQ(DesktopExecValue(program), exec) << StringToUtf8(program);
}

TEST(FileAssociationText, TheDefaultIsSetAndRemovedAndEveryOtherLineStays)
{
    const std::u16string_view type = u"application/x-orvo-test-project";
    const std::string key = StringToUtf8(type);
    struct TCase {
        std::string List;
        std::u16string_view Entry;
        std::string Expected;
    };
    // The cases are, in order: an empty list, a section added at the end after a blank line, a
    // line inserted right below an existing header, a replacement that leaves the same key in
    // another section alone, and a removal through an empty entry.
    const TCase cases[] = {
        {"", u"a.desktop", "[Default Applications]\n" + key + "=a.desktop;\n"},
        {"# mine\n[Added Associations]\ntext/plain=ed.desktop;\n", u"a.desktop",
         "# mine\n[Added Associations]\ntext/plain=ed.desktop;\n\n[Default Applications]\n" + key + "=a.desktop;\n"},
        {"[Default Applications]\ntext/plain=ed.desktop;\n", u"a.desktop",
         "[Default Applications]\n" + key + "=a.desktop;\ntext/plain=ed.desktop;\n"},
        {"[Default Applications]\n" + key + " = other.desktop;\n[Added Associations]\n" + key + "=x.desktop;\n",
         u"a.desktop", "[Default Applications]\n" + key + "=a.desktop;\n[Added Associations]\n" + key + "=x.desktop;\n"},
        {"[Default Applications]\ntext/plain=ed.desktop;\n" + key + "=a.desktop;\n", u"",
         "[Default Applications]\ntext/plain=ed.desktop;\n"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SetDefaultApplication(c.List, type, c.Entry), c.Expected) << c.List;
        // Reading the expected list back must give the entry just set. After the removal that is
        // the empty string, which means no default.
        EXPECT_EQ(DefaultApplication(c.Expected, type), c.Entry) << c.Expected;
    }
    EXPECT_EQ(DefaultApplication("[Default Applications]\n" + key + "=a.desktop;b.desktop;\n", type), u"a.desktop")
        << "the first listed entry is the default";
}

// What the association writes is what the desktop's own tools read.
TEST(FileAssociation, TheDesktopsToolsSeeTheAssociationComeAndGo)
{
    // The sandbox must exist before anything is registered, since the files are expected below its
    // root. Being declared first, it is also destroyed last, after the association.
    TXdgSandbox sandbox;
    TFileAssociation association(TestType);
    ASSERT_TRUE(association.Register(u"/opt/my orvo/ORVO3SE", {})) << StringToUtf8(association.LastError());
    EXPECT_TRUE(association.Registered());
    EXPECT_EQ(association.MimePackageFile(), Utf8ToString(sandbox.Root + "/data/mime/packages/orvo-test-project.xml"));

    const auto [validation, valid] = RunTool("desktop-file-validate " + Quoted(association.DesktopEntryFile()));
    EXPECT_TRUE(valid) << validation;
    const std::string entry = ReadTestFile(association.DesktopEntryFile());
    // The name and the command are searched as one piece, which also proves that they are adjacent
    // lines and that the space in the path stays within the quotes.
    EXPECT_NE(entry.find("Name=Open with the test editor\nExec=\"/opt/my orvo/ORVO3SE\" %f\n"), std::string::npos)
        << entry;
    EXPECT_EQ(RunTool("xdg-mime query default application/x-orvo-test-project").first, "orvo-test.desktop\n");
    // update-mime-database made the glob known to the user's type database.
    EXPECT_NE(ReadTestFile(Utf8ToString(sandbox.Root + "/data/mime/globs2"))
                  .find("application/x-orvo-test-project:*.ovktest"),
              std::string::npos);
    EXPECT_NE(ReadTestFile(association.MimePackageFile()).find("<comment>Test &amp; project</comment>"),
              std::string::npos);

    ASSERT_TRUE(association.Unregister()) << StringToUtf8(association.LastError());
    EXPECT_FALSE(association.Registered());
    // With the default line gone, xdg-mime prints nothing at all, not even a line break.
    EXPECT_EQ(RunTool("xdg-mime query default application/x-orvo-test-project").first, "");
    EXPECT_FALSE(std::filesystem::exists(StringToUtf8(association.DesktopEntryFile())));
    EXPECT_FALSE(std::filesystem::exists(StringToUtf8(association.MimePackageFile())));
}

TEST(FileAssociation, ANameWithALineBreakStaysOnItsLine)
{
    TXdgSandbox sandbox;
    TFileAssociationType type = TestType;
    // Written unchanged, this name would put a second Exec key into the entry. The line break is
    // expected to become a space, so the text after it remains part of the name.
    type.Name = u"Open\nExec=evil";
    TFileAssociation association(type);
    ASSERT_TRUE(association.Register(u"/opt/orvo/ORVO3SE", {}));
    const std::string entry = ReadTestFile(association.DesktopEntryFile());
    EXPECT_NE(entry.find("Name=Open Exec=evil\nExec=\"/opt/orvo/ORVO3SE\" %f\n"), std::string::npos) << entry;
    EXPECT_TRUE(RunTool("desktop-file-validate " + Quoted(association.DesktopEntryFile())).second);
}

} // namespace
