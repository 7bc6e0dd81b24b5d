#pragma once
// What decides whether a cached file's information is still good: its stat
// record without the access time (reading the tags updates that), plus
// whether it was read and found.
#include "Common/Common.SameUnits.h"
#include "platform/rtl/System.h"

// File names match exactly.
inline bool SameFileName(const UnicodeString& A, const UnicodeString& B) { return SameUnits(A, B); }

struct TORVOFileFindData {
    static constexpr Cardinal StateFound = 1;
    static constexpr Cardinal StateRead = 2;

    Cardinal State = 0; // 0 not read; 2 read, not found; 3 read and found
    UInt64 Device = 0;
    UInt64 Inode = 0;
    Int64 Size = 0;
    Int64 ModificationTimeNs = 0;
    Int64 ChangeTimeNs = 0;
    Cardinal Mode = 0;
    UnicodeString FileName;

    bool operator==(const TORVOFileFindData& AOther) const
    {
        return State == AOther.State && Device == AOther.Device && Inode == AOther.Inode && Size == AOther.Size &&
               ModificationTimeNs == AOther.ModificationTimeNs && ChangeTimeNs == AOther.ChangeTimeNs &&
               Mode == AOther.Mode && SameFileName(FileName, AOther.FileName);
    }
};

// Reads the record once: nothing happens when it was read already. Only a
// regular file counts as found.
void CheckFileData(const UnicodeString& AFileName, TORVOFileFindData& AData);
