// Language files, the language-change announcement and the text routines.
#include "version3/NUX/NUX.MUI.h"

#include <algorithm>

#include "platform/classes/TypeInfo.h"
#include "platform/os/CodePages.h"
#include "platform/os/Locale.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/MessageCore.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StreamUtils.h"

namespace v3 {

// Keeps one language store for the whole program and hands out its texts. CurrentLocalization
// creates the store empty on first use, and FinalizeMUI frees it. Loading a file decodes it, sets
// DefaultCodePage and announces the change to listeners and forms, which then fetch their texts
// through the routines further down. Those routines go through the virtual ReadStringEx, so line
// breaks are expanded in one place. The component walk uses the Localization pointer directly and
// relies on ApplyLocalizationToComponent having created the store first.
IMPLEMENT_CLASS(TNUXLocalization)

UnicodeString LangFilesFolder;

namespace {

TNUXLocalization* Localization = nullptr;

void InitializeMUI()
{
    // The closing slash is needed because LoadFromFile joins folder and file name without adding a
    // separator.
    LangFilesFolder = WideGetApplicationPath() + u"Langs/";
}

void FinalizeMUI()
{
    // From here on ListenerRemove finds no store and returns, whereas ListenerAdd or a text read
    // would create a new one.
    FreeAndNil(Localization);
    LangFilesFolder.clear();
}

// The main form, then every form of the screen (the main form again among
// them). Handles are never reused, so a form freed while an earlier one
// answers is not reached.
std::vector<HWND> LanguageChangeTargets()
{
    std::vector<HWND> forms;
    if (Application)
        if (TForm* main = Application->MainForm())
            forms.push_back(main->Handle());
    if (Screen)
        for (Integer i = 0; i < Screen->FormCount(); ++i)
            forms.push_back(Screen->Forms(i)->Handle());
    return forms;
}

} // namespace

const TUnit NUXMUIUnit{"v3.NUX.MUI", &InitializeMUI, &FinalizeMUI};

// --- TNUXLocalization ---------------------------------------------------------------------------

TNUXLocalization::TNUXLocalization(const UnicodeString& AFileName, bool) : TNUXIniFile(AFileName, false) {}

void TNUXLocalization::LoadFromFile(const UnicodeString& AFileName)
{
    inherited::LoadFromFile(LangFilesFolder + AFileName);
}

void TNUXLocalization::LoadFromStream(TStream* AStream)
{
    const Int64 start = AStream->Position();
    inherited::LoadFromStream(AStream);
    // Section and key are plain ASCII, so they are found even when the first decoding used the
    // wrong ANSI page.
    const Integer page = ReadInteger(u"File", u"ANSICP", 0);
    // The store reads text without a signature in the system's page; the
    // language file names the page it was written in.
    if (Encoding == teAnsi && page > 0 && IsValidCodePage(Cardinal(page))) {
        // Second decoding, from the same bytes: back to where the text began, since the first pass
        // has read to the end.
        AStream->SetPosition(start);
        AnsiString bytes(size_t(AStream->Size() - start), '\0');
        StreamReadBuffer(AStream, bytes.data(), Int64(bytes.size()));
        const UnicodeString text = AnsiToUnicode(bytes, Cardinal(page));
        // Without this the lines of the first decoding would stay in the store beside the new
        // ones.
        Clear();
        ParseText(text.data(), Integer(text.size()));
    }
    // Must precede the announcement, so that listeners and forms already work with the new page.
    // Without an ANSICP key this is 0, the Windows number for the system's ANSI page.
    DefaultCodePage = Cardinal(page);
    NotifyLanguageChanged();
}

bool TNUXLocalization::ReadStringEx(std::u16string_view ASection, std::u16string_view AKey, UnicodeString& AValue)
{
    if (!inherited::ReadStringEx(ASection, AKey, AValue))
        return false;
    // The search is for two characters, a backslash and an n. A stored a\nb (four characters)
    // comes back as a, CR, LF, b.
    if (AValue.find(u"\\n") != UnicodeString::npos)
        AValue = StringReplace(AValue, u"\\n", u"\r\n", TReplaceFlags{rfReplaceAll});
    return true;
}

UnicodeString TNUXLocalization::GetShortFileName() const
{
    return WideExtractFileName(FileName());
}

// Over a snapshot of counted references: a listener removed while an earlier
// one answers is not called any more, and none is freed under the walk.
template <class F>
void TNUXLocalization::ForEachListener(F&& AProc)
{
    const std::vector<TComPtr<INUXLocalizationListener>> snapshot = FListeners;
    for (const TComPtr<INUXLocalizationListener>& listener : snapshot)
        if (std::any_of(FListeners.begin(), FListeners.end(),
                        [&](const auto& AListed) { return AListed.Get() == listener.Get(); }))
            AProc(listener.Get());
}

// The order is the contract: SendMessage returns only after a form has handled the message, so
// LangChanged finds the forms done. Each of the two listener passes takes its own snapshot, so a
// listener added during LangInitialize still gets LangChanged.
void TNUXLocalization::NotifyLanguageChanged()
{
    ForEachListener([](INUXLocalizationListener* AListener) { AListener->LangInitialize(); });
    for (HWND form : LanguageChangeTargets())
        SendMessage(form, WM_NUX_LANGCHANGED, 0, 0);
    ForEachListener([](INUXLocalizationListener* AListener) { AListener->LangChanged(); });
}

void TNUXLocalization::ListenerAdd(INUXLocalizationListener* AListener)
{
    // Holds a counted reference until removal. A listener added twice is called twice.
    CurrentLocalization()->FListeners.emplace_back(AListener);
}

void TNUXLocalization::ListenerRemove(INUXLocalizationListener* AListener)
{
    // Checked directly instead of through CurrentLocalization, which would create a store just to
    // remove nothing.
    if (!Localization)
        return;
    auto& list = Localization->FListeners;
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& l) { return l.Get() == AListener; });
    // Drops one entry only, so each ListenerAdd needs its own ListenerRemove.
    if (it != list.end())
        list.erase(it);
}

// --- Module routines ----------------------------------------------------------------------------

TNUXLocalization* CurrentLocalization()
{
    if (!Localization)
        Localization = New<TNUXLocalization>();
    return Localization;
}

Integer DefaultLangId()
{
    // The low ten bits drop the sublanguage: 0x0409 (US English) and 0x0809 (British English) both
    // give 9.
    return GetUserDefaultUILanguage() & 0x3FF;
}

void EnumLanguageFiles(TNUXStringList* AList)
{
    WideEnumFiles(LangFilesFolder, u"*.lng;", NUXFindFiles, [AList](const UnicodeString& AName) { AList->Add(AName); });
    AList->SortLogical();
}

UnicodeString ReadLocalizedString(std::u16string_view ASection, std::u16string_view AKey,
                                  const UnicodeString& ADefault)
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

UnicodeString ReadActionTextEx(std::u16string_view AName, std::u16string_view ASuffix)
{
    return ReadLocalizedString(u"Actions", UnicodeString(AName) + u"." + UnicodeString(ASuffix), {});
}

bool ReadLanguageFileHeader(TNUXIniFile* AIni, TNUXLanguageFileHeader& AHeader, TIcon* AIcon)
{
    AHeader.Author = AIni->ReadString(u"File", u"Author", {});
    AHeader.LangId = AIni->ReadInteger(u"File", u"LangId", 0);
    AHeader.Name = AIni->ReadString(u"File", u"Name", {});
    AHeader.VersionId = AIni->ReadInteger(u"File", u"VersionId", 0);
    if (AIcon && !AIni->ReadObject(u"File", u"Icon", [AIcon](TStream* AStream) { AIcon->LoadFromStream(AStream); }))
        AIcon->SetHandle(0);
    // Missing keys just leave empty texts and zero numbers.
    return true;
}

bool ReadLanguageFileHeaderFromFile(const UnicodeString& AFileName, TNUXLanguageFileHeader& AHeader, TIcon* AIcon)
{
    // A plain store, not TNUXLocalization: peeking at a header must not change DefaultCodePage or
    // announce a language. AFileName is therefore used as given, without LangFilesFolder in front.
    const std::unique_ptr<TNUXIniFile> ini{New<TNUXIniFile>(AFileName, false)};
    return ReadLanguageFileHeader(ini.get(), AHeader, AIcon);
}

namespace {

bool IsStringProperty(const TPropInfo* AProp)
{
    return AProp && AProp->PropType && detail::KindGroup(AProp->PropType->Kind) == detail::TKindGroup::String;
}

bool HasAssignedAction(TComponent* AComponent)
{
    const TPropInfo* action = GetPropInfo(AComponent, u"Action");
    // The kind is tested before GetObjectProp, so a property that merely happens to be called
    // Action is not read as an object.
    return action && action->PropType && detail::KindGroup(action->PropType->Kind) == detail::TKindGroup::Object &&
           dynamic_cast<TBasicAction*>(GetObjectProp(AComponent, action)) != nullptr;
}

void SetTextProperty(TComponent* AComponent, std::u16string_view AProperty, std::u16string_view ASection,
                     const UnicodeString& AKey)
{
    UnicodeString text;
    const TPropInfo* prop = GetPropInfo(AComponent, AProperty);
    // A missing key leaves the property's present text alone.
    if (IsStringProperty(prop) && Localization->ReadStringEx(ASection, AKey, text))
        SetStrProp(AComponent, prop, text);
}

void ApplyTexts(const UnicodeString& ASection, TComponent* AComponent)
{
    const UnicodeString& name = AComponent->Name();
    if (auto* action = dynamic_cast<TCustomAction*>(AComponent)) {
        UnicodeString text;
        // Unlike other components, an action without a key loses its caption; its hint stays.
        action->SetCaption(Localization->ReadStringEx(ASection, name, text) ? text : UnicodeString());
        if (Localization->ReadStringEx(ASection, name + u".h", text))
            action->SetHint(text);
    } else if (auto* item = dynamic_cast<TMenuItem*>(AComponent); !(item && item->IsLine()) &&
                                                                  !HasAssignedAction(AComponent)) {
        // Skipped for separator items, whose caption "-" is what makes them lines, and for
        // components with an action, which supplies their caption and hint.
        SetTextProperty(AComponent, u"Caption", ASection, name);
        SetTextProperty(AComponent, u"Hint", ASection, name + u".h");
    }
    TComPtr<INUXLocalizableComponent> self;
    if (Supports(static_cast<TObject*>(AComponent), self)) {
        // Such a component gets a section of its own, for example "Main.Panel" for Panel under
        // "Main", and looks after its children itself, so the walk stops here.
        self->Localize(ASection + u"." + name);
        return;
    }
    // Children at any depth share the parent's section, so equal names get equal texts.
    for (Integer i = 0; i < AComponent->ComponentCount(); ++i)
        ApplyTexts(ASection, AComponent->Components(i));
}

} // namespace

void ApplyLocalizationToComponent(const UnicodeString& ASection, TComponent* AComponent)
{
    // With an empty store the walk would blank the caption of every action, so it is not started.
    if (AComponent && CurrentLocalization()->GetSectionCount() > 0)
        ApplyTexts(ASection, AComponent);
}

void LocalizeStrings(std::u16string_view ASection, TStrings* AStrings)
{
    AStrings->BeginUpdate();
    try {
        const Integer count = AStrings->Count();
        // Keys count from zero: i[0], i[1] and so on.
        for (Integer i = 0; i < count; ++i)
            AStrings->SetStrings(i, ReadLocalizedString(ASection, u"i[" + IntToStr(i) + u"]", AStrings->Strings(i)));
    } catch (...) {
        // EndUpdate must match BeginUpdate on this path too, or the list would stay in its
        // updating state.
        AStrings->EndUpdate();
        throw;
    }
    AStrings->EndUpdate();
}

} // namespace v3
