/*
 * Reads ID3v2 tags of versions 2.2 to 2.4 into the tag object's fields and writes them back as
 * version 2.3. Read checks the header, undoes what applies to the whole body and hands the frames
 * to a TID3v2TagsReader, which maps known frames to fields and keeps others as bytes in
 * CustomFields. Write compares with the tag now in the stream and records an edit with the bytes
 * from Build. Build sends out the fields, then the kept frames, then the album art, so a frame
 * mapped to a field must not also be kept as bytes, or it would be written twice.
 */
#include "version3/Services/Tags/QEM.Tags.ID3v2.h"

#include <algorithm>
#include <array>

#include "Common/Common.Bytes.h"
#include "Common/Common.ID3v2.h"
#include "Common/Common.UTF8.h"
#include "platform/os/DebugOutput.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagID3v2)

namespace {

constexpr Integer HeaderSize = 10;
// Counts the whole tag, header included.
constexpr Integer MinPaddedSize = 4096;
constexpr Int64 KeepOldSizeBelow = 102400;
// Compared with the size without the ten header bytes, because that is what the header states.
constexpr Int64 MaxBodySize = Int64(1) << 28; // what 28 bits of a syncsafe size state

// The frame ID as the number its characters make in file order; a 3-character
// ID of version 2.2 has a zero fourth byte.
constexpr Cardinal FrameID(const char (&AID)[5])
{
    // "TALB" gives 0x54414C42 and "TAL" gives 0x54414C00, so IDs of both lengths can share one
    // switch without clashing.
    return Cardinal(Byte(AID[0])) << 24 | Cardinal(Byte(AID[1])) << 16 | Cardinal(Byte(AID[2])) << 8 | Byte(AID[3]);
}
constexpr Cardinal FrameID(const char (&AID)[4])
{
    return Cardinal(Byte(AID[0])) << 24 | Cardinal(Byte(AID[1])) << 16 | Cardinal(Byte(AID[2])) << 8;
}

// Sorting at compile time lets the lists below stand in any order, while IsValidID can still use a
// binary search.
template <size_t N>
constexpr std::array<Cardinal, N> SortedIDs(std::array<Cardinal, N> AIDs)
{
    std::sort(AIDs.begin(), AIDs.end());
    return AIDs;
}

// The stated count must match the entries. One entry too few would leave a zero in the array, zero
// would then pass as a valid ID, and Run would no longer stop at the padding.
constexpr auto ValidIDs22 = SortedIDs(std::array<Cardinal, 64>{
    FrameID("BUF"), FrameID("CNT"), FrameID("COM"), FrameID("CRA"), FrameID("CRM"), FrameID("EQU"), FrameID("ETC"),
    FrameID("GEO"), FrameID("IPL"), FrameID("LNK"), FrameID("MCI"), FrameID("MLL"), FrameID("PIC"), FrameID("POP"),
    FrameID("REV"), FrameID("RVA"), FrameID("SLT"), FrameID("STC"), FrameID("TAL"), FrameID("TBP"), FrameID("TCM"),
    FrameID("TCO"), FrameID("TCP"), FrameID("TCR"), FrameID("TDA"), FrameID("TDY"), FrameID("TEN"), FrameID("TFT"),
    FrameID("TIM"), FrameID("TKE"), FrameID("TLA"), FrameID("TLE"), FrameID("TMT"), FrameID("TOA"), FrameID("TOF"),
    FrameID("TOL"), FrameID("TOR"), FrameID("TOT"), FrameID("TP1"), FrameID("TP2"), FrameID("TP3"), FrameID("TP4"),
    FrameID("TPA"), FrameID("TPB"), FrameID("TRC"), FrameID("TRD"), FrameID("TRK"), FrameID("TSI"), FrameID("TSS"),
    FrameID("TT1"), FrameID("TT2"), FrameID("TT3"), FrameID("TXT"), FrameID("TXX"), FrameID("TYE"), FrameID("UFI"),
    FrameID("ULT"), FrameID("WAF"), FrameID("WAR"), FrameID("WAS"), FrameID("WCM"), FrameID("WCP"), FrameID("WPB"),
    FrameID("WXX")});
// Serves versions 2.3 and 2.4 alike, so it holds the IDs of both.
constexpr auto ValidIDs23 = SortedIDs(std::array<Cardinal, 102>{
    FrameID("XHD3"), FrameID("AENC"), FrameID("APIC"), FrameID("ASPI"), FrameID("COMM"), FrameID("COMR"),
    FrameID("ENCR"), FrameID("EQU2"), FrameID("EQUA"), FrameID("ETCO"), FrameID("GEOB"), FrameID("GRID"),
    FrameID("IPLS"), FrameID("LINK"), FrameID("MCDI"), FrameID("MLLT"), FrameID("OWNE"), FrameID("PCNT"),
    FrameID("POPM"), FrameID("POSS"), FrameID("PRIV"), FrameID("RBUF"), FrameID("RGAD"), FrameID("RVA2"),
    FrameID("RVRB"), FrameID("SEEK"), FrameID("SIGN"), FrameID("SYLT"), FrameID("SYTC"), FrameID("TALB"),
    FrameID("TBPM"), FrameID("TCMP"), FrameID("TCOM"), FrameID("TCON"), FrameID("TCOP"), FrameID("TDAT"),
    FrameID("TDEN"), FrameID("TDLY"), FrameID("TDOR"), FrameID("TDRC"), FrameID("TDRL"), FrameID("TDTG"),
    FrameID("TENC"), FrameID("TEXT"), FrameID("TFLT"), FrameID("TIME"), FrameID("TIPL"), FrameID("TIT1"),
    FrameID("TIT2"), FrameID("TIT3"), FrameID("TKEY"), FrameID("TLAN"), FrameID("TLEN"), FrameID("TMCL"),
    FrameID("TMED"), FrameID("TMOO"), FrameID("TOAL"), FrameID("TOFN"), FrameID("TOLY"), FrameID("TOPE"),
    FrameID("TORY"), FrameID("TOWN"), FrameID("TPE1"), FrameID("TPE2"), FrameID("TPE3"), FrameID("TPE4"),
    FrameID("TPOS"), FrameID("TPRO"), FrameID("TPUB"), FrameID("TRCK"), FrameID("TRDA"), FrameID("TRSN"),
    FrameID("TRSO"), FrameID("TSIZ"), FrameID("TSO2"), FrameID("TSOA"), FrameID("TSOC"), FrameID("TSOP"),
    FrameID("TSOT"), FrameID("TSRC"), FrameID("TSSE"), FrameID("TSST"), FrameID("TXXX"), FrameID("TYER"),
    FrameID("UFID"), FrameID("USER"), FrameID("USLT"), FrameID("WCOM"), FrameID("WCOP"), FrameID("WOAF"),
    FrameID("WOAR"), FrameID("WOAS"), FrameID("WORS"), FrameID("WPAY"), FrameID("WPUB"), FrameID("WXXX"),
    FrameID("XRVA"), FrameID("TGID"), FrameID("TDES"), FrameID("TCAT"), FrameID("WFED"), FrameID("ISRC")});

// Each byte carries seven bits, high byte first: 00 00 1F 76 is 31 * 128 + 118 = 4086. The caller
// must provide four bytes.
Cardinal SyncsafeValue(const char* AData)
{
    const auto* b = reinterpret_cast<const Byte*>(AData);
    return Cardinal(b[0] & 0x7F) << 21 | Cardinal(b[1] & 0x7F) << 14 | Cardinal(b[2] & 0x7F) << 7 | (b[3] & 0x7F);
}

UnicodeString DecodeUTF16(std::string_view ABytes, bool ABigEndian, bool AStopAtZero)
{
    UnicodeString text;
    text.reserve(ABytes.size() / 2);
    // A single byte left at the end makes no character and is ignored.
    for (size_t i = 0; i + 1 < ABytes.size(); i += 2) {
        const char16_t c = ABigEndian ? char16_t(Byte(ABytes[i]) << 8 | Byte(ABytes[i + 1]))
                                      : char16_t(Byte(ABytes[i + 1]) << 8 | Byte(ABytes[i]));
        if (c == 0 && AStopAtZero)
            break;
        if (c != 0xFEFF && c != 0xFFFE) // byte-order marks inside the text
            text += c;
    }
    return text;
}

bool IsBOM(std::string_view AData, size_t AAt)
{
    if (AAt + 1 >= AData.size())
        return false;
    const Byte a = Byte(AData[AAt]), b = Byte(AData[AAt + 1]);
    return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF);
}

// The rest of the data after AAt zero-terminated texts from AFrom.
size_t SkipText(std::string_view AData, size_t AFrom)
{
    // The result is an offset that never exceeds the data's size, also when no zero is found or
    // AFrom already lies past the end.
    const size_t zero = AData.find('\0', AFrom);
    return zero == std::string_view::npos ? AData.size() : zero + 1;
}

// Where a link's host lies: after "://" up to the path. Only the host is a
// domain name; its scheme and path keep their dots and letters as they are.
template <class TChar>
void FindHost(std::basic_string_view<TChar> ALink, size_t& AStart, size_t& AEnd)
{
    const TChar separator[] = {TChar(':'), TChar('/'), TChar('/')};
    // Without "://" the host starts at the first character, so "abc/def" gives 0 and 3. Without a
    // path the host runs to the end.
    const size_t scheme = ALink.find(std::basic_string_view<TChar>(separator, 3));
    AStart = scheme == ALink.npos ? 0 : scheme + 3;
    const TChar pathStart[] = {TChar('/'), TChar('?'), TChar('#')};
    AEnd = std::min(ALink.find_first_of(std::basic_string_view<TChar>(pathStart, 3), AStart), ALink.size());
}

UnicodeString DecodeLink(std::string_view ALink)
{
    size_t start = 0, end = 0;
    FindHost(ALink, start, end);
    return AnsiToWideString(ALink.substr(0, start)) + TNUXPunycode::DecodeDomain(ALink.substr(start, end - start)) +
           AnsiToWideString(ALink.substr(end));
}

// Mirrors DecodeLink: both split at FindHost's offsets, so only the host passes through Punycode.
AnsiString EncodeLink(std::u16string_view ALink)
{
    size_t start = 0, end = 0;
    FindHost(ALink, start, end);
    return WideToAnsiString(ALink.substr(0, start)) + TNUXPunycode::EncodeDomain(ALink.substr(start, end - start)) +
           WideToAnsiString(ALink.substr(end));
}

// Adds neither a byte-order mark nor a terminating zero; callers that need them put them in
// themselves.
AnsiString EncodeUTF16LE(std::u16string_view AText)
{
    AnsiString bytes;
    bytes.reserve(AText.size() * 2);
    for (char16_t c : AText) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

} // namespace

// --- TID3v2Encoding ----------------------------------------------------------

UnicodeString TID3v2Encoding::Decode(std::string_view AData, bool ACutAtControl)
{
    // The first byte names the encoding, the text follows. Without ACutAtControl the zero
    // characters inside the text survive, which MapUserText needs to part a name from its value.
    if (AData.empty())
        return {};
    UnicodeString text;
    const Byte encoding = Byte(AData[0]);
    if (encoding == 3)
        text = DecodeUTF8(AData.substr(1), true);
    else if (encoding == 2)
        text = DecodeUTF16(AData.substr(1), true, ACutAtControl); // uncut, a description keeps its value
    else {
        // Encodings 0 and 1 both look for a byte-order mark, first right after the encoding byte,
        // then behind any zero byte. The second search matters for CommentText, which may leave
        // the end of a UTF-16 description in front of the text: the mark after it shows where the
        // text starts.
        size_t bom = std::string_view::npos;
        if (IsBOM(AData, 1))
            bom = 1;
        else
            for (size_t i = 2; i + 1 < AData.size() && bom == std::string_view::npos; ++i)
                if (AData[i - 1] == 0 && IsBOM(AData, i))
                    bom = i;
        // The mark's first byte gives the byte order: FE FF is big-endian, FF FE little-endian.
        // Decoding starts behind the mark.
        if (bom != std::string_view::npos)
            text = DecodeUTF16(AData.substr(bom + 2), Byte(AData[bom]) == 0xFE, false);
        else if (encoding == 1)
            text = DecodeUTF16(AData.substr(1), false, false);
        else
            text = AutoDecode(AData);
    }
    text = Trim(text);
    if (ACutAtControl) {
        // Tab, line feed and carriage return belong to the text; any other character below 32 ends
        // it, so "A", zero, "B" becomes "A".
        const auto control = std::find_if(text.begin(), text.end(), [](char16_t c) {
            return c < 32 && c != u'\t' && c != u'\n' && c != u'\r';
        });
        text.erase(control, text.end());
    }
    return text;
}

AnsiString TID3v2Encoding::Encode(std::u16string_view AText)
{
    // Encoding byte 1 and a little-endian mark, then the text. The literal holds no zero byte, so
    // it is joined at its full length.
    return "\x01\xFF\xFE" + EncodeUTF16LE(AText);
}

// --- TID3v2TagsReader --------------------------------------------------------

// The frame list of one tag body, mapped into the tag.
class TID3v2TagsReader {
public:
    // ATagUnsynchronised: a version 2.4 header says every frame is.
    TID3v2TagsReader(TQEMTagID3v2& ATag, std::string_view ABody, Integer AVersion, bool ATagUnsynchronised)
        : FTag(ATag), FBody(ABody), FVersion(AVersion), FHeaderSize(AVersion == 2 ? 6 : 10),
          FTagUnsynchronised(ATagUnsynchronised)
    {
    }

    // Walks the body frame by frame. Each round moves on by at least the header size, so the loop
    // ends even when sizes are 0. Padding ends it too, because a zero ID is not in the lists.
    void Run()
    {
        size_t at = 0;
        while (at + FHeaderSize <= FBody.size()) {
            const Cardinal id = IDAt(at);
            if (!IsValidID(id))
                break;
            const Int64 stated = StatedSize(at);
            if (stated < 0)
                break;
            const size_t data = at + FHeaderSize;
            const size_t size = RepairedSize(data, stated);
            const Byte format = FVersion == 2 ? 0 : Byte(FBody[at + 9]);
            at = data + size;
            if (size == 0)
                continue;
            // An encrypted frame, or one whose bytes are not what its flags
            // announce, is never shown as text.
            std::string storage;
            // Both variables live for one frame only, so whatever outlasts the frame has to be
            // copied, as MapPicture does.
            std::string_view content;
            if (ID3v2FrameContent(FBody.substr(data, size), format, FVersion, FTagUnsynchronised, storage, content))
                MapFrame(id, content);
        }
        // Only after the last frame is it settled which picture is the album art.
        KeepOtherPictures();
    }

private:
    // Does not check bounds: the callers first make sure that a whole frame header fits at AAt.
    // The shift gives a three-letter ID the same zero fourth byte that FrameID gives it.
    Cardinal IDAt(size_t AAt) const
    {
        const auto* b = reinterpret_cast<const Byte*>(FBody.data() + AAt);
        return FVersion == 2 ? ReadBE24(b) << 8 : ReadBE32(b);
    }
    bool IsValidID(Cardinal AID) const
    {
        return FVersion == 2 ? std::binary_search(ValidIDs22.begin(), ValidIDs22.end(), AID)
                             : std::binary_search(ValidIDs23.begin(), ValidIDs23.end(), AID);
    }
    // The bounds test must come first, since IDAt reads without one.
    bool HeaderAt(size_t AAt) const { return AAt + FHeaderSize <= FBody.size() && IsValidID(IDAt(AAt)); }

    Int64 StatedSize(size_t AAt) const
    {
        // The size follows the ID. The bytes 00 00 02 01 mean 257 in version 2.4, where each byte
        // has seven bits, but 513 in version 2.3.
        const char* size = FBody.data() + AAt + (FVersion == 2 ? 3 : 4);
        if (FVersion == 2)
            return ReadBE24(size);
        if (FVersion == 4)
            return SyncsafeValue(size);
        // A size with its top bit set turns negative here, and Run stops at it.
        return Int64(Integer(ReadBE32(size)));
    }

    // A stated size is kept when it ends near the body's end or where another
    // frame (or the padding) begins; else the next frame header found decides.
    size_t RepairedSize(size_t AData, Int64 AStated) const
    {
        // Computed in 64 bits, as a damaged size near 2^31 would overflow an Integer sum.
        const Int64 end = Int64(AData) + AStated;
        const Int64 length = Int64(FBody.size());
        // In a body of 1000 bytes, data at 100 with a stated size of 895 ends at 995 and is
        // accepted, as no further header fits in the last five bytes.
        if (end <= length && end + 10 >= length)
            return size_t(AStated);
        if (end + Int64(FHeaderSize) <= length && (IDAt(size_t(end)) == 0 || IsValidID(IDAt(size_t(end)))))
            return size_t(AStated);
        // Helps with a version 2.4 frame whose size was written as a plain number: 300 is stored
        // as 00 00 01 2C and read as 172, which ends inside the data. The byte-by-byte search then
        // finds the next header at 300. With no header left, the frame takes the rest of the body.
        for (size_t at = AData; at + FHeaderSize <= FBody.size(); ++at)
            if (HeaderAt(at))
                return at - AData;
        return FBody.size() - AData;
    }

    void SetText(Integer AField, const UnicodeString& AText)
    {
        // The first frame that gives a text wins, so of TYER and TDRC, which share the date, the
        // later one changes nothing.
        if (FTag.GetFieldText(AField).empty())
            FTag.SetFieldText(AField, AText);
    }

    void MapFrame(Cardinal AID, std::string_view AData)
    {
        switch (AID) {
        case FrameID("TALB"): case FrameID("TAL"): SetText(fiAlbum, Text(AData)); break;
        case FrameID("TPE1"): case FrameID("TP1"): SetText(fiArtist, Text(AData)); break;
        case FrameID("TPE2"): case FrameID("TP2"): SetText(fiAlbumArtist, Text(AData)); break;
        case FrameID("TCOM"): case FrameID("TCM"): SetText(fiComposer, Text(AData)); break;
        case FrameID("TCOP"): case FrameID("TCR"): SetText(fiCopyright, Text(AData)); break;
        case FrameID("TENC"): case FrameID("TEN"): SetText(fiEncoder, Text(AData)); break;
        case FrameID("TIT2"): case FrameID("TT2"): SetText(fiTitle, Text(AData)); break;
        case FrameID("TRCK"): case FrameID("TRK"): SetText(fiTrack, Text(AData)); break;
        case FrameID("TYER"): case FrameID("TYE"): case FrameID("TDRC"): SetText(fiDate, Text(AData)); break;
        case FrameID("TPUB"): SetText(fiPublisher, Text(AData)); break;
        case FrameID("TPOS"): SetText(fiDisk, Text(AData)); break;
        case FrameID("TBPM"):
            // A text that is no whole number counts as 0, and the clamp keeps large values from
            // wrapping in a SmallInt.
            FTag.SetBPM(SmallInt(std::clamp(StrToIntDef(Text(AData), 0), 0, 32767)));
            break;
        case FrameID("TCON"): case FrameID("TCO"): SetText(fiGenre, GenreText(AData)); break;
        case FrameID("COMM"): case FrameID("COM"): SetText(fiComment, CommentText(AData)); break;
        case FrameID("USLT"): case FrameID("ULT"): FTag.SetLyrics(NormalizeLines(CommentText(AData), true)); break;
        case FrameID("WXXX"): case FrameID("WXX"): SetText(fiLink, LinkText(AData)); break;
        case FrameID("TXXX"): MapUserText(AData); break;
        case FrameID("POPM"): MapPopularimeter(AData); break;
        case FrameID("APIC"): case FrameID("PIC"): MapPicture(AID, AData); break;
        default: KeepRaw(IDName(AID), AData); break;
        }
    }

    static UnicodeString Text(std::string_view AData) { return TID3v2Encoding::Decode(AData, true); }

    // "(17)" alone names genre 17; "(17)Rock" keeps the text after it;
    // several genres are joined by "; ".
    static UnicodeString GenreText(std::string_view AData)
    {
        UnicodeString text;
        // Decoded uncut, so that zero characters between several genres reach ID3v2GenreNames.
        for (const std::u16string& name : ID3v2GenreNames(TID3v2Encoding::Decode(AData, false), GetGenreName))
            text += (text.empty() ? u"" : u"; ") + name;
        return text;
    }

    // The encoding byte and the text after the language and the description.
    static UnicodeString CommentText(std::string_view AData)
    {
        // One encoding byte and three language bytes come first, so fewer than five bytes hold no
        // text.
        if (AData.size() < 5)
            return {};
        std::string_view rest = AData.substr(4);
        if (AData[0] == 2) {
            // Big-endian text has zero bytes in its characters: the
            // description ends at a zero character.
            size_t end = 0;
            // Steps by whole characters: "A" is 00 41, and a search for a single zero byte would
            // stop in front of it. The minimum below covers a description that is never ended.
            while (end + 1 < rest.size() && (rest[end] != 0 || rest[end + 1] != 0))
                end += 2;
            return Text(AnsiString(1, AData[0]) + AnsiString(rest.substr(std::min(end + 2, rest.size()))));
        }
        // Skips the description and the run of zeros after it. For a little-endian description
        // this may stop after its first letter, because that letter's high byte is zero; Decode
        // then finds the byte-order mark of the text proper. Without a zero everything counts as
        // text.
        size_t zero = rest.find('\0');
        if (zero != std::string_view::npos) {
            while (zero < rest.size() && rest[zero] == 0)
                ++zero;
            rest = rest.substr(zero);
        }
        return Text(AnsiString(1, AData[0]) + AnsiString(rest));
    }

    static UnicodeString LinkText(std::string_view AData)
    {
        // Passes over the encoding byte and the zero that ends an empty description. Build writes
        // exactly these two bytes, 00 00, in front of the link.
        size_t at = 0;
        while (at < AData.size() && Byte(AData[at]) < 16)
            ++at;
        if (at == AData.size())
            return {};
        const std::string_view text = UpToZero(AData.substr(at));
        if (text == "\xFF\xFE") {
            if (AData.size() > 6 && AData[6] == 0)
                return Text(AData);
            // An empty UTF-16 description takes bytes 1 to 4 after the encoding byte, a mark and a
            // zero character, so the link starts at 5.
            return DecodeLink(UpToZero(AData.substr(std::min<size_t>(5, AData.size()))));
        }
        return DecodeLink(text);
    }

    void MapUserText(std::string_view AData)
    {
        // The name and the value are parted by a zero character, so the text must stay uncut. A
        // frame without that zero is dropped.
        const UnicodeString text = TID3v2Encoding::Decode(AData, false);
        const size_t zero = text.find(u'\0');
        if (zero == UnicodeString::npos)
            return;
        const UnicodeString name = text.substr(0, zero);
        const Single value = TextToFloat(TrimRight(std::u16string_view(text).substr(zero + 1)));
        // Names compare without regard to case. The four gain and peak values go to fields, from
        // which Build makes new frames, so these frames are not kept as bytes.
        if (SameText(name, u"replaygain_track_gain"))
            FTag.SetTrackGain(value);
        else if (SameText(name, u"replaygain_track_peak"))
            FTag.SetTrackPeak(value);
        else if (SameText(name, u"replaygain_album_gain"))
            FTag.SetAlbumGain(value);
        else if (SameText(name, u"replaygain_album_peak"))
            FTag.SetAlbumPeak(value);
        else
            KeepRaw("TXXX", AData);
    }

    void MapPopularimeter(std::string_view AData)
    {
        // The rating byte follows the zero that ends the owner's text. The division gives back the
        // five values Build writes: 1, 64, 128, 192 and 255 become 1, 2, 3, 4 and 5.
        const size_t zero = AData.find('\0');
        FTag.SetRating(zero == std::string_view::npos || zero + 1 >= AData.size() ? 0
                                                                                 : Byte(AData[zero + 1]) / 63 + 1);
    }

    // The largest picture becomes the album art; the others stay as frames.
    void MapPicture(Cardinal AID, std::string_view AData)
    {
        // Stored before the picture is examined, so one that does not become the album art can
        // still be kept as a frame.
        FPictures.push_back({AID, AnsiString(AData)});
        size_t at = 1;
        // Version 2.2 has a three-letter image format and a type byte, which puts the description
        // at 5. Later versions have a zero-terminated MIME type and then the type byte.
        at = FVersion == 2 ? at + 4 : SkipText(AData, at) + 1;
        at = SkipText(AData, std::min(at, AData.size()));
        // SkipText ends at the first zero byte, which in a UTF-16 description can lie inside the
        // text. The image's start is therefore searched by its format over the next 256 bytes.
        const size_t limit = std::min(AData.size(), at + 256);
        size_t image = at + 256;
        for (size_t i = at; i < limit; ++i)
            if (TKUBImageFormatHelper::GetFormat(AData.data() + i, Int64(AData.size() - i)) != kifUnknown) {
                image = i;
                break;
            }
        if (image >= AData.size()) {
            FTag.ClearAlbumArt();
            // -1 matches no entry of FPictures, so unless a later picture is taken,
            // KeepOtherPictures keeps them all.
            FAlbumArtFrame = -1;
            return;
        }
        const Int64 size = Int64(AData.size() - image);
        // On equal sizes the earlier picture stays.
        if (FTag.AlbumArt() && size <= FTag.AlbumArt()->GetDataSize())
            return;
        auto* container = New<TKUBImageContainer>();
        TComPtr<IKUBImageContainer> art(static_cast<IKUBImageContainer*>(container));
        container->GetData()->WriteBuffer(AData.data() + image, size);
        FTag.SetAlbumArt(art.Get());
        // The current picture was the last one added, so its index is the count less one.
        FAlbumArtFrame = Integer(FPictures.size()) - 1;
    }

    void KeepOtherPictures()
    {
        for (Integer i = 0; i < Integer(FPictures.size()); ++i)
            if (i != FAlbumArtFrame)
                KeepRaw(IDName(FPictures[size_t(i)].ID), FPictures[size_t(i)].Data);
    }

    // The tag is written as version 2.3: a frame kept as bytes holds only
    // what 2.3 can.
    void KeepRaw(const AnsiString& AName, std::string_view AData)
    {
        std::string frame;
        if (ID3v2FrameFor23(AName, AData, frame))
            FTag.CustomFields().Add(AName, frame);
        else if (std::find(FLeftOut.begin(), FLeftOut.end(), AName) == FLeftOut.end()) {
            FLeftOut.push_back(AName); // a line for each ID, not for each frame
            OutputDebugString(u"ID3v2: the frame \"" + AnsiToWideString(AName) +
                              u"\" is left out: version 2.3 cannot hold its text encoding");
        }
    }

    static AnsiString IDName(Cardinal AID)
    {
        AnsiString name;
        // Reverses FrameID. The zero fourth byte is left out, so 0x54414C00 gives "TAL" with three
        // letters.
        for (Integer shift = 24; shift >= 0; shift -= 8)
            if (const char c = char(AID >> shift))
                name += c;
        return name;
    }

    struct TPicture {
        Cardinal ID;
        // A copy, because the frame's content may be gone once Run moves to the next frame.
        AnsiString Data;
    };

    TQEMTagID3v2& FTag;
    // A view only: the body must outlive the reader, as the local string in Read does.
    std::string_view FBody;
    Integer FVersion;
    size_t FHeaderSize;
    bool FTagUnsynchronised;
    std::vector<TPicture> FPictures;
    // Index into FPictures of the picture used as album art, -1 for none.
    Integer FAlbumArtFrame = -1;
    std::vector<AnsiString> FLeftOut;
};

// --- TQEMTagID3v2 ------------------------------------------------------------

TQEMTagID3v2::TQEMTagID3v2()
{
    TagName = u"ID3v2";
    Attributes = {atoPlacedAtFileBeginning, atoAdditionalFields, atoImageField};
}

TQEMTagID3v2::TQEMTagID3v2(TStream* AStream) : TQEMTagID3v2()
{
    Read(AStream, 0);
}

Integer TQEMTagID3v2::GetTagSize(std::string_view AHeader)
{
    if (AHeader.size() < size_t(HeaderSize) || AHeader.substr(0, 3) != "ID3")
        return 0;
    // The header states its size without itself, so ten bytes are added. A result of 0 means no
    // tag, since a valid header gives at least 10.
    return Integer(SyncsafeValue(AHeader.data() + 6)) + HeaderSize;
}

void TQEMTagID3v2::Read(TStream* AStream, Int64 AOffset)
{
    // Set first, so that each early return up to the version check reports no tag.
    TagSize = 0;
    const AnsiString header = ReadStreamBytes(AStream, AOffset, HeaderSize);
    const Integer size = GetTagSize(header);
    if (size == 0 || AOffset + size > AStream->Size())
        return;
    const Integer version = header[3];
    if (version < 2 || version > 4)
        return;
    // From here on the tag's extent is known even when its frames cannot be read.
    TagSize = size;
    const Byte flags = Byte(header[5]);
    // Version 2.2 names no scheme for its compression flag: nothing to read.
    if (version == 2 && (flags & 0x40))
        return;
    AnsiString body = ReadStreamBytes(AStream, AOffset + HeaderSize, size - HeaderSize);
    // Before version 2.4 the scheme covers the whole body and must be undone before any size is
    // used. In version 2.4 it applies to single frames, so the flag goes to the reader instead.
    if (version < 4 && (flags & 0x80))
        body = ID3v2UndoUnsynchronisation(body);
    Int64 frames = 0;
    if (version > 2 && (flags & 0x40))
        frames = ID3v2ExtendedHeaderSize(body, version);
    // A negative size of the extended header means the start of the frames is unknown, so none are
    // read.
    if (frames >= 0)
        TID3v2TagsReader(*this, std::string_view(body).substr(size_t(frames)), version, version == 4 && (flags & 0x80))
            .Run();
}

void TQEMTagID3v2::Write(TStream* AStream, TQEMFileEdits& AEdits) const
{
    // Measured anew in the stream being written, not taken from TagSize, which describes the
    // stream last read.
    const Integer old = GetTagSize(ReadStreamBytes(AStream, 0, HeaderSize));
    // A damaged header must not cut the audio after it.
    if (old > AStream->Size())
        throw EInvalidOperation(u"The ID3v2 tag states more bytes than the file has");
    if (Deleted) {
        if (old > 0)
            AEdits.push_back({0, old, {}});
        return;
    }
    // An empty tag is not added to a file without one, but it does replace an existing tag.
    if (IsEmpty() && old == 0)
        return;
    AEdits.push_back({0, old, Build(old, true)});
}

AnsiString TQEMTagID3v2::Build(Int64 AOldSize, bool APadded) const
{
    // The explicit length is needed because the literal contains zeros. The last four bytes hold
    // the size and are filled in at the end.
    AnsiString tag("ID3\x03\x00\x00\x00\x00\x00\x00", HeaderSize);
    // Adds one frame: ID, plain big-endian size, two zero flag bytes, data. Frames without data
    // are skipped, and so are kept frames with a three-letter ID, which does not fit a version 2.3
    // header.
    auto frame = [&](std::string_view AID, std::string_view AData) {
        if (AID.size() != 4 || AData.empty())
            return;
        tag += AID;
        AppendBE32(tag, Cardinal(AData.size()));
        tag.append(2, '\0');
        tag += AData;
    };
    auto text = [&](const char* AID, std::u16string_view AText) {
        if (!AText.empty())
            frame(AID, TID3v2Encoding::Encode(AText));
    };
    auto comment = [&](const char* AID, std::u16string_view AText) {
        // Encoding, language, an empty description with its own mark and zero character, then the
        // mark of the text: ten bytes. The literal is split after "\x01" because the "e" would
        // otherwise be read as a further hex digit.
        if (!AText.empty())
            frame(AID, AnsiString("\x01" "eng" "\xFF\xFE\x00\x00\xFF\xFE", 10) + EncodeUTF16LE(AText));
    };
    auto gain = [&](const char* AName, const AnsiString& AValue) {
        if (!AValue.empty())
            frame("TXXX", AnsiString(1, '\0') + AName + '\0' + AValue + '\0');
    };
    comment("COMM", Comment());
    text("TALB", Album());
    text("TCOM", Composer());
    // A genre from the list goes out by number, as a zero encoding byte and "(17)", which
    // GenreText turns back into its name.
    const Integer genre = FindGenre(Genre());
    if (genre >= 0)
        frame("TCON", AnsiString(1, '\0') + "(" + StringToUtf8(IntToStr(genre)) + ")");
    else
        text("TCON", Genre());
    text("TCOP", Copyright());
    text("TENC", Encoder());
    text("TIT2", Title());
    text("TPE1", Artist());
    text("TPE2", AlbumArtist());
    text("TPOS", Disk());
    text("TPUB", Publisher());
    text("TRCK", Track());
    text("TYER", Date());
    comment("USLT", Lyrics());
    if (!Link().empty())
        frame("WXXX", AnsiString(2, '\0') + EncodeLink(Link()));
    gain("replaygain_album_gain", GainToTextA(AlbumGain()));
    gain("replaygain_album_peak", PeakToTextA(AlbumPeak()));
    gain("replaygain_track_gain", GainToTextA(TrackGain()));
    gain("replaygain_track_peak", PeakToTextA(TrackPeak()));
    // These bytes must fit the division in MapPopularimeter: rating 3 is written as 128, and 128 /
    // 63 + 1 reads back as 3.
    static constexpr Byte PopularimeterBytes[] = {1, 64, 128, 192, 255};
    // The length 30 includes the literal's closing zero, which MapPopularimeter needs to find the
    // rating byte.
    if (Rating() >= 1 && Rating() <= 5)
        frame("POPM", AnsiString("Windows Media Player 9 Series", 30) + char(PopularimeterBytes[Rating() - 1]));
    if (BPM() > 0)
        text("TBPM", IntToStr(BPM()));
    // Frames the reader kept as bytes go back unchanged under their own IDs.
    for (Integer i = 0; i < CustomFields().Count(); ++i)
        frame(CustomFields().GetItem(i)->Name, CustomFields().GetItem(i)->Value);
    if (IKUBImageContainer* art = AlbumArt(); art && art->GetDataSize() > 0) {
        AnsiString mime = StringToUtf8(TKUBImageFormatHelper::GetMimeType(art));
        if (mime == "image/jpeg")
            mime = "image/jpg";
        // The three bytes end the MIME type, give picture type 3 and form an empty description, so
        // MapPicture finds the image right after them.
        frame("APIC", AnsiString(1, '\0') + mime + AnsiString("\0\x03\0", 3) +
                          AnsiString(static_cast<const char*>(art->GetDataPtr()), size_t(art->GetDataSize())));
    }
    Int64 total = Int64(tag.size());
    if (APadded) {
        total = std::max<Int64>(total, MinPaddedSize);
        // With 3000 bytes of frames, an old tag of 8192 bytes keeps that size and one of 200000
        // shrinks to 4096. An old tag smaller than the new total cannot be reused, and the audio
        // moves.
        if (AOldSize < KeepOldSizeBelow && AOldSize >= total)
            total = AOldSize; // the audio stays where it is
    }
    if (total - HeaderSize >= MaxBodySize)
        throw EInvalidOperation(u"The ID3v2 tag is too large for its header");
    // The added zeros are the padding at which Run stops reading.
    tag.resize(size_t(total), '\0');
    const Cardinal body = Cardinal(total - HeaderSize);
    // The reverse of SyncsafeValue: a tag of 4096 bytes states 4086 as 00 00 1F 76.
    for (Integer i = 0; i < 4; ++i)
        tag[size_t(6 + i)] = char(body >> (7 * (3 - i)) & 0x7F);
    return tag;
}

const TUnit QEMTagsID3v2Unit = {"v3.QEM.Tags.ID3v2", [] { TagsManager()->RegisterTag(u"ID3v2"); }, nullptr};

} // namespace v3
