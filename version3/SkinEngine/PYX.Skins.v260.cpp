/*
 * Registers a package format and its converter with the shared skin manager.
 */
#include "version3/SkinEngine/PYX.Skins.v260.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSkinFormatOVKPv3)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv3Converter)

const TUnit PYXSkinsV260Unit{"PYX.Skins.v260",
                             [] {
                                 TPYXSkinManager* manager = SkinManager();
                                 // Formats are searched in registration order and the first equal
                                 // header wins, so each needs a distinct header.
                                 manager->Formats().Add(FormatClass<TPYXSkinFormatOVKPv3>());
                                 manager->Converters().Add(ConverterClass<TPYXSkinFormatOVKPv3Converter>());
                             },
                             nullptr};

} // namespace v3
