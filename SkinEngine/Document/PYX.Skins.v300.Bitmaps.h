#pragma once
// The bitmap files of old INI skins as straight 32-bit pixels, read and
// written through the image codecs, so that their size caps hold for every
// picture the converters make (doubled heights included).
#include "SkinEngine/Document/PYX.Skins.h"
#include "platform/gfx/Codecs.h"

// The skin file name + ".bmp"; empty when missing. Pictures without
// transparency come out opaque.
TImageData LoadIniBitmap(TPYXSkin* skin, const UnicodeString& name);
// As a 32-bit BMP file name + ".bmp", replacing one of that name.
void SaveIniBitmap(TPYXSkin* skin, const UnicodeString& name, const TImageData& image);
// Transparent black; EInvalidGraphic beyond the caps.
TImageData ClearedIniBitmap(Integer width, Integer height);
// The built-in picture of type "DATA" (EResNotFound when there is none).
TImageData IniResourcePicture(const UnicodeString& name);

// The built-in resource of type "DATA" as the skin file, unchanged.
void AddIniResourceFile(TPYXSkin* skin, const UnicodeString& resource, const UnicodeString& fileName);

// Clipped to the picture.
void FillIniRect(TImageData& image, const TRect& rect, uint32_t pixel);
void FrameIniRect(TImageData& image, const TRect& rect, uint32_t pixel);
// The source stretched (nearest pixel) into the rectangle.
void StretchIniBitmap(TImageData& target, const TRect& rect, const TImageData& source);
// The part of the source at (left, top) of that size; outside it stays clear.
TImageData CopyIniRect(const TImageData& source, Integer left, Integer top, Integer width, Integer height);
// A colour value (0x00BBGGRR) as an opaque pixel.
uint32_t OpaqueIniPixel(Integer color);
