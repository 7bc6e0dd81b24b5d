#include "platform/classes/Resources.h"

// The generated tables (tools/ResourceTable.cpp): per resource its type, name
// and data in Keys and its size in Sizes, sorted by type, then name; types and
// names are upper-case. The program's comes from resources/ in orvo_resources;
// a test executable may define its own, which takes precedence.
extern const char* const OrvoProgramResourceKeys[];
extern const std::size_t OrvoProgramResourceSizes[];
extern const std::size_t OrvoProgramResourceCount;
extern const char* const OrvoExecutableResourceKeys[] __attribute__((weak));
extern const std::size_t OrvoExecutableResourceSizes[] __attribute__((weak));
extern const std::size_t OrvoExecutableResourceCount __attribute__((weak));

IMPLEMENT_CLASS(TResourceStream)

namespace {
// Orders a table key against a looked-up text, ignoring the case of ASCII
// letters; the key is upper-case already.
int CompareKey(const char* key, std::u16string_view text)
{
    size_t i = 0;
    for (; key[i] && i < text.size(); ++i) {
        char16_t a = static_cast<unsigned char>(key[i]);
        char16_t b = text[i] >= u'a' && text[i] <= u'z' ? char16_t(text[i] - 32) : text[i];
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (key[i])
        return 1;
    return i < text.size() ? -1 : 0;
}

struct TResourceTable {
    const char* const* Keys;
    const std::size_t* Sizes;
    std::size_t Count;
};

std::optional<std::span<const Byte>> Lookup(const TResourceTable& table, std::u16string_view name,
                                            std::u16string_view type)
{
    size_t l = 0, h = table.Count;
    while (l < h) {
        size_t m = l + (h - l) / 2;
        const char* const* key = table.Keys + 3 * m;
        int c = CompareKey(key[0], type);
        if (c == 0)
            c = CompareKey(key[1], name);
        if (c == 0)
            return std::span<const Byte>(reinterpret_cast<const Byte*>(key[2]), table.Sizes[m]);
        if (c < 0)
            l = m + 1;
        else
            h = m;
    }
    return std::nullopt;
}
} // namespace

std::optional<std::span<const Byte>> FindResourceData(HINSTANCE instance, std::u16string_view name,
                                                      std::u16string_view type)
{
    if (instance != 0 && instance != HInstance)
        return std::nullopt;
    if (&OrvoExecutableResourceCount) {
        auto data = Lookup({OrvoExecutableResourceKeys, OrvoExecutableResourceSizes, OrvoExecutableResourceCount},
                           name, type);
        if (data)
            return data;
    }
    return Lookup({OrvoProgramResourceKeys, OrvoProgramResourceSizes, OrvoProgramResourceCount}, name, type);
}

TResourceStream::TResourceStream(HINSTANCE instance, std::u16string_view resName, std::u16string_view resType)
{
    auto data = FindResourceData(instance, resName, resType);
    if (!data) {
        UnicodeString message = SResNotFound;
        message.replace(message.find(u"%s"), 2, resName);
        throw EResNotFound(message);
    }
    // Never written: Write raises.
    SetPointer(const_cast<Byte*>(data->data()), Int64(data->size()));
}

Int64 TResourceStream::Write(const void*, Int64)
{
    throw EStreamError(SCantWriteResourceStreamError);
}
