#pragma once
// Skins that ORVOSE's skin engine reads and converts for this generation: the
// preview fitted as ORVOSE fits it, and the older packages (before the
// version 3 layouts) with their conversion to 350.0, handed over as files and
// bytes (docs/skins.md, "Older skins in ORVO3SE").
#include <string>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/vcl/Graphics.h"

namespace v3 {

// The bitmap scaled into 120 x 90 (aspect kept, never enlarged) as a 24-bit
// BMP file image: a preview that every details block has room for.
void SaveFittedPreviewToStream(TBitmap* ABitmap, TStream* AStream);

// A skin file as it crosses between the generations.
struct TBridgeSkinFile {
    UnicodeString Name;
    std::string Bytes;

    bool operator==(const TBridgeSkinFile&) const = default;
};
using TBridgeSkinFiles = std::vector<TBridgeSkinFile>;

// What ORVOSE's reader of an older package gives.
struct TBridgeSkinContent {
    // Major in the low word, minor in the high word.
    Cardinal Version = 0;
    UnicodeString Name;
    UnicodeString Author;
    UnicodeString Description;
    // A BMP file; empty when the skin has no preview or it did not decode.
    std::string Preview;
    // In the reader's order: sorted by name.
    TBridgeSkinFiles Files;
};

// The details a skin document keeps beside its files.
struct TBridgeSkinDetails {
    UnicodeString Name;
    UnicodeString Author;
    UnicodeString Description;
    // Never nil.
    TBitmap* Preview = nullptr;
};

// What ORVOSE's readers of the oldest packages take from a skin's own files:
// Description from "Info.txt", Preview from "Preview.bmp" (empty when it does
// not decode), Author and Name from "Main.ini" ("FILE": "Author",
// "SkinName"), each only when that file is among AFiles; the rest stays.
void FillDetailsFromLegacyFiles(const TBridgeSkinFiles& AFiles, TBridgeSkinDetails& ADetails);

// Reads the package after its 5-byte header with ORVOSE's format of that
// header ("OVK3" 1 and 2, "OVKP" 30, 32, 33, 3 and 2). Another header raises
// EInvalidOperation, a damaged package what the reader raises.
TBridgeSkinContent LoadOlderSkin(const char (&AID)[4], Byte AVersion, TStream* AStream);

// The files of a skin of that version after ORVOSE's converter lifted them to
// 350.0: skin images under ".raviv" in the "ZADEZA32" form (or as they were,
// when they already were a picture this generation reads). A version without
// such a converter raises EInvalidOperation, a failing step what it raises.
TBridgeSkinFiles ConvertOlderSkin(Cardinal AVersion, const TBridgeSkinFiles& AFiles);

} // namespace v3
