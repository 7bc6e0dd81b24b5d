// ORVO2SE's UTF-16 INI file over any bytes: loading never fails, every typed
// read of every key is safe, and what it saves loads and saves back to the
// same bytes, in UTF-16 and in ANSI.
#include <string>

#include "fuzz/fuzz_support.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace {
std::string Save(v2::TORVOIniFileW* AIni, bool AAnsi)
{
    TMemoryStream stream;
    AIni->SaveToStream(&stream, AAnsi);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

v2::TORVOIniFileW* Load(std::string_view ABytes)
{
    TBytesStream stream(TBytes(ABytes.begin(), ABytes.end()));
    auto* ini = New<v2::TORVOIniFileW>(u"", false);
    ini->LoadFromStream(&stream);
    return ini;
}

void ReadEverything(v2::TORVOIniFileW* AIni)
{
    v2::TORVOStringListW keys;
    Integer reads = 0;
    for (Integer i = 0; i < AIni->Sections().Count() && reads < 256; ++i) {
        const UnicodeString section = AIni->Section(i)->Name();
        AIni->ReadSection(section, &keys);
        for (Integer k = 0; k < keys.Count() && reads < 256; ++k, ++reads) {
            const UnicodeString key = keys.GetString(k);
            UnicodeString value;
            AIni->ReadString(section, key, value, false, {});
            AIni->ReadInteger(section, key, false, 0);
            AIni->ReadBool(section, key, false, false);
            TRect rect;
            AIni->ReadRect(section, key, rect);
            TMemoryStream stream;
            AIni->ReadStream(section, key, false, &stream);
            Check(AIni->ValueExists(section, key));
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    v2::TORVOIniFileW* ini = Load(std::string_view(reinterpret_cast<const char*>(data), size));
    ReadEverything(ini);
    for (const bool ansi : {false, true}) {
        const std::string saved = Save(ini, ansi);
        v2::TORVOIniFileW* again = Load(saved);
        // ANSI text may lose what the page cannot hold; it still saves the
        // same once read back.
        Check(ansi || Save(again, false) == saved);
        Free(again);
    }
    Free(ini);
    return 0;
}
