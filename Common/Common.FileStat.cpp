#include "Common/Common.FileStat.h"

#include <sys/stat.h>

void CheckFileData(const UnicodeString& AFileName, TORVOFileFindData& AData)
{
    if (AData.State & TORVOFileFindData::StateRead)
        return;
    struct stat st {};
    if (stat(StringToUtf8(AFileName).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        AData.State = TORVOFileFindData::StateRead | TORVOFileFindData::StateFound;
        AData.Device = st.st_dev;
        AData.Inode = st.st_ino;
        AData.Size = st.st_size;
        AData.ModificationTimeNs = Int64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        AData.ChangeTimeNs = Int64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        AData.Mode = st.st_mode;
        AData.FileName = AFileName;
    } else {
        AData = TORVOFileFindData();
        AData.State = TORVOFileFindData::StateRead;
    }
}
