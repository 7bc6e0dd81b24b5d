/*
 * Holds skin controls inside layout items and switches between such items as pages. Schema loading
 * creates or links controls, attaches them to a container, then reads their properties; afterwards
 * bounds, painting and hit tests run over the container's control list. A tabbed group keeps its
 * pages in a vector with an active index, and visibility follows that index: the index must change
 * before the pages are shown or hidden, because the group refuses to hide the page it regards as
 * active. Both item kinds publish their state through a binding provider, which is told when a
 * pin's value changes.
 */
#include "version3/SkinEngine/PYX.Layout.Container.h"

#include <algorithm>

#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXLayoutContainerVisibilityService, [](TClassBuilder<TPYXLayoutContainerVisibilityService>& c) {
    c.Implements<IPYXBindingServiceDataBoolean, IPYXBindingServiceAction>();
})
IMPLEMENT_CLASS(TPYXLayoutContainer, [](TClassBuilder<TPYXLayoutContainer>& c) {
    using S = TPYXLayoutContainer;
    c.Implements<IPYXBindingServiceDataBoolean, IPYXBindingProvider>();
    c.Property(u"ClipChildrens", &S::ClipChildrens, &S::SetClipChildrens).Default(true);
    c.Property(u"InitialVisible", &S::InitialVisible, &S::SetInitialVisible).Default(true);
})
IMPLEMENT_CLASS(TPYXLayoutTabbedGroup, [](TClassBuilder<TPYXLayoutTabbedGroup>& c) {
    c.Implements<IPYXBindingServiceDataText, IPYXBindingServiceDataInteger, IPYXBindingServiceActionScroll,
                 IPYXBindingProvider>();
})

namespace {

constexpr char16_t KeySizeStored[] = u"SizeStored";
constexpr char16_t KeyVisible[] = u"Visible";
constexpr char16_t KeyActivePage[] = u"ActivePage";

TPYXControl* FindSingletonIn(TComponent* AOwner, const UnicodeString& AName)
{
    // Nil owners and empty names find nothing, so callers may pass the scene or main form
    // unchecked. A control of the right name without csSingleton is rejected too: it belongs to
    // one container and must not be pulled into another.
    if (!AOwner || AName.empty())
        return nullptr;
    auto* control = dynamic_cast<TPYXControl*>(AOwner->FindComponent(AName));
    return control && control->Style().Contains(csSingleton) ? control : nullptr;
}

// Changes of several pages count as one for the scene.
class TLayoutLock {
public:
    // The layout is read once and kept, so EndUpdate goes to the same object as BeginUpdate even
    // if the item changes layout meanwhile. An item without a layout makes the lock do nothing.
    explicit TLayoutLock(TPYXLayoutCustomItem* AItem) : FLayout(AItem->GetLayout())
    {
        if (FLayout)
            FLayout->BeginUpdate();
    }
    ~TLayoutLock()
    {
        if (FLayout)
            FLayout->EndUpdate();
    }
    // A copy would call EndUpdate a second time for one BeginUpdate.
    TLayoutLock(const TLayoutLock&) = delete;
    TLayoutLock& operator=(const TLayoutLock&) = delete;

private:
    TPYXLayout* FLayout;
};

} // namespace

TPYXLayoutServices& PYXLayoutServices()
{
    static TPYXLayoutServices services;
    return services;
}

TPYXControl* PYXFindControlSingleton(TPYXLayoutCustomItem* AItem, const UnicodeString& AName)
{
    // A filled slot has the last word: when it returns nil, the default search is not tried.
    if (PYXLayoutServices().FindControlSingleton)
        return PYXLayoutServices().FindControlSingleton(AItem, AName);
    if (TPYXControl* control = FindSingletonIn(AItem->GetScene(), AName))
        return control;
    // The main form comes second, so a control of the scene wins over one of the same name there.
    return FindSingletonIn(SkinEngineManager()->GetMainForm(), AName);
}

// --- Visibility service ---------------------------------------------------------------------

TPYXLayoutContainerVisibilityService::TPYXLayoutContainerVisibilityService(TPYXLayoutContainer* AOwner)
    : TPYXBindingProviderCustomService(AOwner)
{
}

TPYXLayoutContainer* TPYXLayoutContainerVisibilityService::Container() const
{
    // The cast needs no check because the constructor accepts nothing but a container as owner.
    return static_cast<TPYXLayoutContainer*>(Owner());
}

bool TPYXLayoutContainerVisibilityService::DataGetAsBoolean() { return Container()->Visible(); }

// This goes through SetVisible, so a tabbed group keeps its say: toggling the active page leaves
// it shown, toggling another page activates that one.
void TPYXLayoutContainerVisibilityService::Execute() { Container()->SetVisible(!Container()->Visible()); }

// --- Container ------------------------------------------------------------------------------

TPYXLayoutContainer::TPYXLayoutContainer(TComponent* AOwner)
    : TPYXLayoutTexture(AOwner), FProvider(New<TPYXBindingProvider>(this))
{
    // The container has a single DataGetAsBoolean, and it answers for IsActive. Visibility is a
    // boolean as well, so it needs a service object of its own.
    FProvider->RegisterService(PYXPinIsActive, this);
    FProvider->RegisterService(PYXPinVisibility, New<TPYXLayoutContainerVisibilityService>(this));
}

void TPYXLayoutContainer::BeforeDestruction()
{
    // Controls go before the base class starts its teardown, while the container can still answer
    // their RemoveControl calls.
    FreeControls();
    TPYXLayoutTexture::BeforeDestruction();
}

// The provider is freed here and not in BeforeDestruction, since a visibility change during
// teardown still notifies through it.
TPYXLayoutContainer::~TPYXLayoutContainer() { Free(FProvider); }

void TPYXLayoutContainer::AddControl(TPYXControl* AControl)
{
    if (!FControls)
        FControls = New<TPYXControls>();
    FControls->Add(AControl);
}

void TPYXLayoutContainer::RemoveControl(TPYXControl* AControl)
{
    // A control the list is deleting itself is no longer in it.
    if (!FControls || !FControls->Extract(AControl))
        return;
    // An empty list is dropped, so Controls() can turn nil after a removal; loops that remove
    // controls must test the list again on each round.
    if (FControls->Count() == 0)
        FreeAndNil(FControls);
    Invalidate();
}

void TPYXLayoutContainer::FreeControls()
{
    // The list's own deletion frees or detaches each control; the list then
    // goes as the last control does.
    while (FControls && FControls->Count() > 0)
        FControls->Delete(FControls->Count() - 1);
    FreeAndNil(FControls);
}

TPYXControl* TPYXLayoutContainer::CreateControl(TClass AControlClass)
{
    // With the slot empty the control has no owner component, and it is then the container's list
    // that frees it.
    TComponent* owner = PYXLayoutServices().ControlOwner ? PYXLayoutServices().ControlOwner() : nullptr;
    auto* control = static_cast<TPYXControl*>(CreateObject(AControlClass, owner));
    // SetContainer calls back into AddControl, which puts the control in the list; adding it here
    // as well would enter it twice.
    control->SetContainer(this);
    return control;
}

void TPYXLayoutContainer::SetIsActive(bool AValue)
{
    // Listeners hear about real changes only; setting the same state again is silent.
    if (FIsActive == AValue)
        return;
    FIsActive = AValue;
    FProvider->NotifyPinChanged(PYXPinIsActive);
}

bool TPYXLayoutContainer::IsVisibilityAutomatic(bool AInTabbedGroup)
{
    return AutoHide() || (AInTabbedGroup && dynamic_cast<TPYXLayoutTabbedGroup*>(Parent()));
}

void TPYXLayoutContainer::BoundsChanged()
{
    // The base class goes first, so the controls are aligned after it has dealt with the new
    // bounds.
    TPYXLayoutTexture::BoundsChanged();
    for (Integer i = 0; i < ControlCount(); ++i)
        GetControl(i)->AlignControl();
}

void TPYXLayoutContainer::DrawContent(TCanvas* ACanvas, Integer APass)
{
    // Nested items' controls come after, above these.
    if (APass == 1)
        for (Integer i = 0; i < ControlCount(); ++i)
            if (GetControl(i)->Visible())
                GetControl(i)->Paint(ACanvas);
    TPYXLayoutTexture::DrawContent(ACanvas, APass);
}

bool TPYXLayoutContainer::HitTestChildren(TPYXHitTestInfo& AInfo)
{
    const bool childHit = TPYXLayoutTexture::HitTestChildren(AInfo);
    // A control found in a nested item wins, as it was painted later and lies above the
    // container's own controls. A hit on something other than a control does not end the search.
    if (dynamic_cast<TPYXControl*>(AInfo.HitObject))
        return childHit;
    // Painting runs from first to last, so the search runs backwards to meet the topmost control
    // first. Disabled controls are passed over unless the caller asks for them.
    for (Integer i = ControlCount() - 1; i >= 0; --i) {
        TPYXControl* control = GetControl(i);
        if ((control->Enabled() || AInfo.IncludeDisabled) && control->HitTest(AInfo)) {
            AInfo.HitObject = control;
            return true;
        }
    }
    return childHit;
}

void TPYXLayoutContainer::VisibleChanged()
{
    TPYXLayoutTexture::VisibleChanged();
    FProvider->NotifyPinChanged(PYXPinVisibility);
}

void TPYXLayoutContainer::ConfigLoad(TNUXIniFile* AIni, const UnicodeString& ASection)
{
    // The visibility first: hiding stores the current size, which would
    // take the place of the size read.
    if (!IsVisibilityAutomatic(true))
        SetVisible(AIni->ReadBool(ASection, KeyVisible, FInitialVisible));
    UnicodeString size;
    if (AIni->ReadStringEx(ASection, KeySizeStored, size)) {
        // A stored "320,200" becomes width 320 and height 200. Without the entry this code leaves
        // the stored size as it was.
        Integer values[2] = {};
        WideExplodeStringAsIntegerArray(size, u',', values, 2);
        SetStoredSize({values[0], values[1]});
    }
}

void TPYXLayoutContainer::ConfigSave(TNUXIniFile* AIni, const UnicodeString& ASection)
{
    if (!IsVisibilityAutomatic(true))
        AIni->WriteInteger(ASection, KeyVisible, Visible() ? 1 : 0);
    // A size of 0 by 0 counts as nothing stored and writes no entry.
    if (StoredSize() != TSize{})
        AIni->WriteString(ASection, KeySizeStored, IntToStr(StoredSize().cx) + u"," + IntToStr(StoredSize().cy));
}

void TPYXLayoutContainer::SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // Old controls go first, so loading a schema again replaces them instead of adding to them. A
    // node without "controls" leaves the container empty.
    FreeControls();
    TPYXLayoutTexture::SchemaLoad(ANode, ASchema);
    if (TNUXXMLNode* controls = ANode->FindNode("controls"))
        LoadControls(controls, ASchema);
}

void TPYXLayoutContainer::LoadControls(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    for (Integer i = 0; i < ANode->Count(); ++i) {
        TNUXXMLNode* node = ANode->Nodes(i);
        TClass controlClass;
        TPYXControl* control;
        // A node that names a known control class makes a new control. Otherwise its "link" is
        // looked up among the shared controls, and a node that yields neither is skipped without
        // stopping the rest.
        if (ASchema->FindClass(node, TPYXControl::StaticClass(), controlClass)) {
            control = CreateControl(controlClass);
            control->SetName(node->Attributes()->GetValue("name"));
        } else if ((control = PYXFindControlSingleton(this, node->Attributes()->GetValue("link")))) {
            control->SetContainer(this);
        } else {
            continue;
        }
        // Properties are read after SetContainer, so setters that depend on the container find it
        // in place.
        ASchema->LoadObject(control, node);
    }
}

void TPYXLayoutContainer::SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    TPYXLayoutTexture::SchemaSave(ANode, ASchema);
    if (ControlCount() == 0)
        return;
    TNUXXMLNode* controls = ANode->Add("controls");
    for (Integer i = 0; i < ControlCount(); ++i) {
        TPYXControl* control = GetControl(i);
        TNUXXMLNode* node = controls->Add("control");
        // A shared control is written by "link" and without a class, which sends LoadControls down
        // the lookup branch instead of creating a second copy.
        if (control->Style().Contains(csSingleton)) {
            node->Attributes()->Add("link", control->Name());
        } else {
            node->Attributes()->Add("class", SchemaGetClassName(control));
            node->Attributes()->Add("name", control->Name());
        }
        ASchema->SaveObject(control, node);
    }
}

bool TPYXLayoutContainer::GetService(const UnicodeString& APin, const TGUID& AIID, void** AService)
{
    return FProvider->GetService(APin, AIID, AService);
}

void TPYXLayoutContainer::GetPins(TNUXStringList* APins) { FProvider->GetPins(APins); }

void TPYXLayoutContainer::ListenerAdd(IPYXBindingClient* AClient) { FProvider->ListenerAdd(AClient); }

void TPYXLayoutContainer::ListenerRemove(IPYXBindingClient* AClient) { FProvider->ListenerRemove(AClient); }

// --- Tabbed group ---------------------------------------------------------------------------

TPYXLayoutTabbedGroup::TPYXLayoutTabbedGroup(TComponent* AOwner)
    : TPYXLayoutItem(AOwner), FProvider(New<TPYXBindingProvider>(this))
{
    FProvider->RegisterService(PYXPinActivePage, this);
}

void TPYXLayoutTabbedGroup::BeforeDestruction()
{
    // The pages go one by one: none is to be shown on the way.
    FPages.clear();
    TPYXLayoutItem::BeforeDestruction();
}

TPYXLayoutTabbedGroup::~TPYXLayoutTabbedGroup() { Free(FProvider); }

void TPYXLayoutTabbedGroup::SetActivePage(Integer AIndex)
{
    // With three pages, 7 becomes 2 and -4 becomes 0. With no pages the upper bound is -1 and
    // wins, giving the "no page" index.
    const Integer index = std::min(std::max(AIndex, 0), PageCount() - 1);
    if (index == FActivePageIndex)
        return;
    // The index is stored before the pages are updated. CheckChildVisible would otherwise keep the
    // old page shown, and the ChildVisibleChanged call from the new page would not stop at the
    // equality test above.
    FActivePageIndex = index;
    UpdatePagesVisibility();
    FProvider->NotifyPinChanged(PYXPinActivePage);
}

void TPYXLayoutTabbedGroup::UpdatePagesVisibility()
{
    TLayoutLock lock(this);
    for (Integer i = 0; i < PageCount(); ++i)
        Page(i)->SetVisible(i == FActivePageIndex);
}

Integer TPYXLayoutTabbedGroup::PageIndexOf(const UnicodeString& AName) const
{
    for (Integer i = 0; i < PageCount(); ++i)
        if (WideSameText(Page(i)->Name(), AName))
            return i;
    return -1;
}

void TPYXLayoutTabbedGroup::AddItem(TPYXLayoutCustomItem* AItem)
{
    TPYXLayoutItem::AddItem(AItem);
    auto* page = dynamic_cast<TPYXLayoutContainer*>(AItem);
    if (!page)
        return;
    FPages.push_back(page);
    // For the first page the index moves from -1 to 0 and activates it. For later pages the index
    // stays the same and this returns early.
    SetActivePage(FActivePageIndex);
    // Needed for later pages: it hides the newcomer, which may arrive visible, before it can stand
    // beside the active page.
    UpdatePagesVisibility();
}

void TPYXLayoutTabbedGroup::RemoveItem(TPYXLayoutCustomItem* AItem)
{
    TPYXLayoutItem::RemoveItem(AItem);
    // Items that are not pages end here, and so do pages removed during destruction, when the
    // vector is already empty.
    const auto found = std::find(FPages.begin(), FPages.end(), AItem);
    if (found == FPages.end())
        return;
    const Integer index = Integer(found - FPages.begin());
    FPages.erase(found);
    // When the last page goes, SetActivePage(0) clamps to -1, equals the index just set and
    // returns, leaving the group without an active page.
    if (index == FActivePageIndex) {
        // Page 0 is shown even when it takes the removed page's index.
        FActivePageIndex = -1;
        SetActivePage(0);
    } else if (index < FActivePageIndex) {
        // The same page stays active under its new index.
        --FActivePageIndex;
        FProvider->NotifyPinChanged(PYXPinActivePage);
    }
}

void TPYXLayoutTabbedGroup::CheckChildVisible(TPYXLayoutCustomItem* AChild, bool& AVisible)
{
    // Turns a request to hide the active page into one to keep it shown; requests for other
    // children pass unchanged.
    if (!AVisible && FActivePageIndex >= 0 && Page(FActivePageIndex) == AChild)
        AVisible = true;
}

void TPYXLayoutTabbedGroup::ChildVisibleChanged(TPYXLayoutCustomItem* AChild)
{
    const auto found = std::find(FPages.begin(), FPages.end(), AChild);
    // Showing a page from outside makes it active, which hides the others. The hide events this
    // causes are ignored here, so the calls do not go round.
    if (found != FPages.end() && AChild->Visible())
        SetActivePage(Integer(found - FPages.begin()));
}

void TPYXLayoutTabbedGroup::ResetStoredSize()
{
    TPYXLayoutItem::ResetStoredSize();
    for (TPYXLayoutContainer* page : FPages)
        page->SetStoredSize({});
}

void TPYXLayoutTabbedGroup::ConfigLoad(TNUXIniFile* AIni, const UnicodeString& ASection)
{
    UnicodeString name;
    if (!AIni->ReadStringEx(ASection, KeyActivePage, name))
        return;
    TLayoutLock lock(this);
    // A name that no longer matches a page gives -1, which SetActivePage clamps to page 0.
    SetActivePage(PageIndexOf(name));
    for (Integer i = PageCount() - 1; i >= 0; --i)
        Page(i)->Bindings()->FullRefresh();
}

void TPYXLayoutTabbedGroup::ConfigSave(TNUXIniFile* AIni, const UnicodeString& ASection)
{
    // An auto-hide page is not remembered, as its visibility is not the user's choice; the entry
    // is then left untouched.
    if (FActivePageIndex >= 0 && !Page(FActivePageIndex)->AutoHide())
        AIni->WriteString(ASection, KeyActivePage, Page(FActivePageIndex)->Name());
}

void TPYXLayoutTabbedGroup::DataGetAsText(UnicodeString& AText)
{
    AText = FActivePageIndex >= 0 ? Page(FActivePageIndex)->Name() : UnicodeString();
}

void TPYXLayoutTabbedGroup::ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize, Integer& ALineSize,
                                          Integer& APosition)
{
    // With three pages and the second active, the range is 0 to 3 and the position 1.
    AMax = PageCount();
    AMin = 0;
    APageSize = 1;
    ALineSize = 1;
    APosition = FActivePageIndex;
}

void TPYXLayoutTabbedGroup::ScrollInfoSet(Integer APosition)
{
    SetActivePage(std::min(std::max(APosition, 0), PageCount() - 1));
}

bool TPYXLayoutTabbedGroup::GetService(const UnicodeString& APin, const TGUID& AIID, void** AService)
{
    return FProvider->GetService(APin, AIID, AService);
}

void TPYXLayoutTabbedGroup::GetPins(TNUXStringList* APins) { FProvider->GetPins(APins); }

void TPYXLayoutTabbedGroup::ListenerAdd(IPYXBindingClient* AClient) { FProvider->ListenerAdd(AClient); }

void TPYXLayoutTabbedGroup::ListenerRemove(IPYXBindingClient* AClient) { FProvider->ListenerRemove(AClient); }

} // namespace v3
