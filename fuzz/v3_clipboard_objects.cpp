// Any bytes as the clipboard's skin objects, as another program may own the
// clipboard: read with every count and size bounded by the block, then
// applied to a fresh skin button. A bad block may only end in the library's
// exceptions, never in a crash or an allocation beyond what the bytes hold,
// and a block that does not read leaves the button as it was.
#include <cstdlib>

#include "platform/classes/Units.h"
#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEditor/ORVOSE.CopyPaste.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Layout.h"

using namespace v3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        StartUnits({&NUXGraphicsUnit, &PYXSkinsUnit, &PYXBindingUnit, &PYXLayoutUnit});
        SetDefaultSkinImageAlphaFormat(iafOriginal);
        return true;
    }();
    (void)started;
    TPYXSkinResources resources(2);
    try {
        ReadClipboardObjects(data, size, resources.Files());
    } catch (const Exception&) {
        return 0;
    }
    auto* target = New<TPYXButton>(nullptr);
    target->SetName(u"Target");
    try {
        ApplyObjectProperties(target, &resources);
    } catch (const Exception&) {
    }
    if (target->Name() != u"Target")
        std::abort();
    Free(target);
    return 0;
}
