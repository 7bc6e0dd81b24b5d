/*
 * Loads a small audio file into the tags container and checks that stream facts and tags come out
 * as plain values in a fixed order, and that edits made by name show up in them.
 */
#include "version3/Bridge/Bridge.Tags.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestData.h"

namespace v3 {
namespace {

// Reads the whole file as binary into a stream of its own.
TBytesStream FixtureStream(const char* AName)
{
    std::ifstream in(TestDataFolder() + "/media/" + AName, std::ios::binary);
    return TBytesStream(Bytes(std::string(std::istreambuf_iterator<char>(in), {})));
}

TEST(V3BridgeTagsTest, MediasTagsCrossAsValuesInTheirOrder)
{
    TBytesStream stream = FixtureStream("tone.tta");
    TMediaTagsContainer container(mckTTA);
    ASSERT_TRUE(container.Load(&stream));
    const TMediaStreamValues info = container.StreamInfo();
    EXPECT_EQ(info.SampleRate, 8000u);
    EXPECT_EQ(info.Channels, 1u);
    EXPECT_EQ(info.BitDepth, 16);
    ASSERT_EQ(container.TagCount(), 3);
    const char16_t* names[] = {u"ID3v1", u"ID3v2", u"APE"};
    for (Integer i = 0; i < 3; ++i)
        EXPECT_EQ(container.Tag(i).TagName, names[i]);
    EXPECT_TRUE(container.Tag(0).Attributes & (1 << 1)); // ID3v1 holds ANSI text
    const TMediaTagValues ape = container.Tag(2);
    ASSERT_EQ(ape.Texts.size(), 16u);
    EXPECT_EQ(ape.Texts[7].first, u"Encoder");
    EXPECT_GT(ape.TagSize, 0);

    container.SetText(2, u"Title", u"Changed");
    // Tag is asked again after the edit, since ape was fetched before it.
    EXPECT_EQ(container.Tag(2).Texts[12].second, u"Changed");
    // Not every name can be written: this one raises.
    EXPECT_THROW(container.SetText(2, u"EncodedBy", u"x"), EInvalidOperation);

    // A fresh stream, because the first load has moved the other. Valid TTA data is refused by a
    // container made for another format.
    TBytesStream frog = FixtureStream("tone.tta");
    TMediaTagsContainer optimFrog(mckOptimFROG);
    EXPECT_FALSE(optimFrog.Load(&frog));
}

} // namespace
} // namespace v3
