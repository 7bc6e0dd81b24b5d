// The input and select query dialogs: prompts and editors stacked above OK
// and Cancel, OK enabled only for valid input.
#include <algorithm>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Labels.h"

// Asks the user for one or more values in a modal window and hands them back when it closes with
// OK. The static Execute methods create the dialog, and InitializeControls builds prompt and
// editor pairs through the virtual GetEditorClass and InitializeEditor, then the buttons. DoShow
// places the buttons under the last editor and fits the window's height to them. CanApply is the
// one test of the input, used for the state of OK here and for Enter in the base dialog. The
// caller's variables are written after mrOk and stay untouched otherwise.
IMPLEMENT_CLASS(TNUXCustomInputDialog, [](TClassBuilder<TNUXCustomInputDialog>& c) {
    c.Property(u"BorderStyle").Default(bsDialog);
    c.Property(u"Position").Default(poOwnerFormCenter);
})
IMPLEMENT_CLASS(TNUXCustomInputQueryDialog)
IMPLEMENT_CLASS(TNUXInputQueryDialog)
IMPLEMENT_CLASS(TNUXSelectQueryDialog)

namespace {

// Frees the dialog on every way out.
template <class T>
struct TFreeGuard {
    // The guard owns the dialog. It must not be copied, since both copies would free the same
    // object.
    T* Dialog;
    ~TFreeGuard() { Free(Dialog); }
};

} // namespace

// --- Input dialog ------------------------------------------------------------------------

TNUXCustomInputDialog::TNUXCustomInputDialog(TComponent* AOwner) : TNUXCustomDialog(AOwner, 0)
{
    SetPosition(poOwnerFormCenter);
    SetBorderStyle(bsDialog);
    SetDoubleBuffered(true);
    SetClientWidth(ScaleFactor()->Apply(335));
    const Integer pad = ScaleFactor()->Apply(7);
    Padding()->SetBounds(pad, pad, pad, pad);
}

void TNUXCustomInputDialog::CreateControls()
{
    // A set FButtonOK also tells DoShow, Resize and UpdateOKState that the buttons exist, so those
    // methods can run earlier without harm.
    FButtonOK = New<TNUXButton>(this);
    FButtonOK->SetParent(this);
    FButtonOK->SetDefault(true);
    FButtonOK->SetModalResult(mrOk);
    FButtonOK->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbOK]);
    FButtonCancel = New<TNUXButton>(this);
    FButtonCancel->SetParent(this);
    FButtonCancel->SetModalResult(mrCancel);
    FButtonCancel->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbCancel]);
    FButtonCancel->SetCursor(crHandPoint);
}

// R comes in as the space for the button row and goes out with Bottom at the row's lower edge,
// from which DoShow takes the window height. Unscaled, a client width of 335 with padding 7 gives
// Left 7 and Right 328, so OK starts at (335 - 198) / 2 = 68 and Cancel at 170.
void TNUXCustomInputDialog::PlaceControls(TRect& R)
{
    const Integer w = ScaleFactor()->Apply(96), gap = ScaleFactor()->Apply(6);
    R.Bottom = R.Top + ScaleFactor()->Apply(25);
    const Integer left = (R.Left + R.Right - (w + gap + w)) / 2;
    FButtonOK->SetBounds(left, R.Top, w, R.Bottom - R.Top);
    FButtonCancel->SetBounds(left + w + gap, R.Top, w, R.Bottom - R.Top);
}

void TNUXCustomInputDialog::UpdateOKState()
{
    if (FButtonOK)
        FButtonOK->SetEnabled(CanApply());
}

void TNUXCustomInputDialog::DoShow()
{
    TNUXCustomDialog::DoShow();
    if (!FButtonOK)
        return;
    const Integer pad = ScaleFactor()->Apply(7);
    TRect r = ClientRect();
    r = {r.Left + pad, r.Top + pad, r.Right - pad, r.Bottom - pad};
    PlaceControls(r);
    // The height follows from where the buttons ended up. A Resize caused by this puts them in the
    // same place, because PlaceControls does not use the incoming Bottom.
    SetClientHeight(r.Bottom + pad);
    SetClientWidth(r.Right + pad);
    UpdateOKState();
}

void TNUXCustomInputDialog::Resize()
{
    TNUXCustomDialog::Resize();
    // Sizing the window in the constructor can bring a resize before CreateControls has run.
    if (!FButtonOK || !FButtonCancel)
        return;
    const Integer pad = ScaleFactor()->Apply(7);
    TRect r = ClientRect();
    r = {r.Left + pad, r.Top + pad, r.Right - pad, r.Bottom - pad};
    PlaceControls(r);
}

// --- Query dialogs -----------------------------------------------------------------------

void TNUXCustomInputQueryDialog::InitializeControls(Integer ACount)
{
    // Forgets the pointers without freeing the controls, which are created with the dialog as
    // their owner.
    FEditors.clear();
    FLabels.clear();
    CreateEditors(ACount);
    CreateControls();
    if (!FEditors.empty())
        SetActiveControl(FEditors.front());
}

void TNUXCustomInputQueryDialog::CreateEditors(Integer ACount)
{
    // Aligned once at the end, by position: below what is there, in
    // creation order.
    DisableAlign();
    for (Integer i = 0; i < ACount; ++i) {
        auto* label = New<TNUXLabel>(this);
        label->SetParent(this);
        label->SetAutoSize(true);
        label->SetAlignWithMargins(true);
        label->SetAlign(alTop);
        // Below everything stacked so far.
        label->SetTop(60000 + 2 * i);
        FLabels.push_back(label);
        // The derived dialog names the class, which must descend from TWinControl for this cast to
        // hold.
        auto* editor = static_cast<TWinControl*>(CreateObject(GetEditorClass(), this));
        editor->SetParent(this);
        editor->SetAlignWithMargins(true);
        editor->SetAlign(alTop);
        // Pair 0 gets 60000 and 60001, pair 1 gets 60002 and 60003, so a prompt lands directly
        // above its own editor when alignment is switched on again.
        editor->SetTop(60000 + 2 * i + 1);
        InitializeEditor(editor);
        // The tag is the editor's index, which the validation event receives to tell the fields
        // apart.
        editor->SetTag(i);
        FEditors.push_back(editor);
    }
    EnableAlign();
}

void TNUXCustomInputQueryDialog::PlaceControls(TRect& R)
{
    // The row starts a gap below the last editor, whatever Top the caller passed. Without editors
    // the caller's Top stands.
    if (!FEditors.empty())
        R.Top = FEditors.back()->Top() + FEditors.back()->Height() + ScaleFactor()->Apply(10);
    TNUXCustomInputDialog::PlaceControls(R);
}

void TNUXCustomInputQueryDialog::SetPrompt(Integer AIndex, const UnicodeString& APrompt)
{
    // A label that resizes itself would be aligned first; its place stays.
    DisableAlign();
    // An index out of range, negative ones included, makes at() throw std::out_of_range.
    FLabels.at(size_t(AIndex))->SetCaption(APrompt);
    EnableAlign();
}

// --- Input query -------------------------------------------------------------------------

TClass TNUXInputQueryDialog::GetEditorClass() { return TNUXEdit::StaticClass(); }

// Runs inside CreateEditors, before the buttons exist and before the editor has its tag, so code
// here must rely on neither.
void TNUXInputQueryDialog::InitializeEditor(TWinControl* AEditor)
{
    static_cast<TNUXEdit*>(AEditor)->SetOnChange(TNotifyEvent(this, &TNUXInputQueryDialog::EditorChanged));
}

TNUXEdit* TNUXInputQueryDialog::Editor(Integer AIndex) const { return static_cast<TNUXEdit*>(FEditors.at(size_t(AIndex))); }

void TNUXInputQueryDialog::SetValue(Integer AIndex, const UnicodeString& APrompt, const Variant& AValue,
                                    Integer ASelStart, Integer ASelLength)
{
    TNUXEdit* edit = Editor(AIndex);
    // The type of the value picks the input mask: a double is edited as a float, whole numbers and
    // booleans as integers, the rest as text.
    switch (AValue.VarType()) {
    case varDouble:
        edit->SetInputMask(eimFloat);
        break;
    case varShortInt:
    case varInteger:
    case varUInt32:
    case varInt64:
    case varUInt64:
    case varBoolean:
        edit->SetInputMask(eimInteger);
        break;
    default:
        edit->SetInputMask(eimText);
    }
    edit->SetText(AValue.AsString());
    // The selection refers to the new text, so it is set after SetText.
    edit->SetSelStart(ASelStart);
    edit->SetSelLength(ASelLength);
    SetPrompt(AIndex, APrompt);
    UpdateOKState();
}

bool TNUXInputQueryDialog::CanApply()
{
    // Starts out valid and stops at the first editor the handler rejects, so later editors are not
    // asked. Without a handler any input is accepted.
    bool valid = true;
    for (size_t i = 0; i < FEditors.size() && valid; ++i)
        if (FOnValidate)
            FOnValidate(this, FEditors[i]->Tag(), static_cast<TNUXEdit*>(FEditors[i])->Text(), valid);
    return valid;
}

TNUXInputQueryDialog* TNUXInputQueryDialog::Make(const UnicodeString& ACaption,
                                                 const std::vector<UnicodeString>& APrompts,
                                                 const std::vector<Variant>& AValues, TComponent* AOwner,
                                                 TNUXInputQueryValidateEvent AValidateEvent)
{
    // Thrown before the dialog is created, so there is nothing to free yet.
    if (APrompts.size() != AValues.size())
        throw EArgumentException(StaticClass()->ClassName());
    auto* dialog = New<TNUXInputQueryDialog>(AOwner);
    try {
        dialog->SetCaption(ACaption);
        // The handler must be in place before the values are set, because SetValue already asks it
        // for the state of OK.
        dialog->FOnValidate = std::move(AValidateEvent);
        dialog->InitializeControls(Integer(APrompts.size()));
        // The handler runs after each value, while later editors have not received theirs yet. It
        // must cope with such half-filled input before the window is ever shown.
        for (size_t i = 0; i < APrompts.size(); ++i)
            dialog->SetValue(Integer(i), APrompts[i], AValues[i]);
    } catch (...) {
        Free(dialog);
        throw;
    }
    return dialog;
}

bool TNUXInputQueryDialog::Execute(const UnicodeString& ACaption, const std::vector<UnicodeString>& APrompts,
                                   std::vector<Variant>& AValues, TComponent* AOwner,
                                   TNUXInputQueryValidateEvent AValidateEvent)
{
    // If Make throws, the guard does not exist yet, which is why Make frees its own dialog on
    // failure.
    TFreeGuard<TNUXInputQueryDialog> guard{Make(ACaption, APrompts, AValues, AOwner, std::move(AValidateEvent))};
    if (guard.Dialog->ShowModal() != mrOk)
        return false;
    // Make has checked that prompts and values are equal in number, so there is an editor for
    // every index.
    for (size_t i = 0; i < AValues.size(); ++i)
        AValues[i] = guard.Dialog->Editor(Integer(i))->Value();
    return true;
}

bool TNUXInputQueryDialog::Execute(const UnicodeString& ACaption, const UnicodeString& APrompt, Variant& AValue,
                                   TComponent* AOwner, TNUXInputQueryValidateEvent AValidateEvent)
{
    // Works on a copy in a list of one, so AValue changes only after OK.
    std::vector<Variant> values{AValue};
    if (!Execute(ACaption, std::vector<UnicodeString>{APrompt}, values, AOwner, std::move(AValidateEvent)))
        return false;
    AValue = values[0];
    return true;
}

bool TNUXInputQueryDialog::Execute(const UnicodeString& ACaption, const UnicodeString& APrompt, UnicodeString& AStr,
                                   Integer ASelStart, Integer ASelLength, TComponent* AOwner,
                                   TNUXInputQueryValidateEvent AValidateEvent)
{
    TFreeGuard<TNUXInputQueryDialog> guard{Make(ACaption, {APrompt}, {Variant(AStr)}, AOwner, std::move(AValidateEvent))};
    // Make has already set prompt and text with the default selection. Setting them again applies
    // the selection the caller asked for.
    guard.Dialog->SetValue(0, APrompt, AStr, ASelStart, ASelLength);
    if (guard.Dialog->ShowModal() != mrOk)
        return false;
    AStr = guard.Dialog->Editor(0)->Value().AsString();
    return true;
}

bool TNUXInputQueryDialog::Execute(const UnicodeString& ACaption, const UnicodeString& APrompt, UnicodeString& AStr,
                                   TComponent* AOwner, TNUXInputQueryValidateEvent AValidateEvent)
{
    // Start 0 with the largest Integer as length asks for the whole text to be selected, however
    // long it is.
    return Execute(ACaption, APrompt, AStr, 0, 2147483647, AOwner, std::move(AValidateEvent));
}

// --- Select query ------------------------------------------------------------------------

TClass TNUXSelectQueryDialog::GetEditorClass() { return TNUXComboBox::StaticClass(); }

void TNUXSelectQueryDialog::InitializeEditor(TWinControl* AEditor)
{
    auto* combo = static_cast<TNUXComboBox*>(AEditor);
    combo->SetMode(cbmList);
    combo->SetOnSelect(TNotifyEvent(this, &TNUXSelectQueryDialog::EditorChanged));
}

TNUXComboBox* TNUXSelectQueryDialog::GetComboBox() const
{
    // Null before InitializeControls has made the one editor, which CanApply tests for.
    return FEditors.empty() ? nullptr : static_cast<TNUXComboBox*>(FEditors.front());
}

// A negative index means no selection, and OK stays disabled until there is one.
bool TNUXSelectQueryDialog::CanApply() { return GetComboBox() && GetComboBox()->ItemIndex() >= 0; }

bool TNUXSelectQueryDialog::Execute(const UnicodeString& ACaption, const UnicodeString& APrompt,
                                    TNUXStringList* AValues, Integer& AItemIndex, TComponent* AOwner)
{
    TFreeGuard<TNUXSelectQueryDialog> guard{New<TNUXSelectQueryDialog>(AOwner)};
    TNUXSelectQueryDialog* dialog = guard.Dialog;
    dialog->SetCaption(ACaption);
    dialog->InitializeControls(1);
    dialog->SetPrompt(0, APrompt);
    TNUXComboBox* combo = dialog->GetComboBox();
    // A null list counts as an empty one: nothing is added and the combo is disabled below.
    for (Integer i = 0; AValues && i < AValues->Count(); ++i)
        combo->Items()->Add(AValues->Strings(i));
    // The index refers to the items, so they have to be added first. The state of OK is brought up
    // to date by DoShow.
    combo->SetItemIndex(AItemIndex);
    combo->SetEnabled(AValues && AValues->Count() > 0);
    if (dialog->ShowModal() != mrOk)
        return false;
    AItemIndex = combo->ItemIndex();
    return true;
}
