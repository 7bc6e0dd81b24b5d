#pragma once
// What a form of ORVO2SE needs from a built-in language, and the program's
// forms that a test executable links.
#include <memory>
#include <vector>

#include "platform/classes/Resources.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ActnList.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/ORVOLangFile.h"
#include "version2/Toolkit/ORVOVirtualListView.h"

namespace v2 {

inline std::unique_ptr<TORVOLangFileW> LoadLanguage(std::u16string_view AName)
{
    TResourceStream data(HInstance, AName, u"DATA");
    std::unique_ptr<TORVOLangFileW> language(New<TORVOLangFileW>());
    language->LoadFromStream(&data);
    return language;
}

inline bool HasText(TORVOLangFileW* ALanguage, std::u16string_view ASection, std::u16string_view AKey)
{
    UnicodeString value;
    ALanguage->ReadString(ASection, AKey, value, false, u"");
    return !Trim(value).empty();
}

// The keys a form's components need: a caption or a hint they have would
// otherwise be kept in English or blanked.
inline std::vector<UnicodeString> MissingTexts(TComponent* AForm, TORVOLangFileW* ALanguage)
{
    std::vector<UnicodeString> missing;
    auto need = [&](const UnicodeString& AKey) {
        if (!HasText(ALanguage, AForm->Name(), AKey))
            missing.push_back(AForm->Name() + u"." + AKey);
    };
    auto hasText = [](TComponent* AComponent, std::u16string_view AProperty) {
        const TPropInfo* prop = GetPropInfo(AComponent, AProperty);
        return prop && prop->PropType->Kind == tkUString && !GetStrProp(AComponent, prop).empty();
    };
    for (Integer i = 0; i < AForm->ComponentCount(); ++i) {
        TComponent* component = AForm->Components(i);
        if (component->Name().empty())
            continue;
        const UnicodeString key = LangComponentKey(component->Name());
        if (hasText(component, u"Caption"))
            need(key);
        // An action without a hint of its own takes its caption's (TranslateAction).
        auto* action = dynamic_cast<TCustomAction*>(component);
        if (hasText(component, u"Hint") && !(action && action->Hint() == action->Caption()))
            need(key + u".h");
        const UnicodeString list = AForm->Name() + u"." + component->Name();
        auto needInList = [&](const char16_t* APrefix, Integer ACount) {
            for (Integer n = 0; n < ACount; ++n)
                if (const UnicodeString k = APrefix + IntToStr(n) + u"]"; !HasText(ALanguage, list, k))
                    missing.push_back(list + u"." + k);
        };
        if (auto* view = dynamic_cast<TORVOVirtualCustomListView*>(component))
            needInList(u"c[", view->Columns()->Count());
        if (auto* combo = dynamic_cast<TDrelvoComboBox*>(component))
            needInList(u"i[", combo->Items()->Count());
    }
    return missing;
}

// The program's translated forms: every form class of ORVO2SE that this
// executable links, whatever issue added it.
inline std::vector<TClass> ProgramFormClasses()
{
    std::vector<TClass> forms;
    for (TClass cls : DeclaredClasses())
        if (cls->InheritsFrom(TMyForm::StaticClass()) && cls != TMyForm::StaticClass() &&
            !cls->InheritsFrom(TDrelvoCustomPopupForm::StaticClass()) && cls->Construct)
            forms.push_back(cls);
    return forms;
}

} // namespace v2
