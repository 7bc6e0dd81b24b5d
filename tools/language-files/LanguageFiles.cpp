/*
 * Builds the editor's forms one after another and gathers the captions, hints, text hints and
 * column titles they show into an INI table under the keys their localization uses.
 * WriteLanguageFile loads the source table, ForEachORVOSEForm makes and frees each form, and
 * CollectFormTexts merges that form's texts into the same table, which is saved at the end. To
 * tell a language's texts from those that code sets, a form is relocalized with markers and read a
 * second time. That goes through the one shared CurrentLocalization, which has to be empty while a
 * form is built, so each relocalization clears it again.
 */
#include "tools/language-files/LanguageFiles.h"

#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEditor/Dialogs/ORVOSE.About.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingLinkEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingsEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ColorPicker.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomContextMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomProviders.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.EditName.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.FontPicker.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Forms.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Guideline.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Localizations.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.MenuImages.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Parent.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.PlaceInfo.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Placement.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ScriptEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextFieldEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/Options/ORVOOptionsDialog.h"
#include "SkinEditor/Options/ORVOOptionsFrameLang.h"
#include "SkinEditor/Options/ORVOSE.Options.Editor.h"
#include "SkinEditor/Options/ORVOSE.Options.Skin.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"

namespace {

// Wraps the construction of a T in a function without building it yet. The form is created without
// an owner, so the caller of the function has to free it, as ForEachORVOSEForm does.
template <class T>
std::function<TCustomForm*()> FormOf()
{
    return [] { return static_cast<TCustomForm*>(New<T>(nullptr)); };
}

// In the order of the file's sections: the main window, its dialogs, then
// the options dialog and its pages.
const std::vector<std::function<TCustomForm*()>>& ORVOSEFormMakers()
{
    // The table is filled on the first call and holds functions, not forms, so no form exists
    // before its turn comes.
    static const std::vector<std::function<TCustomForm*()>> makers = {
        FormOf<TORVOSEMainForm>(),
        FormOf<TORVOSEAboutForm>(),
        FormOf<TORVOSEBindingsEditorForm>(),
        FormOf<TORVOSEBindingPropertyEditorAdd>(),
        FormOf<TORVOSEBindingLinkEditorForm>(),
        FormOf<TORVOSEColorPickerForm>(),
        FormOf<TORVOSECustomContextMenuEditorDialog>(),
        FormOf<TORVOSECustomProvidersEditorDialog>(),
        FormOf<TORVOSEEditNameForm>(),
        FormOf<TORVOFontPickerForm>(),
        FormOf<TORVOSEFormsEditorDialog>(),
        FormOf<TORVOSEGuidelineEditorDialog>(),
        FormOf<TORVOSELocalizationsEditorDialog>(),
        FormOf<TORVOSEPropertyEditorMenuImagesForm>(),
        FormOf<TORVOSEParentEditorForm>(),
        FormOf<TORVOSEPlaceInfoEditorForm>(),
        FormOf<TORVOSEPlacementEditorForm>(),
        FormOf<TORVOSEResourceManagerForm>(),
        FormOf<TORVOSEScriptEditorForm>(),
        FormOf<TORVOSETextFieldEditorDialog>(),
        FormOf<TORVOSETextureEditorForm>(),
        FormOf<TORVOOptionsForm>(),
        FormOf<TORVOOptionsFrameLang>(),
        FormOf<TORVOSESkinEditorOptions>(),
        FormOf<TORVOSEOptionsEditingFrame>(),
        FormOf<TORVOSESkinInfoForm>(),
        FormOf<TORVOSESkinBlurBehind>(),
        FormOf<TORVOSESkinHintsForm>(),
        FormOf<TORVOSESkinFontsForm>(),
        FormOf<TORVOSESkinTray>(),
    };
    return makers;
}

// A language file writes a line break as backslash and "n".
void WriteText(TNUXIniFile* ATarget, const UnicodeString& ASection, const UnicodeString& AKey, UnicodeString AText)
{
    // An empty text leaves no key at all, so the later passes over the table's keys do not meet
    // it.
    if (AText.empty())
        return;
    // The pair has to go before the lone line feed: replacing "\n" first would turn "A\r\nB" into
    // "A", a stray carriage return, then the escape and "B".
    AText = StringReplace(AText, u"\r\n", u"\\n", {rfReplaceAll});
    ATarget->WriteString(ASection, AKey, StringReplace(AText, u"\n", u"\\n", {rfReplaceAll}));
}

// Reads a published property by name through the type information. A component without the
// property, or with one that is not a string, gives an empty text, which WriteText then drops, so
// callers need not know the component's class.
UnicodeString StringProperty(TComponent* AComponent, const char16_t* AName)
{
    const TPropInfo* prop = GetPropInfo(AComponent, AName);
    if (!prop || !prop->PropType || detail::KindGroup(prop->PropType->Kind) != detail::TKindGroup::String)
        return {};
    return GetStrProp(AComponent, prop);
}

// A control linked to an action takes its caption and hint from it, and the action is collected
// under its own name. Writing them for the control too would list the same text twice.
bool LinkedToAction(TComponent* AComponent)
{
    const TPropInfo* action = GetPropInfo(AComponent, u"Action");
    // The kind is checked first because GetObjectProp may be asked only for a property that holds
    // an object.
    return action && action->PropType && detail::KindGroup(action->PropType->Kind) == detail::TKindGroup::Object &&
           GetObjectProp(AComponent, action) != nullptr;
}

// What a control that localizes itself reads from its own section. Tabs and
// list items are left out: most lists hold data (fonts, forms), not texts.
void CollectOwnTexts(const UnicodeString& ASection, TComponent* AComponent, TNUXIniFile* ATarget)
{
    // The section here is already the control's own, the form's section plus the control's name.
    // An edit "edName" on a form with section "F" gives key "th" in "F.edName".
    if (auto* edit = dynamic_cast<TNUXCustomTextEdit*>(AComponent))
        WriteText(ATarget, ASection, u"th", edit->TextHint());
    if (auto* inspector = dynamic_cast<TNUXObjectInspector*>(AComponent))
        WriteText(ATarget, ASection, u"th", inspector->SearchBoxTextHint());
    // Columns are keyed by index, so a tree with two columns gives "c[0]" and "c[1]"; changing the
    // column order changes which text a key means.
    if (auto* tree = dynamic_cast<TNUXCustomTreeList*>(AComponent))
        for (Integer i = 0; i < tree->Columns()->Count(); ++i)
            WriteText(ATarget, ASection, u"c[" + IntToStr(i) + u"]", tree->Columns()->Items(i)->Caption());
}

// The walk of ApplyLocalizationToComponent, reading where it writes.
void CollectComponentTexts(const UnicodeString& ASection, TComponent* AComponent, TNUXIniFile* ATarget)
{
    const UnicodeString& name = AComponent->Name();
    auto* menuItem = dynamic_cast<TMenuItem*>(AComponent);
    // Only the component's own texts are skipped here; the components it owns are still visited
    // below.
    if (name.empty()) {
        // Keyed by nothing: the language cannot reach it.
    } else if (auto* action = dynamic_cast<TAction*>(AComponent)) {
        // Actions are read directly and before the test for a linked action, which is meant for
        // the controls that use them.
        WriteText(ATarget, ASection, name, action->Caption());
        WriteText(ATarget, ASection, name + u".h", action->Hint());
    } else if (!LinkedToAction(AComponent) && !(menuItem && menuItem->IsLine())) {
        WriteText(ATarget, ASection, name, StringProperty(AComponent, u"Caption"));
        WriteText(ATarget, ASection, name + u".h", StringProperty(AComponent, u"Hint"));
    }
    // A control that localizes itself ends the walk: its texts go to its own section and its
    // children are not visited. CollectUnreachedTexts applies the same test, so the two have to
    // change together.
    TComPtr<INUXLocalizableComponent> self;
    if (Supports(static_cast<TObject*>(AComponent), self)) {
        CollectOwnTexts(ASection + u"." + name, AComponent, ATarget);
        return;
    }
    // The form's section is passed on unchanged, so a component nested at some depth is keyed by
    // its bare name, not by a path.
    for (Integer i = 0; i < AComponent->ComponentCount(); ++i)
        CollectComponentTexts(ASection, AComponent->Components(i), ATarget);
}

// Below a control that localizes itself the language's walk stops: a named
// text there stays as designed in every language.
void CollectUnreachedTexts(TComponent* AComponent, bool AReached, std::vector<UnicodeString>& ATexts)
{
    const UnicodeString& name = AComponent->Name();
    // A caption equal to the component's name is the default VCL gives it at design time, not a
    // text somebody wrote, so it is not reported.
    if (!AReached && !name.empty())
        for (const char16_t* property : {u"Caption", u"Hint"})
            if (const UnicodeString text = StringProperty(AComponent, property); !text.empty() && text != name)
                ATexts.push_back(name + u"." + property + u" \"" + text + u"\"");
    TComPtr<INUXLocalizableComponent> self;
    // The control that localizes itself still counts as reached; what it owns does not. Once
    // false, the flag stays false for everything deeper.
    const bool reached = AReached && !Supports(static_cast<TObject*>(AComponent), self);
    for (Integer i = 0; i < AComponent->ComponentCount(); ++i)
        CollectUnreachedTexts(AComponent->Components(i), reached, ATexts);
}

} // namespace

std::vector<UnicodeString> UnreachedTexts(TCustomForm* AForm)
{
    std::vector<UnicodeString> texts;
    // The form's components start as reached, since the language's walk begins with them.
    for (Integer i = 0; i < AForm->ComponentCount(); ++i)
        CollectUnreachedTexts(AForm->Components(i), true, texts);
    return texts;
}

void ForEachORVOSEForm(const std::function<void(TCustomForm*)>& AProc)
{
    for (const auto& make : ORVOSEFormMakers()) {
        // The form is made outside the try block, as a constructor that throws leaves nothing to
        // free. Freeing it before the next one is made keeps a single form alive at a time.
        TCustomForm* form = make();
        try {
            AProc(form);
        } catch (...) {
            Free(form);
            throw;
        }
        Free(form);
    }
}

void CollectShownTexts(TCustomForm* AForm, TNUXIniFile* ATarget)
{
    // The form's own caption is keyed by the word "Caption" instead of the form's name, unlike its
    // components below.
    const UnicodeString section = GetComponentLanguageSection(AForm);
    WriteText(ATarget, section, u"Caption", AForm->Caption());
    for (Integer i = 0; i < AForm->ComponentCount(); ++i)
        CollectComponentTexts(section, AForm->Components(i), ATarget);
}

namespace {

// Starts each marker. Section "F" and key "btnOk" give "#language#F/btnOk", so a text read from
// another key is not mistaken for this one.
const UnicodeString SMarker = u"#language#";

// The form relocalized from ATexts, each key under its own text or, with
// AMarkers, under a marker naming it.
void ShowAsLanguage(TCustomForm* AForm, TNUXIniFile* ATexts, bool AMarkers)
{
    TNUXLocalization* language = CurrentLocalization();
    // Emptied first, so that the form can find just the keys of ATexts.
    language->Clear();
    for (Integer s = 0; s < ATexts->SectionCount(); ++s) {
        const UnicodeString section = ATexts->Sections(s);
        ATexts->ReadKeys(section, [&](const UnicodeString& AKey) {
            language->WriteString(section, AKey,
                                  AMarkers ? SMarker + section + u"/" + AKey : ATexts->ReadString(section, AKey, {}));
        });
    }
    // Perform calls the form's window procedure directly and returns when it is done, so the form
    // has read its texts before the table is cleared. Posting the message instead would have it
    // read an empty table.
    AForm->Perform(WM_NUX_LANGCHANGED);
    language->Clear();
}

} // namespace

void CollectFormTexts(TCustomForm* AForm, TNUXIniFile* ATarget)
{
    // Three tables: what the form showed as designed, what it shows under markers, and the
    // designed texts whose marker came back. With "btnOk" designed as "OK", the marker has to be
    // found in the second table for "OK" to enter the third.
    TNUXIniFile* designed = New<TNUXIniFile>();
    TNUXIniFile* marked = New<TNUXIniFile>();
    TNUXIniFile* taken = New<TNUXIniFile>();
    try {
        // Has to come before the markers, which overwrite the designed texts on the form.
        CollectShownTexts(AForm, designed);
        // A text that code sets after localizing (a version, a date) is the
        // form's data, not the language's: it does not show its marker.
        ShowAsLanguage(AForm, designed, true);
        CollectShownTexts(AForm, marked);
        for (Integer s = 0; s < designed->SectionCount(); ++s) {
            const UnicodeString section = designed->Sections(s);
            designed->ReadKeys(section, [&](const UnicodeString& AKey) {
                if (marked->ReadString(section, AKey, {}) == SMarker + section + u"/" + AKey)
                    taken->WriteString(section, AKey, designed->ReadString(section, AKey, {}));
            });
        }
        // Back to what it showed.
        ShowAsLanguage(AForm, taken, false);
        // A designed text that is only its own key (a placeholder the
        // language fills) keeps the text the source gives it.
        for (Integer s = 0; s < taken->SectionCount(); ++s) {
            const UnicodeString section = taken->Sections(s);
            // The keys are gathered first and deleted afterwards, so the section does not change
            // while ReadKeys walks it. The form has been restored by now and goes on showing its
            // placeholders.
            std::vector<UnicodeString> placeholders;
            taken->ReadKeys(section, [&](const UnicodeString& AKey) {
                // A label "lbState" captioned "lbState" is dropped when the target already has a
                // text for that key. Without one, the placeholder itself is written.
                if (taken->ReadString(section, AKey, {}) == AKey && !ATarget->ReadString(section, AKey, {}).empty())
                    placeholders.push_back(AKey);
            });
            for (const UnicodeString& key : placeholders)
                taken->DeleteKey(section, key);
        }
        // ATarget is changed here and nowhere earlier, so a failure in the steps above leaves it
        // as it was.
        ATarget->Merge(taken, true);
    } catch (...) {
        Free(taken);
        Free(marked);
        Free(designed);
        throw;
    }
    Free(taken);
    Free(marked);
    Free(designed);
}

void WriteLanguageFile(const UnicodeString& ASourceFile, const UnicodeString& ATargetFile)
{
    TNUXIniFile* file = New<TNUXIniFile>(ASourceFile, false);
    try {
        // Checked before the first form is built, so a wrong source ends the run early.
        if (!file->ExistsSection(u"File"))
            throw Exception(u"The language source \"" + ASourceFile + u"\" has no [File] header");
        // The loaded source is also the target: it supplies the texts that placeholders wait for
        // and receives each form's texts in turn.
        ForEachORVOSEForm([file](TCustomForm* AForm) { CollectFormTexts(AForm, file); });
        // Saving comes after the last form, so an exception from one of them leaves the target
        // file untouched.
        if (!file->SaveToFile(ATargetFile, TEncoding::UTF8()))
            throw Exception(u"Cannot write \"" + ATargetFile + u"\"");
    } catch (...) {
        Free(file);
        throw;
    }
    Free(file);
}
