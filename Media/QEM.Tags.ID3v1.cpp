/*
 * Reads and writes the 128-byte ID3v1 block at the end of a file and reads a Lyrics3 v2 block in
 * front of it. GetTagSize measures both together, which also tells the APEv2 code where its footer
 * ends. Read takes the fixed-width fields first and then lets Lyrics3 fields replace them. Write
 * cuts both blocks off and appends a new 128-byte block, unless the tag is to be deleted or is
 * empty.
 */
#include "Media/QEM.Tags.ID3v1.h"

#include <cstring>

#include "Media/QEM.Core.Genres.h"
#include "platform/os/CodePages.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TQEMTagID3v1)

namespace {

constexpr Integer ID3v1Size = 128;
constexpr Integer Lyrics3TrailerSize = 15; // six digits and "LYRICS200"
constexpr std::string_view LyricsBegin = "LYRICSBEGIN";

// A field that fills its whole width has no NUL; find then gives npos and the full text is kept.
std::string_view UpToZero(std::string_view s)
{
    return s.substr(0, s.find('\0'));
}

// Empty text does not count as digits. The callers test with this before std::stoi, which would
// throw on anything that does not start as a number.
bool AllDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

UnicodeString TrimmedAnsi(std::string_view s)
{
    return Trim(AnsiToUnicode(s));
}

// The size of ABytes sets how much is read, so callers must size it first. A negative position or
// a short read gives false.
bool ReadAt(TStream* AStream, Int64 APosition, std::string& ABytes)
{
    if (APosition < 0)
        return false;
    AStream->SetPosition(APosition);
    return AStream->Read(ABytes.data(), static_cast<Int64>(ABytes.size())) == static_cast<Int64>(ABytes.size());
}

bool HasID3v1(TStream* AStream, Int64 ASize)
{
    std::string head(3, '\0');
    return ASize >= ID3v1Size && ReadAt(AStream, ASize - ID3v1Size, head) && head == "TAG";
}

// The size of a Lyrics3 v2 block that ends at AEnd, trailer included; 0 when
// none is there.
Integer Lyrics3SizeBefore(TStream* AStream, Int64 AEnd)
{
    std::string trailer(Lyrics3TrailerSize, '\0');
    if (AEnd < Lyrics3TrailerSize || !ReadAt(AStream, AEnd - Lyrics3TrailerSize, trailer) ||
        trailer.compare(6, 9, "LYRICS200") != 0 || !AllDigits(trailer.substr(0, 6)))
        return 0;
    // The six digits count LYRICSBEGIN and the fields but not the trailer. With AEnd at 9872 and
    // 200 in the digits, the trailer is at 9857, the block begins at 9657 and the result is 215.
    const Integer blockSize = std::stoi(trailer.substr(0, 6));
    const Int64 begin = AEnd - Lyrics3TrailerSize - blockSize;
    std::string mark(LyricsBegin.size(), '\0');
    // A size too small for the opening mark, or one that reaches back past the start of the file,
    // means no block.
    if (blockSize < static_cast<Integer>(LyricsBegin.size()) || !ReadAt(AStream, begin, mark) ||
        !SameText(Utf8ToString(mark), Utf8ToString(LyricsBegin)))
        return 0;
    return blockSize + Lyrics3TrailerSize;
}

} // namespace

TQEMTagID3v1::TQEMTagID3v1()
{
    FTagName = u"ID3v1";
    FAttributes = {atoAnsiEncoding};
}

std::unique_ptr<TQEMTagID3v1> TQEMTagID3v1::CreateFromStream(TStream* AStream)
{
    auto tag = std::make_unique<TQEMTagID3v1>();
    tag->Read(AStream);
    return tag;
}

// Lyrics3 is looked for only when an ID3v1 block is there. With a 215-byte Lyrics3 block the
// result is 343.
Integer TQEMTagID3v1::GetTagSize(TStream* AStream)
{
    const Int64 size = AStream->Size();
    if (!HasID3v1(AStream, size))
        return 0;
    return ID3v1Size + Lyrics3SizeBefore(AStream, size - ID3v1Size);
}

void TQEMTagID3v1::Read(TStream* AStream)
{
    SetTagSize(0);
    const Int64 size = AStream->Size();
    std::string block(ID3v1Size, '\0');
    if (size < ID3v1Size || !ReadAt(AStream, size - ID3v1Size, block) || block.compare(0, 3, "TAG") != 0)
        return;
    // Counts the ID3v1 block alone for now; the size is raised below once a Lyrics3 block is
    // found.
    SetTagSize(ID3v1Size);
    const std::string_view b(block);
    BeginUpdate();
    try {
        SetTitle(AnsiTagText(UpToZero(b.substr(3, 30))));
        SetArtist(AnsiTagText(UpToZero(b.substr(33, 30))));
        SetAlbum(AnsiTagText(UpToZero(b.substr(63, 30))));
        SetDate(AnsiTagText(UpToZero(b.substr(93, 4))));
        SetGenre(GenreNameByIndex(static_cast<unsigned char>(b[127])));
        std::string_view comment = b.substr(97, 30);
        // ID3v1.1 keeps a track number in the comment's last byte, marked by a zero before it.
        // Bytes 0 and 7 give track "07" and leave 28 bytes of comment; otherwise all 30 belong to
        // the comment.
        if (b[125] == 0 && b[126] != 0) {
            const Integer track = static_cast<unsigned char>(b[126]);
            SetTrackNumber(track < 10 ? u"0" + IntToStr(track) : IntToStr(track));
            comment = comment.substr(0, 28);
        } else {
            SetTrackNumber(u"");
        }
        comment = UpToZero(comment);
        while (!comment.empty() && comment.back() == ' ')
            comment.remove_suffix(1);
        SetComment(TrimmedAnsi(comment));

        // Lyrics3: the fields inside the block, up to the first that is unknown
        // or has no number for its size.
        const Integer lyricsSize = Lyrics3SizeBefore(AStream, size - ID3v1Size);
        if (lyricsSize > 0) {
            SetTagSize(ID3v1Size + lyricsSize);
            const Int64 end = size - ID3v1Size - Lyrics3TrailerSize;
            // end is where the trailer starts. With end at 9857 and lyricsSize 215 the block
            // begins at 9657, and the first field follows the 11-byte mark at 9668.
            Int64 position = end - (lyricsSize - Lyrics3TrailerSize) + static_cast<Int64>(LyricsBegin.size());
            std::string head(8, '\0');
            while (end - position >= 8) {
                if (!ReadAt(AStream, position, head))
                    throw EReadError(SReadError);
                const std::string id = head.substr(0, 3);
                // A field is a three-letter id, five digits of length and the value. A bad length
                // text only ends the loop, while a length that runs past the block raises an
                // error.
                if (!AllDigits(head.substr(3, 5)))
                    break;
                const Int64 length = std::stoi(head.substr(3, 5));
                if (length > end - position - 8)
                    throw EReadError(SReadError);
                // IND is listed so that the loop steps over it and goes on; its value sets
                // nothing.
                static const char* const known[] = {"IND", "INF", "EAL", "EAR", "ETT", "LYR"};
                if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return id == k; }))
                    break;
                std::string value(static_cast<size_t>(length), '\0');
                if (!ReadAt(AStream, position + 8, value))
                    throw EReadError(SReadError);
                position += 8 + length;
                // These values are set after the fixed fields, so a title longer than 30 bytes
                // replaces its shortened form.
                const UnicodeString text = TrimmedAnsi(value);
                if (id == "INF")
                    SetComment(text);
                else if (id == "EAL")
                    SetAlbum(text);
                else if (id == "EAR")
                    SetArtist(text);
                else if (id == "ETT")
                    SetTitle(text);
                else if (id == "LYR") {
                    UnicodeString lyrics;
                    // Every CR gets an LF, which turns a lone CR into CR LF but an existing CR LF
                    // into CR LF LF. The loop below takes the surplus LF out again.
                    for (char16_t c : text) {
                        lyrics += c;
                        if (c == u'\r')
                            lyrics += u'\n';
                    }
                    size_t at;
                    // Each replacement shortens the text, so the search ends. It starts from the
                    // front each time, so a longer run of LFs after a CR shrinks to one.
                    while ((at = lyrics.find(u"\r\n\n")) != UnicodeString::npos)
                        lyrics.replace(at, 3, u"\r\n");
                    SetLyrics(lyrics);
                }
            }
        }
    } catch (...) {
        // Closes the update before the error goes on; fields set up to then are not undone.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Asks only for fields that the 128 bytes can hold. A record with nothing but lyrics therefore
// counts as empty, and Write adds no block.
bool TQEMTagID3v1::IsEmpty() const
{
    return Album().empty() && Artist().empty() && Comment().empty() && Title().empty() && Date().empty() &&
           Genre().empty() && TrackNumber().empty();
}

void TQEMTagID3v1::Write(TStream* AStream)
{
    // The old blocks go first, Lyrics3 included, so for an empty record the file simply ends
    // without a tag.
    AStream->SetSize(AStream->Size() - GetTagSize(AStream));
    if (DeleteTagOnSaving() || IsEmpty())
        return;
    std::string block(ID3v1Size, '\0');
    block.replace(0, 3, "TAG");
    // Text is cut to the width in bytes after conversion, and a shorter one leaves NULs behind it.
    // A date of "2004-05-01" is stored as "2004".
    auto put = [&](size_t offset, size_t width, std::u16string_view text) {
        const std::string bytes = UnicodeToAnsi(text);
        std::memcpy(block.data() + offset, bytes.data(), std::min(width, bytes.size()));
    };
    put(3, 30, Title());
    put(33, 30, Artist());
    put(63, 30, Album());
    put(93, 4, Date());
    put(97, 30, Comment());
    const Integer genre = Genre().empty() ? -1 : GenreIndexByName(Genre());
    // 255 stands for no genre, both for an empty field and for a name without an index.
    block[127] = static_cast<char>(genre < 0 ? 255 : genre);
    Integer track;
    // Must follow the comment, whose last two bytes it overwrites. "5" stores 0 and 5; "5/12" is
    // not a number, so the comment keeps its 30 bytes.
    if (TryStrToInt(Trim(TrackNumber()), track) && track >= 0 && track <= 255) {
        block[125] = 0;
        block[126] = static_cast<char>(track);
    }
    AStream->SetPosition(AStream->Size());
    AStream->WriteBuffer(block.data(), ID3v1Size);
}

// With the flag set, Write returns right after the cut, so a Lyrics3 block in front of the tag
// goes as well.
void TQEMTagID3v1::DeleteFromStream(TStream* AStream)
{
    TQEMTagID3v1 tag;
    tag.SetDeleteTagOnSaving(true);
    tag.Write(AStream);
}

const TUnit QEMTagsID3v1Unit = {"QEM.Tags.ID3v1", [] { TagsManager()->RegisterTag(u"ID3v1"); }, nullptr};
