#pragma once
// The program's own playlist file: UTF-16LE text with its byte-order mark,
// lines ended by CR LF, sections opened by a header line
// "#-----NAME-----#": SUMMARY (key=value lines), SETTINGS (the playlist
// settings' lines), CONTENT (group lines "+name"/"-name", expanded with "-",
// and item lines of 23 fields each closed by "|") and PREIMAGE (one line
// of upper-case hex). In texts CR, LF and "|" are written as "_".
//
// A header is a whole line, so a text holding "#-----NAME-----#" (which
// always stands inside an item line closed by "|") never opens a section.
#include <array>
#include <string_view>
#include <vector>

#include "Playlists/ORVO.Playlists.Formats.h"

class TORVOPL4FormatWriter : public TORVOPlaylistFormatCustomTextWriter {
    DECLARE_CLASS(TORVOPL4FormatWriter, TORVOPlaylistFormatCustomTextWriter)
public:
    using TORVOPlaylistFormatCustomTextWriter::TORVOPlaylistFormatCustomTextWriter;

    void WriteSummary(const TORVOPlaylistSummary& ASummary) override;
    // Used for "SETTINGS": the header, then the text and CR LF.
    void WriteCustomData(const UnicodeString& AKeyName, const UnicodeString& AValue) override;
    // Used for "PREIMAGE": the header, then the whole stream in hex and CR LF.
    void WriteCustomData(const UnicodeString& AKeyName, TMemoryStream* AValue) override;
    void WriteGroup(const UnicodeString& AName, bool AExpanded) override;
    void WriteItem(TKUBCustomFileInfo* AItem, Integer APlaybackQueueIndex) override;

protected:
    TEncoding* GetEncoding() override { return TEncoding::Unicode(); }

private:
    void WriteSectionHeader(const UnicodeString& AName);
    void StartContent();

    bool FContentStarted = false;
    UnicodeString FLine; // the item line being built, kept for its capacity
};

// Its UTF-16LE text is read in pieces where a section is used, never held
// whole: the file stays open while the reader lives. The items are read in
// the same walk that finds the header after them. A text of another
// encoding (a file without its byte-order mark) is held whole.
class TORVOPL4FormatReader : public TORVOPlaylistFormatCustomTextReader {
    DECLARE_CLASS(TORVOPL4FormatReader, TORVOPlaylistFormatCustomTextReader)
public:
    using TORVOPlaylistFormatCustomTextReader::TORVOPlaylistFormatCustomTextReader;
    ~TORVOPL4FormatReader() override;
    // Opens the text; its sections are indexed as they are asked for.
    void AfterConstruction() override;

    void ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver) override;
    // The body of the first section of that name (case matters).
    bool ReadCustomData(const UnicodeString& AKeyName, UnicodeString& AValue) override;
    // The body decoded from hex, at position 0; False for a missing section
    // or a body that is empty or no valid hex.
    bool ReadCustomData(const UnicodeString& AKeyName, std::unique_ptr<TMemoryStream>& AValue) override;

protected:
    void LoadText(TStream* AInput, std::unique_ptr<TNUXBufferedFileStream>& AFile) override;

private:
    // A body's units in the text; the last section found ends at OpenEnd
    // until the index finds the next header or the end.
    struct TSection {
        UnicodeString Name;
        size_t Start = 0;
        size_t End = 0;
    };
    static constexpr size_t OpenEnd = size_t(-1);
    static constexpr size_t FieldCount = 23;
    using TPL4Fields = std::array<std::u16string_view, FieldCount>;
    size_t TextSize() const;
    TPlaylistTextPieces Pieces(size_t AStart, size_t AEnd) const;
    // The index is made as sections are asked for: ScanToHeader finds the
    // next header (False at the end of the text), FindSectionStart the first
    // section of the name (OpenEnd when none), FindSection that section
    // with its end.
    bool ScanToHeader();
    void AddSection(std::u16string_view AHeader, size_t AHeaderStart, size_t ABodyStart);
    size_t FindSectionStart(std::u16string_view AName);
    const TSection* FindSection(std::u16string_view AName);
    UnicodeString ReadBody(const TSection& ASection) const;
    // The items from APosition of APiece on, piece after piece, to the end,
    // the empty line that ends them or a header line (left at APosition).
    void ReadItems(TPlaylistTextPieces& APieces, std::u16string_view& APiece, size_t& APosition,
                   IORVOPlaylistItemsReceiver* AReceiver);
    void ReadItem(const TPL4Fields& AFields, IORVOPlaylistItemsReceiver* AReceiver);

    std::unique_ptr<TNUXBufferedFileStream> FFile;
    // The text's UTF-16LE bytes from FTextStart to FTextEnd; nil when FData
    // holds the text.
    TStream* FInput = nullptr;
    Int64 FTextStart = 0;
    Int64 FTextEnd = 0;
    std::vector<TSection> FSections;
    // The index's walk over the text, at FScanPosition of FScanPiece.
    TPlaylistTextPieces FScan;
    std::u16string_view FScanPiece;
    size_t FScanPosition = 0;
};

// Registers ".orvopl4" ("ORVO Playlist") with the format manager.
extern const TUnit ORVOPlaylistsFormatsCodecsORVOPL4Unit;
