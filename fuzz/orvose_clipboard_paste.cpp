// Any bytes as the editor's clipboard data, applied to a fresh skin button.
// A bad input may only end in "Stream Read Error" (or another read or
// conversion error of the document), never in a crash; a payload that is
// not applied leaves the button as it was.
#include <cstdlib>

#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started =
        (StartUnits({&PYXSkinsUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit}), true);
    (void)started;
    TBytesStream stream(TBytes(data, data + size));
    TPYXObjectPtr<TPYXButton> target(New<TPYXButton>(nullptr));
    target->SetName(u"Target");
    try {
        if (!TORVOSEClipboardHelper::ApplyData(target.get(), &stream) && target->Name() != u"Target")
            std::abort();
    } catch (const Exception&) {
        if (target->Name() != u"Target")
            std::abort();
    }
    return 0;
}
