#pragma once
// Encoded images as both generations recognise them: the format by the first
// bytes, the pixel size from the header without decoding, and the format's
// MIME type, extension and open-dialog row. Formats are numbered as the
// plug-in interface numbers them: 0 unknown, 1 BMP, 2 GIF, 3 JPEG, 4 PNG.
#include <string_view>

#include "platform/classes/Stream.h"
#include "platform/rtl/Types.h"

inline constexpr Byte ImageHeaderUnknown = 0;
inline constexpr Byte ImageHeaderBMP = 1;
inline constexpr Byte ImageHeaderGIF = 2;
inline constexpr Byte ImageHeaderJPEG = 3;
inline constexpr Byte ImageHeaderPNG = 4;

// Fewer than 4 bytes, or none of "BM", FF D8 FF, "GIF", "PNG" after one
// byte: unknown.
Byte ImageFormatOfHeader(const void* AData, Int64 ASize);
// The format of the 4 bytes at the stream's position, which stays.
Byte ImageFormatAt(TStream* AStream);
// The size from the header that starts at the stream's position, which
// stays. False for GIF and unknown formats and for a header that cannot be
// read; never raises.
bool ReadImageHeaderSize(TStream* AStream, Byte AFormat, TSize& ASize);

// Empty for unknown formats.
const char16_t* ImageFormatMimeType(Byte AFormat);
const char16_t* ImageFormatExt(Byte AFormat);
// By MIME type ignoring ASCII case; unknown for any other.
Byte ImageFormatOfMimeType(std::u16string_view AMimeType);

struct TImageDialogFormat {
    const char16_t* MimeType;
    const char16_t* Ext;
    const char16_t* DialogFilter;
};
// The first row of the MIME type ignoring ASCII case, or nil; the rows are
// looked up in their order, the first match winning.
const TImageDialogFormat* FindImageDialogFormat(std::u16string_view AMimeType);
// The first row of the extension (".jpeg") ignoring ASCII case, or nil.
const TImageDialogFormat* FindImageDialogFormatOfExt(std::u16string_view AExt);
