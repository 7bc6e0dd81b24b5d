#pragma once
// A system call that a signal interrupts (-1 with errno EINTR) is made again:
//     ssize_t n = RetryInterrupted([&] { return read(fd, buffer, size); });
#include <cerrno>

template <class F>
auto RetryInterrupted(F call)
{
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}
