#pragma once
// The older generation's tag formats over any bytes: loaded through a tags
// manager as a file of a given name and saved into a copy in memory.
#include <memory>

#include "fuzz_support.h"
#include "platform/rtl/Exceptions.h"
#include "version3/Services/Tags/QEM.Core.h"

// A save the format refuses is an answer; a crash, a hang or a huge
// allocation is a finding. What was saved is read again.
inline void LoadAndSave(const v3::TQEMTagsManager& AManager, const uint8_t* AData, size_t ASize,
                        const UnicodeString& AName)
{
    TBytesStream input(TBytes(AData, AData + ASize));
    std::unique_ptr<v3::TQEMTagsContainer> container;
    if (!AManager.Find(&input, container, true, AName))
        return;
    for (Integer i = 0; i < container->GetTagCount(); ++i)
        container->GetTagItem(i)->SetTitle(u"Fuzzed title");
    TQEMFileEdits edits;
    TMemoryStream saved;
    saved.WriteBuffer(AData, Int64(ASize));
    try {
        if (!container->Save(&input, edits))
            return;
        QEMApplyEditsToStream(&saved, edits);
    } catch (const EInvalidOperation&) {
        return;
    }
    std::unique_ptr<v3::TQEMTagsContainer> again;
    AManager.Find(&saved, again, true, AName);
}
