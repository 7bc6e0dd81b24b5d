/*
 * Registers the version 2.60 package format with the skin manager.
 */
#include "SkinEngine/PYX.Skins.v260.h"

IMPLEMENT_CLASS(TPYXSkinFormatOVKPv3)

const TUnit PYXSkinsV260Unit{"PYX.Skins.v260",
                             [] { SkinManager()->Formats()->Add(FormatClass<TPYXSkinFormatOVKPv3>()); }, nullptr};
