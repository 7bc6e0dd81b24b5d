// Any XML loaded as a skin's own context menu through the skin schema. A bad
// input may only end in an exception; what loads must save, load into a
// fresh menu and save again to the same text.
#include <string>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.ContextMenu.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "fuzz/xml_input.h"
#include "platform/classes/Stream.h"
#include "fuzz/fuzz_support.h"

namespace {
bool LoadMenu(TPYXCustomContextMenu* AMenu, TNUXXMLNode* ANode)
{
    TPYXSchema schema(nullptr);
    try {
        AMenu->LoadFromNode(ANode, &schema);
        schema.FixupReferences([](const UnicodeString&) -> TComponent* { return nullptr; });
        return true;
    } catch (const Exception&) {
        return false;
    }
}

std::string SavedMenu(TPYXCustomContextMenu* AMenu)
{
    TPYXSchema schema(nullptr);
    TNUXXMLDocument document;
    AMenu->SaveToNode(document.Add("menu"), &schema);
    TMemoryStream stream;
    document.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartUnits({&NUXObjectLinksUnit, &NUXUIResourcesUnit, &PYXGraphicsUnit, &PYXBindingUnit,
                &PYXProvidersCustomContextMenuUnit});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TNUXXMLDocument document;
    if (!LoadFuzzDocument(document, data, size))
        return 0;
    TPYXCustomContextMenu* menu = New<TPYXCustomContextMenu>(nullptr);
    if (LoadMenu(menu, document.Nodes(0))) {
        const std::string first = SavedMenu(menu);
        TNUXXMLDocument saved;
        saved.LoadFromString(first);
        TPYXCustomContextMenu* copy = New<TPYXCustomContextMenu>(nullptr);
        Check(LoadMenu(copy, saved.Nodes(0)));
        Check(SavedMenu(copy) == first);
        Free(copy);
    }
    Free(menu);
    return 0;
}
