/*
 * Reads the fixed-width entry names of version 2.11 packages and registers their format.
 */
#include "SkinEngine/PYX.Skins.v211.h"

IMPLEMENT_CLASS(TPYXSkinFormatOVKPv2)

AnsiString TPYXSkinFormatOVKPv2::ReadFileName(TStream* stream) const
{
    char field[NameFieldSize];
    StreamReadBuffer(stream, field, NameFieldSize);
    // A name may fill all 32 bytes without a closing zero.
    return AnsiString(field, strnlen(field, NameFieldSize));
}

const TUnit PYXSkinsV211Unit{"PYX.Skins.v211",
                             [] { SkinManager()->Formats()->Add(FormatClass<TPYXSkinFormatOVKPv2>()); }, nullptr};
