/*
 * Reads and writes a Vorbis comment block: a vendor string, a count and that many "name=value"
 * entries, each string preceded by a little-endian length. ReadBlock and BlockBytes each create a
 * short-lived reader or writer, let the tag adjust its name map and run it over a block in memory;
 * the stream versions only wrap these two. Pictures travel as Base64 text in an entry of their
 * own, which TQEMTagVorbisPicture converts to and from image containers. A picture that is not
 * shown as album art can be kept as a custom field.
 */
#include "Media/QEM.Tags.VorbisComments.h"

#include "Common/Common.Bytes.h"
#include "NUX/Base/NUX.Utils.Strings.Transcode.h"
#include "NUX/Graphics/KUB.Images.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TQEMTagVorbisComments)
IMPLEMENT_CLASS(TQEMTagVorbisCommentsFiler)
IMPLEMENT_CLASS(TQEMTagVorbisCommentsReader)
IMPLEMENT_CLASS(TQEMTagVorbisCommentsWriter)

namespace {

constexpr const char* PictureKey = "METADATA_BLOCK_PICTURE";
// Limits the MIME type and the description of a picture; a longer one makes Decode reject the
// whole picture.
constexpr Cardinal MaxPictureText = 512;

template <class T>
using TFilerPtr = std::unique_ptr<T, void (*)(T*)>;

// The filer gets no stream, so only its calls on memory blocks may be used. AdjustMap runs before
// the filer is handed out, because the map must be complete when the first field is read or
// written.
template <class T>
TFilerPtr<T> NewVorbisFiler(TQEMTagVorbisComments* ATag, bool AWriting)
{
    TFilerPtr<T> filer(New<T>(ATag, nullptr), [](T* f) { Free(f); });
    ATag->AdjustMap(filer.get(), AWriting);
    return filer;
}

// Reads the numbers and strings of a block without passing its end.
class TVorbisBlockCursor {
public:
    // The cursor copies nothing: the views it hands out are valid only as long as the block behind
    // ABlock. A failed call leaves the position where it was.
    explicit TVorbisBlockCursor(std::string_view ABlock) : FBlock(ABlock) {}
    size_t Left() const { return FBlock.size() - FPos; }
    size_t Position() const { return FPos; }
    bool Number(Cardinal& AValue, bool ABigEndian)
    {
        if (Left() < 4)
            return false;
        AValue = ABigEndian ? ReadBE32(FBlock.data() + FPos) : ReadLE32(FBlock.data() + FPos);
        FPos += 4;
        return true;
    }
    bool Bytes(size_t ACount, std::string_view& AValue)
    {
        // Comparing with what is left, instead of adding ACount to the position, cannot overflow
        // for a huge length.
        if (ACount > Left())
            return false;
        AValue = FBlock.substr(FPos, ACount);
        FPos += ACount;
        return true;
    }

private:
    std::string_view FBlock;
    size_t FPos = 0;
};

} // namespace

// --- TQEMTagVorbisComments ------------------------------------------------------

TQEMTagVorbisComments::TQEMTagVorbisComments()
{
    FTagName = u"Vorbis";
    FAttributes = {atoPlacedAtFileBeginning, atoAdditionalFields, atoCueSheetField, atoImageField};
}

std::unique_ptr<TQEMTagVorbisComments> TQEMTagVorbisComments::CreateFromStream(TStream* AStream)
{
    auto tag = std::make_unique<TQEMTagVorbisComments>();
    tag->Read(AStream);
    return tag;
}

void TQEMTagVorbisComments::DoAssign(const TKUBCustomFileInfo* ASource)
{
    inherited::DoAssign(ASource);
    // The vendor is copied only from another tag of this class; from any other source the present
    // one stays.
    if (auto* source = dynamic_cast<const TQEMTagVorbisComments*>(ASource))
        FVendor = source->FVendor;
}

void TQEMTagVorbisComments::Read(TStream* AStream)
{
    // Takes everything from the current position to the end of the stream, or an empty block when
    // the position is already past it.
    std::string block(static_cast<size_t>(std::max<Int64>(AStream->Size() - AStream->Position(), 0)), '\0');
    AStream->ReadBuffer(block.data(), static_cast<Int64>(block.size()));
    ReadBlock(block);
}

void TQEMTagVorbisComments::ReadBlock(std::string_view ABlock)
{
    NewVorbisFiler<TQEMTagVorbisCommentsReader>(this, false)->Read(ABlock);
}

std::string TQEMTagVorbisComments::BlockBytes()
{
    std::string block;
    NewVorbisFiler<TQEMTagVorbisCommentsWriter>(this, true)->WriteFields(block);
    return block;
}

void TQEMTagVorbisComments::Write(TStream* AStream)
{
    const std::string block = BlockBytes();
    AStream->WriteBuffer(block.data(), static_cast<Int64>(block.size()));
}

// --- Filers -----------------------------------------------------------------------

void TQEMTagVorbisCommentsFiler::AfterConstruction()
{
    inherited::AfterConstruction();
    // Several names can lead to one property, so TotalDiscs and DISCTOTAL both give DiskTotal on
    // reading.
    Map("Album", u"Album", true);
    Map("Album Artist", u"AlbumArtist", true);
    Map("Artist", u"Artist", true);
    Map("BPM", u"BPM");
    Map("LABELNO", u"Catalog");
    Map("Comment", u"Comment");
    Map("Description", u"Comment");
    Map("Compilation", u"PartOfCompilation");
    Map("Composer", u"Composer", true);
    Map("CONDUCTOR", u"Conductor");
    Map("Copyright", u"Copyright", true);
    Map("Date", u"Date");
    Map("Year", u"Date");
    Map("DiscNumber", u"DiskNumber");
    Map("TotalDiscs", u"DiskTotal");
    Map("DISCTOTAL", u"DiskTotal");
    Map("EncodedBy", u"EncodedBy", true);
    Map("Genre", u"Genre", true);
    Map("ISRC", u"ISRC");
    Map("Lyricist", u"Lyricist", true);
    Map("Lyrics", u"Lyrics");
    Map("UNSYNCEDLYRICS", u"Lyrics");
    Map("Mood", u"Mood", true);
    Map("Organization", u"Publisher", true);
    Map("Rating", u"Rating");
    Map("Title", u"Title");
    Map("TrackNumber", u"TrackNumber");
    Map("TotalTracks", u"TrackTotal");
    Map("TRACKTOTAL", u"TrackTotal");
    Map("Url", u"Link", true);
}

void TQEMTagVorbisCommentsReader::Read(std::string_view ABlock)
{
    auto* tag = static_cast<TQEMTagVorbisComments*>(FTag);
    TVorbisBlockCursor cursor(ABlock);
    std::string_view vendor;
    Cardinal length = 0, count = 0;
    FTag->BeginUpdate();
    try {
        // Every length must fit what is left of the block, so a hostile count
        // or length allocates nothing.
        if (cursor.Number(length, false) && cursor.Bytes(length, vendor) && cursor.Number(count, false)) {
            tag->FVendor = std::string(vendor);
            // Each entry takes at least the four bytes of its length, so 40 bytes left can hold no
            // more than 10 entries, whatever the stored count says.
            count = static_cast<Cardinal>(std::min<size_t>(count, cursor.Left() / 4));
            std::string_view comment;
            // The first entry that does not fit ends the loop; those read before it are kept.
            for (Cardinal i = 0; i < count && cursor.Number(length, false) && cursor.Bytes(length, comment); ++i)
                SetFieldValue(comment);
        }
    } catch (...) {
        FTag->EndUpdate();
        throw;
    }
    FTag->EndUpdate();
    // Counts the bytes consumed, not the length of the block, so data behind the last entry is
    // left out.
    SetTagSize(static_cast<Integer>(cursor.Position()));
}

void TQEMTagVorbisCommentsReader::SetFieldValue(std::string_view AData)
{
    // Only the first "=" separates: "Title=a=b" gives the name "Title" and the value "a=b". An
    // entry without one is ignored.
    const size_t equal = AData.find('=');
    if (equal == std::string_view::npos)
        return;
    SetFieldValue(std::string(AData.substr(0, equal)), std::string(AData.substr(equal + 1)));
}

// Pictures are handled here and all other names go to the base class. FAlbumArtType is the type of
// the picture now shown, and FAlbumArtComment its original text in case a later picture takes its
// place.
void TQEMTagVorbisCommentsReader::SetFieldValue(const std::string& AFieldName, const std::string& AValue)
{
    if (SameAsciiText(AFieldName, PictureKey)) {
        // A front cover is final: pictures after it are kept as text in the custom fields.
        if (FAlbumArtType == aatCoverFront) {
            FTag->CustomFields().Add(AFieldName, AValue);
            return;
        }
        // The picture shown so far is not a front cover and makes way for this one. If a back
        // cover comes first and a front cover second, the back cover's text moves to the custom
        // fields here and the front cover becomes the album art.
        if (!FAlbumArtComment.empty())
            FTag->CustomFields().Add(PictureKey, FAlbumArtComment);
        TQEMAlbumArtType type = aatUnknown;
        TComPtr<IKUBImageContainer> image = TQEMTagVorbisPicture::DecodeMime(AValue, type);
        FTag->SetAlbumArt(image.Get());
        FAlbumArtType = image ? type : aatUnknown;
        FAlbumArtComment = image ? AValue : std::string();
    } else if (SameAsciiText(AFieldName, "CoverArt")) {
        // This entry holds the bare image without the header that Decode expects. It counts as a
        // front cover, so later pictures do not replace it.
        const TBytes data = TNUXMimecode::DecodeBytes(AValue);
        TBytesStream stream(data);
        FTag->SetAlbumArt(data.empty() ? nullptr
                                       : TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&stream)).Get());
        FAlbumArtType = aatCoverFront;
        FAlbumArtComment.clear();
    } else {
        inherited::SetFieldValue(AFieldName, AValue);
    }
}

void TQEMTagVorbisCommentsWriter::WriteFields(std::string& ABlock)
{
    auto* tag = static_cast<TQEMTagVorbisComments*>(FTag);
    const std::string& vendor = tag->Vendor().empty() ? tag->DefaultVendor() : tag->Vendor();
    AppendLE32(ABlock, static_cast<Cardinal>(vendor.size()));
    ABlock += vendor;
    // An offset and not a pointer, because the block may be reallocated as it grows. The zero
    // written here is replaced once the entries have been counted.
    const size_t countAt = ABlock.size();
    AppendLE32(ABlock, 0);
    FFieldCount = 0;
    // What remains is a complete block with a vendor and no entries.
    if (FTag->DeleteTagOnSaving())
        return;
    auto comment = [&](const std::string& name, const std::string& value) {
        // The length covers the name, the "=" and the value: "Title=Abc" stores 5 + 1 + 3 = 9.
        AppendLE32(ABlock, static_cast<Cardinal>(name.size() + 1 + value.size()));
        ABlock += name;
        ABlock += '=';
        ABlock += value;
        ++FFieldCount;
    };
    EnumValues(comment, true);
    if (IKUBImageContainer* art = FTag->AlbumArt())
        if (const std::string text = TQEMTagVorbisPicture::EncodeToMime(art); !text.empty())
            comment(PictureKey, text);
    WriteLE32(&ABlock[countAt], FFieldCount);
}

// Needs a writer that was created with a stream, unlike those from NewVorbisFiler.
void TQEMTagVorbisCommentsWriter::Write()
{
    std::string block;
    WriteFields(block);
    FStream->WriteBuffer(block.data(), static_cast<Int64>(block.size()));
}

// --- TQEMTagVorbisPicture -----------------------------------------------------------

TComPtr<IKUBImageContainer> TQEMTagVorbisPicture::Decode(std::string_view ABlock, TQEMAlbumArtType& AType)
{
    TVorbisBlockCursor cursor(ABlock);
    Cardinal type = 0, mimeLength = 0, descriptionLength = 0, dataLength = 0;
    std::string_view mime, description, skipped, data;
    // The fields have to be read in this order, as each length decides where the next field
    // starts. Numbers are big-endian here, in contrast to the comment block. On failure AType is
    // left unchanged.
    if (!cursor.Number(type, true) || !cursor.Number(mimeLength, true) || mimeLength > MaxPictureText ||
        !cursor.Bytes(mimeLength, mime) || !cursor.Number(descriptionLength, true) ||
        descriptionLength > MaxPictureText || !cursor.Bytes(descriptionLength, description) ||
        !cursor.Bytes(16, skipped) || !cursor.Number(dataLength, true) || dataLength == 0 ||
        !cursor.Bytes(dataLength, data))
        return nullptr;
    // A type beyond the known range would be no valid enum value, so it becomes unknown and the
    // description is tried instead.
    AType = type <= aatPublisherLogo ? static_cast<TQEMAlbumArtType>(type) : aatUnknown;
    if (AType == aatUnknown) {
        const std::string text(description);
        if (SameAsciiText(text, "Front"))
            AType = aatCoverFront;
        else if (SameAsciiText(text, "Back"))
            AType = aatCoverBack;
        else if (SameAsciiText(text, "Leaflet"))
            AType = aatLeafletPage;
    }
    TBytesStream stream(TBytes(data.begin(), data.end()));
    return TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&stream));
}

TComPtr<IKUBImageContainer> TQEMTagVorbisPicture::DecodeMime(std::string_view S, TQEMAlbumArtType& AType)
{
    const TBytes bytes = TNUXMimecode::DecodeBytes(std::string(S));
    return Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), AType);
}

std::string TQEMTagVorbisPicture::Encode(IKUBImageContainer* AImage)
{
    const Int64 size = AImage ? AImage->GetDataSize() : 0;
    // No image or an empty one gives an empty string, which EncodeToMime passes on and WriteFields
    // takes as a sign to write no picture entry.
    if (size <= 0)
        return {};
    const std::string mime = StringToUtf8(TKUBImageFormatHelper::GetMimeType(AImage));
    std::string out;
    AppendBE32(out, aatCoverFront);
    AppendBE32(out, static_cast<Cardinal>(mime.size()));
    out += mime;
    // Five numbers of four bytes: the description's length, which is zero so that no text follows,
    // and the 16 bytes that Decode skips.
    out.append(20, '\0'); // description, width, height, depth, colours
    // The length comes from GetDataSize and the bytes from the locked stream; the two must agree
    // for Decode to find the whole picture.
    AppendBE32(out, static_cast<Cardinal>(size));
    TMemoryStream* data = AImage->LockData();
    out.append(static_cast<const char*>(data->Memory()), static_cast<size_t>(data->Size()));
    AImage->UnlockData();
    return out;
}

std::string TQEMTagVorbisPicture::EncodeToMime(IKUBImageContainer* AImage)
{
    const std::string picture = Encode(AImage);
    if (picture.empty())
        return {};
    TMemoryStream text;
    TNUXMimecode::Encode(picture.data(), static_cast<NativeInt>(picture.size()), &text);
    return std::string(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
}

const TUnit QEMTagsVorbisCommentsUnit = {"QEM.Tags.VorbisComments", [] { TagsManager()->RegisterTag(u"Vorbis"); },
                                         nullptr};
