// ORVO3SE's INI reader over any bytes: loading never fails, every typed read
// of every key and the language file header with its icon are safe, and what
// it saves in UTF-16 loads and saves back to the same bytes.
#include <memory>
#include <string>

#include "version3/NUX/NUX.INI.h"
#include "version3/NUX/NUX.MUI.h"
#include "fuzz/fuzz_support.h"

namespace {
std::string Save(v3::TNUXIniFile& AIni, v3::TNUXTextEncoding AEncoding)
{
    TMemoryStream stream;
    AIni.SaveToStream(&stream, AEncoding);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

void Load(v3::TNUXIniFile& AIni, std::string_view ABytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    stream.SetPosition(0);
    AIni.LoadFromStream(&stream);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    v3::TNUXIniFile ini;
    Load(ini, std::string_view(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<TStringList> keys(New<TStringList>());
    TFont font;
    for (Integer i = 0; i < ini.GetSectionCount() && i < 64; ++i) {
        const UnicodeString section = ini.GetName(i);
        keys->Clear();
        ini.ReadKeys(section, keys.get());
        for (Integer k = 0; k < keys->Count() && k < 64; ++k) {
            const UnicodeString key = keys->Strings(k);
            TRect rect;
            ini.ReadRect(section, key, rect);
            ini.ReadColor(section, key, TColor(0));
            ini.ReadFont(section, key, &font);
            ini.ReadBool(section, key, false);
            TMemoryStream stream;
            ini.ReadStream(section, key, &stream);
        }
    }
    v3::TNUXLanguageFileHeader header;
    TIcon icon;
    v3::ReadLanguageFileHeader(&ini, header, &icon);
    const std::string saved = Save(ini, v3::teUnicode);
    v3::TNUXIniFile again;
    Load(again, saved);
    Check(Save(again, v3::teUnicode) == saved);
    return 0;
}
