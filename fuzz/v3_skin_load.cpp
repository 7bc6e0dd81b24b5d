// Any bytes as a running skin: up to the first NUL byte the "Schema"
// document, then the layout documents of the forms "Main", "List" and "Eq",
// each ended by a NUL byte. The manager loads the skin into headless
// windows with the standard layout items, controls and the time provider
// registered, then unloads it. A bad skin may only end in an exception of
// the library's own kind; afterwards no skin object is left.
#include <cstdlib>
#include <string_view>

#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Providers.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Scene.h"
#include "version3/SkinEngine/PYX.Skins.h"

using namespace v3;

namespace {

void AddFile(TPYXSkin& ASkin, const UnicodeString& AName, std::string_view ABytes)
{
    TMemoryStream data;
    data.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    data.SetPosition(0);
    ASkin.GetFiles()->Add(AName, data.Size(), &data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        StartUnits({&HeadlessUnit, &FormsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit,
                    &NUXControlsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXFormsPlacementUnit,
                    &PYXManagerUnit});
        RegisterClass(TPYXProviderSystemTime::StaticClass());
        // Findable by name, so that a provider node naming it is tried.
        RegisterClass(TPYXScene::StaticClass());
        return true;
    }();
    (void)started;

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    TPYXSkin skin;
    for (const char16_t* name : {u"Schema.xml", u"Main.xml", u"List.xml", u"Eq.xml"}) {
        const size_t end = rest.find('\0');
        AddFile(skin, name, rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    TPYXManager* manager = SkinEngineManager();
    try {
        manager->LoadSkin(&skin);
    } catch (const Exception&) {
    }
    manager->UnloadSkin();
    if (manager->CustomForms()->Count() != 0 || manager->CustomProviders()->Count() != 0 || manager->SkinLoaded())
        std::abort();
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    return 0;
}
