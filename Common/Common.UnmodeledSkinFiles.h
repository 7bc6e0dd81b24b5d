#pragma once
// The files of an opened project that its running skin does not write back
// (an image kept for later, a file added by hand, an imported folder's
// preview): kept after the load and put into every snapshot, so that a save
// or a build holds every file of the project. Each generation's skin file
// list serves (Count, GetItem, Find by name, Add of a name, size and stream);
// AStream gives a file's bytes, positioned at 0.
#include <type_traits>

#include "platform/rtl/System.h"

// The files of ASource that AReference (nil: none) does not name, copied
// into ATarget, which may be AReference.
template <class TFiles, class TStreamOf>
void AddSkinFilesMissingFrom(const TFiles* ASource, const std::type_identity_t<TFiles>* AReference, TFiles* ATarget,
                             TStreamOf AStream)
{
    for (Integer i = 0; i < ASource->Count(); ++i) {
        auto* file = ASource->GetItem(i);
        Integer index;
        if (AReference && AReference->Find(file->Name(), index))
            continue;
        auto* stream = AStream(file);
        ATarget->Add(file->Name(), stream->Size(), stream);
    }
}
