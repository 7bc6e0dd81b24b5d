// Language files, the language-change protocol and the text routines.
#include "NUX/Graphics/NUX.MUI.h"

#include <algorithm>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/CodePages.h"
#include "platform/rtl/NumberText.h"
#include "platform/win/MessageCore.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Window.h"

IMPLEMENT_CLASS(TNUXLocalization)
IMPLEMENT_CLASS(TNUXCodePages)

UnicodeString LangFilesFolder;

namespace {

// Null before first use and again after FinalizeMUI has freed it, which is why ListenerRemove
// tests it.
TNUXLocalization* Localization = nullptr;
TNUXCodePages* CodePages = nullptr;
TNUXLocalizationFormsProc FormsProc;

void InitializeMUI()
{
    LangFilesFolder = WideGetApplicationPath() + u"Langs/";
}

void FinalizeMUI()
{
    FreeAndNil(Localization);
    FreeAndNil(CodePages);
    LangFilesFolder.clear();
}

// HandleAllocated is asked first because reading Handle of a VCL form would create its window. A
// main form that the screen lists as well is added twice and gets the message twice.
void DefaultForms(std::vector<HWND>& AForms)
{
    if (Application)
        if (TForm* main = Application->MainForm(); main && main->HandleAllocated())
            AForms.push_back(main->Handle());
    if (Screen)
        for (Integer i = 0; i < Screen->FormCount(); ++i)
            if (TForm* form = Screen->Forms(i); form->HandleAllocated())
                AForms.push_back(form->Handle());
}

} // namespace

const TUnit NUXMUIUnit = {"NUX.MUI", InitializeMUI, FinalizeMUI};

void SetLocalizationFormsProc(TNUXLocalizationFormsProc AProc)
{
    FormsProc = std::move(AProc);
}

// --- TNUXLocalization ------------------------------------------------------------

TNUXLocalization::TNUXLocalization(UnicodeString AFileName, bool) : TNUXIniFile(std::move(AFileName), false) {}

void TNUXLocalization::LoadFromFile(const UnicodeString& AFileName)
{
    inherited::LoadFromFile(LangFilesFolder + AFileName);
}

void TNUXLocalization::LoadFromStream(TStream* AStream)
{
    // The texts must be loaded before the code page can be read from them, and the code page must
    // be set before the listeners run.
    inherited::LoadFromStream(AStream);
    DefaultCodePage = Cardinal(ReadInteger(u"File", u"ANSICP", 0));
    NotifyLanguageChanged();
}

// Turns each backslash followed by n into CR LF after the inherited read, so the stored value
// keeps its raw form.
bool TNUXLocalization::ReadStringEx(std::u16string_view ASection, std::u16string_view AKey, UnicodeString& AValue)
{
    if (!inherited::ReadStringEx(ASection, AKey, AValue))
        return false;
    if (AValue.find(u"\\n") != UnicodeString::npos)
        AValue = WideReplace(AValue, u"\\n", u"\r\n");
    return true;
}

UnicodeString TNUXLocalization::ShortFileName() const
{
    const UnicodeString& name = FileName();
    size_t p = name.find_last_of(u":\\/");
    return p == UnicodeString::npos ? name : name.substr(p + 1);
}

// Calls AProc for each listener that supports I. A listener may add or remove listeners from
// inside the call, which would invalidate iterators into FListeners, so the walk runs over a copy
// that also keeps removed ones alive until it ends.
template <class I, class F>
void TNUXLocalization::EnumListeners(F&& AProc)
{
    const std::vector<TComPtr<INUXLocalizationListener>> snapshot = FListeners;
    for (const TComPtr<INUXLocalizationListener>& listener : snapshot) {
        auto still = [&](const TComPtr<INUXLocalizationListener>& l) { return l.Get() == listener.Get(); };
        if (std::none_of(FListeners.begin(), FListeners.end(), still))
            continue; // removed during the walk
        TComPtr<I> intf;
        if (Supports(listener.Get(), intf))
            AProc(intf.Get());
    }
}

// The order is fixed: LangInitialize, the merge of English, LangChangedEarly, the window message,
// LangChanged. Cross links have to be expanded in LangInitialize, because after the merge a key
// may exist with its English text and ExpandCrossLinks leaves existing keys alone.
void TNUXLocalization::NotifyLanguageChanged()
{
    EnumListeners<INUXLocalizationListener2>([](INUXLocalizationListener2* l) { l->LangInitialize(); });
    // Cross links resolve against the language's own texts before English
    // fills the remaining gaps.
    const UnicodeString name = ShortFileName();
    // English.lng needs no filling from itself. Russian.lng is left as loaded too, so a key it
    // lacks yields the default its reader passes.
    if (!WideSameText(name, u"English.lng") && !WideSameText(name, u"Russian.lng"))
        Merge(LangFilesFolder + u"English.lng", false);
    EnumListeners<INUXLocalizationListener3>([](INUXLocalizationListener3* l) { l->LangChangedEarly(); });
    // Handles are never reused: a form freed meanwhile is simply not reached.
    std::vector<HWND> forms;
    (FormsProc ? FormsProc : TNUXLocalizationFormsProc(&DefaultForms))(forms);
    for (HWND form : forms)
        SendMessage(form, WM_NUX_LANGCHANGED, 0, 0);
    EnumListeners<INUXLocalizationListener>([](INUXLocalizationListener* l) { l->LangChanged(); });
}

void TNUXLocalization::ExpandCrossLinks(HINSTANCE AInst, std::u16string_view AName, std::u16string_view AType)
{
    TNUXIniFile* links = New<TNUXIniFile>();
    try {
        links->LoadFromResources(AInst, AName, AType);
        ExpandCrossLinks(links);
    } catch (...) {
        Free(links);
        throw;
    }
    Free(links);
}

// Writes the text each reference points to into this object, under the link's own section and key.
// Results are written at once, so a later link can point to a key that an earlier one filled.
void TNUXLocalization::ExpandCrossLinks(TNUXIniFile* ALinks)
{
    for (Integer i = 0; i < ALinks->SectionCount(); ++i) {
        const UnicodeString section = ALinks->Sections(i);
        ALinks->ReadKeys(section, [&](const UnicodeString& key) {
            if (ExistsKey(section, key))
                return;
            const UnicodeString v = ALinks->ReadString(section, key, {});
            // "$section->key" or "$key"; the first character is skipped whatever it is.
            UnicodeString targetSection = section, targetKey;
            // For "$Main->Open" p is 5: the section is the 4 characters from 1, "Main", and the
            // key starts at 7, "Open". A plain "$Open" keeps the section being walked.
            const size_t p = v.find(u"->");
            if (p != UnicodeString::npos) {
                targetSection = p >= 1 ? v.substr(1, p - 1) : UnicodeString();
                targetKey = v.substr(p + 2);
            } else if (!v.empty())
                targetKey = v.substr(1);
            UnicodeString value;
            inherited::ReadStringEx(targetSection, targetKey, value); // raw: "\n" is expanded on reading
            WriteString(section, key, value);
        });
    }
}

// Registers with the shared instance, so a listener stays when another language is loaded into it.
// Duplicates are not filtered: one added twice is called twice and has to be removed twice.
void TNUXLocalization::ListenerAdd(INUXLocalizationListener* AListener)
{
    CurrentLocalization()->FListeners.push_back(TComPtr<INUXLocalizationListener>(AListener));
}

void TNUXLocalization::ListenerRemove(INUXLocalizationListener* AListener)
{
    // Creating an instance just to remove from it would bring one back after FinalizeMUI, with
    // nothing left to free it.
    if (!Localization)
        return;
    auto& list = Localization->FListeners;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& l) { return l.Get() == AListener; });
    if (it != list.end())
        list.erase(it);
}

// --- Free routines ---------------------------------------------------------------

TNUXLocalization* CurrentLocalization()
{
    if (!Localization)
        Localization = New<TNUXLocalization>();
    return Localization;
}

UnicodeString ReadLocalizedString(std::u16string_view ASection, std::u16string_view AKey, const UnicodeString& ADefault)
{
    return CurrentLocalization()->ReadString(ASection, AKey, ADefault);
}

UnicodeString ReadLocalizedMessage(Integer AIndex)
{
    return ReadLocalizedString(u"MSG", IntToStr(AIndex), {});
}

UnicodeString ReadLocalizedMessagePart(Integer AIndex, Integer APart)
{
    return ExtractTextVariant(ReadLocalizedMessage(AIndex), APart);
}

// Scans AText once from left to right, copying the plain text between references. Inserted text is
// not scanned again, so a translation that contains "@Lng:" cannot expand endlessly. A reference
// without a closing ";" ends the loop and stays as written.
UnicodeString ExpandLocalizationReferences(const UnicodeString& AText, std::u16string_view ADefaultSection)
{
    static constexpr std::u16string_view tag = u"@Lng:";
    if (AText.find(tag) == UnicodeString::npos)
        return AText;
    UnicodeString result;
    result.reserve(AText.size());
    size_t offset = 0;
    for (;;) {
        const size_t a = AText.find(tag, offset);
        if (a == UnicodeString::npos)
            break;
        // In "Hi @Lng:MSG\5;!" a is 3 and b is 13, so ref is the 5 characters from 8, "MSG\5", and
        // the scan goes on at 14 with "!".
        const size_t b = AText.find(u';', a + tag.size());
        if (b == UnicodeString::npos)
            break;
        result.append(AText, offset, a - offset);
        const std::u16string_view ref = std::u16string_view(AText).substr(a + tag.size(), b - a - tag.size());
        const size_t c = ref.find(u'\\');
        if (c != std::u16string_view::npos)
            result += ReadLocalizedString(ref.substr(0, c), ref.substr(c + 1), {});
        else
            result += ReadLocalizedString(ADefaultSection, ref, {});
        offset = b + 1;
    }
    result.append(AText, offset);
    return result;
}

namespace {

bool IsStringProperty(const TPropInfo* AProp)
{
    return AProp && AProp->PropType && detail::KindGroup(AProp->PropType->Kind) == detail::TKindGroup::String;
}

// Sets one component's texts from the keys Name and Name.h, then does the same for the components
// it owns. They share ASection, so names are looked up flat and not as a path.
void ApplyTexts(const UnicodeString& ASection, TComponent* AComponent, TNUXLocalization* ALocalization)
{
    const UnicodeString& name = AComponent->Name();
    const TPropInfo* action = GetPropInfo(AComponent, u"Action");
    // A control with an action assigned takes its caption and hint from that action; writing them
    // here would override the action's texts.
    const bool linked = action && action->PropType && detail::KindGroup(action->PropType->Kind) == detail::TKindGroup::Object &&
                        GetObjectProp(AComponent, action) != nullptr;
    // IsLine marks a menu separator, which VCL recognizes by the caption "-"; a new caption would
    // turn it into an ordinary item.
    auto* menuItem = dynamic_cast<TMenuItem*>(AComponent);
    if (auto* act = dynamic_cast<TAction*>(AComponent)) {
        // Through the action's setters, so that its clients follow.
        UnicodeString text;
        // A missing caption clears the action's caption, while a missing or empty hint leaves the
        // old hint. Components in the branch below keep their text when the key is missing.
        act->SetCaption(ALocalization->ReadStringEx(ASection, name, text) ? text : UnicodeString());
        UnicodeString hint;
        if (ALocalization->ReadStringEx(ASection, name + u".h", hint) && !hint.empty())
            act->SetHint(hint);
    } else if (!linked && !(menuItem && menuItem->IsLine())) {
        UnicodeString text;
        const TPropInfo* caption = GetPropInfo(AComponent, u"Caption");
        if (IsStringProperty(caption) && ALocalization->ReadStringEx(ASection, name, text))
            SetStrProp(AComponent, caption, text);
        const TPropInfo* hint = GetPropInfo(AComponent, u"Hint");
        if (IsStringProperty(hint) && ALocalization->ReadStringEx(ASection, name + u".h", text))
            SetStrProp(AComponent, hint, text);
    }
    TComPtr<INUXLocalizableComponent> self;
    // Such a component translates itself from a section of its own, "Section.Name", and the
    // components it owns are left to it.
    if (Supports(static_cast<TObject*>(AComponent), self)) {
        self->Localize(ASection + u"." + name);
        return;
    }
    for (Integer i = 0; i < AComponent->ComponentCount(); ++i)
        ApplyTexts(ASection, AComponent->Components(i), ALocalization);
}

} // namespace

void ApplyLocalizationToComponent(const UnicodeString& ASection, TComponent* AComponent)
{
    // With no section loaded nothing is touched; otherwise ApplyTexts would clear the caption of
    // every action it meets.
    TNUXLocalization* localization = CurrentLocalization();
    if (AComponent && localization->SectionCount() > 0)
        ApplyTexts(ASection, AComponent, localization);
}

// The current text of a line is its default, so a line without its key, "i[0]" for the first,
// stays as it is. EndUpdate must run on both paths to balance BeginUpdate.
void LocalizeStrings(std::u16string_view ASection, TStrings* AStrings)
{
    AStrings->BeginUpdate();
    try {
        for (Integer i = 0; i < AStrings->Count(); ++i)
            AStrings->SetStrings(i, ReadLocalizedString(ASection, u"i[" + IntToStr(i) + u"]", AStrings->Strings(i)));
    } catch (...) {
        AStrings->EndUpdate();
        throw;
    }
    AStrings->EndUpdate();
}

// Climbs the owners until one names its section itself or the chain ends, then appends the names
// on the way back. A root giving "Main", its "Panel" and that panel's "Button" make
// "Main.Panel.Button". Unnamed components add nothing, not even a dot.
UnicodeString GetComponentLanguageSection(TComponent* AComponent)
{
    if (!AComponent)
        return {};
    TComPtr<INUXLocalizableComponentRoot> root;
    if (Supports(static_cast<TObject*>(AComponent), root)) {
        UnicodeString section;
        root->GetLangSection(section);
        return section;
    }
    UnicodeString result = GetComponentLanguageSection(AComponent->Owner());
    if (!AComponent->Name().empty()) {
        if (!result.empty())
            result += u".";
        result += AComponent->Name();
    }
    return result;
}

// AList is not cleared first; entries it already holds are sorted together with the new ones.
void EnumLanguageFiles(TNUXStringList* AList)
{
    WideEnumFiles(LangFilesFolder, u"*.lng;", false, TNUXFindFileObjects{ffoFile},
                  [AList](TNUXFindFileInfo* info) { AList->Add(info->FileName()); });
    AList->SortLogical();
}

bool ReadLanguageFileHeader(TNUXIniFile* AIniFile, TNUXLocalizationInfo& AInfo, TIcon* AIcon)
{
    AInfo.Author = AIniFile->ReadString(u"File", u"Author", {});
    AInfo.LangID = AIniFile->ReadInteger(u"File", u"LangId", 0);
    AInfo.Name = AIniFile->ReadString(u"File", u"Name", {});
    AInfo.VersionID = AIniFile->ReadInteger(u"File", u"VersionId", 0);
    if (AIcon) {
        if (!AIniFile->ReadObject(u"File", u"Icon", [AIcon](TStream* stream) { AIcon->LoadFromStream(stream); }))
            AIcon->SetHandle(0);
    }
    return true;
}

bool ReadLanguageFileHeaderFromFile(const UnicodeString& AFileName, TNUXLocalizationInfo& AInfo, TIcon* AIcon)
{
    // A plain TNUXIniFile and not a TNUXLocalization, because loading the latter would announce a
    // language change to the whole program.
    TNUXIniFile* file = New<TNUXIniFile>(AFileName, false);
    try {
        ReadLanguageFileHeader(file, AInfo, AIcon);
    } catch (...) {
        Free(file);
        throw;
    }
    Free(file);
    return true;
}

// --- Code pages ------------------------------------------------------------------

TNUXCodePages::TNUXCodePages()
{
    // Page 0 and pages for which no name can be had are left out.
    for (Cardinal id : EnumSystemCodePages()) {
        UnicodeString name;
        if (id > 0 && GetCodePageName(id, name))
            FList.push_back({std::move(name), id});
    }
    std::sort(FList.begin(), FList.end(),
              [](const TItem& a, const TItem& b) { return WideCompareLogical(a.Name, b.Name, true) < 0; });
}

Integer TNUXCodePages::IndexOf(Cardinal ACodePageID) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].ID == ACodePageID)
            return Integer(i);
    return -1;
}

TNUXCodePages* CurrentCodePages()
{
    if (!CodePages)
        CodePages = New<TNUXCodePages>();
    return CodePages;
}
