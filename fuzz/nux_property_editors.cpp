// Any text written through each standard property editor's Value to a
// component publishing one property of every kind: a text the property cannot
// take raises and leaves the property as it was, the designer announces only
// writes that happened, and every property still reads afterwards.
// The first byte picks the property (or, above the list, an element of the
// set); the rest is the text, as UTF-8.
#include <vector>

#include "tests/NUX/Controls/PropertyEditorsTestSupport.h"
#include "fuzz/fuzz_support.h"

using namespace PropertyEditorsTest;

namespace {
std::vector<UnicodeString> ReadAll(TEditorsTestComponent* AObj, TRecordingDesigner& ADesigner)
{
    std::vector<UnicodeString> values;
    for (const TPropInfo* info : GetPropList(AObj))
        if (TNUXPropertyEditorClass cls = TNUXPropertyEditors::GetEditorClass(info, AObj)) {
            TNUXPropertyEditor* editor = cls(info, AObj, &ADesigner);
            values.push_back(editor->Value());
            Free(editor);
        }
    return values;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto* root = New<TEditorsTestComponent>(nullptr);
    root->SetName(u"Root");
    auto* obj = New<TEditorsTestComponent>(root);
    obj->SetName(u"Obj");
    New<TEditorsTestComponent>(root); // unnamed: "<Components[1]>"
    TRecordingDesigner designer;

    std::vector<TNUXPropertyEditor*> editors;
    for (const TPropInfo* info : GetPropList(obj))
        if (TNUXPropertyEditorClass cls = TNUXPropertyEditors::GetEditorClass(info, obj))
            editors.push_back(cls(info, obj, &designer));
    for (size_t i = 0, n = editors.size(); i < n; ++i)
        if (auto* set = dynamic_cast<INUXPropertyEditorSubProperties*>(editors[i]))
            set->GetProperties([&](TNUXPropertyEditor* AEditor) { editors.push_back(AEditor); });

    TNUXPropertyEditor* editor = editors[data[0] % editors.size()];
    const UnicodeString text = Utf8ToString({reinterpret_cast<const char*>(data + 1), size - 1});
    const std::vector<UnicodeString> before = ReadAll(obj, designer);
    designer.Log.clear();
    bool raised = false;
    try {
        editor->SetValue(text);
    } catch (const Exception&) {
        raised = true;
    }
    const std::vector<UnicodeString> after = ReadAll(obj, designer);
    const bool announced = !designer.Log.empty() && designer.Log.back().Changed;
    if (raised)
        Check(after == before && !announced);
    else if (after != before)
        Check(announced);
    Check(editor->Value() == editor->Value());

    for (TNUXPropertyEditor* e : editors)
        Free(e);
    Free(root);
    return 0;
}
