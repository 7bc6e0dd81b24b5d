/*
 * Reads and writes the fixed 128-byte tag at the end of a stream and takes further texts from a
 * Lyrics3 block in front of it. Read fills the fields from the tag first and then lets ReadLyrics3
 * overwrite them, so the block's texts win over the ones cut to 30 bytes. Write measures the old
 * bytes with DetectSize and records at most one edit, which puts the result of Build in their
 * place. Read and DetectSize both rely on FindLyrics3, so they agree on where the tag area begins.
 */
#include "version3/Services/Tags/QEM.Tags.ID3v1.h"

#include <algorithm>
#include <cctype>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.StreamUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagID3v1)

namespace {

constexpr Integer ID3v1Size = 128;
constexpr Integer Lyrics3FooterSize = 15; // six size digits and "LYRICS200"

// Decimal digits only, else -1.
Integer DigitsValue(std::string_view ADigits)
{
    // The callers pass at most six digits, so the value stays below 1000000 and cannot overflow.
    // An empty text gives 0.
    Integer value = 0;
    for (char c : ADigits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Only ABytes is folded to upper case, so APrefix must be given in capitals.
bool StartsWithText(std::string_view ABytes, std::string_view APrefix)
{
    if (ABytes.size() < APrefix.size())
        return false;
    for (size_t i = 0; i < APrefix.size(); ++i)
        if (std::toupper(Byte(ABytes[i])) != Byte(APrefix[i]))
            return false;
    return true;
}

// The Lyrics3 block that ends ATagSize bytes before the stream's end: its
// start and its stated size (the bytes from "LYRICSBEGIN" to its footer).
bool FindLyrics3(TStream* AStream, Integer ATagSize, Int64& AStart, Integer& ASize)
{
    // In a stream of 10000 bytes with a 128-byte tag the footer starts at 9857; if it states
    // "000200", the block starts at 9657.
    const Int64 footer = AStream->Size() - ATagSize - Lyrics3FooterSize;
    const AnsiString bytes = ReadStreamBytes(AStream, footer, Lyrics3FooterSize);
    if (bytes.size() != size_t(Lyrics3FooterSize) || bytes.compare(6, 9, "LYRICS200") != 0)
        return false;
    ASize = DigitsValue(std::string_view(bytes).substr(0, 6));
    AStart = footer - ASize;
    // A stated size that does not lead to the block's start is not trusted:
    // it would reach before the file or into the audio.
    return ASize >= 11 && AStart >= 0 && StartsWithText(ReadStreamBytes(AStream, AStart, 11), "LYRICSBEGIN");
}

bool HasID3v1(TStream* AStream)
{
    return AStream->Size() >= ID3v1Size && ReadStreamBytes(AStream, AStream->Size() - ID3v1Size, 3) == "TAG";
}

UnicodeString LyricsText(std::string_view ABytes)
{
    // The first replacement turns an existing CR LF into CR LF LF, and the second brings that back
    // to CR LF. A lone CR ends up as CR LF.
    UnicodeString text = StringReplace(Trim(AnsiToWideString(ABytes)), u"\r", u"\r\n", {rfReplaceAll});
    return StringReplace(text, u"\r\n\n", u"\r\n", {rfReplaceAll});
}

void PutField(AnsiString& ABlock, size_t AOffset, size_t ALength, std::u16string_view AText)
{
    // The same number of bytes is taken out and put in, so the block keeps its length and later
    // offsets stay right. A text of 40 bytes loses its last 10 in a field of 30; a text of 5
    // leaves the zeros after it.
    const AnsiString bytes = WideToAnsiString(AText);
    ABlock.replace(AOffset, std::min(bytes.size(), ALength), bytes, 0, ALength);
}

} // namespace

TQEMTagID3v1::TQEMTagID3v1()
{
    TagName = u"ID3v1";
    Attributes = {atoAnsiEncoding};
}

TQEMTagID3v1::TQEMTagID3v1(TStream* AStream) : TQEMTagID3v1()
{
    Read(AStream);
}

void TQEMTagID3v1::Read(TStream* AStream)
{
    TagSize = 0;
    if (HasID3v1(AStream)) {
        TagSize = ID3v1Size;
        const AnsiString b = ReadStreamBytes(AStream, AStream->Size() - ID3v1Size, ID3v1Size);
        const std::string_view block(b);
        SetTitle(DecodeAnsiField(UpToZero(block.substr(3, 30))));
        SetArtist(DecodeAnsiField(UpToZero(block.substr(33, 30))));
        SetAlbum(DecodeAnsiField(UpToZero(block.substr(63, 30))));
        SetDate(DecodeAnsiField(UpToZero(block.substr(93, 4))));
        SetGenre(GetGenreName(Byte(block[127])));
        // The track number borrows the last two comment bytes: a zero at 125 marks it and 126
        // holds it. The comment is then 28 bytes long instead of 30.
        const bool hasTrack = block[125] == 0 && block[126] != 0;
        SetTrack(hasTrack ? IntToStr(Byte(block[126])) : UnicodeString());
        const std::string_view comment = UpToZero(block.substr(97, hasTrack ? 28 : 30));
        SetComment(comment.empty() ? UnicodeString() : Trim(AnsiToWideString(comment)));
    }
    Int64 start = 0;
    Integer size = 0;
    // TagSize is 0 or 128 here, so a block is also found when no tag follows it.
    if (FindLyrics3(AStream, TagSize, start, size)) {
        TagSize += size + Lyrics3FooterSize;
        ReadLyrics3(AStream, start, size);
    }
}

void TQEMTagID3v1::ReadLyrics3(TStream* AStream, Int64 AStart, Integer ASize)
{
    const AnsiString block = ReadStreamBytes(AStream, AStart, ASize);
    // FindLyrics3 accepts no size below 11, so there is always a "LYRICSBEGIN" to cut off.
    const std::string_view fields = std::string_view(block).substr(11);
    size_t at = 0;
    while (at + 8 <= fields.size()) {
        const std::string_view id = fields.substr(at, 3);
        const Integer length = DigitsValue(fields.substr(at + 3, 5));
        // The loop condition keeps this subtraction from wrapping. For "ETT00005Hello" the length
        // is 5 and the next field starts 13 bytes further on.
        if (length < 0 || size_t(length) > fields.size() - at - 8)
            break;
        const std::string_view data = fields.substr(at + 8, size_t(length));
        at += 8 + size_t(length);
        if (id == "IND")
            continue;
        if (id == "INF")
            SetComment(Trim(AnsiToWideString(data)));
        else if (id == "EAL")
            SetAlbum(Trim(AnsiToWideString(data)));
        else if (id == "EAR")
            SetArtist(Trim(AnsiToWideString(data)));
        else if (id == "ETT")
            SetTitle(Trim(AnsiToWideString(data)));
        else if (id == "LYR")
            SetLyrics(LyricsText(data));
        else
            break;
    }
}

Integer TQEMTagID3v1::DetectSize(TStream* AStream)
{
    const Integer tag = HasID3v1(AStream) ? ID3v1Size : 0;
    Int64 start = 0;
    Integer size = 0;
    return FindLyrics3(AStream, tag, start, size) ? tag + size + Lyrics3FooterSize : tag;
}

void TQEMTagID3v1::Write(TStream* AStream, TQEMFileEdits& AEdits) const
{
    const Integer old = DetectSize(AStream);
    const Int64 at = AStream->Size() - old;
    if (Deleted) {
        if (old > 0)
            AEdits.push_back({at, old, {}});
        return;
    }
    // Without an old tag this edit removes nothing and lies at the stream's end, so the 128 bytes
    // are appended.
    AEdits.push_back({at, old, Build()});
}

AnsiString TQEMTagID3v1::Build() const
{
    AnsiString block(size_t(ID3v1Size), '\0');
    block.replace(0, 3, "TAG");
    PutField(block, 3, 30, Title());
    PutField(block, 33, 30, Artist());
    PutField(block, 63, 30, Album());
    PutField(block, 93, 4, Date());
    PutField(block, 97, 30, Comment());
    // 255 stands for a genre that is empty or not in the list.
    const Integer genre = Genre().empty() ? -1 : FindGenre(Genre());
    block[127] = char(genre < 0 ? 255 : genre);
    Integer track = -1;
    // This must follow the comment, whose last two bytes it overwrites. A number above 255 does
    // not fit the byte and leaves the comment whole.
    if (TryStrToInt(Trim(TrackNumber()), track) && track >= 0 && track <= 255) {
        block[125] = 0;
        block[126] = char(track);
    }
    return block;
}

const TUnit QEMTagsID3v1Unit = {"v3.QEM.Tags.ID3v1", [] { TagsManager()->RegisterTag(u"ID3v1"); }, nullptr};

} // namespace v3
