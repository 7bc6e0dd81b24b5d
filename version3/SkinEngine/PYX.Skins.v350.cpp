/*
 * Reads and writes the .ovk3 package. After the header come the skin version where the layout
 * stores one, the seed, the details block and the packed content; one seed serves both the details
 * and the content. The content is a file table followed by a data area, and table offsets count
 * from the end of the table. Loading unpacks it to memory and checks the table before adding
 * files, while saving builds it in a temporary file and packs that. Each reader must take the
 * fields in the order the writer puts them.
 */
#include "version3/SkinEngine/PYX.Skins.v350.h"

#include <algorithm>
#include <limits>

#include "Common/Common.Packing.h"
#include "platform/os/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "version3/Bridge/Bridge.Skins.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSkinFileTableItem)
IMPLEMENT_CLASS(TPYXSkinFileTable)
IMPLEMENT_CLASS(TPYXSkinFormatOVK3)
IMPLEMENT_CLASS(TPYXSkinFormatOVK3v3)
IMPLEMENT_CLASS(TPYXSkinFormatOVK3v5)
IMPLEMENT_CLASS(TPYXSkinFormatOVK3v6)

namespace {

// A name's count and its offset and size.
constexpr Int64 MinTableItemSize = 2 + 4 + 4;

} // namespace

// --- File table ------------------------------------------------------------------

TPYXSkinFileTableItem* TPYXSkinFileTable::Add(const UnicodeString& AName, Integer AOffset, Integer ASize)
{
    auto* item = New<TPYXSkinFileTableItem>();
    item->Name = AName;
    item->Offset = AOffset;
    item->Size = ASize;
    // Qualified because this class's own Add hides the inherited one.
    TNUXObjectList::Add(item);
    return item;
}

void TPYXSkinFileTable::Build(const TPYXSkinFiles* AFiles)
{
    Clear();
    std::vector<TPYXSkinFile*> files;
    for (Integer i = 0; i < AFiles->Count(); ++i)
        files.push_back(AFiles->GetItem(i));
    // The stable sort keeps files of equal size in the skin's order, so the same skin gives the
    // same table.
    std::stable_sort(files.begin(), files.end(),
                     [](TPYXSkinFile* a, TPYXSkinFile* b) { return a->GetSize() < b->GetSize(); });
    Int64 offset = 0;
    for (TPYXSkinFile* file : files) {
        // Every earlier item already has its File set, because Clear ran first and each round sets
        // it before the next begins. With files of 10, 10 and 30 bytes, the first two identical,
        // the offsets are 0, 0 and 10 and the data area takes 40 bytes.
        const TPYXSkinFileTableItem* same = nullptr;
        for (Integer i = 0; i < Count() && !same; ++i)
            if (GetItem(i)->File->CompareByData(file))
                same = GetItem(i);
        // Compared by subtraction so that the test itself cannot overflow; it keeps the end of the
        // data area within an Integer. A duplicate takes no new room and skips the test.
        if (!same && offset > std::numeric_limits<Integer>::max() - file->GetSize())
            throw EWriteError(SWriteError);
        TPYXSkinFileTableItem* item = Add(file->Name(), same ? same->Offset : Integer(offset), file->GetSize());
        item->File = file;
        if (!same)
            offset += file->GetSize();
    }
}

void TPYXSkinFileTable::Load(TStream* AStream)
{
    Clear();
    Integer count = AStream->ReadValue<Integer>();
    // An item takes at least 10 bytes, so a count of 100 needs 1000 bytes left. The product is
    // 64-bit and cannot wrap, and a false count is refused before the loop starts.
    if (count < 0 || count * MinTableItemSize > StreamBytesLeft(AStream))
        throw EReadError(SReadError);
    for (Integer i = 0; i < count; ++i) {
        UnicodeString name = StreamReadWideStringWithLength(AStream);
        Integer offset = AStream->ReadValue<Integer>();
        Integer size = AStream->ReadValue<Integer>();
        Add(name, offset, size);
    }
}

// The sum is formed in 64 bits: offset 2147483647 with size 1 gives 2147483648 and not a negative
// number. An empty item may sit exactly at the end, and items may overlap, as files stored once
// require.
bool TPYXSkinFileTable::FitsDataArea(Int64 ADataSize) const
{
    for (Integer i = 0; i < Count(); ++i) {
        const TPYXSkinFileTableItem* item = GetItem(i);
        if (item->Offset < 0 || item->Size < 0 || Int64(item->Offset) + item->Size > ADataSize)
            return false;
    }
    return true;
}

void TPYXSkinFileTable::Save(TStream* AStream) const
{
    AStream->WriteValue<Integer>(Count());
    for (Integer i = 0; i < Count(); ++i) {
        StreamWriteWideStringWithLength(AStream, GetItem(i)->Name);
        AStream->WriteValue<Integer>(GetItem(i)->Offset);
        AStream->WriteValue<Integer>(GetItem(i)->Size);
    }
}

// --- The package -----------------------------------------------------------------

void TPYXSkinFormatOVK3::LoadContent(TStream* AStream, TPYXSkin* ASkin) const
{
    TPYXSkinFileTable table;
    table.Load(AStream);
    // Taken straight after the table, since this is the point the offsets count from.
    Int64 dataStart = AStream->Position();
    // The whole table is checked before the skin is touched.
    if (!table.FitsDataArea(AStream->Size() - dataStart))
        throw EReadError(SReadError);
    for (Integer i = 0; i < table.Count(); ++i) {
        const TPYXSkinFileTableItem* item = table.GetItem(i);
        // Sought for each item because several may share one offset, so reading on from the last
        // file would go wrong.
        AStream->SetPosition(dataStart + item->Offset);
        ASkin->GetFiles()->Add(item->Name, item->Size, AStream);
    }
}

void TPYXSkinFormatOVK3::SaveContent(TStream* AStream, TPYXSkin* ASkin) const
{
    TPYXSkinFileTable table;
    table.Build(ASkin->GetFiles());
    table.Save(AStream);
    Int64 dataStart = AStream->Position();
    for (Integer i = 0; i < table.Count(); ++i) {
        const TPYXSkinFileTableItem* item = table.GetItem(i);
        // A duplicate goes to the same place again with the same bytes.
        AStream->SetPosition(dataStart + item->Offset);
        StreamWriteBuffer(AStream, item->File->GetData()->Memory(), item->Size);
    }
}

void TPYXSkinFormatOVK3::SavePackedContent(TStream* AStream, TPYXSkin* ASkin, Cardinal ASeed) const
{
    // Deleted with the stream, also when writing fails.
    TNUXTemporaryFileStream content(u"OVK3");
    if (!content.IsOpened())
        throw EFCreateError(Format(SFCreateErrorEx, {content.FileName(), u""}));
    // The content is written whole before packing because SaveContent moves about in its stream.
    SaveContent(&content, ASkin);
    TPYXSkinHelper::Pack(&content, AStream, &ASeed);
}

void TPYXSkinFormatOVK3::LoadPackedContent(TStream* AStream, TPYXSkin* ASkin, Cardinal ASeed) const
{
    // The unpacked memory must live until LoadContent returns, since the view is laid over it. The
    // seed is passed by address, but it is this call's own copy, so the caller's value stays.
    std::unique_ptr<TMemoryStream> content = TPYXSkinHelper::Unpack(AStream, &ASeed);
    TPYXMappedStream view(content->Memory(), Integer(content->Size()));
    LoadContent(&view, ASkin);
}

// The stream must stand just past the header, which is not read here. ReadSkinVersion comes first
// because version 6 takes four bytes there, while versions 3 and 5 take none.
void TPYXSkinFormatOVK3v3::Load(TStream* AStream, TPYXSkin* ASkin) const
{
    ASkin->Details()->Version = ReadSkinVersion(AStream);
    Cardinal seed = AStream->ReadValue<Cardinal>();
    LoadDetailsBlock(AStream, ASkin->Details(), seed);
    LoadPackedContent(AStream, ASkin, seed);
}

// Stops after the details block, so a caller that wants only the name or preview does not pay for
// unpacking the content.
void TPYXSkinFormatOVK3v3::LoadDetails(TStream* AStream, TPYXSkinDetails* ADetails) const
{
    ADetails->Clear();
    ADetails->Version = ReadSkinVersion(AStream);
    Cardinal seed = AStream->ReadValue<Cardinal>();
    LoadDetailsBlock(AStream, ADetails, seed);
}

void TPYXSkinFormatOVK3v3::LoadDetailsBlock(TStream* AStream, TPYXSkinDetails* ADetails, Cardinal ASeed) const
{
    Integer length = AStream->ReadValue<Integer>();
    // Checked before the buffer is allocated, so a damaged length cannot ask for a huge one.
    if (length < MinDetailsSize || length > MaxDetailsSize)
        throw Exception(ClassName() + u".DetailsLoad fails");
    std::vector<Byte> body(static_cast<size_t>(length));
    StreamReadBuffer(AStream, body.data(), length);
    TPYXSkinHelper::Mask(body.data(), length, ASeed);

    TPYXMappedStream view(body.data(), length);
    ADetails->Name = StreamReadWideStringWithLength(&view);
    ADetails->Author = StreamReadWideStringWithLength(&view);
    ADetails->Description = StreamReadWideStringWithLength(&view);
    // This byte tells whether a preview follows; on 0 the rest is only filling.
    if (view.ReadValue<Byte>() == 0)
        return;
    try {
        // A picture that fails to decode leaves the texts already read in place.
        ADetails->Preview()->LoadFromStream(&view);
    } catch (const Exception&) {
        ADetails->Preview()->SetSize(0, 0);
    }
}

void TPYXSkinFormatOVK3v3::SaveDetailsBlock(TStream* AStream, TPYXSkinDetails* ADetails, Cardinal ASeed) const
{
    TMemoryStream body;
    try {
        StreamWriteWideStringWithLength(&body, ADetails->Name);
        StreamWriteWideStringWithLength(&body, ADetails->Author);
        StreamWriteWideStringWithLength(&body, ADetails->Description);
    } catch (const EWriteError&) {
        throw EWriteError(ClassName() + u".DetailsSave fails");
    }
    bool hasPreview = !ADetails->Preview()->Empty();
    body.WriteValue<Byte>(hasPreview ? 1 : 0);
    // Fitted into 120 x 90, so that every reader has room for it.
    if (hasPreview)
        SaveFittedPreviewToStream(ADetails->Preview(), &body);
    // Adds one to four zeros, never none: 10 bytes become 12, and 12 become 16. The length is thus
    // a multiple of 4, and the largest that passes the check below is 131068.
    StreamWriteZeros(&body, Integer(4 - body.Size() % 4));
    if (body.Size() > MaxDetailsSize)
        throw EWriteError(ClassName() + u".DetailsSave fails");

    // The body is masked only when complete. Its length goes out unmasked, because the reader
    // needs it before it can fetch and unmask the block.
    TPYXSkinHelper::Mask(body.Memory(), body.Size(), ASeed);
    AStream->WriteValue<Integer>(Integer(body.Size()));
    StreamWriteBuffer(AStream, body.Memory(), body.Size());
}

TPYXSkinVersion TPYXSkinFormatOVK3v6::ReadSkinVersion(TStream* AStream) const
{
    return TPYXSkinVersion::FromCardinal(AStream->ReadValue<Cardinal>());
}

void TPYXSkinFormatOVK3v6::Save(TStream* AStream, TPYXSkin* ASkin) const
{
    TPYXSkinHeader header = Header();
    StreamWriteBuffer(AStream, &header, sizeof header);
    AStream->WriteValue<Cardinal>(ASkin->Details()->Version.ToCardinal());
    // The seed is stored in plain form ahead of both blocks, as neither can be read without it.
    Cardinal seed = PYXMakeSkinSeed();
    AStream->WriteValue<Cardinal>(seed);
    SaveDetailsBlock(AStream, ASkin->Details(), seed);
    SavePackedContent(AStream, ASkin, seed);
}

Cardinal PYXMakeSkinSeed()
{
    // Going through Cardinal keeps the text free of a minus sign: a tick count with all bits set
    // gives "4294967295" and not "-1".
    UnicodeString ticks = IntToStr(Int64(Cardinal(GetTickCount())));
    return ElfHash(ticks.data(), Integer(ticks.size()), true);
}

const TUnit PYXSkinsV350Unit{"PYX.Skins.v350",
                             [] {
                                 TPYXSkinManager* manager = SkinManager();
                                 manager->Converters().Add(ConverterClass<TPYXSkinFormatOVK3v5Converter>());
                                 manager->Formats().Add(FormatClass<TPYXSkinFormatOVK3v3>());
                                 manager->Formats().Add(FormatClass<TPYXSkinFormatOVK3v5>());
                                 manager->Formats().Add(FormatClass<TPYXSkinFormatOVK3v6>());
                             },
                             nullptr};

} // namespace v3
