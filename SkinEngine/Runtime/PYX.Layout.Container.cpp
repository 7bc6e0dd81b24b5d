/*
 * Implements a skin container, which keeps its controls in a list separate from its layout
 * children, and a tabbed group, which treats its container children as pages. The container
 * forwards layout, drawing, hit testing, loading and saving to both the base item and its control
 * list. In the group, page changes run through SetPageIndex, which updates page visibility, tells
 * the bound clients and may start an animation. FPages and FPageIndex must agree whenever a page
 * is added, removed or reordered, and FUpdatingVisibility keeps the group's own visibility changes
 * from being taken for requests to switch page.
 */
#include "SkinEngine/Runtime/PYX.Layout.Container.h"

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEngine/Providers/PYX.Binding.Popup.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"

IMPLEMENT_CLASS(TPYXLayoutContainer, [](TClassBuilder<TPYXLayoutContainer>& c) {
    using L = TPYXLayoutContainer;
    c.Property(u"ClipChildren", &L::ClipChildren, &L::SetClipChildren).Default(true);
    c.Property(u"DisplayName", &L::DisplayName, &L::SetDisplayName);
    // The default repeats the initializer of FInitialVisible, so change both together.
    c.Property(u"InitialVisible", &L::InitialVisible, &L::SetInitialVisible).Default(true);
    c.Property(u"PopupMenu", &L::PopupMenu, &L::SetPopupMenu);
    c.Property(u"OnResize", &L::OnResize, &L::SetOnResize);
    c.Implements<IPYXHandlersMouseHover>();
    c.Implements<IPYXHandlersContextMenu>();
    c.Implements<IPYXControlContainer>();
    c.Implements<IPYXBindingServiceDataBoolean>();
    c.Implements<IPYXBindingProvider>();
})
IMPLEMENT_CLASS(TPYXLayoutContainerVisibilityService, [](TClassBuilder<TPYXLayoutContainerVisibilityService>& c) {
    c.Implements<IPYXBindingServiceDataBoolean>();
    c.Implements<IPYXBindingServiceAction>();
})

IMPLEMENT_CLASS(TPYXLayoutTabbedGroup, [](TClassBuilder<TPYXLayoutTabbedGroup>& c) {
    using G = TPYXLayoutTabbedGroup;
    c.Property(u"Animation", &G::Animation, &G::SetAnimation).Default(tgaNone);
    c.Property(u"AnimationOptionsPaperSlide", &G::AnimationOptionsPaperSlide, &G::SetAnimationOptionsPaperSlide);
    c.Property(u"AnimationTime", &G::AnimationTime, &G::SetAnimationTime).Default(1000);
    c.Property(u"AnimationTransitionMode", &G::AnimationTransitionMode, &G::SetAnimationTransitionMode)
        .Default(ateAccelerateDecelerate);
    // Not stored as a property; the selection is kept in the settings by page name, through
    // DoConfigSave and DoConfigLoad.
    c.Property(u"PageIndex", &G::PageIndex, &G::SetPageIndex).Stored(false);
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<IPYXBindingServiceDataInteger>();
    c.Implements<IPYXBindingServiceActionScroll>();
    c.Implements<IPYXBindingProvider>();
    c.Implements<INUXAnimateControl>();
})
IMPLEMENT_CLASS(TPYXLayoutTabbedGroupServicePages)

const TUnit PYXLayoutContainerUnit{"PYX.Layout.Container",
                                   [] {
                                       RegisterClass(TPYXLayoutContainer::StaticClass());
                                       RegisterClass(TPYXLayoutTabbedGroup::StaticClass());
                                   },
                                   [] {
                                       UnRegisterClass(TPYXLayoutTabbedGroup::StaticClass());
                                       UnRegisterClass(TPYXLayoutContainer::StaticClass());
                                   }};

namespace {
const UnicodeString SIsActivePin = u"IsActive";
const UnicodeString SVisibilityPin = u"Visibility";
// Serves both as pin name and as settings key, so renaming it would also stop saved page
// selections from being found.
const UnicodeString SActivePagePin = u"ActivePage";
} // namespace

TPYXLayoutContainer::TPYXLayoutContainer(TComponent* AOwner)
    : TPYXLayoutTexture(AOwner), FControls(New<TPYXControls>()), FProvider(New<TPYXBindingProvider>(this))
{
    FProvider->RegisterService(SIsActivePin, this);
    // The container has a single DataGetAsBoolean, already taken by "IsActive", so the second
    // boolean pin needs a service object of its own.
    FProvider->RegisterService(SVisibilityPin, New<TPYXLayoutContainerVisibilityService>(this));
}

TPYXLayoutContainer::~TPYXLayoutContainer()
{
    Free(FProvider);
    Free(FControls);
}

// Runs while FControls and FProvider still exist; the destructor frees them afterwards. Clearing
// the menu first also cancels the free notification this container registered with it.
void TPYXLayoutContainer::BeforeDestruction()
{
    SetPopupMenu(nullptr);
    FControls->Clear();
    TPYXLayoutTexture::BeforeDestruction();
}

bool TPYXLayoutContainer::IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const
{
    return TPYXLayoutTexture::IsChild(AItem, ARecursive) || FControls->IsChild(AItem, ARecursive);
}

// The controls are not layout children, so the base class does not reach them. This and the next
// three overrides pass each change on to FControls after the base has handled it.
void TPYXLayoutContainer::BoundsChanged()
{
    TPYXLayoutTexture::BoundsChanged();
    FControls->Realign();
}

void TPYXLayoutContainer::ScaleFactorChanged()
{
    TPYXLayoutTexture::ScaleFactorChanged();
    FControls->UpdateScaleFactor();
}

void TPYXLayoutContainer::LocalizationChanged()
{
    TPYXLayoutTexture::LocalizationChanged();
    FControls->LocalizationChanged();
}

void TPYXLayoutContainer::SkinLoaded()
{
    TPYXLayoutTexture::SkinLoaded();
    FControls->SkinLoaded();
}

void TPYXLayoutContainer::VisibleChanged()
{
    TPYXLayoutTexture::VisibleChanged();
    FProvider->NotifyPinChanged(SVisibilityPin);
}

void TPYXLayoutContainer::DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass)
{
    // Controls are drawn in the content pass alone. They come before the base call, so anything
    // the base paints in that pass lands on top of them.
    if (APass == dpContent)
        FControls->Draw(ACanvas);
    TPYXLayoutTexture::DrawItem(ACanvas, APass);
}

bool TPYXLayoutContainer::HitTestChildren(TPYXHitTestInfo& AHitTest)
{
    bool hit = TPYXLayoutTexture::HitTestChildren(AHitTest);
    // A control already found among the nested layout items wins. If the hit is only a layout
    // item, or nothing, this container's own controls get a chance to replace it.
    if (!dynamic_cast<TPYXControl*>(AHitTest.HitObject))
        hit = FControls->HitTest(AHitTest) || hit;
    return hit;
}

void TPYXLayoutContainer::LayoutLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // Drops the current controls first, so loading a layout a second time does not add to the old
    // set.
    FControls->Clear();
    TPYXLayoutTexture::LayoutLoad(ANode, ASchema);
    FControls->SchemaLoad(ANode, ASchema, this);
}

void TPYXLayoutContainer::LayoutSave(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    TPYXLayoutTexture::LayoutSave(ANode, ASchema);
    FControls->SchemaSave(ANode, ASchema);
}

void TPYXLayoutContainer::DoConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // The size is saved with the scale factor taken out and gets the current one on loading. For
    // example, a width of 300 at 150% is saved as 200 and comes back as 400 at 200%. Without the
    // key the present size stays.
    if (AConfig->ExistsKey(ASection, u"SizeStored"))
        SetSizeStored(ScaleFactor()->Apply(AConfig->ReadSize(ASection, u"SizeStored")));
    if (!KeepsVisibility())
        SetVisible(AConfig->ReadBool(ASection, u"Visible", FInitialVisible));
}

void TPYXLayoutContainer::DoConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    if (!KeepsVisibility())
        AConfig->WriteBool(ASection, u"Visible", Visible(), FInitialVisible);
    // A size of 0 by 0 counts as not set and is not written; one nonzero dimension is enough to
    // save both.
    if (SizeStored().cx != 0 || SizeStored().cy != 0)
        AConfig->WriteSize(ASection, u"SizeStored", ScaleFactor()->Revert(SizeStored()));
}

void TPYXLayoutContainer::ControlRemove(TPYXControl* AControl)
{
    if (FControls->Extract(AControl))
        Invalidate();
}

void TPYXLayoutContainer::MouseHover(bool AEnter)
{
    // Repeated enter or leave calls stop here, so listeners hear of "IsActive" only when it really
    // changes.
    if (FIsActive == AEnter)
        return;
    FIsActive = AEnter;
    FProvider->NotifyPinChanged(SIsActivePin);
}

void TPYXLayoutContainer::ShowContextMenu(TMouseButton AButton, const TPoint& P)
{
    if (HasContextMenu(AButton))
        ShowPopupMenu(FPopupMenu, AButton == mbRight, P, this, this, ClientRectOnScreen());
}

bool TPYXLayoutContainer::GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService)
{
    return FProvider->GetService(APinName, AIID, AService);
}

UnicodeString TPYXLayoutContainer::ActualDisplayName() const
{
    UnicodeString result = ExpandSkinCustomText(FDisplayName);
    if (result.empty())
        result = ReadActionText(Name());
    return result.empty() ? Name() : result;
}

void TPYXLayoutContainer::SetDisplayName(const UnicodeString& AValue)
{
    if (FDisplayName == AValue)
        return;
    FDisplayName = AValue;
    // In a tabbed group this ends in SheetChanged for the tab controls, whose captions come from
    // ActualDisplayName.
    if (Parent())
        Parent()->ItemNameChanged(this);
}

void TPYXLayoutContainer::SetPopupMenu(TPopupMenu* AValue)
{
    if (FPopupMenu == AValue)
        return;
    // The menu is not owned here. The free notification lets Notification reset the pointer when
    // the menu is destroyed first, so registration has to move along with the pointer.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = AValue;
    if (FPopupMenu)
        FPopupMenu->FreeNotification(this);
}

void TPYXLayoutContainer::Notification(TComponent* AComponent, TOperation AOperation)
{
    TPYXLayoutTexture::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

bool TPYXLayoutContainer::KeepsVisibility() const
{
    // Without a parent the cast yields null, so only auto-hiding counts then.
    return AutoHide() || dynamic_cast<TPYXLayoutTabbedGroup*>(Parent());
}

// Goes through SetVisible so that a parent can step in: a tabbed group turns hiding its active
// page back into showing it, and showing another page makes that one active.
void TPYXLayoutContainerVisibilityService::Execute() { Container()->SetVisible(!Container()->Visible()); }

// --- Tabbed group -------------------------------------------------------------

TPYXLayoutTabbedGroup::TPYXLayoutTabbedGroup(TComponent* AOwner)
    : TPYXLayoutItem(AOwner),
      FAnimationOptionsPaperSlide(New<TPYXPaperSlideAnimationOptions>()),
      FProvider(New<TPYXBindingProvider>(this))
{
    FProvider->RegisterService(SActivePagePin, this);
    FProvider->RegisterService(u"Pages", New<TPYXLayoutTabbedGroupServicePages>(this));
}

TPYXLayoutTabbedGroup::~TPYXLayoutTabbedGroup()
{
    Free(FProvider);
    Free(FAnimationOptionsPaperSlide);
}

void TPYXLayoutTabbedGroup::BeforeDestruction()
{
    // Page animations are created with this group as owner, so they must go before the group does.
    GetAnimationManager()->RemoveOwner(this);
    TPYXLayoutItem::BeforeDestruction();
}

void TPYXLayoutTabbedGroup::AddItem(TPYXLayoutCustomItem* AItem)
{
    TPYXLayoutItem::AddItem(AItem);
    auto* page = dynamic_cast<TPYXLayoutContainer*>(AItem);
    // Children that are not containers stay ordinary layout items and never become pages.
    if (!page)
        return;
    FPages.push_back(page);
    // For the first page, -1 is clamped to 0 and selects it. For later pages the index is
    // unchanged and the call returns early, so UpdatePagesVisibility below is what hides the
    // newcomer.
    SetPageIndex(FPageIndex);
    UpdatePagesVisibility();
    NotifyClients([&](IPYXBindingClientTabControl* c) { c->SheetAdded(page); });
}

void TPYXLayoutTabbedGroup::RemoveItem(TPYXLayoutCustomItem* AItem)
{
    // Taken before the removal, while FPageIndex still matches FPages.
    TPYXLayoutContainer* active = ActivePage();
    TPYXLayoutItem::RemoveItem(AItem);
    auto it = std::find(FPages.begin(), FPages.end(), AItem);
    if (it == FPages.end())
        return;
    FPages.erase(it);
    if (AItem == active) {
        // Resetting to -1 makes SetPageIndex see a change even if page 0 was the one removed, and
        // prevents an animation from a page that is gone. With no pages left the index stays -1.
        FPageIndex = -1;
        SetPageIndex(0);
    } else
        FPageIndex = IndexOfPage(active);
    NotifyClients([&](IPYXBindingClientTabControl* c) { c->SheetRemoved(AItem); });
}

void TPYXLayoutTabbedGroup::ChangeItemZOrder(TPYXLayoutCustomItem* AItem, Integer ANewIndex)
{
    TPYXLayoutContainer* active = ActivePage();
    // Selects the previously active page again on every way out, including an exception from the
    // base call.
    struct TReselect {
        TPYXLayoutTabbedGroup* Self;
        TPYXLayoutContainer* Active;
        ~TReselect() { Self->SetPageIndex(Self->IndexOfPage(Active)); }
    } reselect{this, active};
    TPYXLayoutItem::ChangeItemZOrder(AItem, ANewIndex);
    FPages.clear();
    for (Integer i = 0; i < Count(); ++i)
        if (auto* page = dynamic_cast<TPYXLayoutContainer*>(GetItem(i)))
            FPages.push_back(page);
    // While the SheetMoved calls run there is no active page. The reselection afterwards starts
    // from -1, so it notifies clients but does not animate.
    FPageIndex = -1;
    for (Integer i = 0; i < PageCount(); ++i)
        NotifyClients([&](IPYXBindingClientTabControl* c) { c->SheetMoved(Page(i), i); });
}

void TPYXLayoutTabbedGroup::ItemNameChanged(TPYXLayoutCustomItem* AItem)
{
    NotifyClients([&](IPYXBindingClientTabControl* c) { c->SheetChanged(AItem); });
}

void TPYXLayoutTabbedGroup::ItemVisibleChanging(TPYXLayoutCustomItem* AItem, bool& AVisible)
{
    // UpdatePagesVisibility sets the flag because it has to hide pages itself; only requests from
    // elsewhere are refused.
    if (!FUpdatingVisibility && !AVisible && AItem == ActivePage())
        AVisible = true;
}

void TPYXLayoutTabbedGroup::ItemVisibleChanged(TPYXLayoutCustomItem* AItem)
{
    // Without the flag check, showing a page from UpdatePagesVisibility would lead back into
    // SetPageIndex.
    if (!FUpdatingVisibility && AItem->Visible() && IndexOfPage(AItem) >= 0)
        SetPageIndex(IndexOfPage(AItem));
}

void TPYXLayoutTabbedGroup::DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass)
{
    TPYXLayoutContainer* active = ActivePage();
    TNUXAnimation* animation = nullptr;
    if (!active || !GetAnimationManager()->Find(this, animation))
        return TPYXLayoutItem::DrawItem(ACanvas, APass);
    for (Integer i = 0; i < Count(); ++i) {
        TPYXLayoutCustomItem* child = GetItem(i);
        // The animation stands in for the active page and draws in the content pass only. Other
        // visible children are drawn as usual in each pass.
        if (child == active) {
            if (APass == dpContent)
                animation->Draw(ACanvas->Handle(), active->BoundsRect());
        } else if (child->Visible())
            child->Draw(ACanvas, APass);
    }
}

bool TPYXLayoutTabbedGroup::CoversOpaquely(const TRect& R)
{
    TNUXAnimation* animation = nullptr;
    return !GetAnimationManager()->Find(this, animation) && TPYXLayoutItem::CoversOpaquely(R);
}

void TPYXLayoutTabbedGroup::DoConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    UnicodeString name;
    if (!AConfig->ReadStringEx(ASection, SActivePagePin, name))
        return;
    {
        TPYXUpdateLockScope lock(this);
        // A saved name that matches no page leaves -1, which SetPageIndex clamps to the first
        // page.
        Integer index = -1;
        for (Integer i = 0; i < PageCount() && index < 0; ++i)
            if (WideSameText(Page(i)->Name(), name))
                index = i;
        SetPageIndex(index);
    }
    // Runs after the update lock has been released, with the restored page already selected.
    for (Integer i = PageCount() - 1; i >= 0; --i)
        Page(i)->Bindings()->FullRefresh();
}

void TPYXLayoutTabbedGroup::DoConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    if (TPYXLayoutContainer* active = ActivePage(); active && !active->AutoHide())
        AConfig->WriteString(ASection, SActivePagePin, active->Name());
}

void TPYXLayoutTabbedGroup::DataGetAsText(UnicodeString& AText)
{
    AText = ActivePage() ? ActivePage()->Name() : UnicodeString();
}

void TPYXLayoutTabbedGroup::ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALine,
                                          Integer& APosition)
{
    // Four pages give the range 0 to 3. Without pages both the maximum and the position are -1.
    AMax = PageCount() - 1;
    AMin = 0;
    APage = 1;
    ALine = 1;
    APosition = FPageIndex;
}

bool TPYXLayoutTabbedGroup::GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService)
{
    return FProvider->GetService(APinName, AIID, AService);
}

bool TPYXLayoutTabbedGroup::CanAnimateSwitch() const
{
    return FAnimation != tgaNone && FAnimationTime > 0 && PYXFadingEnabled() && !TPYXDesignHelper::IsDesigning() &&
           !FState.Contains(lisRestoring);
}

void TPYXLayoutTabbedGroup::SetAnimationTime(Integer AValue) { FAnimationTime = std::clamp(AValue, 0, 5000); }

void TPYXLayoutTabbedGroup::SetPageIndex(Integer AValue)
{
    // With three pages, 7 becomes 2 and -1 becomes 0; with no pages any value becomes -1.
    AValue = std::max(std::min(AValue, PageCount() - 1), PageCount() > 0 ? 0 : -1);
    if (AValue == FPageIndex)
        return;
    const Integer old = FPageIndex;
    // Must be set before UpdatePagesVisibility, which shows the page at FPageIndex, and before
    // clients are notified, since they may ask for the active page.
    FPageIndex = AValue;
    UpdatePagesVisibility();
    TPYXLayoutContainer* active = ActivePage();
    NotifyClients([&](IPYXBindingClientTabControl* c) { c->SheetChanged(active); });
    FProvider->NotifyPinChanged(SActivePagePin);
    // An old index of -1 means there is no page to animate from, as with the first page or after a
    // removal or reordering.
    if (old >= 0 && FPageIndex >= 0 && CanAnimateSwitch())
        AnimateSwitch(old, FPageIndex);
}

Integer TPYXLayoutTabbedGroup::IndexOfPage(const TPYXLayoutCustomItem* APage) const
{
    auto it = std::find(FPages.begin(), FPages.end(), APage);
    return it == FPages.end() ? -1 : Integer(it - FPages.begin());
}

void TPYXLayoutTabbedGroup::UpdatePagesVisibility()
{
    TPYXUpdateLockScope lock(this);
    FUpdatingVisibility = true;
    // Clears the flag even if SetVisible throws. Being declared after the lock, it is destroyed
    // first, so the flag is already down when the lock is released.
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FUpdatingVisibility};
    for (Integer i = 0; i < PageCount(); ++i)
        Page(i)->SetVisible(i == FPageIndex);
}

void TPYXLayoutTabbedGroup::AnimateSwitch(Integer AOldIndex, Integer ANewIndex)
{
    // Comes before the page bounds are read below, as they size both frames.
    CalculateChildren();
    TPYXLayoutTabbedGroupAnimation kind = FAnimation;
    if (kind == tgaSlideHorizontal)
        kind = AOldIndex < ANewIndex ? tgaSlideRightToLeft : tgaSlideLeftToRight;
    else if (kind == tgaSlideVertical)
        kind = AOldIndex < ANewIndex ? tgaSlideBottomToTop : tgaSlideTopToBottom;
    TNUXCustomBitmapAnimation* animation = nullptr;
    switch (kind) {
    case tgaFade:
        animation = New<TNUXBitmapFadingAnimation>(this, Cardinal(FAnimationTime), FAnimationTransitionMode);
        break;
    case tgaPaperSlide: {
        auto* paper = FAnimationOptionsPaperSlide->CreateAnimation(this, Cardinal(FAnimationTime),
                                                                   ANewIndex < AOldIndex, FAnimationTransitionMode);
        // A backward slide swaps the pages: going from 2 to 0, the first frame shows page 0 and
        // the second page 2.
        if (paper->BackwardDirection())
            std::swap(AOldIndex, ANewIndex);
        animation = paper;
        break;
    }
    default: {
        // The order must match the four slide values from tgaSlideLeftToRight on:
        // tgaSlideTopToBottom, for example, gives index 2. The combined kinds were resolved above,
        // and CanAnimateSwitch keeps tgaNone out.
        const TNUXBitmapSlideAnimationMode modes[] = {samLeftToRight, samRightToLeft, samTopToBottom, samBottomToTop};
        animation = New<TNUXBitmapSlideAnimation>(modes[int(kind) - int(tgaSlideLeftToRight)], this,
                                                  Cardinal(FAnimationTime), FAnimationTransitionMode);
    }
    }
    TPYXLayoutContainer* oldPage = Page(AOldIndex);
    TPYXLayoutContainer* newPage = Page(ANewIndex);
    try {
        TNUXBitmap* frame1 = animation->AllocateFrame1(oldPage->BoundsRect());
        oldPage->DrawTo(frame1->Canvas(), TPoint{});
        TNUXBitmap* frame2 = animation->AllocateFrame2(newPage->BoundsRect());
        newPage->DrawTo(frame2->Canvas(), TPoint{});
    } catch (...) {
        // Until Run is called the animation belongs to this method, so a failure while drawing the
        // frames has to free it here.
        Free(animation);
        throw;
    }
    animation->Run();
}

void TPYXLayoutTabbedGroup::NotifyClients(const std::function<void(IPYXBindingClientTabControl*)>& ANotify)
{
    if (TPYXBindingClients* clients = FProvider->Clients())
        clients->Enum([&](IPYXBindingClient* client) {
            TComPtr<IPYXBindingClientTabControl> tabs;
            // Clients of other kinds, such as those reading "ActivePage" as text, are skipped.
            if (Supports(client, tabs))
                ANotify(tabs.Get());
        });
}

void TPYXLayoutTabbedGroupServicePages::GetSheetCaption(TObject* ASheet, UnicodeString& ACaption)
{
    // The unchecked cast relies on ASheet being one of the pages handed out by EnumSheets or
    // GetActiveSheet.
    ACaption = static_cast<TPYXLayoutContainer*>(ASheet)->ActualDisplayName();
}

void TPYXLayoutTabbedGroupServicePages::SetActiveSheet(TObject* ASheet)
{
    // An object that is not a page of this group gives index -1, which SetPageIndex turns into the
    // first page.
    Owner()->SetPageIndex(Owner()->IndexOfPage(dynamic_cast<TPYXLayoutCustomItem*>(ASheet)));
}

void TPYXLayoutTabbedGroupServicePages::EnumSheets(const TPYXSheetEnumProc& AProc)
{
    for (Integer i = 0; i < Owner()->PageCount(); ++i)
        AProc(Owner()->Page(i));
}
