#pragma once
// Building tagged bytes for the tag tests: ID3v2 frames and tags, and what
// a file holds after a format's edits.
#include <fstream>
#include <iterator>
#include <string>

#include "Common/Common.FileEdits.h"
#include "platform/classes/Stream.h"
#include "tests/support/TestData.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestStreams.h"

namespace v3::test {

// The bytes of a file of tests/data/media.
inline std::string Fixture(const std::string& AName)
{
    std::ifstream in(TestDataFolder() + "/media/" + AName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string Syncsafe(std::uint32_t v)
{
    return {char(v >> 21 & 0x7F), char(v >> 14 & 0x7F), char(v >> 7 & 0x7F), char(v & 0x7F)};
}

// A version 2.3 frame (plain size), or 2.4 (syncsafe size) with its format flags.
inline std::string Frame(const std::string& id, const std::string& data, int version = 3, char format = 0)
{
    return id + (version == 4 ? Syncsafe(std::uint32_t(data.size())) : BE32(std::uint32_t(data.size()))) +
           std::string(1, '\0') + format + data;
}

inline std::string Frame22(const std::string& id, const std::string& data)
{
    const auto n = std::uint32_t(data.size());
    return id + std::string{char(n >> 16), char(n >> 8), char(n)} + data;
}

// A tag of the frames, with padding bytes after them.
inline std::string ID3Tag(const std::string& frames, int version = 3, size_t padding = 0, char flags = 0)
{
    return std::string("ID3") + char(version) + '\0' + flags + Syncsafe(std::uint32_t(frames.size() + padding)) +
           frames + std::string(padding, '\0');
}

inline std::string Latin1Text(const std::string& text)
{
    return std::string(1, '\0') + text;
}

// The bytes after applying the edits to the stream's bytes.
inline std::string Edited(const std::string& bytes, const TQEMFileEdits& edits)
{
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Int64(bytes.size()));
    QEMApplyEditsToStream(&stream, edits);
    return StreamText(stream);
}

class TTagBytes : public TBytesStream {
public:
    explicit TTagBytes(const std::string& bytes) : TBytesStream(::Bytes(bytes)) {}
};

} // namespace v3::test
