#pragma once
// Helpers on any stream of ORVO3SE's base library: exact reads and writes,
// copies, pattern search, length-prefixed strings, text with byte-order
// signatures, and the in-place replacement of a block.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/rtl/System.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

// Exactly ACount bytes, else EReadError / EWriteError; 0 does nothing.
void StreamReadBuffer(TStream* AStream, void* ABuffer, Int64 ACount);
void StreamWriteBuffer(TStream* AStream, const void* ABuffer, Int64 ACount);

// Through a buffer of at most 61440 bytes; a memory target grows once.
void StreamCopy(TStream* ATarget, TStream* ASource, Int64 ACount);
void StreamCopyFrom(TStream* ATarget, TStream* ASource, Int64 ACount, Int64 APosition);
void StreamCopyAll(TStream* ATarget, TStream* ASource);
void StreamSkip(TStream* AStream, Int64 ACount);

AnsiString StreamReadAnsiString(TStream* AStream, Integer ACount);
// The bytes without a length; their count.
Integer StreamWriteAnsiString(TStream* AStream, std::string_view S);
Integer StreamWriteZeros(TStream* AStream, Integer ACount);

// A 16-bit char count, then the UTF-16LE chars. A short stream raises
// EReadError; a text of more than 65535 chars cannot be written (EWriteError).
UnicodeString StreamReadWideStringWithLength(TStream* AStream);
Integer StreamWriteWideStringWithLength(TStream* AStream, std::u16string_view S);

// teAnsi through the library's page, teUTF8 per code unit, else UTF-16LE;
// the bytes written.
Integer StreamWriteString(TStream* AStream, std::u16string_view S, TNUXTextEncoding AEncoding);
void StreamWriteBOM(TStream* AStream, TNUXTextEncoding AEncoding);

// Texts above this size are refused (EReadError) before anything is read.
inline constexpr Int64 MaxStreamTextBytes = Int64(256) << 20;

// The signature at the position (or ADefaultEncoding when there is none and
// one is given) decides the encoding; then the rest, or at most AMaxBytes
// when above 0. A signature that says UTF-8 reads bad sequences as U+FFFD;
// without one, UTF-8 that does not decode is read through the ANSI page. A
// sequence that AMaxBytes cuts is left out (and unread), as is an odd last
// byte of UTF-16.
void StreamReadText(TStream* AStream, TNUXTextEncoding ADefaultEncoding, TNUXTextEncoding& AEncoding,
                    Int64 AMaxBytes, UnicodeString& AText);
UnicodeString StreamReadText(TStream* AStream, TNUXTextEncoding ADefaultEncoding = teNone);

// The absolute position of the earliest hit of any pattern from the stream's
// position, searched within about ALimit bytes; -1 without one. The position
// is kept.
Int64 StreamSearch(TStream* AStream, const std::vector<AnsiString>& APatterns, Integer& AFoundPattern,
                   Int64 ALimit);
// Moves the stream to the hit when there is one.
bool StreamSeekTo(TStream* AStream, const std::vector<AnsiString>& APatterns, Integer& AFoundPattern,
                  Int64 ALimit);

// The percentage of the stream moved so far.
using TNUXStreamProgress = std::function<void(Double APercent)>;
// Replaces [APosition, APosition + AOldSize) by ANewData (nil: nothing),
// moving the tail in blocks of 1 MiB.
void StreamReplaceBlock(TStream* AStream, TMemoryStream* ANewData, const TNUXStreamProgress& AProgress,
                        Int64 AOldSize, Int64 APosition);

} // namespace v3
