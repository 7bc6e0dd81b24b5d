#pragma once
// A skin's own context menu: a tree of entries bound through pins like any
// skin control, stored in the skin file under "items" ("item" and "link"
// elements) and shown for a control whose "ContextMenu" pin is linked to it.
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"

// Registers TPYXCustomContextMenu for skin documents.
extern const TUnit PYXProvidersCustomContextMenuUnit;

class TPYXCustomContextMenuItem;
class TPYXCustomContextMenuItemLink;

class TPYXCustomContextMenu : public TPYXPopupMenu,
                              public virtual IPYXBindingServiceMenu,
                              public virtual IPYXSchemaStoringCustomHandler {
    DECLARE_CLASS(TPYXCustomContextMenu, TPYXPopupMenu)
public:
    explicit TPYXCustomContextMenu(TComponent* AOwner);
    ~TPYXCustomContextMenu() override;
    // The provider answers for the menu.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    TPYXCustomContextMenuItem* CreateContextMenuItem();
    TPYXCustomContextMenuItemLink* CreateContextMenuItemLink();

    bool MenuCanShow(bool AAtPoint) override { return true; }
    bool MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent, const TRect& AControlRect) override;
    // The inherited handling, then every item's caption, depth first.
    void DoShow() override;

    void LoadFromNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void SaveToNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    bool IsStored() override { return true; }

    TPYXBindingProvider* Helper() const { return FHelper; }

private:
    TPYXBindingProvider* FHelper;
};

class TPYXCustomContextMenuItem : public TNUXMenuItem, public virtual IPYXSchemaStoringCustomHandler {
    DECLARE_CLASS(TPYXCustomContextMenuItem, TNUXMenuItem)
public:
    explicit TPYXCustomContextMenuItem(TComponent* AOwner);
    ~TPYXCustomContextMenuItem() override;

    // Executes "Action" while enabled; the item's own click event is not fired.
    void Click() override;
    // New sub-entries owned by this entry's owner.
    TPYXCustomContextMenuItem* Add();
    TPYXCustomContextMenuItemLink* AddLink();
    // Caption, else the "DisplayValue" text, with "@Lng:" references and "\n".
    void UpdateCaption();

    void LoadFromNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void SaveToNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    bool IsStored() override { return true; }

    TPYXBindings* Bindings() const { return FBindings; }
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    Integer RadioGroupIndex() const { return GroupIndex(); }
    void SetRadioGroupIndex(Integer AValue) { SetGroupIndex(Byte(AValue)); }
    bool IsCaptionStored() const { return !FCaption.empty(); }

private:
    void AccessibilityChanged();

    TPYXBindings* FBindings;
    UnicodeString FCaption;
};

class TPYXCustomContextMenuItemLink : public TNUXMenuItemLink, public virtual IPYXSchemaStoringCustomHandler {
    DECLARE_CLASS(TPYXCustomContextMenuItemLink, TNUXMenuItemLink)
public:
    explicit TPYXCustomContextMenuItemLink(TComponent* AOwner);
    ~TPYXCustomContextMenuItemLink() override;

    // One entry with its own caption while designing.
    TNUXMenuItemLinkExpandMode GetExpandMode() override;
    void LoadFromNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void SaveToNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    bool IsStored() override { return true; }

    TPYXBindings* Bindings() const { return FBindings; }
    TPopupMenu* LinkMenu() const { return dynamic_cast<TPopupMenu*>(Link()); }
    // Captioned "[name]", or "[unassigned]".
    void SetLinkMenu(TPopupMenu* AValue);

private:
    void AccessibilityChanged();

    TPYXBindings* FBindings;
};

class TPYXCustomContextMenuSchemaAdapter {
public:
    TPYXCustomContextMenuSchemaAdapter() = delete;
    // Replaces the parent's entries by the "item" and "link" elements of the node.
    static void LoadChildren(TMenuItem* AParent, TNUXXMLNode* ANode, TPYXSchema* ASchema);
    static void SaveChildren(TMenuItem* AParent, TNUXXMLNode* ANode, TPYXSchema* ASchema);
};
