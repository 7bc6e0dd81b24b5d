/*
 * Checks the binary form of an XML document from both sides: the bytes that a save gives, and the
 * tree or error that a load gives for them. Save and Load run through memory streams, so the tests
 * can compare plain strings and whole trees. Input that a save would not give, such as counts
 * larger than the data behind them, is put together with TBxml and passed to Load.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NUX/Base/NUX.FileFormats.XML.h"

namespace {

std::string Save(const TNUXXMLDocument& document)
{
    TMemoryStream stream;
    const_cast<TNUXXMLDocument&>(document).SaveToStream(&stream, xdfBinary);
    // Takes pointer and size, since the bytes hold zeros at which a plain char pointer would end
    // the string.
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

void Load(TNUXXMLDocument& document, std::string_view bytes)
{
    TBytesStream stream(TBytes(reinterpret_cast<const Byte*>(bytes.data()), bytes.size()));
    document.LoadFromStream(&stream);
}

std::string ByteString(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes += char(v);
    return bytes;
}

// Builds BXML by hand: little-endian counts and raw bytes.
struct TBxml {
    std::string Data = "BXML";
    TBxml& I32(Integer v) { return Raw(&v, 4); }
    TBxml& U16(Word v) { return Raw(&v, 2); }
    TBxml& U8(Byte v) { return Raw(&v, 1); }
    TBxml& Name(std::string_view name)
    {
        U16(Word(name.size()));
        Data += name;
        return *this;
    }
    TBxml& Raw(const void* p, size_t n)
    {
        Data.append(static_cast<const char*>(p), n);
        return *this;
    }
};

TEST(NUXBinaryXMLTest, WritesTheLayout)
{
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("a");
    // Signature, root count 1 in four bytes, name length 1 in two, 'a', and a flags byte of 0 for
    // a node with nothing in it.
    EXPECT_EQ(Save(document), ByteString({0x42, 0x58, 0x4D, 0x4C, 1, 0, 0, 0, 1, 0, 0x61, 0}));

    // An attribute sets flag 1. Behind it come a four-byte count, then name and value, each led by
    // a two-byte length; the value is UTF-16, so 'c' takes the bytes 0x63 and 0.
    root->Attributes()->Add("b", u"c");
    EXPECT_EQ(Save(document),
              ByteString({0x42, 0x58, 0x4D, 0x4C, 1, 0, 0, 0, 1, 0, 0x61, 1, 1, 0, 0, 0, 1, 0, 0x62, 1, 0, 0x63, 0}));

    root->Attributes()->Clear();
    // Flag 4 marks a value. Its four-byte length counts UTF-16 units, not bytes: 3 for the six
    // bytes of xyz.
    root->SetNodeValue(u"xyz");
    EXPECT_EQ(Save(document), ByteString({0x42, 0x58, 0x4D, 0x4C, 1, 0, 0, 0, 1, 0, 0x61, 4, 3, 0, 0, 0, 'x', 0, 'y', 0,
                                     'z', 0}));

    root->SetNodeValue(u"");
    root->Add("c");
    EXPECT_EQ(Save(document), ByteString({0x42, 0x58, 0x4D, 0x4C, 1, 0, 0, 0, 1, 0, 0x61, 2, 1, 0, 0, 0, 1, 0, 0x63, 0}));

    TNUXXMLDocument empty;
    EXPECT_EQ(Save(empty), ByteString({0x42, 0x58, 0x4D, 0x4C, 0, 0, 0, 0}));
}

TEST(NUXBinaryXMLTest, ReadsBackAnEqualTree)
{
    TNUXXMLDocument document;
    document.SetEncoding({mxeWindows, 1251});
    TNUXXMLNode* root = document.Add("Skin");
    root->Attributes()->Add("", u"unnamed");
    root->Attributes()->Add("k", u"1");
    root->Add("Text")->SetNodeValue(u" spaced \U0001F600 ");
    TNUXXMLNode* form = root->Add("Form");
    // 65535 is the largest length two bytes can hold, so this value and the node name below sit
    // right at the limit.
    form->Attributes()->Add("Long", UnicodeString(65535, u'v'));
    form->Add(std::string(65535, 'n'));

    TNUXXMLDocument loaded;
    Load(loaded, Save(document));
    EXPECT_TRUE(loaded.Equals(&document));
    // The encoding is not part of the binary form: 1251 went in, the loaded document has UTF-8,
    // and Equals still holds.
    EXPECT_EQ(loaded.Encoding(), TNUXXMLEncoding(mxeUTF8, 0));
    const TNUXXMLAttributes* text = loaded.FindNode({"Skin", "Text"}, false)->Attributes();
    ASSERT_EQ(text->Count(), 1) << "xml:space is read once, as stored";
    EXPECT_EQ(text->GetValue("xml:space"), u"preserve");
    EXPECT_EQ(loaded.Nodes(0)->Attributes()->GetValue(""), u"unnamed");

    root->Attributes()->Add("K", u"2");
    Load(loaded, Save(document));
    ASSERT_EQ(loaded.Nodes(0)->Attributes()->Count(), 3) << "duplicates stay";
    EXPECT_EQ(loaded.Nodes(0)->Attributes()->GetItem(2)->Value(), u"2");
}

TEST(NUXBinaryXMLTest, StopsBehindItsData)
{
    TNUXXMLDocument document;
    document.Add("a");
    std::string bytes = Save(document) + "tail";
    TBytesStream stream(TBytes(reinterpret_cast<const Byte*>(bytes.data()), bytes.size()));
    TNUXXMLDocument loaded;
    // The parser must leave the stream right behind the last node, here four bytes before the end,
    // so that a caller can read on.
    TNUXBinaryXMLParser(&loaded).Parse(&stream);
    EXPECT_EQ(stream.Position(), Int64(bytes.size() - 4));
    EXPECT_EQ(loaded.Count(), 1);
}

TEST(NUXBinaryXMLTest, RefusesNamesAndValuesTooLongForTheirCounts)
{
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("a");
    // One more than a two-byte length can hold; cut to 16 bits it would read as 0. Each Clear
    // below leaves a single overlong item per save.
    root->Attributes()->Add("v", UnicodeString(65536, u'x'));
    EXPECT_THROW(Save(document), EWriteError);
    root->Attributes()->Clear();
    root->Attributes()->Add(std::string(65536, 'n'), u"");
    EXPECT_THROW(Save(document), EWriteError);
    root->Attributes()->Clear();
    root->SetNodeName(std::string(65536, 'n'));
    EXPECT_THROW(Save(document), EWriteError);
}

TEST(NUXBinaryXMLTest, EveryCutRaisesAReadError)
{
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("r");
    root->Attributes()->Add("k", u"v");
    root->SetNodeValue(u"value");
    root->Add("c")->Add("d");
    const std::string bytes = Save(document);
    for (size_t size = 5; size < bytes.size(); ++size) {
        TNUXXMLDocument loaded;
        try {
            Load(loaded, std::string_view(bytes).substr(0, size));
            ADD_FAILURE() << "no error at " << size;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), u"Stream Read Error");
        }
    }
}

TEST(NUXBinaryXMLTest, ChecksCountsAgainstTheBytesLeft)
{
    // Takes a fresh builder by value, so each case starts with signature, one root and the name a,
    // and goes on at the flags byte.
    auto node = [](TBxml b) { return b.I32(1).Name("a"); };
    // Each count promises more than follows. A value length of 0x7FFFFFFF also needs 0xFFFFFFFE
    // bytes, which a signed 32-bit product cannot hold.
    const std::pair<const char*, std::string> cases[] = {
        {"node count", TBxml().I32(0x7FFFFFFF).Name("a").U8(0).Data},
        {"value length", node({}).U8(4).I32(0x7FFFFFFF).Data},
        {"attribute count", node({}).U8(1).I32(0x7FFFFFFF).Data},
        {"attribute value", node({}).U8(1).I32(1).Name("k").U16(0xFFFF).Data},
        {"name length", TBxml().I32(1).U16(0xFFFF).Data},
        {"child count", node({}).U8(2).I32(1000).Name("b").U8(0).Data},
    };
    for (const auto& [what, bytes] : cases) {
        TNUXXMLDocument loaded;
        EXPECT_THROW(Load(loaded, bytes), EReadError) << what;
    }
    // Negative counts mean none.
    TNUXXMLDocument loaded;
    // Flags 7 is 1 + 2 + 4, so attributes, children and value all have a count to read, and each
    // is negative.
    Load(loaded, node({}).U8(7).I32(-1).I32(-5).I32(INT32_MIN).Data);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_TRUE(loaded.Nodes(0)->Empty());
}

TEST(NUXBinaryXMLTest, RefusesDeepNestingAndSecondRoots)
{
    auto nested = [](Integer levels) {
        TBxml b;
        // Starts at 1 because the leaf is a level too: 256 levels are 255 nodes n and the leaf.
        for (Integer i = 1; i < levels; ++i)
            b.I32(1).Name("n").U8(2);
        return b.I32(1).Name("leaf").U8(0).Data;
    };
    TNUXXMLDocument document;
    Load(document, nested(NUXXMLMaxDepth));
    EXPECT_EQ(document.Count(), 1);
    try {
        Load(document, nested(NUXXMLMaxDepth + 1));
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"XML elements nest deeper than 256 levels");
    }
    EXPECT_THROW(Load(document, TBxml().I32(2).Name("a").U8(0).Name("b").U8(0).Data), ENUXXMLDocument);
    document.SetValidation(false);
    Load(document, TBxml().I32(2).Name("a").U8(0).Name("b").U8(0).Data);
    EXPECT_EQ(document.Count(), 2);
}

// Siblings and cousins of alike names, names of one length apart in a single
// byte, at every word size: each node reads back its own name, and renaming
// one leaves the others that share it.
TEST(NUXBinaryXMLTest, NodesOfALevelKeepTheirOwnNames)
{
    const std::string names[] = {"Caption", "Binding", "ab", "ac", "a", "", "abcdXfgh", "abcdYfgh",
                                 "Ab", std::string(20, 'n') + "x", std::string(20, 'n') + "y"};
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("r");
    for (Integer i = 0; i < 3; ++i) {
        TNUXXMLNode* row = root->Add(i % 2 ? "Row" : "Rox");
        // Shifts the grandchild's name by the row number, wrapping at 11: under Caption stands
        // Caption in row 0, Binding in row 1 and ab in row 2.
        for (const std::string& name : names)
            row->Add(name)->Add(names[(&name - names + i) % std::size(names)]);
    }
    TNUXXMLDocument loaded;
    Load(loaded, Save(document));
    EXPECT_TRUE(loaded.Equals(&document));

    TNUXXMLNode* first = loaded.Nodes(0)->Nodes(0);
    // The first children of rows 0 and 2 are both Caption, so a rename that wrote into a shared
    // name would change both.
    first->Nodes(0)->SetNodeName("Renamed");
    EXPECT_EQ(first->Nodes(0)->NodeName(), "Renamed");
    EXPECT_EQ(loaded.Nodes(0)->Nodes(2)->Nodes(0)->NodeName(), "Caption");
    EXPECT_EQ(first->Nodes(1)->NodeName(), "Binding");
}

} // namespace
