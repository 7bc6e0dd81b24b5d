/*
 * Asks for a component name in a modal dialog and hands the text back only when OK was available.
 * Load fills the editor and remembers the starting name, and from then on each change of the text
 * runs Validate, which sets the warning and the OK button together. Execute reads the text back
 * after the dialog closes and leaves the caller's name alone on any other outcome.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.EditName.h"

#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TORVOSEEditNameForm)

namespace {
// An empty localized text falls back to ADefault, so the captions and warnings stay readable
// without a translation.
UnicodeString EditNameMessage(Integer AIndex, const char16_t* ADefault)
{
    const UnicodeString text = ReadLocalizedMessage(AIndex);
    return text.empty() ? UnicodeString(ADefault) : text;
}

bool IsNameLetter(char16_t C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_'; }
} // namespace

TORVOSEEditNameForm::TORVOSEEditNameForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    ORVOSESetUpDialog(this, u"ORVOSEEditNameForm", u"Name Property", 320, 124);
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    lbPrompt = New<TNUXLabel>(this);
    ORVOSEPlaceControl(lbPrompt, client, 8, 8, 304, 18);
    edName = New<TNUXEdit>(this);
    ORVOSEPlaceControl(edName, client, 8, 28, 304, 22);
    edName->SetOnChange(TNotifyEvent(this, &TORVOSEEditNameForm::NameChange));
    lbWarning = New<TNUXLabel>(this);
    ORVOSEPlaceControl(lbWarning, client, 8, 54, 304, 32);
    bOk = ORVOSECreateDialogButton(this, client, u"OK", 150, 92, mrOk);
    bOk->SetDefault(true);
    bCancel = ORVOSECreateDialogButton(this, client, u"Cancel", 234, 92, mrCancel);
}

void TORVOSEEditNameForm::Localize()
{
    TNUXLocalizableForm::Localize();
    lbPrompt->SetCaption(EditNameMessage(17, u"Enter the name:"));
}

bool TORVOSEEditNameForm::Execute(TComponent* AOwner, UnicodeString& AName)
{
    TPYXObjectPtr<TORVOSEEditNameForm> dialog(New<TORVOSEEditNameForm>(AOwner));
    dialog->Load(AName);
    // The button state is checked as well as the result, so a name that Validate turned down is
    // not returned even if the dialog ends with mrOk.
    if (dialog->ShowModal() != mrOk || !dialog->bOk->Enabled())
        return false;
    AName = dialog->edName->Text();
    return true;
}

void TORVOSEEditNameForm::Load(const UnicodeString& AName)
{
    // Stored before the text, because a change of the text runs Validate, which compares with it.
    FOriginalName = AName;
    edName->SetText(AName);
    Validate();
}

bool TORVOSEEditNameForm::IsValidName(const UnicodeString& AName)
{
    // The first character is tested apart because digits count only after it: "a9" passes, "9a"
    // does not.
    if (AName.empty() || !IsNameLetter(AName[0]))
        return false;
    for (char16_t c : AName)
        if (!IsNameLetter(c) && !(c >= u'0' && c <= u'9'))
            return false;
    return true;
}

void TORVOSEEditNameForm::Validate()
{
    const UnicodeString name = edName->Text();
    UnicodeString warning;
    // The syntax is checked first, so the uniqueness lookup sees only well-formed names. SameText
    // ignores case: with "Font1" as the starting name, "FONT1" skips the lookup.
    if (!IsValidName(name))
        warning = Format(EditNameMessage(16, u"\"%s\" is not a valid name"), {name});
    else if (!SameText(name, FOriginalName) && ORVOSEGetUniqueName(name) != name)
        warning = Format(EditNameMessage(22, u"The name \"%s\" is already in use"), {name});
    lbWarning->SetCaption(warning);
    lbWarning->SetVisible(!warning.empty());
    bOk->SetEnabled(warning.empty());
}
