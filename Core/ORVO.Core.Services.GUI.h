#pragma once
// The plug-ins' way into the user interface: forms, controls, image lists,
// popup menus and progress dialogs made by interface identifier, and the
// standard dialogs answered through the service's extensions.
#include <unordered_map>

#include "Core/ORVO.Core.Services.GUI.Core.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Classes.Collections.h"

struct IORVOServiceUI : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceUI, IUnknown, "{4F52564F-5365-7276-6963-655549000000}")
    // A new control of the kind IID on the plug-in's form.
    virtual HRESULT CreateControl(IORVOUIForm* Owner, IORVOUIWinControl* Parent, IORVOString* Name,
                                  IUnknown* EventsHandler, const TGUID& IID, void** Control) = 0;
    // Flags bit 0: embedded as a child window of OwnerWindow.
    virtual HRESULT CreateForm(HWND OwnerWindow, Cardinal Flags, IORVOString* Name, IUnknown* EventsHandler,
                               IORVOUIForm** Form) = 0;
    // A component, or a progress dialog (from any thread).
    virtual HRESULT CreateObject(IORVOUIForm* Owner, IUnknown* EventsHandler, const TGUID& IID, void** Obj) = 0;
};

// A new adapter over a new NUX object owned by the form (nil: unowned).
using TORVOUIComponentFactory = TORVOUIComponent* (*)(IUnknown* AEventsHandler, TComponent* AOwner);

class TORVOCoreServiceUI : public TNUXInterfacedObject, public virtual IORVOServiceUI {
    DECLARE_CLASS(TORVOCoreServiceUI, TNUXInterfacedObject)
public:
    TORVOCoreServiceUI();
    ~TORVOCoreServiceUI() override;

    // Its own interfaces, then the first extension that answers.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;

    HRESULT CreateControl(IORVOUIForm* Owner, IORVOUIWinControl* Parent, IORVOString* Name, IUnknown* EventsHandler,
                          const TGUID& IID, void** Control) override;
    HRESULT CreateForm(HWND OwnerWindow, Cardinal Flags, IORVOString* Name, IUnknown* EventsHandler,
                       IORVOUIForm** Form) override;
    HRESULT CreateObject(IORVOUIForm* Owner, IUnknown* EventsHandler, const TGUID& IID, void** Obj) override;

private:
    std::unordered_map<TGUID, TORVOUIComponentFactory> FControls;
    TNUXList<TComPtr<IUnknown>> FExtensions;
    std::unordered_map<TGUID, TORVOUIComponentFactory> FObjects;
};
