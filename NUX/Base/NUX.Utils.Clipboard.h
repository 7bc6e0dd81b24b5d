#pragma once
// Global-memory blocks for clipboard and OLE data transfer: the standard
// format descriptor, file lists (CF_HDROP), Unicode text and INI settings
// blocks in the private "NUX.CFG" format. Blocks handed to the clipboard
// belong to it; every other block returned here belongs to the caller.
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "platform/classes/Units.h"
#include "platform/ole/Clipboard.h"

// Initialises OLE for the main thread and registers "NUX.CFG" and "PNG";
// shutdown uninitialises OLE.
extern const TUnit NUXUtilsClipboardUnit;

// Registered by the unit's start-up (0 before it).
extern Word CF_CONFIG; // "NUX.CFG": a TNUXIniFile in its stream form
extern Word CF_PNG;    // "PNG": PNG image bytes

// nil for 0 bytes; a block that cannot be locked comes back without the copy.
HGLOBAL GlobalAllocFromData(const void* AData, SIZE_T ASize);
// Content aspect, index -1, global memory, no target device.
FORMATETC MakeFormatEtc(Word AFormat);

// Puts the block on the emptied clipboard under the format. ERROR_SUCCESS
// when the clipboard took it; otherwise an error code, and the block is
// freed, so that nothing is left without an owner.
LONG ClipboardSetHGlobal(Word AFormat, HGLOBAL AHandle);
void ClipboardSetFiles(TNUXStringList* AFiles);
// Only an existing file that is not a folder.
void ClipboardSetFile(const UnicodeString& AFileName);
void ClipboardSetText(const UnicodeString& AText);

// A wide DROPFILES block of the names.
HGLOBAL MakeHDROP(TNUXStringList* AFiles);
// Appends the names of a block; a malformed block gives none. True when the
// list is not empty afterwards.
bool GetFilesFromHDROP(HGLOBAL AHandle, TNUXStringList* AFiles);
// The names, each followed by CR LF.
UnicodeString GetFilesAsText(HGLOBAL AHandle);

// UTF-16 text and its NUL.
HGLOBAL MakeUnicodeTextHGlobal(const UnicodeString& AText);
// Up to the first NUL or the block's end: UTF-16, else ANSI text in the
// program's code page.
UnicodeString GetTextFromHGlobal(HGLOBAL AHandle, bool AUnicode);

// nil for no object.
HGLOBAL SaveConfigToHGlobal(TNUXIniFile* AConfig);
// Clears the object, then loads it from a block's whole size (nothing for
// nil). Data above MaxIniDataSize raises EReadError and leaves it empty.
void LoadConfigFromHGlobal(HGLOBAL AHandle, TNUXIniFile* AConfig);
