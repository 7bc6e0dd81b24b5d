/*
 * Checks that the XML document reads faulty text tolerantly, writes it in a fixed form, and gets
 * the same values back when it reads its own output. Two helpers carry most tests: one loads a
 * string through a memory stream, the other returns the saved bytes, so results can be compared
 * byte for byte, encoding included. Other tests cover code pages, the depth cap, and moving or
 * copying nodes. The later ones look at ownership: nodes read from a text must keep their values
 * after they move and after their document is gone, and changed trees must still be freed fully.
 * Some tests set the library's global code page and put it back to 0 when they finish.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestFolder.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.XML.h"

namespace v3 {
namespace {

// Returns the document's bytes as saved, in whatever encoding it is set to, so the result need not
// be UTF-8.
std::string SavedXML(TNUXXMLDocument& ADocument)
{
    TMemoryStream stream;
    ADocument.SaveToStream(&stream);
    // The length is passed along because the stream's memory is not a terminated string.
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

void LoadXML(TNUXXMLDocument& ADocument, std::string_view AText)
{
    TMemoryStream stream;
    stream.WriteBuffer(AText.data(), Int64(AText.size()));
    // Writing leaves the position at the end, where a load would find nothing to read.
    stream.SetPosition(0);
    ADocument.LoadFromStream(&stream);
}

TEST(V3NUXXMLTest, ReadsTolerantly)
{
    TNUXXMLDocument doc;
    // One text with many faults: an attribute without a value, single quotes, an end tag with the
    // wrong name, and an element that is never closed.
    LoadXML(doc, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                 "<Skin Name=\"Main\" flag Size='10,20'>\r\n"
                 "\t<Item Text=\"a&amp;b\"/>\r\n"
                 "\t<Label>  caf\xC3\xA9 &lt;1&gt;\r\n</Wrong>\r\n"
                 "\t<!-- note --><Open>unterminated");
    ASSERT_EQ(doc.Count(), 1);
    TNUXXMLNode* skin = doc.Nodes(0);
    EXPECT_EQ(skin->Name, "Skin");
    EXPECT_EQ(skin->Attributes()->GetValue("name"), u"Main") << "names ignore case";
    TNUXXMLAttribute* flag = nullptr;
    ASSERT_TRUE(skin->Attributes()->Find("flag", flag));
    EXPECT_EQ(flag->Value, u"") << "an attribute without = is kept empty";
    TSize size;
    EXPECT_TRUE(skin->Attributes()->GetValueAsSize("Size", size));
    EXPECT_EQ(size, (TSize{10, 20}));
    // Item, Label and Open. The comment between them does not become a node.
    ASSERT_EQ(skin->Count(), 3);
    EXPECT_EQ(skin->Nodes(0)->Attributes()->GetValue("Text"), u"a&b");
    EXPECT_EQ(skin->Nodes(0)->Count(), 0);
    EXPECT_EQ(skin->Nodes(0)->Text(), u"");
    // The two leading blanks stay, while the line break before the end tag is dropped.
    EXPECT_EQ(skin->Nodes(1)->Text(), u"  caf\u00E9 <1>") << "a wrong closing name still closes";
    EXPECT_EQ(skin->Nodes(2)->Name, "Open");
    // An index past the last child gives nullptr and does not throw.
    EXPECT_EQ(skin->Nodes(3), nullptr);
}

TEST(V3NUXXMLTest, WhatItReadsTolerantlyItWritesSoThatItReadsBack)
{
    // "<=" opens a nameless node that nothing closes; written as "</>" it
    // would close the root and leave the second child outside it.
    TNUXXMLDocument doc;
    LoadXML(doc, "<skin><=forms><form name=\"Main\"/></forms></skin>");
    ASSERT_EQ(doc.Count(), 1);
    // The nameless node and the form are siblings, and the end tag for forms closes the skin.
    ASSERT_EQ(doc.Nodes(0)->Count(), 2);
    EXPECT_EQ(doc.Nodes(0)->Nodes(0)->Name, "");
    TNUXXMLDocument again;
    // If the form ended up outside the root, it would be a second root, which a document refuses
    // by default with an exception.
    ASSERT_NO_THROW(LoadXML(again, SavedXML(doc)));
    ASSERT_EQ(again.Count(), 1);
    ASSERT_EQ(again.Nodes(0)->Count(), 2);
    EXPECT_EQ(again.Nodes(0)->Nodes(0)->Name, "");
    EXPECT_EQ(again.Nodes(0)->Nodes(1)->Attributes()->GetValue("name"), u"Main");
    EXPECT_EQ(again.Nodes(0)->Text(), doc.Nodes(0)->Text());
}

TEST(V3NUXXMLTest, DecodesEntitiesOnceAndKeepsCData)
{
    struct TCase {
        const char* Xml;
        // Null marks the case that checks the attribute v instead of the node's text.
        const char16_t* Text;
    };
    const TCase cases[] = {
        {"<a>&amp;quot;</a>", u"&quot;"},                       // one pass: a stored &quot; stays
        {"<a>&amp;amp;lt;</a>", u"&amp;lt;"},
        {"<a><![CDATA[x <b> &amp; ]]></a>", u"x <b> &amp; "},   // CDATA as it is
        {"<a v=\"&lt;![CDATA[y]]&gt;\"/>", nullptr},
    };
    for (const TCase& c : cases) {
        TNUXXMLDocument doc;
        LoadXML(doc, c.Xml);
        ASSERT_EQ(doc.Count(), 1) << c.Xml;
        if (c.Text)
            EXPECT_EQ(doc.Nodes(0)->Text(), c.Text) << c.Xml;
        else
            EXPECT_EQ(doc.Nodes(0)->Attributes()->GetValue("v"), u"<![CDATA[y]]>") << "entity text is no marker";
    }
    // What holds the markers and entities is written so that it reads back.
    TNUXXMLDocument doc;
    TNUXXMLNode* root = doc.Add("r");
    // This text looks like markup but is plain content. Written as it stands, it would come back
    // as a CDATA section holding only the entity, without its markers.
    root->SetText(u"<![CDATA[&quot;]]>");
    root->Attributes()->SetValue("v", u"\"'&<>");
    TNUXXMLDocument again;
    LoadXML(again, SavedXML(doc));
    EXPECT_EQ(again.Nodes(0)->Text(), u"<![CDATA[&quot;]]>");
    EXPECT_EQ(again.Nodes(0)->Attributes()->GetValue("v"), u"\"'&<>");
}

TEST(V3NUXXMLTest, WritesItsForm)
{
    TNUXXMLDocument doc;
    TNUXXMLNode* root = doc.Add("Root");
    root->Attributes()->SetValueAsRect("Rect", TRect{1, 2, 3, 4});
    // An attribute without a name can be added but is left out on saving, as the expected text
    // below shows.
    root->Attributes()->Add("", u"nameless");
    TNUXXMLNode* child = root->Add("Child");
    child->Attributes()->SetValueAsBoolean("On", true);
    root->Add("Text")->SetText(u"x");
    // A node with neither text nor children closes itself, each level is indented by one tab,
    // lines end in CR LF, and a true value is written as 1.
    EXPECT_EQ(SavedXML(doc), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                             "<Root Rect=\"1,2,3,4\">\r\n"
                             "\t<Child On=\"1\"/>\r\n"
                             "\t<Text>x</Text>\r\n"
                             "</Root>\r\n");
    // Kind 2 stands for a Windows code page. With no page number given, the declaration names
    // Windows-1250.
    doc.EncodingKind = 2;
    doc.CodePage = 0;
    // 45 is the length of the whole declaration.
    EXPECT_EQ(SavedXML(doc).substr(0, 45), "<?xml version=\"1.0\" encoding=\"Windows-1250\"?>");
    // The document already has a root. A second one is refused both when it is added and when it
    // is read.
    EXPECT_THROW(doc.Add("Second"), EACXMLDocument);
    EXPECT_THROW(LoadXML(doc, "<a/><b/>"), EACXMLDocument);
}

TEST(V3NUXXMLTest, LineBreaksPreserveSpace)
{
    TNUXXMLDocument doc;
    TNUXXMLNode* root = doc.Add("r");
    root->SetText(u"\r\nline\r\n");
    // Without this mark, the reader would drop the line break at the end of the text.
    EXPECT_EQ(root->Attributes()->GetValue("xml:space"), u"preserve");
    TNUXXMLDocument again;
    LoadXML(again, SavedXML(doc));
    EXPECT_EQ(again.Nodes(0)->Text(), u"\r\nline\r\n");
    root->SetText(u"plain");
    // Remove returns false when there is no such attribute, which proves that setting the plain
    // text has already taken it away.
    EXPECT_FALSE(root->Attributes()->Remove("xml:space")) << "removed by the plain text";
    // Read texts decide by what they decode to: a blank that only an overlong
    // sequence makes, a line break from an entity-free text.
    LoadXML(again, "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><a>x\xC0\xA0</a><b>\xE0\x80\x8Ay</b><c>x y</c></r>");
    const TNUXXMLNode* read = again.Nodes(0);
    // The bytes C0 A0 are an overlong form of 20 hex, a blank. At the end of the text it needs the
    // preserve mark.
    EXPECT_EQ(read->Nodes(0)->Text(), u"x ");
    EXPECT_EQ(read->Nodes(0)->Attributes()->GetValue("xml:space"), u"preserve");
    // E0 80 8A decodes to 0A hex, a line feed, so this text is marked as well.
    EXPECT_EQ(read->Nodes(1)->Text(), u"\ny");
    EXPECT_EQ(read->Nodes(1)->Attributes()->GetValue("xml:space"), u"preserve");
    // A blank between two letters is not at risk, so no attribute is added.
    EXPECT_EQ(read->Nodes(2)->Attributes()->Count(), 0);
}

TEST(V3NUXXMLTest, EncodingOfTheText)
{
    // Without a declaration the text is read through the library's page and
    // saved as UTF-8, which loses nothing.
    TNUXXMLDocument doc;
    // E9 on its own is not valid UTF-8. It comes out as é only because the text is read through a
    // code page.
    LoadXML(doc, "<a>caf\xE9</a>");
    EXPECT_EQ(doc.Nodes(0)->Text(), u"caf\u00E9");
    // No single Windows page would do for this pair: 1251 has the Cyrillic letter but not é, and
    // 1250 the other way round. Only UTF-8 brings both back.
    doc.Nodes(0)->SetText(u"\u0416\u00E9");
    TNUXXMLDocument again;
    LoadXML(again, SavedXML(doc));
    EXPECT_EQ(again.Nodes(0)->Text(), u"\u0416\u00E9");

    LoadXML(doc, "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xC6</a>");
    EXPECT_EQ(doc.Nodes(0)->Text(), u"\u0416");
    EXPECT_EQ(doc.EncodingKind, 2);
    // The page that was read is kept for saving, so the letter becomes the byte C6 again, while
    // the page name is written with a capital W.
    EXPECT_EQ(SavedXML(doc), "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<a>\xC6</a>\r\n");

    // "Windows-" and no number: labelled Windows-1250 and written in it,
    // whatever the library's page, so that it reads back the same.
    DefaultCodePage = 1251;
    LoadXML(doc, "<?xml version=\"1.0\" encoding=\"Windows-x\"?><a>z</a>");
    EXPECT_EQ(doc.CodePage, 0);
    // This letter is D8 in Windows-1250 and is absent from 1251, so the saved byte shows which of
    // the two pages was used.
    doc.Nodes(0)->SetText(u"\u0158");
    EXPECT_EQ(SavedXML(doc), "<?xml version=\"1.0\" encoding=\"Windows-1250\"?>\r\n<a>\xD8</a>\r\n");
    LoadXML(again, SavedXML(doc));
    EXPECT_EQ(again.Nodes(0)->Text(), u"\u0158");
    // The setting is global; left at 1251, it would change how later tests read texts without a
    // declaration.
    DefaultCodePage = 0;
}

TEST(V3NUXXMLTest, AValueIsItsOwnBytesOnlyWhereItsPageReadsThemSo)
{
    // OwnBytes says whether the value can be handed out as the raw bytes of the text. That needs
    // plain ASCII without entities, and a page that reads those bytes as ASCII.
    struct TCase {
        const char* Encoding; // nil: no declaration, the library's page
        Cardinal LibraryPage;
        const char* Value;
        UnicodeString Text;
        bool OwnBytes;
    };
    // An entity or a letter beyond ASCII rules out the raw bytes. So does a page such as 932, even
    // for a value of pure ASCII characters. There the expected text comes from the library's own
    // conversion, so the test does not fix what the page maps a backslash to.
    const TCase cases[] = {
        {nullptr, 0, "Button", u"Button", true},
        {"utf-8", 0, "1,-2,3", u"1,-2,3", true},
        {"windows-1251", 0, "a\\b", u"a\\b", true},
        {"Windows-x", 0, "z", u"z", true},
        {"utf-8", 0, "a&amp;b", u"a&b", false},
        {"utf-8", 0, "caf\xC3\xA9", u"caf\u00E9", false},
        {"windows-932", 0, "a\\b", AnsiToWideString("a\\b", 932), false},
        {nullptr, 932, "a\\b", AnsiToWideString("a\\b", 932), false},
        {"windows-4", 0, "z", AnsiToWideString("z", 4), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Encoding ? c.Encoding : "none") + " " + c.Value);
        DefaultCodePage = c.LibraryPage;
        TNUXXMLDocument doc;
        LoadXML(doc, (c.Encoding ? std::string("<?xml version=\"1.0\" encoding=\"") + c.Encoding + "\"?>" : "") +
                         "<a v=\"" + c.Value + "\"/>");
        const TNUXXMLAttributes* attributes = doc.Nodes(0)->Attributes();
        std::string_view bytes;
        // Asking for V finds v, since this lookup ignores case too.
        EXPECT_EQ(attributes->GetAsciiValue("V", bytes), c.OwnBytes);
        if (c.OwnBytes) {
            EXPECT_EQ(bytes, c.Value);
        }
        EXPECT_EQ(attributes->GetValue("v"), c.Text);
        // An attribute that does not exist gives false, the same answer as one whose bytes cannot
        // be used directly.
        EXPECT_FALSE(attributes->GetAsciiValue("w", bytes));
    }
    DefaultCodePage = 0;
    // A value set in place of the read one is text only.
    TNUXXMLDocument doc;
    LoadXML(doc, "<a v=\"1\"/>");
    doc.Nodes(0)->Attributes()->SetValue("v", u"2");
    std::string_view bytes;
    // The new value did not come from the text that was read, so there are no source bytes to
    // return, although 2 is plain ASCII.
    EXPECT_FALSE(doc.Nodes(0)->Attributes()->GetAsciiValue("v", bytes));
    EXPECT_EQ(doc.Nodes(0)->Attributes()->GetValue("v"), u"2");
}

TEST(V3NUXXMLTest, NestingIsCapped)
{
    std::string deep;
    // Ten levels more than allowed. None is closed, so the depth only grows.
    for (Integer i = 0; i < NUXXMLMaxDepth + 10; ++i)
        deep += "<a>";
    TNUXXMLDocument doc;
    EXPECT_THROW(LoadXML(doc, deep), EACXMLDocument);
    std::string fits;
    for (Integer i = 0; i < NUXXMLMaxDepth; ++i)
        fits += "<a>";
    // Exactly the permitted depth still loads, which fixes the limit from both sides.
    LoadXML(doc, fits);
    TNUXXMLNode* node = doc.Nodes(0);
    while (node->Count() > 0)
        node = node->Nodes(0);
    // The node reached is at the cap, so building a tree by hand is limited in the same way as
    // reading one.
    EXPECT_THROW(node->Add("more"), EACXMLDocument);

    // The reader counts the depth down at each end tag.
    const std::string below = fits.substr(0, size_t(NUXXMLMaxDepth - 1) * 3);
    // Each "<a>" has three characters, so below opens one level less than the cap and the three
    // siblings sit right on it. If an end tag did not lower the count, the second b would already
    // be one too deep.
    LoadXML(doc, below + "<b></b><b x=\"1\"/><last>");
    node = doc.Nodes(0);
    // Follows the single-child chain and stops at the node that holds the three siblings.
    while (node->Count() == 1)
        node = node->Nodes(0);
    EXPECT_EQ(node->Count(), 3) << "the deepest level holds every sibling";
    // The self-closed b must not change the count. It is the element inside last that goes beyond
    // the cap.
    EXPECT_THROW(LoadXML(doc, below + "<b></b><b/><last><more>"), EACXMLDocument);
}

TEST(V3NUXXMLTest, NodesMoveAndCopy)
{
    TNUXXMLDocument doc;
    TNUXXMLNode* root = doc.Add("root");
    TNUXXMLNode* a = root->Add("a");
    TNUXXMLNode* b = root->Add("b");
    // A node cannot be its own parent; the call is ignored, as is the next one, which would make a
    // loop.
    a->SetParent(a);
    root->SetParent(a); // a descendant: ignored
    EXPECT_EQ(root->Parent(), &doc);
    b->SetParent(a);
    EXPECT_EQ(root->Count(), 1);
    EXPECT_EQ(a->FindNode("B"), b);
    TNUXXMLNode* found = nullptr;
    // The names form a path, one level each. With false, a missing step only makes the search
    // fail.
    EXPECT_FALSE(root->FindNode({"a", "c"}, false, found));
    // With true, the missing c is created under a.
    EXPECT_TRUE(root->FindNode({"a", "c"}, true, found));
    EXPECT_EQ(found->Parent(), a);
    Free(b);
    // The node left is c, which the path search created.
    EXPECT_EQ(a->Count(), 1) << "a freed node leaves its parent";

    TNUXXMLDocument copy;
    copy.Assign(&doc);
    EXPECT_EQ(SavedXML(copy), SavedXML(doc));

    TTestFolder folder;
    doc.SaveToFile(folder.Path("d.xml"));
    TNUXXMLDocument loaded;
    loaded.LoadFromFile(folder.Path("d.xml"));
    EXPECT_EQ(SavedXML(loaded), SavedXML(doc));
    // A file that is not there gives an empty document and no exception, and the tree loaded
    // before is gone.
    loaded.LoadFromFile(folder.Path("none.xml"));
    EXPECT_EQ(loaded.Count(), 0);
}

TEST(V3NUXXMLTest, ReadNodesKeepTheirValuesWhereverTheyGo)
{
    TNUXXMLDocument target;
    TNUXXMLNode* root = target.Add("root");
    {
        // Held by pointer so that the document can be destroyed in the middle of the test while
        // its former nodes live on.
        auto read = std::make_unique<TNUXXMLDocument>();
        LoadXML(*read, "<?xml version=\"1.0\" encoding=\"utf-8\"?><s><c n=\"caf\xC3\xA9 &amp; co\" a=\"1\" n=\"2\">"
                       "t&lt;1&gt;</c><d>kept</d></s>");
        read->Nodes(0)->Nodes(0)->SetParent(root);
        // The first child has just moved away, so d is now at index 0.
        TNUXXMLNode* d = read->Nodes(0)->Nodes(0);
        EXPECT_EQ(d->Text(), u"kept");
        // A node without a parent has no owner, so the test frees it itself below.
        d->SetParent(nullptr);
        read.reset(); // the text the nodes were read from goes with the document
        EXPECT_EQ(d->Text(), u"kept");
        Free(d);
    }
    TNUXXMLNode* c = root->Nodes(0);
    TNUXXMLAttributes* a = c->Attributes();
    EXPECT_EQ(a->Count(), 3);
    // Both attributes named n are kept, and a lookup returns the earlier one.
    EXPECT_EQ(a->GetValue("N"), u"caf\u00E9 & co") << "the first of a name";
    EXPECT_EQ(c->Text(), u"t<1>");
    // Replaces the value where it stands: the count stays 3 and the order does not change, which
    // the saved text relies on.
    a->SetValue("a", u"x");
    ASSERT_EQ(a->Count(), 3);
    EXPECT_EQ(a->Items(0)->Value, u"caf\u00E9 & co");
    EXPECT_EQ(a->Items(1)->Value, u"x");
    EXPECT_EQ(a->Items(2)->Value, u"2");
    EXPECT_FALSE(a->Remove("missing"));
    EXPECT_EQ(SavedXML(target), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n"
                                "\t<c n=\"caf\xC3\xA9 &amp; co\" a=\"x\" n=\"2\">t&lt;1&gt;</c>\r\n</root>\r\n");
}

// The names, attribute counts and children of a tree, read without decoding
// a text or an attribute (which would make the node hold bytes of its own),
// or with each node's text decoded.
std::string Shape(const TNUXXMLNode* ANode, bool AWithTexts = false)
{
    // Writes a node as name[attribute count], then {text} if asked for, then its children in
    // brackets. A document has no name, so its shape starts with "[0]".
    std::string shape = std::string(std::string_view(ANode->Name)) + "[" + std::to_string(ANode->Attributes()->Count()) + "]";
    if (AWithTexts)
        shape += "{" + StringToUtf8(ANode->Text()) + "}";
    if (ANode->Count() > 0) {
        shape += "(";
        for (Integer i = 0; i < ANode->Count(); ++i)
            shape += (i ? "," : "") + Shape(ANode->Nodes(i), AWithTexts);
        shape += ")";
    }
    return shape;
}

// Where a tag has no attributes or an end tag names the node it ends, the
// reader passes it without its token rules; what follows the name decides.
TEST(V3NUXXMLTest, BareTagsAndEndTagsEndWhereTheTokensWould)
{
    // The name in an end tag may be shorter or longer than the open one, as with ab and a, and
    // still closes the node. Text after a child, such as the y, is not kept in the parent. In the
    // row with five children, the slash followed by a blank does not close d; it counts as an
    // attribute, hence d[1] with the text v.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"<r><a>x</a><a>y</a></r>", "[0]{}(r[0]{}(a[0]{x},a[0]{y}))"},
        {"<r><ab>x</a>y<c/></r>", "[0]{}(r[0]{}(ab[0]{x},c[0]{}))"},
        {"<r><a>x</ab>y<c/></r>", "[0]{}(r[0]{}(a[0]{x},c[0]{}))"},
        // A "/" or "?" before the ">", or a "<" before it, leaves the rest
        // of the end tag to the token rules.
        {"<r><a>x</a/>y<c/></r>", "[0]{}(r[0]{}(a[0]{x}))"},
        {"<r><a>x</a?>y<c/></r>", "[0]{}(r[0]{}(a[0]{x},c[0]{}))"},
        {"<r><a>x</a >y<c/></r>", "[0]{}(r[0]{}(a[0]{x},c[0]{}))"},
        {"<r><a>x</a", "[0]{}(r[0]{}(a[0]{x}))"},
        {"<r><a>x</a<c/></r>", "[0]{}(r[0]{}(a[0]{x}))"},
        {"<r><>x</><c/></r>", "[0]{}(r[0]{}([0]{x},c[0]{}))"},
        {"<r><a>t</a><b >u</b><c/><d/ >v</d><e/>w</r>", "[0]{}(r[0]{}(a[0]{t},b[0]{u},c[0]{},d[1]{v},e[0]{}))"},
        {"<r><a>", "[0]{}(r[0]{}(a[0]{}))"},
    };
    for (const auto& [text, shape] : cases) {
        TNUXXMLDocument doc;
        LoadXML(doc, text);
        EXPECT_EQ(Shape(&doc, true), shape) << text;
    }
}

// A tree as read goes with its arena at once; each change below gives a read
// node something of its own, or moves one, and the tree must then be freed
// node by node (the sanitizer build sees what would leak or be read after
// its free). The read document goes first, then the other is saved.
TEST(V3NUXXMLTest, ChangedReadTreesFreeWhatTheirNodesHold)
{
    const std::string longName(40, 'n');
    struct TCase {
        const char* What;
        // Receives the root node s of the read document, and the second document for the cases
        // that move nodes between the two.
        std::function<void(TNUXXMLNode* s, TNUXXMLDocument& other)> Change;
        const char* Shape; // of the read document after the change
        const char* OtherSaved;
    };
    // When the root of the other document moves into the read tree, nothing is left to save there
    // but the declaration, hence the empty expected text. When c moves out, it has to bring its
    // attribute and text along.
    const TCase cases[] = {
        {"a long name", [&](TNUXXMLNode* s, TNUXXMLDocument&) { s->Nodes(0)->Name = longName; },
         "[0](s[1](nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn[1],d[0]))", "<o p=\"q\">moved</o>\r\n"},
        {"a text set", [](TNUXXMLNode* s, TNUXXMLDocument&) { s->Nodes(0)->SetText(u"a text longer than any short string"); },
         "[0](s[1](c[1],d[0]))", "<o p=\"q\">moved</o>\r\n"},
        {"a text decoded", [](TNUXXMLNode* s, TNUXXMLDocument&) { EXPECT_EQ(s->Nodes(0)->Text(), u"plain text of some length"); },
         "[0](s[1](c[1],d[0]))", "<o p=\"q\">moved</o>\r\n"},
        {"attributes made", [](TNUXXMLNode* s, TNUXXMLDocument&) { s->Attributes()->SetValue("k", u"a value longer than short"); },
         "[0](s[1](c[1],d[0]))", "<o p=\"q\">moved</o>\r\n"},
        {"an attribute added to a node without",
         [](TNUXXMLNode* s, TNUXXMLDocument&) { s->Nodes(1)->Attributes()->Add("m", u"a value longer than short"); },
         "[0](s[1](c[1],d[1]))", "<o p=\"q\">moved</o>\r\n"},
        {"a child added", [](TNUXXMLNode* s, TNUXXMLDocument&) { s->Nodes(1)->Add("e"); },
         "[0](s[1](c[1],d[0](e[0])))", "<o p=\"q\">moved</o>\r\n"},
        {"a node moved in from elsewhere", [](TNUXXMLNode* s, TNUXXMLDocument& other) { other.Nodes(0)->SetParent(s); },
         "[0](s[1](c[1],d[0],o[1]))", ""},
        {"a node moved out", [](TNUXXMLNode* s, TNUXXMLDocument& other) { s->Nodes(0)->SetParent(other.Nodes(0)); },
         "[0](s[1](d[0]))", "<o p=\"q\">moved\r\n\t<c n=\"1\">plain text of some length</c>\r\n</o>\r\n"},
        {"a node freed", [](TNUXXMLNode* s, TNUXXMLDocument&) { Free(s->Nodes(0)); }, "[0](s[1](d[0]))",
         "<o p=\"q\">moved</o>\r\n"},
        {"a subtree cleared", [](TNUXXMLNode* s, TNUXXMLDocument&) { s->Clear(); }, "[0](s[1])", "<o p=\"q\">moved</o>\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto other = std::make_unique<TNUXXMLDocument>();
        LoadXML(*other, "<o p=\"q\">moved</o>");
        auto read = std::make_unique<TNUXXMLDocument>();
        // Declared UTF-8 with ASCII texts: nothing of it decoded while it is read.
        LoadXML(*read, "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<s k=\"v\"><c n=\"1\">plain text of some length</c><d>kept</d></s>");
        c.Change(read->Nodes(0), *other);
        // Compared without texts on purpose. Decoding them would give the nodes memory of their
        // own and blur what the change alone did.
        EXPECT_EQ(Shape(read.get()), c.Shape);
        read.reset();
        // Saving after the read document has gone proves that a node moved here no longer depends
        // on it.
        EXPECT_EQ(SavedXML(*other), std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n") + c.OtherSaved);
    }
}

TEST(V3NUXXMLTest, ADerivedDocumentsNodesAreFreedOneByOne)
{
    // Static because the member functions of a local class cannot use the ordinary local variables
    // of the function around it.
    static int alive = 0;
    struct TCountedNode : TNUXXMLNode {
        TCountedNode() : TNUXXMLNode(nullptr) { ++alive; }
        ~TCountedNode() override { --alive; }
        // Overridden here as well as in the document: the document creates the root, and each node
        // creates its own children. With only one of the two, part of the tree would go uncounted.
        TNUXXMLNode* CreateChild() override { return New<TCountedNode>(); }
    };
    struct TCountedDocument : TNUXXMLDocument {
        TNUXXMLNode* CreateChild() override { return New<TCountedNode>(); }
    };
    {
        TCountedDocument doc;
        LoadXML(doc, "<a><b/><c><d/></c></a>");
        // One each for a, b, c and d.
        EXPECT_EQ(alive, 4);
        LoadXML(doc, "<a/>");
        EXPECT_EQ(alive, 1) << "a second read frees the first tree's nodes";
    }
    // The last node went with the document at the end of the block.
    EXPECT_EQ(alive, 0);
}

TEST(V3NUXXMLTest, ATreeReadAgainOrWithSeveralRootsKeepsItsValues)
{
    TNUXXMLDocument doc;
    // Needed for the second text, whose two roots would otherwise be refused on loading.
    doc.SingleRoot = false;
    LoadXML(doc, "<a x=\"1\">one</a>");
    LoadXML(doc, "<b y=\"2\">two</b><c>three</c>");
    // Two and not three, because reading again replaces the tree and does not add to it.
    ASSERT_EQ(doc.Count(), 2);
    EXPECT_EQ(doc.Nodes(0)->Name, "b");
    EXPECT_EQ(doc.Nodes(0)->Attributes()->GetValue("y"), u"2");
    // Text and attributes must come from the second source text, with nothing left pointing into
    // the first.
    EXPECT_EQ(doc.Nodes(0)->Text(), u"two");
    EXPECT_EQ(doc.Nodes(1)->Text(), u"three");
}

} // namespace
} // namespace v3
