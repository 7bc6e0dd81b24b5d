#pragma once
// The "Forms" dialog: the skin's custom forms with their masters, created
// (a new form, the playlist frame, the equalizer frame), placed and deleted
// through the forms helper; the dialog only keeps its list in step.
#include <functional>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"

namespace v3 {

class TPYXForm;

class TORVOSEFormsEditorDialog : public TORVOSEPropertyDialog {
    DECLARE_CLASS(TORVOSEFormsEditorDialog, TORVOSEPropertyDialog)
public:
    explicit TORVOSEFormsEditorDialog(TComponent* AOwner);

    // Modal over AOwner; ARebuildAll (the main window's structure tree,
    // layout and redraw) runs after every create and edit.
    static void Execute(TComponent* AOwner, const std::function<void()>& ARebuildAll);

    // The engine's custom forms in its order, the selected form selected
    // again when it is still there.
    void PopulateList();
    // The frames' items only while the skin has no form of their name.
    void UpdateCreateItems();
    // The form of the selected row (the focused one among several), or nil.
    TPYXForm* SelectedForm() const;

    TNUXListView* lvTable;
    TNUXButton* btnCreate;
    TNUXPopup* pmAdd;
    TMenuItem* miCreateNew;
    TMenuItem* miCreatePlaylist;
    TMenuItem* miCreateEqualizer;
    TNUXButton* btnEdit;
    TNUXButton* btnDelete;
    TNUXButton* btnClose;
    TActionList* alActions;
    TAction* acEdit;
    TAction* acDelete;

private:
    void FormsChanged();
    void UpdateActions();
    void miCreateNewClick(TObject*);
    void miCreatePlaylistClick(TObject*);
    void miCreateEqualizerClick(TObject*);
    void acEditExecute(TObject*);
    void acDeleteExecute(TObject*);
    void pmAddPopup(TObject*) { UpdateCreateItems(); }
    void lvTableSelectItem(TObject*, TNUXListViewItem*) { UpdateActions(); }

    std::function<void()> FRebuildAll;
};

} // namespace v3
