/*
 * Lets plug-ins drive the program's edits, combo boxes and memos through COM-style interfaces.
 * Properties arrive as integer ids: MapProperties ties some to published properties of the
 * control, while the DoGetValue and DoSetValue overrides serve the rest and pass unknown ids to
 * the base class. Text and selection go to the inner edit window, and Hook and Unhook connect the
 * control's events to ControlChanged. Combo boxes also keep the plug-in's objects in FItems, whose
 * positions must match the rows of the control. Methods run their work through CheckedCall with
 * the result of CheckAccess.
 */
#include "Core/ORVO.Core.Services.GUI.Controls.Edits.h"

#include "NUX/Base/NUX.Threading.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Check.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "platform/vcl/ImgList.h"

IMPLEMENT_CLASS(TORVOUIBaseEditControl, [](TClassBuilder<TORVOUIBaseEditControl>& c) { c.Implements<IORVOUIBaseEdit>(); })
IMPLEMENT_CLASS(TORVOUIBaseButtonedEditButton,
                [](TClassBuilder<TORVOUIBaseButtonedEditButton>& c) { c.Implements<IORVOUIEditButton>(); })
IMPLEMENT_CLASS(TORVOUIBaseButtonedEditControl,
                [](TClassBuilder<TORVOUIBaseButtonedEditControl>& c) { c.Implements<IORVOUIBaseButtonnedEdit>(); })
IMPLEMENT_CLASS(TORVOUIEditControl, [](TClassBuilder<TORVOUIEditControl>& c) { c.Implements<IORVOUIEdit>(); })
IMPLEMENT_CLASS(TORVOUIBaseComboBoxControl,
                [](TClassBuilder<TORVOUIBaseComboBoxControl>& c) { c.Implements<IORVOUIBaseComboBox>(); })
IMPLEMENT_CLASS(TORVOUIComboBoxControl, [](TClassBuilder<TORVOUIComboBoxControl>& c) { c.Implements<IORVOUIComboBox>(); })
IMPLEMENT_CLASS(TORVOUICheckComboBoxControl,
                [](TClassBuilder<TORVOUICheckComboBoxControl>& c) { c.Implements<IORVOUICheckComboBox>(); })
IMPLEMENT_CLASS(TORVOUIImageComboBoxControl,
                [](TClassBuilder<TORVOUIImageComboBoxControl>& c) { c.Implements<IORVOUIImageComboBox>(); })
IMPLEMENT_CLASS(TORVOUIMemoControl, [](TClassBuilder<TORVOUIMemoControl>& c) { c.Implements<IORVOUIMemo>(); })

namespace {

constexpr Integer EditPropMaxLength = 32;
constexpr Integer EditPropReadOnly = 33;
constexpr Integer EditPropSelLength = 34;
constexpr Integer EditPropSelStart = 35;
constexpr Integer EditPropSelText = 36;
constexpr Integer EditPropText = 37;
constexpr Integer EditPropButtonsImages = 41;
// The same number as the button images. Buttoned edits read 41 as the image list and memos read it
// as the caret, so an id has a meaning only together with the class of the control.
constexpr Integer EditPropCaret = 41;
// Combo boxes answer this id with the selected object, while the plain edit maps 53 to TextHint.
constexpr Integer EditPropSelectedObject = 53;
constexpr Integer EditButtonPropIndex = 4;

// The inner edit is a single-line edit or a memo; both edit the same way.
template <class F>
auto WithInnerEdit(TWinControl* AEdit, F&& AFunc)
{
    // AFunc is compiled for both classes, so the members it uses must exist in each, and both
    // calls must return the same type for the auto return type to be deduced.
    if (auto* edit = dynamic_cast<TCustomEdit*>(AEdit))
        return AFunc(*edit);
    if (auto* memo = dynamic_cast<TCustomMemo*>(AEdit))
        return AFunc(*memo);
    // Also reached for a nil window, since both casts then give nil.
    throw Exception(u"The control has no inner edit");
}

// Booleans written as numbers: nonzero once rounded toward zero.
bool EditVariantToBool(const Variant& AValue) { return Int64(AValue.AsDouble()) != 0; }

// The text of a value, or E_INVALIDARG for one that is no text.
bool EditTextOf(IUnknown* AValue, UnicodeString& AText, HRESULT& AResult)
{
    // Nil passes as an empty text, so setting a text property to nil empties it instead of
    // failing.
    return ExtractStringEx(AValue, AText, AResult);
}

UnicodeString EditItemTextOf(IUnknown* AObject)
{
    UnicodeString text;
    // An object that is not a string may still be a combo box item; its row then shows an empty
    // text while the object itself stays available through Get.
    if (!ExtractString(AObject, text))
        text.clear();
    return text;
}

} // namespace

// --- Edit base -------------------------------------------------------------------------

TNUXCustomEdit* TORVOUIBaseEditControl::Edit() const { return static_cast<TNUXCustomEdit*>(FObjectRef); }

void TORVOUIBaseEditControl::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    MapProperty(31, u"Borders", Control());
    // The list-only combo boxes publish no limits; their text edit has them.
    FServesLimits = !GetPropInfo(Control()->ClassType(), u"MaxLength") && dynamic_cast<TNUXCustomTextEdit*>(Control());
    // The test looks at MaxLength alone but decides for both limits. When the flag is set, neither
    // id is mapped, and the variant methods below read and write the limits on the control
    // directly.
    if (!FServesLimits) {
        MapProperty(EditPropMaxLength, u"MaxLength", Control());
        MapProperty(EditPropReadOnly, u"ReadOnly", Control());
    }
}

// Name is used twice, for the interface method and for the call on the inner edit, so both must be
// spelled alike. The lambda is generic because the inner edit may be of either class that
// WithInnerEdit accepts.
#define ORVO_EDIT_CLIPBOARD_CALL(Name)                                                  \
    HRESULT TORVOUIBaseEditControl::Name()                                              \
    {                                                                                   \
        return CheckedCall(CheckAccess(), [&] {                                         \
            WithInnerEdit(InnerEdit(), [](auto& AEdit) { AEdit.Name(); });              \
            return S_OK;                                                                \
        });                                                                             \
    }
ORVO_EDIT_CLIPBOARD_CALL(CopyToClipboard)
ORVO_EDIT_CLIPBOARD_CALL(CutToClipboard)
ORVO_EDIT_CLIPBOARD_CALL(PasteFromClipboard)
ORVO_EDIT_CLIPBOARD_CALL(SelectAll)
ORVO_EDIT_CLIPBOARD_CALL(ClearSelection)
#undef ORVO_EDIT_CLIPBOARD_CALL

TComPtr<IUnknown> TORVOUIBaseEditControl::DoGetValueAsObject(Integer AID)
{
    // The caller gets a new string object with a copy of the text; changing that object later does
    // not change the control.
    if (AID == EditPropSelText)
        return TComPtr<IUnknown>(ORVOString(WithInnerEdit(InnerEdit(), [](auto& AEdit) { return AEdit.SelText(); })));
    if (AID == EditPropText)
        return TComPtr<IUnknown>(ORVOString(WithInnerEdit(InnerEdit(), [](auto& AEdit) { return AEdit.Text(); })));
    return TORVOUIWinControl::DoGetValueAsObject(AID);
}

void TORVOUIBaseEditControl::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    // Ids other than the two texts belong to the base class.
    if (AID != EditPropSelText && AID != EditPropText) {
        TORVOUIWinControl::DoSetValueAsObject(AID, AValue, AResult);
        return;
    }
    UnicodeString text;
    // A value that is no text stops here with AResult set, before the inner edit is touched.
    if (!EditTextOf(AValue, text, AResult))
        return;
    WithInnerEdit(InnerEdit(), [&](auto& AEdit) {
        // SelText replaces just the selection, or inserts at the caret when nothing is selected;
        // Text replaces the whole content.
        if (AID == EditPropSelText)
            AEdit.SetSelText(text);
        else
            AEdit.SetText(text);
    });
}

void TORVOUIBaseEditControl::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    if (AID == EditPropSelLength || AID == EditPropSelStart) {
        AValue = Variant(WithInnerEdit(InnerEdit(), [&](auto& AEdit) {
            return AID == EditPropSelLength ? AEdit.SelLength() : AEdit.SelStart();
        }));
    } else if (FServesLimits && AID == EditPropMaxLength) {
        // The cast is sound because FServesLimits is set only after a dynamic_cast to this class
        // succeeded in MapProperties.
        AValue = Variant(static_cast<TNUXCustomTextEdit*>(Control())->MaxLength());
    } else if (FServesLimits && AID == EditPropReadOnly) {
        // True is written as -1, the OLE form of a true boolean, and false as 0.
        AValue = Variant(Integer(static_cast<TNUXCustomTextEdit*>(Control())->ReadOnly() ? -1 : 0));
    } else {
        TORVOUIWinControl::DoGetValueAsVariant(AID, AValue, AResult);
    }
}

void TORVOUIBaseEditControl::DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult)
{
    if (AID == EditPropSelLength || AID == EditPropSelStart) {
        // Converted before the inner edit is looked up, so a value that cannot be converted leaves
        // the selection alone.
        const Integer value = AValue.AsInteger();
        WithInnerEdit(InnerEdit(), [&](auto& AEdit) {
            if (AID == EditPropSelLength)
                AEdit.SetSelLength(value);
            else
                AEdit.SetSelStart(value);
        });
    } else if (FServesLimits && AID == EditPropMaxLength) {
        static_cast<TNUXCustomTextEdit*>(Control())->SetMaxLength(AValue.AsInteger());
    } else if (FServesLimits && AID == EditPropReadOnly) {
        // The number is cut to an integer before the test: 0.5 becomes 0 and turns ReadOnly off,
        // while 1 and -1 turn it on.
        static_cast<TNUXCustomTextEdit*>(Control())->SetReadOnly(EditVariantToBool(AValue));
    } else {
        TORVOUIWinControl::DoSetValueAsVariant(AID, AValue, AResult);
    }
}

// --- Edit buttons ----------------------------------------------------------------------

TNUXEditButton* TORVOUIBaseButtonedEditButton::Button() const { return static_cast<TNUXEditButton*>(FObjectRef); }

// Wraps an existing button and answers nil for an object of another class. The adapter starts
// without an events handler, whereas AddButton passes on the one its caller supplies.
TComPtr<IUnknown> TORVOUIBaseButtonedEditButton::CreateAdapter(TObject* AObject, TStreamOwnership)
{
    auto* button = dynamic_cast<TNUXEditButton*>(AObject);
    if (!button)
        return nullptr;
    return TComPtr<IUnknown>(static_cast<IORVOUIEditButton*>(New<TORVOUIBaseButtonedEditButton>(nullptr, button)));
}

// Nothing is created here: the adapter is laid over a button that already exists in the edit's
// collection.
TObject* TORVOUIBaseButtonedEditButton::CreateControl(TComponent*) { return FButton; }

void TORVOUIBaseButtonedEditButton::Construct()
{
    // OnClick holds a single handler, so this replaces one set earlier. Unhook must clear it again
    // before the adapter goes away.
    Button()->SetOnClick(TNotifyEvent(this, &TORVOUIBaseButtonedEditButton::ButtonClick));
}

void TORVOUIBaseButtonedEditButton::MapProperties()
{
    TNUXEditButton* button = Button();
    MapProperty(1, u"Caption", button);
    MapProperty(2, u"Enabled", button);
    MapProperty(3, u"Hint", button);
    // Id 4, the position among the buttons, is skipped here because the variant methods below
    // serve it through Index and SetIndex.
    MapProperty(5, u"ImageIndex", button);
    MapProperty(6, u"Visible", button);
    MapProperty(7, u"Width", button);
}

void TORVOUIBaseButtonedEditButton::Unhook()
{
    // The reference can be nil at this point, in which case there is nothing left to disconnect.
    if (TNUXEditButton* button = Button()) {
        // Without this the button would call into a destroyed adapter on the next click.
        button->SetOnClick({});
        TNUXObjectLinks::Unbind(FObjectRef);
    }
}

void TORVOUIBaseButtonedEditButton::BeforeDestruction()
{
    inherited::BeforeDestruction();
    // The last reference may be released on a worker thread, but the button belongs to the user
    // interface, so the disconnecting is moved to the main thread. The lambda holds a bare this
    // and is valid only while the object still exists.
    if (IsMainThread())
        Unhook();
    else
        TNUXMainThread::Run(TNUXThreadProc([this] { Unhook(); }), true, nullptr);
}

void TORVOUIBaseButtonedEditButton::ButtonClick(TObject*)
{
    // A click is dropped quietly when the plug-in gave no handler for change events. Otherwise the
    // handler receives this adapter as the sender and can tell its buttons apart by it.
    if (auto events = Events<IORVOUIChangeEvents>())
        events->OnChanged(static_cast<IORVOUIEditButton*>(this));
}

void TORVOUIBaseButtonedEditButton::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    // The index is a position, so it can change when other buttons are added, moved or deleted.
    if (AID == EditButtonPropIndex)
        AValue = Variant(Button()->Index());
    else
        TORVOUIComponent::DoGetValueAsVariant(AID, AValue, AResult);
}

void TORVOUIBaseButtonedEditButton::DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult)
{
    if (AID == EditButtonPropIndex)
        Button()->SetIndex(AValue.AsInteger());
    else
        TORVOUIComponent::DoSetValueAsVariant(AID, AValue, AResult);
}

// --- Buttoned edits -------------------------------------------------------------------

TNUXCustomTextEdit* TORVOUIBaseButtonedEditControl::TextEdit() const
{
    return static_cast<TNUXCustomTextEdit*>(FObjectRef);
}

TWinControl* TORVOUIBaseButtonedEditControl::InnerEdit()
{
    // The window handle is forced into existence first, because the inner edit is a window inside
    // the control and is needed here even if the control has not been shown yet.
    TextEdit()->HandleNeeded();
    return TextEdit()->InnerEdit();
}

void TORVOUIBaseButtonedEditControl::Hook()
{
    TORVOUIBaseEditControl::Hook();
    // Connected after the base class; Unhook undoes the steps in the opposite order.
    TextEdit()->SetOnChange(TNotifyEvent(this, &TORVOUIBaseButtonedEditControl::ControlChanged));
}

void TORVOUIBaseButtonedEditControl::Unhook()
{
    TextEdit()->SetOnChange({});
    TORVOUIBaseEditControl::Unhook();
}

HRESULT TORVOUIBaseButtonedEditControl::AddButton(IUnknown* AEventsHandler, IORVOUIEditButton** AButton)
{
    if (!AButton)
        return E_POINTER;
    *AButton = nullptr;
    // The out parameter is already nil here, so a refused or failing call cannot leave the caller
    // with a stale pointer.
    return CheckedCall(CheckAccess(), [&] {
        TNUXEditButton* button = TextEdit()->Buttons()->Add(UnicodeString());
        // The smart pointer holds the new adapter until Detach hands its reference to the caller.
        TComPtr<IORVOUIEditButton> adapter(
            static_cast<IORVOUIEditButton*>(New<TORVOUIBaseButtonedEditButton>(AEventsHandler, button)));
        *AButton = adapter.Detach();
        return S_OK;
    });
}

HRESULT TORVOUIBaseButtonedEditControl::DeleteButton(Integer AIndex)
{
    return CheckedCall(CheckAccess(), [&] {
        TextEdit()->Buttons()->Delete(AIndex);
        return S_OK;
    });
}

HRESULT TORVOUIBaseButtonedEditControl::DeleteButton2(IORVOUIEditButton* AButton)
{
    return CheckedCall(CheckAccess(), [&] {
        // Finds the native button behind the interface. The button is then freed directly, so no
        // index has to be worked out first.
        TObject* button = ExtractObjectOrRaise(AButton, TNUXEditButton::StaticClass());
        if (!button)
            return E_UNEXPECTED;
        Free(button);
        return S_OK;
    });
}

HRESULT TORVOUIBaseButtonedEditControl::GetButton(Integer AIndex, IORVOUIEditButton** AButton)
{
    if (!AButton)
        return E_POINTER;
    *AButton = nullptr;
    return CheckedCall(CheckAccess(), [&] {
        TNUXEditButton* button = TextEdit()->Buttons()->GetItem(AIndex);
        // Asks the adapter map for the button's interface instead of building an adapter here, as
        // AddButton does.
        return TORVOCoreAdaptersMap::GetAdapter(button, IORVOUIEditButton::IID, reinterpret_cast<void**>(AButton));
    });
}

Integer TORVOUIBaseButtonedEditControl::GetButtonCount()
{
    // -1 means that access was refused, which keeps it apart from 0, an edit without buttons.
    return Succeeded(CheckAccess()) ? TextEdit()->Buttons()->Count() : -1;
}

TComPtr<IUnknown> TORVOUIBaseButtonedEditControl::DoGetValueAsObject(Integer AID)
{
    // The image list is wrapped by reference: releasing the adapter must not free a list the edit
    // still uses.
    if (AID == EditPropButtonsImages)
        return TORVOCoreAdaptersMap::GetAdapter(TextEdit()->ButtonsImages(), soReference);
    return TORVOUIBaseEditControl::DoGetValueAsObject(AID);
}

void TORVOUIBaseButtonedEditControl::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    if (AID != EditPropButtonsImages) {
        TORVOUIBaseEditControl::DoSetValueAsObject(AID, AValue, AResult);
        return;
    }
    TObject* images = nullptr;
    // The object must wrap an image list. If it does not, AResult carries the error and the
    // present images stay in place.
    if (ExtractObject(AValue, TCustomImageList::StaticClass(), images, true, AResult))
        TextEdit()->SetButtonsImages(static_cast<TCustomImageList*>(images));
}

// --- Edit -----------------------------------------------------------------------------

TObject* TORVOUIEditControl::CreateControl(TComponent* AOwner) { return New<TNUXEdit>(AOwner); }

void TORVOUIEditControl::MapProperties()
{
    TORVOUIBaseButtonedEditControl::MapProperties();
    MapProperty(52, u"PasswordChar", Control());
    MapProperty(53, u"TextHint", Control());
}

// --- Combo box base ---------------------------------------------------------------------

void TORVOUIBaseComboBoxControl::CheckItemIndex(Integer AIndex) const
{
    // The limit is the size of FItems, which stands for the rows of the control as long as both
    // are changed together. With three items, 0 to 2 pass and 3 raises.
    if (AIndex < 0 || AIndex >= Integer(FItems.size()))
        throw EListError(u"List index out of bounds");
}

HRESULT TORVOUIBaseComboBoxControl::Add(IUnknown* AObject, Integer AData)
{
    return CheckedCall(CheckAccess(), [&] {
        // The row is added first, so if the control raises, FItems does not grow and positions
        // still match. The meaning of AData depends on the subclass: the plain combo box ignores
        // it, the check combo box takes nonzero as checked, and the image combo box takes it as
        // the image index.
        AddItem(EditItemTextOf(AObject), AData);
        // A nil object gets an entry too; skipping it would shift every later object against its
        // row.
        FItems.emplace_back(AObject);
        return S_OK;
    });
}

HRESULT TORVOUIBaseComboBoxControl::Add2(IORVOObjectList* AObjects)
{
    return CheckedCall(CheckAccess(), [&] {
        // Tested before the update begins, so this early return leaves no update open.
        if (!AObjects)
            return E_INVALIDARG;
        BeginItemsUpdate();
        // The destructor ends the update when the lambda is left, even by an exception, so the
        // control cannot stay frozen halfway through the list.
        struct TEndUpdate {
            TORVOUIBaseComboBoxControl* Self;
            ~TEndUpdate() { Self->EndItemsUpdate(); }
        } endUpdate{this};
        const Integer count = AObjects->GetCount();
        for (Integer i = 0; i < count; ++i) {
            void* p = nullptr;
            // Nil entries and failing reads are skipped in both lists, so positions may differ
            // from the source: a list of A, nil, B gives row 0 for A and row 1 for B.
            if (Failed(AObjects->GetObject(i, IUnknown::IID, &p)) || !p)
                continue;
            TComPtr<IUnknown> object;
            // GetObject returned a counted reference. Attach takes it over without counting again,
            // and push_back below then adds the reference that FItems keeps.
            object.Attach(static_cast<IUnknown*>(p));
            // A list carries no data values, so these rows start unchecked in a check combo box
            // and with image 0 in an image combo box.
            AddItem(EditItemTextOf(object.Get()), 0);
            FItems.push_back(object);
        }
        return S_OK;
    });
}

HRESULT TORVOUIBaseComboBoxControl::Clear()
{
    return CheckedCall(CheckAccess(), [&] {
        // Once FItems is empty, reading the selected object of a combo box gives nil, even while
        // the control is still removing its rows.
        FItems.clear();
        ClearItems();
        return S_OK;
    });
}

HRESULT TORVOUIBaseComboBoxControl::Delete(Integer AIndex)
{
    return CheckedCall(CheckAccess(), [&] {
        // Checked before either list changes; the erase below relies on a valid position.
        CheckItemIndex(AIndex);
        DeleteItem(AIndex);
        FItems.erase(FItems.begin() + AIndex);
        return S_OK;
    });
}

HRESULT TORVOUIBaseComboBoxControl::Get(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return CheckedCall(CheckAccess(), [&] {
        CheckItemIndex(AIndex);
        const TComPtr<IUnknown>& item = FItems[size_t(AIndex)];
        // An empty item and an object without the requested interface both answer E_FAIL. On
        // success QueryInterface has added a reference that the caller must release.
        return item && Succeeded(item->QueryInterface(IID, AObject)) ? S_OK : E_FAIL;
    });
}

HRESULT TORVOUIBaseComboBoxControl::Set(Integer AIndex, IUnknown* AObject)
{
    return CheckedCall(CheckAccess(), [&] {
        CheckItemIndex(AIndex);
        SetItemText(AIndex, EditItemTextOf(AObject));
        // The assignment releases the previous object and keeps a reference to the new one. Nil is
        // accepted and leaves an empty row.
        FItems[size_t(AIndex)] = TComPtr<IUnknown>(AObject);
        return S_OK;
    });
}

// Uses the same pair of item calls as Add2, so a plug-in may wrap several additions in an update
// of its own. Each begin needs its matching end.
void TORVOUIBaseComboBoxControl::DoBeginUpdate() { BeginItemsUpdate(); }

void TORVOUIBaseComboBoxControl::DoEndUpdate() { EndItemsUpdate(); }

// --- Combo box ------------------------------------------------------------------------------

TNUXComboBox* TORVOUIComboBoxControl::ComboBox() const { return static_cast<TNUXComboBox*>(FObjectRef); }

TObject* TORVOUIComboBoxControl::CreateControl(TComponent* AOwner) { return New<TNUXComboBox>(AOwner); }

void TORVOUIComboBoxControl::MapProperties()
{
    TORVOUIBaseComboBoxControl::MapProperties();
    MapProperty(51, u"AutoComplete", Control());
    MapProperty(52, u"ItemIndex", Control());
    // Id 53 is left out of this mapping because the selected object comes from FItems, not from a
    // property of the control.
    MapProperty(54, u"Text", Control());
    MapProperty(55, u"Mode", Control());
}

void TORVOUIComboBoxControl::Hook()
{
    TORVOUIBaseComboBoxControl::Hook();
    // Picking an item is reported through ControlChanged as well, so the plug-in needs no second
    // event for it.
    ComboBox()->SetOnSelect(TNotifyEvent(this, &TORVOUIComboBoxControl::ControlChanged));
}

void TORVOUIComboBoxControl::Unhook()
{
    // The handler is removed before the base class disconnects, the reverse of Hook.
    ComboBox()->SetOnSelect({});
    TORVOUIBaseComboBoxControl::Unhook();
}

TComPtr<IUnknown> TORVOUIComboBoxControl::DoGetValueAsObject(Integer AID)
{
    if (AID != EditPropSelectedObject)
        return TORVOUIBaseComboBoxControl::DoGetValueAsObject(AID);
    const Integer index = ComboBox()->ItemIndex();
    // No selection gives a negative index and so nil. The upper test guards against a row that has
    // no entry in FItems.
    return index >= 0 && index < Integer(FItems.size()) ? FItems[size_t(index)] : nullptr;
}

void TORVOUIComboBoxControl::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    // The selected object can be read but not assigned; a plug-in selects a row by writing
    // ItemIndex, id 52.
    if (AID == EditPropSelectedObject)
        AResult = E_INVALIDARG;
    else
        TORVOUIBaseComboBoxControl::DoSetValueAsObject(AID, AValue, AResult);
}

// The data value is unused here, and the row gets no object of its own, since the plug-in's object
// is kept in FItems.
void TORVOUIComboBoxControl::AddItem(const UnicodeString& AText, Integer) { ComboBox()->AddItem(AText, nullptr); }

void TORVOUIComboBoxControl::ClearItems() { ComboBox()->Items()->Clear(); }

void TORVOUIComboBoxControl::DeleteItem(Integer AIndex) { ComboBox()->Items()->Delete(AIndex); }

void TORVOUIComboBoxControl::SetItemText(Integer AIndex, const UnicodeString& AText)
{
    ComboBox()->Items()->SetStrings(AIndex, AText);
}

void TORVOUIComboBoxControl::BeginItemsUpdate() { ComboBox()->Items()->BeginUpdate(); }

void TORVOUIComboBoxControl::EndItemsUpdate() { ComboBox()->Items()->EndUpdate(); }

// --- Check combo box ------------------------------------------------------------------------

TNUXCheckComboBox* TORVOUICheckComboBoxControl::ComboBox() const
{
    return static_cast<TNUXCheckComboBox*>(FObjectRef);
}

TObject* TORVOUICheckComboBoxControl::CreateControl(TComponent* AOwner) { return New<TNUXCheckComboBox>(AOwner); }

void TORVOUICheckComboBoxControl::MapProperties()
{
    TORVOUIBaseComboBoxControl::MapProperties();
    // Id 51 means Text here, but AutoComplete in the plain combo box and Images in the image combo
    // box.
    MapProperty(51, u"Text", Control());
}

LongBool TORVOUICheckComboBoxControl::GetChecked(Integer AIndex)
{
    TNUXCheckComboBox* box = ComboBox();
    // A row that does not exist reads as unchecked, so 0 alone does not prove that the index was
    // valid.
    if (!box || AIndex < 0 || AIndex >= box->Count())
        return 0;
    // -1 is the usual true value of a LongBool, with all bits set.
    return box->Items()->GetItem(AIndex)->Checked() ? -1 : 0;
}

HRESULT TORVOUICheckComboBoxControl::SetChecked(Integer AIndex, LongBool AValue)
{
    return CheckedCall(CheckAccess(), [&] {
        // Unlike GetChecked, a wrong index is reported here, so the caller learns that nothing was
        // changed.
        if (AIndex < 0 || AIndex >= ComboBox()->Count())
            return E_INVALIDARG;
        // Nonzero values other than -1 count as true as well.
        ComboBox()->Items()->GetItem(AIndex)->SetChecked(AValue != 0);
        return S_OK;
    });
}

void TORVOUICheckComboBoxControl::AddItem(const UnicodeString& AText, Integer AData)
{
    // The data value given to Add becomes the initial check state: 0 adds an unchecked row, 1 a
    // checked one.
    ComboBox()->Items()->Add(AText, AData != 0);
}

void TORVOUICheckComboBoxControl::ClearItems() { ComboBox()->Items()->Clear(); }

void TORVOUICheckComboBoxControl::DeleteItem(Integer AIndex) { ComboBox()->Items()->Delete(AIndex); }

void TORVOUICheckComboBoxControl::SetItemText(Integer AIndex, const UnicodeString& AText)
{
    ComboBox()->Items()->GetItem(AIndex)->SetText(AText);
}

void TORVOUICheckComboBoxControl::BeginItemsUpdate() { ComboBox()->Items()->BeginUpdate(); }

void TORVOUICheckComboBoxControl::EndItemsUpdate() { ComboBox()->Items()->EndUpdate(); }

// --- Image combo box ------------------------------------------------------------------------

TNUXImageComboBox* TORVOUIImageComboBoxControl::ComboBox() const
{
    return static_cast<TNUXImageComboBox*>(FObjectRef);
}

TObject* TORVOUIImageComboBoxControl::CreateControl(TComponent* AOwner) { return New<TNUXImageComboBox>(AOwner); }

void TORVOUIImageComboBoxControl::MapProperties()
{
    TORVOUIBaseComboBoxControl::MapProperties();
    // The image list comes from the control's own property. Rows refer to it by the index that
    // AddItem and SetImageIndex store.
    MapProperty(51, u"Images", Control());
    MapProperty(52, u"ItemIndex", Control());
}

void TORVOUIImageComboBoxControl::Hook()
{
    TORVOUIBaseComboBoxControl::Hook();
    // Selection is reported the same way as in the plain combo box.
    ComboBox()->SetOnSelect(TNotifyEvent(this, &TORVOUIImageComboBoxControl::ControlChanged));
}

void TORVOUIImageComboBoxControl::Unhook()
{
    ComboBox()->SetOnSelect({});
    TORVOUIBaseComboBoxControl::Unhook();
}

Integer TORVOUIImageComboBoxControl::GetImageIndex(Integer AIndex)
{
    TNUXImageComboBox* box = ComboBox();
    // A missing row answers -1 instead of raising, because the method has no HRESULT to carry an
    // error.
    if (!box || AIndex < 0 || AIndex >= box->Items()->Count())
        return -1;
    return box->Items()->GetItem(AIndex)->ImageIndex();
}

HRESULT TORVOUIImageComboBoxControl::SetImageIndex(Integer AIndex, Integer AValue)
{
    return CheckedCall(CheckAccess(), [&] {
        ComboBox()->Items()->GetItem(AIndex)->SetImageIndex(AValue);
        return S_OK;
    });
}

void TORVOUIImageComboBoxControl::AddItem(const UnicodeString& AText, Integer AData)
{
    // Here the data value given to Add is the image index of the row.
    ComboBox()->Items()->Add(AText, AData);
}

void TORVOUIImageComboBoxControl::ClearItems() { ComboBox()->Items()->Clear(); }

void TORVOUIImageComboBoxControl::DeleteItem(Integer AIndex) { ComboBox()->Items()->Delete(AIndex); }

void TORVOUIImageComboBoxControl::SetItemText(Integer AIndex, const UnicodeString& AText)
{
    ComboBox()->Items()->GetItem(AIndex)->SetText(AText);
}

void TORVOUIImageComboBoxControl::BeginItemsUpdate() { ComboBox()->Items()->BeginUpdate(); }

void TORVOUIImageComboBoxControl::EndItemsUpdate() { ComboBox()->Items()->EndUpdate(); }

// --- Memo -------------------------------------------------------------------------------------

TNUXMemo* TORVOUIMemoControl::Memo() const { return static_cast<TNUXMemo*>(FObjectRef); }

TObject* TORVOUIMemoControl::CreateControl(TComponent* AOwner)
{
    auto* memo = New<TNUXMemo>(AOwner);
    // Both scroll bars are set at creation, before the plug-in can reach the control.
    memo->SetScrollBars(sstBoth);
    return memo;
}

TWinControl* TORVOUIMemoControl::InnerEdit()
{
    // As with the buttoned edits, the handle must exist before the inner window is asked for; the
    // inherited text and selection properties then work on the inner memo.
    Memo()->HandleNeeded();
    return Memo()->InnerMemo();
}

void TORVOUIMemoControl::Hook()
{
    TORVOUIBaseEditControl::Hook();
    // The memo connects its own change event because it builds directly on the edit base, not on
    // the buttoned edit that does this for the others.
    Memo()->SetOnChange(TNotifyEvent(this, &TORVOUIMemoControl::ControlChanged));
}

void TORVOUIMemoControl::Unhook()
{
    Memo()->SetOnChange({});
    TORVOUIBaseEditControl::Unhook();
}

void TORVOUIMemoControl::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    // Apart from the caret, properties are read as in the edit base, including the selection and
    // the limits.
    if (AID != EditPropCaret) {
        TORVOUIBaseEditControl::DoGetValueAsVariant(AID, AValue, AResult);
        return;
    }
    const TPoint caret = Memo()->CaretPos();
    AValue = Variant(Int64((UInt64(Cardinal(caret.Y)) << 32) | Cardinal(caret.X)));
}

void TORVOUIMemoControl::DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult)
{
    if (AID != EditPropCaret) {
        TORVOUIBaseEditControl::DoSetValueAsVariant(AID, AValue, AResult);
        return;
    }
    const UInt64 packed = UInt64(AValue.AsInt64());
    Memo()->SetCaretPos({Integer(Cardinal(packed)), Integer(Cardinal(packed >> 32))});
}

HRESULT TORVOUIMemoControl::AddLine(IORVOString* S)
{
    return CheckedCall(CheckAccess(), [&] {
        UnicodeString text;
        HRESULT result = S_OK;
        // A nil string passes this test and adds an empty line.
        if (!EditTextOf(S, text, result))
            return result;
        Memo()->Lines()->Add(text);
        return S_OK;
    });
}

HRESULT TORVOUIMemoControl::Clear()
{
    return CheckedCall(CheckAccess(), [&] {
        Memo()->Clear();
        return S_OK;
    });
}

HRESULT TORVOUIMemoControl::DeleteLine(Integer AIndex)
{
    return CheckedCall(CheckAccess(), [&] {
        Memo()->Lines()->Delete(AIndex);
        return S_OK;
    });
}

HRESULT TORVOUIMemoControl::InsertLine(Integer AIndex, IORVOString* S)
{
    return CheckedCall(CheckAccess(), [&] {
        UnicodeString text;
        HRESULT result = S_OK;
        // The text is taken out before the lines change, so a bad string inserts nothing.
        if (!EditTextOf(S, text, result))
            return result;
        Memo()->Lines()->Insert(AIndex, text);
        return S_OK;
    });
}

HRESULT TORVOUIMemoControl::GetLine(Integer AIndex, IORVOString** S)
{
    if (!S)
        return E_POINTER;
    *S = nullptr;
    // The line is returned as a new string object, a copy that does not follow later edits in the
    // memo.
    return CheckedCall(CheckAccess(), [&] {
        *S = ORVOString(Memo()->Lines()->Strings(AIndex)).Detach();
        return S_OK;
    });
}

// -1 stands for refused access, as in GetButtonCount; an accessible memo answers its number of
// lines.
Integer TORVOUIMemoControl::GetLineCount() { return Succeeded(CheckAccess()) ? Memo()->Lines()->Count() : -1; }

HRESULT TORVOUIMemoControl::SetLine(Integer AIndex, IORVOString* S)
{
    return CheckedCall(CheckAccess(), [&] {
        // A nil string empties the line but does not remove it; DeleteLine does that.
        Memo()->Lines()->SetStrings(AIndex, IORVOStringToString(S));
        return S_OK;
    });
}

HRESULT TORVOUIMemoControl::LoadFromFile(IORVOString* AFileName)
{
    return CheckedCall(CheckAccess(), [&] {
        UnicodeString name;
        HRESULT result = S_OK;
        // Nil has to be refused explicitly, because EditTextOf would accept it as an empty name. A
        // failed extraction gives the same E_INVALIDARG.
        if (!AFileName || !EditTextOf(AFileName, name, result))
            return E_INVALIDARG;
        Memo()->Lines()->LoadFromFile(name);
        return S_OK;
    });
}

HRESULT TORVOUIMemoControl::SaveToFile(IORVOString* AFileName)
{
    return CheckedCall(CheckAccess(), [&] {
        UnicodeString name;
        HRESULT result = S_OK;
        // The same test as in LoadFromFile, made before the file is touched.
        if (!AFileName || !EditTextOf(AFileName, name, result))
            return E_INVALIDARG;
        Memo()->Lines()->SaveToFile(name);
        return S_OK;
    });
}

HRESULT TORVOUIMemoControl::LoadFromStream(IORVOStream* AStream)
{
    return CheckedCall(CheckAccess(), [&] {
        if (!AStream)
            return E_INVALIDARG;
        // The wrapper makes the plug-in's stream look like a native one and holds a reference to
        // it meanwhile. The deleter calls Free, the counterpart of New, and runs even if loading
        // raises.
        std::unique_ptr<TORVOStreamWrapper, void (*)(TORVOStreamWrapper*)> stream(
            New<TORVOStreamWrapper>(AStream), [](TORVOStreamWrapper* s) { Free(s); });
        Memo()->Lines()->LoadFromStream(stream.get());
        return S_OK;
    });
}

HRESULT TORVOUIMemoControl::SaveToStream(IORVOStream* AStream)
{
    return CheckedCall(CheckAccess(), [&] {
        if (!AStream)
            return E_INVALIDARG;
        // Wrapped as for loading. Freeing the wrapper gives up its own reference, so the plug-in's
        // stream lives on for as long as the caller holds it.
        std::unique_ptr<TORVOStreamWrapper, void (*)(TORVOStreamWrapper*)> stream(
            New<TORVOStreamWrapper>(AStream), [](TORVOStreamWrapper* s) { Free(s); });
        Memo()->Lines()->SaveToStream(stream.get());
        return S_OK;
    });
}
