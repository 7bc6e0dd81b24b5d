/*
 * Adapts a tab strip and a page control to plug-in interfaces, with tabs addressed by index and
 * pages handed out as tab-sheet adapters. Hook points the control's changing and changed events at
 * private methods, which pass them to the plug-in's events interface; a refusal there becomes an
 * EAbort that stops the switch. The page control keeps the sheet of each page it adds in FSheets,
 * keyed by the page, and looks it up there for events, Get and the active-page property. FAdding
 * silences those events while a page is being added and its sheet is not yet in the map.
 */
#include "Core/ORVO.Core.Services.GUI.Controls.Tabs.h"

#include "NUX/Controls/NUX.UI.TabControl.h"

IMPLEMENT_CLASS(TORVOUITabControl, [](TClassBuilder<TORVOUITabControl>& c) { c.Implements<IORVOUITabControl>(); })
IMPLEMENT_CLASS(TORVOUIPageControlTabSheet,
                [](TClassBuilder<TORVOUIPageControlTabSheet>& c) { c.Implements<IORVOUITabSheet>(); })
IMPLEMENT_CLASS(TORVOUIPageControl, [](TClassBuilder<TORVOUIPageControl>& c) { c.Implements<IORVOUIPageControl>(); })

namespace {

// An ID has meaning only within its adapter class: 31 is the active index on a tab control and the
// active sheet on a page control, but the caption on a tab sheet.
constexpr Integer TabsPropActive = 31;
// Besides being mapped on the sheet, this ID lets the page control turn a sheet back into an
// index, in Delete2 and DoSetValueAsObject.
constexpr Integer TabsPropPageIndex = 32;

// The tab controls keep the current tab when the changing event raises.
void RefuseTabChange() { throw EAbort(u"Operation aborted"); }

// A new strip has no tab yet its active index is 0: settled before the
// handler hears of it, so its first event is a real switch.
template <class T>
T* NewSettledTabControl(TComponent* AOwner)
{
    T* control = New<T>(AOwner);
    control->FullRefresh();
    return control;
}

} // namespace

// --- Tab control -----------------------------------------------------------------------

TNUXTabControl* TORVOUITabControl::TabControl() const { return static_cast<TNUXTabControl*>(FObjectRef); }


TObject* TORVOUITabControl::CreateControl(TComponent* AOwner) { return NewSettledTabControl<TNUXTabControl>(AOwner); }

void TORVOUITabControl::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    MapProperty(TabsPropActive, u"ActiveIndex", Control());
}

void TORVOUITabControl::Hook()
{
    // The base hooks first here and unhooks last in Unhook, so the tab events are connected only
    // while the base's own hooks are in place.
    TORVOUIWinControl::Hook();
    TabControl()->SetOnTabChanging(TNUXTabsActiveChangeEvent(this, &TORVOUITabControl::TabChanging));
    TabControl()->SetOnTabChanged(TNUXTabsActiveChangeEvent(this, &TORVOUITabControl::TabChanged));
}

void TORVOUITabControl::Unhook()
{
    TabControl()->SetOnTabChanging({});
    TabControl()->SetOnTabChanged({});
    TORVOUIWinControl::Unhook();
}

void TORVOUITabControl::TabChanging(TObject*, Integer AIndex)
{
    auto events = Events<IORVOUITabControlEvents>();
    if (!events)
        return;
    // Starts as true, with all bits set, so a handler that leaves it alone allows the switch. Only
    // zero refuses.
    LongBool allow = -1;
    events->OnChanging(this, AIndex, allow);
    if (!allow)
        RefuseTabChange();
}

void TORVOUITabControl::TabChanged(TObject*, Integer AIndex)
{
    if (auto events = Events<IORVOUITabControlEvents>())
        events->OnChanged(this, AIndex);
}

HRESULT TORVOUITabControl::Add(IORVOString* S)
{
    return CheckedCall(CheckAccess(), [&] {
        TabControl()->Tabs()->Add(IORVOStringToString(S), nullptr);
        return S_OK;
    });
}

HRESULT TORVOUITabControl::Delete(Integer AIndex)
{
    return CheckedCall(CheckAccess(), [&] {
        TabControl()->Tabs()->Delete(AIndex);
        return S_OK;
    });
}

HRESULT TORVOUITabControl::Get(Integer AIndex, IORVOString** ATab)
{
    // The pointer is tested and cleared before access is checked, so a caller that gets a failure
    // finds nil and not a stale value.
    if (!ATab)
        return E_POINTER;
    *ATab = nullptr;
    // Detach passes the string's reference to the caller, who has to release it.
    return CheckedCall(CheckAccess(), [&] {
        *ATab = ORVOString(TabControl()->Tabs()->Items(AIndex)->Caption()).Detach();
        return S_OK;
    });
}

// -1 keeps refused access apart from 0, a strip without tabs.
Integer TORVOUITabControl::GetCount() { return Succeeded(CheckAccess()) ? TabControl()->Tabs()->Count() : -1; }

// --- Tab sheet ---------------------------------------------------------------------------

TNUXPageControlPage* TORVOUIPageControlTabSheet::Page() const { return static_cast<TNUXPageControlPage*>(FObjectRef); }

// Wraps the page given to the constructor instead of creating a control, which is why the owner is
// ignored.
TObject* TORVOUIPageControlTabSheet::CreateControl(TComponent*) { return FPage; }

void TORVOUIPageControlTabSheet::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    MapProperty(31, u"Caption", Control());
    MapProperty(TabsPropPageIndex, u"PageIndex", Control());
    MapProperty(33, u"PageVisible", Control());
}

void TORVOUIPageControlTabSheet::Detach()
{
    // Fetched before the base detaches, because Page() reads FObjectRef and that must not be
    // relied on afterwards.
    TNUXPageControlPage* page = Page();
    TORVOUIWinControl::Detach();
    // The sheet owns its page; one that is gone was freed by its form or by
    // the page control's Delete.
    Free(page);
}

// --- Page control --------------------------------------------------------------------------

TNUXPageControl* TORVOUIPageControl::PageControl() const { return static_cast<TNUXPageControl*>(FObjectRef); }

TObject* TORVOUIPageControl::CreateControl(TComponent* AOwner)
{
    return NewSettledTabControl<TNUXPageControl>(AOwner);
}

void TORVOUIPageControl::Hook()
{
    TORVOUIWinControl::Hook();
    PageControl()->SetOnTabChanging(TNUXTabsActiveChangeEvent(this, &TORVOUIPageControl::PageChanging));
    PageControl()->SetOnTabChanged(TNUXTabsActiveChangeEvent(this, &TORVOUIPageControl::PageChanged));
}

void TORVOUIPageControl::Unhook()
{
    PageControl()->SetOnTabChanging({});
    PageControl()->SetOnTabChanged({});
    TORVOUIWinControl::Unhook();
}

TComPtr<IORVOUITabSheet> TORVOUIPageControl::SheetAt(Integer AIndex) const
{
    TNUXPageControl* control = PageControl();
    // The check also covers -1, so callers may pass an active index without testing it first. With
    // three pages, 0 to 2 go on to the map and -1 or 3 give nil.
    if (AIndex < 0 || AIndex >= control->PageCount())
        return nullptr;
    auto it = FSheets.find(control->Pages(AIndex));
    return it == FSheets.end() ? nullptr : it->second;
}

void TORVOUIPageControl::PageChanging(TObject*, Integer AIndex)
{
    // While Add runs, the new page is not in FSheets yet, so the plug-in would be told of a switch
    // to a nil sheet.
    if (FAdding)
        return;
    auto events = Events<IORVOUIPageControlEvents>();
    if (!events)
        return;
    LongBool allow = -1;
    events->OnChanging(this, SheetAt(AIndex).Get(), allow);
    if (!allow)
        RefuseTabChange();
}

void TORVOUIPageControl::PageChanged(TObject*, Integer AIndex)
{
    if (FAdding)
        return;
    if (auto events = Events<IORVOUIPageControlEvents>())
        events->OnChanged(this, SheetAt(AIndex).Get());
}

HRESULT TORVOUIPageControl::Add(IORVOString* Name, IORVOUITabSheet** APage)
{
    if (!APage)
        return E_POINTER;
    *APage = nullptr;
    return CheckedCall(CheckAccess(), [&] {
        // Building the scope sets FAdding and binds Flag to it. The destructor clears it on every
        // way out, exceptions included; a flag left set would mute page events for good.
        struct TAddingScope {
            bool& Flag;
            ~TAddingScope() { Flag = false; }
        } adding{FAdding = true};
        TNUXPageControlPage* page = PageControl()->AddPage(UnicodeString());
        try {
            // The page is already in the control when it gets its name. If naming raises, the page
            // is freed again so that a failed Add leaves nothing behind.
            page->SetName(IORVOStringToString(Name));
        } catch (...) {
            Free(page);
            throw;
        }
        // Two references result: FSheets keeps one for as long as the page is listed, and Detach
        // gives the other to the caller.
        TComPtr<IORVOUITabSheet> sheet(static_cast<IORVOUITabSheet*>(New<TORVOUIPageControlTabSheet>(page)));
        FSheets[page] = sheet;
        *APage = sheet.Detach();
        return S_OK;
    });
}

void TORVOUIPageControl::DeletePage(Integer AIndex)
{
    TNUXPageControl* control = PageControl();
    if (AIndex < 0 || AIndex >= control->PageCount())
        throw EListError(u"List index out of bounds");
    TNUXPageControlPage* page = control->Pages(AIndex);
    // The sheet stays alive until the page is gone, so that its last
    // release does not free the page a second time.
    TComPtr<IORVOUITabSheet> sheet;
    // The entry goes before the page does, so the map is not left with a key to a freed page and
    // SheetAt no longer finds this sheet.
    if (auto it = FSheets.find(page); it != FSheets.end()) {
        sheet = it->second;
        FSheets.erase(it);
    }
    Free(page);
}

HRESULT TORVOUIPageControl::Delete(Integer AIndex)
{
    return CheckedCall(CheckAccess(), [&] {
        DeletePage(AIndex);
        return S_OK;
    });
}

HRESULT TORVOUIPageControl::Delete2(IORVOUITabSheet* APage)
{
    return CheckedCall(CheckAccess(), [&] {
        if (!APage)
            return E_INVALIDARG;
        // The sheet is translated to its page index, and deletion then follows the same path as
        // Delete. A failed read returns its own code, and an index of -1 would raise in
        // DeletePage.
        Integer index = -1;
        if (const HRESULT read = APage->GetValueAsInt32(TabsPropPageIndex, &index); Failed(read))
            return read;
        DeletePage(index);
        return S_OK;
    });
}

HRESULT TORVOUIPageControl::Get(Integer AIndex, IORVOUITabSheet** APage)
{
    if (!APage)
        return E_POINTER;
    *APage = nullptr;
    return CheckedCall(CheckAccess(), [&] {
        // An index out of range and a page without a sheet in FSheets both end as E_UNEXPECTED.
        TComPtr<IORVOUITabSheet> sheet = SheetAt(AIndex);
        if (!sheet)
            return E_UNEXPECTED;
        *APage = sheet.Detach();
        return S_OK;
    });
}

Integer TORVOUIPageControl::GetCount() { return Succeeded(CheckAccess()) ? PageControl()->PageCount() : -1; }

TComPtr<IUnknown> TORVOUIPageControl::DoGetValueAsObject(Integer AID)
{
    if (AID != TabsPropActive)
        return TORVOUIWinControl::DoGetValueAsObject(AID);
    // Only the active page is answered here; other IDs went to the base above. No active page is
    // an error, not a nil result.
    TComPtr<IORVOUITabSheet> sheet = SheetAt(PageControl()->ActiveIndex());
    if (!sheet)
        throw Exception(u"The page control has no active page");
    return TComPtr<IUnknown>(sheet);
}

void TORVOUIPageControl::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    if (AID != TabsPropActive) {
        TORVOUIWinControl::DoSetValueAsObject(AID, AValue, AResult);
        return;
    }
    TComPtr<IORVOUITabSheet> sheet;
    Integer index = -1;
    // The order matters: sheet is filled by Supports, so its index can be read only after that
    // succeeded. A failure at any step leaves the active page as it was.
    if (!AValue || !Supports(AValue, sheet) || Failed(sheet->GetValueAsInt32(TabsPropPageIndex, &index))) {
        AResult = E_INVALIDARG;
        return;
    }
    PageControl()->SetActiveIndex(index);
}
