#pragma once
// Constants that the files of two generations must agree on: header magics,
// written by one generation and read by another.
#include "platform/rtl/System.h"

// Skin image streams: the framed 32-bit image format of version 3, and the
// older one before it (the same record, no frame-state bytes). Eight ASCII
// bytes, no terminator, followed by a 32-bit version.
inline constexpr char SkinImageSignatureZADEZA32[8] = {'Z', 'A', 'D', 'E', 'Z', 'A', '3', '2'};
inline constexpr char SkinImageSignatureDrelvImg[8] = {'D', 'r', 'e', 'l', 'v', 'I', 'm', 'g'};

// The version 3 skin package: four ASCII bytes, then its version byte.
inline constexpr char SkinPackageIDOVK3[5] = "OVK3";

// The extension of a skin image inside a version 3 skin; the version 4
// converters rename it to ".img".
inline constexpr char16_t SkinImageExtRaviv[] = u".raviv";

// The fixed word of the package scrambler (docs/skins.md). Changing it makes
// every existing package unreadable.
inline constexpr Cardinal PYXScramblerConstant = 0x5A3C96E1;
