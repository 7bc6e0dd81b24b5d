/*
 * Turns an ID3v2.2, 2.3 or 2.4 tag into the fields of a tag record and builds an ID3v2.3 tag from
 * such a record. TQEMTagID3v2::Read hands the stream to a TQEMTagID3v2Reader, which walks the
 * frames, sends pictures to SetAlbumArtField and the rest to SetFieldValue, and decodes text with
 * TID3v2Encoding. Comment, user text and private frames whose name is not mapped are kept raw as
 * custom fields, and BuildBytes can write those back. GetEdit compares the record with the start
 * of a file and returns the bytes to replace; it writes nothing itself.
 */
#include "Media/QEM.Tags.ID3v2.h"

#include <algorithm>
#include <cstring>

#include "Common/Common.ID3v2.h"
#include "Media/QEM.Core.Genres.h"
#include "Media/QEM.Utils.h"
#include "NUX/Base/NUX.Utils.Strings.Transcode.h"
#include "NUX/Graphics/KUB.Images.h"
#include "platform/os/CodePages.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TQEMTagID3v2)
IMPLEMENT_CLASS(TQEMTagID3v2Reader)

namespace {

// The size stored in a tag header leaves these ten bytes out, so they are added when a tag is
// measured and taken off when one is built.
constexpr Integer HeaderSize = 10;
// Pictures beyond this are not taken (the tag itself may be up to 256 MB).
constexpr size_t MaxPictureSize = 32 << 20;
constexpr Integer PaddingSize = 4096;
// A previous tag of this size or more is not kept at its length: BuildBytes lets it shrink to what
// the new one needs.
constexpr Integer KeepPreviousBelow = 102400;

// Four-letter identifiers packed without separators. An entry of any other length would shift
// every entry after it, because ID3v2IsKnownFrameID steps through the list four characters at a
// time.
constexpr std::string_view KnownIDs4 =
    "XHD3AENCAPICASPICOMMCOMRENCREQU2EQUAETCOGEOBGRIDIPLSLINKMCDIMLLTOWNEPCNTPOPMPOSSPRIVRBUFRGADRVA2RVRBSEEK"
    "SIGNSYLTSYTCTALBTBPMTCMPTCOMTCONTCOPTDATTDENTDLYTDORTDRCTDRLTDTGTENCTEXTTFLTTIMETIPLTIT1TIT2TIT3TKEYTLAN"
    "TLENTMCLTMEDTMOOTOALTOFNTOLYTOPETORYTOWNTPE1TPE2TPE3TPE4TPOSTPROTPUBTRCKTRDATRSNTRSOTSIZTSO2TSOATSOCTSOP"
    "TSOTTSRCTSSETSSTTXXXTYERUFIDUSERUSLTWCOMWCOPWOAFWOARWOASWORSWPAYWPUBWXXXXRVATGIDTDESTCATWFEDISRCRVADPCST";
constexpr std::string_view KnownIDs3 =
    "BUFCNTCOMCRACRMEQUETCGEOIPLLNKMCIMLLPICPOPREVRVASLTSTCTALTBPTCMTCOTCPTCRTDATDYTENTFTTIMTKETLATLETMTTOA"
    "TOFTOLTORTOTTP1TP2TP3TP4TPATPBTRCTRDTRKTSITSSTT1TT2TT3TXTTXXTYEUFIULTWAFWARWASWCMWCPWPBWXX";

// The bytes are read as unsigned so that a value above 0x7F is not sign-extended over the higher
// bytes.
Cardinal BE32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return Cardinal(b[0]) << 24 | Cardinal(b[1]) << 16 | Cardinal(b[2]) << 8 | b[3];
}

// Seven bits count in each byte: 00 00 02 01 gives 2 * 128 + 1 = 257. A set top bit is masked off,
// not rejected.
Cardinal Syncsafe(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return Cardinal(b[0] & 0x7F) << 21 | Cardinal(b[1] & 0x7F) << 14 | Cardinal(b[2] & 0x7F) << 7 | (b[3] & 0x7F);
}

std::string PutBE32(Cardinal v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The reverse of Syncsafe. Only 28 bits fit, so higher bits of v are lost; 4086 becomes 00 00 1F
// 76.
std::string PutSyncsafe(Cardinal v)
{
    return {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
}

struct TFrameHeader {
    std::string ID;
    Cardinal Size = 0;
    Byte Flags1 = 0, Flags2 = 0;
};

// Reads the frame header at pos, which must not lie past the end of the area because the remaining
// length is unsigned. The result is False when the header does not fit or its identifier is
// unknown; Read uses that both to end its walk and to test whether a position can start a frame.
bool ReadFrameHeader(std::string_view area, size_t pos, Byte version, TFrameHeader& h)
{
    const size_t headerSize = version == 2 ? 6 : 10;
    if (area.size() - pos < headerSize)
        return false;
    const char* p = area.data() + pos;
    if (version == 2) {
        h.ID.assign(p, 3);
        const auto* b = reinterpret_cast<const unsigned char*>(p + 3);
        h.Size = Cardinal(b[0]) << 16 | Cardinal(b[1]) << 8 | b[2];
        h.Flags1 = h.Flags2 = 0;
    } else {
        h.ID.assign(p, 4);
        // Version 2.4 stores frame sizes in seven-bit bytes, version 2.3 as plain big-endian
        // numbers.
        h.Size = version == 4 ? Syncsafe(p + 4) : BE32(p + 4);
        h.Flags1 = static_cast<Byte>(p[8]);
        h.Flags2 = static_cast<Byte>(p[9]);
    }
    return ID3v2IsKnownFrameID(h.ID);
}

// Tells whether padding starts at pos. Too few bytes left for an identifier count as no padding.
bool IsZeroID(std::string_view area, size_t pos, size_t idSize)
{
    return area.size() - pos >= idSize && std::all_of(area.begin() + pos, area.begin() + pos + idSize,
                                                      [](char c) { return c == 0; });
}

// Decodes two bytes at a time and drops an odd last byte. With stopAtZero the text ends at the
// first zero unit; without it NULs stay in the result, so that callers can split a description
// from its value.
UnicodeString DecodeUtf16(std::string_view s, bool bigEndian, bool stopAtZero, bool followMarks)
{
    UnicodeString out;
    out.reserve(s.size() / 2);
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(s[i]), hi = static_cast<unsigned char>(s[i + 1]);
        char16_t c = bigEndian ? char16_t(lo << 8 | hi) : char16_t(hi << 8 | lo);
        if (c == 0xFEFF)
            continue;
        // A mark that reads as 0xFFFE was written in the other byte order, so the order turns
        // round from here on. A frame can hold several strings, each with a mark of its own.
        if (c == 0xFFFE && followMarks) {
            bigEndian = !bigEndian;
            continue;
        }
        if (c == 0 && stopAtZero)
            break;
        out += c;
    }
    return out;
}

std::string Utf16LE(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size() * 2);
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

UnicodeString ReplaceAll(UnicodeString s, char16_t from, char16_t to)
{
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

// ID3v2.4 separates several values of a text frame with NUL: they become
// the record's ";" list instead of being cut at the first.
UnicodeString JoinValues(const UnicodeString& AText)
{
    UnicodeString result;
    size_t start = 0;
    while (start <= AText.size()) {
        size_t end = AText.find(u'\0', start);
        if (end == UnicodeString::npos)
            end = AText.size();
        const UnicodeString part = Trim(std::u16string_view(AText).substr(start, end - start));
        // Empty parts add no separator: "A", NUL, NUL, "B" gives "A;B".
        if (!part.empty())
            result += (result.empty() ? u"" : u";") + part;
        start = end + 1;
    }
    return result;
}

// The host name of a link, and where it stands.
bool FindHost(std::u16string_view link, size_t& start, size_t& length)
{
    const size_t scheme = link.find(u"://");
    start = scheme == std::u16string_view::npos ? 0 : scheme + 3;
    size_t end = link.find_first_of(u"/?#:", start);
    if (end == std::u16string_view::npos)
        end = link.size();
    length = end - start;
    return length > 0;
}

} // namespace

bool ID3v2IsKnownFrameID(std::string_view AId)
{
    // Every known ID is capitals and digits: most positions a damaged tag's
    // resynchronisation tries end here, before the list is searched.
    if (!std::all_of(AId.begin(), AId.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }))
        return false;
    const std::string_view list = AId.size() == 4 ? KnownIDs4 : AId.size() == 3 ? KnownIDs3 : std::string_view();
    // Stepping by a whole identifier prevents a match across two entries, such as "NCAP" out of
    // AENC and APIC.
    for (size_t i = 0; i + AId.size() <= list.size(); i += AId.size())
        if (list.compare(i, AId.size(), AId) == 0)
            return true;
    return false;
}

// --- Text coding --------------------------------------------------------------

UnicodeString TID3v2Encoding::Decode(std::string_view S, bool AValidateValue)
{
    if (S.empty())
        return {};
    UnicodeString text;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(S[i]); };
    if (b(0) == 2) {
        text = DecodeUtf16(S.substr(1), true, true, false);
    } else if (b(0) == 3) {
        text = Utf8ToString(S.substr(1));
    } else {
        // A byte-order mark that counts: led by an encoding byte 0 or 1, or
        // with a zero byte between its two bytes.
        size_t markEnd = 0;
        bool bigEndian = false, found = false;
        for (size_t i = 0; i + 1 < S.size() && !found; ++i) {
            const bool led = i > 0 && (b(i - 1) == 0 || b(i - 1) == 1);
            if ((b(i) == 0xFF && b(i + 1) == 0xFE) || (b(i) == 0xFE && b(i + 1) == 0xFF)) {
                // A pair FF FE elsewhere can be ordinary text, so it counts only right after a
                // byte 0 or 1. The search goes on until one such pair is found.
                if (led)
                    found = true, bigEndian = b(i) == 0xFE, markEnd = i + 2;
            } else if (i + 2 < S.size() && b(i + 1) == 0 &&
                       ((b(i) == 0xFF && b(i + 2) == 0xFE) || (b(i) == 0xFE && b(i + 2) == 0xFF))) {
                found = true, bigEndian = b(i) == 0xFE, markEnd = i + 3;
            }
        }
        // Whatever stands in front of the mark is dropped, the encoding byte included. Later marks
        // are still followed, because a description and its value each have one.
        if (found)
            text = DecodeUtf16(S.substr(markEnd), bigEndian, false, true);
        else if (b(0) == 1)
            text = DecodeUtf16(S.substr(1), false, false, true);
        else if (QEMIsValidUtf8(S))
            text = Utf8ToString(S);
        // The code page guess is the last resort, for text that is not valid UTF-8 or decoded to
        // nothing. Encoding byte 1 is excluded, as its data is UTF-16 even when empty.
        if (text.empty() && !found && b(0) != 1)
            text = TQEMCodePageValidator::Validate(S);
    }
    // Callers that still have to split the text at a NUL pass False.
    return AValidateValue ? ValidateTagText(text) : Trim(text);
}

// The encoding byte and the mark are separate options because COMM and USLT frames have a language
// code between the encoding byte and the first string, and a mark before each string.
std::string TID3v2Encoding::Encode(std::u16string_view AString, TOptions AOptions)
{
    std::string out;
    if (AOptions.Contains(oIncludeID))
        out += '\x01';
    if (AOptions.Contains(oIncludeBOM))
        out += "\xFF\xFE";
    return out + Utf16LE(AString);
}

// --- Reader -------------------------------------------------------------------

TQEMTagID3v2Reader::TQEMTagID3v2Reader(TQEMTag* ATag, TStream* AStream) : TQEMTagMappedReader(ATag, AStream)
{
    AppendFieldValues = false;
}

// Fills the map from frames to record properties. It has two kinds of keys: numeric frame
// identifiers, whose values go through DecodeValue, and names, which SetFieldValuePair looks up
// for comment descriptions, user text names and PRIV owners.
void TQEMTagID3v2Reader::AfterConstruction()
{
    inherited::AfterConstruction();
    struct Entry {
        const char* v34;
        const char* v2;
        const char16_t* prop;
        bool multi;
    };
    static const Entry entries[] = {
        {"TPE2", "TP2", u"AlbumArtist", false}, {"TPE3", "TP3", u"Conductor", false},
        {"TALB", "TAL", u"Album", false},       {"TPE1", "TP1", u"Artist", false},
        {"TCOM", "TCM", u"Composer", true},     {"TCOP", "TCR", u"Copyright", false},
        {"TENC", "TEN", u"EncodedBy", false},   {"TCON", "TCO", u"Genre", true},
        {"WXXX", "WXX", u"Link", false},        {"TIT2", "TT2", u"Title", false},
        {"TRCK", "TRK", u"Track", false},       {"TYER", "TYE", u"Date", false},
        {"TDRC", nullptr, u"Date", false},      {"USLT", "ULT", u"Lyrics", false},
        {"POPM", nullptr, u"Rating", false},    {"TBPM", nullptr, u"BPM", false},
        {"TCMP", nullptr, u"PartOfCompilation", false}, {"TPOS", nullptr, u"DiskNumber", false},
        {"TPUB", nullptr, u"Publisher", true},  {"TEXT", nullptr, u"Lyricist", true},
        {"TSRC", nullptr, u"ISRC", false},
    };
    for (const Entry& e : entries) {
        Map(ID3v2FrameID(e.v34), e.prop, e.multi);
        // A nullptr means that the version 2.2 form of the frame is not mapped.
        if (e.v2)
            Map(ID3v2FrameID(e.v2), e.prop, e.multi);
    }
    // COMM is mapped by name and not by number, since a comment without a description reaches
    // SetFieldValuePair, which then uses the frame identifier as the name.
    Map("COMM", u"Comment");
    Map("Catalog Number", u"Catalog");
    Map("MusicMatch_Mood", u"Mood");
    Map("WM/Mood", u"Mood");
    Map("Mood", u"Mood");
    Map("Band", u"AlbumArtist");
    Map("BPM (beats per minute)", u"BPM");
    Map("Composer", u"Composer", true);
    Map("Publisher", u"Publisher", true);
    Map("Copyright message", u"Copyright");
    Map("Lyrics", u"Lyrics");
}

// Undoes ID3v2FrameID, lowest byte first. The fourth byte of a three-letter identifier is zero and
// is cut off, so the number for "TP1" gives "TP1" again.
std::string TQEMTagID3v2Reader::FieldIDToName(Integer AFieldID)
{
    std::string name;
    for (int i = 0; i < 4; ++i)
        name += static_cast<char>((static_cast<Cardinal>(AFieldID) >> (8 * i)) & 0xFF);
    while (!name.empty() && (name.back() == 0 || name.back() == ' '))
        name.pop_back();
    while (!name.empty() && (name.front() == 0 || name.front() == ' '))
        name.erase(0, 1);
    return name;
}

// Several values in one frame are separated by "/" in the tag and by ";" in the record. BuildBytes
// turns them back for composer and genre.
UnicodeString TQEMTagID3v2Reader::DecodeMultipleValues(const UnicodeString& AValue)
{
    return ReplaceAll(AValue, u'/', u';');
}

UnicodeString TQEMTagID3v2Reader::DecodeValue(const std::string& AValue, const TQEMFieldMapItem& AMapItem)
{
    if (!AMapItem.FieldName.empty()) // entries by name
        return inherited::DecodeValue(AValue, AMapItem);
    const Integer id = AMapItem.FieldID;
    if (id == ID3v2FrameID("TCON") || id == ID3v2FrameID("TCO")) {
        UnicodeString text = ValidateTagText(JoinValues(TID3v2Encoding::Decode(AValue, false)));
        const size_t close = text.find(u')');
        // Genres may be numbers in brackets. For "(17)" close is 3, the digits "17" are looked up
        // and the name takes their place; for "(17)Rock" the text after the bracket wins and the
        // number is ignored.
        if (!text.empty() && text[0] == u'(' && close != UnicodeString::npos) {
            Integer index;
            if (!TryStrToInt(text.substr(1, close - 1), index))
                index = 0;
            text.erase(0, close + 1);
            if (text.empty())
                text = GenreNameByIndex(index);
        }
        return text;
    }
    if (id == ID3v2FrameID("USLT") || id == ID3v2FrameID("ULT")) {
        // Bytes 1 to 3 are the language code. Taking them out puts the encoding byte directly in
        // front of the text, where Decode expects it.
        const std::string data = AValue.size() >= 4 ? AValue.substr(0, 1) + AValue.substr(4) : AValue.substr(0, 1);
        UnicodeString text = TID3v2Encoding::Decode(data, false);
        const size_t nul = text.find(u'\0');
        // Text before the NUL is the frame's description. It becomes the lyricist only if none is
        // set yet, and the lyrics start after it.
        if (nul != UnicodeString::npos) {
            if (FTag->Lyricist().empty())
                FTag->SetLyricist(text.substr(0, nul));
            text.erase(0, nul + 1);
        }
        return NormalizeTagTextLines(ValidateTagText(text), true);
    }
    if (id == ID3v2FrameID("WXXX") || id == ID3v2FrameID("WXX")) {
        if (AValue.empty())
            return {};
        // The encoding byte applies to the description only; the link after it is normally
        // Latin-1. It is still needed to find where the description ends.
        const bool wide = AValue[0] == 1 || AValue[0] == 2;
        size_t linkStart;
        if (wide) {
            // The description ends with a zero code unit.
            linkStart = AValue.size();
            // Starting at 1 and moving by two keeps the search on whole code units, so the zero
            // high byte of one character and the zero low byte of the next are not taken for the
            // end.
            for (size_t i = 1; i + 1 < AValue.size(); i += 2)
                if (AValue[i] == 0 && AValue[i + 1] == 0) {
                    linkStart = i + 2;
                    break;
                }
        } else {
            const size_t nul = AValue.find('\0', 1);
            linkStart = nul == std::string::npos ? AValue.size() : nul + 1;
        }
        const std::string link = AValue.substr(linkStart);
        // Some links are UTF-16 as well. A zero second byte shows it: "h", 0, "t", 0 is decoded as
        // UTF-16, while "ht" falls through to Latin-1.
        if (wide && link.size() > 1 && link[1] == 0)
            return Trim(DecodeUtf16(link, false, true, false));
        UnicodeString text = Trim(AnsiToUnicode(link.substr(0, link.find('\0')), 28591));
        size_t start, length;
        // Only the host is converted from Punycode, so the scheme, port and path stay as they were
        // stored.
        if (FindHost(text, start, length))
            text.replace(start, length, TNUXPunycode::DecodeDomain(StringToUtf8(text.substr(start, length))));
        return text;
    }
    if (id == ID3v2FrameID("POPM")) {
        const size_t nul = AValue.find('\0');
        if (nul == std::string::npos || nul + 1 >= AValue.size())
            return u"0";
        const Byte rating = static_cast<Byte>(AValue[nul + 1]);
        // Maps 1 to 255 onto one to five stars, 0 meaning unrated: 1 gives 1, 64 gives 64 / 63 + 1
        // = 2, 128 gives 3, 192 gives 4 and 255 gives 5. The values BuildBytes writes come back as
        // the same stars.
        return IntToStr(rating == 0 ? 0 : rating / 63 + 1);
    }
    return ValidateTagText(JoinValues(TID3v2Encoding::Decode(AValue, false)));
}

// ADecoded is "name NUL value", AValue the untouched frame data. If the name is mapped, the value
// goes to its property; otherwise the raw data is stored as a custom field under the frame
// identifier, so nothing is lost by decoding.
void TQEMTagID3v2Reader::SetFieldValuePair(Integer AFieldID, const std::string& AValue, const UnicodeString& ADecoded)
{
    const size_t nul = ADecoded.find(u'\0');
    const std::string name = nul == UnicodeString::npos ? FieldIDToName(AFieldID) : StringToUtf8(ADecoded.substr(0, nul));
    const UnicodeString value = nul == UnicodeString::npos ? ADecoded : Trim(ADecoded.substr(nul + 1));
    const TQEMFieldMapItem* item;
    if (!name.empty() && FieldMap().Find(name, item))
        TQEMTagMappedReader::SetFieldValue(*item, value);
    else
        FTag->CustomFields().Add(FieldIDToName(AFieldID), AValue);
}

void TQEMTagID3v2Reader::SetFieldValue(Integer AFieldID, const std::string& AValue)
{
    if (AFieldID == ID3v2FrameID("COMM") || AFieldID == ID3v2FrameID("COM")) {
        // The language code is taken out for decoding only. AValue goes along complete, since a
        // comment kept as a custom field must remain a valid frame body.
        const std::string data = AValue.size() >= 4 ? AValue.substr(0, 1) + AValue.substr(4) : AValue.substr(0, 1);
        // A version 2.2 COM is passed on as COMM: that is the mapped name, and a custom field
        // needs a four-letter name for BuildBytes to write it.
        SetFieldValuePair(ID3v2FrameID("COMM"), AValue, TID3v2Encoding::Decode(data, false));
    } else if (AFieldID == ID3v2FrameID("TXXX") || AFieldID == ID3v2FrameID("TXX")) {
        SetFieldValuePair(AFieldID, AValue, TID3v2Encoding::Decode(AValue, false));
    } else if (AFieldID == ID3v2FrameID("PRIV")) {
        const size_t nul = AValue.find('\0');
        if (nul == std::string::npos) {
            FTag->CustomFields().Add(FieldIDToName(AFieldID), AValue);
            return;
        }
        const UnicodeString value = DecodeUtf16(std::string_view(AValue).substr(nul + 1), false, true, false);
        // PRIV data is an owner string followed by binary data. Treating that data as UTF-16 text
        // suits owners such as "WM/Mood"; for an unmapped owner the decoded text is discarded and
        // the raw bytes are kept.
        SetFieldValuePair(AFieldID, AValue, Utf8ToString(AValue.substr(0, nul)) + u'\0' + value);
    } else {
        inherited::SetFieldValue(AFieldID, AValue);
    }
}

// Skips the encoding byte, image format, picture type and description to reach the image. Data
// that ends before the picture type leaves the album art as it is.
void TQEMTagID3v2Reader::SetAlbumArtField(std::string_view AData, Integer AFrameID)
{
    auto* tag = static_cast<TKUBFileInfo*>(FTag);
    if (AData.size() < 2)
        return;
    size_t pos = 1;
    // Version 2.2 has a fixed three-letter format here; later versions have a MIME type ended by a
    // zero byte.
    if (FVersion == 2 || AFrameID == ID3v2FrameID("PIC")) {
        pos += 3;
    } else {
        const size_t nul = AData.find('\0', pos);
        pos = nul == std::string_view::npos ? AData.size() : nul + 1;
    }
    if (pos >= AData.size())
        return;
    const Byte pictureType = static_cast<Byte>(AData[pos++]);
    // In a UTF-16 description the first zero byte can belong to a character, so pos may still be
    // inside the text. The scan below makes up for that by looking up to 256 bytes further for an
    // image signature.
    const size_t nul = AData.find('\0', pos);
    pos = nul == std::string_view::npos ? AData.size() : nul + 1;
    // The picture starts where an image format is recognised.
    const size_t window = std::min<size_t>(256, AData.size() - pos);
    size_t start = pos;
    for (size_t i = 0; i < window; ++i)
        if (TKUBImageFormatHelper::GetFormat(AData.data() + pos + i, static_cast<Int64>(AData.size() - pos - i)) !=
            ifUnknown) {
            start = pos + i;
            break;
        }
    // Nothing follows the description, so any picture set before is removed too.
    if (start >= AData.size()) {
        tag->SetAlbumArt(nullptr);
        return;
    }
    if (AData.size() - start > MaxPictureSize)
        return;
    // The first picture is taken whatever its type, and a later one replaces it only if it is a
    // front cover, type 3.
    if (!tag->AlbumArt() || pictureType == 3)
        tag->SetAlbumArt(TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(AData.substr(start))).Get());
}

void TQEMTagID3v2Reader::Read()
{
    // The size stays 0 on the early returns below, which tells the caller that no usable tag was
    // found.
    FTag->SetTagSize(0);
    const Int64 offset = FStream->Position();
    char header[HeaderSize];
    if (FStream->Read(header, HeaderSize) != HeaderSize || std::memcmp(header, "ID3", 3) != 0)
        return;
    const Int64 tagSize = Int64(Syncsafe(header + 6)) + HeaderSize;
    FVersion = static_cast<Byte>(header[3]);
    const Byte flags = static_cast<Byte>(header[5]);
    if (tagSize > FStream->Size() - offset || FVersion < 2 || FVersion > 4)
        return;
    // Set before the frames are looked at, so that the tag's length is known even if its content
    // cannot be read.
    FTag->SetTagSize(static_cast<Cardinal>(tagSize));
    // ID3v2.2 compression has no defined scheme: such a tag cannot be read.
    if (FVersion == 2 && (flags & 0x40))
        return;
    std::string area(static_cast<size_t>(tagSize - HeaderSize), '\0');
    FStream->ReadBuffer(area.data(), static_cast<Int64>(area.size()));
    // Up to version 2.3 unsynchronisation covers the whole tag and must be undone before any frame
    // size is used. Version 2.4 marks it on each frame, and the loop below undoes it there.
    if (FVersion < 4 && (flags & 0x80))
        area = ID3v2UndoUnsynchronisation(area);
    size_t pos = 0;
    // In version 2.2 the same bit means compression, which was dealt with above.
    if (FVersion >= 3 && (flags & 0x40)) {
        const Int64 extSize = ID3v2ExtendedHeaderSize(area, FVersion);
        if (extSize < 0)
            return;
        pos = static_cast<size_t>(extSize);
    }
    const std::string_view view(area);
    const size_t headerSize = FVersion == 2 ? 6 : 10;
    FTag->BeginUpdate();
    try {
        TFrameHeader frame, next;
        // Padding ends the walk as well, since a zero identifier is not a known one.
        while (ReadFrameHeader(view, pos, FVersion, frame)) {
            const size_t dataStart = pos + headerSize;
            size_t dataEnd = dataStart + frame.Size;
            const bool fits = frame.Size <= view.size() - dataStart;
            // A size is believed if the frame ends within ten bytes of the area's end, or if a
            // known frame or padding follows it.
            const bool accepted =
                fits && (dataEnd + 10 >= view.size() || ReadFrameHeader(view, dataEnd, FVersion, next) ||
                         IsZeroID(view, dataEnd, headerSize == 6 ? 3 : 4));
            // Otherwise the frame is taken to run up to the next known identifier. This rescues
            // version 2.4 tags with plain big-endian sizes: 200 is stored as 00 00 00 C8 and read
            // as 72, which ends in the middle of the data, and the search then finds the real next
            // frame.
            if (!accepted) {
                dataEnd = view.size();
                for (size_t p = dataStart + 1; p + headerSize <= view.size(); ++p)
                    if (ReadFrameHeader(view, p, FVersion, next)) {
                        dataEnd = p;
                        break;
                    }
            }
            // Must come before the continue below, or a skipped frame would be read again without
            // end.
            pos = dataEnd;
            size_t start = dataStart;
            bool skip = dataEnd == dataStart;
            bool unsync = false;
            if (FVersion == 3) {
                skip = skip || (frame.Flags2 & 0xC0); // compressed or encrypted
                if (frame.Flags2 & 0x20)
                    start += 1; // group
            } else if (FVersion == 4) {
                // Compressed or encrypted, as for version 2.3 but at other bit positions. The
                // group byte and the four-byte data length stand in front of the content and are
                // stepped over.
                skip = skip || (frame.Flags2 & 0x0C);
                if (frame.Flags2 & 0x40)
                    start += 1;
                if (frame.Flags2 & 0x01)
                    start += 4; // data length
                unsync = frame.Flags2 & 0x02;
            }
            if (skip || start >= dataEnd)
                continue;
            // Pictures are large: read where they lie unless they need decoding.
            std::string_view data = view.substr(start, dataEnd - start);
            // Declared outside the condition because data then points into it and is used until
            // the end of the pass.
            std::string undone;
            if (unsync)
                data = undone = ID3v2UndoUnsynchronisation(data);
            const Integer id = ID3v2FrameID(frame.ID.c_str());
            if (frame.ID == "APIC" || frame.ID == "PIC")
                SetAlbumArtField(data, id);
            else
                SetFieldValue(id, std::string(data));
        }
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate, also when a frame throws.
        FTag->EndUpdate();
        throw;
    }
    FTag->EndUpdate();
}

// --- Tag ------------------------------------------------------------------------

TQEMTagID3v2::TQEMTagID3v2()
{
    FTagName = u"ID3v2";
    FAttributes = {atoPlacedAtFileBeginning, atoAdditionalFields, atoImageField};
}

std::unique_ptr<TQEMTagID3v2> TQEMTagID3v2::CreateFromStream(TStream* AStream)
{
    auto tag = std::make_unique<TQEMTagID3v2>();
    tag->Read(AStream, 0);
    return tag;
}

void TQEMTagID3v2::Read(TStream* AStream, Int64 AOffset)
{
    AStream->SetPosition(AOffset);
    // The reader is made with New and so has to be released with Free, not with delete.
    std::unique_ptr<TQEMTagID3v2Reader, void (*)(TQEMTagID3v2Reader*)> reader(
        New<TQEMTagID3v2Reader>(this, AStream), [](TQEMTagID3v2Reader* r) { Free(r); });
    reader->Read();
}

Integer TQEMTagID3v2::GetTagSize(TStream* AStream, Int64 APosition)
{
    const Int64 saved = AStream->Position();
    char header[HeaderSize];
    AStream->SetPosition(APosition);
    const bool ok = AStream->Read(header, HeaderSize) == HeaderSize && std::memcmp(header, "ID3", 3) == 0;
    AStream->SetPosition(saved);
    return ok ? static_cast<Integer>(Syncsafe(header + 6) + HeaderSize) : 0;
}

// Without a tag at APosition the stream is simply placed there, because the size is then 0.
void TQEMTagID3v2::Skip(TStream* AStream, Int64 APosition)
{
    AStream->SetPosition(APosition + GetTagSize(AStream, APosition));
}

// Appends the frames behind a header with an empty size, then fixes the total length and fills the
// size in. Properties without a value write no frame.
std::string TQEMTagID3v2::BuildBytes(Integer APrevTagSize, bool AGeneratePadding)
{
    std::string out = std::string("ID3\x03\x00\x00", 6) + std::string(4, '\0');
    auto frameHeader = [&](const char* id, size_t size) {
        out += id;
        // Version 2.3 frame sizes are plain big-endian; only the size in the tag header uses
        // seven-bit bytes.
        out += PutBE32(static_cast<Cardinal>(size));
        out += std::string(2, '\0');
    };
    auto frame = [&](const char* id, const std::string& data) {
        frameHeader(id, data.size());
        out += data;
    };
    const TID3v2Encoding::TOptions both{TID3v2Encoding::oIncludeID, TID3v2Encoding::oIncludeBOM};
    auto text = [&](const char* id, std::u16string_view value) {
        if (!value.empty())
            frame(id, TID3v2Encoding::Encode(value, both));
    };
    auto described = [&](const char* id, std::u16string_view description, std::u16string_view value) {
        // The literal is split after "\x01" because "e" is a hexadecimal digit and would be read
        // as part of the escape.
        if (!value.empty())
            frame(id, "\x01" "eng" + TID3v2Encoding::Encode(description, {TID3v2Encoding::oIncludeBOM}) +
                          std::string(2, '\0') + TID3v2Encoding::Encode(value, {TID3v2Encoding::oIncludeBOM}));
    };
    described("COMM", u"", Comment());
    described("COMM", u"Catalog Number", Catalog());
    // Ratings 1 to 5 are stored as 1, 64, 128, 192 and 255. The clamp lifts 0, which would mean
    // unrated, to 1 and brings 256 down into a byte.
    if (Rating() >= 1 && Rating() <= 5)
        frame("POPM", std::string("Windows Media Player 9 Series") + '\0' +
                          char(std::clamp((Rating() - 1) * 64, 1, 255)));
    if (!Mood().empty())
        frame("PRIV", std::string("WM/Mood") + '\0' + Utf16LE(Mood()) + std::string(2, '\0'));
    text("TALB", Album());
    if (BPM() > 0)
        text("TBPM", IntToStr(BPM()));
    if (PartOfCompilation())
        text("TCMP", u"1");
    text("TCOM", ReplaceAll(UnicodeString(Composer()), u';', u'/'));
    if (!Genre().empty()) {
        // A genre from the numbered list is written as "(index)", which the reader turns back into
        // its name. Other genres are written as text.
        const Integer index = GenreIndexByName(Genre());
        if (index >= 0)
            frame("TCON", std::string(1, '\0') + "(" + std::to_string(index) + ")");
        else
            text("TCON", ReplaceAll(UnicodeString(Genre()), u';', u'/'));
    }
    text("TCOP", Copyright());
    text("TENC", EncodedBy());
    text("TEXT", Lyricist());
    text("TIT2", Title());
    text("TPE1", Artist());
    text("TPE2", AlbumArtist());
    text("TPE3", Conductor());
    text("TPOS", Disk());
    text("TPUB", Publisher());
    text("TRCK", Track());
    text("TSRC", ISRC());
    const std::pair<const char*, std::u16string_view> gains[] = {{"replaygain_album_gain", AlbumGain()},
                                                           {"replaygain_album_peak", AlbumPeak()},
                                                           {"replaygain_track_gain", TrackGain()},
                                                           {"replaygain_track_peak", TrackPeak()}};
    for (const auto& [name, value] : gains)
        if (!value.empty())
            frame("TXXX", std::string(1, '\0') + name + '\0' + UnicodeToAnsi(value, 28591) + '\0');
    text("TYER", Date());
    described("USLT", u"", Lyrics());
    if (!Link().empty()) {
        const UnicodeString link(Link());
        // Link frames hold Latin-1, so a host name with other characters has to be converted to
        // Punycode. The parts around it are converted separately to keep "://" and the path out of
        // that.
        std::string bytes = UnicodeToAnsi(link, 28591);
        size_t start, length;
        if (FindHost(link, start, length))
            bytes = UnicodeToAnsi(link.substr(0, start), 28591) +
                    TNUXPunycode::EncodeDomain(link.substr(start, length)) +
                    UnicodeToAnsi(link.substr(start + length), 28591);
        frame("WXXX", std::string(2, '\0') + bytes);
    }
    // Only frames the reader knows: an unknown identifier would end its walk.
    const TKUBFileInfoCustomFields& fields = CustomFields();
    for (Integer i = 0; i < fields.Count(); ++i) {
        const TKUBFileInfoCustomField& f = fields.Items(i);
        // Three-letter names kept from a version 2.2 tag do not fit a version 2.3 frame header and
        // are left out. APIC is excluded because the picture is written from AlbumArt below.
        if (f.Name.size() == 4 && ID3v2IsKnownFrameID(f.Name) && f.Name != "APIC")
            frame(f.Name.c_str(), f.Value);
    }
    if (IKUBImageContainer* art = AlbumArt()) {
        UnicodeString mime = TKUBImageFormatHelper::GetMimeType(art);
        if (mime == u"image/jpeg")
            mime = u"image/jpg";
        // Encoding 0, MIME type, picture type 3 for the front cover and an empty description, in
        // the order SetAlbumArtField reads them.
        const std::string head = std::string(1, '\0') + StringToUtf8(mime) + '\0' + '\x03' + '\0';
        // The picture goes from its container straight into the tag.
        TMemoryStream* data = art->LockData();
        // The container stays locked while its memory is copied and has to be unlocked on failure
        // too.
        try {
            const std::string_view picture(static_cast<const char*>(data->Memory()), static_cast<size_t>(data->Size()));
            out.reserve(out.size() + 10 + head.size() + picture.size());
            frameHeader("APIC", head.size() + picture.size());
            out.append(head).append(picture);
        } catch (...) {
            art->UnlockData();
            throw;
        }
        art->UnlockData();
    }
    const Integer written = static_cast<Integer>(out.size());
    // With padding, 3000 written bytes give a tag of 4096, while 5000 stay 5000. If the previous
    // tag had 20000 bytes, the next step raises either to 20000, so the audio behind the tag does
    // not have to move.
    Integer total = AGeneratePadding && written < PaddingSize ? PaddingSize : written;
    if (APrevTagSize < KeepPreviousBelow && APrevTagSize >= total)
        total = APrevTagSize;
    out.resize(static_cast<size_t>(total), '\0');
    // The size field leaves out the header: a tag of 4096 bytes stores 4086.
    const std::string size = PutSyncsafe(static_cast<Cardinal>(total - HeaderSize));
    out.replace(6, 4, size);
    return out;
}

void TQEMTagID3v2::Build(TStream* ATargetStream, Integer APrevTagSize, bool AGeneratePadding)
{
    const std::string bytes = BuildBytes(APrevTagSize, AGeneratePadding);
    ATargetStream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

// AEdit receives the offset, the number of old bytes to replace and the new bytes. It is filled
// only when the result is True.
bool TQEMTagID3v2::GetEdit(TStream* AStream, TQEMFileEdit& AEdit)
{
    // A header that claims more than the file is no tag: replacing that much
    // would cut the audio.
    Integer oldSize = GetTagSize(AStream, 0);
    if (oldSize > AStream->Size())
        oldSize = 0;
    if (DeleteTagOnSaving()) {
        if (oldSize == 0)
            return false;
        AEdit = {0, oldSize, {}};
        return true;
    }
    // An empty record over an existing tag is still written, which clears the old fields but keeps
    // a tag in the file.
    if (IsEmpty() && oldSize == 0)
        return false;
    AEdit = {0, oldSize, BuildBytes(oldSize, true)};
    return true;
}

const TUnit QEMTagsID3v2Unit = {"QEM.Tags.ID3v2", [] { TagsManager()->RegisterTag(u"ID3v2"); }, nullptr};
