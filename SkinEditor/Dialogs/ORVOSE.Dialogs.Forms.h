#pragma once
// The "Forms" dialog: the skin's own forms with their masters, created,
// placed, deleted and reordered (by dragging) in the running skin.
#include <vector>

#include "NUX/UI/NUX.UI.Forms.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"

class TNUXButton;
class TNUXTreeList;
class TNUXTreeListNode;

class TORVOSEFormsEditorDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEFormsEditorDialog, TNUXLocalizableForm)
public:
    explicit TORVOSEFormsEditorDialog(TComponent* AOwner);

    static void Execute(TComponent* AOwner);

    // The custom forms in the skin's order; the focused form stays focused.
    void Fill();
    // A custom form of the name the name dialog gives; false when cancelled.
    bool CreateForm();
    // The placement dialog on the focused form.
    bool EditForm();
    // Every selected form, after one question.
    bool DeleteSelected();
    // The skin's custom forms take the list's order in their own slots.
    void ApplyListOrder();

    TPYXForm* FocusedForm() const;

    TNUXTreeList* lvTable;
    TNUXButton* btnCreate;
    TNUXButton* btnEdit;
    TNUXButton* btnDelete;
    TNUXButton* btnClose;

private:
    static void Refresh();
    void UpdateActions();
    void CreateClick(TObject*) { CreateForm(); }
    void EditClick(TObject*) { EditForm(); }
    void DeleteClick(TObject*) { DeleteSelected(); }
    void SelectionChanged(TObject*) { UpdateActions(); }
    void NodeDblClicked(TObject*, TNUXTreeListNode*) { EditForm(); }
    void DragSorting(TObject*) { ApplyListOrder(); }
};
