/*
 * Checks that errno values turn into the matching Windows error codes, and that the HRESULT form
 * wraps the same code.
 */
#include "platform/os/WinErrors.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(WinErrors, LastErrorIsTheErrnoAsAWindowsCode)
{
    const struct {
        int Errno;
        LONG Code;
    } cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EACCES, 5}, {EPERM, 5}, {EISDIR, 5}, {ENOSPC, 112}, {EEXIST, 80},
                 {EROFS, 19}, {ENAMETOOLONG, 206}, {0, 0}, {EPIPE, 0}};
    for (const auto& c : cases) {
        errno = c.Errno;
        EXPECT_EQ(GetLastError(), c.Code) << c.Errno;
    }
    errno = ENOENT;
    EXPECT_EQ(HResultFromLastError(), HRESULT(0x80070002));
    // ENOSPC maps to 112, which is 0x70 and fills the low bits of 0x80070070.
    errno = ENOSPC;
    EXPECT_EQ(HResultFromLastError(), HRESULT(0x80070070));
    errno = 0;
    EXPECT_EQ(HResultFromLastError(), E_FAIL);
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
}
