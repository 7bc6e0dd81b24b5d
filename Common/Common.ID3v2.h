#pragma once
// The layout of an ID3v2 tag that every generation's reader undoes the same
// way: unsynchronisation, the extended header, and the extra bytes, the
// compression and the encryption that a frame's format flags announce.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/System.h"

// Every 0x00 that follows 0xFF dropped.
std::string ID3v2UndoUnsynchronisation(std::string_view AData);

// The bytes of the extended header at the start of a tag body (version 2.3
// counts them after the size field, 2.4 with it); -1 when they do not fit.
Int64 ID3v2ExtendedHeaderSize(std::string_view ABody, Integer AVersion);

// A frame's data (AContent, in AData or in AStorage) as its format flags (the second flag byte; 0 for version
// 2.2) leave it readable: the group, encryption and size bytes left out,
// unsynchronisation undone (2.4; ATagUnsynchronised when the tag header says
// so for all frames), compressed data inflated. False for an encrypted
// frame, or one whose bytes do not hold what its flags announce.
bool ID3v2FrameContent(std::string_view AData, Byte AFormat, Integer AVersion, bool ATagUnsynchronised,
                       std::string& AStorage, std::string_view& AContent);

// A frame kept as bytes, as a version 2.3 tag can hold it: the texts of
// encodings 2 (UTF-16BE) and 3 (UTF-8), which 2.3 lacks, as UTF-16 with a
// byte-order mark. False for a frame whose layout is not known well enough
// to convert it.
bool ID3v2FrameFor23(std::string_view AID, std::string_view AData, std::string& AFrame);

// The genres a text frame names: a list of numbers in parentheses ("(4)(17)",
// "(RX)" Remix, "(CR)" Cover) unless a text follows it, a "((" that starts a
// literal text, zero-separated values, and version 2.4's bare numbers.
// AName gives a number's name (empty when it has none, so it is left out).
std::vector<std::u16string> ID3v2GenreNames(std::u16string_view AText,
                                            const std::function<std::u16string(Integer)>& AName);
