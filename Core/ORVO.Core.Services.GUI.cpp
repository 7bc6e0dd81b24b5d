/*
 * Builds plug-in forms, controls and components by looking up an interface identifier in two
 * factory tables that the constructor fills. A control or component request finds its factory,
 * checks the owner form, creates the adapter and then queries it for the very interface asked for.
 * Forms and progress dialogs bypass the tables and are constructed directly. Apart from progress
 * dialogs, creation is refused off the main thread with E_ACCESSDENIED. The standard dialogs are
 * separate objects held as extensions, reached through QueryInterface on the service.
 */
#include "Core/ORVO.Core.Services.GUI.h"

#include "Core/ORVO.Core.Services.GUI.Controls.Edits.h"
#include "Core/ORVO.Core.Services.GUI.Controls.Standard.h"
#include "Core/ORVO.Core.Services.GUI.Controls.Tabs.h"
#include "Core/ORVO.Core.Services.GUI.Controls.TreeList.h"
#include "Core/ORVO.Core.Services.GUI.Controls.h"
#include "Core/ORVO.Core.Services.GUI.Dialogs.h"
#include "NUX/Base/NUX.Threading.h"

IMPLEMENT_CLASS(TORVOCoreServiceUI, [](TClassBuilder<TORVOCoreServiceUI>& c) { c.Implements<IORVOServiceUI>(); })

namespace {

// Gives adapter constructors one common function type, so that a plain pointer per identifier can
// sit in the tables. T needs a constructor taking the events handler and the owner, and must
// convert to TORVOUIComponent.
template <class T>
TORVOUIComponent* MakeUIAdapter(IUnknown* AEventsHandler, TComponent* AOwner)
{
    return New<T>(AEventsHandler, AOwner);
}

// The plug-in's form behind Owner; none for nil, EInvalidCast for anything
// that is not one of our forms.
TComponent* UIOwnerOf(IORVOUIForm* AOwner)
{
    // May raise, so both callers evaluate it inside their Guarded block, before the factory runs;
    // a bad owner therefore creates no adapter.
    return static_cast<TComponent*>(ExtractObjectOrRaise(AOwner, TORVOUIForm::StaticClass()));
}

} // namespace

TORVOCoreServiceUI::TORVOCoreServiceUI()
{
    // The list holds a reference to each dialog object, so one instance of each serves all callers
    // for as long as the service lives. The order matters only if two extensions answer the same
    // identifier: the earlier one wins.
    FExtensions.Add(TComPtr<IUnknown>(static_cast<IORVOUIFileDialogs*>(New<TORVOUIFileDialogs>())));
    FExtensions.Add(TComPtr<IUnknown>(static_cast<IORVOUIMessageDialog*>(New<TORVOUIMessageBox>())));
    FExtensions.Add(TComPtr<IUnknown>(static_cast<IORVOUIInputDialog*>(New<TORVOUIInputDialog>())));

    // Each key must be an interface that its adapter really answers, because CreateControl queries
    // the new adapter for the same identifier and raises if that fails. A new control kind needs
    // an entry here; without one, CreateControl returns E_INVALIDARG.
    FControls[IORVOUIBBCBox::IID] = &MakeUIAdapter<TORVOUIBBCControl>;
    FControls[IORVOUIBevel::IID] = &MakeUIAdapter<TORVOUIBevelControl>;
    FControls[IORVOUIBrandBox::IID] = &MakeUIAdapter<TORVOUIBrandBox>;
    FControls[IORVOUIButton::IID] = &MakeUIAdapter<TORVOUIButtonControl>;
    FControls[IORVOUICategory::IID] = &MakeUIAdapter<TORVOUICategoryControl>;
    FControls[IORVOUICheckBox::IID] = &MakeUIAdapter<TORVOUICheckBoxControl>;
    FControls[IORVOUICheckComboBox::IID] = &MakeUIAdapter<TORVOUICheckComboBoxControl>;
    FControls[IORVOUIComboBox::IID] = &MakeUIAdapter<TORVOUIComboBoxControl>;
    FControls[IORVOUIEdit::IID] = &MakeUIAdapter<TORVOUIEditControl>;
    FControls[IORVOUIGroupBox::IID] = &MakeUIAdapter<TORVOUIGroupBoxControl>;
    FControls[IORVOUIImage::IID] = &MakeUIAdapter<TORVOUIImageControl>;
    FControls[IORVOUIImageComboBox::IID] = &MakeUIAdapter<TORVOUIImageComboBoxControl>;
    FControls[IORVOUILabel::IID] = &MakeUIAdapter<TORVOUILabelControl>;
    FControls[IORVOUIMemo::IID] = &MakeUIAdapter<TORVOUIMemoControl>;
    FControls[IORVOUIPageControl::IID] = &MakeUIAdapter<TORVOUIPageControl>;
    FControls[IORVOUIPaintBox::IID] = &MakeUIAdapter<TORVOUIPaintBoxControl>;
    FControls[IORVOUIPanel::IID] = &MakeUIAdapter<TORVOUIPanelControl>;
    FControls[IORVOUIProgressBar::IID] = &MakeUIAdapter<TORVOUIProgressBarControl>;
    FControls[IORVOUIRadioBox::IID] = &MakeUIAdapter<TORVOUIRadioBoxControl>;
    FControls[IORVOUIScrollBox::IID] = &MakeUIAdapter<TORVOUIScrollBoxControl>;
    FControls[IORVOUISlider::IID] = &MakeUIAdapter<TORVOUISliderControl>;
    FControls[IORVOUISpinEdit::IID] = &MakeUIAdapter<TORVOUISpinEdit>;
    FControls[IORVOUISplitter::IID] = &MakeUIAdapter<TORVOUISplitterControl>;
    FControls[IORVOUITabControl::IID] = &MakeUIAdapter<TORVOUITabControl>;
    FControls[IORVOUITimeEdit::IID] = &MakeUIAdapter<TORVOUITimeEdit>;
    FControls[IORVOUITreeList::IID] = &MakeUIAdapter<TORVOUITreeList>;
    FControls[IORVOUIValidationLabel::IID] = &MakeUIAdapter<TORVOUIValidationLabelControl>;

    // These are reachable through CreateObject only; CreateControl does not search this table.
    // Both image list identifiers lead to the same adapter class, and the final query picks the
    // interface the caller named.
    FObjects[IORVOUIImageList::IID] = &MakeUIAdapter<TORVOUIImageList>;
    FObjects[IORVOUIImageList2::IID] = &MakeUIAdapter<TORVOUIImageList>;
    FObjects[IORVOUIPopupMenu::IID] = &MakeUIAdapter<TORVOUIPopupMenu>;
}

TORVOCoreServiceUI::~TORVOCoreServiceUI() = default;

HRESULT TORVOCoreServiceUI::QueryInterface(const TGUID& iid, void** obj)
{
    if (GetInterface(iid, obj))
        return S_OK;
    // A pointer obtained here belongs to the extension, not to the service, so later calls and
    // releases through it go to that object.
    for (Integer i = 0; i < FExtensions.Count(); ++i)
        if (Succeeded(FExtensions[i]->QueryInterface(iid, obj)))
            return S_OK;
    *obj = nullptr;
    return E_NOINTERFACE;
}

HRESULT TORVOCoreServiceUI::CreateControl(IORVOUIForm* Owner, IORVOUIWinControl* Parent, IORVOString* Name,
                                          IUnknown* EventsHandler, const TGUID& IID, void** Control)
{
    // Tested before any lookup, so a call from a worker thread fails at once instead of waiting
    // for the main thread.
    if (!IsMainThread())
        return E_ACCESSDENIED;
    return Guarded([&] {
        auto factory = FControls.find(IID);
        if (factory == FControls.end())
            return E_INVALIDARG;
        // Holds the adapter while its properties are set. The successful query below gives the
        // caller a reference of its own, and this one is dropped on return.
        TComPtr<IORVOPropertyList> control(
            static_cast<IORVOPropertyList*>(factory->second(EventsHandler, UIOwnerOf(Owner))));
        // Parent and Name are optional; for null the property is left as the adapter created it.
        // The parent is set before the name.
        if (Parent)
            control->SetValueAsObject(4, Parent);
        if (Name)
            control->SetValueAsObject(3, Name);
        // Fails only when a table entry pairs an identifier with an adapter that does not
        // implement it.
        if (Failed(control->QueryInterface(IID, Control)))
            throw Exception(u"Mistery Error");
        return S_OK;
    });
}

HRESULT TORVOCoreServiceUI::CreateForm(HWND OwnerWindow, Cardinal Flags, IORVOString* Name, IUnknown* EventsHandler,
                                       IORVOUIForm** Form)
{
    // Cleared ahead of the thread check, so that a refused or failed call leaves no stale pointer
    // with the caller.
    if (Form)
        *Form = nullptr;
    if (!IsMainThread())
        return E_ACCESSDENIED;
    return Guarded([&] {
        // Only bit 0 is looked at: Flags 1 and 3 embed the form, 0 and 2 do not.
        auto* adapter = New<TORVOUIFormControl>(EventsHandler, OwnerWindow, (Flags & 1) != 0);
        TComPtr<IORVOUIForm> form(static_cast<IORVOUIForm*>(adapter));
        // Naming can raise after the form already exists. Dropping the local pointer would not be
        // enough then, so the form is freed explicitly before the exception goes on to Guarded.
        try {
            adapter->Form()->SetName(IORVOStringToString(Name));
        } catch (...) {
            form->Release(0); // the form keeps its adapter until it is freed
            throw;
        }
        *Form = form.Detach();
        return S_OK;
    });
}

HRESULT TORVOCoreServiceUI::CreateObject(IORVOUIForm* Owner, IUnknown* EventsHandler, const TGUID& IID, void** Obj)
{
    // Handled ahead of the thread check because this dialog moves its own work to the main thread.
    // Owner plays no part here, and Detach hands the only local reference to the caller.
    if (IID == IORVOUIProgressDialog::IID) {
        TComPtr<IORVOUIProgressDialog> dialog(
            static_cast<IORVOUIProgressDialog*>(New<TORVOUIProgressDialog>(EventsHandler)));
        *Obj = dialog.Detach();
        return S_OK;
    }
    if (!IsMainThread())
        return E_ACCESSDENIED;
    return Guarded([&] {
        auto factory = FObjects.find(IID);
        if (factory == FObjects.end())
            return E_INVALIDARG;
        TComPtr<IORVOPropertyList> object(
            static_cast<IORVOPropertyList*>(factory->second(EventsHandler, UIOwnerOf(Owner))));
        // A mismatch between table and adapter is reported as E_FAIL here, where CreateControl
        // raises.
        return Succeeded(object->QueryInterface(IID, Obj)) ? S_OK : E_FAIL;
    });
}
