/*
 * Lets the user move a control or a layout item to another parent, chosen from a tree of the scene
 * layouts. Execute picks an adapter by the component's class. The adapter fills the tree with the
 * parents it accepts, and after OK it carries out the move. A node's data is the link between the
 * two halves: it holds the candidate object, and a node without data is a heading that cannot be
 * chosen.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Parent.h"

#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "platform/gfx/Gdi.h"

IMPLEMENT_CLASS(TORVOSEParentPropertyCustomAdapter, [](TClassBuilder<TORVOSEParentPropertyCustomAdapter>& c) {
    c.Implements<IORVOSEParentPropertyCustomAdapter>();
})
IMPLEMENT_CLASS(TORVOSEParentPropertyControlAdapter)
IMPLEMENT_CLASS(TORVOSEParentPropertyLayoutItemAdapter)
IMPLEMENT_CLASS(TORVOSEParentEditorForm)

// --- Adapters --------------------------------------------------------------------------------

void TORVOSEParentPropertyCustomAdapter::PopulateParents(TNUXTreeList* ATree)
{
    ATree->BeginUpdate();
    try {
        ATree->Clear();
        for (TPYXSceneLayout* layout : PYXSceneLayouts()) {
            TWinControl* container = layout->GetContainer();
            // This heading gets no data, so OK stays disabled on it. The layout itself can still
            // be offered, as a child node that Visit adds.
            TNUXTreeListNode* node =
                ATree->RootNode()->AddChild({container ? container->Name() : GetComponentDisplayName(layout)});
            Visit(ATree, node, layout);
        }
    } catch (...) {
        ATree->EndUpdate();
        throw;
    }
    ATree->EndUpdate();
}

void TORVOSEParentPropertyCustomAdapter::Visit(TNUXTreeList* ATree, TNUXTreeListNode* ANode,
                                               TPYXCustomVisualItem* AItem)
{
    // A rejected item gets no node, but its children are still visited and hang under the nearest
    // accepted ancestor. If A holds B, B holds C and B alone is rejected, C appears directly under
    // A.
    if (CanSetParent(AItem)) {
        ANode = ANode->AddChild({GetComponentDisplayName(AItem)});
        ANode->SetData(AItem);
    }
    if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AItem))
        for (Integer i = 0; i < item->Count(); ++i)
            Visit(ATree, ANode, item->GetItem(i));
    // Tested in addition to the layout children, not instead of them, so an item that has both
    // kinds has both walked.
    TComPtr<IPYXControlContainer> container;
    if (Supports(AItem, container))
        for (Integer i = 0; i < container->GetControls()->Count(); ++i)
            Visit(ATree, ANode, container->GetControls()->GetItem(i));
}

bool TORVOSEParentPropertyControlAdapter::CanSetParent(TObject* ACandidate)
{
    auto* item = dynamic_cast<TPYXCustomVisualItem*>(ACandidate);
    // The present parent is accepted even when CanChangeParent refuses it, so that the tree
    // contains it and Load can focus it.
    return item && (item == FControl->Parent() || FControl->CanChangeParent(item));
}

void TORVOSEParentPropertyControlAdapter::SetParent(TObject* AParent)
{
    auto* item = dynamic_cast<TPYXCustomVisualItem*>(AParent);
    if (!item)
        throw EInvalidCast(u"Invalid class typecast");
    FControl->SetParent(item);
}

bool TORVOSEParentPropertyLayoutItemAdapter::CanSetParent(TObject* ACandidate)
{
    // Narrower than for controls: a layout item can go into another layout item, so other visual
    // items get no node of their own.
    auto* item = dynamic_cast<TPYXLayoutCustomItem*>(ACandidate);
    return item && (item == FLayoutItem->GetParent() || FLayoutItem->CanChangeParent(item));
}

void TORVOSEParentPropertyLayoutItemAdapter::SetParent(TObject* AParent)
{
    auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AParent);
    if (!item)
        throw EInvalidCast(u"Invalid class typecast");
    FLayoutItem->SetParent(item);
}

// --- Dialog ----------------------------------------------------------------------------------

TORVOSEParentEditorForm::TORVOSEParentEditorForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    ORVOSESetUpDialog(this, u"ORVOSEParentEditorForm", u"Change Parent...", 320, 400, true);
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    tvParents = New<TNUXTreeList>(this);
    tvParents->SetParent(client);
    tvParents->SetBounds(8, 8, 304, 351);
    tvParents->SetAnchors({akLeft, akTop, akRight, akBottom});
    // With the header hidden and the one column as wide as the tree, the table looks like a plain
    // tree.
    tvParents->OptionsView()->Columns()->SetVisible(false);
    tvParents->OptionsView()->Columns()->SetAutoWidth(true);
    tvParents->Columns()->Add(u"Name");
    tvParents->SetOnFocusedNodeChanged(TNotifyEvent(this, &TORVOSEParentEditorForm::FocusChanged));
    tvParents->SetOnNodeDblClicked(TNUXTreeListNodeEvent(this, &TORVOSEParentEditorForm::NodeDblClicked));
    tvParents->SetOnCustomDrawNodeCell(TNUXTreeListCustomDrawNodeCellEvent(this, &TORVOSEParentEditorForm::DrawCell));
    btnOk = ORVOSECreateDialogButton(this, client, u"OK", 150, 367, mrOk);
    btnOk->SetAnchors({akRight, akBottom});
    btnOk->SetDefault(true);
    btnCancel = ORVOSECreateDialogButton(this, client, u"Cancel", 234, 367, mrCancel);
    btnCancel->SetAnchors({akRight, akBottom});
}

bool TORVOSEParentEditorForm::Execute(TComponent* AOwner, TComponent* AComponent)
{
    // The reference held here keeps the adapter alive from filling the tree to the move after the
    // dialog. A component of neither class returns false before any dialog is made.
    TComPtr<IORVOSEParentPropertyCustomAdapter> adapter;
    if (auto* control = dynamic_cast<TPYXControl*>(AComponent))
        adapter = TComPtr<IORVOSEParentPropertyCustomAdapter>(New<TORVOSEParentPropertyControlAdapter>(control));
    else if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AComponent))
        adapter = TComPtr<IORVOSEParentPropertyCustomAdapter>(New<TORVOSEParentPropertyLayoutItemAdapter>(item));
    else
        return false;
    TPYXObjectPtr<TORVOSEParentEditorForm> dialog(New<TORVOSEParentEditorForm>(AOwner));
    dialog->Load(adapter.Get());
    if (dialog->ShowModal() != mrOk)
        return false;
    TObject* parent = dialog->SelectedParent();
    // A second guard beside the disabled OK button: without a candidate nothing is moved and the
    // caller gets false.
    if (!parent)
        return false;
    adapter->SetParent(parent);
    return true;
}

void TORVOSEParentEditorForm::Load(IORVOSEParentPropertyCustomAdapter* AAdapter)
{
    AAdapter->PopulateParents(tvParents);
    // The tree must be filled first, because the present parent is searched for among its nodes,
    // nested ones included.
    tvParents->SetFocusedNode(tvParents->RootNode()->Find(AAdapter->GetParent(), true));
    // Called directly because the focus event need not fire when the focus stays where it was, and
    // the OK button has to match the selection from the start.
    FocusChanged(nullptr);
}

TObject* TORVOSEParentEditorForm::SelectedParent() const
{
    TNUXTreeListNode* node = tvParents->FocusedNode();
    return node ? static_cast<TObject*>(node->Data()) : nullptr;
}

void TORVOSEParentEditorForm::FocusChanged(TObject*) { btnOk->SetEnabled(SelectedParent() != nullptr); }

void TORVOSEParentEditorForm::NodeDblClicked(TObject*, TNUXTreeListNode* ANode)
{
    // A double click on a heading does not close the dialog, in line with the disabled OK button.
    if (ANode && ANode->Data())
        SetModalResult(mrOk);
}

void TORVOSEParentEditorForm::DrawCell(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                       TNUXTreeListColumn*, bool& AHandled)
{
    // The layouts' own nodes stand out.
    if (!ANode->IsTopLevel())
        return;
    ACanvas->Font()->SetStyle({fsBold});
    const UnicodeString text = ANode->Caption();
    // A copy, since DrawText takes a pointer to a RECT it may write to and R is const.
    RECT r = ToRECT(R);
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    DrawText(ACanvas->Handle(), text.c_str(), Integer(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // Stops the tree from drawing its own text over the bold one. Deeper nodes return above with
    // the flag untouched and get the default drawing.
    AHandled = true;
}
