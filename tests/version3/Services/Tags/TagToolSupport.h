#pragma once
// Other programs' view of a file the tag tests saved: the digest of the
// audio ffmpeg decodes, and AtomicParsley's atom listing.
#include <string>

#include "tests/support/MediaToolSupport.h"

namespace v3::test {

inline bool HasMediaTool(const char* ATool)
{
    return RunMediaTool({"sh", "-c", std::string("command -v ") + ATool + " >/dev/null"}) == 0;
}

// The MD5 of the PCM of the file's audio streams.
inline std::string DecodedAudioMD5(const UnicodeString& AFile)
{
    std::string output;
    EXPECT_EQ(
        RunMediaTool({"ffmpeg", "-v", "error", "-i", StringToUtf8(AFile), "-map", "0:a", "-f", "md5", "-"}, &output), 0)
        << output;
    const size_t md5 = output.find("MD5=");
    return md5 == std::string::npos ? output : output.substr(md5);
}

// AtomicParsley's tree of the file's atoms; a failure when it reports one.
inline std::string ExpectAtomicParsleyAccepts(const UnicodeString& AFile)
{
    std::string output;
    EXPECT_EQ(RunMediaTool({"AtomicParsley", StringToUtf8(AFile), "-T"}, &output), 0) << output;
    for (const char* problem : {"rror", "arning", "corrupt"})
        EXPECT_EQ(output.find(problem), std::string::npos) << output;
    return output;
}

} // namespace v3::test
