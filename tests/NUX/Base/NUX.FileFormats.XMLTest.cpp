/*
 * Checks attribute lists, nodes and documents of the XML tree, from single typed values up to
 * whole trees. Many document tests build a source tree, save it as text and as BXML, rewind the
 * stream, read it back and run the same checks on both forms. Later ones build in a
 * TNUXXMLBuildScope, or change a tree just built or read, and then let the document go while some
 * of its nodes live on. Watchers and TCountedNode count what is freed or told; other slips in
 * ownership show when memory use is checked during the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringUtils.h"
#include "tests/support/TestFolder.h"

namespace {

using TDocument = std::unique_ptr<TNUXXMLDocument>;

TDocument NewDocument() { return TDocument(New<TNUXXMLDocument>()); }

// Dates are read and written in a fixed zone: CET, one hour east in winter.
class NUXXMLDateTimeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string at once: the pointer getenv gives may no longer hold after the
        // setenv below.
        if (const char* tz = std::getenv("TZ"))
            FOldTZ = tz;
        // In this notation the minus sign means east of Greenwich. Summer time, two hours east,
        // runs from the last Sunday of March to the last Sunday of October. The C library takes up
        // the change with tzset.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        // The optional tells a variable that was not set from one set to an empty text, so each is
        // put back as it was and later tests see the zone they started with.
        if (FOldTZ)
            setenv("TZ", FOldTZ->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    TNUXXMLAttributes FAttrs;

private:
    std::optional<std::string> FOldTZ;
};

TEST(NUXXMLAttributesTest, NamesIgnoreCaseAndTheFirstWins)
{
    TNUXXMLAttributes attrs;
    attrs.Add("Name", u"first");
    attrs.Add("NAME", u"second"); // plain adding does not check
    EXPECT_EQ(attrs.Count(), 2);
    EXPECT_EQ(attrs.GetValue("name"), u"first");
    // Changes the first match and leaves the second: the search ignores case and stops at index 0.
    attrs.SetValue("nAmE", u"changed");
    EXPECT_EQ(attrs.GetItem(0)->Value(), u"changed");
    EXPECT_EQ(attrs.GetItem(1)->Value(), u"second");
    // Removes one match. The attribute it had hidden is then the one found, which is why the next
    // lookup gives "second".
    EXPECT_TRUE(attrs.Remove("name"));
    EXPECT_EQ(attrs.GetValue("name"), u"second");
    EXPECT_TRUE(attrs.Rename("name", "other"));
    EXPECT_EQ(attrs.Last()->Name(), "other");
    EXPECT_FALSE(attrs.Remove("name"));
    // An index past the end gives null and does not raise.
    EXPECT_EQ(attrs.GetItem(5), nullptr);
    EXPECT_EQ(attrs.GetValueDef("missing", u"def"), u"def");
    UnicodeString value = u"kept";
    // The form with an out parameter tells by its result whether the name was there, and leaves
    // the variable as it was if not.
    EXPECT_FALSE(attrs.GetValue("missing", value));
    EXPECT_EQ(value, u"kept");
}

TEST(NUXXMLAttributesTest, ReadsTypedValues)
{
    TNUXXMLAttributes attrs;
    struct TCase {
        const char16_t* Text;
        bool Boolean;
        Integer Int;
        Int64 Int64Value;
    };
    // Defaults: True, -1, -1.
    const TCase cases[] = {
        {u"1", true, 1, 1},          {u"0", false, 0, 0},    {u"2", true, 2, 2},
        {u"TRUE", true, -1, -1},     {u"yes", false, -1, -1}, {u"-7", true, -7, -7},
        {u"9000000000", true, -1, 9000000000}, {u"", false, -1, -1},
    };
    for (const TCase& c : cases) {
        attrs.SetValue("v", c.Text);
        EXPECT_EQ(attrs.GetValueAsBoolean("v", true), c.Boolean) << StringToUtf8(c.Text);
        EXPECT_EQ(attrs.GetValueAsInteger("v", -1), c.Int) << StringToUtf8(c.Text);
        EXPECT_EQ(attrs.GetValueAsInt64("v", -1), c.Int64Value) << StringToUtf8(c.Text);
    }
    EXPECT_TRUE(attrs.GetValueAsBoolean("missing", true));
    EXPECT_EQ(attrs.GetValueAsInteger("missing", 5), 5);
    EXPECT_EQ(attrs.GetValueAsDouble("missing", 2.5), 2.5);

    attrs.SetValue("d", u"1.5");
    EXPECT_EQ(attrs.GetValueAsDouble("d", 0), 1.5);
    // A double differs from the whole numbers above: text that is present but unreadable raises
    // and does not fall back to the default. The comma is not taken as a decimal separator.
    attrs.SetValue("d", u"1,5");
    EXPECT_THROW(attrs.GetValueAsDouble("d", 0), EConvertError);

    // The parts are read one by one, and an unreadable or absent part becomes 0: "1,x,3" gives
    // left 1, top 0, right 3, bottom 0.
    attrs.SetValue("r", u"1,x,3");
    EXPECT_EQ(attrs.GetValueAsRect("r"), Rect(1, 0, 3, 0));
    EXPECT_EQ(attrs.GetValueAsRect("missing"), TRect{});
    attrs.SetValue("s", u"7");
    EXPECT_EQ(attrs.GetValueAsSize("s"), (TSize{7, 0}));
}

TEST(NUXXMLAttributesTest, WritesTypedValues)
{
    TNUXXMLAttributes attrs;
    attrs.SetValueAsBoolean("b", true);
    attrs.SetValueAsInteger("i", -12);
    attrs.SetValueAsInt64("l", -9000000000);
    attrs.SetValueAsDouble("d", 0.1);
    // A large value takes the exponent form, with a capital E and no plus sign or padding.
    attrs.SetValueAsDouble("e", 1e20);
    attrs.SetValueAsRect("r", Rect(1, -2, 3, 4));
    attrs.SetValueAsSize("s", TSize{5, 6});
    const std::vector<std::pair<std::string, UnicodeString>> expected = {
        {"b", u"1"}, {"i", u"-12"}, {"l", u"-9000000000"}, {"d", u"0.1"},
        {"e", u"1E20"}, {"r", u"1,-2,3,4"}, {"s", u"5,6"}};
    // Must hold before the loop, which takes expected by the same index. The pairs are listed in
    // the order of the calls above, as the list keeps that order.
    ASSERT_EQ(attrs.Count(), Integer(expected.size()));
    for (Integer i = 0; i < attrs.Count(); ++i) {
        EXPECT_EQ(attrs.GetItem(i)->Name(), expected[i].first);
        EXPECT_EQ(attrs.GetItem(i)->Value(), expected[i].second) << expected[i].first;
    }
    // Compared exactly, without a tolerance: the short text "0.1" has to read back to the same
    // double.
    EXPECT_EQ(attrs.GetValueAsDouble("d", 0), 0.1);
    EXPECT_EQ(attrs.GetValueAsRect("r"), Rect(1, -2, 3, 4));
}

TEST(NUXXMLAttributesTest, StoresVariantsWithTheirKind)
{
    TNUXXMLAttributes attrs;
    struct TCase {
        Variant Value;
        const char16_t* Text;
        const char16_t* Type;
    };
    // The kind goes into a second attribute, named as the value's with "Type" added. Small whole
    // numbers are all Int32, so a Word comes back as an equal number. 4000000000 is above the
    // 32-bit limit of 2147483647 and takes the wider kind, whose stored text is "Int34"; a reader
    // has to match that spelling.
    const TCase cases[] = {
        {Variant(Integer(-5)), u"-5", u"Int32"},  {Variant(Word(7)), u"7", u"Int32"},
        {Variant(2.5), u"2.5", u"Float"},         {Variant(u"a b"), u"a b", u"String"},
        {Variant(true), u"1", u"Bool"},           {Variant(Int64(1) << 40), u"1099511627776", u"Int34"},
        {Variant(Cardinal(4000000000u)), u"4000000000", u"Int34"},
    };
    for (const TCase& c : cases) {
        attrs.SetValueAsVariant("v", c.Value);
        EXPECT_EQ(attrs.GetValue("v"), c.Text);
        EXPECT_EQ(attrs.GetValue("vType"), c.Type);
        Variant back = attrs.GetValueAsVariant("v");
        EXPECT_TRUE(back == c.Value) << StringToUtf8(c.Text);
    }
    // Null is stored by absence: both the value and its kind are removed, and reading the name
    // then gives Null again.
    attrs.SetValueAsVariant("v", Null());
    EXPECT_FALSE(attrs.Contains("v"));
    EXPECT_FALSE(attrs.Contains("vType"));
    EXPECT_TRUE(attrs.GetValueAsVariant("v").IsNull());
    attrs.SetValue("w", u"1");
    // With a kind it does not know, the read gives Null even though the value itself is there.
    attrs.SetValue("wType", u"Other");
    EXPECT_TRUE(attrs.GetValueAsVariant("w").IsNull());

    try {
        // Refused for its type and not its size: the value 1 would fit any of the kinds above.
        attrs.SetValueAsVariant("u", Variant(UInt64(1)));
        FAIL() << "an unsigned 64-bit value was stored";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"TNUXXMLAttributes");
    }
}

TEST(NUXXMLAttributesTest, AssignsMergesAndCompares)
{
    TNUXXMLAttributes a, b;
    a.Add("x", u"1");
    a.Add("y", u"2");
    b.Assign(&a);
    EXPECT_TRUE(a.Equals(&b));
    b.SetValue("y", u"3");
    EXPECT_FALSE(a.Equals(&b));
    // Finds the attribute named "y" and gives it back the value a has, so the two lists are equal
    // again after the change above.
    b.SetValue("Y", u"2");
    EXPECT_TRUE(a.Equals(&b)) << "names ignore case";
    b.Add("z", u"4");
    EXPECT_FALSE(a.Equals(&b));

    TNUXXMLAttributes merged;
    merged.Add("y", u"own");
    // Merging adds what is absent and overwrites nothing: y stays "own", x and z join, which makes
    // three.
    merged.MergeWith(&b);
    EXPECT_EQ(merged.Count(), 3);
    EXPECT_EQ(merged.GetValue("y"), u"own");
    EXPECT_EQ(merged.GetValue("z"), u"4");
}

TEST_F(NUXXMLDateTimeTest, ReadsDatesAsLocalTime)
{
    struct TCase {
        const char16_t* Text;
        TDateTime Local;
    };
    // The first text is 01:04:05.5 in UTC and so 02:04:05.5 in CET. The second lies an hour behind
    // UTC, giving 04:04:05 there and 05:04:05 here, with .1234 cut to 123 ms. In July the zone is
    // two hours ahead. A text without a zone is taken as local time, and .9996 rounds up to a full
    // second, which carries into the next day.
    const TCase cases[] = {
        {u"2020-01-02T03:04:05.5+02:00", EncodeDateTime(2020, 1, 2, 2, 4, 5, 500)},
        {u"2020-01-02T03:04:05.1234-01", EncodeDateTime(2020, 1, 2, 5, 4, 5, 123)},
        {u"2020-01-02T03:04:05Z", EncodeDateTime(2020, 1, 2, 4, 4, 5, 0)},
        {u"2020-07-02T03:04:05.000Z", EncodeDateTime(2020, 7, 2, 5, 4, 5, 0)},
        {u"2020-01-02", EncodeDate(2020, 1, 2)},
        {u"2020-01-02T23:59:59.9996", EncodeDateTime(2020, 1, 3, 0, 0, 0, 0)},
    };
    for (const TCase& c : cases) {
        FAttrs.SetValue("t", c.Text);
        // Compared in milliseconds, as a TDateTime is a floating-point count of days and two ways
        // to the same moment may differ in the last bits.
        EXPECT_EQ(MilliSecondsBetween(FAttrs.GetValueAsDateTime("t", 0), c.Local), 0) << StringToUtf8(c.Text);
    }
    EXPECT_EQ(FAttrs.GetValueAsDateTime("missing", 7), 7);
}

TEST_F(NUXXMLDateTimeTest, RejectsMalformedDates)
{
    FAttrs.SetValue("t", u"2020/01/02");
    try {
        FAttrs.GetValueAsDateTime("t", 0);
        FAIL();
    } catch (const ENUXXMLUnexpectedToken& e) {
        // The message is compared word for word, with its spelling as it stands; it names the
        // character met and the whole text.
        EXPECT_EQ(e.Message(), u"Unexpected token was founded (\"/\" in \"2020/01/02\")");
    }
    // A text that ends too early reports its end as the character #0.
    FAttrs.SetValue("t", u"2020-01");
    try {
        FAttrs.GetValueAsDateTime("t", 0);
        FAIL();
    } catch (const ENUXXMLUnexpectedToken& e) {
        EXPECT_EQ(e.Message(), u"Unexpected token was founded (\"#0\" in \"2020-01\")");
    }
    // Each starts well and goes wrong later: a letter after the date, a time without seconds, and
    // an offset after the Z that already closed the zone.
    for (const char16_t* text : {u"2020-01-02x", u"2020-01-02T03:04", u"2020-01-02Z+1"}) {
        FAttrs.SetValue("t", text);
        EXPECT_THROW(FAttrs.GetValueAsDateTime("t", 0), ENUXXMLUnexpectedToken) << StringToUtf8(text);
    }
    // These have the right form but values no date can take, so the error is one of conversion and
    // not of an unexpected character. A caller that handles malformed dates has to expect both
    // classes.
    for (const char16_t* text : {u"2020-02-30", u"2020-01-02T24:00:00", u"99999-01-01"}) {
        FAttrs.SetValue("t", text);
        EXPECT_THROW(FAttrs.GetValueAsDateTime("t", 0), EConvertError) << StringToUtf8(text);
    }
}

TEST_F(NUXXMLDateTimeTest, WritesDatesInUTC)
{
    // In winter one hour is taken off, so 04:05 becomes 03:05. In summer it is two: 00:30 on the
    // first of August becomes 22:30 on the last of July, which moves the day and the month.
    const TDateTime winter = EncodeDateTime(2021, 2, 3, 4, 5, 6, 789);
    FAttrs.SetValueAsDateTime("t", winter);
    EXPECT_EQ(FAttrs.GetValue("t"), u"2021-02-03T03:05:06.789Z");
    EXPECT_EQ(MilliSecondsBetween(FAttrs.GetValueAsDateTime("t", 0), winter), 0);
    const TDateTime summer = EncodeDateTime(1999, 8, 1, 0, 30, 0, 1);
    FAttrs.SetValueAsDateTime("t", summer);
    EXPECT_EQ(FAttrs.GetValue("t"), u"1999-07-31T22:30:00.001Z");
    EXPECT_EQ(MilliSecondsBetween(FAttrs.GetValueAsDateTime("t", 0), summer), 0);
}

TEST(NUXXMLNodeTest, ValueSetterKeepsXmlSpace)
{
    TNUXXMLNode node;
    // The leading space would be lost on reading without the xml:space mark, so setting the value
    // adds the mark itself.
    node.SetNodeValue(u" x");
    EXPECT_EQ(node.Attributes()->GetValue("xml:space"), u"preserve");
    // This value needs the mark as well, and the count of 1 shows that the present attribute is
    // used again and not added twice.
    node.SetNodeValue(u"a\nb");
    EXPECT_EQ(node.Attributes()->Count(), 1);
    // A value that needs no mark takes it away again, so the attribute follows the latest value.
    node.SetNodeValue(u"abc");
    EXPECT_FALSE(node.Attributes()->Contains("xml:space"));
    node.SetNodeValueAsInteger(42);
    EXPECT_EQ(node.NodeValue(), u"42");
    EXPECT_EQ(node.NodeValueAsInteger(), 42);
    // A value that is a number just in part counts as unreadable and gives 0, not 4.
    node.SetNodeValue(u"4x");
    EXPECT_EQ(node.NodeValueAsInteger(), 0);

    // Spaces or tabs at either end, line breaks anywhere and control characters need the mark.
    // "\x01" and "a" are two literals because a hex escape takes in every hex digit that follows:
    // written as one, "\x01a" would be the single character 0x1A.
    for (const char16_t* text : {u" a", u"a\t", u"a\rb", u"\n", u"\x01" u"a", u"a\x1f"})
        EXPECT_TRUE(TNUXXMLHelper::IsPreserveSpacesNeeded(text)) << StringToUtf8(text);
    // A space or a tab between other characters needs no mark, and neither does an empty value.
    for (const char16_t* text : {u"", u"a b", u"a\tb"})
        EXPECT_FALSE(TNUXXMLHelper::IsPreserveSpacesNeeded(text)) << StringToUtf8(text);
}

TEST(NUXXMLNodeTest, FindsAndCreatesByPath)
{
    TNUXXMLNode root;
    // A search without creating gives null and leaves the tree as it was, which the count of 0
    // confirms.
    EXPECT_EQ(root.FindNode({"A", "B"}, false), nullptr);
    EXPECT_EQ(root.Count(), 0);
    // Makes each absent step of the path and returns the node of the last one, B below a new A.
    TNUXXMLNode* b = root.FindNode({"A", "B"}, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->NodeName(), "B");
    EXPECT_EQ(b->Parent()->NodeName(), "A");
    EXPECT_EQ(b->Parent()->Parent(), &root);
    EXPECT_EQ(root.FindNode({"a", "b"}, false), b) << "names ignore case";
    EXPECT_EQ(root.FindNode({"A", "B"}, true), b) << "nothing created twice";
    EXPECT_EQ(root.Count(), 1);
    // An empty path names no node, so even with creating allowed the result is null and not the
    // root.
    EXPECT_EQ(root.FindNode({}, true), nullptr);

    b->SetNodeValue(u"12");
    EXPECT_EQ(root.Nodes(0)->NodeValueByName("b"), u"12");
    EXPECT_EQ(root.Nodes(0)->NodeValueByNameAsInteger("B"), 12);
    // An absent child reads as an empty text, so this lookup alone cannot tell it from a child
    // with an empty value.
    EXPECT_EQ(root.Nodes(0)->NodeValueByName("c"), u"");
    EXPECT_EQ(root.Nodes(1), nullptr);
    EXPECT_EQ(root.Nodes(-1), nullptr);
}

TEST(NUXXMLNodeTest, MovesBetweenParents)
{
    TNUXXMLNode root;
    TNUXXMLNode* a = root.Add("a");
    TNUXXMLNode* b = root.Add("b");
    TNUXXMLNode* c = root.Add("c");
    TNUXXMLNode* a1 = a->Add("a1");
    EXPECT_EQ(c->Index(), 2);
    // The order becomes c, a, b: the others move up by one, which gives a the index 1.
    c->SetIndex(0);
    EXPECT_EQ(root.Nodes(0), c);
    EXPECT_EQ(a->Index(), 1);

    a->SetParent(a1); // into its own descendant: nothing happens
    a->SetParent(a);
    EXPECT_EQ(a->Parent(), &root);
    // The move takes b out of the root's list, leaving c and a there, and puts it into that of a1.
    b->SetParent(a1);
    EXPECT_EQ(b->Parent(), a1);
    EXPECT_EQ(root.Count(), 2);
    EXPECT_EQ(a1->Nodes(0), b);

    b->SetParent(nullptr);
    EXPECT_EQ(a1->Count(), 0);
    EXPECT_EQ(b->Index(), -1);
    Free(b); // detached nodes belong to the caller

    // Unlike b, this node still has its parent. Freeing it takes it out of the parent's list, so
    // the root holds no pointer to a node that is gone.
    Free(c); // a freed child leaves its parent
    EXPECT_EQ(root.Count(), 1);
    EXPECT_EQ(root.Nodes(0), a);
    EXPECT_FALSE(root.Empty());
    root.Clear();
    EXPECT_TRUE(root.Empty());
}

TEST(NUXXMLNodeTest, AssignCopiesAndEqualsCompares)
{
    TNUXXMLNode source;
    source.SetNodeName("s");
    source.Attributes()->Add("k", u"v");
    TNUXXMLNode* child = source.Add("child");
    child->SetNodeValue(u" text");
    child->Add("leaf");

    TNUXXMLNode copy;
    // Is to be gone after Assign, which replaces the children and does not add to them.
    copy.Add("old");
    copy.Assign(&source);
    EXPECT_TRUE(copy.Equals(&source));
    EXPECT_TRUE(source.Equals(&copy));
    // The value " text" gave the source child this attribute, and the copy needs it as well to be
    // equal.
    EXPECT_EQ(copy.FindNode("child")->Attributes()->GetValue("xml:space"), u"preserve");
    // The children are copied as new nodes, so changing or freeing one tree leaves the other
    // alone.
    EXPECT_NE(copy.Nodes(0), child);

    // Equality takes the case of a node name into account, although FindNode ignores it and
    // attribute lists compare their names without it.
    copy.Nodes(0)->Nodes(0)->SetNodeName("LEAF");
    EXPECT_FALSE(copy.Equals(&source)) << "node names are case-sensitive";
    copy.Nodes(0)->Nodes(0)->SetNodeName("leaf");
    copy.Nodes(0)->Add("extra");
    EXPECT_FALSE(copy.Equals(&source));

    TNUXXMLDocument document;
    EXPECT_FALSE(document.Equals(&copy)) << "classes must match";
}

TEST(NUXXMLNodeTest, EnumeratesSearchesAndSorts)
{
    TNUXXMLNode root;
    for (const char* name : {"c", "a", "b"})
        root.Add(name)->Add(std::string(name) + "1");

    std::string seen;
    // Visits the direct children in order, without going below them. EAbort ends the visit
    // quietly, so b is not reached and the text is "ca"; another exception, as in the call after
    // this, passes on to the caller.
    root.Enum([&](TNUXXMLNode* node) {
        seen += node->NodeName();
        if (node->NodeName() == "a")
            throw EAbort(u"");
    });
    EXPECT_EQ(seen, "ca");
    EXPECT_THROW(root.Enum([](TNUXXMLNode*) { throw EConvertError(u"x"); }), EConvertError);
    seen.clear();
    // With a path the visit is of the children of the node found, not of that node: b itself is
    // not seen, but its child b1 is.
    root.Enum({"b"}, [&](TNUXXMLNode* node) { seen += node->NodeName(); });
    EXPECT_EQ(seen, "b1");

    TNUXXMLNode* found = nullptr;
    auto isA1 = [](TNUXXMLNode* node) { return node->NodeName() == "a1"; };
    // The last argument decides how deep the search goes. Without it just the direct children are
    // tried, and a1 lies one level lower; the variable stays null when nothing is found.
    EXPECT_FALSE(root.FindNodeByData(found, isA1, false));
    EXPECT_EQ(found, nullptr);
    ASSERT_TRUE(root.FindNodeByData(found, isA1, true));
    EXPECT_EQ(found->Parent()->NodeName(), "a");

    // The function returns a negative number, zero or a positive one, as a string's compare does.
    root.Sort([](TNUXXMLNode* x, TNUXXMLNode* y) { return x->NodeName().compare(y->NodeName()); });
    EXPECT_EQ(root.Nodes(0)->NodeName() + root.Nodes(1)->NodeName() + root.Nodes(2)->NodeName(), "abc");
}

TEST(NUXXMLDocumentTest, HoldsOneRootWhileValidating)
{
    TNUXXMLDocument document;
    EXPECT_EQ(document.Encoding(), TNUXXMLEncoding(mxeUTF8, 0));
    document.Add("a");
    try {
        document.Add("b");
        FAIL();
    } catch (const ENUXXMLDocument& e) {
        EXPECT_EQ(e.Message(), u"Only one Root available");
    }
    document.SetValidation(false);
    document.Add("b");
    // The count is 2 and not 3, so the Add that raised above left no node behind.
    EXPECT_EQ(document.Count(), 2);
    EXPECT_EQ(document.Nodes(0)->ClassType(), TNUXXMLNode::StaticClass());
}

TEST(NUXXMLDocumentTest, LoadsNothingFromShortOrMissingInput)
{
    TDocument document = NewDocument();
    document->Add("old");
    // A complete element, but at four bytes too short an input to be read. The load still empties
    // the document, so the old node is gone.
    TBytesStream four(TBytes{'<', 'a', '/', '>'});
    document->LoadFromStream(&four);
    EXPECT_EQ(document->Count(), 0);

    document->Add("old");
    // A file that does not exist leaves an empty document and raises nothing, so a caller has to
    // look at the count. An absent resource does raise.
    document->LoadFromFile(u"/nonexistent/folder/file.xml");
    EXPECT_EQ(document->Count(), 0);
    EXPECT_THROW(document->LoadFromResource(HInstance, u"NO-SUCH-XML", RT_RCDATA), EResNotFound);
}

TEST(NUXXMLDocumentTest, LoadedNodesOutliveTheirDocument)
{
    TNUXXMLDocument source;
    TNUXXMLNode* root = source.Add("r");
    root->Attributes()->Add("long-name-of-an-attribute", u"a value longer than a short string");
    root->Add("c")->SetNodeValue(u"text");
    for (TNUXXMLDocumentFormat format : {xdfText, xdfBinary}) {
        TMemoryStream stream;
        source.SaveToStream(&stream, format);
        // Saving leaves the position at the end, and the constructor reads from where the stream
        // stands.
        stream.SetPosition(0);
        auto document = std::make_unique<TNUXXMLDocument>(&stream);
        TNUXXMLNode* node = document->Nodes(0);
        // Takes the root out of the document, which leaves it to this test to free. The document
        // holds no node after that.
        node->SetParent(nullptr);
        TNUXXMLNode* other = document->Nodes(0);
        EXPECT_EQ(other, nullptr);
        document.reset();
        EXPECT_TRUE(node->Equals(root)) << format;
        // The node has to be able to grow and change after the document that read it is gone, not
        // just be read.
        node->Add("later")->Attributes()->Add("k", u"v");
        node->Nodes(0)->SetNodeValue(u"changed");
        // Freed on another thread than the one that read it.
        std::thread([node] { Free(node); }).join();
    }
}

// A read shares one string of a name among its nodes and attributes.
// Read nodes share their names within the read, built ones among all
// documents of every thread.
TEST(NUXXMLDocumentTest, SharedNamesChangeOneAtATime)
{
    // Gives three children of one name, each with an attribute of one name and the values 0 to 2,
    // so the same two names are used three times.
    auto build = [](TNUXXMLDocument& document) {
        TNUXXMLNode* root = document.Add("r");
        for (Integer i = 0; i < 3; ++i)
            root->Add("item")->Attributes()->Add("name", IntToStr(i));
    };
    // Renames the middle node and its attribute, and empties the name of the last node's
    // attribute. If a rename wrote into the shared string, node 0 would change with them; each
    // object has to get a name of its own.
    auto renameAndCheck = [](TNUXXMLNode* tree, const char* what) {
        ASSERT_EQ(tree->Count(), 3) << what;
        tree->Nodes(1)->SetNodeName("renamed");
        tree->Nodes(1)->Attributes()->Rename("name", "other");
        tree->Nodes(2)->Attributes()->Items(0)->SetName("");
        EXPECT_EQ(tree->Nodes(0)->NodeName(), "item") << what;
        EXPECT_EQ(tree->Nodes(1)->NodeName(), "renamed") << what;
        EXPECT_EQ(tree->Nodes(2)->NodeName(), "item") << what;
        EXPECT_EQ(tree->Nodes(0)->Attributes()->GetValue("name"), u"0") << what;
        EXPECT_EQ(tree->Nodes(1)->Attributes()->GetValue("other"), u"1") << what;
        EXPECT_FALSE(tree->Nodes(1)->Attributes()->Contains("name")) << what;
        EXPECT_EQ(tree->Nodes(2)->Attributes()->Items(0)->Name(), "") << what;
    };
    TNUXXMLDocument source;
    build(source);
    for (TNUXXMLDocumentFormat format : {xdfText, xdfBinary}) {
        TMemoryStream stream;
        source.SaveToStream(&stream, format);
        stream.SetPosition(0);
        TNUXXMLDocument document(&stream);
        renameAndCheck(document.Nodes(0), format == xdfText ? "text" : "BXML");
    }
    TNUXXMLDocument other;
    // Built on another thread with the same names as source, so the two trees may share them. The
    // join comes first, as the renames have to follow a finished tree.
    std::thread([&] { build(other); }).join();
    renameAndCheck(other.Nodes(0), "built on another thread");
    // The renames in the other tree must not have reached this one. After that it goes through the
    // same renames itself, which is why this check stands before them.
    TNUXXMLNode* kept = source.Nodes(0);
    for (Integer i = 0; i < 3; ++i) {
        EXPECT_EQ(kept->Nodes(i)->NodeName(), "item") << "the tree built first";
        EXPECT_EQ(kept->Nodes(i)->Attributes()->Items(0)->Name(), "name") << "the tree built first";
    }
    renameAndCheck(kept, "built");
}

// Names looked up once name nodes and attributes as their texts do: shared
// ones, and those too long to share or empty, in a build scope and out of
// one; renaming one object afterwards leaves the others.
TEST(NUXXMLDocumentTest, NamesLookedUpOnceNameAsTheirTexts)
{
    // Three sorts of text: a short name, one of 40 characters and an empty one.
    const std::string longName(40, 'l');
    for (std::string_view text : {std::string_view("item"), std::string_view(longName), std::string_view()}) {
        const TNUXXMLName name(text);
        EXPECT_EQ(name.Text(), text);
        for (bool scoped : {false, true}) {
            // The same tree twice, once from plain texts and once from the looked-up name.
            // Comparing the two shows that both ways of naming give equal results.
            TNUXXMLDocument byText, byName;
            for (TNUXXMLDocument* document : {&byText, &byName}) {
                TNUXXMLNode* root = document->Add("r");
                // Opened after the root is made, so just the children are built in the scope. It
                // closes at the end of each turn, before the trees are compared and renamed.
                std::optional<TNUXXMLBuildScope> scope;
                if (scoped)
                    scope.emplace(root);
                for (Integer i = 0; i < 3; ++i) {
                    TNUXXMLNode* child = document == &byName ? root->Add(name) : root->Add(text);
                    if (document == &byName)
                        child->Attributes()->Add(name, IntToStr(i));
                    else
                        child->Attributes()->Add(text, IntToStr(i));
                }
            }
            const std::string what = std::string(text.substr(0, 8)) + (scoped ? " in a scope" : "");
            EXPECT_TRUE(byName.Equals(&byText)) << what;
            TNUXXMLNode* tree = byName.Nodes(0);
            tree->Nodes(1)->SetNodeName("renamed");
            tree->Nodes(1)->Attributes()->Items(0)->SetName("other");
            for (Integer i : {0, 2}) {
                EXPECT_EQ(tree->Nodes(i)->NodeName(), text) << what;
                EXPECT_EQ(tree->Nodes(i)->Attributes()->Items(0)->Name(), text) << what;
            }
            EXPECT_EQ(tree->Nodes(1)->NodeName(), "renamed") << what;
            EXPECT_EQ(tree->Nodes(1)->Attributes()->Items(0)->Name(), "other") << what;
        }
    }
    TNUXXMLDocument document;
    const TNUXXMLName root("root");
    document.Add(root);
    // Adding by a looked-up name goes through the same check for a single root as adding by text,
    // and leaves nothing behind when it raises.
    EXPECT_THROW(document.Add(root), ENUXXMLDocument);
    EXPECT_EQ(document.Count(), 1);
}

// The readers keep the last names of each level and attribute place: names
// of one length that differ in one byte, alternating there, each read back
// as written, short ones and long ones alike.
TEST(NUXXMLDocumentTest, AlikeNamesOfEveryLengthReadBackAsWritten)
{
    for (size_t length = 1; length <= 40; ++length) {
        std::vector<std::string> names;
        // The differing byte is put first, in the middle and last. At length 1 the three names are
        // all "x", and at length 2 the last two are alike, so very short lengths also test
        // repeated attribute names.
        for (size_t at : {size_t(0), length / 2, length - 1}) {
            std::string name(length, 'n');
            name[at] = 'x';
            names.push_back(name);
        }
        TNUXXMLDocument source;
        TNUXXMLNode* root = source.Add("r");
        for (Integer i = 0; i < 12; ++i) {
            // Both the node's name and the name at each attribute place move on by one from node
            // to node: node 0 has names 0, 1, 2 and node 1 has 1, 2, 0. A name kept from the node
            // before is therefore a near match, but a wrong one when the three differ.
            TNUXXMLNode* child = root->Add(names[size_t(i) % names.size()]);
            for (size_t k = 0; k < names.size(); ++k)
                child->Attributes()->Add(names[(size_t(i) + k) % names.size()], IntToStr(Integer(k)));
        }
        for (TNUXXMLDocumentFormat format : {xdfText, xdfBinary}) {
            TMemoryStream stream;
            source.SaveToStream(&stream, format);
            stream.SetPosition(0);
            TNUXXMLDocument document(&stream);
            TNUXXMLNode* read = document.Nodes(0);
            ASSERT_EQ(read->Count(), 12) << length;
            for (Integer i = 0; i < 12; ++i) {
                TNUXXMLNode* child = read->Nodes(i);
                EXPECT_EQ(child->NodeName(), names[size_t(i) % names.size()]) << length << " " << i;
                ASSERT_EQ(child->Attributes()->Count(), Integer(names.size())) << length << " " << i;
                // Checked by position: with repeated names a lookup would give just the first.
                for (size_t k = 0; k < names.size(); ++k)
                    EXPECT_EQ(child->Attributes()->Items(Integer(k))->Name(), names[(size_t(i) + k) % names.size()])
                        << length << " " << i << " " << k;
            }
        }
    }
}

// A tree built in a scope is made in blocks of its document's own, which
// stay as long as any object made from them; built again and again, the
// document starts new blocks once most of its old ones' objects are gone.
// A value built in a scope waits as its units in the document's arena: it
// reads, compares, changes and writes as one built outside a scope, on any
// thread, and a watched list still hears of each attribute that joins.
TEST(NUXXMLDocumentTest, ValuesBuiltInAScopeReadAsTheyWereSet)
{
    // An empty value, short ones, one of 300 characters, one with a surrogate pair and the
    // characters that markup has to escape, and one whose spaces need the xml:space mark when it
    // is a node's value.
    const std::vector<UnicodeString> values = {u"", u"1", u"text 1234", UnicodeString(300, u'v'),
                                               u"\U0001F600 \u00E9 <&\"'>", u" spaced "};
    struct TTextWatcher {
        Integer Added = 0;
        void Changed(TObject*, TNUXXMLAttribute* const&, TListNotification action) { Added += action == lnAdded; }
    } watcher;
    // A node made with its attributes holds what one made and then given
    // each holds.
    auto build = [&](TNUXXMLDocument& document, bool scoped, bool together = false) {
        // The root is made before the scope opens. With together set, a node and its two
        // attributes are made in one call, otherwise in three.
        TNUXXMLNode* root = document.Add("r");
        std::optional<TNUXXMLBuildScope> scope;
        if (scoped)
            scope.emplace(root);
        const TNUXXMLName p("p"), name("value"), second("second");
        for (const UnicodeString& value : values)
            if (together)
                root->Add(p, {{name, value}, {second, values[2]}});
            else {
                TNUXXMLNode* node = root->Add("p");
                node->Attributes()->Add(name, value);
                node->Attributes()->Add(second, values[2]);
            }
        TNUXXMLNode* watched = root->Add("w");
        // Set before the attributes join, so the watcher hears of both, one added by a looked-up
        // name and one by text.
        watched->Attributes()->SetOnNotify(TNUXXMLAttributes::TItemNotifyEvent(&watcher, &TTextWatcher::Changed));
        watched->Attributes()->Add(TNUXXMLName("a"), values[2]);
        watched->Attributes()->Add("b", values[3]);
    };
    auto text = [](TNUXXMLDocument& document, TNUXXMLDocumentFormat format) {
        TMemoryStream stream;
        document.SaveToStream(&stream, format);
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    };
    TNUXXMLDocument plain, built, together, looseTogether;
    build(plain, false);
    build(built, true);
    build(together, true, true);
    build(looseTogether, false, true);
    // Two attributes join the watched list in each of the four builds.
    EXPECT_EQ(watcher.Added, 8);
    // The tree built plainly, outside a scope, is the measure. The saved bytes have to match it
    // exactly in both forms, however the other tree was made.
    for (TNUXXMLDocumentFormat format : {xdfText, xdfBinary})
        for (TNUXXMLDocument* document : {&built, &together, &looseTogether})
            EXPECT_EQ(text(*document, format), text(plain, format)) << format;
    EXPECT_TRUE(together.Equals(&plain));
    TNUXXMLNode* root = built.Nodes(0);
    for (size_t i = 0; i < values.size(); ++i) {
        const TNUXXMLAttribute* attr = root->Nodes(Integer(i))->Attributes()->Items(0);
        EXPECT_EQ(attr->ValueView(), values[i]) << i;
        UnicodeString upper = values[i];
        // Changes just the letters a to z, so the accented letter and the surrogate pair stay as
        // they are and the text still equals the value when case is ignored.
        for (char16_t& c : upper)
            c = c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
        EXPECT_TRUE(attr->ValueSameText(upper)) << i;
    }
    // Made into strings on another thread, then on this one: the same string.
    const UnicodeString* made = nullptr;
    // Keeps the address of the string and not a copy. The same address on this thread afterwards
    // shows that the value was made into a string once and then kept.
    std::thread([&] { made = &root->Nodes(3)->Attributes()->Items(0)->Value(); }).join();
    EXPECT_EQ(&root->Nodes(3)->Attributes()->Items(0)->Value(), made);
    EXPECT_EQ(*made, values[3]);
    EXPECT_TRUE(built.Equals(&plain));
    // Changed, longer, shorter and empty, in a scope and out of one, and
    // more attributes than there was room for.
    for (TNUXXMLDocument* document : {&plain, &built, &together}) {
        TNUXXMLNode* r = document->Nodes(0);
        TNUXXMLBuildScope scope(r);
        r->Nodes(1)->Attributes()->Items(0)->SetValue(values[3]);
        r->Nodes(3)->Attributes()->Items(0)->SetValue(u"short");
        r->Nodes(4)->Attributes()->Items(0)->SetValue(u"");
        for (const UnicodeString& value : values)
            r->Nodes(5)->Attributes()->Add("more", value);
    }
    for (TNUXXMLDocumentFormat format : {xdfText, xdfBinary})
        for (TNUXXMLDocument* document : {&built, &together})
            EXPECT_EQ(text(*document, format), text(plain, format)) << format;
    // Two attributes from the build and one "more" for each of the six values, eight in all.
    // Adding does not look for a name already there.
    EXPECT_EQ(together.Nodes(0)->Nodes(5)->Attributes()->Count(), 2 + Integer(values.size()));
    EXPECT_EQ(root->Nodes(1)->Attributes()->Items(0)->Value(), values[3]);
    EXPECT_EQ(root->Nodes(3)->Attributes()->Items(0)->ValueView(), u"short");
    EXPECT_TRUE(root->Nodes(4)->Attributes()->Items(0)->ValueView().empty());
}

TEST(NUXXMLDocumentTest, TreesBuiltInAScopeLiveAsLongAsTheirObjects)
{
    const UnicodeString longValue(40, u'v');
    auto build = [&](TNUXXMLNode* root) {
        for (Integer i = 0; i < 3; ++i) {
            TNUXXMLNode* item = root->Add("item");
            item->Attributes()->Add("name", IntToStr(i));
            item->Attributes()->Add("value", longValue + IntToStr(i));
            item->Add("child")->SetNodeValue(longValue);
        }
    };
    // Copies the node into a document of its own and saves that, so trees of different documents,
    // or of none, can be compared by their bytes.
    auto text = [](TNUXXMLNode* node) {
        TNUXXMLDocument copy;
        copy.Add("r")->Assign(node);
        TMemoryStream stream;
        copy.SaveToStream(&stream);
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    };
    TNUXXMLDocument plain;
    build(plain.Add("r"));
    auto document = std::make_unique<TNUXXMLDocument>();
    TNUXXMLNode* root = document->Add("r");
    TNUXXMLDocument reader, adopter;
    {
        TNUXXMLBuildScope scope(root);
        build(root);
        EXPECT_EQ(text(root), text(plain.Nodes(0)));
        // A read within the scope reads as ever.
        reader.LoadFromString(text(root));
    }
    EXPECT_EQ(text(reader.Nodes(0)), text(plain.Nodes(0)));
    // Three fates for the three items: the middle one is detached and kept by the test, the first
    // moves to another document, and the last goes with its own. Memory that the items share has
    // to outlast the document for the first two.
    TNUXXMLNode* kept = root->Nodes(1);
    kept->SetParent(nullptr);
    root->Nodes(0)->SetParent(adopter.Add("r"));
    document.reset();
    EXPECT_EQ(kept->Attributes()->GetValue("value"), longValue + u"1");
    // The kept node is not just read but changed and given a child, after the document it was
    // built in is gone.
    kept->Attributes()->Items(1)->SetValue(u"changed");
    kept->Add("later")->SetNodeValue(longValue);
    std::thread([kept] { Free(kept); }).join();
    EXPECT_EQ(adopter.Nodes(0)->Nodes(0)->Attributes()->GetValue("name"), u"0");

    // Nothing changes outside a document, or on a thread that did not build
    // in the document first.
    TNUXXMLNode loose;
    loose.SetNodeName("r");
    {
        TNUXXMLBuildScope scope(&loose);
        build(&loose);
    }
    EXPECT_EQ(text(&loose), text(plain.Nodes(0)));
    TNUXXMLDocument shared;
    {
        TNUXXMLBuildScope scope(shared.Add("r"));
        // Makes this thread the first to build in the document. The scope on the other thread
        // below must still give an equal tree.
        shared.Nodes(0)->Add("first");
    }
    std::thread([&] {
        TNUXXMLBuildScope scope(shared.Nodes(0));
        build(shared.Nodes(0)->Add("r"));
    }).join();
    // The new tree is the second child, after "first".
    EXPECT_EQ(text(shared.Nodes(0)->Nodes(1)), text(plain.Nodes(0)));

    // Built over and over, one node at a time.
    TNUXXMLDocument edited;
    TNUXXMLNode* list = edited.Add("r");
    // At most three items exist at once, as the oldest is freed when a third has joined. The list
    // therefore stays small over 20000 turns while memory is taken and given back in each, and
    // items 19998 and 19999 are left.
    for (Integer i = 0; i < 20000; ++i) {
        TNUXXMLBuildScope scope(list);
        list->Add("item")->Attributes()->Add("value", longValue + IntToStr(i));
        if (list->Count() > 2)
            Free(list->Nodes(0));
    }
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Nodes(0)->Attributes()->GetValue("value"), longValue + u"19998");
    EXPECT_EQ(list->Nodes(1)->Attributes()->GetValue("value"), longValue + u"19999");
}

// A builder's own nodes between its scopes (an object's node, the list that
// holds them) come from the document's arena, and live as long as any.
TEST(NUXXMLDocumentTest, NodesAddedBetweenScopesComeFromTheDocumentsArena)
{
    const UnicodeString longValue(40, u'v');
    auto document = std::make_unique<TNUXXMLDocument>();
    TNUXXMLNode* root = document->Add("r");
    EXPECT_EQ(detail::XMLArenaOf(root), nullptr) << "no arena before the first scope";
    {
        TNUXXMLBuildScope scope(root);
        root->Add("first");
    }
    // Read from a node made inside the scope. The pointer is the mark the later nodes are compared
    // with.
    detail::TXMLArena* arena = detail::XMLArenaOf(root->Nodes(0));
    ASSERT_NE(arena, nullptr);
    // No scope is open here, and yet the node comes from the same arena.
    TNUXXMLNode* item = root->Add("item");
    EXPECT_EQ(detail::XMLArenaOf(item), arena);
    item->Attributes()->Add("value", longValue);
    item->Add("child")->SetNodeValue(longValue);
    {
        TNUXXMLBuildScope scope(item);
        item->Add("inner")->Attributes()->Add("name", u"1");
    }
    EXPECT_EQ(detail::XMLArenaOf(item->Nodes(1)), arena);

    // Another thread, a document never built in a scope and a node outside
    // a document make from the heap as ever.
    TNUXXMLNode* other = nullptr;
    // Joined before its result is used, so the two threads do not work on the document at the same
    // time.
    std::thread([&] { other = root->Add("other"); }).join();
    EXPECT_EQ(detail::XMLArenaOf(other), nullptr);
    TNUXXMLDocument plain;
    EXPECT_EQ(detail::XMLArenaOf(plain.Add("r")->Add("x")), nullptr);
    TNUXXMLNode loose;
    EXPECT_EQ(detail::XMLArenaOf(loose.Add("x")), nullptr);

    // A node kept past its document holds its arena.
    item->SetParent(nullptr);
    document.reset();
    EXPECT_EQ(item->Attributes()->GetValue("value"), longValue);
    EXPECT_EQ(item->Nodes(0)->NodeValue(), longValue);
    item->Add("later")->SetNodeValue(longValue);
    std::thread([item] { Free(item); }).join();

    // Leaves of a read and of a build in one list each go back to their own
    // arena.
    TNUXXMLDocument mixed;
    mixed.LoadFromString("<r><a n=\"1\"/><a/><a/></r>");
    TNUXXMLNode* r = mixed.Nodes(0);
    {
        // Adds two built nodes to a list that was filled by a read, so one list holds nodes of two
        // arenas.
        TNUXXMLBuildScope scope(r);
        const TNUXXMLName b("b"), n("n");
        for (Integer i = 0; i < 2; ++i)
            r->Add(b, {{n, longValue}});
    }
    // Mixes the two sorts. From a a a b b the first move gives a b a a b and the second a b a b a,
    // so nodes next to each other differ in arena and index 3 is a built one.
    r->Nodes(3)->SetIndex(1);
    r->Nodes(4)->SetIndex(3);
    ASSERT_EQ(r->Count(), 5);
    EXPECT_NE(detail::XMLArenaOf(r->Nodes(0)), detail::XMLArenaOf(r->Nodes(1)));
    EXPECT_EQ(r->Nodes(3)->Attributes()->GetValue("n"), longValue);
}

// Read values are converted when first asked for.
TEST(NUXXMLDocumentTest, ReadValuesConvertOnceWhateverAsksFirst)
{
    TNUXXMLDocument source;
    TNUXXMLAttributes* written = source.Add("r")->Attributes();
    // The names run from a0 to a63. The accented letter and the markup characters mean that the
    // stored bytes are not simply the text, so each value needs a real conversion.
    for (Integer i = 0; i < 64; ++i)
        written->Add(AnsiString("a") + std::to_string(i), u"value \u00E9 & <" + IntToStr(i) + u">");
    for (TNUXXMLDocumentFormat format : {xdfText, xdfBinary}) {
        TMemoryStream stream;
        source.SaveToStream(&stream, format);
        stream.SetPosition(0);
        TNUXXMLDocument document(&stream);
        const TNUXXMLAttributes* read = document.Nodes(0)->Attributes();
        ASSERT_EQ(read->Count(), 64) << format;
        // Set while the value from the read has not been asked for. A later conversion must not
        // write over it.
        read->Items(1)->SetValue(u"set before it was read");
        std::vector<std::thread> threads;
        // One byte a thread: the bits of a vector<bool> share their words.
        std::vector<char> same(4);
        // Each value is one string, whichever thread made it.
        std::vector<std::vector<const UnicodeString*>> strings(same.size());
        // The index is captured by copy, as the loop changes it while the thread runs. Each thread
        // writes to its own place in vectors that were sized beforehand, so no two threads touch
        // the same element.
        for (size_t t = 0; t < same.size(); ++t)
            threads.emplace_back([&, t] {
                bool all = true;
                for (Integer i = 0; i < 64; ++i) {
                    // The address is kept to be compared across threads: a value converted twice
                    // would show up as two different strings.
                    strings[t].push_back(&read->Items(i)->Value());
                    all = all && read->Items(i)->Value() ==
                                     (i == 1 ? UnicodeString(u"set before it was read") : written->Items(i)->Value());
                }
                same[t] = all;
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(same, std::vector<char>(4, true)) << format;
        // The first thread's addresses are the measure for the other three.
        for (const auto& seen : strings)
            EXPECT_EQ(seen, strings[0]) << format;
    }
}
// A value compared where it waits gives what comparing the made value gives,
// and leaves the value as it reads.
TEST(NUXXMLDocumentTest, ReadValuesCompareIgnoringCaseAsTheirText)
{
    // "@[_" and "`{\x7F" differ by the letters' case bit alone, but are no letters.
    const std::vector<UnicodeString> values = {u"Caption", u"", u"a&b", u"caf\u00E9", u"Caption2", u"x y", u"@[_"};
    const std::vector<std::u16string_view> texts = {u"CAPTION", u"caption", u"Captio", u"", u"A&B", u"CAF\u00C9",
                                                    u"caf\u00E9", u"X Y", u"x  y", u"`{\u007F", u"@[_"};
    TNUXXMLDocument source;
    TNUXXMLAttributes* written = source.Add("r")->Attributes();
    for (size_t i = 0; i < values.size(); ++i)
        written->Add(AnsiString("a") + std::to_string(i), values[i]);
    for (TNUXXMLDocumentFormat format : {xdfText, xdfBinary}) {
        TMemoryStream stream;
        source.SaveToStream(&stream, format);
        stream.SetPosition(0);
        TNUXXMLDocument document(&stream);
        const TNUXXMLAttributes* read = document.Nodes(0)->Attributes();
        ASSERT_EQ(read->Count(), Integer(values.size())) << format;
        for (size_t i = 0; i < values.size(); ++i) {
            // All the comparisons come before the first call of Value, so they meet the value as
            // the read left it. The measure is SameText on the text that was written.
            for (std::u16string_view text : texts)
                EXPECT_EQ(read->Items(Integer(i))->ValueSameText(text), SameText(values[i], text))
                    << format << " " << i << " " << StringToUtf8(UnicodeString(text));
            EXPECT_EQ(read->Items(Integer(i))->Value(), values[i]) << format << " " << i;
            // The same question again, now that the line above has made the string, to cover the
            // other state as well.
            EXPECT_TRUE(read->Items(Integer(i))->ValueSameText(values[i])) << "once made";
        }
    }
}

// An attribute looked for where it waits is the one Attributes() would find,
// with the same value, whatever the tag's form: each document below is read
// twice, once to look, once to make the attributes.
TEST(NUXXMLDocumentTest, AttributeValuesLookedForWhereTheyWaitAreThoseMade)
{
    // The forms vary in quotes, spacing, entities, code page, unquoted values, repeated names and
    // tags that end too early, so a look at the waiting text meets plain pairs as well as ones it
    // may not be able to tell.
    const std::vector<std::string> tags = {
        "<n name=\"Caption\" value=\"a &amp; b\"/>",
        "<n  NAME='x'\tValue=\"caf\xC3\xA9\"\n name=\"second\" >text</n>",
        "<n value=\"\" name=\"&#65;&lt;\"></n>",
        "<n name=unquoted value=\"v\"/>",
        "<n name=\"a\" value=\"b\" other=x/>",
        "<n other=x name=\"a\"/>",
        "<n name=\"a<b\" value=\"c\"/>",
        "<n name = \"spaced\" value=\"v\"/>",
        "<n other=\"1\"/>",
        "<n name=\"cut",
        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><n name=\"caf\xE9\" value=\"plain\"/>",
        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><n  name=\"caf\xE9\"/>",
        // Pairs in the order of the names asked for, which a look takes at their place.
        "<n name=\"a\" value=\"b &amp; c\"/>",
        "<n name=\"a\" value=\"caf\xC3\xA9\" other=\"x\"/>",
        "<n name=\"a\" value='b'/>",
        "<n name=\"a\"  value=\"b\" name=\"c\"/>",
        "<n nameX=\"a\" name=\"b\" value=\"c\"/>",
        "<n name=\"a\" value=\"b",
        "<n name=\"a\" value=\"a long value of more than sixteen bytes\"/>",
        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><n name=\"a\" value=\"caf\xE9\"/>",
    };
    // Names that differ, in both orders, and two alike in all but case.
    const std::vector<std::vector<std::string_view>> lookups = {
        {"name", "value", "Name", "other", "missing", ""}, {"name", "value"}, {"value", "name"}, {"name", "NAME"}};
    const std::vector<std::u16string_view> texts = {u"caption", u"X", u"", u"A<", u"caf\u00E9", u"CAF\u00C9", u"v"};
    // Compares looked, whose attributes may not be made yet, with made, where Find makes them. An
    // absent name has to be false, give an empty text and match no text, not even the empty one;
    // that is how it differs from an attribute with an empty value.
    auto check = [&](const std::vector<std::string_view>& names, const TNUXXMLNode* looked, const TNUXXMLNode* made,
                     const std::string& where) {
        // One name at a time, and all of them in one look.
        std::vector<TNUXXMLAttributeValue> all(names.size());
        looked->AttributeValues(names, all);
        // For each name both ways of asking are checked, the single lookup and its entry in the
        // result for all names.
        for (size_t i = 0; i < names.size(); ++i)
            for (const TNUXXMLAttributeValue& value : {looked->AttributeValue(names[i]), all[i]}) {
                const TNUXXMLAttribute* attr = made->Attributes()->Find(names[i]);
                ASSERT_EQ(bool(value), attr != nullptr) << where << " " << names[i];
                UnicodeString room;
                EXPECT_EQ(value.Get(room), attr ? attr->Value() : UnicodeString()) << where << " " << names[i];
                for (std::u16string_view text : texts)
                    EXPECT_EQ(value.SameText(text), attr && SameText(attr->Value(), text))
                        << where << " " << names[i] << " " << StringToUtf8(UnicodeString(text));
            }
    };
    // A look that cannot tell makes the attributes: each lookup reads anew.
    for (const std::string& tag : tags)
        for (const std::vector<std::string_view>& names : lookups) {
            const std::string where = tag + " (" + std::string(names[0]) + ", " + std::string(names[1]) + ")";
            // Two documents from the same text, so that asking the second for its attributes does
            // not make those of the first.
            TNUXXMLDocument looked, made;
            looked.LoadFromString(tag);
            made.LoadFromString(tag);
            ASSERT_EQ(looked.Count(), 1) << where;
            check(names, looked.Nodes(0), made.Nodes(0), where);
            // And once the attributes are made, from them.
            looked.Nodes(0)->Attributes();
            check(names, looked.Nodes(0), made.Nodes(0), where + " made");
            // The same attributes in BXML.
            TMemoryStream stream;
            // Saved from the other document, as the BXML has to hold the attributes that were made
            // from the tag.
            made.SaveToStream(&stream, xdfBinary);
            stream.SetPosition(0);
            TNUXXMLDocument binary(&stream);
            check(names, binary.Nodes(0), made.Nodes(0), where + " BXML");
        }
}

// Read attributes are made when first asked for, once, whichever thread asks.
TEST(NUXXMLDocumentTest, ReadAttributesAreMadeOnceWhateverAsksFirst)
{
    constexpr Integer nodes = 200;
    TNUXXMLDocument source;
    TNUXXMLNode* root = source.Add("r");
    for (Integer i = 0; i < nodes; ++i) {
        TNUXXMLAttributes* written = root->Add("n")->Attributes();
        written->Add("i", i);
        written->Add("v", u"\u00E9 & " + IntToStr(i));
    }
    for (TNUXXMLDocumentFormat format : {xdfText, xdfBinary}) {
        TMemoryStream stream;
        source.SaveToStream(&stream, format);
        stream.SetPosition(0);
        TNUXXMLDocument document(&stream);
        const TNUXXMLNode* read = document.Nodes(0);
        ASSERT_EQ(read->Count(), nodes) << format;
        // One list of addresses for each of the four threads, so they share nothing but the
        // document being read.
        std::vector<std::vector<const TNUXXMLAttribute*>> seen(4);
        std::vector<std::thread> threads;
        for (auto& attrs : seen)
            threads.emplace_back([&] {
                for (Integer i = 0; i < nodes; ++i) {
                    const TNUXXMLAttributes* attributes = read->Nodes(i)->Attributes();
                    const bool same = attributes->Count() == 2 && attributes->GetValueAsInteger("i", -1) == i &&
                                      attributes->GetValue("v") == u"\u00E9 & " + IntToStr(i);
                    // A node whose attributes are wrong leaves null in the list, as the checks
                    // wait until the threads are done. The first list is searched for nulls and
                    // the others have to equal it, which covers all four.
                    attrs.push_back(same ? attributes->Items(0) : nullptr);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(std::count(seen[0].begin(), seen[0].end(), nullptr), 0) << format;
        for (const auto& attrs : seen)
            EXPECT_EQ(attrs, seen[0]) << format;
    }
}

// A read's attributes go with their lists in one step: what they took after
// the read, and those that left or joined a list, must all be freed once.
TEST(NUXXMLDocumentTest, ReadAttributesKeepWhatTheyTookAfterTheRead)
{
    const UnicodeString longValue(300, u'v');
    const AnsiString longName(100, 'n');
    TNUXXMLDocument source;
    TNUXXMLNode* root = source.Add("r");
    for (Integer i = 0; i < 3; ++i)
        root->Add("item")->Attributes()->Add("name", u"value \u00E9 " + IntToStr(i));
    for (TNUXXMLDocumentFormat format : {xdfText, xdfBinary}) {
        TMemoryStream stream;
        source.SaveToStream(&stream, format);
        stream.SetPosition(0);
        auto document = std::make_unique<TNUXXMLDocument>(&stream);
        TNUXXMLNode* read = document->Nodes(0);
        ASSERT_EQ(read->Count(), 3) << format;
        TNUXXMLAttribute* first = read->Nodes(0)->Attributes()->Items(0);
        EXPECT_EQ(first->Value(), u"value \u00E9 0") << format;
        // Replaces a value that had already been read, and then the name twice, long and short.
        // Each string given up on the way has to be freed, and so does the last one.
        first->SetValue(longValue);
        first->SetName(longName);
        first->SetName("shorter");
        TNUXXMLAttribute* second = read->Nodes(1)->Attributes()->Items(0);
        second->SetValue(longValue);
        // A long value followed by an empty one: the attribute ends up with nothing to show, but
        // what it held in between must still go.
        second->SetValue(u"");
        // One leaves its list for a node that outlives the document, another
        // joins a read list.
        TNUXXMLAttributes* third = read->Nodes(2)->Attributes();
        // Extract takes the attribute out without freeing it, and the insert below gives it to a
        // list of another node. From then on that node is its owner.
        TNUXXMLAttribute* moved = third->Extract(third->Items(0));
        third->Add("joined", longValue);
        auto keeper = std::make_unique<TNUXXMLNode>();
        keeper->Attributes()->Insert(0, moved);
        moved->SetName(longName);
        EXPECT_EQ(first->Name(), "shorter") << format;
        EXPECT_EQ(first->Value(), longValue) << format;
        EXPECT_EQ(second->Value(), u"") << format;
        // Frees the first two attributes and the one that joined. The moved one comes from the
        // same read but must survive, with its value and the name set after the move.
        document.reset();
        EXPECT_EQ(moved->Name(), longName) << format;
        EXPECT_EQ(moved->Value(), u"value \u00E9 2") << format;
        moved->SetValue(longValue);
        EXPECT_EQ(keeper->Attributes()->GetValue(longName), longValue) << format;
    }
}

// A document that goes just as it was read frees its tree in one step; each
// change below leaves something that must still be freed (or kept) with it.
namespace {
// Holds memory that is given back just when its destructor runs, so a tree of these nodes cannot
// be dropped without calling each one. It makes children of its own class, which carries the class
// down the whole tree.
class TNUXXMLTestNode : public TNUXXMLNode {
public:
    using TNUXXMLNode::TNUXXMLNode;
    std::unique_ptr<UnicodeString> Extra = std::make_unique<UnicodeString>(u"extra");

protected:
    TNUXXMLNode* CreateNode(TNUXXMLNode* parent) const override { return New<TNUXXMLTestNode>(parent); }
};
// Makes the first level of the tree; the nodes made there pass their class on further down.
class TNUXXMLTestDocument : public TNUXXMLDocument {
protected:
    TNUXXMLNode* CreateNode(TNUXXMLNode* parent) const override { return New<TNUXXMLTestNode>(parent); }
};
// Counts the attributes it is told have been deleted. It has to outlive the list it watches.
struct TNUXXMLTestWatcher {
    Integer Deleted = 0;
    void Changed(TObject*, TNUXXMLAttribute* const&, TListNotification action) { Deleted += action == lnDeleted; }
};
} // namespace

TEST(NUXXMLDocumentTest, ChangedReadTreesFreeAllTheyHold)
{
    const UnicodeString longValue(300, u'v');
    const AnsiString longName(100, 'n');
    TNUXXMLDocument source;
    TNUXXMLNode* root = source.Add("r");
    root->Attributes()->Add("a", u"1");
    root->Add("leaf");
    root->Add("text")->SetNodeValue(u"value \u00E9");
    // A named change to the root of a tree fresh from a read. Each is applied to a new document,
    // so the changes do not add up.
    struct TChange {
        const char* Name;
        std::function<void(TNUXXMLNode* root)> Apply;
    };
    const TChange changes[] = {
        {"attribute added", [&](TNUXXMLNode* r) { r->Nodes(0)->Attributes()->Add("b", longValue); }},
        {"child added", [&](TNUXXMLNode* r) { r->Nodes(0)->Add("child")->SetNodeValue(longValue); }},
        {"strings changed",
         [&](TNUXXMLNode* r) {
             // Puts heap strings where the read's were, on the node and on an attribute, and reads
             // a value in between that stays as it was read.
             r->Nodes(0)->SetNodeName(longName);
             r->Nodes(0)->SetNodeValue(longValue);
             EXPECT_EQ(r->Nodes(1)->NodeValue(), u"value \u00E9");
             r->Attributes()->Items(0)->SetValue(longValue);
         }},
        {"list grown", [&](TNUXXMLNode* r) { r->Attributes()->SetCapacity(100); }},
        {"list not owning", [&](TNUXXMLNode* r) { r->Attributes()->SetOwnsObjects(false); }},
        {"node moved",
         [&](TNUXXMLNode* r) {
             // The leaf goes below the node "text", which then becomes the first child itself, so
             // "later" joins the leaf in the same list.
             TNUXXMLNode* leaf = r->Nodes(0);
             leaf->SetParent(r->Nodes(1));
             r->Nodes(0)->Add("later");
         }},
        {"node freed", [&](TNUXXMLNode* r) { Free(r->Nodes(0)); }},
    };
    for (TNUXXMLDocumentFormat format : {xdfText, xdfBinary}) {
        TMemoryStream stream;
        source.SaveToStream(&stream, format);
        for (const TChange& change : changes) {
            stream.SetPosition(0);
            auto document = std::make_unique<TNUXXMLDocument>(&stream);
            ASSERT_EQ(document->Nodes(0)->Count(), 2) << format << change.Name;
            change.Apply(document->Nodes(0));
            // None of the changes touches the name or the place of the root's attribute, so it has
            // to be readable after each of them, just before the document goes.
            TNUXXMLAttribute* kept = document->Nodes(0)->Attributes()->Items(0);
            EXPECT_EQ(kept->Name(), "a") << format << change.Name;
            document.reset();
        }
        // What a read gives the document itself is not of the tree.
        TNUXXMLDocument several;
        // The input has two roots with text between them. The text becomes the document's own
        // value, and its line break brings the xml:space attribute. Clear takes the nodes away but
        // leaves that attribute in place.
        several.SetValidation(false);
        several.LoadFromString("<r a=\"1\"/>two\nlines<s/>");
        EXPECT_EQ(several.NodeValue(), u"two\nlines");
        EXPECT_EQ(several.Attributes()->GetValue("xml:space"), u"preserve");
        several.Clear();
        EXPECT_EQ(several.Attributes()->GetValue("xml:space"), u"preserve");
        // A handler hears of each attribute as its list goes.
        stream.SetPosition(0);
        TNUXXMLTestWatcher watcher;
        auto watched = std::make_unique<TNUXXMLDocument>(&stream);
        watched->Nodes(0)->Attributes()->SetOnNotify(
            TNUXXMLAttributes::TItemNotifyEvent(&watcher, &TNUXXMLTestWatcher::Changed));
        watched.reset();
        // The root has one attribute, so one deletion is told when the whole document goes.
        EXPECT_EQ(watcher.Deleted, 1) << format;
        // Nodes of another class go each with their destructor.
        stream.SetPosition(0);
        TNUXXMLTestDocument document;
        document.LoadFromStream(&stream);
        auto* read = dynamic_cast<TNUXXMLTestNode*>(document.Nodes(0));
        ASSERT_NE(read, nullptr) << format;
        EXPECT_EQ(*read->Extra, u"extra") << format;
        for (TNUXXMLNode* child : read->Children())
            EXPECT_NE(dynamic_cast<TNUXXMLTestNode*>(child), nullptr) << format << " " << child->NodeName();
    }
}

// A node of a class of its own, which counts the times one is freed.
struct TCountedNode : TNUXXMLNode {
    using TNUXXMLNode::TNUXXMLNode;
    ~TCountedNode() override { ++Freed; }
    // Shared by all nodes of the class, so each test sets it to 0 before it counts.
    static inline Integer Freed = 0;
};

// A built leaf that holds nothing but the arena's goes back to it in one
// count; each leaf below holds something that must still be freed or told.
TEST(NUXXMLDocumentTest, BuiltLeavesFreeAllTheyHold)
{
    const UnicodeString longValue(300, u'v');
    const AnsiString longName(100, 'n');
    TNUXXMLTestWatcher watcher;
    TNUXXMLAttribute* extracted = nullptr;
    // A named change to one leaf. The place in the table is also the index of the leaf under the
    // root, so each leaf gets exactly one change.
    struct TLeaf {
        const char* Name;
        std::function<void(TNUXXMLNode* leaf)> Apply;
    };
    const TLeaf leaves[] = {
        {"plain", [](TNUXXMLNode*) {}},
        {"long name", [&](TNUXXMLNode* leaf) { leaf->SetNodeName(longName); }},
        {"value set again", [&](TNUXXMLNode* leaf) { leaf->SetNodeValue(longValue); }},
        {"attribute set again", [&](TNUXXMLNode* leaf) { leaf->Attributes()->Items(0)->SetValue(longValue); }},
        {"attribute renamed", [&](TNUXXMLNode* leaf) { leaf->Attributes()->Items(0)->SetName(longName); }},
        {"attribute of the heap", [&](TNUXXMLNode* leaf) { leaf->Attributes()->Add("b", longValue); }},
        {"watched",
         [&](TNUXXMLNode* leaf) {
             leaf->Attributes()->SetOnNotify(TNUXXMLAttributes::TItemNotifyEvent(&watcher, &TNUXXMLTestWatcher::Changed));
         }},
        {"attribute extracted", [&](TNUXXMLNode* leaf) { extracted = leaf->Attributes()->Extract(leaf->Attributes()->Items(0)); }},
        {"another class",
         [&](TNUXXMLNode* leaf) {
             // The new node joins the root's list at the end and leaves the indices of the others
             // as they were. It is made while a scope is open, but by new and of a class with its
             // own destructor.
             TNUXXMLBuildScope scope(leaf);
             (new TCountedNode(nullptr))->SetParent(leaf->Parent());
         }},
    };
    // Leaves made one object at a time, and made with their attributes in
    // one piece of the arena.
    const TNUXXMLName leafName("leaf"), a("a"), b("b");
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "together" : "one by one");
        TCountedNode::Freed = 0;
        watcher.Deleted = 0;
        auto document = std::make_unique<TNUXXMLDocument>();
        TNUXXMLNode* root = document->Add("r");
        {
            TNUXXMLBuildScope scope(root);
            for (size_t i = 0; i < std::size(leaves); ++i) {
                const UnicodeString value = u"value " + IntToStr(Integer(i));
                if (together)
                    root->Add(leafName, {{a, value}, {b, u""}});
                else
                    root->Add("leaf")->Attributes()->Add("a", value);
            }
        }
        // Outside the scope, as later edits come.
        for (size_t i = 0; i < std::size(leaves); ++i)
            leaves[i].Apply(root->Nodes(Integer(i)));
        document.reset();
        EXPECT_EQ(watcher.Deleted, together ? 2 : 1);
        EXPECT_EQ(TCountedNode::Freed, 1);
        ASSERT_NE(extracted, nullptr);
        // "attribute extracted" stands at index 7 of the table, so its leaf was built with this
        // value. It left the list before the document went and must still be readable.
        EXPECT_EQ(extracted->Value(), u"value 7");
        // Sets the pointer to null while freeing what it held, so the next round cannot pass its
        // check with the pointer of this one.
        Free(std::exchange(extracted, nullptr));
    }
}

// Leaves made with their attributes in a scope go with their list at once:
// what is set or read through a const leaf stays the arena's, while a change
// through the leaf, or a leaf that leaves, makes each go as it holds: a node
// of another class below it is freed, a watcher is told (and under the
// sanitizer build a miscount is a leak or a use after free).
TEST(NUXXMLDocumentTest, LeavesFreedWithTheirListFreeAllTheyHold)
{
    const UnicodeString longValue(300, u'v');
    const AnsiString longName(100, 'n');
    const TNUXXMLName leafName("leaf"), a("a"), b("b");
    TNUXXMLTestWatcher watcher;
    TNUXXMLDocument other;
    TNUXXMLNode* otherRoot = other.Add("o");
    TNUXXMLNode* kept = nullptr;
    // Read through const nodes, which leave a leaf counted.
    const auto attributeOf = [](const TNUXXMLNode* leaf) { return leaf->Attributes()->Items(0); };
    struct TChange {
        const char* Name;
        std::function<void(TNUXXMLNode* leaf)> Apply;
        // The number of counted nodes to be freed and of attributes the watcher is to hear of;
        // most changes leave both at 0.
        Integer Freed = 0, Told = 0;
    };
    const TChange changes[] = {
        {"attribute set through a const leaf",
         [&](TNUXXMLNode* leaf) {
             // Changes the attribute itself, although the leaf was passed as const: the pointer
             // out of the list is not const.
             attributeOf(leaf)->SetValue(longValue);
             EXPECT_EQ(attributeOf(leaf)->Value(), longValue);
         }},
        {"attribute renamed through a const leaf", [&](TNUXXMLNode* leaf) { attributeOf(leaf)->SetName(longName); }},
        {"value read through a const leaf", [&](TNUXXMLNode* leaf) { EXPECT_EQ(attributeOf(leaf)->Value(), u"value 0"); }},
        {"leaf freed", [](TNUXXMLNode* leaf) { Free(leaf); }},
        {"leaf kept past its document",
         [&](TNUXXMLNode* leaf) {
             leaf->SetParent(nullptr);
             kept = leaf;
         }},
        {"leaf moved to another document", [&](TNUXXMLNode* leaf) { leaf->SetParent(otherRoot); }},
        {"value set", [&](TNUXXMLNode* leaf) { leaf->SetNodeValue(longValue); }},
        {"renamed", [&](TNUXXMLNode* leaf) { leaf->SetNodeName(longName); }},
        {"attribute added", [&](TNUXXMLNode* leaf) { leaf->Attributes()->Add("c", longValue); }},
        {"child of another class added", [](TNUXXMLNode* leaf) { (new TCountedNode(nullptr))->SetParent(leaf); }, 1},
        {"attributes watched",
         [&](TNUXXMLNode* leaf) {
             leaf->Attributes()->SetOnNotify(TNUXXMLAttributes::TItemNotifyEvent(&watcher, &TNUXXMLTestWatcher::Changed));
         },
         0, 2},
    };
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.Name);
        TCountedNode::Freed = 0;
        watcher.Deleted = 0;
        auto document = std::make_unique<TNUXXMLDocument>();
        TNUXXMLNode* list = nullptr;
        {
            // The root exists before the scope opens, while the list and its leaves are made
            // inside it, each leaf in one call with its two attributes.
            TNUXXMLBuildScope scope(document->Add("r"));
            list = document->Nodes(0)->Add("list");
            for (Integer i = 0; i < 3; ++i)
                list->Add(leafName, {{a, u"value " + IntToStr(i)}, {b, u""}});
        }
        change.Apply(list->Nodes(0));
        // Found from the end of the list, as some changes take the first leaf away and so shift
        // the indices. A change to one leaf must leave its neighbour alone.
        EXPECT_EQ(attributeOf(list->Nodes(list->Count() - 1))->Value(), u"value 2");
        document.reset();
        EXPECT_EQ(TCountedNode::Freed, change.Freed);
        EXPECT_EQ(watcher.Deleted, change.Told);
        // Set by just one of the changes. The leaf is read after its document has gone, then
        // freed, and the pointer is cleared for the next turn.
        if (kept) {
            EXPECT_EQ(attributeOf(kept)->Value(), u"value 0");
            Free(std::exchange(kept, nullptr));
        }
    }
    // The leaf that was moved has outlived its own document by several turns and still has the
    // value it was built with.
    ASSERT_EQ(otherRoot->Count(), 1);
    EXPECT_EQ(attributeOf(otherRoot->Nodes(0))->Value(), u"value 0");
}

// A node made with its attributes is of the class its parent makes, and a
// document still takes one root.
TEST(NUXXMLDocumentTest, ANodeMadeWithItsAttributesIsOfItsParentsKind)
{
    const TNUXXMLName name("n"), a("a");
    TNUXXMLTestDocument document;
    TNUXXMLNode* root = document.Add(name, {{a, u"1"}});
    // Making the node together with its attributes does not get round the check for a single root.
    EXPECT_THROW(document.Add(name, {{a, u"2"}}), ENUXXMLDocument);
    TNUXXMLBuildScope scope(root);
    TNUXXMLNode* child = root->Add(name, {{a, u"3"}});
    EXPECT_NE(dynamic_cast<TNUXXMLTestNode*>(child), nullptr);
    EXPECT_EQ(child->Attributes()->GetValue("a"), u"3");
    TNUXXMLNode plain;
    // Each node made is the parent of the next, so leaf is the one with the value 5, two levels
    // below child. The class has to hold along the whole chain.
    TNUXXMLNode* leaf = child->Add(name, {{a, u"4"}})->Add(name, {{a, u"5"}});
    // Compares the exact class, where a dynamic_cast would also accept one derived from it.
    EXPECT_EQ(typeid(*leaf), typeid(TNUXXMLTestNode));
    const TNUXXMLNode* plainChild = plain.Add(name, {{a, u"6"}});
    EXPECT_EQ(typeid(*plainChild), typeid(TNUXXMLNode));
    EXPECT_EQ(document.Nodes(0)->Nodes(0)->Nodes(0)->Nodes(0)->Attributes()->GetValue("a"), u"5");
}

// A watcher of a node's attributes is told of each as it goes, while it is
// still there to read, whether the tree was built or read.
TEST(NUXXMLDocumentTest, AWatcherOfAttributesReadsEachOneAsItGoes)
{
    struct TNameWatcher {
        std::vector<std::string> Deleted;
        void Changed(TObject*, TNUXXMLAttribute* const& item, TListNotification action)
        {
            // Reads the name inside the call and keeps a copy, so the attribute has to be intact
            // at that moment and is not needed afterwards.
            if (action == lnDeleted)
                Deleted.emplace_back(item->Name());
        }
    };
    auto built = std::make_unique<TNUXXMLDocument>();
    TNUXXMLNode* root = built->Add("r");
    root->Attributes()->Add("a", u"1");
    root->Attributes()->Add("b", UnicodeString(300, u'v'));
    root->Add("child")->Attributes()->Add("c", u"2");
    TMemoryStream stream;
    built->SaveToStream(&stream, xdfText);
    stream.SetPosition(0);
    auto read = std::make_unique<TNUXXMLDocument>(&stream);
    // The watcher is set on the root's own list and not on the child's, so c is not told. The
    // names have to come in the order of the list, and the watcher lives until the document has
    // gone.
    for (std::unique_ptr<TNUXXMLDocument>* document : {&built, &read}) {
        TNameWatcher watcher;
        (*document)->Nodes(0)->Attributes()->SetOnNotify(
            TNUXXMLAttributes::TItemNotifyEvent(&watcher, &TNameWatcher::Changed));
        document->reset();
        EXPECT_EQ(watcher.Deleted, (std::vector<std::string>{"a", "b"}));
    }
}

class NUXXMLFileTest : public testing::Test {
protected:
    UnicodeString Path(const char* name) const { return FFolder.Path(name); }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        // The order of a directory listing is not fixed. That does no harm to the tests below,
        // which expect a single name.
        for (const auto& entry : std::filesystem::directory_iterator(FDir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TTestFolder FFolder{"nuxxml"};
    // Declared after the folder it is taken from, as members are initialised in the order of their
    // declaration.
    const std::filesystem::path FDir = FFolder.Native();
};

TEST_F(NUXXMLFileTest, SavesAndLoadsBothForms)
{
    TDocument document = NewDocument();
    TNUXXMLNode* root = document->Add("Skin");
    root->Attributes()->Add("Version", u"4.50");
    root->Add("Form")->SetNodeValue(u"Main \u00E9");
    for (TNUXXMLDocumentFormat format : {xdfText, xdfBinary}) {
        // The second turn writes BXML over the text file of the first. The load is not told the
        // form and has to find it out, and the line breaks and indents of the text form must not
        // come back as values.
        document->SaveToFile(Path("skin.xml"), format, {cfsLevelIndents, cfsEachNodeFromNewLine});
        TDocument loaded(New<TNUXXMLDocument>(Path("skin.xml")));
        EXPECT_TRUE(loaded->Equals(document.get())) << int(format);
    }
    // After two saves the folder holds the document alone, with no file left over from the saving.
    EXPECT_EQ(Entries(), std::vector<std::string>{"skin.xml"});
}

TEST_F(NUXXMLFileTest, AFailedSaveKeepsTheOldFile)
{
    TDocument document = NewDocument();
    document->Add("Old");
    document->SaveToFile(Path("a.xml"));
    // A name of 70000 bytes makes the binary save raise, so the failure comes from the content and
    // needs no full disk or locked file.
    document->Nodes(0)->SetNodeName(std::string(70000, 'n'));
    EXPECT_THROW(document->SaveToFile(Path("a.xml"), xdfBinary), EWriteError);
    // The failed save leaves no partial file beside the old one. The load below then shows that
    // the old one still has its first content.
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.xml"});
    TDocument loaded(New<TNUXXMLDocument>(Path("a.xml")));
    ASSERT_EQ(loaded->Count(), 1);
    EXPECT_EQ(loaded->Nodes(0)->NodeName(), "Old");
}

} // namespace
