/*
 * Builds the layout editor's window and runs it. Edit passes the box's layout as text to the
 * form's own layout box, and the callback OnLoaded fills the tree, whose nodes point at the items
 * of that copy. Selection travels both ways between tree and box, while the buttons and the
 * alignment list act on the tree's selected item. New containers are the exception to working on a
 * copy: they are made in the edited box and registered at once, so EditLayout has to remove them
 * when the dialog is not closed with mrOk.
 */
#include "version2/SkinEditor/ORVOSELayoutEditor.h"

#include <array>

#include "version2/SkinEditor/ORVOSECustomObjects.h"
#include "version2/SkinEditor/ORVOSEDialogControls.h"
#include "version2/SkinEditor/ORVOSEInterfaces.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSELayoutEditForm)

namespace {

struct TAlignmentEntry {
    const char16_t* Caption;
    TORVOLayoutAlign Align;
};
// The combo box is filled from this table in this order, so a row's index is also the index here:
// row 2 is Left and gives laLeft. Reordering is harmless, but rows added to the list elsewhere
// would break the match.
constexpr std::array<TAlignmentEntry, 5> Alignments = {{
    {u"Bottom", laBottom}, {u"Client", laClient}, {u"Left", laLeft}, {u"Right", laRight}, {u"Top", laTop},
}};

// The name of the control the item places, or the one it was loaded with.
UnicodeString DisplayName(TORVOLayoutCustomItem* AItem)
{
    // A null item or one of another class yields an empty name, which AddNodes shows as Custom and
    // SelectedCustomContainer takes as no container.
    auto* item = dynamic_cast<TORVOLayoutItem*>(AItem);
    return item ? item->GetControlName() : UnicodeString();
}

} // namespace

TORVOSELayoutEditForm::TORVOSELayoutEditForm(TComponent* AOwner) : TORVOSEDialogForm(AOwner, 0)
{
    SetName(u"ORVOSELayoutEditForm");
    SetCaption(u"ORVO2: Layout Editor");
    SetColor(EditorTheme()->GetColor(0));
    SetBorderIcons({biSystemMenu});
    SetPosition(poMainFormCenter);
    SetClientWidth(667);
    SetClientHeight(542);
    Constraints()->SetMinWidth(510);
    Constraints()->SetMinHeight(480);

    FToolBar = Place<TDrelvoPanel>(this, this, u"ToolBar", 0, 0, 667, 50);
    FToolBar->SetStyle(spsToolBar);
    FToolBar->SetAlign(alTop);
    TCustomImageList* images = NewToolBarImages(this);
    FAddContainer = PlaceToolButton(this, FToolBar, u"bAddContainer", u"Add Container", images, 10, 2);
    FAddContainer->SetOnClick(TNotifyEvent(this, &TORVOSELayoutEditForm::AddContainerClick));
    FRemoveContainer = PlaceToolButton(this, FToolBar, u"bRemoveContainer", u"Remove Container", images, 9, 50);
    FRemoveContainer->SetOnClick(TNotifyEvent(this, &TORVOSELayoutEditForm::RemoveContainerClick));

    FTreeView = Place<TORVOVirtualTreeView>(this, this, u"TreeView", 8, 56, 209, 377);
    FTreeView->SetAnchors({akLeft, akTop, akBottom});
    FTreeView->OnSelect = TORVOVirtualTreeViewItemState(this, &TORVOSELayoutEditForm::TreeViewSelect);

    FItemAlignment = Place<TDrelvoGroupBox>(this, this, u"gpItemAlignment", 8, 438, 209, 50);
    FItemAlignment->SetCaption(u"Container Alignment");
    FItemAlignment->SetAnchors({akLeft, akBottom});
    FAlignment = Place<TDrelvoComboBox>(this, FItemAlignment, u"cbAlignment", 8, 20, 193, 21);
    FAlignment->SetStyle(mscbsDropDownList);
    for (const TAlignmentEntry& entry : Alignments)
        FAlignment->AddItem(entry.Caption, nullptr);
    FAlignment->OnSelect = TNotifyEvent(this, &TORVOSELayoutEditForm::AlignmentSelect);

    FContainer = Place<TDrelvoPanel>(this, this, u"Container", 225, 56, 434, 432);
    FContainer->SetStyle(spsCustom);
    FContainer->SetAnchors({akLeft, akTop, akRight, akBottom});
    FContainer->SetBorders({mLeft, mTop, mRight, mBottom});
    FContainer->SetBorderSize(4);
    FContainer->Gradient()->SetColor(0, TColor(0x808080));
    FContainer->Gradient()->SetColor(1, TColor(0xFFFFFF));
    FContainer->Gradient()->SetColor(2, TColor(14671839));
    FContainer->Gradient()->SetColor(3, TColor(14671839));
    FContainer->Gradient()->SetGradient(true); // one colour: a flat fill inside the two frames
    FLayoutBox = New<TORVOSELayoutBox>(this);
    FLayoutBox->SetName(u"LayoutBox");
    FLayoutBox->SetParent(FContainer);
    FLayoutBox->SetAlign(alClient);
    FLayoutBox->SetDesignTimeMode(true);
    FLayoutBox->OnLoaded = [this](TORVOSELayoutBox*) { RefreshTree(); };
    FLayoutBox->OnAlignmentChanged = [this](TORVOSELayoutBox*) { UpdateControls(); };
    FLayoutBox->OnSelectItem = [this](TORVOSELayoutBox* ABox, TORVOLayoutCustomItem* AItem) {
        LayoutBoxSelectItem(ABox, AItem);
    };

    auto* bevel = Place<TDrelvoRoundBevel>(this, this, u"Bevel1", 8, 496, 651, 2);
    bevel->SetAnchors({akLeft, akRight, akBottom});
    FWarning = PlaceLabel(this, this, u"lbWarning", u"Minimal sizes of each layout item depends from selected texture",
                          8, 512, 440);
    FWarning->SetAnchors({akLeft, akBottom});
    FOkButton = PlaceButton(this, this, u"bOk", u"Close", 559, 508);
    FOkButton->SetAnchors({akRight, akBottom});
    FOkButton->SetModalResult(mrOk);
    // The tree is still empty, so this leaves both tool buttons and the alignment list disabled
    // until an item is selected.
    UpdateControls();
}

void TORVOSELayoutEditForm::Edit(TORVOSELayoutBox* ABox)
{
    // Must be set before a container can be added, since AddContainerClick does nothing without
    // it.
    FEditedBox = ABox;
    SetCaption(u"ORVO2: Layout Editor [" + ABox->FriendlyTitle + u"]");
    FLayoutBox->LoadLayout(ABox->SaveLayout());
}

TORVOLayoutCustomItem* TORVOSELayoutEditForm::SelectedItem() const
{
    TORVOVirtualTreeViewNode* node = FTreeView->Selected();
    // Data is a plain pointer into the layout box's items, so it is good only as long as the tree
    // is rebuilt whenever items come or go.
    return node ? static_cast<TORVOLayoutCustomItem*>(node->Data) : nullptr;
}

void TORVOSELayoutEditForm::RefreshTree()
{
    // The tree is built anew instead of patched, because old nodes may point at items that an edit
    // has freed. UpdateControls comes last, so that it reads the selection from the new nodes.
    FTreeView->BeginUpdate();
    FTreeView->Clear();
    AddNodes(FLayoutBox->Engine()->Root(), nullptr);
    FTreeView->EndUpdate();
    FTreeView->ExpandAll(true);
    UpdateControls();
}

void TORVOSELayoutEditForm::AddNodes(TORVOLayoutCustomItem* AItem, TORVOVirtualTreeViewNode* AParent)
{
    // An empty layout may have no root, and then the tree stays empty. Otherwise a node is added
    // before its children, which follow in the item's own order.
    if (!AItem)
        return;
    const UnicodeString name = DisplayName(AItem);
    TORVOVirtualTreeViewNode* node = FTreeView->AddNode(name.empty() ? UnicodeString(u"Custom") : name, AParent);
    node->Data = AItem;
    for (Integer i = 0; i < AItem->GetCount(); ++i)
        AddNodes(AItem->GetChild(i), node);
}

TWinControl* TORVOSELayoutEditForm::SelectedCustomContainer() const
{
    TORVOLayoutCustomItem* item = SelectedItem();
    if (!item)
        return nullptr;
    // The container is found by name among the skin containers, not through the item. The kind
    // check then turns away those that are not virtual containers, which keeps Remove Container
    // disabled for them.
    const UnicodeString name = DisplayName(item);
    TWinControl* container = name.empty() ? nullptr : SkinContainers()->Find(name);
    return container && GetVirtualKind(container) == vkVirtualContainer ? container : nullptr;
}

void TORVOSELayoutEditForm::UpdateControls()
{
    TORVOLayoutCustomItem* item = SelectedItem();
    FAddContainer->SetEnabled(item != nullptr);
    FRemoveContainer->SetEnabled(SelectedCustomContainer() != nullptr);
    FAlignment->SetEnabled(item != nullptr);
    // Without an item the disabled list keeps the row it last showed.
    if (!item)
        return;
    for (size_t i = 0; i < Alignments.size(); ++i)
        if (Alignments[i].Align == item->Align())
            FAlignment->SetItemIndex(Integer(i));
}

void TORVOSELayoutEditForm::TreeViewSelect(TObject*, TORVOVirtualTreeViewNode*)
{
    FLayoutBox->SelectItem(SelectedItem());
    UpdateControls();
}

void TORVOSELayoutEditForm::LayoutBoxSelectItem(TORVOSELayoutBox*, TORVOLayoutCustomItem* AItem)
{
    FTreeView->Select(FTreeView->FindNode(AItem));
}

void TORVOSELayoutEditForm::AlignmentSelect(TObject*)
{
    TORVOLayoutCustomItem* item = SelectedItem();
    // Without a chosen row there is no valid index into the table.
    if (!item || !FAlignment->HasSelection())
        return;
    item->SetAlign(Alignments[size_t(FAlignment->ItemIndex())].Align);
    FLayoutBox->Realign();
    FLayoutBox->Invalidate();
}

void TORVOSELayoutEditForm::AddContainerClick(TObject*)
{
    TORVOLayoutCustomItem* selected = SelectedItem();
    if (!selected || !FEditedBox)
        return;
    const UnicodeString name = NewContainerName();
    // The container lives in the edited box; the copy only names it, and the
    // box binds it by that name when it takes the copy back.
    auto* container = static_cast<TWinControl*>(CustomObjectClass(coContainer)->Construct(FEditedBox));
    container->SetName(name);
    container->SetParent(FEditedBox);
    VirtualObjects()->Add(container);
    SkinContainers()->Add(name, container);

    FLayoutBox->BeginUpdate();
    TORVOLayoutCustomItem* item;
    if (TORVOLayoutCustomItem* parent = selected->Parent()) {
        // The selected item is wrapped: a group takes its alignment and place under the parent,
        // and the new container's item and the selected one become the group's children. An item
        // aligned laLeft at level 1 gives a group aligned laLeft at level 1, with the container's
        // item as laClient. Beside a laClient item the container goes to laTop instead, so the two
        // do not claim the same space. The root has no parent to hold a group, so there the
        // container simply becomes a child at the top.
        const Integer level = selected->Level();
        TORVOLayoutCustomItem* group = parent->AddChild(selected->Align());
        item = group->AddChild(selected->Align() == laClient ? laTop : laClient);
        selected->MoveTo(group);
        selected->SetLevel(level);
        // A new child comes first among its alignment; the group stands
        // where the item it wraps stood.
        group->SetLevel(level);
    } else
        item = selected->AddChild(laTop);
    if (auto* placing = dynamic_cast<TORVOLayoutItem*>(item))
        placing->ControlName = name;
    FLayoutBox->EndUpdate();
    RefreshTree();
}

void TORVOSELayoutEditForm::RemoveContainerClick(TObject*)
{
    TWinControl* container = SelectedCustomContainer();
    if (!container)
        return;
    FLayoutBox->BeginUpdate();
    // Comes before RemoveCustomContainer, because the item is looked up by the control or its name
    // and so still needs the container.
    FLayoutBox->RemoveControl(container);
    RemoveCustomContainer(container);
    FLayoutBox->EndUpdate();
    RefreshTree();
}

bool EditLayout(TORVOSELayoutBox* ABox)
{
    if (IORVOSEDesigner* designer = ORVOSEDesigner())
        designer->SetSelected(nullptr);
    auto* form = New<TORVOSELayoutEditForm>(Application);
    try {
        form->Edit(ABox);
        // Marks where the cancel loop below stops. With 3 objects before the dialog and 5 after
        // it, the loop looks at indices 4 and 3, counting down so that a removal does not shift an
        // index still to come.
        const Integer objects = VirtualObjects()->Count();
        if (form->ShowModal() == mrOk)
            ABox->LoadLayout(form->LayoutBox()->SaveLayout());
        else
            // Cancelled: the containers made meanwhile go again.
            for (Integer i = VirtualObjects()->Count() - 1; i >= objects; --i)
                if (auto* container = dynamic_cast<TWinControl*>(VirtualObjects()->Items(i));
                    container && GetVirtualKind(container) == vkVirtualContainer)
                    RemoveCustomContainer(container);
    } catch (...) {
        Free(form);
        throw;
    }
    Free(form);
    return true;
}

} // namespace v2
