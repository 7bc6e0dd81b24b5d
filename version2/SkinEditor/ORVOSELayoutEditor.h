#pragma once
// The layout editor: a working copy of a layout box's item tree, edited in a
// layout box of its own beside the tree of its items, wrapped into new
// custom containers or freed of them, and written back when it is closed by
// its Close button.
#include "version2/SkinEditor/ORVOSEDesktop.h"

namespace v2 {

class TDrelvoButton;
class TDrelvoComboBox;
class TDrelvoGroupBox;
class TDrelvoLabel;
class TDrelvoPanel;
class TORVOLayoutCustomItem;
class TORVOSELayoutBox;
class TORVOVirtualTreeView;
class TORVOVirtualTreeViewNode;

class TORVOSELayoutEditForm : public TORVOSEDialogForm {
    DECLARE_CLASS(TORVOSELayoutEditForm, TORVOSEDialogForm)
public:
    explicit TORVOSELayoutEditForm(TComponent* AOwner);

    // The box whose layout the copy takes and whose containers are made.
    void Edit(TORVOSELayoutBox* ABox);

    TDrelvoButton* AddContainerButton() const { return FAddContainer; }
    TDrelvoButton* RemoveContainerButton() const { return FRemoveContainer; }
    TORVOVirtualTreeView* TreeView() const { return FTreeView; }
    TDrelvoComboBox* AlignmentList() const { return FAlignment; }
    TORVOSELayoutBox* LayoutBox() const { return FLayoutBox; }
    TDrelvoButton* OkButton() const { return FOkButton; }
    // The item of the tree's selected node; nil when none.
    TORVOLayoutCustomItem* SelectedItem() const;

private:
    void AddContainerClick(TObject*);
    void RemoveContainerClick(TObject*);
    void AlignmentSelect(TObject*);
    void TreeViewSelect(TObject*, TORVOVirtualTreeViewNode* ANode);
    void LayoutBoxSelectItem(TORVOSELayoutBox*, TORVOLayoutCustomItem* AItem);
    void RefreshTree();
    void AddNodes(TORVOLayoutCustomItem* AItem, TORVOVirtualTreeViewNode* AParent);
    void UpdateControls();
    // The custom container the selected item places, nil for any other.
    TWinControl* SelectedCustomContainer() const;

    TORVOSELayoutBox* FEditedBox = nullptr;
    TDrelvoPanel* FToolBar;
    TDrelvoButton* FAddContainer;
    TDrelvoButton* FRemoveContainer;
    TORVOVirtualTreeView* FTreeView;
    TDrelvoGroupBox* FItemAlignment;
    TDrelvoComboBox* FAlignment;
    TDrelvoPanel* FContainer;
    TORVOSELayoutBox* FLayoutBox;
    TDrelvoLabel* FWarning;
    TDrelvoButton* FOkButton;
};

// Always true: Close writes the copy back; Esc or the close box leave the
// layout as it was and remove the containers made meanwhile.
bool EditLayout(TORVOSELayoutBox* ABox);

} // namespace v2
