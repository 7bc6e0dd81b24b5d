#pragma once
// Clipboard and drag formats as they meet the display.
//
// IClipboardStore and IDragData carry formats by name, with the bytes in the
// program's own layout: registered formats under their registered names, the
// standard ones under fixed names (FormatUnicodeText...). A display offers
// them as selection targets (MIME types and X11 target names):
//
//   format            targets                                     bytes
//   CF_UNICODETEXT    UTF8_STRING, text/plain;charset=utf-8       UTF-16 + NUL <-> UTF-8
//                     (text/plain is read as UTF-8 too)
//   CF_HDROP          text/uri-list                               DROPFILES <-> file:// lines
//   PNG               image/png                                   as they are
//   CF_DIB            image/bmp                                   DIB <-> BMP file
//   other names       application/x-<name>                        as they are
//
// Other standard names ("CF_..." without a row) have no target. Every reader
// of foreign bytes here is bounded by its input and refuses malformed data.
#include <string_view>
#include <vector>

#include "platform/rtl/System.h"

inline constexpr const char16_t* FormatUnicodeText = u"CF_UNICODETEXT";
inline constexpr const char16_t* FormatHDrop = u"CF_HDROP";
inline constexpr const char16_t* FormatDib = u"CF_DIB";
inline constexpr const char16_t* FormatPng = u"PNG";

// The targets that offer a format, preferred first; none for a standard
// format without a target.
std::vector<UnicodeString> SelectionTargetsOfFormat(const UnicodeString& format);
// The format a target brings; empty when it brings none.
UnicodeString FormatOfSelectionTarget(const UnicodeString& target);

// A format's bytes as a target's bytes and back (the targets above); false
// for malformed data or a pair that does not belong together.
bool FormatDataToTarget(const UnicodeString& format, const UnicodeString& target, const TBytes& data, TBytes& out);
bool TargetDataToFormat(const UnicodeString& target, const UnicodeString& format, const TBytes& data, TBytes& out);

// The layouts underneath.
// CF_UNICODETEXT: UTF-16 LE and a NUL; read up to the first NUL (or the end).
UnicodeString UnicodeTextToString(const TBytes& data);
TBytes StringToUnicodeText(std::u16string_view text);
// DROPFILES: a 20-byte header (offset of the names, drop point, non-client
// flag, wide flag), then NUL-terminated names and one more NUL.
TBytes MakeDropFiles(const std::vector<UnicodeString>& files);
// Wide and ANSI lists (the ANSI names in that code page, 0 the system's);
// false for a block that is cut short or whose offset points outside it.
bool ParseDropFiles(const TBytes& data, std::vector<UnicodeString>& files, Cardinal ansiCodePage = 0);
// text/uri-list: one percent-encoded file:// URI per line, CR LF after each.
// Only absolute paths have a URI (false otherwise).
bool MakeUriList(const std::vector<UnicodeString>& files, std::string& text);
// Takes the local file URIs (file:///p, file://localhost/p, file:/p) and
// skips comments and other URIs; false when a file URI is malformed (bad
// escape, a NUL, not UTF-8, not absolute) or none is there.
bool ParseUriList(std::string_view text, std::vector<UnicodeString>& files);
