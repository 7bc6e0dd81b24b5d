#include "version3/Services/Files/ORVO.FileInfo.Adapter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/version3/Services/Files/FileManagerTestSupport.h"

namespace v3 {
namespace {

// Holds one record and an adapter over it, so a change made on either side can be seen on the
// other.
class V3FileInfoAdapterTest : public V3FileManagerTest {
protected:
    ::IORVOFileInfo* Info()
    {
        // The interface is queried on the first call and then kept, so a test talks to the same
        // adapter throughout.
        if (!FInfo)
            Supports(FAdapter.Get(), FInfo);
        return FInfo.Get();
    }
    // Declared before the adapter, which is built with its address: members are built in this
    // order and destroyed in reverse, so the record outlives the adapter's reference.
    TKUBFileInfo Record;

private:
    TComPtr<IUnknown> FAdapter = NewFileInfoAdapter(&Record, false);
    TComPtr<::IORVOFileInfo> FInfo;
};

// A failed read gives "(none)", which keeps it apart from a field that is merely empty.
UnicodeString TextOf(::IORVOFileInfo* AInfo, Integer AID)
{
    IORVOString* raw = nullptr;
    if (AInfo->GetValueAsObject(AID, IORVOString::IID, reinterpret_cast<void**>(&raw)) != S_OK)
        return u"(none)";
    TComPtr<IORVOString> text;
    // The call hands over a reference; Attach takes it without adding another, so it is released
    // exactly once.
    text.Attach(raw);
    return TORVOStringHelper::ToString(text.Get());
}

class TTestStatistics : public TNUXInterfacedObject, public virtual IORVOFileStatisticsLibrary {
    DECLARE_CLASS(TTestStatistics, TNUXInterfacedObject)
public:
    bool FileGetMark(const UnicodeString&, Single& AMark, bool& AIsSetByUser) override
    {
        AMark = 3.5f;
        AIsSetByUser = true;
        return true;
    }
    // The play count is filled in even for an unknown file, so the adapter has to go by the answer
    // and not by the structure. Each request is counted, answered or not.
    bool FileGetStats(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics) override
    {
        ++Asked;
        AStatistics.PlayCount = 7;
        return AFileName == u"/m/known.mp3";
    }
    void FileSetMark(const UnicodeString&, Single AMark) override { LastMark = AMark; }
    int Asked = 0;
    Single LastMark = 0;
};

} // namespace

IMPLEMENT_CLASS(TTestStatistics, [](TClassBuilder<TTestStatistics>& c) { c.Implements<IORVOFileStatisticsLibrary>(); })

TEST_F(V3FileInfoAdapterTest, NumbersFollowTheTable)
{
    // The record holds milliseconds and the interface gives seconds: 215432 reads as 215.432, and
    // 2.5 written below is stored as 2500.
    Record.StreamInfo.Duration = 215432;
    Double seconds = 0;
    ASSERT_EQ(Info()->GetValueAsFloat(fipDuration, &seconds), S_OK);
    EXPECT_DOUBLE_EQ(seconds, 215.432);
    EXPECT_EQ(Info()->SetValueAsFloat(fipDuration, 2.5), S_OK);
    EXPECT_EQ(Record.StreamInfo.Duration, 2500u);
    // One write sets both the file's size and the stream's.
    EXPECT_EQ(Info()->SetValueAsInt64(fipFileSize, 5000000), S_OK);
    EXPECT_EQ(Record.FileSize(), 5000000);
    EXPECT_EQ(Record.StreamInfo.Size, 5000000);
    // The low 16 bits are 0xFFF8, or 65528, which as a signed 16-bit number is 65528 - 65536 = -8.
    EXPECT_EQ(Info()->SetValueAsInt32(fipBitDepth, 0x1FFF8), S_OK);
    Integer depth = 0;
    ASSERT_EQ(Info()->GetValueAsInt32(fipBitDepth, &depth), S_OK);
    EXPECT_EQ(depth, -8) << "the low 16 bits, sign-extended";
    EXPECT_EQ(Info()->GetValueAsInt32(33, &depth), E_INVALIDARG);
    EXPECT_EQ(Info()->GetValueAsFloat(fipTitle, &seconds), E_INVALIDARG);
}

TEST_F(V3FileInfoAdapterTest, TextsAndAlbumArt)
{
    EXPECT_EQ(Info()->SetValueAsObject(fipTitle, CreateString(u"Song").Get()), S_OK);
    EXPECT_EQ(Info()->SetValueAsObject(fipCodec, CreateString(u"MP3").Get()), S_OK);
    EXPECT_EQ(Record.Title(), u"Song");
    EXPECT_EQ(TextOf(Info(), fipTitle), u"Song");
    EXPECT_EQ(TextOf(Info(), fipCodec), u"MP3");
    // A text can't be written to a numeric field, and the failure code differs from the
    // E_INVALIDARG of the numeric reads.
    EXPECT_EQ(Info()->SetValueAsObject(fipBitRate, CreateString(u"1").Get()), E_FAIL);
    EXPECT_EQ(TextOf(Info(), fipAlbumArt), u"(none)");

    TComPtr<IORVOImageContainer> art(New<TORVOImageContainerAdapter>());
    art->SetDataSize(4);
    // The kind of object decides here, not the field number, so the title set above must survive.
    EXPECT_EQ(Info()->SetValueAsObject(fipTitle, art.Get()), S_OK);
    EXPECT_EQ(Record.Title(), u"Song") << "an image container sets the album art whatever the number";
    ASSERT_NE(Record.AlbumArt(), nullptr);
    EXPECT_EQ(Record.AlbumArt()->GetDataSize(), 4);
}

TEST_F(V3FileInfoAdapterTest, AssignCloneAndReset)
{
    Record.SetArtist(u"Artist");
    ::IORVOFileInfo* clone = nullptr;
    ASSERT_EQ(Info()->Clone(&clone), S_OK);
    TComPtr<::IORVOFileInfo> owned;
    owned.Attach(clone);
    EXPECT_EQ(TextOf(owned.Get(), fipArtist), u"Artist");
    // The clone has a record of its own, so this change reaches it only through the Assign below.
    Record.SetArtist(u"Other");
    EXPECT_EQ(TextOf(owned.Get(), fipArtist), u"Artist");
    ASSERT_EQ(owned->Assign(Info()), S_OK);
    EXPECT_EQ(TextOf(owned.Get(), fipArtist), u"Other");
    // Resets through the interface, which clears the record under the adapter.
    EXPECT_EQ(Info()->Reset(), S_OK);
    EXPECT_EQ(Record.Artist(), u"");
}

// Statistics are asked once per file name, and fail without a library.
TEST_F(V3FileInfoAdapterTest, StatisticsComeFromTheFileManagersLibrary)
{
    Integer count = 0;
    EXPECT_EQ(Info()->GetValueAsInt32(fipStatPlayCount, &count), E_FAIL);
    TComPtr<TTestStatistics> library(New<TTestStatistics>());
    Manager->SetStatisticsLibrary(library.Get());
    Info()->SetValueAsObject(fipFileName, CreateString(u"/m/known.mp3").Get());
    ASSERT_EQ(Info()->GetValueAsInt32(fipStatPlayCount, &count), S_OK);
    EXPECT_EQ(count, 7);
    Double rating = 0;
    // A second statistic of the same file is served from the first answer, so the library's count
    // stays at 1.
    Info()->GetValueAsFloat(fipStatRating, &rating);
    EXPECT_EQ(library->Asked, 1);
    Double mark = 0;
    ASSERT_EQ(Info()->GetValueAsFloat(fipMark, &mark), S_OK);
    EXPECT_DOUBLE_EQ(mark, 3.5);
    // A mark is written through to the library.
    Info()->SetValueAsFloat(fipMark, 4);
    EXPECT_EQ(library->LastMark, 4);
    // A new file name drops the remembered statistics. The library is asked again and doesn't know
    // this file, so the read fails in spite of the earlier success.
    Info()->SetValueAsObject(fipFileName, CreateString(u"/m/other.mp3").Get());
    EXPECT_EQ(Info()->GetValueAsInt32(fipStatPlayCount, &count), E_FAIL);
    EXPECT_EQ(library->Asked, 2);
    // Taken out while the library still exists, as the local pointer to it ends with this test.
    Manager->SetStatisticsLibrary(nullptr);
}

TEST(V3FileStatisticsTest, RatingsRoundHalfToEvenWithinZeroToFive)
{
    const struct {
        // 1e300 doesn't fit an Integer, so the value has to be limited to 0 to 5 before it is
        // converted. NaN fails every comparison and needs its own way to 0.
        double value;
        Integer rating;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-3, 0}, {9, 5}, {1e300, 5}, {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RatingFromFloat(c.value), c.rating) << c.value;
}

} // namespace v3
