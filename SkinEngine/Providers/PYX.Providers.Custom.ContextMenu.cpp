/*
 * Provides a context menu that a skin document stores as XML and whose entries are driven by
 * bindings. The menu is its own service on the pin "ContextMenu", while its items and links bind
 * to pins of other providers, which set their enabled, checked and visible state and caption.
 * Loading and saving recurse: the menu hands its root to the schema adapter, which picks each
 * entry's class from one table and lets the entry handle its own node, and an item calls the
 * adapter again for its children. Captions are worked out anew each time the menu opens.
 */
#include "SkinEngine/Providers/PYX.Providers.Custom.ContextMenu.h"

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Providers/PYX.Binding.Popup.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"

namespace {
// The entry classes and their element names.
struct TContextMenuEntryKind {
    // The element name is used both ways: matched on loading and written on saving. Renaming one
    // makes entries in existing documents unknown, and they are then skipped.
    const char* Element;
    // Compared on saving with the entry's exact class.
    TClass (*Class)();
    TMenuItem* (*Create)(TComponent* AOwner);
};

// Loading and saving both walk this table, so a new kind of entry needs one row here and a class
// that supports IPYXSchemaStoringCustomHandler.
const TContextMenuEntryKind ContextMenuEntryKinds[] = {
    {"item", &TPYXCustomContextMenuItem::StaticClass,
     [](TComponent* AOwner) -> TMenuItem* { return New<TPYXCustomContextMenuItem>(AOwner); }},
    {"link", &TPYXCustomContextMenuItemLink::StaticClass,
     [](TComponent* AOwner) -> TMenuItem* { return New<TPYXCustomContextMenuItemLink>(AOwner); }},
};

// "name" and "properties" of an entry, read and written the same way by both kinds.
void LoadContextMenuEntry(TMenuItem* AEntry, TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    UnicodeString name;
    // Without the attribute the entry keeps the name it has; a missing "properties" node likewise
    // leaves the properties at their defaults.
    if (ANode->Attributes()->GetValue("name", name))
        AEntry->SetName(name);
    if (TNUXXMLNode* properties = ANode->FindNode("properties"))
        ASchema->LoadObjectProperties(AEntry, properties);
}

void SaveContextMenuEntry(TMenuItem* AEntry, TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    ANode->Attributes()->Add("name", AEntry->Name());
    TNUXXMLNode* properties = ANode->Add("properties");
    // The entry's name and a dot are passed as prefix, so an entry named "Mute1" saves its
    // properties under "Mute1.".
    ASchema->SaveObjectProperties(AEntry, properties, AEntry->Name() + u".");
    // An entry with nothing to save leaves no "properties" node, which the loader accepts.
    SchemaDropEmptyNode(properties, true);
}

void UpdateContextMenuCaptions(TMenuItem* AParent)
{
    for (Integer i = 0; i < AParent->Count(); ++i) {
        TMenuItem* entry = AParent->Items(i);
        // Links fail this cast and keep the caption built from their linked menu, but the walk
        // still goes into the entries below them.
        if (auto* item = dynamic_cast<TPYXCustomContextMenuItem*>(entry))
            item->UpdateCaption();
        UpdateContextMenuCaptions(entry);
    }
}
} // namespace

IMPLEMENT_CLASS(TPYXCustomContextMenu, [](TClassBuilder<TPYXCustomContextMenu>& c) {
    c.Implements<IPYXBindingServiceMenu>();
    c.Implements<IPYXSchemaStoring>();
    c.Implements<IPYXSchemaStoringCustomHandler>();
})
IMPLEMENT_CLASS(TPYXCustomContextMenuItem, [](TClassBuilder<TPYXCustomContextMenuItem>& c) {
    using I = TPYXCustomContextMenuItem;
    c.Property(u"Bindings", &I::Bindings);
    c.Property(u"Caption", &I::Caption, &I::SetCaption).Stored(&I::IsCaptionStored);
    c.Property(u"RadioGroupIndex", &I::RadioGroupIndex, &I::SetRadioGroupIndex).Stored(false);
    c.Implements<IPYXSchemaStoring>();
    c.Implements<IPYXSchemaStoringCustomHandler>();
})
IMPLEMENT_CLASS(TPYXCustomContextMenuItemLink, [](TClassBuilder<TPYXCustomContextMenuItemLink>& c) {
    using L = TPYXCustomContextMenuItemLink;
    c.Property(u"Bindings", &L::Bindings);
    c.Property(u"Link", &L::LinkMenu, &L::SetLinkMenu);
    c.Implements<IPYXSchemaStoring>();
    c.Implements<IPYXSchemaStoringCustomHandler>();
})

const TUnit PYXProvidersCustomContextMenuUnit{"PYX.Providers.Custom.ContextMenu",
                                              [] { RegisterClass(TPYXCustomContextMenu::StaticClass()); },
                                              [] { UnRegisterClass(TPYXCustomContextMenu::StaticClass()); }};

// --- TPYXCustomContextMenu -------------------------------------------------------------

TPYXCustomContextMenu::TPYXCustomContextMenu(TComponent* AOwner)
    : TPYXPopupMenu(AOwner), FHelper(New<TPYXBindingProvider>(this))
{
    // The menu registers itself as the service, so showing it through the pin ends in MenuShow
    // below.
    FHelper->RegisterService(u"ContextMenu", this);
}

TPYXCustomContextMenu::~TPYXCustomContextMenu() { Free(FHelper); }

HRESULT TPYXCustomContextMenu::QueryInterface(const TGUID& AIID, void** AObj)
{
    // The helper answers for the provider interface; other interfaces come from the menu itself.
    if (AIID == IPYXBindingProvider::IID)
        return FHelper->QueryInterface(AIID, AObj);
    return TPYXPopupMenu::QueryInterface(AIID, AObj);
}

TPYXCustomContextMenuItem* TPYXCustomContextMenu::CreateContextMenuItem()
{
    // The new entry is owned by the menu but not yet placed in it; the caller has to add it to an
    // item list.
    return New<TPYXCustomContextMenuItem>(this);
}

TPYXCustomContextMenuItemLink* TPYXCustomContextMenu::CreateContextMenuItemLink()
{
    return New<TPYXCustomContextMenuItemLink>(this);
}

bool TPYXCustomContextMenu::MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent,
                                     const TRect& AControlRect)
{
    ShowScaledPopupMenu(this, AAtPoint, APoint, AComponent, PopupComponent(), AControlRect);
    // Answers true without a condition, unlike an action's menu, which may decline depending on
    // AAtPoint.
    return true;
}

void TPYXCustomContextMenu::DoShow()
{
    TPYXPopupMenu::DoShow();
    // Caption text is expanded when it is set, so it is expanded again on opening to pick up what
    // has changed since.
    UpdateContextMenuCaptions(Items());
}

void TPYXCustomContextMenu::LoadFromNode(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // Clearing comes before the search, so a node without "items" gives an empty menu and not the
    // previous entries.
    Items()->Clear();
    if (TNUXXMLNode* items = ANode->FindNode("items"))
        TPYXCustomContextMenuSchemaAdapter::LoadChildren(Items(), items, ASchema);
}

void TPYXCustomContextMenu::SaveToNode(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    TPYXCustomContextMenuSchemaAdapter::SaveChildren(Items(), ANode->Add("items"), ASchema);
}

// --- TPYXCustomContextMenuItem ------------------------------------------------------------

TPYXCustomContextMenuItem::TPYXCustomContextMenuItem(TComponent* AOwner)
    : TNUXMenuItem(AOwner), FBindings(New<TPYXBindings>(this))
{
    // Two pins share this handler, because binding or changing the action can alter whether the
    // item is usable just as the accessibility pin can.
    const TPYXBindings::TPinMethod accessibility(this, &TPYXCustomContextMenuItem::AccessibilityChanged);
    FBindings->RegisterPin(u"Accessibility", 0, accessibility);
    FBindings->RegisterPin(u"Action", 0, accessibility);
    FBindings->RegisterPin(u"DisplayValue", 0, TPYXBindings::TPinMethod(this, &TPYXCustomContextMenuItem::UpdateCaption));
    // This pin and the next name a property to drive, Checked and Visible, and so need no handler
    // method.
    FBindings->RegisterPin(u"State", u"Checked", 0);
    FBindings->RegisterPin(u"Visibility", u"Visible", 0);
}

TPYXCustomContextMenuItem::~TPYXCustomContextMenuItem() { Free(FBindings); }

void TPYXCustomContextMenuItem::AccessibilityChanged()
{
    bool accessible;
    // The variable is set only when the call answers true. Otherwise no binding has an opinion and
    // the enabled state stays as it is.
    if (FBindings->GetAccessibility(accessible))
        SetEnabled(accessible);
}

void TPYXCustomContextMenuItem::Click()
{
    // The click goes to whatever is bound to "Action"; the inherited Click is not called.
    if (Enabled())
        FBindings->ActionExecute(u"Action");
}

TPYXCustomContextMenuItem* TPYXCustomContextMenuItem::Add()
{
    // The new entry gets the same owner as this item, and is then placed below it as a child.
    auto* item = New<TPYXCustomContextMenuItem>(Owner());
    TNUXMenuItem::Add(item);
    return item;
}

TPYXCustomContextMenuItemLink* TPYXCustomContextMenuItem::AddLink()
{
    auto* link = New<TPYXCustomContextMenuItemLink>(Owner());
    TNUXMenuItem::Add(link);
    return link;
}

void TPYXCustomContextMenuItem::SetCaption(const UnicodeString& AValue)
{
    // Compares with the unexpanded text, which is what FCaption holds; the displayed caption may
    // differ from it.
    if (AValue == FCaption)
        return;
    FCaption = AValue;
    UpdateCaption();
}

void TPYXCustomContextMenuItem::UpdateCaption()
{
    // A caption of its own wins over the binding. With FCaption "Mute" the item shows "Mute" even
    // if DisplayValue gives "Volume"; with FCaption empty it shows "Volume".
    const UnicodeString text = FCaption.empty() ? FBindings->DataGetAsTextDef(u"DisplayValue") : FCaption;
    // The inherited setter is called on purpose: this class's own SetCaption would store the
    // expanded text in FCaption and call back into this method.
    TNUXMenuItem::SetCaption(ExpandSkinCustomText(text));
}

void TPYXCustomContextMenuItem::LoadFromNode(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    LoadContextMenuEntry(this, ANode, ASchema);
    if (TNUXXMLNode* items = ANode->FindNode("items"))
        TPYXCustomContextMenuSchemaAdapter::LoadChildren(this, items, ASchema);
}

void TPYXCustomContextMenuItem::SaveToNode(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    SaveContextMenuEntry(this, ANode, ASchema);
    // An item without children writes no "items" node, whereas the menu itself writes one even
    // when empty.
    if (Count() > 0)
        TPYXCustomContextMenuSchemaAdapter::SaveChildren(this, ANode->Add("items"), ASchema);
}

// --- TPYXCustomContextMenuItemLink ---------------------------------------------------------

TPYXCustomContextMenuItemLink::TPYXCustomContextMenuItemLink(TComponent* AOwner)
    : TNUXMenuItemLink(AOwner), FBindings(New<TPYXBindings>(this))
{
    // A link has no "Action" or "DisplayValue" pin: it stands for another menu, and its caption
    // comes from SetLinkMenu.
    FBindings->RegisterPin(u"Accessibility", 0,
                           TPYXBindings::TPinMethod(this, &TPYXCustomContextMenuItemLink::AccessibilityChanged));
    FBindings->RegisterPin(u"Visibility", u"Visible", 0);
}

TPYXCustomContextMenuItemLink::~TPYXCustomContextMenuItemLink() { Free(FBindings); }

void TPYXCustomContextMenuItemLink::AccessibilityChanged()
{
    bool accessible;
    if (FBindings->GetAccessibility(accessible))
        SetEnabled(accessible);
}

TNUXMenuItemLinkExpandMode TPYXCustomContextMenuItemLink::GetExpandMode()
{
    // While designing, the link stays a single entry that can be selected, and is not replaced by
    // the entries of the linked menu.
    return TPYXDesignHelper::IsDesigning() ? lemNoExpand : TNUXMenuItemLink::GetExpandMode();
}

void TPYXCustomContextMenuItemLink::SetLinkMenu(TPopupMenu* AValue)
{
    SetLink(AValue);
    // The brackets mark a placeholder: a menu named "PopupMenu1" gives "[PopupMenu1]", and null
    // gives "[unassigned]".
    SetCaption(u"[" + (AValue ? AValue->Name() : UnicodeString(u"unassigned")) + u"]");
}

void TPYXCustomContextMenuItemLink::LoadFromNode(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // Only name and properties are stored for a link. The entries it shows belong to the linked
    // menu and are not read or written here.
    LoadContextMenuEntry(this, ANode, ASchema);
}

void TPYXCustomContextMenuItemLink::SaveToNode(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    SaveContextMenuEntry(this, ANode, ASchema);
}

// --- TPYXCustomContextMenuSchemaAdapter --------------------------------------------------------

void TPYXCustomContextMenuSchemaAdapter::LoadChildren(TMenuItem* AParent, TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // Loading replaces the children and does not merge them, so loading the same node twice leaves
    // no duplicates.
    AParent->Clear();
    for (Integer i = 0; i < ANode->Count(); ++i) {
        TNUXXMLNode* child = ANode->Nodes(i);
        for (const TContextMenuEntryKind& kind : ContextMenuEntryKinds) {
            // An element that matches no row falls out of the inner loop without creating
            // anything, and loading goes on with the next node.
            if (child->NodeName() != kind.Element)
                continue;
            TMenuItem* entry = kind.Create(AParent);
            TComPtr<IPYXSchemaStoringCustomHandler> storing;
            // The entry is not in the menu yet, so one that cannot load itself is simply freed and
            // its node skipped.
            if (!Supports(static_cast<TObject*>(entry), storing)) {
                Free(entry);
                break;
            }
            // Added before loading, so the entry already has its place in the menu while its
            // properties and own children are read. Document order becomes menu order.
            AParent->Add(entry);
            storing->LoadFromNode(child, ASchema);
            break;
        }
    }
}

void TPYXCustomContextMenuSchemaAdapter::SaveChildren(TMenuItem* AParent, TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    for (Integer i = 0; i < AParent->Count(); ++i) {
        TMenuItem* entry = AParent->Items(i);
        TComPtr<IPYXSchemaStoringCustomHandler> storing;
        for (const TContextMenuEntryKind& kind : ContextMenuEntryKinds) {
            // The class must match exactly: a plain menu item, or one of a class derived from
            // these, matches no row and is not written.
            if (entry->ClassType() != kind.Class() || !Supports(static_cast<TObject*>(entry), storing))
                continue;
            storing->SaveToNode(ANode->Add(kind.Element), ASchema);
            break;
        }
    }
}
