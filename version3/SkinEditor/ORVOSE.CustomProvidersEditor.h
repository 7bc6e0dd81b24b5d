#pragma once
// The "Custom Providers" dialog: the skin's own providers grouped by kind,
// created from the kinds the custom providers' repository knows, renamed,
// their parameters edited through their kind's editor info, their input
// links through the bindings editor, and deleted. Every change goes to the
// skin at once; there is nothing to cancel.
#include "version3/Controls/NUX.Forms.h"

class TAction;
class TActionList;
class TMenuItem;

namespace v3 {

class TNUXButton;
class TNUXListView;
class TNUXListViewItem;
class TNUXPopup;

class TORVOSECustomProvidersEditorDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSECustomProvidersEditorDialog, TNUXLocalizableForm)
public:
    static constexpr const char16_t* SNewProviderName = u"NewProvider";

    explicit TORVOSECustomProvidersEditorDialog(TComponent* AOwner);

    // Modal over AOwner's form.
    static void Execute(TComponent* AOwner);

    // A pmAdd item for each kind of the repository, in its order.
    void BuildCreateMenu();
    // One row per provider of the skin, the focused one kept.
    void Refill();
    void UpdateActions();
    // A provider of the repository's kind AIndex under a name the user
    // confirmed; nil when cancelled.
    TComponent* CreateProvider(Integer AIndex);
    TComponent* FocusedProvider() const;

    TNUXListView* lvTable;
    TNUXButton* btnCreate;
    TNUXButton* btnRename;
    TNUXButton* btnEdit;
    TNUXButton* btnLinks;
    TNUXButton* btnDelete;
    TNUXButton* btnClose;
    TNUXPopup* pmAdd;
    TActionList* alActions;
    TAction* acRename;
    TAction* acParameters;
    TAction* acLinks;
    TAction* acDelete;

private:
    void CreateClick(TObject* Sender);
    void RenameExecute(TObject*);
    void ParametersExecute(TObject*);
    void LinksExecute(TObject*);
    void DeleteExecute(TObject*);
    void ListDblClick(TObject*);
    void ListSelect(TObject*, TNUXListViewItem*) { UpdateActions(); }
    bool ItemGroupName(TObject*, TNUXListViewItem* AItem, UnicodeString& AName);
    void Focus(TComponent* AProvider);
};

} // namespace v3
