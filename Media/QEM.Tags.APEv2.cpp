/*
 * Reads, writes and removes an APEv2 tag that sits at the end of a file, in front of any ID3v1 and
 * Lyrics3 data. ReadFooter is the gate for all of this: it finds and checks the footer, and the
 * positions of the items and of the whole tag follow from its result. The reader loads the items
 * in one piece and hands each to the mapped fields or the album art. The writer cuts the old tag
 * and everything behind it, appends new items and a footer, and puts the ID3v1 and Lyrics3 bytes
 * back. Deleting is a write with DeleteTagOnSaving set.
 */
#include "Media/QEM.Tags.APEv2.h"

#include <cstring>

#include "Media/QEM.Tags.ID3v1.h"
#include "NUX/Graphics/KUB.Images.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TQEMTagAPEv2)
IMPLEMENT_CLASS(TQEMTagAPEv2Filer)
IMPLEMENT_CLASS(TQEMTagAPEv2Reader)
IMPLEMENT_CLASS(TQEMTagAPEv2Writer)

namespace {

constexpr Integer FooterSize = 32;
constexpr Cardinal FlagHasHeader = 0x80000000u;
constexpr Cardinal FlagIsHeader = 0x20000000u;
// The value type sits in bits 1 and 2 of an item's flags, so type 1, binary, is stored as 2. Text
// is type 0.
constexpr Cardinal ItemBinary = 2;
// The limit is exclusive: 65534 bytes is the longest text value the reader takes. Cover art is not
// held to it.
constexpr Cardinal MaxTextValue = 65535;
// The smallest item: value size, flags, a one-byte key and its NUL.
constexpr Cardinal MinItemSize = 10;
constexpr const char* CoverKey = "Cover Art (Front)";

// The bytes are copied in the host's own order, so this and PutLE32 hold on little-endian targets.
// memcpy lets p be unaligned.
Cardinal GetLE32(const char* p)
{
    Cardinal v;
    std::memcpy(&v, p, 4);
    return v;
}

void PutLE32(std::string& s, Cardinal v)
{
    s.append(reinterpret_cast<const char*>(&v), 4);
}

// Item keys compare without regard to case, so "COVER ART (FRONT)" is found too.
bool SameAscii(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && SameText(Utf8ToString(a), Utf8ToString(b));
}

// ASize counts the items and this footer. AReserved must be 8 bytes long: 8 + 4 * 4 + 8 gives the
// 32 bytes that Write sends out.
std::string FooterBytes(Cardinal ASize, Cardinal ACount, Cardinal AFlags, const std::string& AReserved)
{
    std::string f = "APETAGEX";
    PutLE32(f, 2000);
    PutLE32(f, ASize);
    PutLE32(f, ACount);
    PutLE32(f, AFlags);
    f += AReserved;
    return f;
}

} // namespace

TQEMTagAPEv2::TQEMTagAPEv2()
{
    FTagName = u"APE";
    FAttributes = {atoAdditionalFields, atoCueSheetField, atoImageField};
}

std::unique_ptr<TQEMTagAPEv2> TQEMTagAPEv2::CreateFromStream(TStream* AStream)
{
    auto tag = std::make_unique<TQEMTagAPEv2>();
    tag->Read(AStream);
    return tag;
}

// Fills AFooter step by step. When it returns false, Size is still 0, so Exists() is false, but
// StreamSize and ID3v1Size are already set. In a file of 10000 bytes with a 128-byte ID3v1 block
// the footer is looked for at 9840; a size field of 500 then puts ItemsStart at 9372.
bool TQEMTagAPEv2::ReadFooter(TStream* AStream, TQEMTagAPEv2Footer& AFooter)
{
    AFooter = TQEMTagAPEv2Footer();
    AFooter.StreamSize = AStream->Size();
    AFooter.ID3v1Size = TQEMTagID3v1::GetTagSize(AStream);
    const Int64 footerEnd = AFooter.StreamSize - AFooter.ID3v1Size;
    if (footerEnd <= FooterSize)
        return false;
    std::string f(FooterSize, '\0');
    AStream->SetPosition(footerEnd - FooterSize);
    if (AStream->Read(f.data(), FooterSize) != FooterSize || f.compare(0, 8, "APETAGEX") != 0)
        return false;
    const Cardinal size = GetLE32(&f[12]);
    const Cardinal count = GetLE32(&f[16]);
    // The lower bound is tested first, so the subtraction cannot wrap. With size 500 the items
    // take 468 bytes, and a count above 46 is refused.
    if (size < FooterSize || size > footerEnd || count > (size - FooterSize) / MinItemSize)
        return false;
    AFooter.Version = GetLE32(&f[8]);
    AFooter.Size = size;
    AFooter.Count = count;
    AFooter.Flags = GetLE32(&f[20]);
    AFooter.Reserved = f.substr(24, 8);
    // A header counts only when it really stands in front of the items.
    if ((AFooter.Flags & FlagHasHeader) && AFooter.ItemsStart() >= FooterSize) {
        // HasHeader moves TagStart back by 32 bytes, and Write cuts the file there. Going by the
        // flag alone could cut off 32 bytes that belong to the audio.
        std::string h(FooterSize, '\0');
        AStream->SetPosition(AFooter.ItemsStart() - FooterSize);
        AFooter.HasHeader = AStream->Read(h.data(), FooterSize) == FooterSize && h.compare(0, 8, "APETAGEX") == 0;
    }
    return true;
}

// The result leaves out a header in front of the items, as the size field does.
Integer TQEMTagAPEv2::GetTagSize(TStream* AStream)
{
    TQEMTagAPEv2Footer footer;
    return ReadFooter(AStream, footer) ? static_cast<Integer>(footer.Size) : 0;
}

void TQEMTagAPEv2::Read(TStream* AStream)
{
    // The deleter calls Free because the filer comes from New, not from a plain new expression.
    std::unique_ptr<TQEMTagAPEv2Reader, void (*)(TQEMTagAPEv2Reader*)> reader(
        New<TQEMTagAPEv2Reader>(this, AStream), [](TQEMTagAPEv2Reader* r) { Free(r); });
    reader->Read();
}

void TQEMTagAPEv2::Write(TStream* AStream)
{
    std::unique_ptr<TQEMTagAPEv2Writer, void (*)(TQEMTagAPEv2Writer*)> writer(
        New<TQEMTagAPEv2Writer>(this, AStream), [](TQEMTagAPEv2Writer* w) { Free(w); });
    writer->Write();
}

// The temporary tag holds no fields; with the flag set, Write only cuts the old tag and restores
// the ID3v1 and Lyrics3 bytes.
void TQEMTagAPEv2::DeleteFromStream(TStream* AStream)
{
    TQEMTagAPEv2 tag;
    tag.SetDeleteTagOnSaving(true);
    tag.Write(AStream);
}

// --- Filers -------------------------------------------------------------------

void TQEMTagAPEv2Filer::AfterConstruction()
{
    inherited::AfterConstruction();
    Map("ALBUM", u"Album", true);
    Map("ALBUM ARTIST", u"AlbumArtist", true);
    Map("ARTIST", u"Artist", true);
    Map("BPM", u"BPM");
    Map("COMMENT", u"Comment");
    Map("COMPILATION", u"PartOfCompilation");
    Map("COMPOSER", u"Composer", true);
    Map("CONDUCTOR", u"Conductor");
    Map("COPYRIGHT", u"Copyright", true);
    Map("YEAR", u"Date");
    Map("DISC", u"Disk");
    // A second key for the same field, so a file may carry either name.
    Map("DiscNumber", u"Disk");
    Map("ENCODEDBY", u"EncodedBy", true);
    Map("GENRE", u"Genre", true);
    Map("LYRICS", u"Lyrics");
    Map("LYRICIST", u"Lyricist", true);
    Map("MOOD", u"Mood", true);
    Map("Publisher", u"Publisher", true);
    Map("RATING", u"Rating");
    Map("TITLE", u"Title");
    Map("TRACK", u"Track");
    Map("LABELNO", u"Catalog");
    Map("ISRC", u"ISRC");
    Map("URL", u"Link", true);
}

// Several values in one item are separated by NUL; the fields use ';' instead, so "A", NUL, "B"
// becomes "A;B".
UnicodeString TQEMTagAPEv2Filer::DecodeMultipleValues(const UnicodeString& AValue)
{
    UnicodeString s = AValue;
    std::replace(s.begin(), s.end(), u'\0', u';');
    return s;
}

// Every ';' turns into a separator, whether it came from DecodeMultipleValues or was part of the
// text.
UnicodeString TQEMTagAPEv2Filer::EncodeMultipleValues(const UnicodeString& AValue)
{
    UnicodeString s = AValue;
    std::replace(s.begin(), s.end(), u';', u'\0');
    return s;
}

void TQEMTagAPEv2Reader::Read()
{
    FTag->SetTagSize(0);
    TQEMTagAPEv2Footer footer;
    if (!TQEMTagAPEv2::ReadFooter(FStream, footer))
        return;
    FTag->SetTagSize(footer.Size);
    // The items region, read at once: every size is checked against it.
    const Int64 regionSize = footer.Size - FooterSize;
    std::string region(static_cast<size_t>(regionSize), '\0');
    FStream->SetPosition(footer.ItemsStart());
    FStream->ReadBuffer(region.data(), regionSize);
    size_t pos = 0;
    FTag->BeginUpdate();
    try {
        for (Cardinal i = 0; i < footer.Count; ++i) {
            // Nine bytes are the value size, the flags and at least the key's NUL. An item that
            // does not fit ends the loop, and the fields set so far stay.
            if (region.size() - pos < 9)
                break;
            const Cardinal valueSize = GetLE32(&region[pos]);
            // Steps over the item's flags as well: the key, not the type bits, decides how the
            // value is treated.
            pos += 8;
            const size_t nul = region.find('\0', pos);
            if (nul == std::string::npos)
                break;
            const std::string key = region.substr(pos, nul - pos);
            pos = nul + 1;
            if (valueSize > region.size() - pos)
                break;
            const std::string_view value(region.data() + pos, valueSize);
            pos += valueSize;
            if (SameAscii(key, CoverKey)) {
                // The value is a file name, a NUL and the picture. If the NUL is at 21, the
                // picture starts at 22; with no NUL or nothing after it, the album art is cleared.
                const size_t nameEnd = value.find('\0');
                const size_t pictureStart = nameEnd == std::string_view::npos ? value.size() : nameEnd + 1;
                if (pictureStart < value.size()) {
                    FTag->SetAlbumArt(
                        TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(value.substr(pictureStart))).Get());
                } else {
                    FTag->SetAlbumArt(nullptr);
                }
            } else if (valueSize < MaxTextValue) {
                SetFieldValue(key, std::string(value));
            }
        }
    } catch (...) {
        // BeginUpdate must be matched on the error path too, before the exception goes on.
        FTag->EndUpdate();
        throw;
    }
    FTag->EndUpdate();
}

Cardinal TQEMTagAPEv2Writer::WriteFields(TStream* AStream)
{
    Cardinal count = 0;
    // The stored size covers the value alone: "Title" with "Song" stores 4 and takes 8 + 6 + 4 =
    // 18 bytes.
    auto writeItem = [&](const std::string& key, const std::string& value, Cardinal flags) {
        std::string item;
        PutLE32(item, static_cast<Cardinal>(value.size()));
        PutLE32(item, flags);
        item += key;
        item += '\0';
        item += value;
        AStream->WriteBuffer(item.data(), static_cast<Int64>(item.size()));
        ++count;
    };
    EnumValues([&](const std::string& name, const std::string& value) { writeItem(name, value, 0); }, false);
    if (IKUBImageContainer* art = FTag->AlbumArt()) {
        const TNUXImageFormat format = TKUBImageFormatHelper::GetFormat(art);
        const UnicodeString ext = format == ifGIF ? UnicodeString() : TKUBImageFormatHelper::GetExt(format);
        // The NUL after the name is needed, because the reader looks for it to find the picture.
        std::string value = std::string(CoverKey) + StringToUtf8(ext) + '\0';
        TMemoryStream* data = art->LockData();
        // The bytes are copied while the data is locked; the pointer is not used after UnlockData.
        value.append(static_cast<const char*>(data->Memory()), static_cast<size_t>(data->Size()));
        art->UnlockData();
        writeItem(CoverKey, value, ItemBinary);
    }
    return count;
}

void TQEMTagAPEv2Writer::Write()
{
    TQEMTagAPEv2Footer footer;
    const bool exists = TQEMTagAPEv2::ReadFooter(FStream, footer);
    // The size and the ID3v1 length are taken before SetSize, while the old end of the file is
    // still in place.
    const Int64 size = FStream->Size();
    const Integer id3v1Size = TQEMTagID3v1::GetTagSize(FStream);
    if (!exists && FTag->DeleteTagOnSaving())
        return;
    std::string trailer(static_cast<size_t>(id3v1Size), '\0');
    FStream->SetPosition(size - id3v1Size);
    FStream->ReadBuffer(trailer.data(), id3v1Size);
    // The old header goes with the old items: a new one is not written.
    FStream->SetSize(exists ? footer.TagStart() : size - id3v1Size);
    FStream->SetPosition(FStream->Size());
    if (!FTag->DeleteTagOnSaving()) {
        const Int64 start = FStream->Position();
        const Cardinal count = WriteFields(FStream);
        const Int64 itemsSize = FStream->Position() - start;
        // Both header bits are cleared to match a tag without a header. Other flags and the
        // reserved bytes carry over from the old footer, or are zero when there was none.
        const std::string f =
            FooterBytes(static_cast<Cardinal>(itemsSize + FooterSize), count,
                        footer.Flags & ~(FlagHasHeader | FlagIsHeader), footer.Reserved);
        FStream->WriteBuffer(f.data(), FooterSize);
    }
    // Also runs when the tag is deleted, so the ID3v1 and Lyrics3 data survive.
    FStream->WriteBuffer(trailer.data(), id3v1Size);
}

// The name matches the FTagName that the constructor sets.
const TUnit QEMTagsAPEv2Unit = {"QEM.Tags.APEv2", [] { TagsManager()->RegisterTag(u"APE"); }, nullptr};
