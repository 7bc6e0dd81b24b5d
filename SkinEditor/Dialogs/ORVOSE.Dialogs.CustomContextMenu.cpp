/*
 * Edits a custom context menu by moving its items out of the menu into the nodes of a tree, where
 * they can be added, removed, dragged and inspected. Execute runs the order Open, ShowModal, then
 * Save or Discard. Each node's data points to its item, and the tree alone holds the hierarchy
 * until PutBack rebuilds the menu from it. An item without a parent belongs to its node and is
 * freed with it; an item with a parent belongs to the menu. Before the move the menu is stored as
 * XML, from which Discard loads it again.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomContextMenu.h"

#include <functional>
#include <span>
#include <vector>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.ContextMenu.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TORVOSECustomContextMenuEditorDialog)

namespace {
// Link items are known by the interface they support, not by their class. Null counts as no link.
bool ContextMenuIsLinkItem(TMenuItem* AItem)
{
    TComPtr<INUXMenuItemLink> link;
    return AItem && Supports(AItem, link);
}

bool ContextMenuIsPropertyShown(TMenuItem* AItem, const UnicodeString& AName)
{
    static const char16_t* const linkProperties[] = {u"Bindings", u"Name", u"Link"};
    static const char16_t* const itemProperties[] = {u"Bindings",       u"Glyph",     u"Name",
                                                     u"RadioGroupIndex", u"RadioItem", u"Caption"};
    const bool link = ContextMenuIsLinkItem(AItem);
    // The two lists differ in length, so spans give both branches of the choice one type. Names
    // are compared without regard to case.
    for (const char16_t* name : link ? std::span<const char16_t* const>(linkProperties)
                                     : std::span<const char16_t* const>(itemProperties))
        if (SameText(AName, name))
            return true;
    return false;
}
} // namespace

// --- Backup ---------------------------------------------------------------------------------------

TORVOSECustomMenuState::TORVOSECustomMenuState()
    : FDocument(std::make_unique<TNUXXMLDocument>()), FResources(New<TPYXSkinResources>()),
      FSchema(std::make_unique<TPYXSchema>(FResources))
{
}

// The schema was built on FResources, so it goes before them.
TORVOSECustomMenuState::~TORVOSECustomMenuState()
{
    FSchema.reset();
    Free(FResources);
}

void TORVOSECustomMenuState::Store(TPYXCustomContextMenu* AMenu)
{
    FSchema->SaveObject(AMenu, FDocument->Add("item"));
}

void TORVOSECustomMenuState::Restore(TPYXCustomContextMenu* AMenu)
{
    // Nothing was stored, so the menu is left as it is.
    if (FDocument->Count() == 0)
        return;
    TPYXSchema schema(FResources);
    schema.LoadObject(AMenu, FDocument->Nodes(0));
    TPYXManager* manager = ORVOSESkinManager();
    // References are resolved by name once the object is loaded. Without a running manager they
    // resolve to null.
    schema.FixupReferences([manager](const UnicodeString& AName) -> TComponent* {
        return manager ? manager->FindComponent(AName) : nullptr;
    });
}

// --- Dialog ---------------------------------------------------------------------------------------

TORVOSECustomContextMenuEditorDialog::TORVOSECustomContextMenuEditorDialog(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0), FState(std::make_unique<TORVOSECustomMenuState>())
{
    ORVOSESetUpDialog(this, SConfigSection, u"Context Menu Editor", 800, 600, true);
    Constraints()->SetMinWidth(800);
    Constraints()->SetMinHeight(600);
    SetKeyPreview(true);
    // Comes after the dialog set-up, because the layout is computed from the client size.
    CreateControls();
}

// The order matters. The selection events go first, so that clearing the tree can't put a dying
// item into the inspector, and the inspector lets go of its item. NodeDeleted must stay connected
// until Clear is done, since it frees the items that have no parent.
void TORVOSECustomContextMenuEditorDialog::BeforeDestruction()
{
    // Items that went back into the menu are the menu's; the rest go with
    // their nodes.
    tvStructure->SetOnSelectionChanged({});
    tvStructure->SetOnFocusedNodeChanged({});
    tvObjectInspector->SetInspectedObject(nullptr);
    tvStructure->Clear();
    tvStructure->SetOnNodeDeleted({});
    TNUXLocalizableForm::BeforeDestruction();
}

void TORVOSECustomContextMenuEditorDialog::CreateControls()
{
    // With a client of 800 x 600 the buttons lie at y = 567, the left ones at x = 8, 126, 244 and
    // 362, Save at 564 and Close at 682. The tree spans 8 to 484 and the inspector 492 to 792,
    // both 551 high.
    const Integer W = ClientWidth(), H = ClientHeight(), pad = 8, bw = 110, bh = 25;
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);

    alActions = New<TActionList>(this);
    auto action = [this](const char16_t* AName, const char16_t* ACaption, TShortCut AShortCut, Integer ATag,
                         void (TORVOSECustomContextMenuEditorDialog::*AExecute)(TObject*)) {
        return ORVOSECreateDialogAction(alActions, AName, ACaption, AShortCut, TNotifyEvent(this, AExecute), ATag);
    };
    using D = TORVOSECustomContextMenuEditorDialog;
    // The four add actions share AddExecute: the tag chooses between a sibling (0) and a child
    // (1), the sender between an item and a link. Buttons and menus use the same actions, so
    // enabling one in UpdateActions covers both.
    acAdd = action(u"acAdd", u"Add Item", ShortCut(VK_INSERT, {}), 0, &D::AddExecute);
    acAddLink = action(u"acAddLink", u"Add Link", 0, 0, &D::AddExecute);
    acAddSubItem = action(u"acAddSubItem", u"Add Sub-Item", ShortCut(VK_INSERT, {ssCtrl}), 1, &D::AddExecute);
    acAddSubItemLink = action(u"acAddSubItemLink", u"Add Sub-Item Link", 0, 1, &D::AddExecute);
    acRemove = action(u"acRemove", u"Remove", 0, 0, &D::RemoveExecute);

    // A null entry in the list becomes a separator.
    auto menu = [this](std::initializer_list<TAction*> AActions) {
        auto* result = New<TNUXPopupMenu>(this);
        for (TAction* a : AActions) {
            auto* item = New<TNUXMenuItem>(result);
            if (a)
                item->SetAction(a);
            else
                item->SetCaption(u"-");
            result->Items()->Add(item);
        }
        return result;
    };
    pmStructure = menu({acAdd, acAddLink, nullptr, acAddSubItem, acAddSubItemLink, nullptr, acRemove});
    pmAdd = menu({acAdd, acAddLink});
    pmAddSubItem = menu({acAddSubItem, acAddSubItemLink});

    auto button = [&](Integer X, TAnchors AAnchors) {
        auto* result = New<TNUXButton>(this);
        ORVOSEPlaceControl(result, client, X, H - bh - pad, bw, bh);
        result->SetAnchors(AAnchors);
        return result;
    };
    btnAdd = button(pad, {akLeft, akBottom});
    btnAdd->SetAction(acAdd);
    btnAdd->SetDropDownMenu(pmAdd);
    btnAddSubItem = button(pad + (bw + pad), {akLeft, akBottom});
    btnAddSubItem->SetAction(acAddSubItem);
    btnAddSubItem->SetDropDownMenu(pmAddSubItem);
    btnRemove = button(pad + 2 * (bw + pad), {akLeft, akBottom});
    btnRemove->SetAction(acRemove);
    // Has no action, so UpdateActions enables this button directly.
    btnTest = button(pad + 3 * (bw + pad), {akLeft, akBottom});
    btnTest->SetCaption(u"Test");
    btnTest->SetOnClick(TNotifyEvent(this, &D::TestClick));
    btnOK = button(W - 2 * (bw + pad), {akRight, akBottom});
    btnOK->SetCaption(u"Save");
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    btnCancel = button(W - bw - pad, {akRight, akBottom});
    btnCancel->SetCaption(u"Close");
    btnCancel->SetModalResult(mrCancel);

    const Integer inspectorWidth = 300, top = H - bh - 2 * pad;
    tvObjectInspector = New<TNUXObjectInspector>(this);
    ORVOSEPlaceControl(tvObjectInspector, client, W - inspectorWidth - pad, pad, inspectorWidth, top - pad);
    tvObjectInspector->SetAnchors({akTop, akRight, akBottom});
    TNUXObjectInspectorSubClass* inspector = tvObjectInspector->SubClass();
    inspector->OnPropertyAdd = TNUXObjectInspectorPropertyAddEvent(this, &D::PropertyAdd);
    inspector->OnPropertyChanged = TNUXObjectInspectorPropertyChangedEvent(this, &D::PropertyChanged);

    tvStructure = New<TNUXTreeList>(this);
    ORVOSEPlaceControl(tvStructure, client, pad, pad, W - inspectorWidth - 3 * pad, top - pad);
    tvStructure->SetAnchors({akLeft, akTop, akRight, akBottom});
    tvStructure->Columns()->Add(u"Item");
    tvStructure->OptionsView()->Columns()->SetVisible(false);
    tvStructure->OptionsView()->Columns()->SetAutoWidth(true);
    tvStructure->OptionsBehavior()->SetDragSorting(true);
    // Dragging moves only nodes, also between levels. The items follow when PutBack reads the
    // tree.
    tvStructure->OptionsBehavior()->SetDragSortingAllowChangeLevel(true);
    tvStructure->OptionsSelection()->SetMultiSelect(true);
    tvStructure->SetPopupMenu(pmStructure);
    tvStructure->SetOnNodeDeleted(TNUXTreeListNodeEvent(this, &D::NodeDeleted));
    // Both events lead to one handler, because the inspector follows the focus while the actions
    // depend on focus and selection.
    tvStructure->SetOnSelectionChanged(TNotifyEvent(this, &D::SelectionChanged));
    tvStructure->SetOnFocusedNodeChanged(TNotifyEvent(this, &D::SelectionChanged));
    tvStructure->SetOnDragSortingNodeOver(TNUXTreeListDragSortingNodeOver(this, &D::NodeDragOver));
}

bool TORVOSECustomContextMenuEditorDialog::Execute(HWND AOwnerWnd, TPYXCustomContextMenu* AMenu)
{
    // The dialog is owned by the control behind the window handle, or by the application when
    // there is none.
    TComponent* owner = FindControl(AOwnerWnd);
    std::unique_ptr<TORVOSECustomContextMenuEditorDialog, void (*)(TObject*)> dialog(
        New<TORVOSECustomContextMenuEditorDialog>(owner ? owner : static_cast<TComponent*>(Application)),
        [](TObject* D) { Free(D); });
    TNUXIniFile* config = ORVOSEDialogSettings();
    if (config)
        dialog->LoadPosition(config);
    bool saved = false;
    try {
        dialog->Open(AMenu);
        if (dialog->ShowModal() == mrOk) {
            dialog->Save();
            saved = true;
        }
    } catch (...) {
        // Also reached when Save fails. Save has then detached the items again, so Discard can
        // free them and reload the stored menu.
        dialog->Discard();
        throw;
    }
    if (!saved)
        dialog->Discard();
    if (config)
        dialog->SavePosition(config);
    return saved;
}

void TORVOSECustomContextMenuEditorDialog::Open(TPYXCustomContextMenu* AMenu)
{
    FMenu = AMenu;
    // Must come before the move, which empties the menu.
    FState->Store(AMenu);
    tvStructure->SubClass()->BeginUpdate();
    try {
        MoveIntoTree(AMenu->Items(), tvStructure->RootNode());
    } catch (...) {
        tvStructure->SubClass()->EndUpdate();
        throw;
    }
    tvStructure->SubClass()->EndUpdate();
    tvStructure->RootNode()->ExpandCollapseChildren(true, true);
    // MoveIntoTree sets no images, so this pass adds them.
    RefreshTexts();
    UpdateActions();
}

void TORVOSECustomContextMenuEditorDialog::MoveIntoTree(TMenuItem* AParent, TNUXTreeListNode* ANode)
{
    // Removing item 0 brings the next one to the front, so the nodes keep the menu's order.
    // Sub-items are moved before their parent is removed, which leaves each item without a parent
    // or children, the state NodeDeleted and PutBack count on.
    while (AParent->Count() > 0) {
        TMenuItem* item = AParent->Items(0);
        TNUXTreeListNode* node = ANode->AddChild({ItemText(item)});
        node->SetData(item);
        MoveIntoTree(item, node);
        AParent->Remove(item);
    }
}

// Adds the items in tree order, each parent before its children. The items must have no parent
// when this starts. The nodes keep their data, so TakeOut can undo it without touching the tree.
// The root node has no item, which is why the target for its children is passed in.
void TORVOSECustomContextMenuEditorDialog::PutBack(TNUXTreeListNode* ANode, TMenuItem* AParent)
{
    for (Integer i = 0; i < ANode->ChildrenCount(); ++i) {
        TNUXTreeListNode* child = ANode->Children(i);
        AParent->Add(ItemOf(child));
        PutBack(child, ItemOf(child));
    }
}

// Detaches items at each level without freeing them, and also copes with a menu that PutBack
// filled only in part. Their order need not be kept, since the tree has it.
void TORVOSECustomContextMenuEditorDialog::TakeOut(TMenuItem* AParent)
{
    while (AParent->Count() > 0) {
        TMenuItem* item = AParent->Items(AParent->Count() - 1);
        TakeOut(item);
        AParent->Remove(item);
    }
}

void TORVOSECustomContextMenuEditorDialog::Save()
{
    if (!FMenu)
        return;
    try {
        // From here the items have parents again, so NodeDeleted leaves them alone when the tree
        // is cleared.
        PutBack(tvStructure->RootNode(), FMenu->Items());
    } catch (...) {
        TakeOut(FMenu->Items());
        throw;
    }
    tvObjectInspector->SetInspectedObject(nullptr);
    // Marks the session as finished: a later Save, Discard, TestMenu or AddItem does nothing.
    FMenu = nullptr;
}

void TORVOSECustomContextMenuEditorDialog::Discard()
{
    if (!FMenu)
        return;
    // Detach, clear, restore, in this order. Only items without a parent are freed by clearing the
    // tree, and the stored copy has to be loaded into an empty menu. The inspector is emptied
    // before the item it shows is freed.
    TakeOut(FMenu->Items());
    tvObjectInspector->SetInspectedObject(nullptr);
    tvStructure->Clear();
    FState->Restore(FMenu);
    FMenu = nullptr;
}

void TORVOSECustomContextMenuEditorDialog::TestMenu()
{
    if (!FMenu || tvStructure->RootNode()->ChildrenCount() == 0)
        return;
    const TRect r = btnTest->ClientRect();
    // The menu opens at the lower left corner of the Test button.
    const TPoint p = btnTest->ClientToScreen({r.Left, r.Bottom});
    // Showing the menu hides the separators it would not show: the items go
    // back to the tree as they were, so that Save stores no such change.
    std::vector<std::pair<TMenuItem*, bool>> visible;
    // A std::function, because a plain lambda can't call itself by name.
    const std::function<void(TNUXTreeListNode*)> remember = [&](TNUXTreeListNode* ANode) {
        for (Integer i = 0; i < ANode->ChildrenCount(); ++i) {
            TMenuItem* item = ItemOf(ANode->Children(i));
            visible.emplace_back(item, item->Visible());
            remember(ANode->Children(i));
        }
    };
    remember(tvStructure->RootNode());
    // Runs after success and after failure, so the items are back in the tree's keeping with their
    // old visibility. Otherwise the next PutBack would add items that already have a parent.
    const auto takeOut = [&] {
        TakeOut(FMenu->Items());
        for (const auto& [item, shown] : visible)
            item->SetVisible(shown);
    };
    try {
        PutBack(tvStructure->RootNode(), FMenu->Items());
        FMenu->Popup(p.X, p.Y);
    } catch (...) {
        takeOut();
        throw;
    }
    takeOut();
}

TMenuItem* TORVOSECustomContextMenuEditorDialog::ItemOf(TNUXTreeListNode* ANode) const
{
    // A null node gives null, so callers may pass the focused node without a test.
    return ANode ? static_cast<TMenuItem*>(ANode->Data()) : nullptr;
}

UnicodeString TORVOSECustomContextMenuEditorDialog::ItemText(TMenuItem* AItem)
{
    auto* item = dynamic_cast<TPYXCustomContextMenuItem*>(AItem);
    // The qualified call reads the caption as TMenuItem itself gives it, past any override.
    // Without a caption the name is shown, and without both the class name in angle brackets.
    const UnicodeString caption = item ? item->Caption() : AItem->TMenuItem::Caption();
    if (!caption.empty())
        return caption;
    if (!AItem->Name().empty())
        return AItem->Name();
    return u"<" + AItem->ClassName() + u">";
}

// Links are tested first, so a link gets 2 whatever its caption; a custom item with the caption
// "-" gets 1, the rest 0.
Integer TORVOSECustomContextMenuEditorDialog::ItemImage(TMenuItem* AItem)
{
    if (ContextMenuIsLinkItem(AItem))
        return 2;
    auto* item = dynamic_cast<TPYXCustomContextMenuItem*>(AItem);
    return item && item->Caption() == u"-" ? 1 : 0;
}

void TORVOSECustomContextMenuEditorDialog::RefreshTexts()
{
    std::function<void(TNUXTreeListNode*)> refresh = [&](TNUXTreeListNode* ANode) {
        for (Integer i = 0; i < ANode->ChildrenCount(); ++i) {
            TNUXTreeListNode* child = ANode->Children(i);
            child->SetValue(0, ItemText(ItemOf(child)));
            child->SetImageIndex(ItemImage(ItemOf(child)));
            refresh(child);
        }
    };
    refresh(tvStructure->RootNode());
}

void TORVOSECustomContextMenuEditorDialog::AddItem(bool ALink, bool ASubItem)
{
    if (!FMenu)
        return;
    TNUXTreeListNode* focused = tvStructure->FocusedNode();
    // With B focused under A, a plain add goes under A and a sub-item add under B. Without a focus
    // both go to the top level.
    TNUXTreeListNode* parent = !focused ? tvStructure->RootNode() : ASubItem ? focused : focused->Parent();
    TMenuItem* item = ALink ? static_cast<TMenuItem*>(FMenu->CreateContextMenuItemLink())
                            : static_cast<TMenuItem*>(FMenu->CreateContextMenuItem());
    TNUXTreeListNode* node = parent->AddChild({ItemText(item)});
    // The data must be set before the node gets the focus, because SelectionChanged then reads the
    // item from it. The new item has no parent yet, so removing its node would free it.
    node->SetData(item);
    node->SetImageIndex(ItemImage(item));
    parent->SetExpanded(true);
    tvStructure->SetFocusedNode(node);
    UpdateActions();
}

void TORVOSECustomContextMenuEditorDialog::AddExecute(TObject* Sender)
{
    // Only the four add actions are connected here, so the sender is a component with a tag.
    AddItem(Sender == acAddLink || Sender == acAddSubItemLink, static_cast<TComponent*>(Sender)->Tag() == 1);
}

void TORVOSECustomContextMenuEditorDialog::RemoveExecute(TObject*)
{
    // The inspector lets go first, since the item it shows may be freed below.
    tvObjectInspector->SetInspectedObject(nullptr);
    // The tree list would keep a focus inside a deleted subtree: the focus
    // goes first, which also clears the selection.
    std::vector<TNUXTreeListNode*> selected;
    // Copied beforehand, as moving the focus away clears the selection, which is then set again
    // node by node.
    for (Integer i = 0; i < tvStructure->SelectedCount(); ++i)
        selected.push_back(tvStructure->Selected(i));
    tvStructure->SetFocusedNode(nullptr);
    for (TNUXTreeListNode* node : selected)
        node->SetSelected(true);
    tvStructure->DeleteSelected();
    UpdateActions();
}

void TORVOSECustomContextMenuEditorDialog::UpdateActions()
{
    TNUXTreeListNode* focused = tvStructure->FocusedNode();
    // A link can't take sub-items, so the focused node must be an ordinary item; NodeDragOver
    // keeps the same rule for drops.
    const bool subItems = tvStructure->SelectedCount() > 0 && focused && !ContextMenuIsLinkItem(ItemOf(focused));
    acAddSubItem->SetEnabled(subItems);
    acAddSubItemLink->SetEnabled(subItems);
    acRemove->SetEnabled(tvStructure->SelectedCount() > 0);
    btnTest->SetEnabled(tvStructure->RootNode()->ChildrenCount() > 0);
}

void TORVOSECustomContextMenuEditorDialog::SelectionChanged(TObject*)
{
    // Without a focused node this passes null and empties the inspector.
    tvObjectInspector->SetInspectedObject(ItemOf(tvStructure->FocusedNode()));
    UpdateActions();
}

void TORVOSECustomContextMenuEditorDialog::NodeDeleted(TObject*, TNUXTreeListNode* ANode)
{
    TMenuItem* item = ItemOf(ANode);
    // The pointer is cleared first, so the node can't lead to a freed item. Items with a parent
    // are in the menu and stay alive.
    ANode->SetData(nullptr);
    if (item && !item->Parent())
        Free(item);
}

void TORVOSECustomContextMenuEditorDialog::NodeDragOver(TObject*, TNUXTreeListNode* ANode,
                                                     TNUXTreeListDropTargetInsertMode AMode, bool& AAllowed)
{
    // Only a drop into a link is refused; a drop beside it is allowed.
    AAllowed = !(AMode == dtimInto && ContextMenuIsLinkItem(ItemOf(ANode)));
}

void TORVOSECustomContextMenuEditorDialog::PropertyAdd(TObject*, TObject* AObject, const TPropInfo* APropInfo,
                                                        bool& AAllow)
{
    // An object that is no menu item casts to null and is filtered by the list for ordinary items.
    AAllow = ContextMenuIsPropertyShown(dynamic_cast<TMenuItem*>(AObject), UnicodeString(APropInfo->Name));
}
