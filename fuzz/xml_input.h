#pragma once
// The fuzz input read as an XML document: false when it is not one or holds
// no node, so the target has nothing to walk.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "NUX/Base/NUX.FileFormats.XML.h"

inline bool LoadFuzzDocument(TNUXXMLDocument& ADocument, const uint8_t* AData, size_t ASize)
{
    try {
        ADocument.LoadFromString(std::string_view(reinterpret_cast<const char*>(AData), ASize));
    } catch (const Exception&) {
        return false;
    }
    return ADocument.Count() > 0;
}
