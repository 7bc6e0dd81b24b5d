#pragma once
// Writing changed tags back into an audio file: what a save changes, as byte
// ranges of the old file replaced by new bytes, and the rule that keeps the
// old file whole until the new one is complete.
#include <string>
#include <vector>

#include "platform/classes/Stream.h"

// Ranges in ascending order and not overlapping. A range of the same size is
// rewritten in place; any other change writes a new file beside the old one
// that replaces it only when complete.
struct TQEMFileEdit {
    Int64 Offset;
    Int64 OldSize;
    std::string NewBytes;
};
using TQEMFileEdits = std::vector<TQEMFileEdit>;

// Whether every edit keeps its range's size, so that the edits are written in place.
bool QEMEditsKeepSizes(const TQEMFileEdits& AEdits);
// The old bytes with the edits applied, streamed from `ASource` into `ATarget`.
void QEMWriteEdited(TStream* ASource, const TQEMFileEdits& AEdits, TStream* ATarget);
// Applies the edits to a file whose old bytes `ASource` reads (the same file
// opened for writing when the edits keep every size). Raises on any failure,
// leaving the file as it was; a file that may not be written is not saved
// (its permissions never change).
void QEMApplyEditsToFile(const UnicodeString& AFileName, TStream* ASource, const TQEMFileEdits& AEdits);
// In place when every size is kept, else by rebuilding the stream's bytes.
void QEMApplyEditsToStream(TStream* AStream, const TQEMFileEdits& AEdits);
