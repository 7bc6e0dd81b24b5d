// Any XML loaded as a form document into a root layout, laid out at sizes
// and scale factors taken from the input and painted into a small picture.
// A bad document may only end in the library's exception.
#include <cstdint>
#include <string_view>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Graphics/NUX.Graphics.Filters.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Controls/PYX.Controls.Edit.h"
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"
#include "SkinEngine/Controls/PYX.Controls.ScrollBar.h"
#include "SkinEngine/Controls/PYX.Controls.Sliders.h"
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"
#include "SkinEngine/Controls/PYX.Controls.TabControl.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.ScrollView.h"
#include "SkinEngine/Runtime/PYX.Layout.SplitView.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "fuzz/xml_input.h"

namespace {
// Page switches draw no animation frames.
class TNoFadingHost : public TPYXSceneHost {
public:
    // Only this one setting is forced; any other name gets the caller's default.
    bool SettingBool(const UnicodeString& AName, bool ADefault) override
    {
        return AName == u"FadingEffect" ? false : ADefault;
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartUnits({&NUXObjectLinksUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXUIResourcesUnit,
                &NUXGraphicsFiltersUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                &PYXLayoutContainerUnit, &PYXLayoutScrollViewUnit, &PYXLayoutSplitViewUnit, &PYXControlsScrollBarUnit,
                &PYXControlsSlidersUnit, &PYXControlsEditUnit, &PYXControlsButtonsUnit, &PYXControlsDisplaysUnit,
                &PYXControlsPanelUnit, &PYXControlsGaugeUnit, &PYXControlsAnimatorUnit, &PYXControlsTextUnit,
                &PYXControlsRunningLineUnit, &PYXControlsTabControlUnit});
    // Static because PYXSetSceneHost receives its address, and the host must outlive this function
    // to serve the inputs that follow.
    static TNoFadingHost host;
    PYXSetSceneHost(&host);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TNUXXMLDocument document;
    if (!LoadFuzzDocument(document, data, size))
        return 0;
    // The first bytes pick the sizes and the scale factor.
    auto pick = [&](size_t i, Integer range) { return Integer(size > i ? data[size - 1 - i] % range : 0); };
    // Both objects are created before the try and freed after it, so they are released whether or
    // not the document raises an exception.
    TPYXSkin* skin = New<TPYXSkin>();
    TPYXLayout* root = New<TPYXLayout>(nullptr);
    try {
        // The schema is built on the skin's resources; as a local of the try block it is gone
        // before the skin is freed.
        TPYXSchema schema(skin->Resources());
        root->LayoutLoad(document.Nodes(0), &schema);
        // pick counts from the end of the input: the last byte modulo 3 gives 2, 3 or 4 over 2, so
        // a scale of 1, 1.5 or 2.
        root->ScaleFactor()->Assign(2 + pick(0, 3), 2);
        TBitmap picture;
        picture.SetPixelFormat(pf32bit);
        picture.SetSize(48, 48);
        for (Integer pass = 0; pass < 2; ++pass) {
            // The first pass takes its width and height from pick(1) and pick(3), the second from
            // pick(2) and pick(4), so the second resizes a tree that is already laid out. A byte
            // is at most 255, so sides run from 1 to 256; a missing byte gives 1.
            root->Resize(TRect{0, 0, 1 + pick(1 + pass, 400), 1 + pick(3 + pass, 400)});
            root->Paint(picture.Canvas());
        }
        // The saved document is not compared with anything; this step only exercises saving, and
        // only after loading, layout and painting went through without an exception.
        TNUXXMLDocument saved;
        root->LayoutSave(saved.Add("layout"), &schema);
    } catch (const Exception&) {
    }
    // The layout goes first, since it was loaded through a schema over the skin's resources.
    Free(root);
    Free(skin);
    return 0;
}
