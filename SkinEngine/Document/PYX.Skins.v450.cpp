/*
 * Reads and writes the version 4 skin package: a header, the skin version, a key, a scrambled
 * details block and the packed content. Save writes the header itself, while Load and LoadDetails
 * start at the version behind it, and the parts must be read in the order they were written
 * because nothing marks their places. The unpacked content is a file table followed by the data,
 * in which files with equal data share one stored copy. Descendants change single steps, such as
 * how the version or the content is read, and inherit the rest.
 */
#include "SkinEngine/Document/PYX.Skins.v450.h"

#include <algorithm>
#include <map>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TPYXSkinFileTableItem)
IMPLEMENT_CLASS(TPYXSkinFileTable)
IMPLEMENT_CLASS(TPYXSkinFormatOVK4)

namespace {

// A name count, an offset and a size.
constexpr Int64 MinSkinEntrySize = 2 + 4 + 4;

} // namespace

// --- File table ----------------------------------------------------------------

void TPYXSkinFileTableItem::Load(TStream* stream)
{
    // Only the name, offset and size are stored. FileReference is filled in when a table is built
    // for saving and must not be relied on after loading.
    StreamReadWideStringWithLength(stream, FileName);
    StreamReadBuffer(stream, &Offset, 4);
    StreamReadBuffer(stream, &Size, 4);
}

void TPYXSkinFileTableItem::Save(TStream* stream) const
{
    StreamWriteWideStringWithLength(stream, FileName);
    StreamWriteBuffer(stream, &Offset, 4);
    StreamWriteBuffer(stream, &Size, 4);
}

TPYXSkinFileTableItem* TPYXSkinFileTable::Add()
{
    auto* item = New<TPYXSkinFileTableItem>();
    TNUXObjectList<TPYXSkinFileTableItem>::Add(item);
    return item;
}

TPYXSkinFileTableItem* TPYXSkinFileTable::Add(TPYXSkinFile* file, Cardinal offset)
{
    TPYXSkinFileTableItem* item = Add();
    item->FileName = file->Name();
    item->Offset = offset;
    item->Size = Cardinal(file->Size());
    item->FileReference = file;
    return item;
}

void TPYXSkinFileTable::Build(const TPYXSkinFiles* files)
{
    Clear();
    std::vector<TPYXSkinFile*> sorted(files->begin(), files->end());
    // Sorting by size puts all possible duplicates next to each other, so each file is compared
    // only with the items just before it. The stable sort keeps files of equal size in their
    // original order, which makes the table repeatable for the same list.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](TPYXSkinFile* a, TPYXSkinFile* b) { return a->Size() < b->Size(); });
    Cardinal offset = 0;
    for (TPYXSkinFile* file : sorted) {
        // Items of the same size are the last ones made.
        const TPYXSkinFileTableItem* match = nullptr;
        for (Integer i = Count() - 1; i >= 0 && Items(i)->Size == Cardinal(file->Size()); --i)
            if (Items(i)->FileReference->CompareByData(file)) {
                match = Items(i);
                break;
            }
        // A duplicate takes the offset of its match and uses no space. With A of 10 bytes and B
        // and C of 20 equal bytes each, A is at 0, B and C are both at 10, and the next content
        // starts at 30.
        if (match)
            Add(file, match->Offset);
        else {
            Add(file, offset);
            offset += Cardinal(file->Size());
        }
    }
}

void TPYXSkinFileTable::Load(TStream* stream)
{
    Clear();
    Integer count;
    StreamReadBuffer(stream, &count, 4);
    // The count is checked before any item is made, so a damaged one cannot cause a huge
    // allocation: 1000 entries need at least 10000 remaining bytes. The product is taken in 64
    // bits because it could overflow 32. A count of zero or less leaves the table empty.
    if (count > 0 && Int64(count) * MinSkinEntrySize > stream->Size() - stream->Position())
        throw EReadError(SReadError);
    for (Integer i = 0; i < count; ++i)
        Add()->Load(stream);
}

void TPYXSkinFileTable::Save(TStream* stream) const
{
    Integer count = Count();
    StreamWriteBuffer(stream, &count, 4);
    for (TPYXSkinFileTableItem* item : *this)
        item->Save(stream);
}

// --- Format ----------------------------------------------------------------------

TPYXSkinVersion TPYXSkinFormatOVK4::ReadSkinVersion(TStream* stream) const
{
    Cardinal value;
    StreamReadBuffer(stream, &value, 4);
    return TPYXSkinVersion::FromCardinal(value);
}

void TPYXSkinFormatOVK4::Load(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    // ReadSkinVersion is virtual and may consume nothing, as in packages that store no version;
    // the key follows directly in either case. The same key serves the details block and the
    // content.
    skin->Details()->SetVersion(ReadSkinVersion(stream));
    Cardinal key;
    StreamReadBuffer(stream, &key, 4);
    LoadDetailsBlock(stream, skin->Details(), &key);
    LoadContent(stream, skin, onProgress, &key);
}

void TPYXSkinFormatOVK4::LoadDetails(TStream* stream, TPYXSkinDetails* details) const
{
    // The details object may have been used before, so it is emptied first. Reading stops after
    // the details block, which makes this much cheaper than Load, as no content is inflated.
    details->Clear();
    details->SetVersion(ReadSkinVersion(stream));
    Cardinal key;
    StreamReadBuffer(stream, &key, 4);
    LoadDetailsBlock(stream, details, &key);
}

void TPYXSkinFormatOVK4::Save(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    TPYXSkinHeader header = Header();
    StreamWriteBuffer(stream, &header, sizeof header);
    Cardinal version = skin->Details()->Version().ToCardinal();
    StreamWriteBuffer(stream, &version, 4);
    // The key comes from the current time, so two saves of the same skin can differ in their
    // bytes. It goes out ahead of both blocks because Load needs it to unscramble them.
    Cardinal key = PYXSkinKeyFromTime(Now());
    StreamWriteBuffer(stream, &key, 4);
    SaveDetailsBlock(stream, skin->Details(), &key);
    SaveContent(stream, skin, onProgress, &key);
}

void TPYXSkinFormatOVK4::LoadDetailsBlock(TStream* stream, TPYXSkinDetails* details, const Cardinal* key) const
{
    Integer size;
    StreamReadBuffer(stream, &size, 4);
    // The size is checked against the limits and then against what the stream still holds, before
    // any memory is taken for the block.
    if (size < MinDetailsSize || size > MaxDetailsSize)
        throw Exception(ClassName() + u".DetailsLoad fails");
    if (size > stream->Size() - stream->Position())
        throw EReadError(SReadError);
    TMemoryStream block;
    // The block is copied out whole, so the outer stream stands exactly at the content afterwards,
    // whatever the parsing below leaves unread, be it padding or a broken preview.
    StreamCopy(&block, stream, size);
    if (key)
        ScrambleBuffer(block.Memory(), size, *key);
    block.SetPosition(0);
    details->SetName(StreamReadWideStringWithLength(&block));
    details->SetAuthor(StreamReadWideStringWithLength(&block));
    details->SetDescription(StreamReadWideStringWithLength(&block));
    Byte hasPreview;
    StreamReadBuffer(&block, &hasPreview, 1);
    if (hasPreview) {
        // A preview that cannot be decoded is dropped and left empty, so the name, author and
        // description, and the skin itself, still load.
        try {
            details->Preview()->LoadFromStream(&block);
        } catch (const std::exception&) {
            details->Preview()->SetSize(0, 0);
        }
    }
}

namespace {

// The block is padded by 1 to 4 bytes to a multiple of 4.
Int64 PaddedDetailsSize(Int64 size) { return size + 4 - size % 4; }

} // namespace

void TPYXSkinFormatOVK4::SaveDetailsBlock(TStream* stream, TPYXSkinDetails* details, const Cardinal* key) const
{
    // Readers refuse a block they cannot hold, so nothing is written that
    // would make the file unreadable: a large preview is fitted to the
    // editor's size, and texts too long for the block fail the save.
    const std::pair<const char16_t*, const UnicodeString*> texts[] = {
        {u"Name", &details->Name()}, {u"Author", &details->Author()}, {u"Description", &details->Description()}};
    const auto failTooLong = [&] {
        // The message names the text with the most characters; on a tie it is the first in the
        // order above.
        const auto longest = std::max_element(std::begin(texts), std::end(texts), [](const auto& a, const auto& b) {
            return a.second->size() < b.second->size();
        });
        throw Exception(Format(u"The skin's details are too long to be saved: shorten the %s", {longest->first}));
    };
    // Each text with its 2-byte length, then the preview flag.
    Int64 textsSize = 1;
    // Characters take two bytes each. A name of 5, an author of 3 and an empty description give 1
    // + 12 + 8 + 2 = 23 bytes, padded to 24.
    for (const auto& text : texts)
        textsSize += 2 + 2 * Int64(text.second->size());
    if (PaddedDetailsSize(textsSize) > MaxDetailsSize)
        failTooLong();
    TMemoryStream block;
    for (const auto& text : texts)
        StreamWriteWideStringWithLength(&block, *text.second);
    Byte hasPreview = details->Preview()->Empty() ? 0 : 1;
    StreamWriteBuffer(&block, &hasPreview, 1);
    if (hasPreview) {
        details->Preview()->SaveToStream(&block);
        if (PaddedDetailsSize(block.Size()) > MaxDetailsSize) {
            // The block is cut back to just behind the preview flag, which stays 1, and the
            // position is set there so that the smaller preview replaces the first one without
            // leaving a tail of it.
            block.SetSize(textsSize);
            block.SetPosition(textsSize);
            PYXSaveFittedPreviewToStream(details->Preview(), &block);
            if (PaddedDetailsSize(block.Size()) > MaxDetailsSize) // the texts leave no room even for that
                failTooLong();
        }
    }
    // This must match PaddedDetailsSize, on which the limit checks rest: 9 bytes become 12, and 8
    // also become 12, since a full multiple gets 4 more.
    StreamWriteZeros(&block, 4 - block.Size() % 4);
    Integer size = Integer(block.Size());
    if (key)
        ScrambleBuffer(block.Memory(), size, *key);
    StreamWriteBuffer(stream, &size, 4);
    StreamWriteBuffer(stream, block.Memory(), size);
}

void TPYXSkinFormatOVK4::LoadContent(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress,
                                     const Cardinal* key) const
{
    TPYXTwoStageProgress progress(onProgress);
    Cardinal size;
    StreamReadBuffer(stream, &size, 4);
    std::unique_ptr<TMemoryStream> content = InflateStreamScrambled(stream, key, size, PackingProgress(progress.NextStage()));
    LoadFiles(content.get(), skin, progress.NextStage());
}

void TPYXSkinFormatOVK4::SaveContent(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress,
                                     const Cardinal* key) const
{
    TPYXTwoStageProgress progress(onProgress);
    // The size field stands before the packed data, so the content is first written in full to a
    // temporary file, where its length can be taken.
    TNUXTemporaryFileStream content(u"OVK4");
    SaveFiles(&content, skin, progress.NextStage());
    Cardinal size = Cardinal(content.Size());
    StreamWriteBuffer(stream, &size, 4);
    DeflateStreamScrambled(&content, stream, key, PackingProgress(progress.NextStage()));
}

void TPYXSkinFormatOVK4::LoadFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    TPYXSkinFileTable table;
    table.Load(stream);
    Int64 dataStart = stream->Position();
    Int64 dataSize = stream->Size() - dataStart;
    // Places already read, by offset and size. A second entry with the same place receives the
    // data object of the first, so duplicates are read from the stream once.
    std::map<std::pair<Cardinal, Cardinal>, TComPtr<IPYXSkinFileData>> stored;
    for (Integer i = 0; i < table.Count(); ++i) {
        const TPYXSkinFileTableItem* item = table.Items(i);
        // Offsets count from the end of the table. The sum is taken in 64 bits, as two large
        // 32-bit values could wrap round and pass the test.
        if (Int64(item->Offset) + Int64(item->Size) > dataSize)
            throw EReadError(SReadError);
        TPYXSkinFile* file = skin->Files()->Add(item->FileName);
        auto place = std::make_pair(item->Offset, item->Size);
        auto shared = stored.find(place);
        if (shared != stored.end())
            file->SetData(shared->second);
        else {
            stream->SetPosition(dataStart + item->Offset);
            StreamCopy(file->Data()->Stream(), stream, item->Size);
            stored.emplace(place, file->Data());
        }
        CallProgressEvent(nullptr, onProgress, i + 1, table.Count());
    }
}

void TPYXSkinFormatOVK4::SaveFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const
{
    TPYXSkinFileTable table;
    table.Build(skin->Files());
    TMemoryStream header;
    table.Save(&header);
    StreamWriteBuffer(stream, header.Memory(), header.Size());
    // Offsets rise in item order, so each distinct content follows the last.
    Int64 written = 0;
    for (Integer i = 0; i < table.Count(); ++i) {
        const TPYXSkinFileTableItem* item = table.Items(i);
        // A duplicate ends at or before what is already written and is skipped. For places (0,
        // 10), (10, 20) and (10, 20), written goes 0, 10, 30, and the third entry fails the test
        // 30 > 30. Empty files write nothing either. This depends on the item order made by Build.
        if (Int64(item->Offset) + item->Size > written) {
            StreamWriteBuffer(stream, item->FileReference->Data()->Memory(), item->Size);
            written += item->Size;
        }
        CallProgressEvent(nullptr, onProgress, i + 1, table.Count());
    }
}

const TUnit PYXSkinsV450Unit{"PYX.Skins.v450", [] { SkinManager()->Formats()->Add(FormatClass<TPYXSkinFormatOVK4>()); },
                             nullptr};
