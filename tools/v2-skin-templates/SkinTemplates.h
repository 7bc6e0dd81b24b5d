#pragma once
// ORVO2SE's skin templates, "DEFAULT" (a custom skin) and "DEFAULT2" (an
// all-in-one skin), type "DATA": small complete skins with pictures for the
// visible elements of the three player windows, made by filling the
// editor's desktop frames in code and saving them as the editor saves.
// Needs the forms, the preview runtime and the designer's units started.
#include <string>
#include <vector>

struct TV2SkinTemplateFile {
    std::u16string Path; // under programs/ORVO2SE/
    std::string Bytes;
};
// The files as they are committed.
std::vector<TV2SkinTemplateFile> V2SkinTemplateFiles();
