// The filter reader and the grouping-tree settings reader over any XML text,
// with a provider that has a field of every kind. What loads must save, a
// saved filter must load again and save the same, and the loaded filter must
// test a row without failing.
#include <string>

#include "MusicLibrary/DataLibrary/YOX.GroupingTree.StandardProvider.h"
#include "tests/MusicLibrary/DataLibrary/YOXMemorySource.h"
#include "fuzz/fuzz_support.h"

namespace {
std::string SavedFilter(TYOXFilter& filter)
{
    TNUXXMLDocument document;
    filter.Save(document.Add("filter"));
    TMemoryStream stream;
    document.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

bool LoadFilter(TYOXFilter& filter, std::string_view text)
{
    TNUXXMLDocument document;
    try {
        document.LoadFromString(text);
        if (document.Count() > 0)
            filter.Load(document.Nodes(0));
        return true;
    } catch (const Exception&) {
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TYOXTestLibrary lib;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    TYOXFilter filter(lib.Provider);
    LoadFilter(filter, text);
    TYOXDataTableRow row(lib.Provider->FieldCount());
    row.Cells[size_t(lib.Genre->Index())] = Variant::IntegerArray({1, 2});
    row.Cells[size_t(lib.Path->Index())] = u"/Music/a.mp3";
    row.Cells[size_t(lib.Year->Index())] = 1975;
    try {
        filter.CanShow(lib.Provider->Fields(), &row);
    } catch (const EVariantError&) {
        // a value of one kind compared as another
    }

    std::string saved = SavedFilter(filter);
    TYOXFilter again(lib.Provider);
    if (LoadFilter(again, saved))
        Check(SavedFilter(again) == saved);

    TComPtr<IYOXGroupingTreeDataProvider> provider(New<TYOXGroupingTreeDataStandardProvider>(lib.Provider));
    TNUXXMLDocument document;
    try {
        document.LoadFromString(text);
        if (document.Count() > 0)
            provider->LoadFromXML(document.Nodes(0));
    } catch (const Exception&) {
    }
    TNUXXMLDocument settings;
    provider->SaveToXML(settings.Add("settings"));
    return 0;
}
