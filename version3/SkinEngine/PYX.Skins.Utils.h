#pragma once
// The skin version, a read-only stream over borrowed memory and the static
// helpers of skin files: font names, picture files, masking and packing.
#include <memory>

#include "platform/classes/Stream.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Graphics.h"

namespace v3 {

class TNUXSkinImage;

// Stored as one little-endian word: major in the low 16 bits, minor in the
// high 16 bits.
struct TPYXSkinVersion {
    Word Major = 0;
    Word Minor = 0;

    static constexpr TPYXSkinVersion Make(Word AMajor, Word AMinor) { return {AMajor, AMinor}; }
    static constexpr TPYXSkinVersion FromCardinal(Cardinal AValue) { return {Word(AValue), Word(AValue >> 16)}; }
    constexpr Cardinal ToCardinal() const { return Cardinal(Major) | Cardinal(Minor) << 16; }

    constexpr bool Equals(const TPYXSkinVersion& AVersion) const { return *this == AVersion; }
    constexpr bool Equals(Word AMajor, Word AMinor) const { return Major == AMajor && Minor == AMinor; }
    constexpr bool IsAtLeast(Word AMajor, Word AMinor) const
    {
        return Major > AMajor || (Major == AMajor && Minor >= AMinor);
    }
    void Clear() { *this = {}; }
    constexpr bool operator==(const TPYXSkinVersion&) const = default;
};

// The bytes a stream has left from its position.
inline Int64 StreamBytesLeft(TStream* AStream) { return AStream->Size() - AStream->Position(); }

// A read-only view of a block it does not own. Positions stay in 0..Size.
class TPYXMappedStream : public TStream {
    DECLARE_CLASS(TPYXMappedStream, TStream)
public:
    TPYXMappedStream(const void* AMemory, Integer ASize);

    Int64 Read(void* ABuffer, Int64 ACount) override;
    // Writes nothing.
    Int64 Write(const void* ABuffer, Int64 ACount) override { return 0; }
    Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) override;
    Int64 GetSize() override { return FSize; }

    const void* Memory() const { return FMemory; }

private:
    const Byte* FMemory;
    Integer FSize;
    Integer FPosition = 0;
};

class TPYXSkinHelper {
public:
    // The TrueType family name of the font at the stream's position.
    static bool GetFontFamilyName(TStream* AStream, UnicodeString& AName);

    // PNG picture files. An image goes out from its unpremultiplied source
    // pixels, with alpha only when it has any. False when the file can't be
    // written.
    static bool ExportImage(const UnicodeString& AFileName, TNUXSkinImage* AImage);
    static bool ExportBitmap(const UnicodeString& AFileName, TBitmap* ABitmap, bool AWithAlpha);
    // Any picture the image codecs decode, as 32-bit unpremultiplied pixels.
    // False, and the target left as it was, when none is read.
    static bool ImportImage(const UnicodeString& AFileName, TNUXSkinImage* AImage);
    static bool ImportBitmap(const UnicodeString& AFileName, TBitmap* ABitmap);

    // Each whole little-endian word XOR AKey XOR the scrambler constant.
    static void Mask(void* AMemory, Int64 ALength, Cardinal AKey);
    // The whole source deflated at level 9 and appended to the target,
    // masked when a key is given; no length is written.
    static void Pack(TStream* ASource, TStream* ATarget, const Cardinal* AKey = nullptr);
    // The rest of the stream inflated into new memory. Damage raises
    // EZDecompressionError; output beyond the cap (1 GiB, 1032 times the
    // bytes left), or input that ends first, EInvalidPointer "SkinDataUnpack".
    static std::unique_ptr<TMemoryStream> Unpack(TStream* AStream, const Cardinal* AKey = nullptr);
};

} // namespace v3
