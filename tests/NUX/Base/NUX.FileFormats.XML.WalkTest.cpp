// Walks of a document tell what its tree holds, as the text is read.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.Utils.Strings.h"

namespace {

// The attribute names looked up on every element. xml:space is left out: a
// tree's node sets it as its value's spaces need.
using TNames = std::vector<std::string>;

// Asks valueOf for each name in the order of the list, so walk and tree give the same text
// whatever order their attributes come in. A name without a value adds nothing, while an empty
// value still adds its name: for names a and b with just b="" present the result is " b=".
std::string Attributes(const TNames& names, auto&& valueOf)
{
    std::string out;
    for (const std::string& name : names)
        if (const auto value = valueOf(name))
            out += " " + name + "=" + StringToUtf8(*value);
    return out;
}

// "<name@level attr=value ...>" on entering, "</name{value}>" on leaving.
class TRecordingWalker : public TNUXXMLWalker {
public:
    // Keeps a reference to the names, not a copy, so the list has to outlive the walker.
    explicit TRecordingWalker(const TNames& names) : FNames(names) {}
    void Enter(const TNUXXMLWalkElement& element) override
    {
        Record += "<" + std::string(element.Name()) + "@" + std::to_string(element.Level()) +
                  Attributes(FNames, [&](const std::string& name) -> std::optional<UnicodeString> {
                      // Room the value may be made in. The optional returned holds a string of its
                      // own, so it stays valid once this room is gone.
                      UnicodeString room;
                      const TNUXXMLAttributeValue value = element.AttributeValue(name);
                      return value ? std::optional(value.Get(room)) : std::nullopt;
                  }) +
                  ">";
    }
    // Reads the value in two ways, as a string and as a view. When they differ it writes a mark
    // that RecordTree has no counterpart for, so the comparison of the two records fails even if
    // Value itself was right.
    void Leave(const TNUXXMLWalkElement& element) override
    {
        UnicodeString room;
        const UnicodeString& value = element.Value(room);
        Record += "</" + std::string(element.Name()) + "{" + StringToUtf8(value) + "}>";
        // The view is made in a room that keeps what the longer values before left in it.
        if (element.ValueView(FViewRoom) != value)
            Record += "{view differs}";
    }
    std::string Record;

private:
    const TNames& FNames;
    UnicodeString FViewRoom;
};

// Writes the tree in the walker's format, depth first: the opening part before the children, the
// closing part with the value after them. "<r><x>1</x></r>" with no names to look up becomes
// "<r@0><x@1></x{1}></r{}>".
void RecordTree(const TNUXXMLNode* node, Integer level, const TNames& names, std::string& out)
{
    out += "<" + node->NodeName() + "@" + std::to_string(level) +
           Attributes(names, [&](const std::string& name) -> std::optional<UnicodeString> {
               const TNUXXMLAttribute* attr = node->Attributes()->Find(name);
               return attr ? std::optional(attr->Value()) : std::nullopt;
           }) +
           ">";
    for (Integer i = 0; i < node->Count(); ++i)
        RecordTree(node->Nodes(i), level + 1, names, out);
    out += "</" + node->NodeName() + "{" + StringToUtf8(node->NodeValue()) + "}>";
}

// Gathers the names of the node and all below it. The set drops exact repeats and sorts the rest,
// but b and B stay two entries, each looked up. The test for xml:space ignores case, so XML:Space
// is left out too.
void CollectNames(const TNUXXMLNode* node, std::set<std::string>& names)
{
    const TNUXXMLAttributes* attrs = node->Attributes();
    for (Integer i = 0; i < attrs->Count(); ++i)
        if (std::string name = attrs->GetItem(i)->Name(); !SameText(Utf8ToString(name), u"xml:space"))
            names.insert(name);
    for (Integer i = 0; i < node->Count(); ++i)
        CollectNames(node->Nodes(i), names);
}

// Takes the length from the view and not from a terminator, so cut characters and bytes that are
// no valid UTF-8 reach the reader as they are, and an empty view gives an empty stream.
TBytesStream BytesOf(std::string_view bytes)
{
    return TBytesStream(TBytes(reinterpret_cast<const Byte*>(bytes.data()),
                               reinterpret_cast<const Byte*>(bytes.data()) + bytes.size()));
}

// The walk of the bytes beside the tree LoadFromStream reads from them.
void ExpectWalkTellsTheTree(std::string_view bytes, const TNUXXMLEncoding& defaultEncoding = {})
{
    // Two streams over equal bytes, as reading moves a stream's position and the walk has to start
    // at the beginning too.
    TBytesStream treeStream = BytesOf(bytes), walkStream = BytesOf(bytes);
    TNUXXMLDocument document;
    document.LoadFromStream(&treeStream, defaultEncoding);
    std::set<std::string> unique;
    // The names come from the tree and are then asked of both sides. They are complete before the
    // walker is made, which refers to this list for the whole walk.
    CollectNames(&document, unique);
    const TNames names(unique.begin(), unique.end());
    std::string tree;
    // The document itself is not recorded: its direct children are level 0, as they are for the
    // walker.
    for (Integer i = 0; i < document.Count(); ++i)
        RecordTree(document.Nodes(i), 0, names, tree);
    TRecordingWalker walker(names);
    TNUXXMLDocument::Walk(&walkStream, defaultEncoding, walker);
    EXPECT_EQ(walker.Record, tree) << bytes;
}

TEST(NUXXMLWalkTest, TellsWhatTheTreeHolds)
{
    const std::string pad(20, 'p');
    const std::string_view cases[] = {
        "<a>x</b>",
        "<a> x </a>",
        "<a xml:space=\"PRESERVE\"> x </a>",
        "<a b c=1 d='2' e = \"3\"/>",
        "<a b=\"x\"c='y'/>",
        "<a><b>1</b><c>2</c></a>",
        "<a>\r\n\t<b/>\r\n</a>",
        "<a><b/>tail</a>",
        "<a>x<b/>y<c/></a>",
        // A value taken before sets the spaces the next one keeps.
        "<a>x\ny<b/> z <c/></a>",
        "<a xml:space=\"preserve\"> x <b/> y <c/></a>",
        "<a>x&#32;<b/> y <c/></a>", // as the value decodes
        "<a><![CDATA[]]><b/> y <c/></a>",
        // A value keeps the code page it was read in.
        "<a>\xC0<b><?xml encoding='windows-1251'?></b>\xC0</a>",
        "<a>x<!--c-->y</a>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"a.dtd\">\n<!-- note --><a/>",
        "\xEF\xBB\xBF<a/>",
        "<a></a></a><b/>",
        "<a",
        "<a><b",
        "<a b=\"x<c/>",
        "<a><b x=1 <c/></a>",
        "<r><a b=\"1\"?><c d?><e f/g=h/></c></r>",
        "<r><i j= <k/></r>",
        "<a b=\"1\" XML:Space=\"preserve\"> x </a>",
        "<r><a b=\"1\"\tc='2'\r\n  d=\"3\"/><e f=\"4\" g/><h i=\"5\" /></r>",
        "<a b=\"1\" c=\"2\"",
        "<a b=\"1\" c=\"2",
        "<a b=\"1\" b=\"2\" B=\"3\"/>",
        "<a>&#65;&#x41;&lt;&amp;&foo; &#32;x</a>",
        "<a><![CDATA[1 < 2]]>&lt;</a>",
        "<a b='&#x41;&amp;\"' c=\"\xC3\xA9\"/>",
        "<?xml encoding='windows-1251'?><a b=\"\xC0\">\xC0</a>",
        "<><b/></>",
        "",
        "<r><a x=\"1\" y=\"2\"/><a x=\"3\" z=\"4\"/><b z=\"5\" x=\"6\"/><a/></r>",
    };
    for (std::string_view text : cases)
        ExpectWalkTellsTheTree(text);
    // Longer values than the table has: the attribute decodes to 20 + 1 + 20 = 41 characters with
    // the entity in the middle, and the text has a line break inside and an entity at its very
    // end.
    ExpectWalkTellsTheTree("<a v=\"" + pad + "&amp;" + pad + "\">" + pad + "\n" + pad + "&amp;</a>");
    // Text without a declaration takes the default.
    ExpectWalkTellsTheTree("<a b=\"\x80\">\x80</a>", {mxeWindows, 1252});

    // Every cut of a document.
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- c --><r a=\"1&amp;2\" b='x'>"
                             "<c xml:space=\"preserve\"> v </c><![CDATA[<d>]]><e f=\"g\"/>&#x41;</r>";
    // Runs from the empty text up to and including the whole one, so the input also ends inside
    // the declaration, the comment, a quoted value, an entity and the CDATA marks.
    for (size_t size = 0; size <= text.size(); ++size)
        ExpectWalkTellsTheTree(std::string_view(text).substr(0, size));
}

// Documents of pieces picked at random (the same each run), which mix what
// the reader tells apart.
TEST(NUXXMLWalkTest, TellsWhatTheTreeHoldsOfAnyMixOfPieces)
{
    // Some pieces are whole tags, others single marks or bytes. "\xE2\x82" is the start of a
    // three-byte UTF-8 character without its end, and the two declarations may turn up in the
    // middle of a document.
    const std::string_view pieces[] = {
        "<a", "<b", ">", "/>", "</a>", "</b>", "?>", " x=\"1\"", " xml:space=\"preserve\"", " XML:SPACE='x'",
        " y='&amp;'", "<c x=\"a\" x=\"b\">", "<d e=\"\xC3\xA9\xC0\">", "<x y z=1>", "=", "\"", "'", "text", " ",
        "  v  ", "\n", "\t", "&lt;", "&#32;", "&#10;", "&foo;", "]]>", "<![CDATA[z]]>", "<![CDATA[ ]]>", "<!--c-->",
        "<?pi x?>", "<!DOCTYPE x>", "<?xml encoding='windows-1251'?>", "<?xml encoding='utf-8'?>", "\xC3\xA9",
        "\xC0", "\xE2\x82"};
    unsigned seed = 12345;
    // A small linear congruential generator: unsigned arithmetic wraps, so the sequence is the
    // same on each run. It uses the upper bits, as the low bits of such a generator repeat after
    // few steps. The result lies in 0 to bound - 1, and bound must not be 0.
    auto next = [&](unsigned bound) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 16) % bound;
    };
    // Stops at the first mix that fails, so the output shows one text and not thousands.
    for (int n = 0; n < 5000 && !HasFailure(); ++n) {
        std::string text;
        // Takes 0 to 29 pieces, so the empty document can come up as well.
        for (unsigned i = next(30); i > 0; --i)
            text += pieces[next(std::size(pieces))];
        TBytesStream stream = BytesOf(text);
        TNUXXMLDocument document;
        try {
            // A trial read, which sorts out the texts that raise before the comparison. Just this
            // one exception class is let through; another one ends the test as a failure.
            document.LoadFromStream(&stream);
        } catch (const ENUXXMLDocument&) {
            continue; // a second root: RaisesAsTheTreeDoes
        }
        ExpectWalkTellsTheTree(text);
    }
}

TEST(NUXXMLWalkTest, WalksTheTreeOfBXML)
{
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("r");
    root->Attributes()->SetValue("a", u"1");
    root->Add("c")->SetNodeValue(u" v\u00E9 ");
    root->Add("e");
    TMemoryStream stream;
    document.SaveToStream(&stream, xdfBinary);
    // Uses the stream's memory and size directly, so the position that saving left behind does not
    // matter.
    ExpectWalkTellsTheTree(std::string_view(static_cast<const char*>(stream.Memory()), size_t(stream.Size())));
}

// What is read before the error has been told; nothing after it.
TEST(NUXXMLWalkTest, RaisesAsTheTreeDoes)
{
    // One opening tag for each permitted level; the "<b/>" put after them in the table then lies
    // one level too deep.
    std::string deep;
    for (Integer i = 0; i < NUXXMLMaxDepth; ++i)
        deep += "<a>";
    const std::pair<std::string, std::string> cases[] = {
        {"<a/><b/>", "<a@0></a{}>"},
        {"<r><x>1</x></r><r/>", "<r@0><x@1></x{1}></r{}>"},
        {deep + "<b/>", ""},
    };
    const TNames none;
    for (const auto& [text, told] : cases) {
        TBytesStream stream = BytesOf(text);
        TRecordingWalker walker(none);
        EXPECT_THROW(TNUXXMLDocument::Walk(&stream, {}, walker), ENUXXMLDocument) << text;
        // An empty text in the table means that the record is not compared, not that it should be
        // empty.
        if (!told.empty()) {
            EXPECT_EQ(walker.Record, told);
        }
    }
}

} // namespace
