/*
 * Runs an XML reader and writer on small texts and compares the tree and the written bytes with
 * fixed expectations. Text enters through LoadFromString or a stream, is examined from
 * Document->Root downwards, and comes back through SaveToStream. The tests pin down how malformed
 * input is tolerated, how attributes are found in the raw tag text, and how deep a tree may grow.
 * Others change texts and elements after a read, because a read tree borrows its memory from that
 * read while changed parts own theirs. The document owns its nodes, and loading again replaces
 * them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestStreams.h"
#include "version2/Toolkit/MyXML.h"

namespace v2 {
namespace {

class V2MyXMLTest : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT leaves a test early, so the document and its nodes are
    // released on that path too.
    ~V2MyXMLTest() override { Free(Document); }

    // Returns the first top-level element. The load discards the previous tree, so a node kept
    // from an earlier call must not be used after the next one.
    TMyXMLNode* Load(std::string_view AText)
    {
        Document->LoadFromString(AText);
        return Document->Root->GetChild(0);
    }
    std::string Saved()
    {
        TMemoryStream stream;
        Document->SaveToStream(&stream);
        return StreamText(stream);
    }

    TMyXMLDocument* Document = New<TMyXMLDocument>();
};

// Heads the expected output of Saved(). Put in front of an input, it also makes the reader take
// the bytes as UTF-8.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

TEST_F(V2MyXMLTest, ElementsAndTheirWrittenForm)
{
    TMyXMLNode* item = Load("<Item Name=\"a\"/>");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsContainer());
    EXPECT_EQ(item->TagText, "Item Name=\"a\"");
    EXPECT_EQ(item->Name, "Item");
    EXPECT_EQ(Saved(), Declaration + "<Item Name=\"a\"/>\r\n");

    // The word before the first element does not show up in the saved text. The element's own text
    // loses the blanks and line ends around it, and the writer then puts it on a line of its own,
    // one space deeper than its tag.
    item = Load("ignored<Title> some text \r\n</Title>");
    EXPECT_EQ(item->Text, "some text");
    const std::string written = Declaration + "<Title>\r\n some text\r\n</Title>\r\n";
    EXPECT_EQ(Saved(), written);
    // The indentation and line ends added by the writer are trimmed again here, so repeated saving
    // and loading does not make the text grow.
    EXPECT_EQ(Load(written)->Text, "some text");

    // The stray closing tag does not match the open Box, so it is stored as a child and Box stays
    // open for Inner. The real closing tag then ends Box, which makes Next the second top-level
    // element.
    item = Load("<Box a=\"1\"></Other><Inner x=\"2\"/></Box><Next/>");
    ASSERT_EQ(item->GetCount(), 2);
    EXPECT_EQ(item->GetChild(0)->TagText, "/Other") << "a stray closing tag becomes an empty child";
    EXPECT_FALSE(item->GetChild(0)->IsContainer());
    EXPECT_EQ(item->GetChild(5), nullptr);
    EXPECT_EQ(Document->Root->GetCount(), 2) << "the element's own closing tag still closes it";
    EXPECT_EQ(Saved(), Declaration + "<Box a=\"1\">\r\n </Other/>\r\n <Inner x=\"2\"/>\r\n</Box>\r\n<Next/>\r\n");

    // The comment's tag text has no slash at its end, so it counts as an open element and B
    // becomes its child instead of a third top-level element.
    item = Load("<A t=\"x>y\" u=\"1\"/><!-- note --><B>");
    EXPECT_EQ(item->ReadAttribute("t"), u"x>y") << "a quoted '>' ends no tag";
    EXPECT_EQ(Document->Root->GetChild(1)->TagText, "!-- note --");
    EXPECT_EQ(Document->Root->GetChild(1)->GetChild(0)->Name, "B") << "a comment is an element too";

    EXPECT_EQ(Load("<A><B x=\"1")->GetCount(), 0) << "an unfinished tag is dropped";
}

TEST_F(V2MyXMLTest, AttributesAreFoundByTextSearch)
{
    // The search looks for the name in the tag text without asking where a word begins: Level is
    // first met inside SubLevel and gives 3, and Bare is met inside the quoted value of Open.
    // Percent codes are decoded and the blanks after AB trimmed; in %4g the bad digit counts as 0,
    // giving 0x40, which is @.
    TMyXMLNode* item = Load("<Item SubLevel=\"3\" Level=\"1\" Code=\"%41%42  \" Open=\"abc Bare=7 N=5\" Pct=\"%4g%\"/>");
    struct Case {
        std::string_view name;
        bool found;
        UnicodeString value;
    };
    for (const Case& c : {Case{"Level", true, u"3"}, Case{"level", true, u"3"}, Case{"CODE", true, u"AB"},
                          Case{"Open", true, u"abc Bare=7 N=5"}, Case{"Bare", true, u"7"},
                          Case{"Missing", false, u""}, Case{"Pct", true, u"@"}}) {
        // The marker shows that the value is overwritten even when the attribute is missing, where
        // it ends up empty.
        UnicodeString value = u"?";
        EXPECT_EQ(item->FindAttribute(c.name, value), c.found) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    // The tag text is set directly, since a reader that skips over quoted '>' characters would not
    // end a tag inside an open quote.
    item->TagText = "Item v=\"x";
    UnicodeString value = u"?";
    EXPECT_TRUE(item->FindAttribute("v", value));
    EXPECT_EQ(value, u"") << "no closing quote: found, empty";

    item = Load("<Item a=\"1\" b=\"2\"/>");
    item->WriteAttribute("a", "9");
    // Writing deletes the old copy and appends the new one. The first write leaves two spaces
    // before b; the second removes a="9" at the end and reuses the space that stood before it.
    // Deleting b below therefore leaves three spaces.
    item->WriteAttribute("a", "10");
    EXPECT_EQ(item->TagText, "Item  b=\"2\" a=\"10\"") << "one copy at the end; the space before a deleted one stays";
    item->DeleteAttribute("b");
    EXPECT_EQ(item->TagText, "Item   a=\"10\"");
    TMyXMLNode* added = item->AddChild("Sub");
    added->WriteAttribute("k", "v");
    EXPECT_EQ(added->TagText, "Sub k=\"v\"");
    EXPECT_EQ(added->Document, Document);
}

// The reader's texts are views of its own copy of the text until changed.
TEST_F(V2MyXMLTest, ReadTextsOutliveTheTextTheyWereReadFrom)
{
    {
        std::string text = "<Panel Control=\"Some long panel name\"><Title>Caption of the panel</Title></Panel>";
        Document->LoadFromString(text);
        // Overwrites the caller's buffer before it goes away, so a view into it would show '#'
        // characters even in a build without a sanitizer.
        text.assign(text.size(), '#');
    }
    TMyXMLNode* panel = Document->Root->GetChild(0);
    TMyXMLNode* title = panel->GetChild(0);
    EXPECT_EQ(panel->TagText, "Panel Control=\"Some long panel name\"");
    EXPECT_EQ(title->Text, "Caption of the panel");

    TArenaText copy = panel->TagText;
    panel->WriteAttribute("Control", "Other");
    // The appended bytes lie in the very buffer that may have to grow, so the append must not lose
    // its source on the way. The result is written verbatim below, while the closing tag comes
    // from Name.
    panel->TagText.append(panel->TagText.View().substr(0, 5));
    EXPECT_EQ(panel->TagText, "Panel Control=\"Other\"Panel") << "a change of itself from its own bytes";
    EXPECT_EQ(panel->Name, "Panel") << "the name stays what was read";
    EXPECT_EQ(copy, "Panel Control=\"Some long panel name\"");
    // Skips the 11 characters of "Caption of " and assigns a text from a view of itself.
    title->Text = title->Text.View().substr(11);
    EXPECT_EQ(title->GetText(), u"the panel");
    EXPECT_EQ(Saved(), Declaration + "<Panel Control=\"Other\"Panel>\r\n <Title>\r\n  the panel\r\n </Title>\r\n</Panel>\r\n");
}

// The root outlives every read's arena: a text it is given before the first
// element, or between top-level ones, is its own (the sanitizer build sees a
// view left behind).
TEST_F(V2MyXMLTest, TheRootsTextOutlivesTheRead)
{
    for (const std::string& text : {Declaration + " loose words <", Declaration + "<A/> between <B/>"}) {
        SCOPED_TRACE(text);
        {
            std::string source = text;
            Document->LoadFromString(source);
            source.assign(source.size(), '#');
        }
        // Removes the elements but must leave the root's own text readable.
        Document->Root->Clear();
        EXPECT_EQ(Document->Root->GetText(), text.find("loose") != std::string::npos ? u"loose words" : u"between");
    }
}

TEST_F(V2MyXMLTest, AMovedElementLeavesItsOldParent)
{
    TMyXMLNode* a = Load("<A><B/><C/></A>");
    TMyXMLNode* b = a->GetChild(0);
    TMyXMLNode* c = a->GetChild(1);
    // Adding a node that already has a parent moves it: A drops to one child and C's Parent
    // follows. Listed under both, it would have two owners.
    b->AddNode(c);
    EXPECT_EQ(a->GetCount(), 1);
    ASSERT_EQ(b->GetCount(), 1);
    EXPECT_EQ(b->GetChild(0), c);
    EXPECT_EQ(c->Parent, b);
}

// A tree as read goes with its arena at once; a change of any kind must
// still have its own bytes and elements freed, and nothing still used freed
// (the sanitizer build sees both).
TEST_F(V2MyXMLTest, ChangedTreesAreFreedWhole)
{
    const std::string text = "<A Id=\"1\"><B Id=\"2\">Some text of B</B><C/></A>";
    // The first entry changes nothing and is the baseline. The others put a heap text, a longer
    // tag or a new element into a tree that otherwise lives in the arena.
    const std::vector<std::function<void(TMyXMLNode*)>> changes = {
        [](TMyXMLNode*) {},
        [](TMyXMLNode* a) { a->GetChild(0)->Text = "a longer text of its own on the heap"; },
        [](TMyXMLNode* a) { a->GetChild(1)->WriteAttribute("Id", "a value that makes the tag text long"); },
        [](TMyXMLNode* a) { a->AddChild("D Id=\"a child made after the read\""); },
        [](TMyXMLNode* a) {
            TArenaText own("bytes of its own, swapped into a read element");
            // After the swap the local holds the element's read text and the element holds the
            // heap bytes, so the duty to free must travel with the text.
            std::swap(own, a->GetChild(0)->TagText);
        },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        TMyXMLNode* a = Load(text);
        changes[i](a);
        Document->LoadFromString(text); // the changed tree goes first
        EXPECT_EQ(Document->Root->GetCount(), 1) << i;
        EXPECT_EQ(Document->Root->GetChild(0)->GetChild(0)->GetText(), u"Some text of B") << i;
    }

    // Read twice into one document: the second tree shares the root's list.
    Document->LoadFromString(text);
    // The parser adds to the root without clearing it, so the one element already there and the
    // two new ones make three. Clear must then release both reads.
    TMyXMLParser(Document).Parse("<E/><F/>");
    EXPECT_EQ(Document->Root->GetCount(), 3);
    EXPECT_EQ(Document->Root->GetChild(2)->Name, "F");
    Document->Clear();
    EXPECT_EQ(Document->Root->GetCount(), 0);
}

TEST_F(V2MyXMLTest, TheDeclarationPicksTheDecoding)
{
    EXPECT_EQ(Load("<A v=\"caf\xe9\"/>")->ReadAttribute("v"), u"caf\u00e9") << "the ANSI page";
    EXPECT_FALSE(Document->IsUTF8);
    // The encoding name is matched whatever its case. The percent codes in the text yield the
    // bytes C3 A9, which are then decoded as UTF-8 into a single character.
    EXPECT_EQ(Load("<?xml version=\"1.0\" encoding=\"Utf-8\"?><A v=\"caf\xc3\xa9\">%C3%A9</A>")->ReadAttribute("v"),
              u"caf\u00e9");
    EXPECT_TRUE(Document->IsUTF8);
    EXPECT_EQ(Document->Root->GetChild(0)->GetText(), u"\u00e9");
    EXPECT_EQ(Document->Root->GetCount(), 1) << "the declaration is not stored";
    Load("<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
    EXPECT_FALSE(Document->IsUTF8);
}

TEST_F(V2MyXMLTest, DeepNestingStopsAtTheCapKeepingWhatWasRead)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<L>";
    TMyXMLNode* node = Load("<First/>" + deep);
    EXPECT_EQ(node->Name, "First");
    Integer depth = 0;
    // Follows the first child down until there is none, so depth counts the nested elements that
    // were kept.
    for (node = Document->Root->GetChild(1); node; node = node->GetChild(0))
        ++depth;
    EXPECT_EQ(depth, MaxXMLDepth);
    std::string expected = Declaration + "<First/>\r\n";
    // The innermost kept element has no child and is written in the short form, while those around
    // it get an opening and a closing line. With a cap of 3 this would be two opening lines, one
    // short line indented by two spaces, and two closing lines.
    for (int level = 0; level < MaxXMLDepth - 1; ++level)
        expected += std::string(size_t(level), ' ') + "<L>\r\n";
    expected += std::string(MaxXMLDepth - 1, ' ') + "<L/>\r\n";
    for (int level = MaxXMLDepth - 2; level >= 0; --level)
        expected += std::string(size_t(level), ' ') + "</L>\r\n";
    EXPECT_EQ(Saved(), expected);
}

TEST_F(V2MyXMLTest, StreamsAndFiles)
{
    TBytesStream empty{TBytes{}};
    Document->LoadFromStream(&empty);
    EXPECT_FALSE(Document->Loaded);

    // The explicit length, 4 + 1 + 4, keeps the zero byte and what follows it; without it the
    // string would end at the zero.
    const std::string text("<A/>\0<B/>", 9);
    TBytesStream stream(TBytes(text.begin(), text.end()));
    Document->LoadFromStream(&stream);
    EXPECT_TRUE(Document->Loaded);
    EXPECT_EQ(Document->Root->GetCount(), 1) << "up to the first zero byte";

    TTestFolder folder;
    Document->Root->AddChild("Layout v=\"1\"")->AddChild("Item");
    Document->SaveToFile(folder.Path("layout.xml"));
    EXPECT_THROW(Document->SaveToFile(folder.Path("missing/layout.xml")), Exception) << "a failed save is reported";
    auto* read = New<TMyXMLDocument>();
    read->LoadFromFile(folder.Path("layout.xml"));
    EXPECT_TRUE(read->Loaded);
    ASSERT_EQ(read->Root->GetCount(), 2);
    EXPECT_EQ(read->Root->GetChild(1)->GetChild(0)->Name, "Item");
    // A missing file raises nothing: Loaded turns false and the tree read before is gone.
    read->LoadFromFile(folder.Path("missing.xml"));
    EXPECT_FALSE(read->Loaded);
    EXPECT_EQ(read->Root->GetCount(), 0);
    Free(read);

    Document->Root->GetChild(1)->Clear();
    EXPECT_FALSE(Document->Root->GetChild(1)->IsContainer());
    Document->Root->AddChild("Z");
    Document->Root->Sort([](TMyXMLNode* a, TMyXMLNode* b) { return a->Name.compare(b->Name); });
    EXPECT_EQ(Document->Root->GetChild(0)->Name, "A");
    EXPECT_EQ(Document->Root->GetChild(2)->Name, "Z");
}

} // namespace
} // namespace v2
