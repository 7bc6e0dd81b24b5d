// ORVO3SE's read-only file stream under any sequence of seeks and reads over
// a file of up to a few MiB: every read gives exactly the file's bytes at
// the position, clipped at the end, and moves the position by what it gave.
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "version3/NUX/NUX.FileUtils.h"

// Bytes 0-1 set the file's length in 4 KiB steps; then each six bytes are
// one step: the origin, a 24-bit signed offset in 16-byte steps and a
// 16-bit count in 32-byte steps, so steps cross pages and whole views.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const std::string pattern = [] {
        std::string bytes(1024 * 4096 + 255, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 / 5 ^ i >> 12);
        return bytes;
    }();
    const std::string_view bytes(pattern.data(), size_t((data[0] | data[1] << 8) % 1024) * 4096 + data[0]);
    char name[] = "/tmp/orvo-fuzz-mapped-XXXXXX";
    const int handle = mkstemp(name);
    Check(handle >= 0 && ::write(handle, bytes.data(), bytes.size()) == ssize_t(bytes.size()));
    ::close(handle);
    std::unique_ptr<v3::TNUXMappedFileStream> stream(New<v3::TNUXMappedFileStream>(Utf8ToString(name)));
    // The stream keeps the file open; its name goes at once.
    ::unlink(name);
    Check(stream->Size() == Int64(bytes.size()));
    const Int64 fileSize = Int64(bytes.size());
    std::string read;
    for (size_t at = 2; at + 6 <= size; at += 6) {
        const uint8_t* step = data + at;
        const auto origin = TSeekOrigin(step[0] % 3);
        const Int64 offset = Int64(int32_t(uint32_t(step[1] | step[2] << 8 | step[3] << 16) << 8) >> 8) * 16;
        const Int64 count = Int64(step[4] | step[5] << 8) * 32 + step[0] / 3;
        const Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? stream->Position() : fileSize;
        const Int64 position = std::clamp<Int64>(base + offset, 0, fileSize);
        Check(stream->Seek(offset, origin) == position);
        const Int64 expected = std::min(count, fileSize - position);
        read.assign(size_t(count), '\0');
        // The file stays whole, so no read may fail.
        Check(stream->Read(read.data(), count) == expected);
        Check(read.compare(0, size_t(expected), bytes, size_t(position), size_t(expected)) == 0);
        Check(stream->Position() == position + expected);
    }
    return 0;
}
