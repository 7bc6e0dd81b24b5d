/*
 * Converts between a comment block and the tag's fields in both directions. Read walks the
 * length-prefixed comments and hands each name and value to the virtual SetFieldValue, which tries
 * the plain text fields, then the typed ones, then pictures, and keeps an unknown name as a custom
 * field. Write sends the fields through WriteField, which appends and counts in one step, and
 * patches the count in at the end. The FLAC and Opus tags reuse both paths and override just
 * names, vendor and gain output. Numbers in the block are little-endian, while those in the
 * picture structure are big-endian.
 */
#include "version3/Services/Tags/QEM.Tags.VorbisComments.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "Common/Common.Bytes.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagVorbisComments)
IMPLEMENT_CLASS(TQEMTagFLAC)
IMPLEMENT_CLASS(TQEMTagOpus)

namespace {

constexpr char VorbisPictureName[] = "METADATA_BLOCK_PICTURE";
// A longer MIME type is taken as a sign of a damaged picture structure.
constexpr Cardinal MaxMimeLength = 254;

// Folds ASCII letters only, so other bytes must match exactly. The sizes are compared first
// because std::equal reads as many characters of B as A has.
bool SameName(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
               return (a >= 'a' && a <= 'z' ? a - 32 : a) == (b >= 'a' && b <= 'z' ? b - 32 : b);
           });
}

std::string UpperName(std::string_view AName)
{
    std::string name(AName);
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return name;
}

// Trimmed of bytes below 33; an invalid UTF-8 value is empty.
UnicodeString DecodeCommentValue(std::string_view AValue)
{
    // The cast matters where char is signed: a byte such as C3 of a UTF-8 sequence would otherwise
    // count as negative, fall below 33 and be trimmed.
    while (!AValue.empty() && Byte(AValue.front()) < 33)
        AValue.remove_prefix(1);
    while (!AValue.empty() && Byte(AValue.back()) < 33)
        AValue.remove_suffix(1);
    return DecodeUTF8(AValue);
}

// Base64 text as bytes; false for any character outside the alphabet.
bool DecodeBase64(std::string_view AText, TMemoryStream& ABytes)
{
    return TNUXMimicode::Decode(UnicodeString(AText.begin(), AText.end()), &ABytes);
}

std::string EncodeBase64(std::string_view ABytes)
{
    // The caller owns the stream Encode returns, hence the unique_ptr; its bytes are copied into
    // the string before it goes.
    const std::unique_ptr<TMemoryStream> text(TNUXMimicode::Encode(ABytes.data(), Integer(ABytes.size())));
    return std::string(static_cast<const char*>(text->Memory()), size_t(text->Size()));
}

// The big-endian number at AAt, moving past it; false past the end.
bool TakeBE32(std::string_view ABytes, size_t& AAt, Cardinal& AValue)
{
    // AAt must not exceed the size, or the unsigned subtraction would wrap and the check would
    // pass.
    if (ABytes.size() - AAt < 4)
        return false;
    AValue = ReadBE32(ABytes.data() + AAt);
    AAt += 4;
    return true;
}

} // namespace

TQEMTagVorbisComments::TQEMTagVorbisComments()
{
    TagName = u"Vorbis";
    Attributes = {atoPlacedAtFileBeginning, atoAdditionalFields, atoCueSheetField, atoImageField};
}

void TQEMTagVorbisComments::DoAssign(const TKUBCustomFileInfo* ASource)
{
    inherited::DoAssign(ASource);
    // The vendor is taken over from a Vorbis comment tag or a class derived from it; any other
    // source leaves it as it was.
    if (auto* source = dynamic_cast<const TQEMTagVorbisComments*>(ASource))
        Vendor = source->Vendor;
}

void TQEMTagVorbisComments::Read(std::string_view ABlock)
{
    BeginUpdate();
    try {
        ClearData();
        ClearAlbumArt();
        Vendor.clear();
        size_t at = 0;
        // Reads a length and reports whether that many bytes follow. The position moves past the 4
        // bytes even when the data they announce does not fit, but it never passes the block's
        // end, so the subtractions cannot wrap.
        auto takeLength = [&](Cardinal& ALength) {
            if (ABlock.size() - at < 4)
                return false;
            ALength = ReadLE32(ABlock.data() + at);
            at += 4;
            return ALength <= ABlock.size() - at;
        };
        Cardinal length = 0, count = 0;
        if (takeLength(length)) {
            Vendor = AnsiString(ABlock.substr(at, length));
            at += length;
            // A block that ends after the vendor leaves the count at 0 and so has no comments.
            if (ABlock.size() - at >= 4) {
                count = ReadLE32(ABlock.data() + at);
                at += 4;
            }
            // A comment takes at least its length's 4 bytes.
            for (Cardinal i = 0; i < count && takeLength(length); ++i) {
                const std::string_view comment = ABlock.substr(at, length);
                at += length;
                // The first '=' splits, so a value may contain more of them. A comment without one
                // is skipped, though its bytes are still stepped over.
                const size_t equals = comment.find('=');
                if (equals != std::string_view::npos)
                    SetFieldValue(comment.substr(0, equals), comment.substr(equals + 1));
            }
        }
        // The bytes consumed, not the block's size. Vendor "ab" and the single comment "A=b" give
        // 4 + 2 + 4 + 4 + 3 = 17.
        TagSize = Integer(std::min<size_t>(at, size_t(std::numeric_limits<Integer>::max())));
    } catch (...) {
        // Without this the update begun above would stay open after an exception.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TQEMTagVorbisComments::SetFieldValue(std::string_view AName, std::string_view AValue)
{
    struct TMapped {
        const char* Name;
        TKUBFileInfoField Field;
    };
    // Several names may share a field, in which case the comment read last wins.
    static constexpr TMapped Texts[] = {
        {"Album", fiAlbum},         {"Album Artist", fiAlbumArtist}, {"Ensemble", fiAlbumArtist},
        {"Artist", fiArtist},       {"Comment", fiComment},          {"Description", fiComment},
        {"Composer", fiComposer},   {"Copyright", fiCopyright},      {"Date", fiDate},
        {"EncodedBy", fiEncoder},   {"Genre", fiGenre},              {"Location", fiLink},
        {"Url", fiLink},            {"Lyrics", fiLyrics},            {"Organization", fiPublisher},
        {"Title", fiTitle},         {"CueSheet", fiCueSheet},
    };
    for (const TMapped& m : Texts)
        if (SameName(AName, m.Name)) {
            SetFieldText(m.Field, DecodeCommentValue(AValue));
            return;
        }
    // Numbers that do not parse become 0. BPM is also held within a SmallInt, so "40000" is stored
    // as 32767.
    const UnicodeString value = DecodeCommentValue(AValue);
    if (SameName(AName, "DiscNumber"))
        SetDiskNumber(value);
    else if (SameName(AName, "TotalDiscs"))
        SetDiskTotal(value);
    else if (SameName(AName, "TrackNumber"))
        SetTrackNumber(value);
    else if (SameName(AName, "TotalTracks"))
        SetTrackTotal(value);
    else if (SameName(AName, "BPM"))
        SetBPM(SmallInt(std::clamp<Integer>(StrToIntDef(value, 0), 0, std::numeric_limits<SmallInt>::max())));
    else if (SameName(AName, "Rating"))
        SetRating(StrToIntDef(value, 0));
    else if (SameName(AName, "replaygain_album_gain"))
        SetAlbumGain(TextToFloat(value));
    else if (SameName(AName, "replaygain_album_peak"))
        SetAlbumPeak(TextToFloat(value));
    else if (SameName(AName, "replaygain_track_gain"))
        SetTrackGain(TextToFloat(value));
    else if (SameName(AName, "replaygain_track_peak"))
        SetTrackPeak(TextToFloat(value));
    else if (SameName(AName, VorbisPictureName) || SameName(AName, "CoverArt")) {
        // The two names differ in content: one holds a picture structure, CoverArt the bare image
        // file.
        TMemoryStream bytes;
        TComPtr<IKUBImageContainer> image;
        if (DecodeBase64(AValue, bytes) && bytes.Size() > 0) {
            const std::string_view data(static_cast<const char*>(bytes.Memory()), size_t(bytes.Size()));
            if (SameName(AName, VorbisPictureName))
                image = DecodePictureBlock(data);
            else
                image = New<TKUBImageContainer>(&bytes);
        }
        // A picture that cannot be decoded also clears the art an earlier comment has set.
        if (image)
            SetAlbumArt(image.Get());
        else
            ClearAlbumArt();
    } else {
        // Removed first so that the later comment replaces the earlier. The value is stored as its
        // raw bytes, neither trimmed nor decoded.
        CustomFields().Remove(AName);
        CustomFields().Add(AnsiString(AName), AnsiString(AValue));
    }
}

void TQEMTagFLAC::SetFieldValue(std::string_view AName, std::string_view AValue)
{
    // These names must be caught before the base class sees them, as it would file them under
    // custom fields.
    if (SameName(AName, "AlbumArtist"))
        SetAlbumArtist(DecodeCommentValue(AValue));
    else if (SameName(AName, "DiscTotal"))
        SetDiskTotal(DecodeCommentValue(AValue));
    else if (SameName(AName, "TrackTotal"))
        SetTrackTotal(DecodeCommentValue(AValue));
    else
        inherited::SetFieldValue(AName, AValue);
}

void TQEMTagVorbisComments::WriteField(std::string& ABlock, std::string_view AName, Cardinal& ACount,
                                       std::string_view AValue) const
{
    // Returning before the count is raised keeps the count equal to the comments really written.
    if (AValue.empty())
        return;
    const std::string name = UpperName(AName);
    // The length covers the name, the '=' and the value: "TITLE=Abc" has 5 + 1 + 3 = 9.
    AppendLE32(ABlock, Cardinal(name.size() + 1 + AValue.size()));
    ABlock += name;
    ABlock += '=';
    ABlock += AValue;
    ++ACount;
}

void TQEMTagVorbisComments::WriteReplayGain(std::string& ABlock, Cardinal& ACount) const
{
    WriteField(ABlock, "REPLAYGAIN_ALBUM_PEAK", ACount, PeakToTextA(AlbumPeak()));
    WriteField(ABlock, "REPLAYGAIN_ALBUM_GAIN", ACount, GainToTextA(AlbumGain()));
    WriteField(ABlock, "REPLAYGAIN_TRACK_PEAK", ACount, PeakToTextA(TrackPeak()));
    WriteField(ABlock, "REPLAYGAIN_TRACK_GAIN", ACount, GainToTextA(TrackGain()));
}

std::string TQEMTagVorbisComments::Write(bool AWithAlbumArt) const
{
    // A vendor read from a file is kept; the class's default serves only when there is none.
    const AnsiString vendor = Vendor.empty() ? GetDefaultVendor() : Vendor;
    std::string block;
    AppendLE32(block, Cardinal(vendor.size()));
    block += vendor;
    // An offset rather than a pointer, because the string may move its memory as it grows.
    const size_t countAt = block.size();
    AppendLE32(block, 0);
    Cardinal count = 0;
    // A deleted tag still yields a valid block: the vendor and a count of 0.
    if (!Deleted) {
        auto text = [&](std::string_view AName, std::u16string_view AValue) {
            WriteField(block, AName, count, EncodeUTF8(AValue));
        };
        text("DATE", Date());
        text("ALBUM", Album());
        text("ARTIST", Artist());
        text(AlbumArtistName(), AlbumArtist());
        text("COMMENT", Comment());
        text("COMPOSER", Composer());
        text("COPYRIGHT", Copyright());
        text("DISCNUMBER", DiskNumber());
        text(DiskTotalName(), DiskTotal());
        text("ENCODEDBY", Encoder());
        text("GENRE", Genre());
        text("LOCATION", Link());
        text("LYRICS", Lyrics());
        text("ORGANIZATION", Publisher());
        text("TITLE", Title());
        text("TRACKNUMBER", TrackNumber());
        text(TrackTotalName(), TrackTotal());
        // The link goes out under LOCATION and URL; both names are read back into the same field.
        text("URL", Link());
        text("CUESHEET", CueSheet());
        WriteReplayGain(block, count);
        if (BPM() > 0)
            text("BPM", IntToStr(BPM()));
        if (Rating() > 0)
            text("RATING", IntToStr(Rating()));
        if (AWithAlbumArt && AlbumArt())
            WriteField(block, VorbisPictureName, count, EncodeBase64(EncodePictureBlock(AlbumArt())));
        // The names go out in upper case like the others, the values byte for byte.
        const TKUBFileInfoCustomFields& custom = CustomFields();
        for (Integer i = 0; i < custom.Count(); ++i)
            WriteField(block, custom.GetItem(i)->Name, count, custom.GetItem(i)->Value);
    }
    WriteLE32(block.data() + countAt, count);
    return block;
}

TComPtr<IKUBImageContainer> TQEMTagVorbisComments::DecodePictureBlock(std::string_view ABlock)
{
    size_t at = 4; // the picture type
    Cardinal mime = 0, description = 0, size = 0;
    // The size test must come first, since TakeBE32 relies on a position inside the block.
    if (ABlock.size() < at || !TakeBE32(ABlock, at, mime) || mime > MaxMimeLength || mime > ABlock.size() - at)
        return nullptr;
    at += mime;
    // The description is checked before it is subtracted, so the test for the 16 bytes after it
    // cannot wrap.
    if (!TakeBE32(ABlock, at, description) || description > ABlock.size() - at || ABlock.size() - at - description < 16)
        return nullptr;
    at += description + 16; // width, height, depth, colours
    if (!TakeBE32(ABlock, at, size) || size == 0 || size > 0x7FFFFFFF || size > ABlock.size() - at)
        return nullptr;
    // Copied once: pictures are the largest part of most tags.
    auto* image = New<TKUBImageContainer>();
    // Held before the buffer is allocated, so an exception there releases the image.
    TComPtr<IKUBImageContainer> result(static_cast<IKUBImageContainer*>(image));
    image->GetData()->SetSize(Int64(size));
    std::memcpy(image->GetData()->Memory(), ABlock.data() + at, size);
    return result;
}

std::string TQEMTagVorbisComments::EncodePictureBlock(IKUBImageContainer* AImage)
{
    if (!AImage || AImage->GetDataSize() <= 0)
        return {};
    const AnsiString mime = WideToAnsiString(TKUBImageFormatHelper::GetMimeType(AImage));
    std::string block;
    AppendBE32(block, 3);
    AppendBE32(block, Cardinal(mime.size()));
    block += mime;
    // The first 4 zero bytes are a description length of 0. With "image/png" and 100 bytes of
    // image the structure takes 4 + 4 + 9 + 20 + 4 + 100 = 141 bytes.
    block.append(4 + 16, '\0'); // no description; width, height, depth, colours unknown
    AppendBE32(block, Cardinal(AImage->GetDataSize()));
    block.append(static_cast<const char*>(AImage->GetDataPtr()), size_t(AImage->GetDataSize()));
    return block;
}

const TUnit QEMTagsVorbisCommentsUnit = {"v3.QEM.Tags.VorbisComments", [] { TagsManager()->RegisterTag(u"Vorbis"); },
                                         nullptr};

} // namespace v3
