/*
 * Copies memory within the process through process_vm_readv and process_vm_writev, which return an
 * error for a bad address. Where the kernel does not offer these calls or forbids them, a plain
 * memcpy does the work. CopyCharsFromAddress builds on CopyFromAddress, piece by piece.
 */
#include "platform/os/AddressProbe.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Where the kernel refuses the check itself, the caller is trusted.
bool CheckUnavailable(ssize_t done) { return done < 0 && (errno == ENOSYS || errno == EPERM); }
} // namespace

bool CopyFromAddress(const void* AAddress, void* ATarget, std::size_t ASize)
{
    iovec local{ATarget, ASize}, remote{const_cast<void*>(AAddress), ASize};
    const ssize_t done = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    // A short count, as when the range runs into an unreadable page, is not negative and so ends
    // as a failure below, without the memcpy.
    if (done == ssize_t(ASize))
        return true;
    if (!CheckUnavailable(done))
        return false;
    std::memcpy(ATarget, AAddress, ASize);
    return true;
}

bool CopyToAddress(void* AAddress, const void* ASource, std::size_t ASize)
{
    iovec local{const_cast<void*>(ASource), ASize}, remote{AAddress, ASize};
    const ssize_t done = process_vm_writev(getpid(), &local, 1, &remote, 1, 0);
    if (done == ssize_t(ASize))
        return true;
    if (!CheckUnavailable(done))
        return false;
    std::memcpy(AAddress, ASource, ASize);
    return true;
}

bool CopyCharsFromAddress(const char16_t* AAddress, std::size_t ACount, std::u16string& AText)
{
    constexpr std::size_t PieceLength = 32768;
    AText.clear();
    // A count of 70000 is read as 32768, 32768 and 4464 units. A count of 0 succeeds without
    // touching the address.
    for (std::size_t left = ACount; left > 0;) {
        const std::size_t piece = std::min(left, PieceLength);
        const std::size_t start = AText.size();
        AText.resize(start + piece);
        if (!CopyFromAddress(AAddress, AText.data() + start, piece * sizeof(char16_t))) {
            AText.clear();
            return false;
        }
        AAddress += piece;
        left -= piece;
    }
    return true;
}
