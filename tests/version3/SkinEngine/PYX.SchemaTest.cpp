// The helpers of the schema's "property" elements.
#include <gtest/gtest.h>

#include "tests/support/TestOwned.h"
#include "version3/SkinEngine/PYX.Schema.h"

using namespace v3;

TEST(PYXSchemaHelpersTest, PropertiesAreAddedAndFoundIgnoringCase)
{
    // Attribute values are kept as text, so the boolean is read back as "False" and 42 as "42".
    // Each successful find below overwrites the child pointer.
    TOwned<TNUXXMLNode> node{New<TNUXXMLNode>(nullptr)};
    SchemaAddProperty(node.get(), u"Caption", u"Play");
    SchemaAddProperty(node.get(), u"Visible", false);
    SchemaAddProperty(node.get(), u"Width", 42);
    TNUXXMLNode* child;
    ASSERT_TRUE(SchemaFindProperty(node.get(), u"caption", child));
    EXPECT_EQ(child->Attributes()->GetValue("value"), u"Play");
    ASSERT_TRUE(SchemaFindProperty(node.get(), u"VISIBLE", child));
    EXPECT_EQ(child->Attributes()->GetValue("value"), u"False");
    ASSERT_TRUE(SchemaFindProperty(node.get(), u"Width", child));
    EXPECT_EQ(child->Attributes()->GetValue("value"), u"42");
    EXPECT_FALSE(SchemaFindProperty(node.get(), u"Height", child));

    // A bare element goes; one with attributes stays only when asked.
    TNUXXMLNode* empty = SchemaAddProperty(node.get(), u"Empty");
    // The new element carries at least its name as an attribute. With true it therefore stays and
    // the count is 3 + 1 = 4; with false it goes although it has attributes.
    SchemaRemoveEmptyElement(empty, true);
    EXPECT_EQ(node->Count(), 4);
    SchemaRemoveEmptyElement(empty, false);
    EXPECT_EQ(node->Count(), 3);
}

TEST(PYXSchemaHelpersTest, ComponentIDsAreNewAndHaveNoBracesOrDashes)
{
    const UnicodeString a = GenerateComponentID(), b = GenerateComponentID();
    EXPECT_NE(a, b);
    // The 39 units are the two of the "DQ" prefix, 36 in between and the closing "Q".
    ASSERT_EQ(a.size(), 39u);
    EXPECT_EQ(a.substr(0, 2), u"DQ");
    EXPECT_EQ(a.back(), u'Q');
    EXPECT_EQ(a.find_first_of(u"{-}"), UnicodeString::npos);
}
