/*
 * Parses playlist files into entries one at a time and builds the text of new ones. Opening stores
 * the file name first and then hands over to the format's own Load or BeginWrite, since paths are
 * resolved and shortened against that name. A reader then walks through its loaded content by a
 * position or counter it keeps, so entries come in file order and cannot be read twice. A writer
 * appends to one byte buffer that reaches the disk only in Close. The unit's start and stop
 * functions own the two global managers that the accessors hand out.
 */
#include "version2/SkinEditor/ORVOPlaylists.h"

#include <algorithm>
#include <limits>

#include "platform/classes/Units.h"
#include "platform/os/Files.h"
#include "platform/rtl/NumberText.h"
#include "version2/SkinEditor/ORVOVirtualFiles.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOCustomPls)
IMPLEMENT_CLASS(TORVOCustomPlsFile)
IMPLEMENT_CLASS(TORVOPLCFile)
IMPLEMENT_CLASS(TORVOM3UFile)
IMPLEMENT_CLASS(TORVOM3U8File)
IMPLEMENT_CLASS(TORVOPLSFile)
IMPLEMENT_CLASS(TORVOASXFile)
IMPLEMENT_CLASS(TORVO2XSPFPlaylist)
IMPLEMENT_CLASS(TORVOPlaylistManager)

namespace {

// Written files end their lines with CR LF on every platform.
constexpr std::u16string_view LineEnd = u"\r\n";

// Seconds of a playlist in milliseconds, kept in range.
Integer SecondsToMs(Int64 ASeconds)
{
    // The product is formed in 64 bits and only then narrowed: 3000000 seconds give 3000000000 ms,
    // which becomes 2147483647 instead of wrapping to a negative duration.
    return Integer(std::clamp<Int64>(ASeconds * 1000, std::numeric_limits<Integer>::min(),
                                     std::numeric_limits<Integer>::max()));
}

UnicodeString EscapePlcField(UnicodeString AText)
{
    // The bar separates the fields of a PLC record and a line break ends it, so one of these left
    // inside a tag would shift or cut off the fields behind it. SplitPlcField undoes nothing, so
    // the replacement is permanent.
    ReplaceChars(AText, u"\r\n|");
    return AText;
}

// The field that starts at APos, and APos after its "|".
UnicodeString SplitPlcField(std::u16string_view ALine, size_t& APos)
{
    // After the last field APos is one past the end, so further calls keep giving empty text. For
    // "0|a" the calls return "0" (APos 2), "a" (APos 4) and then nothing, which lets short records
    // be read without a check per field.
    if (APos >= ALine.size())
        return {};
    const size_t bar = ALine.find(u'|', APos);
    const size_t end = bar == std::u16string_view::npos ? ALine.size() : bar;
    UnicodeString field(ALine.substr(APos, end - APos));
    APos = end + 1;
    return field;
}

bool StartsWithText(std::u16string_view AText, std::u16string_view APrefix)
{
    // The size test comes first so that a text shorter than the prefix is refused; the comparison
    // ignores case.
    return AText.size() >= APrefix.size() && WideSameText(AText.substr(0, APrefix.size()), APrefix);
}

std::string ReadFileBytes(const UnicodeString& AFileName, Int64 AMaxSize = -1)
{
    TFileStreamW stream(AFileName, WideFileModeRead);
    // A file that cannot be opened reads as empty, so callers see no entries and not an error.
    if (stream.Handle() < 0)
        return {};
    Int64 size = stream.Size();
    // A negative limit means the whole file.
    if (AMaxSize >= 0)
        size = std::min(size, AMaxSize);
    std::string bytes(size_t(std::max<Int64>(size, 0)), '\0');
    // Read may deliver fewer bytes than asked for or a negative result; cutting the buffer to the
    // real count keeps the zero filling out of the text.
    bytes.resize(size_t(std::max<Int64>(stream.Read(bytes.data(), Int64(bytes.size())), 0)));
    return bytes;
}

// Both are null before StartPlaylists and again after StopPlaylists, and the accessors below pass
// that null on.
TORVO2VirtualFilesManager* GVirtualFilesManager = nullptr;
TORVOPlaylistManager* GPlaylistManager = nullptr;

void StartPlaylists()
{
    GVirtualFilesManager = New<TORVO2VirtualFilesManager>();
    GPlaylistManager = New<TORVOPlaylistManager>();
    // This format is added here and not in the manager's constructor, so a manager made elsewhere
    // does not know it.
    GPlaylistManager->RegisterFormat<TORVO2XSPFPlaylist>(u".xspf");
}

void StopPlaylists()
{
    // Freed in the reverse order of their creation.
    FreeAndNil(GPlaylistManager);
    FreeAndNil(GVirtualFilesManager);
}

} // namespace

TORVO2VirtualFilesManager* VirtualFilesManager() { return GVirtualFilesManager; }
TORVOPlaylistManager* PlaylistManager() { return GPlaylistManager; }
const TUnit ORVOPlaylistsUnit = {"ORVOPlaylists", StartPlaylists, StopPlaylists};

// --- TORVOCustomPls -------------------------------------------------------------------------

void TORVOCustomPls::OpenForReading(const UnicodeString& AFileName, TORVOPlaylistHeader& AHeader)
{
    FFileName = AFileName;
    // The defaults go in before Load, which overwrites them only when the file carries a name or
    // number of its own.
    AHeader.Name = WideExtractFileTitle(AFileName);
    AHeader.Number = -1;
    Load(AHeader);
}

void TORVOCustomPls::OpenForWriting(const UnicodeString& AFileName, const TORVOPlaylistHeader& AHeader,
                                    bool AAbsolutePaths)
{
    FFileName = AFileName;
    FWriting = true;
    FAbsolutePaths = AAbsolutePaths;
    // The fields above must be set by now, because BeginWrite already puts the first bytes into
    // the buffer and StoredPath depends on the file name and the path mode.
    BeginWrite(AHeader);
}

bool TORVOCustomPls::Close()
{
    // Readers have nothing to save, and a writer is finished only once.
    if (!FWriting || FClosed)
        return true;
    // Set before the save, so that after a failure BeforeDestruction does not append the ending
    // and try again.
    FClosed = true;
    FinishWrite();
    try {
        SaveFileAtomically(FFileName, FOutput);
    } catch (const Exception&) {
        // Formats with SilentSave report the failure by the result alone; PLS passes the exception
        // on to the caller.
        if (!SilentSave())
            throw;
        return false;
    }
    return true;
}

void TORVOCustomPls::BeforeDestruction()
{
    try {
        // Close calls the virtual FinishWrite and SilentSave. From a destructor of this base class
        // those calls would no longer reach the derived format, and a PLS file would lose its
        // closing count.
        Close();
    } catch (const Exception&) {
        // Only an explicit Close reports a failed save.
    }
    TObject::BeforeDestruction();
}

UnicodeString TORVOCustomPls::ResolvePath(const UnicodeString& APath) const
{
    UnicodeString path = StartsWithText(APath, u"file://") ? APath.substr(7) : APath;
    // A URL keeps its slashes.
    if (path.find(u"//") != UnicodeString::npos || IsURL(path))
        return path;
    std::replace(path.begin(), path.end(), u'\\', u'/');
    // An empty path stays empty and does not turn into the playlist's folder. A drive path such as
    // "C:\a.mp3" has its slashes changed but gets no folder in front.
    if (path.empty() || path[0] == u'/' || (path.size() >= 2 && path[1] == u':'))
        return path;
    // In "/music/list.m3u" the entry "sub\a.mp3" becomes "/music/sub/a.mp3".
    return WideExtractFilePath(FFileName) + path;
}

UnicodeString TORVOCustomPls::StoredPath(const TORVOPlaylistEntry* AEntry) const
{
    const UnicodeString& path = AEntry->FileName();
    if (FAbsolutePaths)
        return path;
    // The reverse of ResolvePath: with the playlist in "/music/", "/music/sub/a.mp3" is stored as
    // "sub/a.mp3". The comparison is exact in case, and a path that differs is stored whole.
    const UnicodeString folder = WideExtractFilePath(FFileName);
    // Only a path inside the playlist's folder is stored relative to it.
    if (!folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0)
        return path.substr(folder.size());
    return path;
}

void TORVOCustomPls::Write(std::u16string_view AText, TTextEncoding AEncoding)
{
    switch (AEncoding) {
    case teUTF16:
        // The characters are copied as they lie in memory, two bytes each, so the byte order is
        // that of the machine.
        FOutput.append(reinterpret_cast<const char*>(AText.data()), AText.size() * 2);
        break;
    case teUTF8:
        FOutput += WideToUtf8(AText);
        break;
    default:
        FOutput += WideToAnsi(AText);
        break;
    }
}

// --- TORVOCustomPlsFile ---------------------------------------------------------------------

void TORVOCustomPlsFile::LoadList(const UnicodeString& AFileName)
{
    // The Load methods of the line formats come through this virtual method, so a format can
    // replace how its lines are obtained and keep the rest.
    FLines.LoadFromFile(AFileName, teNone);
}

// --- PLC ------------------------------------------------------------------------------------

void TORVOPLCFile::Load(TORVOPlaylistHeader& AHeader)
{
    LoadList(FileName());
    if (FLines.Count() == 0)
        return;
    const UnicodeString first = FLines.GetString(0);
    // Without a "<" the first line is already an entry and the header keeps its defaults.
    if (first.empty() || first[0] != u'<')
        return;
    // The header line is removed because GetEntryCount counts the lines that remain and ReadEntry
    // starts at the first of them.
    FLines.Delete(0);
    const size_t colon = first.find(u':');
    if (colon == UnicodeString::npos) {
        AHeader.Name = first.substr(1, first.find(u'>') - 1);
        AHeader.Number = 0;
        return;
    }
    // "<Rock:3>" has its colon at 5 and ">" at 7, which gives the name "Rock" and the number 3.
    // Without a closing ">" the rest of the line is taken as the number, and text that is no
    // number gives 0.
    AHeader.Name = first.substr(1, colon - 1);
    const size_t close = first.find(u'>', colon);
    const size_t length = close == UnicodeString::npos ? UnicodeString::npos : close - colon - 1;
    AHeader.Number = WideStrToIntDef(std::u16string_view(first).substr(colon + 1, length), 0);
}

bool TORVOPLCFile::ReadEntry(TORVOPlaylistEntry* AEntry)
{
    // Past the end, as on a blank line, the entry is left untouched and the answer is still true;
    // the caller stops by GetEntryCount, not by this result.
    if (FPosition >= FLines.Count())
        return true;
    const UnicodeString line = TrimLine(FLines.GetString(FPosition++));
    if (line.empty())
        return true;
    size_t pos = 0;
    // Each call moves pos on by one field, so the order of the statements below is the file format
    // and must match WriteEntry. Fields missing at the end of a line become empty tags and zeros.
    auto field = [&] { return SplitPlcField(line, pos); };
    auto number = [&] { return WideStrToIntDef(field(), 0); };
    AEntry->SetFlag(pefNeedsReading, field() != u"0");
    AEntry->SetFileName(ResolvePath(field()));
    AEntry->SetTag(etArtist, field());
    AEntry->SetTag(etAlbum, field());
    AEntry->SetTag(etGenre, field());
    AEntry->SetTag(etTitle, field());
    AEntry->SetValue(evDuration, number());
    AEntry->SetValue(evFileSize, number());
    AEntry->SetTag(etTrack, field());
    AEntry->SetTag(etDate, field());
    AEntry->SetValue(evSampleRate, number());
    AEntry->SetValue(evBitrate, number());
    AEntry->SetValue(evChannels, number());
    return true;
}

void TORVOPLCFile::BeginWrite(const TORVOPlaylistHeader& AHeader)
{
    // The UTF-16 little-endian mark must be the very first bytes of the file.
    WriteBytes("\xFF\xFE");
    Write(u"<" + AHeader.Name + u":" + IntToStr(AHeader.Number) + u">" + UnicodeString(LineEnd), teUTF16);
}

bool TORVOPLCFile::WriteEntry(TORVOPlaylistEntry* AEntry)
{
    auto text = [](const UnicodeString& AText) { return u"|" + EscapePlcField(AText); };
    auto count = [&](TORVOEntryValue AIndex) { return u"|" + UIntToStr(Cardinal(AEntry->GetValue(AIndex))); };
    UnicodeString line = AEntry->HasFlag(pefNeedsReading) ? u"1" : u"0";
    // The first field has no bar and every later one brings its own in front. The title is the
    // display title, so an entry without a title tag is still stored with a readable one.
    line += text(StoredPath(AEntry)) + text(AEntry->GetTag(etArtist)) + text(AEntry->GetTag(etAlbum)) +
            text(AEntry->GetTag(etGenre)) + text(AEntry->GetDisplayTitle(etTitle)) + count(evDuration) + u"|" +
            IntToStr(Int64(AEntry->GetValue(evFileSize))) + text(AEntry->GetTag(etTrack)) +
            text(AEntry->GetTag(etDate)) + count(evSampleRate) + count(evBitrate) + count(evChannels);
    Write(line + UnicodeString(LineEnd), teUTF16);
    return true;
}

// --- M3U and M3U8 ---------------------------------------------------------------------------

void TORVOM3UFile::Load(TORVOPlaylistHeader&)
{
    LoadList(FileName());
    Integer start = 0;
    // The search runs to the end, so the last #EXTM3U wins and whatever stands before it is
    // dropped. Without such a line reading starts at the top.
    for (Integer i = 0; i < FLines.Count(); ++i)
        if (WideSameText(FLines.GetString(i), u"#EXTM3U"))
            start = i + 1;
    // Information from an #EXTINF line waits here for the next path. Other lines beginning with
    // "#" do not disturb it, and a second #EXTINF replaces it.
    UnicodeString pending;
    for (Integer i = start; i < FLines.Count(); ++i) {
        const UnicodeString line = FLines.GetString(i);
        if (StartsWithText(line, u"#EXTINF")) {
            const size_t colon = line.find(u':');
            pending = colon == UnicodeString::npos ? UnicodeString() : line.substr(colon + 1);
        } else if (!line.empty() && line[0] != u'#') {
            FRecords.push_back({line, std::move(pending)});
            // A moved-from string has no guaranteed content, so it is emptied explicitly;
            // otherwise the next path could inherit old information.
            pending.clear();
        }
    }
}

bool TORVOM3UFile::ReadEntry(TORVOPlaylistEntry* AEntry)
{
    if (size_t(FPosition) >= FRecords.size())
        return true;
    const TRecord& record = FRecords[size_t(FPosition++)];
    AEntry->SetFlag(pefNeedsReading, true);
    AEntry->SetFileName(ResolvePath(record.Path));
    // Only the first comma divides: "215,One, Two" gives 215000 ms and the title "One, Two".
    // Information without a comma is all title and leaves the duration alone.
    const size_t comma = record.Info.find(u',');
    if (comma == UnicodeString::npos) {
        AEntry->SetTag(etTitle, record.Info);
        return true;
    }
    const std::u16string_view duration = std::u16string_view(record.Info).substr(0, comma);
    AEntry->SetTag(etTitle, record.Info.substr(comma + 1));
    if (!duration.empty())
        AEntry->SetValue(evDuration, SecondsToMs(std::max(WideStrToIntDef(duration, 0), 0)));
    return true;
}

void TORVOM3UFile::BeginWrite(const TORVOPlaylistHeader&)
{
    if (GetEncoding() == teUTF8)
        WriteBytes("\xEF\xBB\xBF");
    Write(u"#EXTM3U\r\n", GetEncoding());
}

bool TORVOM3UFile::WriteEntry(TORVOPlaylistEntry* AEntry)
{
    const UnicodeString& artist = AEntry->GetTag(etArtist);
    const UnicodeString title = AEntry->GetDisplayTitle(etTitle);
    // Whole seconds are stored, so 215900 ms is written as 215. The artist is joined to the title,
    // and ReadEntry does not separate them again.
    Write(u"#EXTINF:" + IntToStr(AEntry->GetValue(evDuration) / 1000) + u"," +
              (artist.empty() ? title : artist + u" - " + title) + UnicodeString(LineEnd) + StoredPath(AEntry) +
              UnicodeString(LineEnd),
          GetEncoding());
    return true;
}

void TORVOM3U8File::LoadList(const UnicodeString& AFileName)
{
    std::string bytes = ReadFileBytes(AFileName);
    std::string_view text = bytes;
    // Left in place, the mark would become part of the first line, and #EXTM3U would not be
    // recognised there.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    FLines.SetText(Utf8ToWide(text));
}

// --- PLS ------------------------------------------------------------------------------------

TORVOPLSFile::~TORVOPLSFile()
{
    Free(FIni);
}

void TORVOPLSFile::Load(TORVOPlaylistHeader&)
{
    FIni = New<TORVOIniFileW>(FileName(), false);
    TORVOIniFileWSection* section = nullptr;
    FIni->FindSection(u"playlist", section);
    // Every entry needs a line of its own, so a larger count is a damaged one.
    const Integer lines = section ? section->Count() : 0;
    // A count of 1000000 in a section of 7 lines becomes 7. The bound also counts title and length
    // lines, so it limits damage but does not prove that each entry exists. A missing section
    // gives 0.
    FEntryCount = std::clamp(FIni->ReadInteger(u"playlist", u"NumberOfEntries", false, 0), 0, lines);
}

bool TORVOPLSFile::ReadEntry(TORVOPlaylistEntry* AEntry)
{
    // Keys are numbered from 1, hence the increment before use. Entries are found by key name, so
    // their order in the file does not matter, and a gap in the numbers gives an empty title and
    // path.
    const UnicodeString n = IntToStr(++FCounter);
    UnicodeString title, path;
    FIni->ReadString(u"playlist", u"Title" + n, title, true, u"");
    AEntry->SetTag(etTitle, title);
    AEntry->SetValue(evDuration, SecondsToMs(FIni->ReadInteger(u"playlist", u"Length" + n, true, 0)));
    FIni->ReadString(u"playlist", u"File" + n, path, true, u"");
    AEntry->SetFileName(ResolvePath(path));
    AEntry->SetFlag(pefNeedsReading, true);
    return true;
}

void TORVOPLSFile::BeginWrite(const TORVOPlaylistHeader&)
{
    Write(u"[playlist]\r\n", teAnsi);
}

bool TORVOPLSFile::WriteEntry(TORVOPlaylistEntry* AEntry)
{
    const UnicodeString n = IntToStr(++FCounter);
    Write(u"File" + n + u"=" + StoredPath(AEntry) + UnicodeString(LineEnd) + u"Title" + n + u"=" +
              AEntry->GetDisplayTitle(etTitle) + UnicodeString(LineEnd) + u"Length" + n + u"=" +
              IntToStr(AEntry->GetValue(evDuration) / 1000) + UnicodeString(LineEnd),
          teAnsi);
    return true;
}

void TORVOPLSFile::FinishWrite()
{
    // The total is known only now, after WriteEntry has counted up, so it closes the section
    // instead of opening it.
    Write(u"NumberOfEntries=" + IntToStr(FCounter), teAnsi);
}

// --- ASX ------------------------------------------------------------------------------------

void TORVOASXFile::Load(TORVOPlaylistHeader&)
{
    LoadList(FileName());
}

void TORVOASXFile::LoadList(const UnicodeString& AFileName)
{
    std::string head = ReadFileBytes(AFileName, 32);
    // The cast to Byte matters: toupper is undefined for the negative values that char may hold
    // for bytes above 127.
    std::transform(head.begin(), head.end(), head.begin(), [](char c) { return char(std::toupper(Byte(c))); });
    // Only the first 32 bytes are tested, so a file of another kind is refused without being read
    // whole.
    if (head.find("<ASX ") == std::string::npos)
        return;
    const std::string text = ReadFileBytes(AFileName);
    for (size_t i = 0; i + 4 <= text.size(); ++i) {
        // Setting bit 0x20 turns the capital letters into small ones, so "<REF" and "<ref" both
        // match.
        if (text[i] != '<' || (text[i + 1] | 0x20) != 'r' || (text[i + 2] | 0x20) != 'e' ||
            (text[i + 3] | 0x20) != 'f')
            continue;
        const size_t from = i + 3;
        const size_t close = text.find("/>", from);
        if (close == std::string::npos)
            continue;
        const std::string_view tag = std::string_view(text).substr(from, close - from);
        // The first quoted value of the tag is taken as the address, whatever its attribute is
        // called: <Ref href="a.mp3"/> gives a.mp3. Tags without a complete pair of double quotes
        // are passed over.
        const size_t open = tag.find('"');
        const size_t end = open == std::string_view::npos ? open : tag.find('"', open + 1);
        if (end == std::string_view::npos)
            continue;
        const std::string_view address = tag.substr(open + 1, end - open - 1);
        if (address.empty())
            continue;
        // Paths are resolved while loading, so ReadEntry hands the lines over as they are.
        FLines.Add(ResolvePath(AnsiToWide(address)));
        // The address lies inside the tag, so this jump never passes the tag's end and cannot skip
        // the next one.
        i += address.size();
    }
}

bool TORVOASXFile::ReadEntry(TORVOPlaylistEntry* AEntry)
{
    AEntry->SetFlag(pefNeedsReading, true);
    if (FPosition < FLines.Count())
        AEntry->SetFileName(FLines.GetString(FPosition++));
    return true;
}

// --- XSPF -----------------------------------------------------------------------------------

namespace {

TMyXMLNode* FirstChildNamed(TMyXMLNode* ANode, std::string_view AName)
{
    // A null node simply has no children, so callers can pass the document's root unchecked. Names
    // are compared ignoring case.
    for (Integer i = 0; ANode && i < ANode->GetCount(); ++i)
        if (WideSameText(AnsiToWide(ANode->GetChild(i)->Name), AnsiToWide(AName)))
            return ANode->GetChild(i);
    return nullptr;
}

} // namespace

void TORVO2XSPFPlaylist::Load(TORVOPlaylistHeader& AHeader)
{
    FDocument.LoadFromFile(FileName());
    TMyXMLNode* playlist = FirstChildNamed(FDocument.Root, "playlist");
    // FTrackList then stays null, which GetEntryCount reports as 0 entries.
    if (!playlist)
        return;
    FBase = playlist->ReadAttribute("xml:base");
    if (TMyXMLNode* title = FirstChildNamed(playlist, "title"))
        AHeader.Name = title->GetText();
    FTrackList = FirstChildNamed(playlist, "trackList");
}

bool TORVO2XSPFPlaylist::ReadEntry(TORVOPlaylistEntry* AEntry)
{
    if (FPosition >= GetEntryCount())
        return false;
    TMyXMLNode* track = FTrackList->GetChild(FPosition++);
    AEntry->SetFlag(pefNeedsReading, true);
    UnicodeString path;
    for (Integer i = 0; i < track->GetCount(); ++i) {
        TMyXMLNode* child = track->GetChild(i);
        // A meta element counts under its "rel" value, so a meta with rel "genre" fills the same
        // tag as a genre element. Unlike the word meta itself, the names below are compared
        // exactly.
        const AnsiString name = WideSameText(AnsiToWide(child->Name), u"meta")
                                    ? WideToAnsi(child->ReadAttribute("rel"))
                                    : child->Name.str();
        const UnicodeString text = child->GetText();
        if (name == "location") {
            path = FBase + text;
            if (StartsWithText(path, u"file://"))
                path.erase(0, 7);
        } else if (name == "title") {
            AEntry->SetTag(etTitle, text);
        } else if (name == "creator") {
            AEntry->SetTag(etArtist, text);
        } else if (name == "album") {
            AEntry->SetTag(etAlbum, text);
        } else if (name == "trackNum") {
            AEntry->SetTag(etTrack, text);
        } else if (name == "genre") {
            AEntry->SetTag(etGenre, text);
        } else if (name == "date") {
            AEntry->SetTag(etDate, text);
        } else if (name == "duration") {
            // XSPF durations are already milliseconds, so there is no conversion as in the M3U and
            // PLS readers.
            AEntry->SetValue(evDuration, WideStrToIntDef(text, 0));
        }
    }
    // A track of a cue sheet is the sheet's item N - 1.
    const Integer trackNumber = WideStrToIntDef(AEntry->GetTag(etTrack), 0);
    if (trackNumber != 0 && IsFileExtInMask(u"*.cue;", path))
        path += u":" + IntToStr(Int64(trackNumber) - 1);
    AEntry->SetFileName(path);
    return true;
}

// --- TORVOPlaylistManager -------------------------------------------------------------------

TORVOPlaylistManager::TORVOPlaylistManager()
{
    RegisterFormat<TORVOPLCFile>(u".PLC");
    RegisterFormat<TORVOM3UFile>(u".M3U");
    RegisterFormat<TORVOM3U8File>(u".M3U8");
    RegisterFormat<TORVOASXFile>(u".ASX");
    RegisterFormat<TORVOPLSFile>(u".PLS");
}

void TORVOPlaylistManager::RegisterFormat(const UnicodeString& AExtension, TORVOPlsOpener AOpen)
{
    UnicodeString extension = AExtension;
    // Only A to Z are changed, independent of the locale, so ".M3U8" is kept as ".m3u8" and a
    // lookup has to use small letters. Registering an extension again adds a second record and
    // does not replace the first.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; });
    FFormats.push_back({extension, AOpen});
}

} // namespace v2
