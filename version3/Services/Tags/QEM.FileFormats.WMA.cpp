/*
 * Loads and rewrites the header of an ASF file, a list of objects that each start with a GUID and
 * a size. The helper's Execute checks the header and then runs one of two subclasses. The parser
 * walks the objects and fills the container's tag and stream fields; the builder walks them again,
 * copies what the tag does not cover, makes the two content objects anew and replaces the whole
 * header in one edit. The parser tolerates damaged data where it can, while the builder throws
 * rather than lose bytes it cannot account for.
 */
#include "version3/Services/Tags/QEM.FileFormats.WMA.h"

#include <array>
#include <cmath>
#include <vector>

#include "Common/Common.Bytes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/Services/Tags/QEM.Tags.ID3v2.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagWMA)
IMPLEMENT_CLASS(TQEMTagsContainerWMA)

namespace {

using TGUID16 = std::array<char, 16>;

// Takes digits and capital letters only, so the GUID texts below must be in capitals.
constexpr Byte HexDigit(char C)
{
    return Byte(C <= '9' ? C - '0' : C - 'A' + 10);
}

// The 16 bytes of a GUID as the file holds them: the first three fields
// little-endian.
constexpr TGUID16 GUIDBytes(const char (&AText)[37])
{
    // Each entry is the text position of a byte's first digit. The text 75B22630 starts with
    // position 6, so its bytes come out as 30 26 B2 75; the last eight bytes keep the order of the
    // text.
    constexpr size_t order[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
    TGUID16 bytes{};
    for (size_t i = 0; i < 16; ++i)
        bytes[i] = char(HexDigit(AText[order[i]]) << 4 | HexDigit(AText[order[i] + 1]));
    return bytes;
}

constexpr TGUID16 HeaderGUID = GUIDBytes("75B22630-668E-11CF-A6D9-00AA0062CE6C");
constexpr TGUID16 FilePropertiesGUID = GUIDBytes("8CABDCA1-A947-11CF-8EE4-00C00C205365");
constexpr TGUID16 StreamPropertiesGUID = GUIDBytes("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
constexpr TGUID16 ContentDescriptionGUID = GUIDBytes("75B22633-668E-11CF-A6D9-00AA0062CE6C");
constexpr TGUID16 ExtendedContentGUID = GUIDBytes("D2D0A440-E307-11D2-97F0-00A0C95EA850");
constexpr TGUID16 HeaderExtensionGUID = GUIDBytes("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
constexpr TGUID16 MetadataLibraryGUID = GUIDBytes("44231C94-9498-49D1-A141-1D134E457054");
constexpr TGUID16 PaddingGUID = GUIDBytes("1806D474-CADF-4509-A4BA-9AABCB96AAE8");

constexpr Int64 HeaderObjectSize = 30;
constexpr Int64 ObjectHeaderSize = 24;
constexpr Int64 ExtensionFixedSize = 22; // reserved GUID and value, data size
constexpr Integer MaxArtInDescriptors = 61438;
constexpr size_t MaxDescriptorValue = 0xFFFF;
constexpr std::string_view WmaPictureName = "WM/Picture";
constexpr char FrontCover = 3;

enum TDescriptorType : Word { dtString = 0, dtBytes = 1, dtBool = 2, dtDWord = 3, dtQWord = 4, dtWord = 5 };

bool IsGUID(std::string_view ABytes, const TGUID16& AGUID)
{
    return ABytes.size() >= 16 && std::equal(AGUID.begin(), AGUID.end(), ABytes.begin());
}

UInt64 ReadLE64At(std::string_view A, size_t AAt)
{
    return ReadLE64(A.data() + AAt);
}

// UTF-16LE up to its first zero character.
UnicodeString DecodeUTF16(std::string_view ABytes)
{
    UnicodeString text;
    // An odd last byte is ignored, as the condition asks for two bytes at each step.
    for (size_t i = 0; i + 1 < ABytes.size(); i += 2) {
        const char16_t c = char16_t(ReadLE16(ABytes.data() + i));
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

// UTF-16LE with a terminating zero character.
AnsiString EncodeUTF16(std::u16string_view AText)
{
    AnsiString bytes;
    bytes.reserve(AText.size() * 2 + 2);
    for (char16_t c : AText) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    // An empty text still gives two bytes, so callers that want no value at all have to test for
    // that themselves.
    return bytes + AnsiString(2, '\0');
}

void AppendLE16(AnsiString& AOut, Cardinal AValue)
{
    AOut += char(AValue & 0xFF);
    AOut += char(AValue >> 8 & 0xFF);
}

void AppendLE64(AnsiString& AOut, UInt64 AValue)
{
    AppendLE32(AOut, Cardinal(AValue));
    AppendLE32(AOut, Cardinal(AValue >> 32));
}

AnsiString MakeObject(const TGUID16& AGUID, const AnsiString& AData)
{
    AnsiString object(AGUID.data(), 16);
    // The stated size includes the 24 bytes of GUID and size: 10 bytes of data give 34.
    AppendLE64(object, UInt64(AData.size()) + ObjectHeaderSize);
    return object + AData;
}

// The objects of a header or of its extension, each bounded by the bytes
// around it: one below its header or past the end ends the walk.
struct TObjectWalk {
    std::string_view Bytes;
    size_t At = 0;

    bool Next(std::string_view& AGUID, std::string_view& AObject)
    {
        // At is compared first, because the unsigned subtraction would wrap if it lay past the
        // end.
        if (At > Bytes.size() || Bytes.size() - At < size_t(ObjectHeaderSize))
            return false;
        const UInt64 size = ReadLE64At(Bytes, At + 16);
        // Compared with the bytes left instead of adding to At, so a huge 64-bit size cannot
        // overflow. On failure At stays where it is, which lets the builder see whether the walk
        // reached the end.
        if (size < UInt64(ObjectHeaderSize) || size > Bytes.size() - At)
            return false;
        AGUID = Bytes.substr(At, 16);
        AObject = Bytes.substr(At, size_t(size));
        At += size_t(size);
        return true;
    }
};

// A picture value: type, 32-bit data length, MIME type and description,
// then the image, whose length is bounded by the value.
std::string_view PictureImage(std::string_view AValue)
{
    // The smallest value has 1 type byte, 4 length bytes and two empty texts of 2 bytes each.
    if (AValue.size() < 9)
        return {};
    const Cardinal length = ReadLE32(AValue.data() + 1);
    if (length > AValue.size() - 9)
        return {};
    // The image is the end of the value, so the two texts need no parsing. A value of 129 bytes
    // that states 100 has its image at 29: 5 bytes, then 22 for "image/jpeg" and 2 for an empty
    // description.
    return AValue.substr(AValue.size() - length);
}

AnsiString PictureValue(IKUBImageContainer* AImage)
{
    UnicodeString mime = TKUBImageFormatHelper::GetMimeType(AImage);
    if (mime == u"image/jpg")
        mime = u"image/jpeg";
    // Album art is written as a front cover whatever type it was read with, so the next load
    // prefers it again.
    AnsiString value(1, FrontCover);
    AppendLE32(value, Cardinal(AImage->GetDataSize()));
    value += EncodeUTF16(mime) + EncodeUTF16(u"");
    return value + AnsiString(static_cast<const char*>(AImage->GetDataPtr()), size_t(AImage->GetDataSize()));
}

// A Metadata Library record: language 0, stream 0.
AnsiString LibraryRecord(std::string_view AName, Word AType, const AnsiString& AData)
{
    const AnsiString name = EncodeUTF16(Utf8ToString(AName));
    AnsiString record;
    AppendLE16(record, 0);
    AppendLE16(record, 0);
    // The length counts bytes and includes the terminating zero.
    AppendLE16(record, Cardinal(name.size()));
    AppendLE16(record, AType);
    AppendLE32(record, Cardinal(AData.size()));
    return record + name + AData;
}

// The descriptors the tag rewrites from its fields; the others of a
// non-string type are kept as they are.
bool IsMappedDescriptor(const UnicodeString& AName, Word AType)
{
    static constexpr const char16_t* numbers[] = {
        u"WM/SharedUserRating", u"WM/BeatsPerMinute", u"WM/TrackNumber", u"WM/Track", u"WM/PartOfSet", u"WM/Year"};
    // Texts that match no field become custom fields on load, so they too are written from the
    // tag. Keeping the old descriptor as well would double them.
    if (AType == dtString)
        return true;
    // Pictures return as album art or custom fields. An embedded ID3 tag is merged into the fields
    // on load and not written again.
    if (AType == dtBytes)
        return SameText(AName, u"WM/Picture") || SameText(AName, u"ID3");
    // These numbers are read into fields and written back as texts. Other numbers are not shown in
    // the tag, so their raw bytes are kept.
    if (AType == dtDWord)
        return std::any_of(std::begin(numbers), std::end(numbers),
                           [&](const char16_t* n) { return SameText(AName, n); });
    return false;
}

// The two views point into the header bytes being read, so a descriptor must not outlive that
// buffer. Raw lets the builder copy it without encoding it again.
struct TDescriptor {
    UnicodeString Name;
    Word Type;
    std::string_view Value;
    std::string_view Raw; // the whole descriptor
};

// The descriptors of an Extended Content Description Object's data; the
// walk ends at the first that does not fit.
std::vector<TDescriptor> ReadDescriptors(std::string_view AData)
{
    std::vector<TDescriptor> descriptors;
    if (AData.size() < 2)
        return descriptors;
    const Cardinal count = ReadLE16(AData.data());
    size_t at = 2;
    for (Cardinal i = 0; i < count && AData.size() - at >= 2; ++i) {
        const size_t start = at;
        const size_t nameLength = ReadLE16(AData.data() + at);
        // The 4 bytes after the name are the type and the value length. The test keeps at within
        // the data, on which the subtractions here depend.
        if (AData.size() - at - 2 < nameLength + 4)
            break;
        TDescriptor d;
        d.Name = Trim(DecodeUTF16(AData.substr(at + 2, nameLength)));
        at += 2 + nameLength;
        d.Type = Word(ReadLE16(AData.data() + at));
        const size_t valueLength = ReadLE16(AData.data() + at + 2);
        at += 4;
        if (AData.size() - at < valueLength)
            break;
        d.Value = AData.substr(at, valueLength);
        at += valueLength;
        d.Raw = AData.substr(start, at - start);
        descriptors.push_back(d);
    }
    return descriptors;
}

struct TLibraryRecord {
    UnicodeString Name;
    Word Type;
    std::string_view Data;
    std::string_view Raw;
};

std::vector<TLibraryRecord> ReadLibraryRecords(std::string_view AData)
{
    std::vector<TLibraryRecord> records;
    if (AData.size() < 2)
        return records;
    const Cardinal count = ReadLE16(AData.data());
    size_t at = 2;
    // The fixed part of a record is 12 bytes: language, stream, name length and type as words,
    // then a 32-bit data length. That wider length is why values too big for a descriptor can go
    // here.
    for (Cardinal i = 0; i < count && AData.size() - at >= 12; ++i) {
        const size_t nameLength = ReadLE16(AData.data() + at + 4);
        const Word type = Word(ReadLE16(AData.data() + at + 6));
        const size_t dataLength = ReadLE32(AData.data() + at + 8);
        // The name is tested first, so the second subtraction cannot wrap.
        if (AData.size() - at - 12 < nameLength || AData.size() - at - 12 - nameLength < dataLength)
            break;
        records.push_back({Trim(DecodeUTF16(AData.substr(at + 12, nameLength))), type,
                           AData.substr(at + 12 + nameLength, dataLength),
                           AData.substr(at, 12 + nameLength + dataLength)});
        at += 12 + nameLength + dataLength;
    }
    return records;
}

} // namespace

// --- TQEMTagWMACustomHelper --------------------------------------------------

bool TQEMTagWMACustomHelper::Execute()
{
    // Only the fixed 30 bytes are read before the GUID is checked. False means that the stream is
    // not ASF or states an empty header; trouble found later comes as an exception from DoExecute.
    FHeader = ReadStreamBytes(FStream, 0, HeaderObjectSize);
    if (FHeader.size() < size_t(HeaderObjectSize) || !IsGUID(FHeader, HeaderGUID))
        return false;
    FHeaderSize = ReadLE64(FHeader.data() + 16);
    FObjectCount = ReadLE32(FHeader.data() + 24);
    if (FHeaderSize == 0)
        return false;
    DoExecute();
    return true;
}

// --- TQEMTagWMAParser --------------------------------------------------------

class TQEMTagWMAParser : public TQEMTagWMACustomHelper {
public:
    using TQEMTagWMACustomHelper::TQEMTagWMACustomHelper;

protected:
    void DoExecute() override
    {
        TQEMTagWMA& tag = *FContainer->Tag();
        // Set before the walk, because ReadObject takes it off the file size to get the size of
        // the audio.
        tag.TagSize = Integer(Cardinal(FHeaderSize));
        // A header that states more than the file holds is read as far as it goes. The first limit
        // keeps the 64-bit size from turning negative in the cast.
        const Int64 size = std::min<Int64>(Int64(std::min<UInt64>(FHeaderSize, UInt64(INT64_MAX))), FStream->Size());
        const AnsiString header = ReadStreamBytes(FStream, 0, size);
        TObjectWalk walk{header, size_t(HeaderObjectSize)};
        std::string_view guid, object;
        for (Cardinal i = 0; i < FObjectCount && walk.Next(guid, object); ++i)
            if (IsGUID(guid, HeaderExtensionGUID)) {
                if (object.size() >= size_t(ObjectHeaderSize + ExtensionFixedSize))
                    ReadExtension(object);
            } else
                ReadObject(guid, object.substr(ObjectHeaderSize));
        // The front cover is the album art (the largest when there are
        // several; without one the largest picture); the others stay as
        // fields and are written back.
        size_t art = FPictures.size();
        for (size_t i = 0; i < FPictures.size(); ++i)
            if (art == FPictures.size() || BetterArt(FPictures[i], FPictures[art]))
                art = i;
        for (size_t i = 0; i < FPictures.size(); ++i)
            if (i != art)
                tag.CustomFields().Add(AnsiString(WmaPictureName), AnsiString(FPictures[i]));
            else if (const std::string_view image = PictureImage(FPictures[i]); !image.empty()) {
                auto* container = New<TKUBImageContainer>();
                TComPtr<IKUBImageContainer> album(static_cast<IKUBImageContainer*>(container));
                container->GetData()->WriteBuffer(image.data(), Int64(image.size()));
                tag.SetAlbumArt(album.Get());
            }
    }

private:
    // Reads the first byte of both values, so empty ones must never get into FPictures. On a tie
    // it returns false and the earlier picture stays.
    static bool BetterArt(std::string_view APicture, std::string_view ABest)
    {
        const bool front = APicture[0] == FrontCover, bestFront = ABest[0] == FrontCover;
        if (front != bestFront)
            return front;
        return PictureImage(APicture).size() > PictureImage(ABest).size();
    }

    void ReadExtension(std::string_view AObject)
    {
        const std::string_view data = AObject.substr(ObjectHeaderSize + ExtensionFixedSize);
        // The data size stands behind 18 bytes of reserved fields. If it is more than the object
        // holds, the object's own end counts.
        const size_t stated = ReadLE32(AObject.data() + ObjectHeaderSize + 18);
        TObjectWalk walk{data.substr(0, std::min(stated, data.size()))};
        std::string_view guid, object;
        // An extension inside the extension is skipped, so the nesting never goes deeper than one
        // level.
        while (walk.Next(guid, object))
            if (!IsGUID(guid, HeaderExtensionGUID))
                ReadObject(guid, object.substr(ObjectHeaderSize));
    }

    // AData starts behind the object's 24-byte header, and the offsets below count from there.
    // Each size test covers the last byte its branch reads.
    void ReadObject(std::string_view AGUID, std::string_view AData)
    {
        if (IsGUID(AGUID, FilePropertiesGUID) && AData.size() >= 80) {
            // The duration is in units of 100 ns and includes the preroll, which is in
            // milliseconds. A value of 1830000000 gives 183000 ms, and a preroll of 3000 leaves
            // 180000.
            const Int64 duration = Int64(ReadLE64At(AData, 40) / 10000);
            FContainer->PlayDuration = duration - Int64(std::min<UInt64>(ReadLE64At(AData, 56), UInt64(INT64_MAX / 2)));
            FContainer->MaxBitrate = ReadLE32(AData.data() + 76);
        } else if (IsGUID(AGUID, StreamPropertiesGUID) && AData.size() >= 66) {
            // The audio format starts at 54, after the fixed part of the object, with its channel
            // count two bytes in.
            FContainer->StreamInfo.Channels = ReadLE16(AData.data() + 56);
            FContainer->StreamInfo.SampleRate = ReadLE32(AData.data() + 58);
            FContainer->AverageBytesPerSecond = ReadLE32(AData.data() + 62);
            FContainer->StreamInfo.Size = FStream->Size() - FContainer->Tag()->TagSize;
        } else if (IsGUID(AGUID, ContentDescriptionGUID) && AData.size() >= 10) {
            static constexpr TKUBFileInfoField fields[] = {fiTitle, fiArtist, fiCopyright, fiComment};
            // Five lengths come first, then the texts in the same order. The fifth is the rating,
            // which is not read. Each length is cut to the bytes left, so a damaged one gives a
            // shorter text and leaves the later ones empty.
            size_t at = 10;
            for (size_t i = 0; i < 4; ++i) {
                const size_t length = std::min<size_t>(ReadLE16(AData.data() + 2 * i), AData.size() - at);
                FContainer->Tag()->SetFieldText(fields[i], Trim(DecodeUTF16(AData.substr(at, length))));
                at += length;
            }
        } else if (IsGUID(AGUID, ExtendedContentGUID)) {
            for (const TDescriptor& d : ReadDescriptors(AData))
                ReadDescriptor(d);
        } else if (IsGUID(AGUID, MetadataLibraryGUID)) {
            for (const TLibraryRecord& r : ReadLibraryRecords(AData))
                if (r.Type == dtBytes && SameText(r.Name, u"WM/Picture") && !r.Data.empty())
                    FPictures.push_back(r.Data);
        }
    }

    void ReadDescriptor(const TDescriptor& AD)
    {
        TQEMTagWMA& tag = *FContainer->Tag();
        switch (AD.Type) {
        case dtString: MapValue(AD.Name, Trim(DecodeUTF16(AD.Value)), true); break;
        case dtBytes:
            if (SameText(AD.Name, u"WM/Picture") && !AD.Value.empty())
                FPictures.push_back(AD.Value);
            else if (SameText(AD.Name, u"ID3") && !AD.Value.empty()) {
                // The value is a complete ID3v2 tag, read through a stream of its own.
                TBytesStream bytes(TBytes(AD.Value.begin(), AD.Value.end()));
                TQEMTagID3v2 id3;
                id3.Read(&bytes, 0);
                tag.Merge(&id3, true);
            }
            break;
        case dtDWord: {
            UInt64 value;
            // The stated width decides, not the type, so a number may have 1, 2, 4 or 8 bytes. Any
            // other width throws out of Load.
            switch (AD.Value.size()) {
            case 1: value = Byte(AD.Value[0]); break;
            case 2: value = ReadLE16(AD.Value.data()); break;
            case 4: value = ReadLE32(AD.Value.data()); break;
            case 8: value = ReadLE64(AD.Value.data()); break;
            default: throw Exception(u"Incorrect Field Size");
            }
            // Numbers take the same path as texts. The last argument keeps unknown ones out of the
            // custom fields; the builder copies their descriptors instead.
            MapValue(AD.Name, UIntToStr(value), false);
            break;
        }
        }
    }

    void MapValue(const UnicodeString& AName, const UnicodeString& AValue, bool AString)
    {
        TQEMTagWMA& tag = *FContainer->Tag();
        static constexpr std::pair<const char16_t*, TKUBFileInfoField> texts[] = {
            {u"WM/AlbumArtist", fiAlbumArtist},
            {u"WM/AlbumTitle", fiAlbum},
            {u"WM/Author", fiArtist},
            {u"WM/Composer", fiComposer},
            {u"WM/Copyright", fiCopyright},
            {u"WM/Description", fiComment},
            {u"WM/EncodedBy", fiEncoder},
            {u"WM/Genre", fiGenre},
            {u"WM/Lyrics", fiLyrics},
            {u"WM/PartOfSet", fiDisk},
            {u"WM/Publisher", fiPublisher},
            {u"WM/Title", fiTitle},
            {u"WM/URL", fiLink},
            {u"WM/Year", fiDate},
        };
        // The names are compared without regard to case, and a later value replaces an earlier
        // one. A title here thus overrides that of a Content Description Object read before it.
        for (const auto& [name, field] : texts)
            if (SameText(AName, name)) {
                tag.SetFieldText(field, AValue);
                return;
            }
        // The tempo is limited before the cast, so 40000 becomes 32767 and not a negative number.
        if (SameText(AName, u"WM/BeatsPerMinute"))
            tag.SetBPM(SmallInt(std::clamp(StrToIntDef(AValue, 0), 0, 32767)));
        else if (SameText(AName, u"WM/SharedUserRating"))
            tag.SetRating(StrToIntDef(AValue, 0) / 25 + 1);
        else if (SameText(AName, u"WMFSDKVersion"))
            FContainer->SDKVersion = AValue;
        else if (SameText(AName, u"WM/TrackNumber") || SameText(AName, u"WM/Track")) {
            // The number may stand under both names. The longer text wins in either order, so
            // "3/12" is not replaced by "3".
            if (AValue.size() > tag.Track().size())
                tag.SetTrack(AValue);
        } else if (SameText(AName, u"replaygain_track_gain"))
            tag.SetTrackGain(TextToFloat(AValue));
        else if (SameText(AName, u"replaygain_track_peak"))
            tag.SetTrackPeak(TextToFloat(AValue));
        else if (SameText(AName, u"replaygain_album_gain"))
            tag.SetAlbumGain(TextToFloat(AValue));
        else if (SameText(AName, u"replaygain_album_peak"))
            tag.SetAlbumPeak(TextToFloat(AValue));
        else if (AString && !SameText(AName, u"WM/GenreID")) // WM/GenreID is written from the genre
            tag.CustomFields().Add(StringToUtf8(AName), StringToUtf8(AValue));
    }

    // The header is a local of DoExecute, so the entries are valid only while that runs.
    std::vector<std::string_view> FPictures; // raw values, into the header read
};

// --- TQEMTagWMABuilder -------------------------------------------------------

class TQEMTagWMABuilder : public TQEMTagWMACustomHelper {
public:
    // The edits are kept by reference and must outlive the builder.
    TQEMTagWMABuilder(TStream* AStream, TQEMTagsContainerWMA* AContainer, TQEMFileEdits& AEdits)
        : TQEMTagWMACustomHelper(AStream, AContainer), FEdits(AEdits)
    {
    }

protected:
    void DoExecute() override
    {
        // The edit replaces as many bytes as the header states, so they all have to be there. The
        // parser, which only reads, is content with fewer.
        if (FHeaderSize > UInt64(FStream->Size()))
            throw EInvalidOperation(u"The ASF header states more bytes than the file has");
        const AnsiString old = ReadStreamBytes(FStream, 0, Int64(FHeaderSize));
        const TQEMTagWMA& tag = *FContainer->Tag();
        TObjectWalk walk{old, size_t(HeaderObjectSize)};
        std::string_view guid, object;
        AnsiString objects;
        Cardinal count = 0, walked = 0;
        std::string_view extension;
        size_t extensionAt = 0;
        for (; walked < FObjectCount && walk.Next(guid, object); ++walked) {
            // Descriptors to be kept are collected even for a deleted tag, but only
            // ExtendedContent writes them, so deleting drops them too.
            if (IsGUID(guid, ExtendedContentGUID))
                for (const TDescriptor& d : ReadDescriptors(object.substr(ObjectHeaderSize)))
                    if (!IsMappedDescriptor(d.Name, d.Type))
                        FKept.push_back(d.Raw);
            if (IsGUID(guid, ContentDescriptionGUID) || IsGUID(guid, ExtendedContentGUID))
                continue;
            // Only the first extension is remembered. It is copied as it is for now, since
            // ExtendedContent may still add records for it, and extensionAt is its place in the
            // new objects, not in the old header.
            if (IsGUID(guid, HeaderExtensionGUID) && extension.empty() &&
                object.size() >= size_t(ObjectHeaderSize + ExtensionFixedSize)) {
                extension = object;
                extensionAt = objects.size();
            }
            objects += object;
            ++count;
        }
        // Bytes after the last object, or a count that does not match, would be lost in the new
        // header, so the save stops before adding an edit.
        if (walked != FObjectCount || walk.At != old.size())
            throw EInvalidOperation(u"The objects of the ASF header do not fill it");
        if (!tag.Deleted) {
            // ExtendedContent has to run before RebuildExtension, because it fills FLibrary.
            // Appending at the end leaves extensionAt valid.
            objects += ContentDescription(tag) + ExtendedContent(tag, !extension.empty());
            count += 2;
        }
        // Without an extension only a text can be waiting for the library
        // (album art too large for the attributes is left out).
        if (!extension.empty()) {
            // The length may change in either direction. The extension is a view into the old
            // header, so replacing bytes in objects does not disturb it.
            const AnsiString rebuilt = RebuildExtension(extension, tag);
            objects.replace(extensionAt, extension.size(), rebuilt);
        } else if (!FLibrary.empty()) {
            throw EInvalidOperation(u"A value is too long for a header without a Header Extension Object");
        }
        // Starts from the old 30 bytes, which keeps the two reserved ones at the end; only size
        // and object count are set anew.
        AnsiString header = FHeader;
        const UInt64 size = UInt64(header.size() + objects.size());
        for (Integer i = 0; i < 8; ++i)
            header[size_t(16 + i)] = char(size >> (8 * i));
        WriteLE32(header.data() + 24, count);
        // One edit covers the old header from the first byte, so the audio behind it moves if the
        // size differs.
        FEdits.push_back({0, Int64(FHeaderSize), header + objects});
    }

private:
    AnsiString ContentDescription(const TQEMTagWMA& ATag) const
    {
        const UnicodeString rating = ATag.Rating() > 0 ? IntToStr(ATag.Rating()) : UnicodeString();
        const std::u16string_view texts[] = {ATag.Title(), ATag.Artist(), ATag.Copyright(), ATag.Comment(), rating};
        AnsiString lengths, values;
        for (const std::u16string_view text : texts) {
            // A missing text gets the length 0, not a lone terminator.
            const AnsiString bytes = text.empty() ? AnsiString() : EncodeUTF16(text);
            // The length is a 16-bit byte count: 32766 characters make 65534 bytes with the
            // terminator, one more makes 65536 and is refused.
            if (bytes.size() > MaxDescriptorValue)
                throw EInvalidOperation(u"A text is too long for the Content Description Object");
            AppendLE16(lengths, Cardinal(bytes.size()));
            values += bytes;
        }
        return MakeObject(ContentDescriptionGUID, lengths + values);
    }

    AnsiString ExtendedContent(const TQEMTagWMA& ATag, bool AHasExtension)
    {
        AnsiString descriptors;
        Cardinal count = 0;
        auto add = [&](std::string_view AName, Word AType, const AnsiString& AValue) {
            // A value whose length does not fit in 16 bits becomes a library record. It is then
            // not counted here, as count must match the descriptors that follow it.
            if (AValue.size() > MaxDescriptorValue) {
                FLibrary += LibraryRecord(AName, AType, AValue);
                ++FLibraryCount;
                return;
            }
            const AnsiString name = EncodeUTF16(Utf8ToString(AName));
            AppendLE16(descriptors, Cardinal(name.size()));
            descriptors += name;
            AppendLE16(descriptors, AType);
            AppendLE16(descriptors, Cardinal(AValue.size()));
            descriptors += AValue;
            ++count;
        };
        auto text = [&](std::string_view AName, std::u16string_view AValue) {
            if (!AValue.empty())
                add(AName, dtString, EncodeUTF16(AValue));
        };
        text("WM/AlbumTitle", ATag.Album());
        text("WM/AlbumArtist", ATag.AlbumArtist());
        text("WM/URL", ATag.Link());
        text("WM/Genre", ATag.Genre());
        // Written under both names, as the parser accepts either.
        text("WM/Track", ATag.Track());
        text("WM/TrackNumber", ATag.Track());
        text("WM/Composer", ATag.Composer());
        text("WM/Lyrics", ATag.Lyrics());
        text("WM/Title", ATag.Title());
        text("WM/Author", ATag.Artist());
        text("WM/Year", ATag.Date());
        text("WM/Copyright", ATag.Copyright());
        text("WM/EncodedBy", ATag.Encoder());
        text("WM/PartOfSet", ATag.Disk());
        text("WM/Publisher", ATag.Publisher());
        text("replaygain_track_gain", GainToText(ATag.TrackGain()));
        text("replaygain_track_peak", PeakToText(ATag.TrackPeak()));
        text("replaygain_album_gain", GainToText(ATag.AlbumGain()));
        text("replaygain_album_peak", PeakToText(ATag.AlbumPeak()));
        if (ATag.BPM() > 0)
            text("WM/BeatsPerMinute", IntToStr(ATag.BPM()));
        if (!ATag.Genre().empty())
            text("WM/GenreID", u"(" + UnicodeString(ATag.Genre()) + u")");
        // The inverse of the parser's value / 25 + 1: a rating of 3 is written as 50 and read back
        // as 3. No rating writes nothing.
        if (ATag.Rating() > 0)
            text("WM/SharedUserRating", IntToStr((ATag.Rating() - 1) * 25));
        // As a text, the old descriptor is not kept, so it has to be written again.
        // CalculateDuration chooses its formula by it on the next load.
        text("WMFSDKVersion", FContainer->SDKVersion);
        for (Integer i = 0; i < ATag.CustomFields().Count(); ++i) {
            const TKUBFileInfoCustomField* field = ATag.CustomFields().GetItem(i);
            // Pictures that were not chosen as album art hold their raw value and go back as
            // bytes; any other field is written as a text.
            if (SameAsciiText(field->Name, WmaPictureName))
                add(WmaPictureName, dtBytes, field->Value);
            else
                text(field->Name, Utf8ToString(field->Value));
        }
        // These are complete descriptors, copied byte for byte from the old header, which
        // DoExecute still holds.
        for (std::string_view kept : FKept) {
            descriptors += kept;
            ++count;
        }
        if (IKUBImageContainer* art = ATag.AlbumArt(); art && art->GetDataSize() > 0) {
            // The limit is for the image alone. It stays below 65535 to leave room for the type,
            // the length and the two texts that PictureValue puts around it.
            if (art->GetDataSize() <= MaxArtInDescriptors)
                add(WmaPictureName, dtBytes, PictureValue(art));
            else if (AHasExtension) {
                FLibrary += LibraryRecord(WmaPictureName, dtBytes, PictureValue(art));
                ++FLibraryCount;
            }
        }
        // Tested last, when kept descriptors and album art are included, because the count is
        // stored in 16 bits.
        if (count > 0xFFFF)
            throw EInvalidOperation(u"Too many attributes for the Extended Content Description Object");
        AnsiString data;
        AppendLE16(data, count);
        return MakeObject(ExtendedContentGUID, data + descriptors);
    }

    AnsiString RebuildExtension(std::string_view AObject, const TQEMTagWMA& ATag)
    {
        const std::string_view data = AObject.substr(ObjectHeaderSize + ExtensionFixedSize);
        const size_t stated = ReadLE32(AObject.data() + ObjectHeaderSize + 18);
        // Must match exactly, unlike in the parser, since the data is taken apart and put together
        // again.
        if (stated != data.size())
            throw EInvalidOperation(u"The Header Extension Object's data size does not match it");
        TObjectWalk walk{data};
        std::string_view guid, object;
        AnsiString inner;
        AnsiString kept;
        Cardinal keptCount = 0;
        // Several library objects end up as one, because their records gather in kept. Padding is
        // dropped, and all other objects are copied in their order.
        while (walk.Next(guid, object)) {
            if (IsGUID(guid, MetadataLibraryGUID)) {
                // Records the tag does not read stay; its pictures come anew.
                for (const TLibraryRecord& r : ReadLibraryRecords(object.substr(ObjectHeaderSize)))
                    if (!(r.Type == dtBytes && SameText(r.Name, u"WM/Picture"))) {
                        kept += r.Raw;
                        ++keptCount;
                    }
            } else if (!IsGUID(guid, PaddingGUID))
                inner += object;
        }
        if (walk.At != data.size())
            throw EInvalidOperation(u"The objects of the Header Extension Object do not fill it");
        if (ATag.Deleted) {
            FLibrary.clear();
            FLibraryCount = 0;
        }
        if (keptCount + FLibraryCount > 0xFFFF)
            throw EInvalidOperation(u"Too many records for the Metadata Library Object");
        // With no records left the library object is omitted altogether.
        if (keptCount + FLibraryCount > 0) {
            AnsiString library;
            AppendLE16(library, keptCount + FLibraryCount);
            inner += MakeObject(MetadataLibraryGUID, library + kept + FLibrary);
        }
        // The reserved GUID and value are copied; only the data size behind them is new.
        AnsiString fixed(AObject.substr(ObjectHeaderSize, 18));
        AppendLE32(fixed, Cardinal(inner.size()));
        return MakeObject(HeaderExtensionGUID, fixed + inner);
    }

    TQEMFileEdits& FEdits;
    std::vector<std::string_view> FKept; // descriptors of the old header
    AnsiString FLibrary;                 // records for the Metadata Library
    Cardinal FLibraryCount = 0;
};

// --- TQEMTagWMA --------------------------------------------------------------

TQEMTagWMA::TQEMTagWMA()
{
    TagName = u"WMA";
    Attributes = {atoPlacedAtFileBeginning, atoAdditionalFields, atoImageField};
}

// --- TQEMTagsContainerWMA ----------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerWMA::ClassInfo{
    u"TQEMTagsContainerWMA", [] { return new TQEMTagsContainerWMA(&ClassInfo); }, {tcaCanCheckByContent}, u"*.wma;"};

TQEMTagsContainerWMA::TQEMTagsContainerWMA(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FTag = AddTag<TQEMTagWMA>();
}

bool TQEMTagsContainerWMA::Load(TStream* AStream)
{
    if (!TQEMTagWMAParser(AStream, this).Execute())
        return false;
    // The formulas combine values from several objects, whose order in the header is not fixed, so
    // they run only after the whole walk.
    CalculateDuration();
    return true;
}

void TQEMTagsContainerWMA::CalculateDuration()
{
    // Only the part before the first dot counts, so "9.1" gives 9. A missing version or one
    // without a dot gives 0 and is treated like the old ones.
    const size_t dot = SDKVersion.find(u'.');
    const Integer major = dot == UnicodeString::npos ? 0 : StrToIntDef(SDKVersion.substr(0, dot), 0);
    const double size = double(StreamInfo.Size), rate = double(MaxBitrate);
    double seconds = double(PlayDuration) / 1000;
    // Up to version 8 the length comes from size and bit rate: 4000000 bytes at 128000 give 250
    // seconds. For version 9 one second's bytes are taken off first and two seconds after: 4016000
    // bytes at 128000, with 16000 bytes per second, give 250 - 2 = 248. Higher rates and later
    // versions use the play duration of the header.
    if (major <= 8 && MaxBitrate < 320000)
        seconds = MaxBitrate > 0 ? size * 8 / rate : 0;
    else if (major == 9 && MaxBitrate < 256000)
        seconds = AverageBytesPerSecond > 0 ? (size - double(MaxBitrate / 8)) / AverageBytesPerSecond - 2 : 0;
    // Written as a negation so that it catches NaN too. The upper bound keeps the milliseconds
    // within the 32 bits of the cast below.
    if (!(seconds > 0) || !std::isfinite(seconds) || seconds * 1000 > double(0xFFFFFFFF))
        seconds = 0;
    StreamInfo.Duration = Cardinal(std::trunc(seconds * 1000));
    StreamInfo.BitRate = MaxBitrate / 1000;
}

bool TQEMTagsContainerWMA::Save(TStream* AStream, TQEMFileEdits& AEdits)
{
    // Writes from this container's own tag and SDKVersion, so a container that has not loaded the
    // stream would write its empty fields over the old ones.
    return TQEMTagWMABuilder(AStream, this, AEdits).Execute();
}

const TUnit QEMFileFormatsWMAUnit = {"v3.QEM.FileFormats.WMA",
                                     [] {
                                         TagsManager()->RegisterContainer(&TQEMTagsContainerWMA::ClassInfo);
                                         // The name is the one TQEMTagWMA sets as its TagName.
                                         TagsManager()->RegisterTag(u"WMA");
                                     },
                                     nullptr};

} // namespace v3
