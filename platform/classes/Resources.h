#pragma once
// Resources compiled into the program: named blocks of bytes of a type,
// looked up as the Windows resource functions do, by name and type ignoring
// the case of ASCII letters. The table is generated at build time from the
// files under resources/ (see docs/resources.md); a test executable can have a
// table of its own, which is searched first.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/classes/Stream.h"

// A module handle. There is one module, the program; 0 stands for it too.
using HINSTANCE = std::uintptr_t;
using HMODULE = HINSTANCE;
inline constexpr HINSTANCE HInstance = 1;

inline constexpr const char16_t* RT_RCDATA = u"RCDATA";
inline constexpr const char16_t* RT_BITMAP = u"BITMAP";

inline constexpr const char16_t* SResNotFound = u"Resource %s not found";
inline constexpr const char16_t* SCantWriteResourceStreamError = u"Can't write to a read-only resource stream";

// The bytes of a resource, or nothing when the module has none of that name
// and type (an empty resource gives an empty span).
std::optional<std::span<const Byte>> FindResourceData(HINSTANCE instance, std::u16string_view name,
                                                      std::u16string_view type);

// A read-only memory stream over a resource; a missing one raises EResNotFound.
class TResourceStream : public TCustomMemoryStream {
    DECLARE_CLASS(TResourceStream, TCustomMemoryStream)
public:
    TResourceStream(HINSTANCE instance, std::u16string_view resName, std::u16string_view resType);
    // Raises EStreamError.
    Int64 Write(const void* buffer, Int64 count) override;
};
