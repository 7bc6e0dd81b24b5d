/*
 * Reads the tags and stream values of WMA files from the ASF header and builds a new header on
 * saving. Both ways load the whole Header Object into memory and split it into GUID-marked
 * objects. The parser sends each known object to the tag or to the container's stream values, and
 * the container then corrects the duration from what was gathered. The builder copies the objects
 * it doesn't manage, makes the description objects anew and replaces the old header with a single
 * edit. Parser and builder live for one load or save and share the name map and the header check.
 */
#include "Media/QEM.FileFormats.WMA.h"

#include <cmath>
#include <cstring>

#include "Media/QEM.Tags.ID3v2.h"
#include "NUX/Graphics/KUB.Images.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TQEMTagWMA)
IMPLEMENT_CLASS(TQEMTagsContainerWMA)

namespace {

// The parser copies 16 bytes straight from the file into a TGUID and compares, so these constants
// rely on TGUID having the stored layout in memory, with its first three fields little-endian.
constexpr TGUID WMAHeaderObject = TGUID::FromText("{75B22630-668E-11CF-A6D9-00AA0062CE6C}");
constexpr TGUID WMAFileProperties = TGUID::FromText("{8CABDCA1-A947-11CF-8EE4-00C00C205365}");
constexpr TGUID WMAStreamProperties = TGUID::FromText("{B7DC0791-A9B7-11CF-8EE6-00C00C205365}");
constexpr TGUID WMAHeaderExtension = TGUID::FromText("{5FBF03B5-A92E-11CF-8EE3-00C00C205365}");
constexpr TGUID WMAContentDescription = TGUID::FromText("{75B22633-668E-11CF-A6D9-00AA0062CE6C}");
constexpr TGUID WMAExtendedContentDescription = TGUID::FromText("{D2D0A440-E307-11D2-97F0-00A0C95EA850}");
constexpr TGUID WMAMetadataLibrary = TGUID::FromText("{44231C94-9498-49D1-A141-1D134E457054}");
constexpr TGUID WMAPadding = TGUID::FromText("{1806D474-CADF-4509-A4BA-9AABCB96AAE8}");

// A 16-byte GUID and an 8-byte size. The stored size counts these 24 bytes too.
constexpr Integer WMAObjectHeaderSize = 24;
// A picture below this limit is written as an extended descriptor, whose length is a 16-bit
// number. At 61438 bytes and with "image/jpeg" as its type, the value takes 1 + 4 + 20 + 4 + 61438
// = 61467 bytes, which still fits.
constexpr Int64 WMAMaxExtendedPicture = 61439;
// The header is read into memory: a larger one is taken for damage.
constexpr Int64 WMAMaxHeaderSize = 256 << 20;
constexpr const char16_t* WMAPictureName = u"WM/Picture";
constexpr const char16_t* WMARatingName = u"WM/SharedUserRating";

// Little-endian numbers out of a byte range, each read checked against it.
class TWMAReader {
public:
    explicit TWMAReader(std::string_view AData) : FData(AData) {}
    std::string_view Bytes(size_t ACount)
    {
        // FPos never passes the size, so this subtraction can't wrap, whereas FPos + ACount could
        // with a huge count.
        if (ACount > FData.size() - FPos)
            throw EReadError(u"Stream Read Error");
        const std::string_view result = FData.substr(FPos, ACount);
        FPos += ACount;
        return result;
    }
    template <class T>
    T Value()
    {
        T v;
        // The fields lie at arbitrary offsets, so the bytes are copied instead of being read
        // through a cast pointer that might not be aligned.
        std::memcpy(&v, Bytes(sizeof v).data(), sizeof v);
        return v;
    }
    void Skip(size_t ACount) { Bytes(ACount); }
    size_t Position() const { return FPos; }
    size_t Remaining() const { return FData.size() - FPos; }
    // Text of N bytes: N div 2 characters, trimmed of characters below 33.
    UnicodeString WideString(size_t ACount)
    {
        const std::string_view bytes = Bytes(ACount);
        // An odd last byte is consumed but gives no character: 7 bytes yield 3 characters. The
        // closing NUL goes with the trimming below, and text of nothing but such characters comes
        // back empty.
        UnicodeString s(ACount / 2, u'\0');
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        const size_t first = s.find_first_not_of(WMAControlChars());
        if (first == UnicodeString::npos)
            return {};
        return s.substr(first, s.find_last_not_of(WMAControlChars()) - first + 1);
    }

private:
    static const UnicodeString& WMAControlChars()
    {
        // The set is built in a loop because it includes character 0, where a conversion from a
        // plain literal would stop.
        static const UnicodeString chars = [] {
            UnicodeString s;
            for (char16_t c = 0; c < 33; ++c)
                s += c;
            return s;
        }();
        return chars;
    }

    std::string_view FData;
    size_t FPos = 0;
};

// One object of a list: the GUID and the content behind its 24-byte header.
struct TWMAObject {
    TGUID ID;
    // Both views point into the buffer the list was cut from, which therefore has to outlive the
    // object and must not be resized meanwhile.
    std::string_view Bytes;   // the whole object
    std::string_view Content; // behind the header
};

// The objects of a list, at most ACount, as long as each is at least 24 bytes
// and lies inside the list.
std::vector<TWMAObject> WMAObjects(std::string_view AList, Cardinal ACount)
{
    std::vector<TWMAObject> objects;
    size_t pos = 0;
    for (Cardinal i = 0; i < ACount && AList.size() - pos >= WMAObjectHeaderSize; ++i) {
        TWMAObject o;
        std::memcpy(&o.ID, AList.data() + pos, 16);
        UInt64 size;
        std::memcpy(&size, AList.data() + pos + 16, 8);
        // A size below 24 could leave pos in place or inside the header, and a larger one than the
        // rest would make the subtraction in the loop wrap. In a list of 100 bytes, objects of 40
        // and 60 move pos to 40 and 100, and the loop ends there even if ACount is 5.
        if (size < WMAObjectHeaderSize || size > AList.size() - pos)
            break;
        o.Bytes = AList.substr(pos, static_cast<size_t>(size));
        o.Content = o.Bytes.substr(WMAObjectHeaderSize);
        objects.push_back(o);
        pos += static_cast<size_t>(size);
    }
    return objects;
}

// The nested objects of a Header Extension: after the reserved fields and the
// data size, within that size.
std::vector<TWMAObject> WMAExtensionObjects(std::string_view AContent)
{
    TWMAReader r(AContent);
    r.Skip(18);
    const Cardinal dataSize = r.Value<Cardinal>();
    // The 18 skipped bytes and the 4-byte size put the first nested object at 22. No number of
    // objects is stored here, so the count is left open and the bytes alone end the list. Content
    // shorter than 22 bytes raises EReadError.
    return WMAObjects(AContent.substr(22, std::min<size_t>(dataSize, r.Remaining())), 0xFFFFFFFFu);
}

bool WMASameName(const UnicodeString& AName, const char16_t* AExpected)
{
    return SameText(AName, AExpected);
}

class TWMAParser : public TQEMTagMappedFiler {
public:
    TWMAParser(TQEMTagsContainerWMA* AContainer, TStream* AStream)
        : TQEMTagMappedFiler(AContainer->Tag(), AStream), FContainer(AContainer)
    {
        WMAMapAttributes(*this);
        AppendFieldValues = false; // a later attribute replaces an earlier one
    }

    static void WMAMapAttributes(TQEMTagMappedFiler& AFiler)
    {
        // Several names may lead to one property, such as WM/Track and WM/TrackNumber; the one
        // read last wins. Names missing here are handled in SetAttribute.
        static const std::pair<const char*, const char16_t*> map[] = {
            {"WM/AlbumArtist", u"AlbumArtist"}, {"WM/AlbumTitle", u"Album"}, {"WM/Author", u"Artist"},
            {"WM/BeatsPerMinute", u"BPM"}, {"WM/CatalogNumber", u"Catalog"},
            {"WM/PartOfACompilation", u"PartOfCompilation"}, {"WM/Composer", u"Composer"},
            {"WM/Conductor", u"Conductor"}, {"WM/Copyright", u"Copyright"}, {"WM/Description", u"Comment"},
            {"WM/EncodedBy", u"EncodedBy"}, {"WM/Genre", u"Genre"}, {"WM/ISRC", u"ISRC"},
            {"WM/Writer", u"Lyricist"}, {"WM/Lyrics", u"Lyrics"}, {"WM/Mood", u"Mood"}, {"WM/PartOfSet", u"Disk"},
            {"WM/Publisher", u"Publisher"}, {"WM/Title", u"Title"}, {"WM/Track", u"Track"},
            {"WM/TrackNumber", u"Track"}, {"WM/URL", u"Link"}, {"WM/Year", u"Date"},
        };
        for (const auto& [name, property] : map)
            AFiler.Map(name, property);
    }

    // The header as read; False when the file does not start with one.
    bool Execute(std::string& AHeaderBytes, TWMAHeader& AHeader)
    {
        if (!WMAReadHeader(FStream, AHeaderBytes, AHeader))
            return false;
        // The size has to be set before the objects are read, since the stream properties branch
        // subtracts it from the stream's size.
        FTag->SetTagSize(static_cast<Cardinal>(std::min<Int64>(AHeader.Size, 0xFFFFFFFF)));
        FTag->BeginUpdate();
        try {
            // The list starts behind 30 bytes: the object header of 24, the object count of 4 and
            // two reserved bytes.
            for (const TWMAObject& o : WMAObjects(std::string_view(AHeaderBytes).substr(30), AHeader.ObjectCount))
                ReadObject(o, true);
        } catch (...) {
            // An object cut short raises an error from inside the loop. The update has to be
            // closed on that way out too, or the tag would stay in its updating state.
            FTag->EndUpdate();
            throw;
        }
        FTag->EndUpdate();
        return true;
    }

    // The Header Object into memory: its size must lie inside the stream.
    static bool WMAReadHeader(TStream* AStream, std::string& ABytes, TWMAHeader& AHeader)
    {
        Byte head[30];
        AStream->SetPosition(0);
        if (AStream->Read(head, 30) != 30)
            return false;
        std::memcpy(&AHeader.ID, head, 16);
        std::memcpy(&AHeader.Size, head + 16, 8);
        std::memcpy(&AHeader.ObjectCount, head + 24, 4);
        std::memcpy(AHeader.Reserved2, head + 28, 2);
        if (!AHeader.IsValid() || AHeader.Size < 30 || AHeader.Size > AStream->Size() || AHeader.Size > WMAMaxHeaderSize)
            return false;
        ABytes.resize(static_cast<size_t>(AHeader.Size));
        AStream->SetPosition(0);
        AStream->ReadBuffer(ABytes.data(), AHeader.Size);
        return true;
    }

private:
    // Objects with other GUIDs are ignored. ATopLevel is False for objects inside a Header
    // Extension, so an extension within an extension is not followed and the recursion ends after
    // one level.
    void ReadObject(const TWMAObject& AObject, bool ATopLevel)
    {
        TWMAReader r(AObject.Content);
        TKUBStreamInfo& info = FContainer->FileInfo;
        if (AObject.ID == WMAFileProperties) {
            r.Skip(16);
            r.Value<UInt64>(); // file size
            r.Skip(16);
            const UInt64 playDuration = r.Value<UInt64>();
            r.Skip(8);
            const UInt64 preroll = r.Value<UInt64>();
            r.Skip(12);
            const Cardinal maxBitRate = r.Value<Cardinal>();
            // The play duration counts units of 100 ns and the preroll milliseconds. 2000000000
            // gives 200000 ms, and a preroll of 3000 leaves 197000. A preroll as long as the
            // duration or longer gives 0 instead of wrapping.
            const UInt64 played = playDuration / 10000;
            info.Duration = preroll >= played ? 0 : static_cast<Cardinal>(std::min<UInt64>(played - preroll, 0xFFFFFFFF));
            // The byte rate comes from the stream properties and the maximum bitrate from here.
            // Each branch passes on the other's current value, so the two objects may come in
            // either order.
            FContainer->SetStreamValues(FContainer->ByteRate(), maxBitRate);
        } else if (AObject.ID == WMAStreamProperties) {
            info.Size = FStream->Size() - FTag->TagSize();
            // 56 bytes are the object's fixed fields (54) and the format tag that opens the wave
            // format; the channels come next.
            r.Skip(56);
            info.Channels = r.Value<Word>();
            info.SampleRate = r.Value<Cardinal>();
            const Cardinal byteRate = r.Value<Cardinal>();
            r.Value<Word>(); // block align
            info.BitDepth.Put(r.Value<Word>(), false);
            FContainer->SetStreamValues(byteRate, FContainer->MaxBitRate());
        } else if (AObject.ID == WMAHeaderExtension && ATopLevel) {
            for (const TWMAObject& nested : WMAExtensionObjects(AObject.Content))
                ReadObject(nested, false);
        } else if (AObject.ID == WMAMetadataLibrary) {
            const Word count = r.Value<Word>();
            for (Word i = 0; i < count; ++i) {
                // A record begins with two 16-bit fields that aren't needed here. Its data length
                // has 32 bits, unlike that of an extended descriptor, which is why large pictures
                // are found in this object.
                r.Skip(4);
                const Word nameLength = r.Value<Word>();
                const Word type = r.Value<Word>();
                const Cardinal dataLength = r.Value<Cardinal>();
                const UnicodeString name = r.WideString(nameLength);
                const std::string_view value = r.Bytes(dataLength);
                if (type == 1 && WMASameName(name, WMAPictureName))
                    ReadPicture(value, false);
            }
        } else if (AObject.ID == WMAContentDescription) {
            // All five lengths come before the first text, and the texts follow in the same order.
            // A length of 0 leaves the property as it is, so an empty entry doesn't clear a value
            // set by another object. The fifth text, the rating, isn't read.
            Word lengths[5];
            for (Word& length : lengths)
                length = r.Value<Word>();
            const char16_t* properties[4] = {u"Title", u"Artist", u"Copyright", u"Comment"};
            for (int i = 0; i < 4; ++i)
                if (lengths[i] != 0)
                    QEMFindPropInfo(properties[i])->SetText(FTag, r.WideString(lengths[i]));
        } else if (AObject.ID == WMAExtendedContentDescription) {
            const Word count = r.Value<Word>();
            for (Word i = 0; i < count; ++i) {
                // The length is read as the argument, before the name itself. A record is name
                // length, name, type, value length and value, and AddString writes the same order.
                const UnicodeString name = r.WideString(r.Value<Word>());
                const Word type = r.Value<Word>();
                const std::string_view value = r.Bytes(r.Value<Word>());
                ReadDescriptor(name, type, value);
            }
        }
    }

    void ReadDescriptor(const UnicodeString& AName, Word AType, std::string_view AValue)
    {
        switch (AType) {
        case 0: SetAttribute(AName, TWMAReader(AValue).WideString(AValue.size()), true); break;
        case 1:
            if (WMASameName(AName, WMAPictureName)) {
                ReadPicture(AValue, true);
            } else if (WMASameName(AName, u"ID3") && !AValue.empty()) {
                // The value is a complete ID3v2 tag. It is read into a temporary tag and merged
                // into this one.
                TBytesStream stream(TBytes(AValue.begin(), AValue.end()));
                TQEMTagID3v2 id3;
                id3.Read(&stream, 0);
                FTag->Merge(&id3, true);
            }
            break;
        case 3: {
            Int64 number;
            switch (AValue.size()) {
            case 1: number = static_cast<Byte>(AValue[0]); break;
            case 2: number = TWMAReader(AValue).Value<Word>(); break;
            // Values of 1, 2 and 4 bytes are taken as unsigned, so four bytes of 0xFF give
            // 4294967295 and not -1.
            case 4: number = TWMAReader(AValue).Value<Cardinal>(); break;
            case 8: number = TWMAReader(AValue).Value<Int64>(); break;
            // The error leaves through Execute and ends the loading, unlike a descriptor of an
            // unknown type, which is passed over.
            default: throw Exception(u"Incorrect Field Size");
            }
            // A number under an unknown name isn't kept as a custom field; text under an unknown
            // name is.
            SetAttribute(AName, IntToStr(number), false);
            break;
        }
        default: break;
        }
    }

    void SetAttribute(const UnicodeString& AName, const UnicodeString& AValue, bool AAllowCustom)
    {
        const std::string name = StringToUtf8(AName);
        const TQEMFieldMapItem* item;
        if (FMap.Find(name, item)) {
            SetFieldValue(*item, AValue);
        } else if (WMASameName(AName, WMARatingName)) {
            Integer value = 0;
            if (!TryStrToInt(AValue, value))
                value = 0;
            // The stored scale has steps of 25: 0 gives 1, 50 gives 3, and 99 is 3.96, rounded to
            // 4, and gives 5. Text that isn't a number counts as 0 and so gives 1.
            FTag->SetRating(static_cast<Integer>(Round(value / 25.0)) + 1);
        } else if (WMASameName(AName, u"WMFSDKVERSION")) {
            // The version is kept for EstimateDuration, which chooses its formula by it.
            FContainer->SetWMFSDKVersion(AValue);
        } else if (AAllowCustom) {
            FTag->CustomFields().Add(name, StringToUtf8(AValue));
        }
    }

    // Type, size, MIME type, description, then the picture: its last bytes.
    void ReadPicture(std::string_view AValue, bool AShortSize)
    {
        TWMAReader r(AValue);
        r.Skip(1);
        // The size takes four bytes in both forms. A descriptor's value can't exceed 65535 bytes,
        // so the low word is enough there and the upper two bytes are skipped.
        const Cardinal size = AShortSize ? r.Value<Word>() : r.Value<Cardinal>();
        if (AShortSize)
            r.Skip(2);
        if (size > r.Remaining())
            return; // the picture would begin in front of the value
        // Counting back from the end saves parsing the MIME type and the description. In a value
        // of 100 bytes with a size of 60, the picture begins at byte 40.
        TBytesStream picture(TBytes(AValue.end() - size, AValue.end()));
        FTag->SetAlbumArt(TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&picture)).Get());
    }

    TQEMTagsContainerWMA* FContainer;
};

// These helpers append a value as it lies in memory, which matches the file's little-endian
// numbers only on a little-endian machine. TWMAReader relies on the same.
void WMAPutWord(std::string& S, Word AValue)
{
    S.append(reinterpret_cast<const char*>(&AValue), 2);
}

void WMAPutCardinal(std::string& S, Cardinal AValue)
{
    S.append(reinterpret_cast<const char*>(&AValue), 4);
}

void WMAPutInt64(std::string& S, Int64 AValue)
{
    S.append(reinterpret_cast<const char*>(&AValue), 8);
}

void WMAPutGUID(std::string& S, const TGUID& AID)
{
    S.append(reinterpret_cast<const char*>(&AID), 16);
}

// The text and its NUL; empty text gives nothing.
std::string WMAWideBytes(std::u16string_view AValue)
{
    if (AValue.empty())
        return {};
    // The fitted text has at most 32766 characters, so with its NUL it takes no more than 65534
    // bytes and the callers' casts to a 16-bit length lose nothing.
    const UnicodeString s = WMAFitString(AValue);
    std::string bytes(reinterpret_cast<const char*>(s.data()), s.size() * 2);
    bytes.append(2, '\0');
    return bytes;
}

std::string WMAObjectBytes(const TGUID& AID, const std::string& AContent)
{
    std::string s;
    WMAPutGUID(s, AID);
    // The size includes the header: content of 10 bytes gives 34.
    WMAPutInt64(s, static_cast<Int64>(AContent.size()) + WMAObjectHeaderSize);
    return s + AContent;
}

class TWMABuilder : public TQEMTagMappedFiler {
public:
    TWMABuilder(TQEMTagsContainerWMA* AContainer, TStream* AStream)
        : TQEMTagMappedFiler(AContainer->Tag(), AStream)
    {
        TWMAParser::WMAMapAttributes(*this);
    }

    bool Execute(TQEMFileEdits& AEdits)
    {
        std::string old;
        TWMAHeader header;
        if (!TWMAParser::WMAReadHeader(FStream, old, header))
            return false;
        const bool writeTags = !FTag->DeleteTagOnSaving();
        std::string extended;
        if (writeTags)
            extended = ExtendedContentDescription();
        std::string objects;
        Cardinal count = 0;
        for (const TWMAObject& o : WMAObjects(std::string_view(old).substr(30), header.ObjectCount)) {
            // The old descriptions are dropped even when the tag is to be deleted; in that case
            // nothing takes their place.
            if (o.ID == WMAContentDescription || o.ID == WMAExtendedContentDescription)
                continue;
            objects += o.ID == WMAHeaderExtension ? HeaderExtension(o, writeTags) : std::string(o.Bytes);
            ++count;
        }
        if (writeTags) {
            objects += ContentDescription();
            objects += extended;
            // Both description objects are written even if they hold no text, so the count grows
            // by exactly two.
            count += 2;
        }
        std::string h;
        WMAPutGUID(h, header.ID);
        WMAPutInt64(h, static_cast<Int64>(objects.size()) + 30);
        WMAPutCardinal(h, count);
        h.append(reinterpret_cast<const char*>(header.Reserved2), 2);
        // The edit covers the old header to its end. The new one may be longer or shorter, with no
        // padding to absorb the difference.
        AEdits.push_back({0, header.Size, h + objects});
        return true;
    }

private:
    std::string ContentDescription()
    {
        const std::string strings[5] = {WMAWideBytes(FTag->Title()), WMAWideBytes(FTag->Artist()),
                                        WMAWideBytes(FTag->Copyright()), WMAWideBytes(FTag->Comment()),
                                        WMAWideBytes(FTag->Rating() >= 1 ? IntToStr(FTag->Rating()) : UnicodeString())};
        std::string content;
        // The lengths go in front of all the texts, as ReadObject expects them. A missing text has
        // length 0 and adds no bytes.
        for (const std::string& s : strings)
            WMAPutWord(content, static_cast<Word>(s.size()));
        for (const std::string& s : strings)
            content += s;
        return WMAObjectBytes(WMAContentDescription, content);
    }

    void AddString(std::u16string_view AName, std::u16string_view AValue)
    {
        // The count is a 16-bit number; the picture keeps its place.
        if (AValue.empty() || FDescriptorCount >= 0xFFFE)
            return;
        const std::string name = WMAWideBytes(AName), value = WMAWideBytes(AValue);
        WMAPutWord(FDescriptors, static_cast<Word>(name.size()));
        FDescriptors += name;
        WMAPutWord(FDescriptors, 0);
        WMAPutWord(FDescriptors, static_cast<Word>(value.size()));
        FDescriptors += value;
        ++FDescriptorCount;
    }

    // Type 3 (front cover), size, MIME type, an empty description, the bytes.
    std::string PictureValue()
    {
        // Callers have to make sure that there is a picture; both test AlbumArt before they call.
        IKUBImageContainer* art = FTag->AlbumArt();
        UnicodeString mime = TKUBImageFormatHelper::GetMimeType(art);
        if (mime == u"image/jpg")
            mime = u"image/jpeg";
        std::string value(1, '\3');
        // ReadPicture finds the picture by counting this many bytes back from the end, so the
        // number has to match the bytes appended below and nothing may follow them.
        WMAPutCardinal(value, static_cast<Cardinal>(art->GetDataSize()));
        value.append(reinterpret_cast<const char*>(mime.data()), mime.size() * 2);
        value.append(4, '\0'); // the MIME type's NUL and an empty description
        TMemoryStream* data = art->LockData();
        // The bytes are copied while the data is locked; the pointer isn't used after UnlockData.
        value.append(static_cast<const char*>(data->Memory()), static_cast<size_t>(data->Size()));
        art->UnlockData();
        return value;
    }

    std::string ExtendedContentDescription()
    {
        const TQEMTag* t = FTag;
        // The views refer to the tag's own text, so the tag must not change until the loop below
        // has copied them. The track is written under two names, which both lead back to the same
        // property when read.
        const std::pair<const char16_t*, std::u16string_view> strings[] = {
            {u"WM/AlbumTitle", t->Album()}, {u"WM/Conductor", t->Conductor()}, {u"WM/Writer", t->Lyricist()},
            {u"WM/AlbumArtist", t->AlbumArtist()}, {u"WM/URL", t->Link()}, {u"WM/Genre", t->Genre()},
            {u"WM/Track", t->Track()}, {u"WM/TrackNumber", t->Track()}, {u"WM/Composer", t->Composer()},
            {u"WM/Lyrics", t->Lyrics()}, {u"WM/Title", t->Title()}, {u"WM/Author", t->Artist()},
            {u"WM/Year", t->Date()}, {u"WM/Copyright", t->Copyright()}, {u"WM/CatalogNumber", t->Catalog()},
            {u"WM/ISRC", t->ISRC()}, {u"WM/EncodedBy", t->EncodedBy()}, {u"WM/PartOfSet", t->Disk()},
            {u"WM/Publisher", t->Publisher()}, {u"WM/Mood", t->Mood()}, {u"replaygain_track_gain", t->TrackGain()},
            {u"replaygain_track_peak", t->TrackPeak()}, {u"replaygain_album_gain", t->AlbumGain()},
            {u"replaygain_album_peak", t->AlbumPeak()},
        };
        for (const auto& [name, value] : strings)
            AddString(name, value);
        if (t->PartOfCompilation())
            AddString(u"WM/PartOfACompilation", u"1");
        if (t->BPM() > 0)
            AddString(u"WM/BeatsPerMinute", IntToStr(t->BPM()));
        if (!t->Genre().empty())
            AddString(u"WM/GenreID", u"(" + UnicodeString(t->Genre()) + u")");
        // The reverse of the scale in SetAttribute: ratings 1 to 5 become 0, 25, 50, 75 and 100. A
        // rating of 0 means there is none and isn't written.
        if (t->Rating() > 0)
            AddString(WMARatingName, IntToStr((t->Rating() - 1) * 25));
        // The genre's number is written above; a kept copy would repeat it.
        const TKUBFileInfoCustomFields& fields = t->CustomFields();
        for (Integer i = 0; i < fields.Count(); ++i)
            if (!SameAsciiText(fields.Items(i).Name, "WM/GenreID"))
                AddString(Utf8ToString(fields.Items(i).Name), Utf8ToString(fields.Items(i).Value));
        if (t->AlbumArt() && t->AlbumArt()->GetDataSize() < WMAMaxExtendedPicture) {
            const std::string name = WMAWideBytes(WMAPictureName), value = PictureValue();
            WMAPutWord(FDescriptors, static_cast<Word>(name.size()));
            FDescriptors += name;
            WMAPutWord(FDescriptors, 1);
            WMAPutWord(FDescriptors, static_cast<Word>(value.size()));
            FDescriptors += value;
            ++FDescriptorCount;
            // Tells HeaderExtension that the picture has its place, so that it isn't written a
            // second time.
            FIsAlbumArtSaved = true;
        }
        std::string content;
        // The count stands in front of the descriptors but is known only now, which is why they
        // are gathered in a separate string. Both members keep growing, so this method may run
        // just once per builder.
        WMAPutWord(content, FDescriptorCount);
        return WMAObjectBytes(WMAExtendedContentDescription, content + FDescriptors);
    }

    // Without Metadata Library and Padding objects; a large picture goes into
    // a new Metadata Library.
    std::string HeaderExtension(const TWMAObject& AObject, bool AWriteTags)
    {
        std::string nested;
        for (const TWMAObject& o : WMAExtensionObjects(AObject.Content))
            if (o.ID != WMAMetadataLibrary && o.ID != WMAPadding)
                nested += o.Bytes;
        if (AWriteTags && FTag->AlbumArt() && !FIsAlbumArtSaved) {
            const std::string name = WMAWideBytes(WMAPictureName), value = PictureValue();
            std::string library;
            // A library with a single record: the count, the two 16-bit fields that the parser
            // skips, the name's length, type 1 for bytes and the 32-bit data length.
            WMAPutWord(library, 1);
            WMAPutWord(library, 0);
            WMAPutWord(library, 0);
            WMAPutWord(library, static_cast<Word>(name.size()));
            WMAPutWord(library, 1);
            WMAPutCardinal(library, static_cast<Cardinal>(value.size()));
            nested += WMAObjectBytes(WMAMetadataLibrary, library + name + value);
        }
        // The first 18 bytes are kept as they were; the size behind them is made anew from the
        // nested objects. They are known to exist, as WMAExtensionObjects has already read past
        // them.
        std::string content(AObject.Content.substr(0, 18));
        WMAPutCardinal(content, static_cast<Cardinal>(nested.size()));
        return WMAObjectBytes(WMAHeaderExtension, content + nested);
    }

    std::string FDescriptors;
    Word FDescriptorCount = 0;
    bool FIsAlbumArtSaved = false;
};

} // namespace

bool TWMAHeader::IsValid() const
{
    return ID == WMAHeaderObject && Size > 0;
}

UnicodeString WMAFitString(std::u16string_view AValue)
{
    // 32766 characters and a NUL take 65534 bytes, the largest even number that a 16-bit length
    // can hold.
    constexpr size_t maxChars = 32766;
    if (AValue.size() <= maxChars)
        return UnicodeString(AValue);
    size_t n = maxChars;
    // If the last character that fits is the first half of a pair, 32765 are kept, because half a
    // pair isn't valid text.
    if (AValue[n - 1] >= 0xD800 && AValue[n - 1] <= 0xDBFF)
        --n; // a high surrogate without its low half
    return UnicodeString(AValue.substr(0, n));
}

TQEMTagWMA::TQEMTagWMA()
{
    FTagName = u"WMA";
    FAttributes = {atoPlacedAtFileBeginning, atoAdditionalFields, atoImageField};
}

const TQEMTagsContainerClass TQEMTagsContainerWMA::ContainerClass{
    u"TQEMTagsContainerWMA", [] { return new TQEMTagsContainerWMA(&ContainerClass); }, {tcaCanCheckByContent},
    u"*.wma;"};

TQEMTagsContainerWMA::TQEMTagsContainerWMA(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FTag = AddTag<TQEMTagWMA>();
}

bool TQEMTagsContainerWMA::DoLoad(TStream* AStream)
{
    TWMAParser parser(this, AStream);
    // The parser is a local object, so this step is called by hand, and it has to come before
    // Execute.
    parser.AfterConstruction();
    std::string bytes;
    TWMAHeader header;
    if (!parser.Execute(bytes, header))
        return false;
    // The estimate needs the version, both rates and the audio size, which come from different
    // objects in any order. It can run only after all of them have been read.
    EstimateDuration();
    return true;
}

void TQEMTagsContainerWMA::EstimateDuration()
{
    FileInfo.BitRate = FMaxBitRate / 1000;
    // The estimates stand in for the play duration of the encoder versions
    // that name themselves; other encoders' play duration is exact.
    if (FWMFSDKVERSION.empty())
        return;
    Integer version = 0;
    // The number before the first dot counts: "12.34" gives 12. Without a dot, or with other text
    // before it, the version is 0 and falls under the first formula below.
    const size_t dot = FWMFSDKVERSION.find(u'.');
    if (dot == UnicodeString::npos || !TryStrToInt(FWMFSDKVERSION.substr(0, dot), version))
        version = 0;
    const double size = static_cast<double>(FileInfo.Size);
    double t = FileInfo.Duration / 1000.0;
    if (version < 9 && FMaxBitRate < 320000)
        t = FMaxBitRate == 0 ? 0.0 : size * 8 / FMaxBitRate;
    else if (version == 9 && FMaxBitRate < 256000)
        t = FByteRate == 0 ? 0.0 : (size - FMaxBitRate / 8) / FByteRate - 2;
    else
        return;
    // A small file can give a negative result. Written as a negation, the test catches a NaN as
    // well.
    if (!(t > 0) || !std::isfinite(t))
        t = 0;
    // The limit is the largest Cardinal; converting a double beyond it would be undefined.
    FileInfo.Duration = static_cast<Cardinal>(std::min<double>(t * 1000.0, 4294967295.0));
}

bool TQEMTagsContainerWMA::DoSave(TStream* AStream, TQEMFileEdits& AEdits)
{
    TWMABuilder builder(this, AStream);
    // As in DoLoad, the local object gets this call by hand before Execute. A new builder for each
    // save starts with empty descriptors.
    builder.AfterConstruction();
    return builder.Execute(AEdits);
}

const TUnit QEMFileFormatsWMAUnit = {"QEM.FileFormats.WMA",
                                     [] {
                                         TagsManager()->RegisterContainer(&TQEMTagsContainerWMA::ContainerClass);
                                         // The name is the one that the tag's constructor puts
                                         // into FTagName.
                                         TagsManager()->RegisterTag(u"WMA");
                                     },
                                     [] { TagsManager()->UnregisterContainer(&TQEMTagsContainerWMA::ContainerClass); }};
