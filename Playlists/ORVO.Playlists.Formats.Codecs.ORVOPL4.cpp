#include "Playlists/ORVO.Playlists.Formats.Codecs.ORVOPL4.h"

#include <algorithm>
#include <array>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TORVOPL4FormatWriter)
IMPLEMENT_CLASS(TORVOPL4FormatReader)

namespace {

constexpr std::u16string_view PL4HeaderOpen = u"#-----";
constexpr std::u16string_view PL4HeaderClose = u"-----#";
// The fields of an item line, in file order.
enum TPL4Field : Integer {
    pl4FileName, pl4Title, pl4Artist, pl4Album, pl4AlbumArtist, pl4Genre, pl4Date, pl4TrackNumber,
    pl4DiskNumber, pl4Composer, pl4Publisher, pl4BitRate, pl4Channels, pl4SampleRate, pl4Duration,
    pl4FileSize, pl4BPM, pl4IsActive, pl4QueueIndex, pl4Custom, pl4Lyricist, pl4Mood, pl4BitDepth
};

// Texts may not break the line or the fields.
void AppendPL4Text(UnicodeString& ALine, std::u16string_view AText)
{
    const size_t start = ALine.size();
    ALine.append(AText);
    ReplacePlaylistBreaks(std::span(ALine).subspan(start), true, u'_');
}

void AppendPL4Field(UnicodeString& ALine, std::u16string_view AText)
{
    AppendPL4Text(ALine, AText);
    ALine.push_back(u'|');
}

void AppendPL4Number(UnicodeString& ALine, Int64 AValue)
{
    ALine.append(IntToStr(AValue));
    ALine.push_back(u'|');
}

bool IsPL4HeaderLine(std::u16string_view ALine)
{
    return ALine.size() >= PL4HeaderOpen.size() + PL4HeaderClose.size() && ALine.starts_with(PL4HeaderOpen) &&
           ALine.ends_with(PL4HeaderClose);
}

} // namespace

// --- Writer --------------------------------------------------------------------

void TORVOPL4FormatWriter::WriteSectionHeader(const UnicodeString& AName)
{
    WriteString(UnicodeString(PL4HeaderOpen) + AName + UnicodeString(PL4HeaderClose));
}

void TORVOPL4FormatWriter::WriteSummary(const TORVOPlaylistSummary& ASummary)
{
    std::unique_ptr<TNUXIniFile, TORVOPlaylistFormatFree> ini(New<TNUXIniFile>());
    ASummary.ConfigSave(ini.get(), {});
    WriteSectionHeader(u"SUMMARY");
    WriteString(ini->GetSectionData(u""));
    WriteString(u"");
}

void TORVOPL4FormatWriter::WriteCustomData(const UnicodeString& AKeyName, const UnicodeString& AValue)
{
    WriteSectionHeader(AKeyName);
    WriteString(AValue);
}

void TORVOPL4FormatWriter::WriteCustomData(const UnicodeString& AKeyName, TMemoryStream* AValue)
{
    WriteSectionHeader(AKeyName);
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    const auto* bytes = static_cast<const Byte*>(AValue->Memory());
    UnicodeString hex(size_t(AValue->Size()) * 2, u'0');
    for (size_t i = 0; i < size_t(AValue->Size()); ++i) {
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 15];
    }
    WriteString(hex);
}

void TORVOPL4FormatWriter::StartContent()
{
    if (FContentStarted)
        return;
    WriteSectionHeader(u"CONTENT");
    FContentStarted = true;
}

void TORVOPL4FormatWriter::WriteGroup(const UnicodeString& AName, bool AExpanded)
{
    StartContent();
    FLine.assign(AExpanded ? u"-" : u"+");
    AppendPL4Text(FLine, AName);
    WriteString(FLine);
}

void TORVOPL4FormatWriter::WriteItem(TKUBCustomFileInfo* AItem, Integer APlaybackQueueIndex)
{
    StartContent();
    const auto* entry = dynamic_cast<const TORVOPlaylistCustomItem*>(AItem);
    const TKUBStreamInfo& stream = AItem->StreamInfo;
    FLine.clear();
    AppendPL4Field(FLine, PrepareFileName(AItem->FileName()));
    for (TKUBFileInfoField field : {fiTitle, fiArtist, fiAlbum, fiAlbumArtist, fiGenre, fiDate})
        AppendPL4Field(FLine, AItem->GetFieldText(field));
    AppendPL4Field(FLine, AItem->TrackNumber());
    AppendPL4Field(FLine, AItem->DiskNumber());
    AppendPL4Field(FLine, AItem->Composer());
    AppendPL4Field(FLine, AItem->Publisher());
    AppendPL4Number(FLine, stream.BitRate);
    AppendPL4Number(FLine, stream.Channels);
    AppendPL4Number(FLine, stream.SampleRate);
    AppendPL4Number(FLine, stream.Duration);
    AppendPL4Number(FLine, AItem->FileSize());
    AppendPL4Number(FLine, AItem->BPM());
    AppendPL4Number(FLine, !entry || entry->IsActive() ? 1 : 0);
    AppendPL4Number(FLine, APlaybackQueueIndex);
    AppendPL4Field(FLine, entry ? entry->Custom() : UnicodeString());
    AppendPL4Field(FLine, AItem->Lyricist());
    AppendPL4Field(FLine, AItem->Mood());
    AppendPL4Number(FLine, stream.BitDepth.Raw);
    WriteString(FLine);
}

// --- Reader --------------------------------------------------------------------

TORVOPL4FormatReader::~TORVOPL4FormatReader() = default;

void TORVOPL4FormatReader::LoadText(TStream* AInput, std::unique_ptr<TNUXBufferedFileStream>& AFile)
{
    const Int64 start = AInput->Position();
    if (DetectStreamEncoding(AInput, GetDefaultEncoding())->CodePage() != TEncoding::Unicode()->CodePage()) {
        AInput->SetPosition(start);
        TORVOPlaylistFormatCustomTextReader::LoadText(AInput, AFile);
        return;
    }
    FInput = AInput;
    FFile = std::move(AFile);
    FTextStart = AInput->Position();
    FTextEnd = AInput->Size();
}

size_t TORVOPL4FormatReader::TextSize() const
{
    return FInput ? size_t(FTextEnd - FTextStart) / 2 : FData.size();
}

TPlaylistTextPieces TORVOPL4FormatReader::Pieces(size_t AStart, size_t AEnd) const
{
    if (FInput)
        return TPlaylistTextPieces(FInput, FTextStart + Int64(AStart) * 2, FTextStart + Int64(AEnd) * 2);
    return TPlaylistTextPieces(std::u16string_view(FData).substr(AStart, AEnd - AStart));
}

void TORVOPL4FormatReader::AfterConstruction()
{
    TORVOPlaylistFormatCustomTextReader::AfterConstruction();
    FScan = Pieces(0, TextSize());
}

bool TORVOPL4FormatReader::ScanToHeader()
{
    // Only a line that starts with the header's opening can be one, so the
    // scan goes from one "#" to the next instead of line by line: item lines
    // are long and hold none. A piece starts a line and holds whole lines.
    for (;;) {
        for (size_t lineStart = FindPlaylistUnit(FScanPiece, u'#', FScanPosition); lineStart != std::u16string_view::npos;
             lineStart = FindPlaylistUnit(FScanPiece, u'#', lineStart + 1)) {
            if ((lineStart > 0 && FScanPiece[lineStart - 1] != u'\r' && FScanPiece[lineStart - 1] != u'\n') ||
                !FScanPiece.substr(lineStart).starts_with(PL4HeaderOpen))
                continue;
            size_t position = lineStart;
            std::u16string_view line;
            NextPlaylistLine(FScanPiece, position, line);
            if (!IsPL4HeaderLine(line))
                continue;
            AddSection(line, lineStart, position);
            FScanPosition = position;
            return true;
        }
        if (!FScan.Next(FScanPiece)) {
            if (!FSections.empty() && FSections.back().End == OpenEnd)
                FSections.back().End = TextSize();
            return false;
        }
        FScanPosition = 0;
    }
}

void TORVOPL4FormatReader::AddSection(std::u16string_view AHeader, size_t AHeaderStart, size_t ABodyStart)
{
    if (!FSections.empty())
        FSections.back().End = FScan.Offset() + AHeaderStart;
    FSections.push_back(
        {UnicodeString(AHeader.substr(PL4HeaderOpen.size(), AHeader.size() - PL4HeaderOpen.size() - PL4HeaderClose.size())),
         FScan.Offset() + ABodyStart, OpenEnd});
}

size_t TORVOPL4FormatReader::FindSectionStart(std::u16string_view AName)
{
    for (size_t i = 0;; ++i) {
        while (i == FSections.size())
            if (!ScanToHeader())
                return OpenEnd;
        if (FSections[i].Name == AName)
            return i;
    }
}

const TORVOPL4FormatReader::TSection* TORVOPL4FormatReader::FindSection(std::u16string_view AName)
{
    const size_t i = FindSectionStart(AName);
    if (i == OpenEnd)
        return nullptr;
    while (FSections[i].End == OpenEnd)
        ScanToHeader();
    return &FSections[i];
}

UnicodeString TORVOPL4FormatReader::ReadBody(const TSection& ASection) const
{
    UnicodeString body;
    TPlaylistTextPieces pieces = Pieces(ASection.Start, ASection.End);
    for (std::u16string_view piece; pieces.Next(piece);)
        body.append(piece);
    return body;
}

bool TORVOPL4FormatReader::ReadCustomData(const UnicodeString& AKeyName, UnicodeString& AValue)
{
    const TSection* section = FindSection(AKeyName);
    AValue = section ? ReadBody(*section) : UnicodeString();
    return section != nullptr;
}

bool TORVOPL4FormatReader::ReadCustomData(const UnicodeString& AKeyName, std::unique_ptr<TMemoryStream>& AValue)
{
    AValue.reset();
    const TSection* section = FindSection(AKeyName);
    if (!section)
        return false;
    const UnicodeString text = ReadBody(*section);
    std::u16string_view body = text;
    while (!body.empty() && body.back() <= u' ')
        body.remove_suffix(1);
    if (body.empty() || body.size() % 2 != 0)
        return false;
    TBytes bytes(body.size() / 2, 0);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const Integer high = PlaylistHexDigit(body[2 * i]);
        const Integer low = PlaylistHexDigit(body[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = Byte(high << 4 | low);
    }
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
    stream->SetPosition(0);
    AValue = std::move(stream);
    return true;
}

void TORVOPL4FormatReader::ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver)
{
    if (const TSection* summary = FindSection(u"SUMMARY")) {
        std::unique_ptr<TNUXIniFile, TORVOPlaylistFormatFree> ini(New<TNUXIniFile>());
        ini->SetSectionData(u"", ReadBody(*summary));
        ASummary.ConfigLoad(ini.get(), {});
    }
    const size_t content = AReceiver ? FindSectionStart(u"CONTENT") : OpenEnd;
    if (content == OpenEnd)
        return;
    // Where the index stands at the start of the items, they are read in
    // its own walk, which finds the next header as it goes.
    if (FSections[content].End == OpenEnd && FScan.Offset() + FScanPosition == FSections[content].Start) {
        ReadItems(FScan, FScanPiece, FScanPosition, AReceiver);
        return;
    }
    const TSection* section = FindSection(u"CONTENT");
    TPlaylistTextPieces pieces = Pieces(section->Start, section->End);
    std::u16string_view piece;
    size_t position = 0;
    ReadItems(pieces, piece, position, AReceiver);
}

void TORVOPL4FormatReader::ReadItems(TPlaylistTextPieces& APieces, std::u16string_view& APiece, size_t& APosition,
                                     IORVOPlaylistItemsReceiver* AReceiver)
{
    // Missing fields read as empty, which gives every field its default.
    TPL4Fields fields;
    std::u16string_view line;
    for (;;) {
        for (size_t lineStart = APosition; NextPlaylistLine(APiece, APosition, line, fields); lineStart = APosition) {
            if (line.empty()) // ends the items
                return;
            if (line[0] == u'#' && IsPL4HeaderLine(line)) { // ends the section: the index goes on from it
                APosition = lineStart;
                return;
            }
            // A group's line holds no "|": its first field is all of it.
            if ((line[0] == u'+' || line[0] == u'-') && fields[0].size() == line.size())
                AReceiver->OnGroup(UnicodeString(line.substr(1)), line[0] == u'-');
            else
                ReadItem(fields, AReceiver);
        }
        if (!APieces.Next(APiece))
            return;
        APosition = 0;
    }
}

void TORVOPL4FormatReader::ReadItem(const TPL4Fields& AFields, IORVOPlaylistItemsReceiver* AReceiver)
{
    auto number = [&](TPL4Field AField, Int64 ADefault) { return ParsePlaylistInteger(AFields[AField], ADefault); };

    TComPtr<TORVOPlaylistItemKeeper> holder(New<TORVOPlaylistItemKeeper>());
    TORVOPlaylistCustomItem* item = holder->Item();
    // One change for the whole entry; should a setter throw, the holder
    // frees the entry, bracket and all.
    item->BeginUpdate();
    item->SetFileName(ExpandFileName(AFields[pl4FileName]));
    static constexpr std::pair<TPL4Field, TKUBFileInfoField> texts[] = {
        {pl4Title, fiTitle},       {pl4Artist, fiArtist},       {pl4Album, fiAlbum},
        {pl4AlbumArtist, fiAlbumArtist}, {pl4Genre, fiGenre}, {pl4Date, fiDate},
        {pl4Composer, fiComposer}, {pl4Publisher, fiPublisher}, {pl4Lyricist, fiLyricist},
        {pl4Mood, fiMood}};
    // Each field holds a string of its own, so sharing equal texts would
    // save nothing: every text is copied once, straight from the file's.
    for (const auto& [field, target] : texts)
        if (!AFields[field].empty())
            item->SetFieldText(target, AFields[field]);
    if (!AFields[pl4TrackNumber].empty())
        item->SetTrackNumber(AFields[pl4TrackNumber]);
    if (!AFields[pl4DiskNumber].empty())
        item->SetDiskNumber(AFields[pl4DiskNumber]);
    item->StreamInfo.BitRate = Cardinal(number(pl4BitRate, 0));
    item->StreamInfo.Channels = Integer(number(pl4Channels, 0));
    item->StreamInfo.SampleRate = Cardinal(number(pl4SampleRate, 0));
    item->StreamInfo.Duration = Cardinal(number(pl4Duration, 0));
    item->StreamInfo.BitDepth.Raw = SmallInt(number(pl4BitDepth, 0));
    item->SetFileSize(number(pl4FileSize, 0));
    item->SetBPM(SmallInt(number(pl4BPM, 0)));
    item->SetIsActive(number(pl4IsActive, 1) != 0);
    if (!AFields[pl4Custom].empty())
        item->SetCustom(UnicodeString(AFields[pl4Custom]));
    item->EndUpdate();
    AReceiver->OnItem(item->FileName(), holder.Get(), Integer(number(pl4QueueIndex, -1)));
}

const TUnit ORVOPlaylistsFormatsCodecsORVOPL4Unit{"ORVO.Playlists.Formats.Codecs.ORVOPL4", [] {
                                                      PlaylistFormatManager()->Register(
                                                          u"*.orvopl4;", u"ORVO Playlist",
                                                          PlaylistReaderClass<TORVOPL4FormatReader>(),
                                                          PlaylistWriterClass<TORVOPL4FormatWriter>());
                                                  },
                                                  nullptr};
