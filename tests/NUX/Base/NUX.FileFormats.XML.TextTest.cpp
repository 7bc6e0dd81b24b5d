/*
 * Checks how text is parsed into a document and how a document is written as text. Read loads a
 * string and flattens the tree with Dump, so the parser tests can be tables of input and expected
 * line; Write saves to memory and returns the bytes. The parser is held to be lenient: broken
 * markup still gives a tree, while too deep nesting, and a second root under validation, raise an
 * error. The builder tests load back what they wrote to show that values keep their content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.Utils.Strings.h"

namespace {

// name[attr=value,...]{value}(children) in UTF-8.
std::string Dump(const TNUXXMLNode* node)
{
    // A node a with attribute b=1 and a child c of value 2 gives a[b=1](c{2}). Names are added as
    // they are; values are UTF-16 and need converting.
    std::string out = node->NodeName();
    const TNUXXMLAttributes* attrs = node->Attributes();
    // The first item brings the opening bracket and the last one the closing bracket, so an empty
    // list prints nothing.
    for (Integer i = 0; i < attrs->Count(); ++i)
        out += (i ? "," : "[") + attrs->GetItem(i)->Name() + "=" + StringToUtf8(attrs->GetItem(i)->Value()) +
               (i + 1 == attrs->Count() ? "]" : "");
    if (!node->NodeValue().empty())
        out += "{" + StringToUtf8(node->NodeValue()) + "}";
    for (Integer i = 0; i < node->Count(); ++i)
        out += (i ? " " : "(") + Dump(node->Nodes(i)) + (i + 1 == node->Count() ? ")" : "");
    return out;
}

std::string DumpDocument(const TNUXXMLDocument& document)
{
    std::string out;
    for (Integer i = 0; i < document.Count(); ++i)
        out += (i ? " " : "") + Dump(document.Nodes(i));
    return out;
}

std::string Read(std::string_view text, bool validation = true)
{
    TNUXXMLDocument document;
    document.SetValidation(validation);
    document.LoadFromString(text);
    return DumpDocument(document);
}

std::string Write(const TNUXXMLDocument& document, TNUXXMLCodeFormattingSettings settings = {})
{
    TMemoryStream stream;
    const_cast<TNUXXMLDocument&>(document).SaveToStream(&stream, xdfText, settings);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

constexpr std::string_view Utf8Header = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

TEST(NUXTextXMLParserTest, ReadsTheTree)
{
    // Text loses its outer blanks unless xml:space asks for them, and text with a line break gets
    // that attribute from the reader. Of the texts around children, y takes the place of x, while
    // tail, in front of the end tag, is dropped. A slash that no '>' follows counts as an
    // attribute name of its own.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"<a>x</b>", "a{x}"}, // end-tag names are not compared
        {"<a> x </a>", "a{x}"},
        {"<a xml:space=\"PRESERVE\"> x </a>", "a[xml:space=preserve]{ x }"},
        {"<a b c=1 d='2' e = \"3\"/>", "a[b=,c=1,d=2,e=3]"},
        {"<a b=\"x\"c='y'/>", "a[b=x,c=y]"},
        {"<a><b>1</b><c>2</c></a>", "a(b{1} c{2})"},
        {"<a>\r\n\t<b/>\r\n</a>", "a(b)"},
        {"<a><b/>tail</a>", "a(b)"},
        {"<a>x<b/>y<c/></a>", "a{y}(b c)"},
        {"<a>x<!--c-->y</a>", "a{x<!--c-->y}"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"a.dtd\">\n<!-- note --><a/>", "a"},
        {"\xEF\xBB\xBF<a/>", "a"},
        {"<a/>junk = > / <!-- c -->", "a"},
        {"<a></a></a><b/>", "a"}, // a close tag at the top ends the text
        {"<a", "a"},
        {"<a><b", "a(b)"},
        {"<a b=\"x<c/>", "a[b=x]"}, // an unclosed quote, then a tag cut short
        {"<a><b x=1 <c/></a>", "a(b[x=1])"},
        // Where a tag's attributes end, whatever ends it.
        {"<r><a b=\"1\"?><c d?><e f/g=h/></c></r>", "r(a[b=1] c[d?=](e[f=,/=,g=h]))"},
        {"<r><i j= <k/></r>", "r(i[j=])"},
        {"<r><k l=\"2\"<!--m--></r>", "r(k[l=2])"},
        {"<a b=\"1\"> x </a>", "a[b=1]{x}"},
        {"<a b=\"1\" XML:Space=\"preserve\"> x </a>", "a[b=1,XML:Space=preserve]{ x }"},
        {"<a b=\"1\">x\ny</a>", "a[b=1,xml:space=preserve]{x\ny}"},
        // Pairs parted by other blanks than one space, or ended otherwise.
        {"<r><a b=\"1\"\tc='2'\r\n  d=\"3\"/><e f=\"4\" g/><h i=\"5\" /></r>", "r(a[b=1,c=2,d=3] e[f=4,g=] h[i=5])"},
        {"<a b=\"1\" xml:space=\"preserve\"> x </a>", "a[b=1,xml:space=preserve]{ x }"},
        {"<a b=\"1\" c=\"2\"", "a[b=1,c=2]"},
        {"<a b=\"1\" c=\"2", "a[b=1,c=2]"},
        {"", ""},
    };
    for (const auto& [text, tree] : cases)
        EXPECT_EQ(Read(text), tree) << text;
}

TEST(NUXTextXMLParserTest, ReadsReferencesAndSections)
{
    // A number that cannot be read gives U+0000, an unknown name stays without its & and ;, and a
    // bare & is plain text. The expected line that holds zeros needs its length, 34, spelled out:
    // a view made from the literal alone would end after 28 chars.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"<a>&#65;&#x41;&#X4a;&#128512;</a>", "a{AAJ\U0001F600}"},
        {"<a>&lt;&gt;&amp;&quot;&apos;</a>", "a{<>&\"'}"},
        {"<a>&foo; &nbsp; &AMP;</a>", "a{foo nbsp AMP}"},
        // Ending in a control code, the value keeps its spaces when saved again.
        {"<a>a & b &#; &#x; &#12x;</a>", std::string_view("a[xml:space=preserve]{a & b \0 \0 \0}", 34)},
        {"<a>C:\\'Til\\</a>", "a{C:\\'Til\\}"}, // a backslash is an ordinary char
        {"<a>\\&lt;</a>", "a{\\<}"},
        {"<a><![CDATA[1 < 2]]></a>", "a{1 < 2}"},
        {"<a><![CDATA[&lt;]]>&lt;</a>", "a{&lt;<}"}, // a section's content stays as it is
        {"<a>]]&gt;</a>", "a{]]>}"},
        {"<a b=\"x > y\"/>", "a[b=x > y]"},
        {"<a b='&#x41;&amp;\"'/>", "a[b=A&\"]"},
    };
    for (const auto& [text, tree] : cases)
        EXPECT_EQ(Read(text), tree) << text;
    EXPECT_EQ(TNUXXMLHelper::DecodeString(u"x&lt;<![CDATA[&amp;]]>"), u"x<&amp;");
}

// Tokens longer than the reader's 16-byte scans, and runs of alike tags,
// whose names the reader takes from the tag before.
TEST(NUXTextXMLParserTest, ReadsLongTokensAndAlikeTags)
{
    // 20 and 24 bytes outrun one 16-byte scan and 40 outrun two, so tokens end in a later scan or
    // in what is left behind it.
    const std::string pad(20, 'p'), name(40, 'n'), spaces(24, ' ');
    // In these cases xml:space follows the value, not the input: a preserve that &x does not need
    // is gone from the tree, and a decoded leading space adds one. The runs of a and b tags change
    // names and order from tag to tag, so a name taken from the tag before has to match in full.
    const std::pair<std::string, std::string> cases[] = {
        {"<a v=\"" + pad + "&amp;" + pad + "\"/>", "a[v=" + pad + "&" + pad + "]"},
        {"<a v='" + pad + "\xC3\xA9\"" + pad + "'/>", "a[v=" + pad + "\xC3\xA9\"" + pad + "]"},
        {"<a v=\"" + pad + "]]" + pad + "\"/>", "a[v=" + pad + "]]" + pad + "]"},
        {"<a v=\"" + pad + "<c/>", "a[v=" + pad + "]"}, // an unclosed quote, then a tag cut short
        {"<" + name + spaces + name + spaces + "=" + spaces + "'1'" + spaces + "/>", name + "[" + name + "=1]"},
        {"<a " + name + "=\"1\"" + name + "x=2/>", "a[" + name + "=1," + name + "x=2]"},
        {"<r><a x=\"1\" y=\"2\"/><a x=\"3\" z=\"4\"/><b z=\"5\" x=\"6\"/><a/></r>",
         "r(a[x=1,y=2] a[x=3,z=4] b[z=5,x=6] a)"},
        {"<a>" + pad + " &amp; " + pad + "</a>", "a{" + pad + " & " + pad + "}"},
        {"<a> &lt;b&gt;&foo; </a>", "a{<b>foo}"},
        {"<a>x\r\n&amp;</a>", "a[xml:space=preserve]{x\r\n&}"},
        {"<a xml:space=\"preserve\">&amp;x</a>", "a{&x}"},
        {"<a>&#32;x</a>", "a[xml:space=preserve]{ x}"}, // a reference may decode to a space
        {"<a>&;x</a>", "a{x}"},
        // Text longer than the scans, with what each needs in another run.
        {"<a>" + pad + "\n" + pad + "&amp;" + pad + "</a>", "a[xml:space=preserve]{" + pad + "\n" + pad + "&" + pad + "}"},
        {"<a>" + pad + "\xC3\xA9" + pad + "&#65;" + pad + "</a>", "a{" + pad + "\xC3\xA9" + pad + "A" + pad + "}"},
        {"<a>" + pad + pad + "\r" + pad + "</a>", "a[xml:space=preserve]{" + pad + pad + "\r" + pad + "}"},
        {"<a>" + pad + pad + "\xC3\xA9</a>", "a{" + pad + pad + "\xC3\xA9}"},
    };
    for (const auto& [text, tree] : cases)
        EXPECT_EQ(Read(text), tree) << text;
}

// An element's text of every length up to a few of the reader's 16-byte
// scans, with what needs a look of its own at every place, and the input
// ending right behind the element or further on.
TEST(NUXTextXMLParserTest, ReadsTextsOfEveryLengthWithAMarkAnywhere)
{
    struct TMark {
        std::string_view Text, Read;
        bool Breaks;
    };
    // The & in x& has no ; behind it before the text ends, so it stays an ordinary char.
    const TMark marks[] = {{"&amp;", "&", false}, {"\xC3\xA9", "\xC3\xA9", false}, {"&#65;", "A", false},
                           {"x&", "x&", false},   {"]", "]", false},                 {"\n", "\n", true}};
    // 6 marks, 20 lengths before, 20 after and 2 endings make 4800 documents. With 1 to 20 chars
    // before it, the mark meets each place of a 16-byte scan.
    for (const TMark& mark : marks)
        for (size_t before = 1; before <= 20; ++before)
            for (size_t after = 1; after <= 20; ++after)
                for (std::string_view behind : {"", "                    "}) {
                    // Blanks behind the element leave room for a whole scan past its end; with
                    // none, the same scan would run past the input.
                    const std::string head(before, 'h'), tail(after, 't');
                    const std::string text = "<a>" + head + std::string(mark.Text) + tail + "</a>" + std::string(behind);
                    const std::string tree = std::string(mark.Breaks ? "a[xml:space=preserve]{" : "a{") + head +
                                             std::string(mark.Read) + tail + "}";
                    ASSERT_EQ(Read(text), tree) << text;
                }
}

// Names of every length up to a few 16-byte scans, of the bytes below '>'
// that a name may hold, ending at each byte that ends one, with the input
// ending right behind the tag or further on.
TEST(NUXTextXMLParserTest, ReadsNamesOfEveryLengthToEachEnd)
{
    // Digits, '-', '.' and ':' lie below '>' just as blanks and '/' do, so a scan cannot take all
    // low bytes for the end of a name.
    constexpr std::string_view nameBytes = "a1-.:_9Z";
    for (size_t length = 1; length <= 40; ++length) {
        std::string name;
        for (size_t i = 0; i < length; ++i)
            name += nameBytes[i % nameBytes.size()];
        for (std::string_view behind : {"", "                    "}) {
            // The last case sets a name beside the same name plus x, which must not be taken for
            // one attribute.
            const std::pair<std::string, std::string> cases[] = {
                {"<" + name + " x=\"1\"/>", name + "[x=1]"},   {"<" + name + "\tx=\"1\"/>", name + "[x=1]"},
                {"<" + name + "\nx=\"1\"/>", name + "[x=1]"}, {"<" + name + "\rx=\"1\"/>", name + "[x=1]"},
                {"<" + name + "/>", name},                      {"<" + name + "></" + name + ">", name},
                {"<a " + name + "=\"1\"/>", "a[" + name + "=1]"},
                {"<a " + name + " = \"1\" " + name + "x=\"2\"/>", "a[" + name + "=1," + name + "x=2]"},
            };
            for (const auto& [text, tree] : cases)
                ASSERT_EQ(Read(text + std::string(behind)), tree) << text;
        }
    }
}

TEST(NUXTextXMLParserTest, FollowsTheDeclaredEncoding)
{
    struct TCase {
        std::string_view Text;
        TNUXXMLEncoding Encoding;
        std::string_view Tree;
    };
    // The bytes are picked to tell pages apart: 0xC0 is U+0410 in 1251, and 0x80 is the euro sign
    // in 1252. An encoding name that is not supported falls back to the default page instead of
    // failing, while a string without a declaration is read as UTF-8, where a lone 0xC3 becomes
    // U+FFFD.
    const TCase cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"\xC3\xA9\">\xE2\x82\xAC</a>", {mxeUTF8, 0},
         "a[b=\u00E9]{\u20AC}"},
        {"<?xml encoding='windows-1251'?><a>\xC0</a>", {mxeWindows, 1251}, "a{\u0410}"},
        {"<?xml encoding='Windows-x'?><a>\xE9</a>", {mxeWindows, 0}, "a{\u00E9}"},
        // Other names, and pages that cannot be converted, read in the default page.
        {"<?xml encoding='ISO-8859-1'?><a>\x80</a>", {mxeNone, 0}, "a{\u20AC}"},
        {"<?xml encoding='Windows-99999'?><a>\x80</a>", {mxeNone, 0}, "a{\u20AC}"},
        {"<a>\xC3</a>", {mxeUTF8, 0}, "a{\uFFFD}"},
    };
    for (const TCase& c : cases) {
        TNUXXMLDocument document;
        document.LoadFromString(c.Text);
        EXPECT_EQ(document.Encoding(), c.Encoding) << c.Text;
        EXPECT_EQ(DumpDocument(document), c.Tree) << c.Text;
    }

    // Text loaded from a stream without a declaration takes the default.
    TBytesStream stream(TBytes{reinterpret_cast<const Byte*>("<a>\x80</a>"), 9});
    TNUXXMLDocument document;
    document.LoadFromStream(&stream);
    // Differs from LoadFromString, which takes UTF-8 when there is no declaration.
    EXPECT_EQ(document.Encoding(), TNUXXMLEncoding(mxeNone, 0));
    EXPECT_EQ(DumpDocument(document), "a{\u20AC}");
}

TEST(NUXTextXMLParserTest, RefusesDeepNestingAndSecondRoots)
{
    // Opens as many elements as asked for and puts one more inside, without end tags, so
    // nested(255) is 256 deep and passes while nested(256) is 257.
    auto nested = [](Integer levels) {
        std::string text;
        for (Integer i = 0; i < levels; ++i)
            text += "<a>";
        return text + "<b/>";
    };
    TNUXXMLDocument document;
    document.LoadFromString(nested(NUXXMLMaxDepth - 1));
    EXPECT_EQ(document.Count(), 1);
    EXPECT_THROW(document.LoadFromString(nested(NUXXMLMaxDepth)), ENUXXMLDocument);
    EXPECT_EQ(document.Count(), 1) << "what was read stays";
    EXPECT_THROW(Read("<a/><b/>"), ENUXXMLDocument);
    EXPECT_EQ(Read("<a/><b/>", false), "a b");
}

TEST(NUXTextXMLParserTest, SurvivesEveryCutOfADocument)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- c --><r a=\"1&amp;2\" b='x'>"
                             "<c xml:space=\"preserve\"> v </c><![CDATA[<d>]]><e/>&#x41;</r>";
    // Both ends count: 0 is empty input and size() the whole text. There is nothing to compare,
    // since an exception alone fails the test.
    for (size_t size = 0; size <= text.size(); ++size) {
        TNUXXMLDocument document;
        document.LoadFromString(std::string_view(text).substr(0, size));
    }
    // Text between and behind children is dropped.
    EXPECT_EQ(Read(text), "r[a=1&2,b=x](c[xml:space=preserve]{ v } e)");
}

TEST(NUXTextXMLBuilderTest, WritesTheDeclaration)
{
    TNUXXMLDocument document;
    document.Add("a");
    EXPECT_EQ(Write(document), std::string(Utf8Header) + "<a/>");
    document.SetEncoding({mxeWindows, 1251});
    EXPECT_EQ(Write(document), "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<a/>");
    // Without an encoding, or without a code page, the page written is named.
    document.SetEncoding({mxeNone, 0});
    EXPECT_EQ(Write(document), "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<a/>");
    document.SetEncoding({mxeWindows, 0});
    EXPECT_EQ(Write(document), "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<a/>");

    // Page 12345 cannot be converted to. The error has to come before the first byte is written,
    // so that the stream is still empty and no half document is left.
    document.SetEncoding({mxeWindows, 12345});
    TMemoryStream stream;
    EXPECT_THROW(document.SaveToStream(&stream), EEncodingError);
    EXPECT_EQ(stream.Size(), 0);
}

TEST(NUXTextXMLBuilderTest, FormatsNodes)
{
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("R");
    root->Attributes()->Add("a", u"1");
    // Text has no way to write an attribute without a name, so the builder leaves it out and the
    // reload shows only a.
    root->Attributes()->Add("", u"unnamed");
    root->Add("C")->SetNodeValue(u"x");
    root->Add("E");

    // Attribute lines are indented by a tab even without cfsLevelIndents, but the closing > gets a
    // line of its own only in the case that sets the other two as well.
    const std::pair<TNUXXMLCodeFormattingSettings, std::string_view> cases[] = {
        {{}, "<R a=\"1\"><C>x</C><E/></R>"},
        {{cfsLevelIndents, cfsEachNodeFromNewLine}, "<R a=\"1\">\r\n\t<C>x</C>\r\n\t<E/>\r\n</R>\r\n"},
        {{cfsLevelIndents, cfsEachNodeFromNewLine, cfsEachAttrFromNewLine},
         "<R\r\n\ta=\"1\"\r\n>\r\n\t<C>x</C>\r\n\t<E/>\r\n</R>\r\n"},
        {{cfsEachAttrFromNewLine}, "<R\r\n\ta=\"1\"><C>x</C><E/></R>"},
    };
    for (const auto& [settings, text] : cases) {
        EXPECT_EQ(Write(document, settings), std::string(Utf8Header) + std::string(text)) << text;
        // Whatever the layout, the reader must drop the added blanks and find the same tree.
        TNUXXMLDocument loaded;
        loaded.LoadFromString(Write(document, settings));
        EXPECT_EQ(DumpDocument(loaded), "R[a=1](C{x} E)");
    }
}

TEST(NUXTextXMLBuilderTest, EscapesEveryReservedChar)
{
    EXPECT_EQ(TNUXXMLHelper::EncodeString(u"a<b&c"), u"a&lt;b&amp;c");
    // A reference in a value is text of its own, not markup.
    EXPECT_EQ(TNUXXMLHelper::EncodeString(u"&amp; &nbsp;"), u"&amp;amp; &amp;nbsp;");
    EXPECT_EQ(TNUXXMLHelper::EncodeString(u"\"'<>\\"), u"&quot;&apos;&lt;&gt;\\");

    // The text starts behind the &, and left goes in as its length, 9 units up to the end.
    const char16_t* p = u"#x41;rest";
    NativeInt left = 9;
    EXPECT_TRUE(TNUXXMLHelper::IsHTMLCode(p, left));
    EXPECT_EQ(left, 5);
    p = u"ab c;";
    left = 5;
    EXPECT_FALSE(TNUXXMLHelper::IsHTMLCode(p, left));
}

TEST(NUXTextXMLBuilderTest, ValuesSurviveARoundTrip)
{
    // Each value breaks if a step is left out or done twice: &nbsp; if its & is not escaped, the
    // CDATA text if it is taken for a section, the x between blanks if it is trimmed.
    const UnicodeString values[] = {
        u"&nbsp;",       u"C:\\'Til\\",       u"]]>",          u"a > b",      u"q\"u'o<t>e&",
        u" x ",          u"line1\r\nline2",   u"<![CDATA[x]]>", u"&#x41;",     u"\\&lt;",
        u"\u00E9\u20AC", u"tab\tinside",
    };
    for (TNUXXMLEncoding encoding : {TNUXXMLEncoding(mxeUTF8), TNUXXMLEncoding(mxeWindows, 1252), TNUXXMLEncoding()})
        for (const UnicodeString& value : values) {
            TNUXXMLDocument document;
            document.SetEncoding(encoding);
            TNUXXMLNode* node = document.Add("n");
            node->Attributes()->Add("v", value);
            node->SetNodeValue(value);
            TNUXXMLDocument loaded;
            // Saved with indents and line breaks, which must not leak into the value.
            loaded.LoadFromString(Write(document, {cfsLevelIndents, cfsEachNodeFromNewLine}));
            ASSERT_EQ(loaded.Count(), 1);
            EXPECT_EQ(loaded.Nodes(0)->Attributes()->GetValue("v"), value) << StringToUtf8(value);
            EXPECT_EQ(loaded.Nodes(0)->NodeValue(), value) << StringToUtf8(value);
            EXPECT_TRUE(loaded.Equals(&document)) << StringToUtf8(value);
        }

    TNUXXMLDocument document;
    // U+1F600 is a surrogate pair and survives; D800 without its partner becomes U+FFFD.
    document.Add("n")->SetNodeValue(u"\U0001F600 \xD800");
    TNUXXMLDocument loaded;
    loaded.LoadFromString(Write(document));
    EXPECT_EQ(loaded.Nodes(0)->NodeValue(), u"\U0001F600 \uFFFD") << "a lone surrogate cannot be written";
}

// A memory stream that writes a document of its own into `Inner` at its
// first write, as a stream that logs or mirrors what it is given may.
class TNestingStream : public TMemoryStream {
public:
    // Runs the inner save to its end before it stores the bytes it was given, so the outer
    // writer's block has to stay untouched meanwhile.
    Int64 Write(const void* buffer, Int64 count) override
    {
        if (!std::exchange(FNested, true)) {
            TNUXXMLDocument inner;
            inner.Add("inner")->SetNodeValue(u"i");
            // The leading :: is needed since the member Write hides the free function.
            Inner = ::Write(inner);
        }
        return TMemoryStream::Write(buffer, count);
    }
    std::string Inner;

private:
    bool FNested = false;
};

TEST(NUXTextXMLBuilderTest, EachWriteHoldsOnlyItsOwnDocument)
{
    TNUXXMLDocument small;
    small.Add("small")->SetNodeValue(u"s");
    const std::string expected = std::string(Utf8Header) + "<small>s</small>";
    ASSERT_EQ(Write(small), expected);

    // Several of the writer's blocks, then text in one of them again.
    TNUXXMLDocument large;
    TNUXXMLNode* root = large.Add("large");
    // 3000 nodes of 100 chars and 7 bytes of tags are 321000 bytes in small pieces; the 300000
    // chars of long come as one value.
    for (Integer i = 0; i < 3000; ++i)
        root->Add("n")->SetNodeValue(UnicodeString(100, u'x'));
    root->Add("long")->SetNodeValue(UnicodeString(300000, u'y'));
    TNUXXMLDocument loaded;
    loaded.LoadFromString(Write(large));
    EXPECT_TRUE(loaded.Equals(&large));
    EXPECT_EQ(Write(small), expected);

    // A document written while another is being written.
    TNestingStream stream;
    // The inner save starts inside the outer one; a block shared by both would mix the two
    // documents.
    large.SaveToStream(&stream);
    EXPECT_EQ(stream.Inner, std::string(Utf8Header) + "<inner>i</inner>");
    loaded.LoadFromString(std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size())));
    EXPECT_TRUE(loaded.Equals(&large));
    EXPECT_EQ(Write(small), expected);
}

TEST(NUXTextXMLParserTest, ReadsMalformedUtf8AsTheStringConversionDoes)
{
    // The first literal is split because b is a hex digit and would join the escape before it.
    for (std::string bytes : {"a\xC3\xA9" "b", "\xF0\x9F\x98\x80", "\xC3", "x\xC3", "\x80\x80z", "\xC0\xAF!",
                              "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80", "\xE2\x82", "\xE2\x82\xACq\xFF",
                              "&amp;\xC3\xA9&lt;", "\xF0\x9F\x98"}) {
        TNUXXMLDocument document;
        // A sequence cut short stands right in front of the quote and the end tag: F0 9F 98 lacks
        // one byte, and a reader that skipped four would swallow the delimiter.
        document.LoadFromString("<n a=\"" + bytes + "\">" + bytes + "</n>");
        ASSERT_EQ(document.Count(), 1);
        // Converts the whole string first and decodes the references after, a result the parser
        // must match by its own way.
        UnicodeString expected = TNUXXMLHelper::DecodeString(Utf8ToString(bytes));
        EXPECT_EQ(document.Nodes(0)->Attributes()->GetValue("a"), expected) << bytes;
        EXPECT_EQ(document.Nodes(0)->NodeValue(), expected) << bytes;
    }
}

} // namespace
