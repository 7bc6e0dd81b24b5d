#pragma once
// Constants that the files of two generations must agree on: header magics,
// written by one generation and read by another.
#include "platform/rtl/System.h"

// Skin image streams: the framed 32-bit image format of version 3, and the
// older one before it (the same record, no frame-state bytes); the chunked
// format of version 4, which the version 3 reader does not know. Eight ASCII
// bytes, no terminator, followed by a 32-bit version.
inline constexpr char SkinImageSignatureZADEZA32[8] = {'Z', 'A', 'D', 'E', 'Z', 'A', '3', '2'};
inline constexpr char SkinImageSignatureDrelvImg[8] = {'D', 'r', 'e', 'l', 'v', 'I', 'm', 'g'};
inline constexpr char SkinImageSignatureNUXIMG32[8] = {'N', 'U', 'X', 'I', 'M', 'G', '3', '2'};

// The version 3 skin package: four ASCII bytes, then its version byte.
inline constexpr char SkinPackageIDOVK3[5] = "OVK3";

// The version 2 skin package: four ASCII bytes, then its container version
// (1 plain, 2 and 3 zlib; 30, 32 and 33 the early 3.00 skins kept in it),
// under either extension.
inline constexpr char SkinPackageIDOVKP[5] = "OVKP";
inline constexpr Byte SkinPackageOVKPPlain = 1;
inline constexpr Byte SkinPackageOVKPFixedNames = 2;
inline constexpr Byte SkinPackageOVKPCurrent = 3;
inline constexpr Byte SkinPackageOVKPSkin300 = 30;
inline constexpr Byte SkinPackageOVKPSkin302 = 32;
inline constexpr Byte SkinPackageOVKPSkin303 = 33;
inline constexpr char16_t SkinPackageExtOVK2[] = u".ovk2";
inline constexpr char16_t SkinPackageExtOVKP[] = u".ovkp";

// The extension of a skin image inside a version 3 skin; the version 4
// converters rename it to ".img".
inline constexpr char16_t SkinImageExtRaviv[] = u".raviv";

// The fixed word of the package scrambler (docs/skins.md). Changing it makes
// every existing package unreadable.
inline constexpr Cardinal PYXScramblerConstant = 0x5A3C96E1;
