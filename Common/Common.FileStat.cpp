/*
 * Fills a file's record from stat once, so that a later record can be compared with it. The
 * outcome is either a full record or an empty one marked as read.
 */
#include "Common/Common.FileStat.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

int StatByName(const UnicodeString& AFileName, struct stat& AStat)
{
    // Most names are ASCII and short: their bytes are their units, with no
    // string made on the heap.
    char buffer[512];
    // Strictly less leaves room for the closing zero, so up to 511 units fit.
    if (AFileName.size() < sizeof buffer &&
        std::all_of(AFileName.begin(), AFileName.end(), [](char16_t c) { return c < 0x80; })) {
        std::copy(AFileName.begin(), AFileName.end(), buffer);
        buffer[AFileName.size()] = '\0';
        return stat(buffer, &AStat);
    }
    return stat(StringToUtf8(AFileName).c_str(), &AStat);
}

} // namespace

void CheckFileData(const UnicodeString& AFileName, TORVOFileFindData& AData)
{
    // Reading again takes a fresh record.
    if (AData.State & TORVOFileFindData::StateRead)
        return;
    struct stat st {};
    if (StatByName(AFileName, st) == 0 && S_ISREG(st.st_mode)) {
        AData.State = TORVOFileFindData::StateRead | TORVOFileFindData::StateFound;
        AData.Device = st.st_dev;
        AData.Inode = st.st_ino;
        AData.Size = st.st_size;
        AData.ModificationTimeNs = Int64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        AData.ChangeTimeNs = Int64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        AData.Mode = st.st_mode;
        AData.FileName = AFileName;
    } else {
        // The reset drops anything the caller had set, so all records of files not found compare
        // equal.
        AData = TORVOFileFindData();
        AData.State = TORVOFileFindData::StateRead;
    }
}
