#pragma once
// The compiled form of a skin script: the engine's program tree as a binary
// document. Little-endian; a string is a u16 count of UTF-16 units and the
// units:
//
//     "FSXMLBIN"   the magic, as the words 0x4D585346 0x4E49424C
//     item         name (string), text (string), i32 child count (0 or
//                  below: none), then the children, depth first
//
// Every count read is bounded by the bytes that remain (an item takes at
// least 8) and items nest at most ScriptMaxNesting deep, so a damaged file
// neither allocates for children it cannot hold nor recurses without end.
#include "platform/classes/Stream.h"
#include "platform/script/ScriptItem.h"

inline constexpr Cardinal PYXScriptBinaryMagic1 = 0x4D585346; // "FSXM"
inline constexpr Cardinal PYXScriptBinaryMagic2 = 0x4E49424C; // "LBIN"

// Raises EWriteError "Stream Write Error" when a write fails or a name or
// text is longer than a u16 count can say.
void PYXScriptTreeSaveToStream(const TScriptItem& ARoot, TStream* AStream);
// The binary document when the stream starts with the magic, else the
// engine's text XML (UTF-8). EReadError "Stream Read Error" for fewer than 8
// bytes or a count beyond the stream; "Invalid Stream Format" for a wrong
// magic or nesting too deep; EFastScriptCompileError for bad XML.
TScriptItem PYXScriptTreeLoadFromStream(TStream* AStream);
// A file, opened for reading and shared for reading only, read as above.
TScriptItem PYXScriptTreeLoadFromFile(const UnicodeString& AFileName);
// The binary document alone (from the stream's position).
TScriptItem PYXScriptTreeReadBinary(TStream* AStream);
