#pragma once
// Layout containers: textured layout items that hold skin controls, with
// their own provider ("IsActive" while the mouse is over them, "Visibility"
// to read and toggle them) and a visibility kept in the layout settings.
#include "NUX/UI/NUX.UI.Animation.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Providers/PYX.Binding.TabControl.h"

// Registers the container and tabbed group classes for skin documents.
extern const TUnit PYXLayoutContainerUnit;

class TPYXLayoutContainer : public TPYXLayoutTexture,
                            public virtual IPYXHandlersMouseHover,
                            public virtual IPYXHandlersContextMenu,
                            public virtual IPYXControlContainer,
                            public virtual IPYXBindingServiceDataBoolean,
                            public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXLayoutContainer, TPYXLayoutTexture)
public:
    explicit TPYXLayoutContainer(TComponent* AOwner = nullptr);
    ~TPYXLayoutContainer() override;
    void BeforeDestruction() override;

    // Layout item.
    bool IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const override;
    void BoundsChanged() override;
    void ScaleFactorChanged() override;
    void LocalizationChanged() override;
    void SkinLoaded() override;
    void VisibleChanged() override;
    void DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass) override;
    bool HitTestChildren(TPYXHitTestInfo& AHitTest) override;
    void LayoutLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void LayoutSave(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void DoConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection) override;
    void DoConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) override;

    // Control container.
    void ControlAdd(TPYXControl* AControl) override { FControls->Add(AControl); }
    void ControlRemove(TPYXControl* AControl) override;
    TPYXControls* GetControls() override { return FControls; }
    virtual TRect GetControlsBounds() { return FBoundsRect; }

    void MouseHover(bool AEnter) override;
    bool HasContextMenu(TMouseButton AButton) override { return AButton == mbRight && FPopupMenu; }
    void ShowContextMenu(TMouseButton AButton, const TPoint& P) override;
    // "IsActive".
    bool DataGetAsBoolean() override { return FIsActive; }
    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) override;
    void GetPins(TStrings* APins) override { FProvider->GetPins(APins); }
    void ListenerAdd(IPYXBindingClient* AListener) override { FProvider->ListenerAdd(AListener); }
    void ListenerRemove(IPYXBindingClient* AListener) override { FProvider->ListenerRemove(AListener); }

    // The display name with custom texts expanded, else the language's
    // action text for the name, else the name.
    UnicodeString ActualDisplayName() const;
    const UnicodeString& DisplayName() const { return FDisplayName; }
    void SetDisplayName(const UnicodeString& AValue);
    bool InitialVisible() const { return FInitialVisible; }
    void SetInitialVisible(bool AValue) { FInitialVisible = AValue; }
    bool IsActive() const { return FIsActive; }
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* AValue);
    TPYXBindingProvider* Provider() const { return FProvider; }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    // Settings are not the container's own while a tabbed group or
    // auto-hiding decides its visibility.
    bool KeepsVisibility() const;

    TPYXControls* FControls;
    UnicodeString FDisplayName;
    bool FInitialVisible = true;
    bool FIsActive = false;
    TPYXBindingProvider* FProvider;
    TPopupMenu* FPopupMenu = nullptr;
};

// Reads and toggles the container's visibility.
class TPYXLayoutContainerVisibilityService : public TPYXBindingProviderCustomService,
                                             public virtual IPYXBindingServiceDataBoolean,
                                             public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXLayoutContainerVisibilityService, TPYXBindingProviderCustomService)
public:
    explicit TPYXLayoutContainerVisibilityService(TPYXLayoutContainer* AOwner)
        : TPYXBindingProviderCustomService(AOwner)
    {
    }
    bool DataGetAsBoolean() override { return Container()->Visible(); }
    void Execute() override;

private:
    TPYXLayoutContainer* Container() const { return static_cast<TPYXLayoutContainer*>(FOwner); }
};

DECLARE_ENUM(TPYXLayoutTabbedGroupAnimation, tgaNone, tgaFade, tgaSlideLeftToRight, tgaSlideRightToLeft,
             tgaSlideTopToBottom, tgaSlideBottomToTop, tgaSlideHorizontal, tgaSlideVertical, tgaPaperSlide)

// A layout item whose container children are pages: exactly one is shown.
// "ActivePage" reads and scrolls the active page, "Pages" lists the pages
// for tab controls.
class TPYXLayoutTabbedGroup : public TPYXLayoutItem,
                              public virtual IPYXBindingServiceDataText,
                              public virtual IPYXBindingServiceDataInteger,
                              public virtual IPYXBindingServiceActionScroll,
                              public virtual IPYXBindingProvider,
                              public virtual INUXAnimateControl {
    DECLARE_CLASS(TPYXLayoutTabbedGroup, TPYXLayoutItem)
public:
    explicit TPYXLayoutTabbedGroup(TComponent* AOwner = nullptr);
    ~TPYXLayoutTabbedGroup() override;
    void BeforeDestruction() override;

    void AddItem(TPYXLayoutCustomItem* AItem) override;
    void RemoveItem(TPYXLayoutCustomItem* AItem) override;
    void ChangeItemZOrder(TPYXLayoutCustomItem* AItem, Integer ANewIndex) override;
    void ItemNameChanged(TPYXLayoutCustomItem* AItem) override;
    // Hiding the active page is refused.
    void ItemVisibleChanging(TPYXLayoutCustomItem* AItem, bool& AVisible) override;
    // A page that was shown becomes the active one.
    void ItemVisibleChanged(TPYXLayoutCustomItem* AItem) override;
    void DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass) override;
    // Not while a page change animates: the active page has no background.
    bool CoversOpaquely(const TRect& R) override;
    void DoConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection) override;
    void DoConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) override;

    // "ActivePage".
    void DataGetAsText(UnicodeString& AText) override;
    Integer DataGetAsInteger() override { return FPageIndex; }
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALine, Integer& APosition) override;
    void ScrollInfoSet(Integer& APosition) override { SetPageIndex(APosition); }
    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) override;
    void GetPins(TStrings* APins) override { FProvider->GetPins(APins); }
    void ListenerAdd(IPYXBindingClient* AListener) override { FProvider->ListenerAdd(AListener); }
    void ListenerRemove(IPYXBindingClient* AListener) override { FProvider->ListenerRemove(AListener); }
    void Invalidate() override { Changed({lcContent}); }

    // Whether a switch from one page to another may be animated now.
    bool CanAnimateSwitch() const;

    TPYXLayoutTabbedGroupAnimation Animation() const { return FAnimation; }
    void SetAnimation(TPYXLayoutTabbedGroupAnimation AValue) { FAnimation = AValue; }
    TPYXPaperSlideAnimationOptions* AnimationOptionsPaperSlide() const { return FAnimationOptionsPaperSlide; }
    void SetAnimationOptionsPaperSlide(TPYXPaperSlideAnimationOptions* AValue)
    {
        FAnimationOptionsPaperSlide->Assign(AValue);
    }
    Integer AnimationTime() const { return FAnimationTime; }
    // Kept within 0..5000 ms.
    void SetAnimationTime(Integer AValue);
    TNUXAnimationTransitionMode AnimationTransitionMode() const { return FAnimationTransitionMode; }
    void SetAnimationTransitionMode(TNUXAnimationTransitionMode AValue) { FAnimationTransitionMode = AValue; }
    Integer PageIndex() const { return FPageIndex; }
    // Kept within the pages; -1 without pages.
    void SetPageIndex(Integer AValue);
    Integer PageCount() const { return Integer(FPages.size()); }
    TPYXLayoutContainer* Page(Integer AIndex) const { return FPages.at(size_t(AIndex)); }
    TPYXLayoutContainer* ActivePage() const { return FPageIndex >= 0 ? Page(FPageIndex) : nullptr; }
    Integer IndexOfPage(const TPYXLayoutCustomItem* APage) const;
    TPYXBindingProvider* Provider() const { return FProvider; }

private:
    void UpdatePagesVisibility();
    void AnimateSwitch(Integer AOldIndex, Integer ANewIndex);
    // To every tab control among the provider's clients.
    void NotifyClients(const std::function<void(IPYXBindingClientTabControl*)>& ANotify);

    TPYXLayoutTabbedGroupAnimation FAnimation = tgaNone;
    TPYXPaperSlideAnimationOptions* FAnimationOptionsPaperSlide;
    Integer FAnimationTime = 1000;
    TNUXAnimationTransitionMode FAnimationTransitionMode = ateAccelerateDecelerate;
    Integer FPageIndex = -1;
    std::vector<TPYXLayoutContainer*> FPages;
    TPYXBindingProvider* FProvider;
    bool FUpdatingVisibility = false;
};

// The pages of a tabbed group as the sheets of a tab control.
class TPYXLayoutTabbedGroupServicePages : public TPYXBindingProviderCustomTabControlService {
    DECLARE_CLASS(TPYXLayoutTabbedGroupServicePages, TPYXBindingProviderCustomTabControlService)
public:
    explicit TPYXLayoutTabbedGroupServicePages(TPYXLayoutTabbedGroup* AOwner)
        : TPYXBindingProviderCustomTabControlService(AOwner)
    {
    }
    TPYXLayoutTabbedGroup* Owner() const { return static_cast<TPYXLayoutTabbedGroup*>(FOwner); }
    TObject* GetActiveSheet() override { return Owner()->ActivePage(); }
    void GetSheetCaption(TObject* ASheet, UnicodeString& ACaption) override;
    void SetActiveSheet(TObject* ASheet) override;
    void EnumSheets(const TPYXSheetEnumProc& AProc) override;
};
