/*
 * Runs the service that owns the actions and menu items made for plug-ins, finds them by ID and
 * looks after them as extensions come and go. Register creates the manager, which announces itself
 * and the two adapter factories to the core; the factories reach it through ActionManagerInstance.
 * A new object needs its ID before it is registered, because that is when its texts and hotkeys
 * are loaded. Unregistering detaches menu items, saves hotkeys and frees the action. Menu place
 * holders are kept apart, in a list under numeric ids.
 */
#include "Core/ORVO.Actions.Services.h"

#include "Core/ORVO.Actions.Services.Adapters.h"
#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "Core/ORVOHotkeysUtils.h"
#include "platform/classes/TypeInfo.h"

IMPLEMENT_CLASS(TORVOAction, [](TClassBuilder<TORVOAction>& c) {
    c.Implements<INUXObjectLinksSupport>();
    c.Implements<INUXLocalizableComponent>();
    // Published so that FindComponentByID and the adapters' mapping by name can reach it through
    // type information.
    c.Property(u"ID", &TORVOAction::ID, &TORVOAction::SetID);
})
IMPLEMENT_CLASS(TORVOMenuItem, [](TClassBuilder<TORVOMenuItem>& c) {
    c.Implements<INUXObjectLinksSupport>();
    c.Implements<INUXLocalizableComponent>();
    c.Property(u"ID", &TORVOMenuItem::ID, &TORVOMenuItem::SetID);
    c.Property(u"Style", &TORVOMenuItem::Style, &TORVOMenuItem::SetStyle).Default(0);
})
IMPLEMENT_CLASS(TORVOServiceActionManager, [](TClassBuilder<TORVOServiceActionManager>& c) {
    c.Implements<IORVOServiceMenuManager>();
    c.Implements<IORVOServiceAttrExtendable>();
    c.Implements<IORVOServiceActionManager>();
    c.Implements<INUXLocalizationListener>();
})

namespace {
TORVOServiceActionManager* FORVOActionManager = nullptr;
} // namespace

TORVOServiceActionManager* ActionManagerInstance()
{
    // Raising here stops the factories before they make a component that would have no owner.
    if (!FORVOActionManager)
        throw Exception(SActionManagerIsNil);
    return FORVOActionManager;
}

// --- TORVOAction ---------------------------------------------------------------------

void TORVOAction::BeforeDestruction()
{
    // Has to precede the inherited call: the links to this object are cut while it is still whole.
    TNUXObjectLinks::Release(this);
    inherited::BeforeDestruction();
}

void TORVOAction::Localize(const UnicodeString&)
{
    // An ID of "play" reads the keys "play", "play.g" and "play.h" for caption, category and hint,
    // with the present text passed as the default. The section argument is not used.
    SetCaption(ReadLocalizedString(SActionsLangSection, FID, Caption()));
    SetCategory(ReadLocalizedString(SActionsLangSection, FID + u".g", Category()));
    SetHint(ReadLocalizedString(SActionsLangSection, FID + u".h", Hint()));
}

// --- TORVOMenuItem -------------------------------------------------------------------

void TORVOMenuItem::BeforeDestruction()
{
    TNUXObjectLinks::Release(this);
    inherited::BeforeDestruction();
}

void TORVOMenuItem::Localize(const UnicodeString&)
{
    // A separator is known by its caption alone, so giving it a text would turn it into an
    // ordinary item.
    if (IsLine())
        return;
    UnicodeString caption = Caption();
    // For an item linked to an action, the action's caption takes the place of the item's own as
    // the default, unless it is empty.
    if (auto* action = dynamic_cast<TCustomAction*>(Action()); action && !action->Caption().empty())
        caption = action->Caption();
    SetCaption(ReadLocalizedString(SActionsLangSection, FID, caption));
}

Integer TORVOMenuItem::Style() const
{
    // The radio flag wins should both be set.
    return RadioItem() ? 2 : AutoCheck() ? 1 : 0;
}

void TORVOMenuItem::SetStyle(Integer AValue)
{
    // Both flags are cleared first, so that going from 2 to 1 leaves no radio mark behind. Values
    // other than 1 and 2 end up as 0.
    SetAutoCheck(false);
    SetRadioItem(false);
    if (AValue == 1)
        SetAutoCheck(true);
    else if (AValue == 2)
        SetRadioItem(true);
}

// --- TORVOServiceActionManager -------------------------------------------------------

TORVOServiceActionManager::TORVOServiceActionManager() : TComponent(nullptr), FPlaceHolders(New<TNUXStringList>())
{
    TNUXLocalization::ListenerAdd(this);
}

TORVOServiceActionManager::~TORVOServiceActionManager()
{
    // A listener left in the list would be called at the next language change, after its
    // destruction.
    TNUXLocalization::ListenerRemove(this);
    Free(FPlaceHolders);
}

void TORVOServiceActionManager::AfterConstruction()
{
    inherited::AfterConstruction();
    CoreInstance()->RegisterService(static_cast<IORVOServiceActionManager*>(this));
    CoreInstance()->RegisterObject(IORVOAction::IID, &TORVOActionAdapter::CreateObject);
    CoreInstance()->RegisterObject(IORVOMenuItem::IID, &TORVOMenuItemAdapter::CreateObject);
}

void TORVOServiceActionManager::BeforeDestruction()
{
    CoreInstance()->UnregisterService(static_cast<IORVOServiceActionManager*>(this));
    inherited::BeforeDestruction();
}

void TORVOServiceActionManager::Register()
{
    // The pointer is set once New has returned, so ActionManagerInstance still raises while the
    // manager is being constructed.
    FORVOActionManager = New<TORVOServiceActionManager>();
}

void TORVOServiceActionManager::Unregister()
{
    FreeAndNil(FORVOActionManager);
}

TComponent* TORVOServiceActionManager::FindComponentByID(const UnicodeString& AText)
{
    // An empty text would otherwise match the first component whose ID was not set.
    if (AText.empty())
        return nullptr;
    for (Integer i = 0; i < ComponentCount(); ++i) {
        TComponent* component = Components(i);
        // TORVOAction and TORVOMenuItem each publish their own ID, so it is read through type
        // information; components without such a string property are passed over. With duplicate
        // IDs the lowest index wins.
        const TPropInfo* prop = GetPropInfo(component->ClassType(), u"ID");
        if (prop && prop->PropType->Kind == tkUString && GetStrProp(component, prop) == AText)
            return component;
    }
    return nullptr;
}

HRESULT TORVOServiceActionManager::Find(IORVOString* AID, const TGUID& IID, void** AObject)
{
    *AObject = nullptr;
    return Guarded([&] {
        // The search covers actions and menu items alike; IID counts only afterwards, when the
        // adapter is asked for that interface.
        TComponent* component = FindComponentByID(IORVOStringToString(AID));
        return component ? TORVOCoreAdaptersMap::GetAdapter(component, IID, AObject) : E_INVALIDARG;
    });
}

HRESULT TORVOServiceActionManager::FindAction(IORVOString* AID, IORVOAction** AAction)
{
    return Find(AID, IORVOAction::IID, reinterpret_cast<void**>(AAction));
}

HRESULT TORVOServiceActionManager::FindMenuItem(IORVOString* AID, IORVOMenuItem** AMenuItem)
{
    return Find(AID, IORVOMenuItem::IID, reinterpret_cast<void**>(AMenuItem));
}

Integer TORVOServiceActionManager::ComposeHotkey(Word AModifiers, Word AKey)
{
    // Modifiers 5 is 1 + 4 and gives Ctrl and Shift. The key is cut to its low byte, so 0x141
    // becomes 0x41.
    static constexpr struct {
        Word Mask;
        TKeyModifier Modifier;
    } Bits[] = {{1, kmCtrl}, {2, kmAlt}, {4, kmShift}, {8, kmWin}};
    TKeyModifiers modifiers;
    for (const auto& bit : Bits)
        if ((AModifiers & bit.Mask) == bit.Mask)
            modifiers.Include(bit.Modifier);
    return Integer(THotkeyHelper::Make(AKey & 255, modifiers));
}

HRESULT TORVOServiceActionManager::FindPlaceHolder(Integer AID, IORVOMenuItem** AMenuItem)
{
    *AMenuItem = nullptr;
    return Guarded([&] {
        // The numeric id sits in the list's object slot as a pointer-sized number; it is compared
        // here, not dereferenced.
        const Integer index = FPlaceHolders->IndexOfObject(reinterpret_cast<TObject*>(NativeInt(AID)));
        if (index < 0)
            return E_INVALIDARG;
        // Holds the reference until Detach hands it to the caller, who then has to release it.
        TComPtr<IORVOMenuItem> item;
        if (!Supports(FPlaceHolders->Interfaces(index).Get(), item))
            return E_INVALIDARG;
        *AMenuItem = item.Detach();
        return S_OK;
    });
}

void TORVOServiceActionManager::RegisterMenuPlaceHolder(Integer AID, TMenuItem* AMenuItem,
                                                        TORVOMenuPlaceHolderInsertMode AInsertMode)
{
    TComPtr<IUnknown> adapter(
        static_cast<IORVOMenuPlaceHolder*>(New<TORVOMenuPlaceHolderAdapter>(AMenuItem, AInsertMode)));
    FPlaceHolders->Add(UnicodeString(), reinterpret_cast<TObject*>(NativeInt(AID)), adapter.Get());
    // The menu item may belong to another owner; this makes it report its end to Notification
    // below.
    AMenuItem->FreeNotification(this);
}

HRESULT TORVOServiceActionManager::RegisterExtension(IUnknown* AExtension)
{
    return Guarded([&] {
        if (TComPtr<INUXLocalizableComponent> localizable; Supports(AExtension, localizable))
            localizable->Localize(SActionsLangSection);
        if (TComPtr<IORVOActionAdapter> action; Supports(AExtension, action))
            action->LoadHotkeys();
        return S_OK;
    });
}

HRESULT TORVOServiceActionManager::UnregisterExtension(IUnknown* AExtension)
{
    return Guarded([&] {
        if (TComPtr<IORVOMenuItem> item; Supports(AExtension, item)) {
            // Id 11 is the parent menu item: nil takes the item out of its menu before its
            // sub-items are unregistered.
            item->SetValueAsObject(11, nullptr);
            item->RemoveSubItems();
        }
        if (TComPtr<IORVOActionAdapter> action; Supports(AExtension, action)) {
            // Saving must come before releasing, because ReleaseAction drops the hotkey item and
            // SaveHotkeys would then write nothing.
            action->SaveHotkeys();
            action->ReleaseAction();
        }
        return S_OK;
    });
}

void TORVOServiceActionManager::LangChanged()
{
    // Walks the components themselves, not their adapters, so items that no plug-in holds at the
    // moment change language too.
    for (Integer i = 0; i < ComponentCount(); ++i)
        if (TComPtr<INUXLocalizableComponent> localizable; Supports(static_cast<IUnknown*>(Components(i)), localizable))
            localizable->Localize(SActionsLangSection);
}

void TORVOServiceActionManager::Notification(TComponent* AComponent, TOperation Operation)
{
    inherited::Notification(AComponent, Operation);
    // Cuts the links to a component that is going away, including place holder items announced
    // through FreeNotification.
    if (Operation == opRemove)
        TNUXObjectLinks::Release(AComponent);
}

// --- Unit ---------------------------------------------------------------------------

const TUnit ORVOActionsServicesUnit = {
    "ORVO.Actions.Services",
    [] { CoreInstance()->RegisterDependency(&TORVOServiceActionManager::Register, &TORVOServiceActionManager::Unregister); },
    nullptr,
};
