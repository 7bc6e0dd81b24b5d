#include "platform/os/DebugOutput.h"

#include <unistd.h>

void OutputDebugString(std::u16string_view text)
{
    std::string line = StringToUtf8(text);
    line += '\n';
    // One write, so that lines of several threads do not interleave.
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}
