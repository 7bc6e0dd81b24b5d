#pragma once
// The line and field rules of the text playlists both generations read: a
// line ends at CR, LF or CR LF, and a track's fields are split at "|". The
// searches look at 8 or 16 units at a time, for texts of many thousand
// lines.
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

// The first AUnit from APosition on, npos when none.
size_t FindPlaylistUnit(std::u16string_view AText, char16_t AUnit, size_t APosition);
// The next line of a text from APosition, which moves past its end (CR, LF
// or CR LF); False at the end of the text.
bool NextPlaylistLine(std::u16string_view AText, size_t& APosition, std::u16string_view& ALine);
// The same, with the line split at "|" into the fields given in the one
// walk: fields the line lacks stay empty and surplus text is ignored.
bool NextPlaylistLine(std::u16string_view AText, size_t& APosition, std::u16string_view& ALine,
                      std::span<std::u16string_view> AFields);
// The fields of a line (a text without line breaks) as above.
void SplitPlaylistFields(std::u16string_view ALine, std::span<std::u16string_view> AFields);
// Every CR and LF of AText, and with ABars every "|", becomes AReplacement:
// a text written into a line then cannot end it, or its field.
void ReplacePlaylistBreaks(std::span<char16_t> AText, bool ABars, char16_t AReplacement);
// Starts fetching the texts' units into the cache, for a record whose
// fields lie in blocks of their own and are about to be copied.
inline void PrefetchPlaylistTexts(std::initializer_list<std::u16string_view> ATexts)
{
    for (std::u16string_view text : ATexts)
        __builtin_prefetch(text.data());
}
