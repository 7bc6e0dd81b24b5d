/*
 * Registers the fixed-name package format and its 211.0 converter with the shared skin manager.
 */
#include "version3/SkinEngine/PYX.Skins.v211.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSkinFormatOVKPv2)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv2Converter)

const TUnit PYXSkinsV211Unit{"PYX.Skins.v211",
                             [] {
                                 TPYXSkinManager* manager = SkinManager();
                                 // Registration order matters to lookups, which take the first
                                 // converter whose source version matches.
                                 manager->Converters().Add(ConverterClass<TPYXSkinFormatOVKPv2Converter>());
                                 manager->Formats().Add(FormatClass<TPYXSkinFormatOVKPv2>());
                             },
                             nullptr};

} // namespace v3
