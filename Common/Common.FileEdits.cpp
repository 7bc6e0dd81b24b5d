/*
 * Replaces byte ranges of a file or stream with new bytes of any length. Both apply functions
 * check the edits before writing, then either overwrite the ranges where they lie, if each keeps
 * its size, or rebuild the content from the untouched gaps and the new bytes. Offsets count in the
 * old bytes, so a rebuild goes to a separate target while its source stays unchanged.
 */
#include "Common/Common.FileEdits.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/os/Files.h"

namespace {

void CopyRange(TStream* ASource, Int64 AFrom, Int64 ACount, TStream* ATarget)
{
    // The buffer holds at most 1 MiB (1 << 20), so large files pass through in pieces.
    std::string buffer(static_cast<size_t>(std::min<Int64>(ACount, 1 << 20)), '\0');
    ASource->SetPosition(AFrom);
    while (ACount > 0) {
        const Int64 n = std::min<Int64>(ACount, static_cast<Int64>(buffer.size()));
        ASource->ReadBuffer(buffer.data(), n);
        ATarget->WriteBuffer(buffer.data(), n);
        ACount -= n;
    }
}

void WriteInPlace(TStream* ATarget, const TQEMFileEdits& AEdits)
{
    for (const TQEMFileEdit& e : AEdits) {
        ATarget->SetPosition(e.Offset);
        ATarget->WriteBuffer(e.NewBytes.data(), static_cast<Int64>(e.NewBytes.size()));
    }
}

void CheckEdits(TStream* ASource, const TQEMFileEdits& AEdits)
{
    const Int64 size = ASource->Size();
    Int64 end = 0;
    for (const TQEMFileEdit& e : AEdits) {
        // Subtracting avoids the overflow that Offset + OldSize could have. With 100 bytes, 11 at
        // offset 90 is refused because only 10 remain. An OldSize of 0 is a plain insertion.
        if (e.Offset < end || e.OldSize < 0 || e.OldSize > size - e.Offset)
            throw EInvalidOperation(u"Tag edits overlap or lie outside the file");
        end = e.Offset + e.OldSize;
    }
}

} // namespace

bool QEMEditsKeepSizes(const TQEMFileEdits& AEdits)
{
    return std::all_of(AEdits.begin(), AEdits.end(), [](const TQEMFileEdit& e) {
        return static_cast<Int64>(e.NewBytes.size()) == e.OldSize;
    });
}

void QEMWriteEdited(TStream* ASource, const TQEMFileEdits& AEdits, TStream* ATarget)
{
    CheckEdits(ASource, AEdits);
    Int64 position = 0;
    for (const TQEMFileEdit& e : AEdits) {
        CopyRange(ASource, position, e.Offset - position, ATarget);
        ATarget->WriteBuffer(e.NewBytes.data(), static_cast<Int64>(e.NewBytes.size()));
        position = e.Offset + e.OldSize;
    }
    CopyRange(ASource, position, ASource->Size() - position, ATarget);
}

void QEMApplyEditsToFile(const UnicodeString& AFileName, TStream* ASource, const TQEMFileEdits& AEdits)
{
    CheckEdits(ASource, AEdits);
    // Opened for writing even when the file will be replaced, so a write-protected one raises
    // before a new file is made.
    TFileStream file(AFileName, fmOpenReadWrite);
    if (QEMEditsKeepSizes(AEdits)) {
        WriteInPlace(&file, AEdits);
        return;
    }
    SaveFileAtomically(AFileName, [&](const UnicodeString& tempName) {
        TFileStream temp(tempName, fmOpenWrite);
        QEMWriteEdited(ASource, AEdits, &temp);
    });
}

void QEMApplyEditsToStream(TStream* AStream, const TQEMFileEdits& AEdits)
{
    CheckEdits(AStream, AEdits);
    if (QEMEditsKeepSizes(AEdits)) {
        WriteInPlace(AStream, AEdits);
        return;
    }
    TMemoryStream rebuilt;
    QEMWriteEdited(AStream, AEdits, &rebuilt);
    AStream->SetPosition(0);
    AStream->WriteBuffer(rebuilt.Memory(), rebuilt.Size());
    // Cuts off the old tail when the result is shorter.
    AStream->SetSize(rebuilt.Size());
}
