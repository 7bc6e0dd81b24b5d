/*
 * Checks the adapter that exposes a file info record through numeric field ids and result codes.
 * Values are written by id and read back from the record behind it, or the other way round, which
 * shows both the mapping and the conversions between units and types. Further tests cover album
 * art, cloning and assignment, file name masks and the creation of empty records by the core. An
 * adapter may own its record or refer to one on the stack, in which case the record has to outlive
 * it.
 */
#include "Media/ORVO.FileManager.Services.Adapters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/ORVO.Core.Services.Adapters.Images.h"
#include "tests/support/MediaTestSupport.h"

namespace {

// Reads a text field by id. A failed call gives a marker text, so it cannot be mistaken for a
// field that is empty.
UnicodeString FileInfoText(IORVOFileInfo* AInfo, Integer AID)
{
    void* p = nullptr;
    if (AInfo->GetValueAsObject(AID, IORVOString::IID, &p) != S_OK)
        return u"<failed>";
    TComPtr<IORVOString> text;
    // Attach takes over the reference returned by the call, so the text is released when the
    // function ends.
    text.Attach(static_cast<IORVOString*>(p));
    return IORVOStringToString(text.Get());
}

} // namespace

TEST(FileInfoAdapter, TextAndNumberIds)
{
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>());
    TComPtr<IORVOFileInfoAdapter> adapter;
    ASSERT_TRUE(Supports(info.Get(), adapter));
    TKUBCustomFileInfo* data = adapter->GetData();

    EXPECT_EQ(info->SetValueAsObject(25, ORVOString(u"Song").Get()), S_OK);
    EXPECT_EQ(data->Title(), u"Song");
    // Both ids are written before either is read, so one value overwriting the other would be
    // noticed.
    EXPECT_EQ(info->SetValueAsObject(27, ORVOString(u"3").Get()), S_OK);
    EXPECT_EQ(info->SetValueAsObject(29, ORVOString(u"12").Get()), S_OK);
    EXPECT_EQ(FileInfoText(info.Get(), 27), u"3");
    EXPECT_EQ(FileInfoText(info.Get(), 29), u"12");

    // The id works in seconds while the record stores whole milliseconds: 1.5 becomes 1500, and a
    // stored 1234 reads back as 1.234.
    EXPECT_EQ(info->SetValueAsFloat(17, 1.5), S_OK);
    EXPECT_EQ(data->StreamInfo.Duration, 1500u);
    data->StreamInfo.Duration = 1234;
    Double seconds = 0;
    EXPECT_EQ(info->GetValueAsFloat(17, &seconds), S_OK);
    EXPECT_DOUBLE_EQ(seconds, 1.234);

    // The size exceeds 32 bits and is kept in two places, the record and its stream info, which
    // must agree.
    EXPECT_EQ(info->SetValueAsInt64(19, 5000000000LL), S_OK);
    EXPECT_EQ(data->FileSize(), 5000000000LL);
    EXPECT_EQ(data->StreamInfo.Size, 5000000000LL);

    // 0x100000140 is 2^32 + 320, so dropping the upper half leaves 320.
    EXPECT_EQ(info->SetValueAsInt64(7, 0x100000140LL), S_OK); // low 32 bits kept
    EXPECT_EQ(data->StreamInfo.BitRate, 320u);
    // A negative depth must survive the round trip with its sign.
    EXPECT_EQ(info->SetValueAsInt32(31, -32), S_OK);
    Integer depth = 0;
    EXPECT_EQ(info->GetValueAsInt32(31, &depth), S_OK);
    EXPECT_EQ(depth, -32);

    EXPECT_EQ(info->SetValueAsInt32(32, 5), E_INVALIDARG); // a codec must be text
    EXPECT_EQ(data->StreamInfo.Codec, u"");
    Integer unknown = 0;
    // The two failures differ: an id the adapter does not know is an invalid argument, while a
    // known id whose value cannot be obtained is a plain failure.
    EXPECT_EQ(info->GetValueAsInt32(45, &unknown), E_INVALIDARG);
    EXPECT_EQ(info->GetValueAsInt32(43, &unknown), E_FAIL); // no library: no statistics

    EXPECT_EQ(info->Reset(), S_OK);
    EXPECT_EQ(data->Title(), u"");
}

TEST(FileInfoAdapter, DurationIsClampedToItsField)
{
    struct Case {
        Double Seconds;
        Cardinal Milliseconds;
    };
    // 0.0025 s is 2.5 ms, which rounds to 2. Negative values and NaN become 0, and anything too
    // large stops at 4294967295, the highest 32-bit value, instead of wrapping round.
    const Case cases[] = {{1.5, 1500},
                          {0.0025, 2}, // halves to even
                          {-3, 0},
                          {std::numeric_limits<Double>::quiet_NaN(), 0},
                          {1e300, 4294967295u},
                          {std::numeric_limits<Double>::infinity(), 4294967295u}};
    for (const Case& c : cases)
        EXPECT_EQ(DurationSecondsToMilliseconds(c.Seconds), c.Milliseconds) << c.Seconds;
}

TEST(FileInfoAdapter, AlbumArtOnlyOnFullRecords)
{
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>());
    TComPtr<IORVOFileInfoAdapter> adapter;
    ASSERT_TRUE(Supports(info.Get(), adapter));
    // The cast relies on a default adapter creating a full record; the factory test at the end
    // checks that type for adapters made by the core.
    auto* record = static_cast<TKUBFileInfo*>(adapter->GetData());
    TBytesStream png(TBytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    TComPtr<IKUBImageContainer> art(New<TKUBImageContainer>(&png));
    record->SetAlbumArt(art.Get());
    void* p = nullptr;
    ASSERT_EQ(info->GetValueAsObject(2, IORVOImageContainer::IID, &p), S_OK);
    TComPtr<IORVOImageContainer> got;
    got.Attach(static_cast<IORVOImageContainer*>(p));
    // An object that is not a picture is refused and the present art stays. Null is the way to
    // remove it.
    EXPECT_EQ(info->SetValueAsObject(2, ORVOString(u"no picture").Get()), E_INVALIDARG);
    EXPECT_NE(record->AlbumArt(), nullptr);
    EXPECT_EQ(info->SetValueAsObject(2, nullptr), S_OK);
    EXPECT_EQ(record->AlbumArt(), nullptr);

    TKUBCustomFileInfo plain;
    // The adapter only refers to the record on the stack. As the record is declared first, it is
    // destroyed after the adapter.
    TComPtr<IORVOFileInfo> plainInfo(New<TORVOFileInfoAdapter>(&plain, 0, soReference));
    EXPECT_EQ(plainInfo->GetValueAsObject(2, IORVOImageContainer::IID, &p), E_INVALIDARG);
    EXPECT_EQ(plainInfo->SetValueAsObject(2, got.Get()), S_OK); // ignored
}

TEST(FileInfoAdapter, AssignCloneAndMasks)
{
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>());
    info->SetValueAsObject(25, ORVOString(u"Song").Get());
    info->SetValueAsObject(18, ORVOString(u"/m/a.cue:Track 1").Get());
    IORVOFileInfo* cloned = nullptr;
    ASSERT_EQ(info->Clone(&cloned), S_OK);
    TComPtr<IORVOFileInfo> clone;
    clone.Attach(cloned);
    // Changing the original after cloning shows that the clone has its own data; Assign then
    // copies the new title over.
    info->SetValueAsObject(25, ORVOString(u"Changed").Get());
    EXPECT_EQ(FileInfoText(clone.Get(), 25), u"Song");
    ASSERT_EQ(clone->Assign(info.Get()), S_OK);
    EXPECT_EQ(FileInfoText(clone.Get(), 25), u"Changed");
    EXPECT_EQ(clone->Assign(nullptr), E_INVALIDARG);

    // The missing artist becomes "Unknown", and "/m/a.cue:Track 1" is cut down to "a": no folder,
    // extension or part name. Without an info the mask comes back unexpanded.
    EXPECT_EQ(FormatFileNameMask(u"%artist% - %title% (%filename%)", info.Get()), u"Unknown - Changed (a)");
    EXPECT_EQ(FormatFileNameMask(u"%artist%", nullptr), u"%artist%");

    TKUBFileInfo source;
    source.SetArtist(u"Band");
    EXPECT_EQ(AssignFileInfo(info.Get(), &source), S_OK);
    EXPECT_EQ(FileInfoText(info.Get(), 6), u"Band");
    EXPECT_EQ(AssignFileInfo(nullptr, &source), E_INVALIDARG);
}

#include "tests/Core/ORVO.CoreTestSupport.h"

namespace {

class TFileInfoFactoryTest : public TORVOCoreTest {};

} // namespace

TEST_F(TFileInfoFactoryTest, CoreMakesEmptyFileInfos)
{
    // Starting the adapters unit is what lets the core create this interface.
    StartUnits({&ORVOFileManagerServicesAdaptersUnit});
    void* p = nullptr;
    ASSERT_EQ(CoreInstance()->CreateObject(IORVOFileInfo::IID, &p), S_OK);
    TComPtr<IORVOFileInfo> info;
    info.Attach(static_cast<IORVOFileInfo*>(p));
    TComPtr<IKUBFileInfo> record;
    ASSERT_TRUE(Supports(info.Get(), record));
    EXPECT_EQ(record->GetData()->ClassType(), TKUBFileInfo::StaticClass());
}
