/*
 * Builds every form the editor localizes, reads the texts it shows and writes the English and
 * Russian language files. CollectFormTexts decides which texts belong to a language by showing the
 * form once with markers in place of words and keeping the keys whose marker comes back. The
 * Russian file is then made from the finished English one by looking up each English text in a
 * table. Two pieces of state are shared: GData, set only while a form is being handled, and the
 * current localization, which is filled for one form and cleared again. StartV3LanguageFileUnits
 * must run before any form is made.
 */
#include "tools/v3-language-files/V3LanguageFiles.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/classes/Strings.h"
#include "platform/classes/TypeInfo.h"
#include "platform/dock/DockBars.h"
#include "platform/dock/DockControls.h"
#include "platform/os/Files.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Bridge/Bridge.Options.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.Editors.DropDown.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/SkinEditor/ORVOOptionsDialog.h"
#include "version3/SkinEditor/ORVOOptionsFrameLang.h"
#include "version3/SkinEditor/ORVOSE.About.h"
#include "version3/SkinEditor/ORVOSE.BindingLinkEditor.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.AddProvider.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.h"
#include "version3/SkinEditor/ORVOSE.CustomProvidersEditor.h"
#include "version3/SkinEditor/ORVOSE.FontEditor.h"
#include "version3/SkinEditor/ORVOSE.FormsEditor.h"
#include "version3/SkinEditor/ORVOSE.MainForm.h"
#include "version3/SkinEditor/ORVOSE.NewProjectDialog.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.Options.Editor.h"
#include "version3/SkinEditor/ORVOSE.Options.Skin.h"
#include "version3/SkinEditor/ORVOSE.PlaceEditors.h"
#include "version3/SkinEditor/ORVOSE.Program.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.MenuImages.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEditor/ORVOSE.TextureEditor.h"

namespace v3 {

namespace {

using TFormMaker = std::function<TCustomForm*()>;

// A form and the components whose texts are the program's data (versions,
// addresses), not words of a language.
struct TLocalizedForm {
    // Makes a fresh form without an owner; whoever calls it has to free the form.
    TFormMaker Make;
    // Holds component names, not texts. The walk skips the caption and hint of a component listed
    // here.
    std::set<UnicodeString> Data;
};

template <class T>
TLocalizedForm Form(std::set<UnicodeString> AData = {})
{
    return {[] { return static_cast<TCustomForm*>(New<T>(nullptr)); }, std::move(AData)};
}

// The main window of a user who chose a language before, built where no
// language file is found: no first-run dialog, only its designed texts.
TCustomForm* MakeMainForm()
{
    // Needs the configuration already started, because the setting is written to its file before
    // the constructor runs.
    CoreConfigFile()->WriteString(TORVOSEMainForm::SConfigSection, u"Language", u"English.lng");
    // The folder is a global that later code reads too, so it is put back both after success and
    // when the constructor throws.
    const UnicodeString languages = LangFilesFolder;
    LangFilesFolder = ExtractFilePath(CoreConfigFile()->FileName()) + u"NoLanguages/";
    TCustomForm* form = nullptr;
    try {
        form = New<TORVOSEMainForm>(nullptr);
    } catch (...) {
        LangFilesFolder = languages;
        throw;
    }
    LangFilesFolder = languages;
    return form;
}

// Every form the program localizes, one line each, in the order of the
// file's sections.
const std::vector<TLocalizedForm>& ORVO3SEForms()
{
    // The list holds only makers and is built once. No form exists until an entry's Make is
    // called, and the entries stay put, so GData may point into them.
    static const std::vector<TLocalizedForm> forms = {
        Form<TORVOSENewProjectDialog>(),
        Form<TORVOSEAbout>({u"lbVersion", u"lbMaker", u"lbSupport", u"lbWeb", u"lbCredit"}),
        Form<TORVOSEFormsEditorDialog>(),
        Form<TORVOSENamePropertyEditor>(),
        Form<TORVOSEPlacementPropertyEditor>(),
        {[] { return static_cast<TCustomForm*>(New<TORVORectPropertyEditor>(nullptr, false)); }, {}},
        Form<TORVOSEGuidelineEditorDialog>(),
        Form<TORVOSEPropertyEditorMenuImagesForm>(),
        Form<TORVOFontPropertyEditor>(),
        Form<TORVOSESkinImagePropertyEditor>(),
        Form<TORVOSEPlaceInfoPropertyEditor>(),
        Form<TORVOSEParentPropertyEditor>(),
        Form<TORVOSEBindingLinkEditorForm>(),
        {MakeMainForm, {}},
        Form<TORVOOptionsForm>(),
        Form<TORVOOptionsFrameLang>(),
        Form<TORVOSESkinEditorOptions>(),
        Form<TORVOSEOptionsEditingFrame>(),
        Form<TORVOSESkinInfoForm>(),
        Form<TORVOSESkinFontsForm>(),
        Form<TORVOSESkinHintsForm>(),
        Form<TORVOSESkinTray>(),
        Form<TORVOSESkinBlurBehind>(),
        Form<TORVOSEBindingPropertyEditor>(),
        Form<TORVOSEBindingPropertyEditorAdd>(),
        Form<TORVOSECustomProvidersEditorDialog>(),
    };
    return forms;
}

// The data components of the form being walked.
const std::set<UnicodeString>* GData = nullptr;

// Numbers, dashes and blanks are no words of a language.
bool HasLetter(const UnicodeString& AText)
{
    // Counts basic Latin letters and everything from 0xC0 up, which takes in accented Latin and
    // Cyrillic. A text such as "12 - 34" has none and is left out of the file.
    for (char16_t c : AText)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0xC0)
            return true;
    return false;
}

// A language file writes a line break as backslash and "n". A text that
// repeats its component's name is a placeholder that code fills.
void WriteText(TNUXIniFile* ATarget, const UnicodeString& ASection, const UnicodeString& AKey, UnicodeString AText)
{
    if (!HasLetter(AText) || AText == AKey)
        return;
    // The pair is replaced before the single line feed; the other way round, each Windows line
    // break would leave a stray carriage return in the file.
    AText = StringReplace(AText, u"\r\n", u"\\n", {rfReplaceAll});
    ATarget->WriteString(ASection, AKey, StringReplace(AText, u"\n", u"\\n", {rfReplaceAll}));
}

UnicodeString StringProperty(TComponent* AComponent, const char16_t* AName)
{
    // Reads through the published type information, so it works for any component class. A missing
    // property, or one that is not a string, gives an empty text, which WriteText then drops.
    const TPropInfo* prop = GetPropInfo(AComponent, AName);
    if (!prop || !prop->PropType || detail::KindGroup(prop->PropType->Kind) != detail::TKindGroup::String)
        return {};
    return GetStrProp(AComponent, prop);
}

bool LinkedToAction(TComponent* AComponent)
{
    // A component tied to an action shows the action's texts, and the action is collected under
    // its own name, so the caller skips the component. An Action property that is empty does not
    // count as linked.
    const TPropInfo* action = GetPropInfo(AComponent, u"Action");
    return action && action->PropType && detail::KindGroup(action->PropType->Kind) == detail::TKindGroup::Object &&
           dynamic_cast<TBasicAction*>(GetObjectProp(AComponent, action)) != nullptr;
}

// What a control that localizes itself reads from its own section.
void CollectOwnTexts(const UnicodeString& ASection, TComponent* AComponent, TNUXIniFile* ATarget)
{
    // Entries are keyed by position from zero, c[0] for the first column and i[0] for the first
    // combo item, so reordering them in the designer changes which text a key stands for.
    if (auto* list = dynamic_cast<TNUXCustomListView*>(AComponent))
        for (Integer i = 0; i < list->Columns()->Count(); ++i)
            WriteText(ATarget, ASection, u"c[" + IntToStr(i) + u"]", list->Columns()->Items(i)->Caption());
    if (auto* combo = dynamic_cast<TNUXComboBox*>(AComponent))
        for (Integer i = 0; i < combo->Items()->Count(); ++i)
            WriteText(ATarget, ASection, u"i[" + IntToStr(i) + u"]", combo->Items()->Strings(i));
}

// The walk of ApplyLocalizationToComponent, reading where it writes.
void CollectComponentTexts(const UnicodeString& ASection, TComponent* AComponent, TNUXIniFile* ATarget)
{
    // All components below a form write into the same section, told apart by name alone, except
    // for controls that localize themselves.
    const UnicodeString& name = AComponent->Name();
    auto* menuItem = dynamic_cast<TMenuItem*>(AComponent);
    // The main window reads its menu bar's entries under their menus' names
    // and its panels' captions under the panels' names.
    if (auto* bar = dynamic_cast<TDockMenuBar*>(AComponent))
        for (Integer i = 0; i < bar->MenuCount(); ++i)
            WriteText(ATarget, ASection, bar->Menus(i)->Name(), bar->MenuCaption(i));
    if (auto* panel = dynamic_cast<TDockPanel*>(AComponent); panel && !name.empty())
        WriteText(ATarget, ASection, name, panel->Caption());
    // Skipping a component here drops only its own caption and hint; the components it owns are
    // still visited further down.
    if (name.empty() || (GData && GData->count(name))) {
        // Keyed by nothing, or no language's.
    } else if (auto* action = dynamic_cast<TCustomAction*>(AComponent)) {
        // An action's texts come from its own accessors. The hint's key is the name with ".h"
        // added, as for other components.
        WriteText(ATarget, ASection, name, action->Caption());
        WriteText(ATarget, ASection, name + u".h", action->Hint());
    } else if (!LinkedToAction(AComponent) && !(menuItem && menuItem->IsLine())) {
        WriteText(ATarget, ASection, name, StringProperty(AComponent, u"Caption"));
        WriteText(ATarget, ASection, name + u".h", StringProperty(AComponent, u"Hint"));
    }
    TComPtr<INUXLocalizableComponent> self;
    if (Supports(static_cast<TObject*>(AComponent), self)) {
        // An unnamed control's section would be every unnamed one's.
        if (!name.empty())
            CollectOwnTexts(ASection + u"." + name, AComponent, ATarget);
        // The language's walk does not go below such a control, so what it owns is not collected
        // here; CollectUnreachedTexts lists those texts instead.
        return;
    }
    for (Integer i = 0; i < AComponent->ComponentCount(); ++i)
        CollectComponentTexts(ASection, AComponent->Components(i), ATarget);
}

// Below a control that localizes itself the language's walk stops: a named
// text there stays as designed in every language.
void CollectUnreachedTexts(TComponent* AComponent, bool AReached, std::vector<UnicodeString>& ATexts)
{
    const UnicodeString& name = AComponent->Name();
    if (!AReached && !name.empty() && !(GData && GData->count(name)))
        for (const char16_t* property : {u"Caption", u"Hint"})
            if (const UnicodeString text = StringProperty(AComponent, property); HasLetter(text) && text != name)
                ATexts.push_back(name + u"." + property + u" \"" + text + u"\"");
    TComPtr<INUXLocalizableComponent> self;
    // The control that localizes itself still counts as reached; only what it owns does not. Once
    // false, the flag stays false all the way down.
    const bool reached = AReached && !Supports(static_cast<TObject*>(AComponent), self);
    for (Integer i = 0; i < AComponent->ComponentCount(); ++i)
        CollectUnreachedTexts(AComponent->Components(i), reached, ATexts);
}

UnicodeString LanguageSection(TCustomForm* AForm)
{
    TComPtr<INUXLocalizableComponentRoot> root;
    // A form without a section of its own would have nowhere to store its texts, so this stops the
    // run instead of leaving the form out silently.
    if (!Supports(static_cast<TObject*>(AForm), root))
        throw Exception(u"The form " + UnicodeString(AForm->ClassName()) + u" does not localize itself");
    return root->GetLangSection();
}

// Put in front of section and key, so each shown marker names exactly one entry and cannot be
// taken for a designed text.
const UnicodeString SMarker = u"#language#";

template <class F>
void ForEachKey(TNUXIniFile* AFile, F&& AProc)
{
    for (Integer s = 0; s < AFile->GetSectionCount(); ++s) {
        const UnicodeString section = AFile->GetName(s);
        TStringList keys;
        // The keys of a section are copied into a list before AProc sees the first one.
        AFile->ReadKeys(section, &keys);
        for (Integer k = 0; k < keys.Count(); ++k)
            AProc(section, keys.Strings(k));
    }
}

// The form relocalized from ATexts, each key under its own text or, with
// AMarkers, under a marker naming it.
void ShowAsLanguage(TCustomForm* AForm, TNUXIniFile* ATexts, bool AMarkers)
{
    // This is the program's one current language, not a copy. It is emptied first so that only
    // this form's texts can be found in it.
    TNUXLocalization* language = CurrentLocalization();
    language->Clear();
    ForEachKey(ATexts, [&](const UnicodeString& ASection, const UnicodeString& AKey) {
        language->WriteString(ASection, AKey,
                              AMarkers ? SMarker + ASection + u"/" + AKey : ATexts->ReadString(ASection, AKey, {}));
    });
    AForm->Perform(WM_NUX_LANGCHANGED, 0, 0);
    // Perform delivers the message directly and returns once the form has handled it, so the texts
    // are no longer needed and must not leak into the next form.
    language->Clear();
}

std::unique_ptr<TNUXIniFile> LoadSource(const UnicodeString& AFileName)
{
    std::unique_ptr<TNUXIniFile> file{New<TNUXIniFile>(AFileName, false)};
    if (!file->ExistsSection(u"File"))
        throw Exception(u"The language source \"" + AFileName + u"\" has no [File] header");
    return file;
}

// "English<Tab>translation" lines; blank lines and "#" comments aside.
std::map<UnicodeString, UnicodeString> LoadTranslations(const UnicodeString& AFileName)
{
    TNUXStringList lines;
    if (!lines.LoadFromFile(AFileName, teUTF8))
        throw Exception(u"Cannot read the translation table \"" + AFileName + u"\"");
    std::map<UnicodeString, UnicodeString> table;
    for (Integer i = 0; i < lines.Count(); ++i) {
        const UnicodeString line = lines.GetString(i);
        if (line.empty() || line[0] == u'#')
            continue;
        // The first tab splits the line, and any later tab belongs to the translation. A line
        // without a tab, or with nothing on either side of it, is an error.
        const size_t tab = line.find(u'\t');
        if (tab == UnicodeString::npos || tab == 0 || tab + 1 == line.size())
            throw Exception(AFileName + u", line " + IntToStr(i + 1) + u": not \"English<Tab>translation\"");
        // Emplace does not replace an existing entry, so a repeated English text is reported with
        // its line number instead of one translation quietly winning.
        if (!table.emplace(line.substr(0, tab), line.substr(tab + 1)).second)
            throw Exception(AFileName + u", line " + IntToStr(i + 1) + u": \"" + line.substr(0, tab) +
                            u"\" is translated twice");
    }
    return table;
}

void SaveUtf8(TNUXIniFile* AFile, const UnicodeString& AFileName)
{
    // Turns the failure result into an exception, so that the run cannot end as a success with a
    // file missing.
    if (!AFile->SaveToFile(AFileName, teUTF8))
        throw Exception(u"Cannot write \"" + AFileName + u"\"");
}

} // namespace

void StartV3LanguageFileUnits(const TUnit& AProfileUnit)
{
    // The order matters: the bridge and program units, with the given profile among them, are up
    // before the dialogs' units that build on them.
    StartBridgeUnits();
    StartORVO3SEProgramUnits(AProfileUnit);
    // The options dialog with its registry of pages, and the bindings editor.
    StartUnits({&ORVOOptionsDialogFramesUnit, &ORVOOptionsDialogUnit, &ORVOSEBindingsEditorUnit});
}

void ForEachORVO3SEForm(const std::function<void(TCustomForm*)>& AProc)
{
    for (const TLocalizedForm& entry : ORVO3SEForms()) {
        // Each form is freed before the next one is made, also when AProc throws, so AProc must
        // not keep the pointer.
        std::unique_ptr<TCustomForm, void (*)(TCustomForm*)> form{entry.Make(), [](TCustomForm* AForm) { Free(AForm); }};
        // Valid only during the callback. Both ways out reset it, so a walk started outside this
        // loop skips no components by name.
        GData = &entry.Data;
        try {
            AProc(form.get());
        } catch (...) {
            GData = nullptr;
            throw;
        }
        GData = nullptr;
    }
}

void CollectShownTexts(TCustomForm* AForm, TNUXIniFile* ATarget)
{
    const UnicodeString section = LanguageSection(AForm);
    // The form's own caption is stored under the fixed key "Caption", because the walk covers only
    // the components the form owns.
    WriteText(ATarget, section, u"Caption", AForm->Caption());
    for (Integer i = 0; i < AForm->ComponentCount(); ++i)
        CollectComponentTexts(section, AForm->Components(i), ATarget);
}

void ShowFormTexts(TCustomForm* AForm, TNUXIniFile* ATexts) { ShowAsLanguage(AForm, ATexts, false); }

std::vector<UnicodeString> UnreachedTexts(TCustomForm* AForm)
{
    std::vector<UnicodeString> texts;
    // The form's direct components start as reached, since the language's walk begins with them.
    for (Integer i = 0; i < AForm->ComponentCount(); ++i)
        CollectUnreachedTexts(AForm->Components(i), true, texts);
    return texts;
}

void CollectFormTexts(TCustomForm* AForm, TNUXIniFile* ATarget)
{
    // The three sets are what the form shows as designed, what it shows with markers, and the
    // entries that passed the comparison.
    std::unique_ptr<TNUXIniFile> designed{New<TNUXIniFile>()}, marked{New<TNUXIniFile>()}, taken{New<TNUXIniFile>()};
    CollectShownTexts(AForm, designed.get());
    // A text that code sets after localizing (a version, a file name) is the
    // form's data, not the language's: it does not show its marker.
    ShowAsLanguage(AForm, designed.get(), true);
    CollectShownTexts(AForm, marked.get());
    ForEachKey(designed.get(), [&](const UnicodeString& ASection, const UnicodeString& AKey) {
        // A label whose marker comes back is the language's. One that code overwrites with, say, a
        // file name shows that name instead of its marker and is left out.
        if (marked->ReadString(ASection, AKey, {}) == SMarker + ASection + u"/" + AKey)
            taken->WriteString(ASection, AKey, designed->ReadString(ASection, AKey, {}));
    });
    // Back to what it showed.
    ShowAsLanguage(AForm, taken.get(), false);
    ATarget->Merge(taken.get(), true);
}

void MakeEnglishFile(const UnicodeString& ASourceFile, TNUXIniFile* ATarget)
{
    const std::unique_ptr<TNUXIniFile> source = LoadSource(ASourceFile);
    // The source supplies the [File] header and any entries that no form provides; the texts of
    // the forms are added to it.
    ATarget->Assign(source.get());
    ForEachORVO3SEForm([ATarget](TCustomForm* AForm) { CollectFormTexts(AForm, ATarget); });
    // A form whose designed text is no English one takes the source's.
    ATarget->Merge(source.get(), true);
}

void MakeTranslatedFile(TNUXIniFile* AEnglish, const UnicodeString& AHeaderFile, const UnicodeString& ATableFile,
                        TNUXIniFile* ATarget)
{
    ATarget->Assign(LoadSource(AHeaderFile).get());
    const std::map<UnicodeString, UnicodeString> table = LoadTranslations(ATableFile);
    UnicodeString missing;
    ForEachKey(AEnglish, [&](const UnicodeString& ASection, const UnicodeString& AKey) {
        // The header was taken from the translation's own source file and must not be replaced by
        // anything from the English one.
        if (SameText(ASection, u"File"))
            return;
        const UnicodeString english = AEnglish->ReadString(ASection, AKey, {});
        // The lookup goes by the exact English text, not by key, so two controls with the same
        // wording share one translation. Changing an English caption means changing its table line
        // as well.
        const auto found = table.find(english);
        if (found == table.end())
            missing += u"\n  [" + ASection + u"] " + AKey + u"=" + english;
        else
            ATarget->WriteString(ASection, AKey, found->second);
    });
    if (!missing.empty())
        throw Exception(u"\"" + ATableFile + u"\" has no translation of:" + missing);
}

void WriteV3LanguageFiles(const UnicodeString& AToolFolder, const UnicodeString& ATargetFolder)
{
    const UnicodeString tools = IncludeTrailingPathDelimiter(AToolFolder);
    const UnicodeString target = IncludeTrailingPathDelimiter(ATargetFolder);
    std::unique_ptr<TNUXIniFile> english{New<TNUXIniFile>()}, russian{New<TNUXIniFile>()};
    // Both files are completed in memory before either is saved, so a missing translation leaves
    // the files on disk untouched. English comes first because the Russian file is derived from
    // it.
    MakeEnglishFile(tools + u"English.lng", english.get());
    MakeTranslatedFile(english.get(), tools + u"Russian.lng", tools + u"Russian.txt", russian.get());
    SaveUtf8(english.get(), target + u"English.lng");
    SaveUtf8(russian.get(), target + u"Russian.lng");
}

} // namespace v3
