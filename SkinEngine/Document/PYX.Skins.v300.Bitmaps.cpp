/*
 * Reads, writes and draws the 32-bit pictures that the converters rebuild from old skins. Loading
 * and saving go through the skin's files, while the drawing functions change a picture in memory,
 * usually one that ClearedIniBitmap has just made. Rectangles leave out their right and bottom
 * edges.
 */
#include "SkinEngine/Document/PYX.Skins.v300.Bitmaps.h"

#include <algorithm>

#include "platform/classes/Resources.h"
#include "platform/vcl/Graphics.h"

TImageData LoadIniBitmap(TPYXSkin* skin, const UnicodeString& name)
{
    TMemoryStream* stream;
    // A file without content counts as missing; callers test Pixels.empty() for both cases.
    if (!skin->Files()->Find(name + u".bmp", stream) || stream->Size() == 0)
        return {};
    return DecodeImage(stream);
}

void SaveIniBitmap(TPYXSkin* skin, const UnicodeString& name, const TImageData& image)
{
    // The copy keeps the caller's picture unchanged while the format is set to 32 bits with alpha.
    TImageData file = image;
    file.BitCount = 32;
    file.HasAlpha = true;
    TMemoryStream* stream = skin->Files()->Add(name + u".bmp")->Data()->Stream();
    EncodeImage(file, u"image/bmp", stream);
}

TImageData ClearedIniBitmap(Integer width, Integer height)
{
    TImageData image;
    image.SetSize(width, height);
    image.HasAlpha = true;
    std::fill(image.Pixels.begin(), image.Pixels.end(), 0u);
    return image;
}

TImageData IniResourcePicture(const UnicodeString& name)
{
    TResourceStream stream(HInstance, name, u"DATA");
    return DecodeImage(&stream);
}

void AddIniResourceFile(TPYXSkin* skin, const UnicodeString& resource, const UnicodeString& fileName)
{
    TResourceStream stream(HInstance, resource, u"DATA");
    skin->Files()->Add(fileName, stream.Size(), &stream);
}

void FillIniRect(TImageData& image, const TRect& rect, uint32_t pixel)
{
    // A rectangle wholly outside the picture gives empty ranges, so nothing is drawn.
    const Integer left = std::max(rect.Left, 0), right = std::min(rect.Right, image.Width);
    for (Integer y = std::max(rect.Top, 0); y < std::min(rect.Bottom, image.Height); ++y)
        for (Integer x = left; x < right; ++x)
            image.Row(y)[x] = pixel;
}

void FrameIniRect(TImageData& image, const TRect& rect, uint32_t pixel)
{
    // The four strips lie inside the rectangle, and the corners are written twice with the same
    // pixel.
    FillIniRect(image, {rect.Left, rect.Top, rect.Right, rect.Top + 1}, pixel);
    FillIniRect(image, {rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, pixel);
    FillIniRect(image, {rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, pixel);
    FillIniRect(image, {rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, pixel);
}

void StretchIniBitmap(TImageData& target, const TRect& rect, const TImageData& source)
{
    const Integer width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
    // Also keeps the divisions below from dividing by zero.
    if (width <= 0 || height <= 0 || source.Width == 0 || source.Height == 0)
        return;
    for (Integer y = std::max(rect.Top, 0); y < std::min(rect.Bottom, target.Height); ++y) {
        // Counted from the unclipped top, so that clipping does not shift the picture. Row 15 of
        // 20 reads row 7 of a source with 10 rows. The product is 64 bits wide against overflow.
        const Integer sy = Integer(Int64(y - rect.Top) * source.Height / height);
        for (Integer x = std::max(rect.Left, 0); x < std::min(rect.Right, target.Width); ++x)
            target.Row(y)[x] = source.Row(sy)[Int64(x - rect.Left) * source.Width / width];
    }
}

TImageData CopyIniRect(const TImageData& source, Integer left, Integer top, Integer width, Integer height)
{
    TImageData part = ClearedIniBitmap(width, height);
    for (Integer y = 0; y < height && top + y < source.Height; ++y)
        for (Integer x = 0; x < width && left + x < source.Width; ++x)
            part.Row(y)[x] = source.Row(top + y)[left + x];
    return part;
}

uint32_t OpaqueIniPixel(Integer color)
{
    // System colours are resolved to RGB first. Red and blue then change places: 0x00112233 gives
    // 0xFF332211.
    const uint32_t c = uint32_t(ColorToRGB(TColor(color)));
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
