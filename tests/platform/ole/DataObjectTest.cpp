/*
 * Drives a data object, a format enumerator and a stream adapter through their COM interfaces. Put
 * wraps bytes in a medium and gives it to the object, and the first test then asks for the data
 * with requests that differ in medium kind, index and format. The other two tests follow a
 * position, first through a list of formats and then through a stream.
 */
#include <gtest/gtest.h>

#include "platform/ole/Clipboard.h"
#include "platform/ole/DataObject.h"
#include "tests/support/TestBytes.h"

namespace {
TComPtr<IDataObject> NewData() { return TComPtr<IDataObject>(New<TDataObject>()); }

// Passes true as the release flag, so after success the data object owns the medium and it must
// not be released here. A failed ASSERT leaves only this helper; the calling test goes on.
void Put(IDataObject* data, FORMATETC format, const TBytes& bytes)
{
    STGMEDIUM medium;
    ASSERT_EQ(MediumFromBytes(format, bytes, medium), S_OK);
    ASSERT_EQ(data->SetData(&format, &medium, true), S_OK);
}
} // namespace

TEST(DataObjectTest, HoldsWhatItWasGivenInEitherMedium)
{
    TComPtr<IDataObject> data = NewData();
    Put(data.Get(), FORMATETC{CF_UNICODETEXT}, Bytes("a"));
    Put(data.Get(), FORMATETC{CF_UNICODETEXT}, Bytes("b")); // replaces
    // Asks for a stream although both texts came in through Put, so the object has to convert
    // between medium kinds. Index -1 means the whole content.
    FORMATETC request{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    STGMEDIUM medium;
    ASSERT_EQ(data->GetData(&request, &medium), S_OK);
    TBytes bytes;
    ASSERT_TRUE(BytesFromMedium(medium, bytes));
    EXPECT_EQ(bytes, Bytes("b"));
    ReleaseStgMedium(&medium);

    FORMATETC gdi{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    FORMATETC other{CF_HDROP};
    FORMATETC indexed{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL};
    EXPECT_EQ(data->QueryGetData(&request), S_OK);
    EXPECT_EQ(data->QueryGetData(&gdi), DV_E_TYMED);
    EXPECT_EQ(data->QueryGetData(&other), DV_E_FORMATETC);
    EXPECT_EQ(data->GetData(&indexed, &medium), DV_E_FORMATETC) << "another index is another format";
    EXPECT_EQ(data->GetData(&gdi, &medium), DV_E_TYMED);

    // GHND zero-fills the blocks. The stored text is one byte, so the empty block is too small,
    // while the block of 4 receives "b" and keeps three zeros.
    const HGLOBAL small = GlobalAlloc(GHND, 0), room = GlobalAlloc(GHND, 4);
    STGMEDIUM here{TYMED_HGLOBAL, small};
    EXPECT_EQ(data->GetDataHere(&request, &here), STG_E_MEDIUMFULL);
    here.hGlobal = room;
    EXPECT_EQ(data->GetDataHere(&request, &here), S_OK);
    EXPECT_EQ(GlobalBytes(room), Bytes(std::string_view("b\0\0\0", 4)));
    GlobalFree(small);
    GlobalFree(room);

    FORMATETC kept{CF_HDROP};
    STGMEDIUM mine{TYMED_HGLOBAL, GlobalAllocCopy("x", 1)};
    // With the flag false the object needs its own copy, since the caller releases this medium
    // below.
    ASSERT_EQ(data->SetData(&kept, &mine, false), S_OK);
    EXPECT_EQ(GlobalBytes(mine.hGlobal), Bytes("x")) << "without release the caller keeps its medium";
    ReleaseStgMedium(&mine);
    STGMEDIUM wrong{TYMED_ISTREAM};
    EXPECT_EQ(data->SetData(&kept, &wrong, true), DV_E_TYMED);
    EXPECT_EQ(data->DAdvise(&kept, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
}

TEST(DataObjectTest, FormatEnumeratorsWalkTheirList)
{
    const FORMATETC formats[3] = {{CF_TEXT}, {CF_HDROP}, {CF_DIB}};
    IEnumFORMATETC* raw = nullptr;
    ASSERT_EQ(SHCreateStdEnumFmtEtc(3, formats, &raw), S_OK);
    TComPtr<IEnumFORMATETC> list;
    list.Attach(raw);
    FORMATETC out[3];
    ULONG fetched = 0;
    EXPECT_EQ(list->Next(1, out, &fetched), S_OK);
    EXPECT_EQ(out[0].cfFormat, CF_TEXT);
    EXPECT_EQ(list->Clone(&raw), S_OK);
    TComPtr<IEnumFORMATETC> copy;
    copy.Attach(raw);
    EXPECT_EQ(list->Skip(1), S_OK);
    // One format was read and one skipped, so one of three is left: S_FALSE reports fewer than
    // asked for, and fetched says how many are valid.
    EXPECT_EQ(list->Next(3, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(out[0].cfFormat, CF_DIB);
    EXPECT_EQ(list->Skip(1), S_FALSE) << "past the end";
    EXPECT_EQ(copy->Next(1, out, &fetched), S_OK) << "a clone goes on where the original was";
    EXPECT_EQ(out[0].cfFormat, CF_HDROP);
    EXPECT_EQ(list->Reset(), S_OK);
    EXPECT_EQ(list->Next(3, out, &fetched), S_OK);
    EXPECT_EQ(fetched, 3u);
}

TEST(DataObjectTest, StreamAdapterOverAClassLibraryStream)
{
    TMemoryStream stream;
    TComPtr<IStream> adapter(New<TStreamAdapter>(&stream));
    ULONG n = 0;
    EXPECT_EQ(adapter->Write("hello", 5, &n), S_OK);
    EXPECT_EQ(n, 5u);
    // Starts at a wrong value so that the 1 can only come from Seek.
    UInt64 position = 9;
    EXPECT_EQ(adapter->Seek(1, STREAM_SEEK_SET, &position), S_OK);
    EXPECT_EQ(position, 1u);
    char buffer[8] = {};
    // Asks for 8 bytes with 4 left after the seek; a short read still succeeds, and only n tells
    // how much of the buffer counts.
    EXPECT_EQ(adapter->Read(buffer, 8, &n), S_OK);
    EXPECT_EQ(std::string(buffer, n), "ello");
    STATSTG stat;
    EXPECT_EQ(adapter->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize, 5u);
    // 7 is none of the three seek origins.
    EXPECT_EQ(adapter->Seek(0, 7, nullptr), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(adapter->SetSize(2), S_OK);
    EXPECT_EQ(stream.Size(), 2);
    // The stream is a local variable here, so the adapter must not free it when its last reference
    // goes.
    adapter.Reset();
    EXPECT_EQ(stream.Size(), 2) << "a referenced stream outlives its adapter";
}
