// The INI reader over any bytes: it never raises, every typed read of every
// key is safe, and what it saves reads back to the same text.
#include <string>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "fuzz/fuzz_support.h"

namespace {
// Puts the input through one INI object, runs the typed reads over its keys, then loads its saved
// text into a second object and compares the two. Save returns the whole stream as a string, so
// two saves can be compared with ==.
std::string Save(TNUXIniFile* ini, TEncoding* encoding)
{
    TMemoryStream stream;
    ini->SaveToStream(&stream, encoding);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

void ReadEverything(TNUXIniFile* ini)
{
    // The limit is tested only between sections, so a section once begun is read to its last key,
    // even when that takes the count past 256.
    Integer reads = 0;
    for (Integer i = 0; i < ini->SectionCount() && reads < 256; ++i) {
        const UnicodeString section = ini->Sections(i);
        ini->ReadKeys(section, [&](const UnicodeString& key) {
            ++reads;
            UnicodeString name;
            Integer color, height;
            Byte style;
            TMemoryStream stream;
            ini->ReadInteger(section, key, 0);
            ini->ReadInt64(section, key, 0);
            ini->ReadBool(section, key, false);
            ini->ReadFloat(section, key, 0);
            ini->ReadRect(section, key);
            ini->ReadSize(section, key);
            ini->ReadColor(section, key, 0);
            ini->ReadFont(section, key, name, color, height, style);
            ini->ReadStream(section, key, &stream);
            Check(ini->ExistsKey(section, key));
        });
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream input(TBytes(data, size));
    TNUXIniFile* ini = New<TNUXIniFile>();
    ini->LoadFromStream(&input);
    ReadEverything(ini);
    // The result is dropped: this save only has to complete in the file's own encoding, while the
    // null-encoding save below is the one compared.
    Save(ini, ini->Encoding());
    const std::string saved = Save(ini, nullptr);
    TBytesStream again(TBytes(reinterpret_cast<const Byte*>(saved.data()), saved.size()));
    TNUXIniFile* loaded = New<TNUXIniFile>();
    loaded->LoadFromStream(&again);
    Check(Save(loaded, nullptr) == saved);
    Check(loaded->Equals(ini));
    Free(loaded);
    Free(ini);
    return 0;
}
