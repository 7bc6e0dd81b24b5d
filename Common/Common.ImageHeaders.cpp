/*
 * Recognises an encoded image by its first bytes and reads its pixel size from the header,
 * decoding no pixels. The format number that ImageFormatAt or ImageFormatOfHeader returns picks
 * the parser in ReadImageHeaderSize. The parsers leave the stream wherever they stopped; the two
 * public stream functions put the position back, so they can run one after the other on the same
 * header. MIME types and extensions come from switches and a small table.
 */
#include "Common/Common.ImageHeaders.h"

#include <cstring>

namespace {

// Row order matters: "image/jpeg" finds the ".jpg" row, and the ".jpeg" row is reached by
// extension only. GIF has no row, so looking it up gives nullptr.
constexpr TImageDialogFormat DialogFormats[] = {
    {u"image/jpeg", u".jpg", u"Jpeg Image (*.jpg)|*.jpg;"},
    {u"image/jpeg", u".jpeg", u"Jpeg Image (*.jpg)|*.jpg;"},
    {u"image/bmp", u".bmp", u"Bitmap Image (*.bmp)|*.bmp;"},
    {u"image/png", u".png", u"PNG Image (*.png)|*.png;"},
};

// Only A to Z are folded; all other characters must match exactly.
bool SameTextAscii(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// A short read counts as failure, so the parsers don't look at bytes that were not filled.
bool ReadExact(TStream* stream, void* buffer, Int64 count) { return stream->Read(buffer, count) == count; }

Integer BigEndian16(const Byte* p) { return Integer(p[0]) << 8 | p[1]; }

// Each byte is widened to Cardinal first, because a top byte of 0x80 or more would otherwise be
// shifted into the sign bit of an int.
Integer BigEndian32(const Byte* p)
{
    return Integer(Cardinal(p[0]) << 24 | Cardinal(p[1]) << 16 | Cardinal(p[2]) << 8 | p[3]);
}

Integer Little32(const Byte* p)
{
    return Integer(Cardinal(p[0]) | Cardinal(p[1]) << 8 | Cardinal(p[2]) << 16 | Cardinal(p[3]) << 24);
}

// The 14-byte file header, the header size, then 16-bit sides in the old
// core header (size 12) and 32-bit ones (height as stored) in the others.
bool BmpSize(TStream* stream, TSize& size)
{
    // 14 bytes of file header plus the 4-byte size field of the header behind it, which tells the
    // two layouts apart.
    Byte header[18];
    if (!ReadExact(stream, header, 18) || header[0] != 'B' || header[1] != 'M')
        return false;
    if (Little32(header + 14) == 12) {
        Byte core[4];
        if (!ReadExact(stream, core, 4))
            return false;
        size = {core[0] | core[1] << 8, core[2] | core[3] << 8};
        return true;
    }
    Byte info[8];
    if (!ReadExact(stream, info, 8))
        return false;
    // A top-down bitmap stores its height as a negative number, and it is passed on with its sign.
    size = {Little32(info), Little32(info + 4)};
    return true;
}

// C4, C8 and CC lie within the range but do not start a frame, so their bytes must not be read as
// a size.
bool IsStartOfFrame(Byte marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks from marker to marker, skipping each segment by its length, until a frame header gives the
// size.
bool JpegSize(TStream* stream, TSize& size)
{
    for (;;) {
        Byte marker[2];
        if (!ReadExact(stream, marker, 2) || marker[0] != 0xFF)
            return false;
        // The start-of-image marker has no length field, so the next marker follows at once.
        if (marker[1] == 0xD8)
            continue;
        // Behind a start of scan comes compressed data rather than segments, so the walk cannot go
        // on and no size was found.
        if (marker[1] == 0xD9 || marker[1] == 0xDA)
            return false;
        Byte length[2];
        if (!ReadExact(stream, length, 2))
            return false;
        const Integer segment = BigEndian16(length);
        // The length counts its own two bytes; less would step back forever.
        if (segment < 2)
            return false;
        if (IsStartOfFrame(marker[1])) {
            Byte frame[5];
            if (!ReadExact(stream, frame, 5))
                return false;
            // One byte of sample precision, then the height before the width: 08 01 E0 02 80 gives
            // 640 x 480.
            size = {BigEndian16(frame + 3), BigEndian16(frame + 1)};
            return true;
        }
        // The two length bytes are already read, so a length of 16 skips 14 more.
        if (stream->Seek(segment - 2, soCurrent) < 0)
            return false;
    }
}

bool PngSize(TStream* stream, TSize& size)
{
    static constexpr Byte Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 8 bytes of signature, 4 of chunk length, "IHDR", then width and height, 4 bytes each.
    Byte header[24];
    if (!ReadExact(stream, header, 24) || std::memcmp(header, Signature, 8) != 0 ||
        std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    size = {BigEndian32(header + 16), BigEndian32(header + 20)};
    return true;
}

} // namespace

Byte ImageFormatOfHeader(const void* AData, Int64 ASize)
{
    // The minimum of 4 keeps p[3] readable and also turns a short read in ImageFormatAt into
    // unknown.
    if (!AData || ASize < 4)
        return ImageHeaderUnknown;
    const Byte* p = static_cast<const Byte*>(AData);
    if (p[0] == 'B' && p[1] == 'M')
        return ImageHeaderBMP;
    if (p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return ImageHeaderJPEG;
    if (p[0] == 'G' && p[1] == 'I' && p[2] == 'F')
        return ImageHeaderGIF;
    if (p[1] == 'P' && p[2] == 'N' && p[3] == 'G')
        return ImageHeaderPNG;
    return ImageHeaderUnknown;
}

Byte ImageFormatAt(TStream* AStream)
{
    Byte head[4];
    const Int64 position = AStream->Position();
    const Int64 read = AStream->Read(head, sizeof head);
    AStream->SetPosition(position);
    return ImageFormatOfHeader(head, read);
}

bool ReadImageHeaderSize(TStream* AStream, Byte AFormat, TSize& ASize)
{
    const Int64 position = AStream->Position();
    // The parsers assign ASize only just before they succeed, so a false result leaves the
    // caller's value as it was.
    bool result = false;
    try {
        switch (AFormat) {
        case ImageHeaderBMP: result = BmpSize(AStream, ASize); break;
        case ImageHeaderJPEG: result = JpegSize(AStream, ASize); break;
        case ImageHeaderPNG: result = PngSize(AStream, ASize); break;
        default: break;
        }
    } catch (...) {
        // An exception while parsing becomes a plain false, and the position is still restored
        // below.
        result = false;
    }
    AStream->SetPosition(position);
    return result;
}

const char16_t* ImageFormatMimeType(Byte AFormat)
{
    switch (AFormat) {
    case ImageHeaderBMP: return u"image/bmp";
    case ImageHeaderGIF: return u"image/gif";
    case ImageHeaderJPEG: return u"image/jpeg";
    case ImageHeaderPNG: return u"image/png";
    default: return u"";
    }
}

const char16_t* ImageFormatExt(Byte AFormat)
{
    switch (AFormat) {
    case ImageHeaderBMP: return u".bmp";
    case ImageHeaderGIF: return u".gif";
    case ImageHeaderJPEG: return u".jpg";
    case ImageHeaderPNG: return u".png";
    default: return u"";
    }
}

Byte ImageFormatOfMimeType(std::u16string_view AMimeType)
{
    // Unknown is not in the list, as its empty text would match an empty MIME type. Aliases such
    // as "image/jpg" are not matched.
    for (Byte format : {ImageHeaderBMP, ImageHeaderGIF, ImageHeaderJPEG, ImageHeaderPNG})
        if (SameTextAscii(ImageFormatMimeType(format), AMimeType))
            return format;
    return ImageHeaderUnknown;
}

const TImageDialogFormat* FindImageDialogFormat(std::u16string_view AMimeType)
{
    for (const TImageDialogFormat& row : DialogFormats)
        if (SameTextAscii(row.MimeType, AMimeType))
            return &row;
    return nullptr;
}

// The dot is part of the comparison: ".JPEG" finds the second row, "jpeg" none.
const TImageDialogFormat* FindImageDialogFormatOfExt(std::u16string_view AExt)
{
    for (const TImageDialogFormat& row : DialogFormats)
        if (SameTextAscii(row.Ext, AExt))
            return &row;
    return nullptr;
}
