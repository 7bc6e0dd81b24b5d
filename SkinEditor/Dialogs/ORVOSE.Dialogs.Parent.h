#pragma once
// The "Change Parent..." dialog: a tree of every layout of the running skin
// with the items that may take the edited control or layout item; the one
// chosen becomes its parent.
#include "NUX/UI/NUX.UI.Forms.h"
#include "SkinEngine/Controls/PYX.Controls.h"

class TNUXButton;
class TNUXTreeList;
class TNUXTreeListColumn;
class TNUXTreeListNode;

struct IORVOSEParentPropertyCustomAdapter : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSEParentPropertyCustomAdapter, IUnknown, "{BC48FDE7-83ED-412E-A573-7A72F633A6D7}")
    virtual TObject* GetParent() = 0;
    virtual void SetParent(TObject* AParent) = 0;
    // One top-level node per layout, the candidates below with their objects
    // as data.
    virtual void PopulateParents(TNUXTreeList* ATree) = 0;
};

class TORVOSEParentPropertyCustomAdapter : public TInterfacedObject, public virtual IORVOSEParentPropertyCustomAdapter {
    DECLARE_CLASS(TORVOSEParentPropertyCustomAdapter, TInterfacedObject)
public:
    virtual bool CanSetParent(TObject* ACandidate) = 0;
    void PopulateParents(TNUXTreeList* ATree) override;

private:
    void Visit(TNUXTreeList* ATree, TNUXTreeListNode* ANode, TPYXCustomVisualItem* AItem);
};

class TORVOSEParentPropertyControlAdapter : public TORVOSEParentPropertyCustomAdapter {
    DECLARE_CLASS(TORVOSEParentPropertyControlAdapter, TORVOSEParentPropertyCustomAdapter)
public:
    explicit TORVOSEParentPropertyControlAdapter(TPYXControl* AControl) : FControl(AControl) {}
    bool CanSetParent(TObject* ACandidate) override;
    TObject* GetParent() override { return FControl->Parent(); }
    void SetParent(TObject* AParent) override;

private:
    TPYXControl* FControl;
};

class TORVOSEParentPropertyLayoutItemAdapter : public TORVOSEParentPropertyCustomAdapter {
    DECLARE_CLASS(TORVOSEParentPropertyLayoutItemAdapter, TORVOSEParentPropertyCustomAdapter)
public:
    explicit TORVOSEParentPropertyLayoutItemAdapter(TPYXLayoutCustomItem* AItem) : FLayoutItem(AItem) {}
    bool CanSetParent(TObject* ACandidate) override;
    TObject* GetParent() override { return FLayoutItem->GetParent(); }
    void SetParent(TObject* AParent) override;

private:
    TPYXLayoutCustomItem* FLayoutItem;
};

class TORVOSEParentEditorForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEParentEditorForm, TNUXLocalizableForm)
public:
    explicit TORVOSEParentEditorForm(TComponent* AOwner);

    // False at once for anything but a skin control or layout item; true
    // when a parent was chosen and set.
    static bool Execute(TComponent* AOwner, TComponent* AComponent);

    // Fills the tree and focuses the current parent.
    void Load(IORVOSEParentPropertyCustomAdapter* AAdapter);
    // The focused node's object; nil for a layout's own node.
    TObject* SelectedParent() const;

    TNUXTreeList* tvParents;
    TNUXButton* btnOk;
    TNUXButton* btnCancel;

private:
    void FocusChanged(TObject*);
    void NodeDblClicked(TObject*, TNUXTreeListNode* ANode);
    void DrawCell(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode, TNUXTreeListColumn*,
                  bool& AHandled);
};
