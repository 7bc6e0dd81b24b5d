#pragma once
// The plug-in adapters of the tab strip and the page control: tabs by index,
// pages as tab-sheet adapters the page control keeps, and the switch from one
// tab or page to the next, which the plug-in may refuse.
#include <unordered_map>

#include "Core/ORVO.Core.Services.GUI.Core.h"

class TNUXPageControl;
class TNUXPageControlPage;
class TNUXTabControl;

// --- Interfaces ----------------------------------------------------------------

struct IORVOUITabControl : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUITabControl, IORVOUIWinControl, "{6F756954-6162-4374-726C-000000000000}")
    // Nil: an empty caption.
    virtual HRESULT Add(IORVOString* S) = 0;
    virtual HRESULT Delete(Integer AIndex) = 0;
    virtual HRESULT Get(Integer AIndex, IORVOString** ATab) = 0;
    // -1 when refused.
    virtual Integer GetCount() = 0;
};

struct IORVOUITabSheet : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUITabSheet, IORVOUIWinControl, "{6F756954-6162-5368-6565-740000000000}")
};

struct IORVOUIPageControl : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUIPageControl, IORVOUIWinControl, "{6F756950-6167-6543-7472-6C0000000000}")
    // A new page named by Name (a component name).
    virtual HRESULT Add(IORVOString* Name, IORVOUITabSheet** APage) = 0;
    virtual HRESULT Delete(Integer AIndex) = 0;
    virtual HRESULT Delete2(IORVOUITabSheet* APage) = 0;
    virtual HRESULT Get(Integer AIndex, IORVOUITabSheet** APage) = 0;
    // -1 when refused.
    virtual Integer GetCount() = 0;
};

struct IORVOUITabControlEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUITabControlEvents, IUnknown, "{6F756954-6162-4374-726C-45766E747300}")
    // Keeps its slot; never called.
    virtual void Reserved() = 0;
    // Allow false keeps the current tab.
    virtual void OnChanging(IORVOUITabControl* Sender, Integer AIndex, LongBool& Allow) = 0;
    virtual void OnChanged(IORVOUITabControl* Sender, Integer AIndex) = 0;
};

struct IORVOUIPageControlEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIPageControlEvents, IUnknown, "{6F756950-6167-6543-7472-6C45766E7400}")
    // Allow false keeps the current page.
    virtual void OnChanging(IORVOUIPageControl* Sender, IORVOUITabSheet* APage, LongBool& Allow) = 0;
    virtual void OnChanged(IORVOUIPageControl* Sender, IORVOUITabSheet* APage) = 0;
};

// --- Adapters ----------------------------------------------------------------------

class TORVOUITabControl : public TORVOUIWinControl, public virtual IORVOUITabControl {
    DECLARE_CLASS(TORVOUITabControl, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

    HRESULT Add(IORVOString* S) override;
    HRESULT Delete(Integer AIndex) override;
    HRESULT Get(Integer AIndex, IORVOString** ATab) override;
    Integer GetCount() override;

    TNUXTabControl* TabControl() const;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void Hook() override;
    void Unhook() override;
    void MapProperties() override;

private:
    void TabChanging(TObject*, Integer AIndex);
    void TabChanged(TObject*, Integer AIndex);
};

// One page of a page control, which it frees with itself unless the page
// is gone already.
class TORVOUIPageControlTabSheet : public TORVOUIWinControl, public virtual IORVOUITabSheet {
    DECLARE_CLASS(TORVOUIPageControlTabSheet, TORVOUIWinControl)
public:
    // Without events handler and component owner.
    explicit TORVOUIPageControlTabSheet(TNUXPageControlPage* APage)
        : TORVOUIWinControl(nullptr, nullptr), FPage(APage)
    {
    }

    TNUXPageControlPage* Page() const;

protected:
    TObject* CreateControl(TComponent*) override;
    void Detach() override;
    void MapProperties() override;

private:
    TNUXPageControlPage* FPage;
};

class TORVOUIPageControl : public TORVOUIWinControl, public virtual IORVOUIPageControl {
    DECLARE_CLASS(TORVOUIPageControl, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

    HRESULT Add(IORVOString* Name, IORVOUITabSheet** APage) override;
    HRESULT Delete(Integer AIndex) override;
    HRESULT Delete2(IORVOUITabSheet* APage) override;
    HRESULT Get(Integer AIndex, IORVOUITabSheet** APage) override;
    Integer GetCount() override;

    TNUXPageControl* PageControl() const;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void Hook() override;
    void Unhook() override;
    // 31: the active page's sheet.
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;

private:
    // The sheet made for the page at AIndex; nil for one made otherwise.
    TComPtr<IORVOUITabSheet> SheetAt(Integer AIndex) const;
    void DeletePage(Integer AIndex);
    void PageChanging(TObject*, Integer AIndex);
    void PageChanged(TObject*, Integer AIndex);

    bool FAdding = false;
    std::unordered_map<TNUXPageControlPage*, TComPtr<IORVOUITabSheet>> FSheets;
};
