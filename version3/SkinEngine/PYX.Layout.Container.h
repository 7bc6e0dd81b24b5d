#pragma once
// The layout items that hold skin controls. A container places its controls
// inside its bounds by their place infos, paints them above its children's
// textures, hits them below its children's controls, and tells bindings
// whether it is visible ("Visibility") and hovered ("IsActive"). A tabbed
// group shows exactly one of its child containers at a time.
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Layout.Texture.h"

namespace v3 {

class TPYXLayoutContainer;

inline constexpr char16_t PYXPinIsActive[] = u"IsActive";
inline constexpr char16_t PYXPinActivePage[] = u"ActivePage";

// What containers ask of the skin-engine manager; the manager fills the
// slots. Empty slots: controls have no owner component, and shared
// controls are looked for among the scene's components, then the main
// form's.
struct TPYXLayoutServices {
    TComponent* (*ControlOwner)() = nullptr;
    TPYXControl* (*FindControlSingleton)(TPYXLayoutCustomItem* AItem, const UnicodeString& AName) = nullptr;
};
TPYXLayoutServices& PYXLayoutServices();
// The csSingleton control of that name, through the slot or the default
// search; nil when none.
TPYXControl* PYXFindControlSingleton(TPYXLayoutCustomItem* AItem, const UnicodeString& AName);

// "Visibility": the container's Visible; as an action it toggles it.
class TPYXLayoutContainerVisibilityService : public TPYXBindingProviderCustomService,
                                             public virtual IPYXBindingServiceDataBoolean,
                                             public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXLayoutContainerVisibilityService, TPYXBindingProviderCustomService)
public:
    explicit TPYXLayoutContainerVisibilityService(TPYXLayoutContainer* AOwner);
    bool DataGetAsBoolean() override;
    void Execute() override;

private:
    TPYXLayoutContainer* Container() const;
};

class TPYXLayoutContainer : public TPYXLayoutTexture,
                            public virtual IPYXBindingServiceDataBoolean,
                            public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXLayoutContainer, TPYXLayoutTexture)
public:
    explicit TPYXLayoutContainer(TComponent* AOwner = nullptr);
    void BeforeDestruction() override;
    ~TPYXLayoutContainer() override;

    // Called by the control's SetContainer; removal never frees.
    void AddControl(TPYXControl* AControl);
    void RemoveControl(TPYXControl* AControl);
    // Ordinary controls are freed, shared ones detached.
    void FreeControls();
    // Constructed with the manager as owner and attached here.
    TPYXControl* CreateControl(TClass AControlClass);
    // Nil while the container has no control.
    TPYXControls* Controls() const { return FControls; }
    Integer ControlCount() const { return FControls ? FControls->Count() : 0; }
    // Nil without list.
    TPYXControl* GetControl(Integer AIndex) const { return FControls ? FControls->Item(AIndex) : nullptr; }

    // The mouse is over this container or one of its descendants.
    bool IsActive() const { return FIsActive; }
    void SetIsActive(bool AValue);
    // AutoHide, or (when asked) a page of a tabbed group: the visibility is
    // not the user's, so it is neither read nor written.
    bool IsVisibilityAutomatic(bool AInTabbedGroup);
    bool InitialVisible() const { return FInitialVisible; }
    void SetInitialVisible(bool AValue) { FInitialVisible = AValue; }
    TPYXBindingProvider* Provider() const { return FProvider; }

    void BoundsChanged() override;
    // Pass 1: the visible controls in list order.
    void DrawContent(TCanvas* ACanvas, Integer APass) override;
    // Controls of nested items first, then the own ones from the last.
    bool HitTestChildren(TPYXHitTestInfo& AInfo) override;
    void VisibleChanged() override;
    // "SizeStored" ("%d,%d") and "Visible" (0 or 1).
    void ConfigLoad(TNUXIniFile* AIni, const UnicodeString& ASection) override;
    void ConfigSave(TNUXIniFile* AIni, const UnicodeString& ASection) override;
    // The item form and a "controls" node: "class" + "name" per control,
    // "link" for a shared one.
    void SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;

    // IPYXBindingServiceDataBoolean: IsActive.
    bool DataGetAsBoolean() override { return FIsActive; }
    // IPYXBindingProvider, passed on to Provider.
    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) override;
    void GetPins(TNUXStringList* APins) override;
    void ListenerAdd(IPYXBindingClient* AClient) override;
    void ListenerRemove(IPYXBindingClient* AClient) override;

private:
    void LoadControls(TNUXXMLNode* ANode, TPYXSchema* ASchema);

    TPYXControls* FControls = nullptr;
    TPYXBindingProvider* FProvider;
    bool FInitialVisible = true;
    bool FIsActive = false;
};

// Shows one of its child containers (its pages) at a time: adding the first
// page activates it, removing the active page activates page 0, hiding the
// active page is refused, showing another page activates it.
class TPYXLayoutTabbedGroup : public TPYXLayoutItem,
                              public virtual IPYXBindingServiceDataText,
                              public virtual IPYXBindingServiceDataInteger,
                              public virtual IPYXBindingServiceActionScroll,
                              public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXLayoutTabbedGroup, TPYXLayoutItem)
public:
    explicit TPYXLayoutTabbedGroup(TComponent* AOwner = nullptr);
    void BeforeDestruction() override;
    ~TPYXLayoutTabbedGroup() override;

    Integer ActivePageIndex() const { return FActivePageIndex; }
    // Kept to 0 .. PageCount - 1 (-1 without pages).
    void SetActivePage(Integer AIndex);
    void UpdatePagesVisibility();
    // The first page of that name (ignoring case), else -1.
    Integer PageIndexOf(const UnicodeString& AName) const;
    Integer PageCount() const { return Integer(FPages.size()); }
    TPYXLayoutContainer* Page(Integer AIndex) const { return FPages[size_t(AIndex)]; }
    TPYXBindingProvider* Provider() const { return FProvider; }

    void AddItem(TPYXLayoutCustomItem* AItem) override;
    void RemoveItem(TPYXLayoutCustomItem* AItem) override;
    void CheckChildVisible(TPYXLayoutCustomItem* AChild, bool& AVisible) override;
    void ChildVisibleChanged(TPYXLayoutCustomItem* AChild) override;
    void ResetStoredSize() override;
    // "ActivePage": the active page's name.
    void ConfigLoad(TNUXIniFile* AIni, const UnicodeString& ASection) override;
    void ConfigSave(TNUXIniFile* AIni, const UnicodeString& ASection) override;

    // Binding services: the active page's name and index; as a scroll range
    // the pages, one at a time.
    void DataGetAsText(UnicodeString& AText) override;
    Integer DataGetAsInteger() override { return FActivePageIndex; }
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize, Integer& ALineSize,
                       Integer& APosition) override;
    void ScrollInfoSet(Integer APosition) override;
    // IPYXBindingProvider, passed on to Provider.
    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) override;
    void GetPins(TNUXStringList* APins) override;
    void ListenerAdd(IPYXBindingClient* AClient) override;
    void ListenerRemove(IPYXBindingClient* AClient) override;

private:
    Integer FActivePageIndex = -1;
    std::vector<TPYXLayoutContainer*> FPages;
    TPYXBindingProvider* FProvider;
};

} // namespace v3
