#pragma once
// Actions and menu items as plug-ins see them: property lists over the
// service's components, their numeric ids mapped to published properties,
// with the events, the glyph and the parent menu item served by hand.
//
// Action ids: 1 ID, 2 Caption, 3 Category, 4 Enabled, 5 to 7 the default
// local and global hotkeys (actions made for plug-ins), 8 the execute event.
// Menu item ids: 1 Action, 2 ID, 3 Caption, 4 Enabled, 5 Style, 6 the click
// event, 7 the show event, 10 the glyph, 11 the parent menu item, 12 Visible,
// 13 Checked, 14 Default, 15 ShortCut.
#include "Core/ORVO.Actions.Services.h"
#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "Core/ORVO.Core.Services.Adapters.Images.h"
#include "Core/ORVOHotkeysManager.h"

// Start-up registers the adapters of TORVOMenuItem and TORVOAction.
extern const TUnit ORVOActionsServicesAdaptersUnit;

// An existing action: its execute event calls the plug-in's event object.
class TORVOActionCustomAdapter : public TORVOMappedObjectAdapter,
                                 public virtual IORVOAction,
                                 public virtual INUXLocalizableComponent {
    DECLARE_CLASS(TORVOActionCustomAdapter, TORVOMappedObjectAdapter)
public:
    using TORVOMappedObjectAdapter::TORVOMappedObjectAdapter;
    ~TORVOActionCustomAdapter() override;
    void AfterConstruction() override;

    void Localize(const UnicodeString& ASection) override;

    TORVOAction* Action() const { return static_cast<TORVOAction*>(FObjectRef); }

protected:
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;

private:
    void ActionExecute(TObject* Sender);

    TComPtr<IORVOActionEvent> FActionEvent;
};

// An action made for a plug-in, registered with the hotkeys manager.
class TORVOActionAdapter : public TORVOActionCustomAdapter, public virtual IORVOActionAdapter {
    DECLARE_CLASS(TORVOActionAdapter, TORVOActionCustomAdapter)
public:
    // Over the action of the item.
    explicit TORVOActionAdapter(TORVOHotkeyItem* AHotkeyItem);
    // Releases the action.
    ~TORVOActionAdapter() override;
    void AfterConstruction() override;

    // The core's factory of IORVOAction: a new action owned by the service.
    // Raises "FORVOActionManager is nil" without the service and "Hotkeys
    // Manager not registered" without a hotkeys manager; nothing is left
    // behind then.
    static TComPtr<IUnknown> CreateObject();

    // The item's ID becomes the action's; with one, its hotkeys are read
    // from or written to the settings file.
    void LoadHotkeys() override;
    void SaveHotkeys() override;
    // Unregisters the action from the hotkeys manager and frees it; the
    // item is gone afterwards even when a step fails.
    void ReleaseAction() override;

    TORVOHotkeyItem* HotkeyItem() const { return FHotkeyItem; }

private:
    TORVOHotkeyItem* FHotkeyItem;
};

// The base of the menu-item adapters.
class TORVOCustomMenuItemAdapter : public TORVOMappedObjectAdapter,
                                   public virtual IORVOMenuItem,
                                   public virtual IORVODPIAware {
    DECLARE_CLASS(TORVOCustomMenuItemAdapter, TORVOMappedObjectAdapter)
public:
    using TORVOMappedObjectAdapter::TORVOMappedObjectAdapter;

    // Unregisters, from the last to the first, every sub-item that has a
    // menu-item adapter from the core's menu service.
    HRESULT RemoveSubItems() override;
    // The DPI of the item's scale factor.
    Integer GetDPI() override;
    HRESULT SetDPI(Integer AValue) override { return E_NOTIMPL; }

    TMenuItem* MenuItem() const { return static_cast<TMenuItem*>(FObjectRef); }
};

// A menu item made for a plug-in; owns it.
class TORVOMenuItemAdapter : public TORVOCustomMenuItemAdapter, public virtual INUXLocalizableComponent {
    DECLARE_CLASS(TORVOMenuItemAdapter, TORVOCustomMenuItemAdapter)
public:
    // Over a new menu item owned by the service.
    TORVOMenuItemAdapter();
    // Over an existing item (the adapter map's way).
    TORVOMenuItemAdapter(TObject* AObject, TStreamOwnership AOwnership)
        : TORVOCustomMenuItemAdapter(AObject, AOwnership)
    {
    }
    // Detaches the item from its parent first.
    ~TORVOMenuItemAdapter() override;
    void AfterConstruction() override;

    // The core's factory of IORVOMenuItem; raises "FORVOActionManager is nil"
    // without the service.
    static TComPtr<IUnknown> CreateObject();

    void Localize(const UnicodeString& ASection) override;

    // Nil when the glyph is empty, else a copy of its current image.
    TComPtr<IORVOImage> GlyphImage();
    // Nil (or an image that cannot tell its size) removes the glyph, also a
    // default one of the style; E_INVALIDARG for a size of 0 or less or
    // beyond the image limits.
    HRESULT SetGlyphImage(IORVOImage* AValue);
    IORVOMenuItem* ParentMenuItem() const { return FParentMenuItem.Get(); }
    // Leaves the current parent, then joins AValue: right after a place
    // holder that inserts after itself, else as AValue's last sub-item.
    // Raises "Invalid menu handle" when AValue stands for no menu item and
    // "This menu cannot be a parent" for the item itself or one of its
    // sub-items; the item then stays where it was.
    void SetParentMenuItem(IORVOMenuItem* AValue);

    TORVOMenuItem* Item() const { return static_cast<TORVOMenuItem*>(FObjectRef); }

protected:
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;

private:
    void ItemClick(TObject* Sender);
    void ItemShow(TObject* Sender);

    TComPtr<IORVOActionEvent> FActionEvent;
    TComPtr<IORVOActionEvent> FActionOnShowEvent;
    TComPtr<IORVOMenuItem> FParentMenuItem;
};

// A program menu item offered as a built-in menu; holds, not owns, it.
class TORVOMenuPlaceHolderAdapter : public TORVOCustomMenuItemAdapter, public virtual IORVOMenuPlaceHolder {
    DECLARE_CLASS(TORVOMenuPlaceHolderAdapter, TORVOCustomMenuItemAdapter)
public:
    TORVOMenuPlaceHolderAdapter(TMenuItem* AMenuItem, TORVOMenuPlaceHolderInsertMode AInsertMode)
        : TORVOCustomMenuItemAdapter(AMenuItem, soReference), FInsertMode(AInsertMode)
    {
    }

    TORVOMenuPlaceHolderInsertMode GetInsertMode() override { return FInsertMode; }

private:
    TORVOMenuPlaceHolderInsertMode FInsertMode;
};
