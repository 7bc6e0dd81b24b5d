#pragma once
// The property clipboard: a control's properties (all but its name and
// place) with the pictures they refer to, as the files of a skin container
// under the private format "ORVOSEOBJ". Any program may own the clipboard,
// so what is read there is checked like any outside file.
#include <cstddef>

#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

inline constexpr char16_t ORVOSEClipboardFormat[] = u"ORVOSEOBJ";
// The document of the properties, "Clipboard.xml".
inline constexpr char16_t ORVOSEClipboardDocument[] = u"Clipboard";
// A larger block is refused before it is read.
inline constexpr size_t ORVOSEClipboardMaxSize = size_t(64) << 20;

// AObject's properties into AResources' files, the pictures stored with
// their source pixels.
void SaveObjectProperties(TObject* AObject, TPYXSkinResources* AResources);
// The document of AResources applied to AObject (only the properties it
// has), then references resolved by name through the skin engine.
void ApplyObjectProperties(TObject* AObject, TPYXSkinResources* AResources);

// The clipboard block: a 4-byte file count, then per file a 16-bit-counted
// UTF-16 name, a 4-byte size and the bytes. EReadError for a count or size
// beyond the block, an exception naming the cap for a block above it.
void ReadClipboardObjects(const void* AData, size_t ASize, TPYXSkinFiles* AFiles);

class TORVOSEClipboardHelper {
public:
    TORVOSEClipboardHelper() = delete;

    // False without a control or when the clipboard cannot be opened.
    static bool Copy(TObject* AObject);
    // The clipboard's look applied whole. False when nothing is selected or
    // the clipboard holds no such data; false with AReason when the data is
    // unreadable or does not apply. The object is then left as it was.
    static bool Paste(TObject* AObject, UnicodeString& AReason);
    static bool CanPaste(TObject* AObject);
};

} // namespace v3
