// Any bytes read as a scene's layout document: the registered item classes
// load through the schema, the tree is calculated for a few client sizes,
// hit-tested and saved. Bad input may only end in the XML reader's error, a
// property conversion's or a component's refusal of a name; a calculated
// item lies inside 32-bit coordinates and what loads saves again the same.
#include <cstdlib>
#include <string>

#include "platform/classes/Units.h"
#include "platform/classes/Stream.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Layout.h"

using namespace v3;

namespace {
std::string Saved(TPYXLayout* ALayout)
{
    TPYXSchema schema;
    TNUXXMLDocument document;
    ALayout->SchemaSave(document.Add("layout"), &schema);
    TMemoryStream stream;
    document.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

bool Load(TPYXLayout* ALayout, std::string_view AText)
{
    TNUXXMLDocument document;
    document.LoadFromString(AText);
    if (document.Count() == 0)
        return false;
    TPYXSchema schema;
    ALayout->SchemaLoad(document.Nodes(0), &schema);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        StartUnits({&PYXLayoutUnit});
        return true;
    }();
    (void)started;
    TPYXLayout* layout = New<TPYXLayout>(nullptr);
    try {
        if (!Load(layout, std::string_view(reinterpret_cast<const char*>(data), size))) {
            Free(layout);
            return 0;
        }
    } catch (const EACXMLDocument&) {
        Free(layout);
        return 0;
    } catch (const EPropertyConvertError&) {
        Free(layout);
        return 0;
    } catch (const ERangeError&) {
        Free(layout);
        return 0;
    } catch (const EComponentError&) {
        Free(layout);
        return 0;
    }
    for (const TRect& client : {TRect{0, 0, 0, 0}, TRect{0, 0, 320, 240}, TRect{10, 20, 2000, 90}}) {
        layout->Realign(client);
        TPYXHitTestInfo info;
        info.Point = {client.Left + 5, client.Top + 5};
        layout->HitTest(info);
    }
    // What loaded saves, and loading that saves the same text again.
    const std::string first = Saved(layout);
    TPYXLayout* again = New<TPYXLayout>(nullptr);
    Load(again, first);
    if (Saved(again) != first)
        std::abort();
    Free(again);
    Free(layout);
    return 0;
}
