#pragma once
// The core service through which plug-ins make actions and menu items, find
// them again by their string ID, find the program's menus by number and
// compose hotkey values. The actions and menu items are components the
// service owns; ORVO.Actions.Services.Adapters hands them to plug-ins.
#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "platform/vcl/ActnList.h"

inline constexpr const char16_t* SActionManagerIsNil = u"FORVOActionManager is nil";
inline constexpr const char16_t* SInvalidMenuHandle = u"Invalid menu handle";
inline constexpr const char16_t* SMenuCannotBeParent = u"This menu cannot be a parent";

// The language section of the captions, categories and hints.
inline constexpr const char16_t* SActionsLangSection = u"Common";

// Start-up queues the service's creation with the core's start and its end
// with the core's finalization.
extern const TUnit ORVOActionsServicesUnit;

// --- Interfaces ----------------------------------------------------------------

struct IORVOAction : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOAction, IORVOPropertyList, "{4F52564F-4163-7469-6F6E-000000000000}")
};

struct IORVOActionEvent : virtual IUnknown {
    DECLARE_INTERFACE(IORVOActionEvent, IUnknown, "{4F52564F-4163-7469-6F6E-4576656E7400}")
    virtual void HandleEvent(IUnknown* AData) = 0;
};

struct IORVOMenuItem : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOMenuItem, IORVOPropertyList, "{4F52564F-4D65-6E75-4974-656D00000000}")
    virtual HRESULT RemoveSubItems() = 0;
};

struct IORVOActionAdapter : virtual IORVOAction {
    DECLARE_INTERFACE(IORVOActionAdapter, IORVOAction, "{18620CB4-6D6F-4B52-8ADC-AC4B7F8E06A5}")
    virtual void LoadHotkeys() = 0;
    virtual void SaveHotkeys() = 0;
    virtual void ReleaseAction() = 0;
};

DECLARE_ENUM(TORVOMenuPlaceHolderInsertMode, imAfter, imSubItem)

struct IORVOMenuPlaceHolder : virtual IORVOMenuItem {
    DECLARE_INTERFACE(IORVOMenuPlaceHolder, IORVOMenuItem, "{C12B9F5B-C735-4C6C-9B82-E85E78D91196}")
    virtual TORVOMenuPlaceHolderInsertMode GetInsertMode() = 0;
};

struct IORVOServiceActionManager : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceActionManager, IUnknown, "{4F52564F-5372-7641-6374-696F6E4D616E}")
    virtual HRESULT FindAction(IORVOString* AID, IORVOAction** AAction) = 0;
    // Modifier bits 1 Ctrl, 2 Alt, 4 Shift, 8 Win; the hotkey value itself.
    virtual Integer ComposeHotkey(Word AModifiers, Word AKey) = 0;
};

struct IORVOServiceMenuManager : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceMenuManager, IUnknown, "{4F52564F-5372-764D-656E-754D6E677200}")
    virtual HRESULT FindPlaceHolder(Integer AID, IORVOMenuItem** AMenuItem) = 0;
    virtual HRESULT FindMenuItem(IORVOString* AID, IORVOMenuItem** AMenuItem) = 0;
};

// --- Actions and menu items ------------------------------------------------------

// Releases the links that point at it before it goes.
class TORVOAction : public TAction,
                    public virtual INUXObjectLinksSupport,
                    public virtual INUXLocalizableComponent {
    DECLARE_CLASS(TORVOAction, TAction)
public:
    using TAction::TAction;
    void BeforeDestruction() override;

    // From section "Common": Caption by ID, Category by ID.g, Hint by ID.h,
    // each keeping its value where the key is missing.
    void Localize(const UnicodeString& ASection) override;

    const UnicodeString& ID() const { return FID; }
    void SetID(const UnicodeString& AValue) { FID = AValue; }

private:
    UnicodeString FID;
};

// Releases the links that point at it before it goes.
class TORVOMenuItem : public TNUXMenuItem,
                      public virtual INUXObjectLinksSupport,
                      public virtual INUXLocalizableComponent {
    DECLARE_CLASS(TORVOMenuItem, TNUXMenuItem)
public:
    using TNUXMenuItem::TNUXMenuItem;
    void BeforeDestruction() override;

    // Caption from section "Common" by ID; where the key is missing, the
    // action's caption when it has one, else its own. Lines keep theirs.
    void Localize(const UnicodeString& ASection) override;

    const UnicodeString& ID() const { return FID; }
    void SetID(const UnicodeString& AValue) { FID = AValue; }
    // 0 plain, 1 checks itself when clicked, 2 radio item; other values
    // written give 0.
    Integer Style() const;
    void SetStyle(Integer AValue);

private:
    UnicodeString FID;
};

// --- The service -------------------------------------------------------------------

class TORVOServiceActionManager : public TComponent,
                                  public virtual IORVOServiceMenuManager,
                                  public virtual IORVOServiceAttrExtendable,
                                  public virtual IORVOServiceActionManager,
                                  public virtual INUXLocalizationListener {
    DECLARE_CLASS(TORVOServiceActionManager, TComponent)
public:
    TORVOServiceActionManager();
    ~TORVOServiceActionManager() override;
    // Joins the core's services with its two object factories, and leaves
    // them again.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // The core's initialize and finalize procedures.
    static void Register();
    static void Unregister();

    HRESULT FindAction(IORVOString* AID, IORVOAction** AAction) override;
    Integer ComposeHotkey(Word AModifiers, Word AKey) override;
    HRESULT FindPlaceHolder(Integer AID, IORVOMenuItem** AMenuItem) override;
    HRESULT FindMenuItem(IORVOString* AID, IORVOMenuItem** AMenuItem) override;
    // Localizes what is localizable and loads an action adapter's hotkeys.
    HRESULT RegisterExtension(IUnknown* AExtension) override;
    // Detaches a menu item with its sub-items; saves an action adapter's
    // hotkeys and frees its action.
    HRESULT UnregisterExtension(IUnknown* AExtension) override;
    // Localizes every owned component that is localizable.
    void LangChanged() override;

    // The first owned component, in ownership order, whose published "ID"
    // is exactly AText; nil for an empty text.
    TComponent* FindComponentByID(const UnicodeString& AText);
    // Offers a program menu item to plug-ins under a number.
    void RegisterMenuPlaceHolder(Integer AID, TMenuItem* AMenuItem, TORVOMenuPlaceHolderInsertMode AInsertMode);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    HRESULT Find(IORVOString* AID, const TGUID& IID, void** AObject);

    TNUXStringList* FPlaceHolders;
};

// Raises "FORVOActionManager is nil" while there is no service.
TORVOServiceActionManager* ActionManagerInstance();
