/*
 * Keeps one current language and writes its texts into the components of forms. SelectLanguage
 * loads a resource, replaces GLangFile and sends WM_TRANSLATE_FORM to the forms;
 * TranslateComponent then does the work for a single component, and its reads go through ReadText,
 * which falls back to a default when no language or key exists. TORVOLangInfo serves for listing
 * language files: its ProcessLine takes in the header section alone, and ReadInfo picks the fields
 * and the icon from it.
 */
#include "version2/Toolkit/ORVOLangFile.h"

#include <array>

#include "platform/classes/Resources.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/NumberText.h"
#include "platform/os/CodePages.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOLangFileW)
IMPLEMENT_CLASS(TORVOLangInfo)

namespace {

constexpr std::u16string_view HeaderSection = u"File";

// Owned here: SelectLanguage replaces it and FreeLangFile frees it, so a pointer from LangFile()
// must not be kept across either.
TORVOLangFileW* GLangFile = nullptr;

void FreeLangFile() { FreeAndNil(GLangFile); }

UnicodeString ReadText(std::u16string_view ASection, std::u16string_view AKey, const UnicodeString& ADefault)
{
    UnicodeString value = ADefault;
    if (GLangFile)
        GLangFile->ReadString(ASection, AKey, value, false, ADefault);
    return value;
}

// Only text properties change; the platform has no single-byte ones.
void SetTextProp(TComponent* AComponent, std::u16string_view AName, const UnicodeString& AValue)
{
    const TPropInfo* prop = GetPropInfo(AComponent, AName);
    if (prop && prop->IsWritable() && prop->PropType->Kind == tkUString)
        SetStrProp(AComponent, prop, AValue);
}

// Having an Action property is not enough; it must hold an object.
bool IsActionBound(TComponent* AComponent)
{
    const TPropInfo* prop = GetPropInfo(AComponent, u"Action");
    return prop && prop->PropType->Kind == tkClass && GetObjectProp(AComponent, prop);
}

// Actions are looked up by their full name, without the shortening of LangComponentKey. A missing
// hint falls back to the caption.
void TranslateAction(const UnicodeString& ASection, TCustomAction* AAction)
{
    const UnicodeString caption = ReadText(ASection, AAction->Name(), u"");
    if (!caption.empty())
        AAction->SetCaption(caption);
    AAction->SetHint(ReadText(ASection, AAction->Name() + u".h", caption));
}

// Items from "i[N]" of the component's own section, the selection kept.
void TranslateComboItems(const UnicodeString& ASection, TDrelvoComboBox* ACombo)
{
    // The full name again: a combo "ButtonList" in section "Main" reads "Main.ButtonList", not
    // "Main.BList".
    const UnicodeString section = ASection + u"." + ACombo->Name();
    const Integer selected = ACombo->ItemIndex();
    TStrings* items = ACombo->Items();
    items->BeginUpdate();
    // An item without a key keeps its present text.
    for (Integer i = 0; i < items->Count(); ++i)
        items->SetStrings(i, ReadText(section, u"i[" + IntToStr(i) + u"]", items->Strings(i)));
    items->EndUpdate();
    ACombo->SetItemIndex(selected);
}

// Column captions from "c[N]" of the component's own section, "None"
// without a key.
void TranslateColumns(const UnicodeString& ASection, TORVOVirtualCustomListView* AList)
{
    const UnicodeString section = ASection + u"." + AList->Name();
    TORVOVirtualListViewColumns* columns = AList->Columns();
    for (Integer i = 0; i < columns->Count(); ++i)
        columns->Items(i)->SetCaption(ReadText(section, u"c[" + IntToStr(i) + u"]", u"None"));
}

} // namespace

const TUnit ORVOLangFileUnit = {"ORVOLangFile", nullptr, FreeLangFile};

// Before the header any line other than "[File]" is refused, an empty one included. Inside it,
// lines are stored until an empty one or one starting with "[" gives false.
bool TORVOLangInfo::ProcessLine(std::u16string_view ALine, TORVOIniFileWSection*& ACurrentSection)
{
    if (ACurrentSection && !ALine.empty() && ALine[0] != u'[') {
        ACurrentSection->Add(UnicodeString(ALine));
        return true;
    }
    if (!ACurrentSection && WideSameText(ALine, u"[File]")) {
        ACurrentSection = AddSection(UnicodeString(HeaderSection));
        return true;
    }
    return false;
}

void TORVOLangInfo::ReadInfo(TORVOLangInfoRecord& AInfo, TIcon* AIcon)
{
    ReadString(HeaderSection, u"Name", AInfo.Name, false, u"");
    ReadString(HeaderSection, u"Author", AInfo.Author, false, u"");
    AInfo.VersionId = ReadInteger(HeaderSection, u"VersionId", false, 0);
    AInfo.IsUnicode = IsUnicode();
    if (!AIcon)
        return;
    TMemoryStream icon;
    if (!ReadStream(HeaderSection, u"Icon", false, &icon) || icon.Size() == 0)
        return;
    // ReadStream leaves the position behind the decoded bytes, so the icon would otherwise be read
    // from the end.
    icon.SetPosition(0);
    try {
        AIcon->LoadFromStream(&icon);
    } catch (const Exception&) {
        // A language without a usable icon is listed without one.
    }
}

TORVOLangFileW* LangFile() { return GLangFile; }

bool SelectLanguage(std::u16string_view AResourceName)
{
    // Asked first, because TResourceStream raises an exception for a missing resource instead of
    // answering false.
    if (!FindResourceData(HInstance, AResourceName, u"DATA"))
        return false;
    TResourceStream data(HInstance, AResourceName, u"DATA");
    auto* language = New<TORVOLangFileW>();
    try {
        language->LoadFromStream(&data);
    } catch (...) {
        Free(language);
        throw;
    }
    // The old language goes only after the new one has loaded, so a failed load leaves it current.
    // The forms are asked last, when the new texts and code page are in place.
    Free(GLangFile);
    GLangFile = language;
    SetDefaultSystemCodePage(Cardinal(language->ReadInteger(HeaderSection, u"ANSICP", false, 0)));
    if (Screen)
        for (Integer i = Screen->CustomFormCount() - 1; i >= 0; --i)
            Screen->CustomForms(i)->Perform(WM_TRANSLATE_FORM, 0, 0);
    return true;
}

UnicodeString GetLangMessage(Integer ANumber) { return ReadText(u"MSG", IntToStr(ANumber), u""); }

// "LabelTitle" becomes "LTitle" and "CheckBox2" becomes "CB2". Case is ignored and one prefix at
// most is replaced.
UnicodeString LangComponentKey(const UnicodeString& AName)
{
    static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 5> Shortenings{{
        {u"Label", u"L"}, {u"Button", u"B"}, {u"CheckBox", u"CB"}, {u"GroupBox", u"GB"}, {u"RadioGroup", u"RG"},
    }};
    for (const auto& [prefix, shortened] : Shortenings)
        if (WideStartsText(AName, prefix))
            return UnicodeString(shortened) + AName.substr(prefix.size());
    return AName;
}

void TranslateComponent(const UnicodeString& ASection, TComponent* AComponent, bool ASkipActionBound)
{
    if (ASkipActionBound && IsActionBound(AComponent))
        return;
    if (auto* action = dynamic_cast<TCustomAction*>(AComponent)) {
        TranslateAction(ASection, action);
        return;
    }
    // A caption of "-" makes a menu item a separator; a new caption would turn it into an ordinary
    // item.
    if (auto* item = dynamic_cast<TMenuItem*>(AComponent); item && item->Caption() == u"-")
        return;
    const UnicodeString key = LangComponentKey(AComponent->Name());
    // Written even when empty, so no hint of the previous language remains; an empty caption
    // leaves the old one.
    SetTextProp(AComponent, u"Hint", ReadText(ASection, key + u".h", u""));
    if (const UnicodeString caption = ReadText(ASection, key, u""); !caption.empty())
        SetTextProp(AComponent, u"Caption", caption);
    if (auto* list = dynamic_cast<TORVOVirtualCustomListView*>(AComponent))
        TranslateColumns(ASection, list);
    if (auto* combo = dynamic_cast<TDrelvoComboBox*>(AComponent))
        TranslateComboItems(ASection, combo);
}

} // namespace v2
