#pragma once
// The program's own playlist file: UTF-16LE with its signature, CR LF lines
// of key ":" value. The header holds the playlist's properties ("#ID" first),
// then come "#Group" name "|" 0/1 and "#Track" with 15 fields separated by
// "|". Reading stops at the first empty line, so what would break a line is
// never written: line breaks of header values become blanks, and line breaks
// and "|" of group names and track texts become "_" ("|" of a group name is
// kept: its flag follows the last one).
#include <span>

#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"

namespace v3 {

// The header keys by custom-data index.
const char16_t* ModernPlaylistHeaderKey(Integer AIndex);

class TORVOModernPlaylistFormatReader : public TORVOCustomPlaylistFormatReader {
    DECLARE_CLASS(TORVOModernPlaylistFormatReader, TORVOCustomPlaylistFormatReader)
public:
    // The header is written first, so without content the first bytes hold it.
    static constexpr Int64 HeaderBytes = 4096;

    bool SupportsCustomData() override { return true; }
    void LoadFromStream(TStream* AStream) override;
    void ParseText(std::u16string_view AText) override;

private:
    // The fields of a "#Track" value, in file order.
    void ParseTrack(std::span<const std::u16string_view> AFields);
    void ParseCustomData(std::u16string_view AKey, std::u16string_view AValue);

    Integer FItemCount = 0;    // items read with their information
    Integer FLastHeaderKey = 0; // lines usually come in the written order
};

class TORVOModernPlaylistFormatWriter : public TORVOCustomPlaylistFormatWriter {
    DECLARE_CLASS(TORVOModernPlaylistFormatWriter, TORVOCustomPlaylistFormatWriter)
public:
    using TORVOCustomPlaylistFormatWriter::TORVOCustomPlaylistFormatWriter;
    using TORVOCustomPlaylistFormatWriter::WriteCustomData;

    TNUXTextEncoding GetEncoding() override { return teUnicode; }
    void WriteGroup(const UnicodeString& AName, bool AExpanded) override;
    void WriteItem(TKUBCustomFileInfo* AItem, Integer APlaybackIndex) override;
    void WriteCustomData(Integer AIndex, const UnicodeString& AValue) override;
};

// Registers "*.orvopl;" ("ORVO3 Playlist").
extern const TUnit ORVOPlaylistsFormatsORVOPLUnit;

} // namespace v3
