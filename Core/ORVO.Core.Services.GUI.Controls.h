#pragma once
// The non-visual components of the plug-in GUI: image lists (new ones, and
// views of the program's own lists) and popup menus with their items.
#include "Core/ORVO.Actions.Services.Adapters.h"
#include "Core/ORVO.Core.Services.GUI.Core.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"

// Start-up registers the image-list view for TNUXImageList.
extern const TUnit ORVOCoreServicesGUIControlsUnit;

// --- Interfaces --------------------------------------------------------------

struct IORVOUIImageList : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIImageList, IUnknown, "{6F756949-6D67-4C69-7374-000000000000}")
    virtual HRESULT Add(IORVOImage* AImage) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT Delete(Integer AIndex) = 0;
    virtual HRESULT Draw(HDC DC, Integer AIndex, Integer X, Integer Y, LongBool AEnabled) = 0;
    virtual HRESULT LoadFromResource(NativeUInt AInstance, const char16_t* AResName, const char16_t* AResType) = 0;
    // -1 when refused.
    virtual Integer GetCount() = 0;
    virtual HRESULT GetSize(TSize* ASize) = 0;
    virtual HRESULT SetSize(TSize ASize) = 0;
};

struct IORVOUIImageList2 : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIImageList2, IUnknown, "{6F756949-6D67-4C69-7374-320000000000}")
    virtual HRESULT DrawEx(HDC DC, Integer AIndex, const TRect& R, LongBool AEnabled) = 0;
};

struct IORVOUIMenuItem : virtual IORVOMenuItem {
    DECLARE_INTERFACE(IORVOUIMenuItem, IORVOMenuItem, "{6F75694D-656E-7549-7465-6D0000000000}")
    virtual HRESULT Add(IORVOString* AID, IORVOUIMenuItem** AMenuItem) = 0;
    virtual HRESULT Delete(Integer AIndex) = 0;
    virtual HRESULT Get(Integer AIndex, const TGUID& IID, void** AItem) = 0;
    // -1 when refused.
    virtual Integer GetCount() = 0;
};

struct IORVOUIPopupMenu : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIPopupMenu, IUnknown, "{6F756950-6F70-7570-4D65-6E7500000000}")
    virtual HRESULT Add(IORVOString* AID, IORVOUIMenuItem** AItem) = 0;
    virtual HRESULT Delete(Integer AIndex) = 0;
    virtual HRESULT DeleteChildren() = 0;
    virtual HRESULT Get(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    // -1 when refused.
    virtual Integer GetCount() = 0;
    virtual HRESULT Popup(Integer X, Integer Y) = 0;
    virtual HRESULT Popup2(TRect R) = 0;
};

// --- Image lists ---------------------------------------------------------------

// A view of an existing list, which it does not free.
class TORVOUICustomImageList : public TORVOUIComponent,
                               public virtual IORVOUIImageList,
                               public virtual IORVOUIImageList2,
                               public virtual IORVODPIAware {
    DECLARE_CLASS(TORVOUICustomImageList, TORVOUIComponent)
public:
    // Over AList, without events handler.
    explicit TORVOUICustomImageList(TNUXImageList* AList) : TORVOUIComponent(nullptr, nullptr), FExisting(AList) {}
    // The adapters map's procedure for TNUXImageList.
    static TComPtr<IUnknown> CreateAdapter(TObject* AObject, TStreamOwnership AOwnership);

    // Refuses a size of 0 or less or beyond the surface limits.
    HRESULT Add(IORVOImage* AImage) override;
    HRESULT Clear() override;
    HRESULT Delete(Integer AIndex) override;
    HRESULT Draw(HDC DC, Integer AIndex, Integer X, Integer Y, LongBool AEnabled) override;
    HRESULT LoadFromResource(NativeUInt AInstance, const char16_t* AResName, const char16_t* AResType) override;
    Integer GetCount() override;
    HRESULT GetSize(TSize* ASize) override;
    HRESULT SetSize(TSize ASize) override;
    HRESULT DrawEx(HDC DC, Integer AIndex, const TRect& R, LongBool AEnabled) override;
    // The list's source DPI; 96 when refused.
    Integer GetDPI() override;
    HRESULT SetDPI(Integer AValue) override;

    TNUXImageList* ImageList() const { return static_cast<TNUXImageList*>(FObjectRef); }

protected:
    TObject* CreateControl(TComponent* AOwner) override { return FExisting; }

private:
    TNUXImageList* FExisting = nullptr;
};

// Over a new list of its own, freed with the adapter.
class TORVOUIImageList : public TORVOUICustomImageList {
    DECLARE_CLASS(TORVOUIImageList, TORVOUICustomImageList)
public:
    TORVOUIImageList(IUnknown* AEventsHandler, TComponent* AOwner) : TORVOUICustomImageList(nullptr)
    {
        FEventsHandler = AEventsHandler;
        FObjectOwnership = soOwned;
    }

protected:
    TObject* CreateControl(TComponent* AOwner) override { return New<TNUXImageList>(nullptr); }
};

// --- Popup menus -------------------------------------------------------------

// A menu item of a plug-in's popup menu; the item belongs to the action
// manager and its parent item.
class TORVOUIMenuItemAdapter : public TORVOMenuItemAdapter, public virtual IORVOUIMenuItem {
    DECLARE_CLASS(TORVOUIMenuItemAdapter, TORVOMenuItemAdapter)
public:
    // The adapter is the item's link data, so the adapters map finds it again.
    explicit TORVOUIMenuItemAdapter(TORVOMenuItem* AItem) : TORVOMenuItemAdapter(AItem, soReference) {}
    // A new item with the ID (nil: none, else localized by it) appended to
    // AParent, and its adapter.
    static TComPtr<IORVOUIMenuItem> AddItem(TMenuItem* AParent, IORVOString* AID);

    HRESULT RemoveSubItems() override;
    HRESULT Add(IORVOString* AID, IORVOUIMenuItem** AMenuItem) override;
    HRESULT Delete(Integer AIndex) override;
    HRESULT Get(Integer AIndex, const TGUID& IID, void** AItem) override;
    Integer GetCount() override;
};

class TORVOUIPopupMenu : public TORVOUIComponent, public virtual IORVOUIPopupMenu {
    DECLARE_CLASS(TORVOUIPopupMenu, TORVOUIComponent)
public:
    using TORVOUIComponent::TORVOUIComponent;

    HRESULT Add(IORVOString* AID, IORVOUIMenuItem** AItem) override;
    HRESULT Delete(Integer AIndex) override;
    HRESULT DeleteChildren() override;
    HRESULT Get(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetCount() override;
    HRESULT Popup(Integer X, Integer Y) override;
    // Opens under R; the popup event gets R's centre.
    HRESULT Popup2(TRect R) override;

    TNUXPopupMenu* Menu() const { return static_cast<TNUXPopupMenu*>(FObjectRef); }

protected:
    TObject* CreateControl(TComponent* AOwner) override { return New<TNUXPopupMenu>(AOwner); }

private:
    void DoPopupEvent(Integer X, Integer Y);
};
