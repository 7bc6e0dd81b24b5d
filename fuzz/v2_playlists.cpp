// ORVO2SE's playlist files: the first byte picks one of the six formats and
// the rest is the file. Reading never raises and gives no more entries than
// the file can hold; what was read is written again by the formats that
// write, and that file reads again.
#include <unistd.h>

#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "version2/SkinEditor/ORVOPlaylists.h"

namespace {

using namespace v2;

std::string TempName(const char* AExtension)
{
    return "/tmp/v2_playlists_" + std::to_string(getpid()) + AExtension;
}

template <class T>
void ReadAndWrite(const std::string& AName, size_t ASize)
{
    const UnicodeString name = Utf8ToString(AName);
    TORVOPlaylistHeader header;
    T* reader = OpenPlaylist<T>(name, header);
    const Integer count = reader->GetEntryCount();
    // At least a byte per entry, whatever a count in the file says.
    Check(count >= 0 && size_t(count) <= ASize + 1);
    std::vector<TORVOPlaylistEntry*> entries;
    for (Integer i = 0; i < count; ++i) {
        entries.push_back(New<TORVOPlaylistEntry>());
        reader->ReadEntry(entries.back());
    }
    Free(reader);
    T* writer = CreatePlaylist<T>(name, header, false);
    for (TORVOPlaylistEntry* entry : entries)
        writer->WriteEntry(entry);
    writer->Close();
    Free(writer);
    T* again = OpenPlaylist<T>(name, header);
    again->GetEntryCount();
    Free(again);
    for (TORVOPlaylistEntry* entry : entries)
        Free(entry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const extensions[] = {".plc", ".m3u", ".m3u8", ".pls", ".asx", ".xspf"};
    const Byte format = data[0] % 6;
    const std::string name = TempName(extensions[format]);
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    switch (format) {
    case 0: ReadAndWrite<TORVOPLCFile>(name, size); break;
    case 1: ReadAndWrite<TORVOM3UFile>(name, size); break;
    case 2: ReadAndWrite<TORVOM3U8File>(name, size); break;
    case 3: ReadAndWrite<TORVOPLSFile>(name, size); break;
    case 4: ReadAndWrite<TORVOASXFile>(name, size); break;
    default: ReadAndWrite<TORVO2XSPFPlaylist>(name, size); break;
    }
    unlink(name.c_str());
    return 0;
}
