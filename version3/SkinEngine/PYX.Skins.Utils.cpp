#include "version3/SkinEngine/PYX.Skins.Utils.h"

#include <algorithm>
#include <cstring>

#include "Common/Common.Packing.h"
#include "Common/Common.TrueTypeNames.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXMappedStream)

TPYXMappedStream::TPYXMappedStream(const void* AMemory, Integer ASize)
    : FMemory(static_cast<const Byte*>(AMemory)), FSize(std::max(ASize, 0))
{
}

Int64 TPYXMappedStream::Read(void* ABuffer, Int64 ACount)
{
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

} // namespace v3
