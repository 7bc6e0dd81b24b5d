#pragma once
// ORVO2SE's built-in theme, made in code: "DRELVO" (type "DATA"), a theme
// stream of 19 elements (6, 16, 17 and 18 empty) and 21 colours, and the
// menu painter's item backgrounds "DRELVO_VISTA_MENU", an 80 x 45 bitmap of
// three bands (rows 0-19 normal, 20-39 selected, 40-44 separator), each a
// gutter picture in its left 20 columns and a body picture in the rest,
// drawn as nine-part frames with margins 4.
#include <string>
#include <vector>

struct TDrelvoThemeFile {
    std::u16string Path; // under programs/ORVO2SE/
    std::string Bytes;
};
// The files as they are committed.
std::vector<TDrelvoThemeFile> DrelvoThemeFiles();
