#pragma once
// Constants that the files of two generations must agree on: header magics,
// written by one generation and read by another.

// Skin image streams: the framed 32-bit image format of version 3, and the
// older one before it (the same record, no frame-state bytes). Eight ASCII
// bytes, no terminator, followed by a 32-bit version.
inline constexpr char SkinImageSignatureZADEZA32[8] = {'Z', 'A', 'D', 'E', 'Z', 'A', '3', '2'};
inline constexpr char SkinImageSignatureDrelvImg[8] = {'D', 'r', 'e', 'l', 'v', 'I', 'm', 'g'};
