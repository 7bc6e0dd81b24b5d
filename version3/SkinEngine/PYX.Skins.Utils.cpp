/*
 * Moves skin data between memory, streams and picture files. Export copies a bitmap into one
 * contiguous 32-bit buffer that GDI+ encodes as PNG; import locks the decoded picture and copies
 * its rows into a bitmap. The image variants wrap the bitmap ones through a temporary TBitmap,
 * while masking, packing and font names go to shared helpers.
 */
#include "version3/SkinEngine/PYX.Skins.Utils.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Common/Common.Packing.h"
#include "Common/Common.TrueTypeNames.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.SkinImage.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXMappedStream)

TPYXMappedStream::TPYXMappedStream(const void* AMemory, Integer ASize)
    : FMemory(static_cast<const Byte*>(AMemory)), FSize(std::max(ASize, 0))
{
}

Int64 TPYXMappedStream::Read(void* ABuffer, Int64 ACount)
{
    // With 10 bytes and position 8, a request for 5 copies 2 and returns 2. At the end, or for a
    // zero or negative count, it returns 0 and the position stays.
    Int64 count = std::min<Int64>(ACount, FSize - FPosition);
    if (count <= 0)
        return 0;
    std::memcpy(ABuffer, FMemory + FPosition, size_t(count));
    FPosition += Integer(count);
    return count;
}

Int64 TPYXMappedStream::Seek(Int64 AOffset, TSeekOrigin AOrigin)
{
    Int64 base = AOrigin == soCurrent ? FPosition : AOrigin == soEnd ? FSize : 0;
    // Clamping keeps Read inside the block and the cast lossless: with 10 bytes, soEnd plus 5
    // gives 10, and soCurrent minus 8 from 3 gives 0.
    FPosition = Integer(std::clamp<Int64>(base + AOffset, 0, FSize));
    return FPosition;
}

bool TPYXSkinHelper::GetFontFamilyName(TStream* AStream, UnicodeString& AName)
{
    return ReadTrueTypeFamilyName(AStream, AName);
}

void TPYXSkinHelper::Mask(void* AMemory, Int64 ALength, Cardinal AKey) { ScrambleBuffer(AMemory, ALength, AKey); }

void TPYXSkinHelper::Pack(TStream* ASource, TStream* ATarget, const Cardinal* AKey)
{
    DeflateStreamScrambled(ASource, ATarget, AKey);
}

std::unique_ptr<TMemoryStream> TPYXSkinHelper::Unpack(TStream* AStream, const Cardinal* AKey)
{
    try {
        return InflateStreamScrambled(AStream, AKey, 0);
    } catch (const EUnpackError&) {
        throw EInvalidPointer(u"SkinDataUnpack");
    }
}

bool TPYXSkinHelper::ExportImage(const UnicodeString& AFileName, TNUXSkinImage* AImage)
{
    TBitmap bitmap;
    AImage->SaveToBitmap(&bitmap);
    // The pixel format that SaveToBitmap leaves behind is the only signal for writing alpha.
    return ExportBitmap(AFileName, &bitmap, bitmap.PixelFormat() == pf32bit);
}

bool TPYXSkinHelper::ExportBitmap(const UnicodeString& AFileName, TBitmap* ABitmap, bool AWithAlpha)
{
    // The pixels go to the encoder as they are: a premultiplied copy would
    // round the colours of translucent pixels.
    TBitmap pixels;
    // The conversion to 32 bits works on a copy, so the caller's bitmap keeps its format.
    pixels.Assign(ABitmap);
    pixels.SetPixelFormat(pf32bit);
    const Integer width = pixels.Width(), height = pixels.Height();
    // GDI+ uses this buffer in place rather than copying it, so it must be declared before the
    // picture and outlive it.
    std::vector<Byte> rows(size_t(width) * size_t(height) * 4);
    for (Integer y = 0; y < height; ++y)
        std::memcpy(rows.data() + size_t(y) * size_t(width) * 4, pixels.ScanLine(y), size_t(width) * 4);
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, width * 4, AWithAlpha ? PixelFormat32bppARGB : PixelFormat32bppRGB,
                                  rows.data(), &bitmap) != Ok)
        return false;
    TNUXGdiplusImage picture(bitmap);
    return picture.SaveToFile(AFileName, gifPNG);
}

bool TPYXSkinHelper::ImportImage(const UnicodeString& AFileName, TNUXSkinImage* AImage)
{
    TBitmap bitmap;
    if (!ImportBitmap(AFileName, &bitmap))
        return false;
    AImage->LoadFromBitmap(&bitmap);
    return true;
}

bool TPYXSkinHelper::ImportBitmap(const UnicodeString& AFileName, TBitmap* ABitmap)
{
    TNUXGdiplusImage picture(AFileName);
    BitmapData data;
    // Asking for 32bppARGB makes GDI+ convert other formats while locking. ABitmap is first
    // touched after the lock succeeds.
    if (picture.GetEmpty() || GdipBitmapLockBits(static_cast<GpBitmap*>(picture.Handle()), nullptr,
                                                 ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok)
        return false;
    ABitmap->SetPixelFormat(pf32bit);
    ABitmap->SetSize(Integer(data.Width), Integer(data.Height));
    // Rows are copied singly because the source steps by Stride and the target by ScanLine.
    for (UINT y = 0; y < data.Height; ++y)
        std::memcpy(ABitmap->ScanLine(Integer(y)), static_cast<const Byte*>(data.Scan0) + size_t(y) * size_t(data.Stride),
                    size_t(data.Width) * 4);
    GdipBitmapUnlockBits(static_cast<GpBitmap*>(picture.Handle()), &data);
    return true;
}

} // namespace v3
