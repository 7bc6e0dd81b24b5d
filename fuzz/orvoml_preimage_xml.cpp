// The library preimage's reader over any XML text, as a playlist file brings
// it: the sort template and the filter over a library storage. What loads
// must save, and the saved form must load back to the same. A filter that
// does not load is reported in a message box, which the target answers.
#include <string>

#include "MusicLibrary/ORVO.MusicLibrary.Preimage.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "tests/MusicLibrary/MusicLibraryTestSupport.h"
#include "fuzz/fuzz_support.h"

IMPLEMENT_CLASS(TMLMemoryStorage)

namespace {
std::string Saved(TORVOPlaylistCustomPreimage* APreimage)
{
    TNUXXMLDocument document;
    APreimage->SaveToNode(document.Add("preimage"));
    TMemoryStream stream;
    document.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// False for text that is no XML.
bool Load(TORVOPlaylistCustomPreimage* APreimage, std::string_view AText)
{
    TNUXXMLDocument document;
    try {
        document.LoadFromString(AText);
    } catch (const Exception&) {
        return false;
    }
    if (document.Count() > 0)
        APreimage->LoadFromNode(document.Nodes(0));
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TMLMemoryStorage* storage = [] {
        StartUnits({&FormsUnit, &NUXObjectLinksUnit});
        TCustomTaskDialog::SetPresenter([](TCustomTaskDialog*, HWND) { return false; });
        return New<TMLMemoryStorage>();
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TORVOPlaylistCustomPreimage* preimage = storage->PreimageFactory()->CreatePreimage();
    if (Load(preimage, text)) {
        const std::string saved = Saved(preimage);
        TORVOPlaylistCustomPreimage* again = storage->PreimageFactory()->CreatePreimage();
        Check(Load(again, saved));
        Check(Saved(again) == saved);
        Free(again);
    }
    Free(preimage);
    return 0;
}
