#pragma once
// The resource manager: the named resources of the running skin's theme
// listed by class, filtered by a search text, added, edited through their
// property editors' dialogs, renamed everywhere they are used and deleted;
// and the skin's local values turned into theme resources (auto-populate).
// All changes go straight into the theme.
#include <vector>

#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/classes/Strings.h"

class TAction;
class TNUXButton;
class TNUXPopupMenu;
class TNUXSearchEdit;
class TNUXTabControl;
class TNUXTreeList;
class TNUXTreeListNode;

// The ID list of one resource class, for pickers.
class TORVOSEResourcesEditor {
public:
    TORVOSEResourcesEditor() = delete;
    // An empty entry, then the IDs of the running skin's theme's resources
    // of the class (logical order, the resources as objects).
    static void Populate(TStrings* AItems, TClass AResourceClass);
};

class TORVOSEResourceManagerForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEResourceManagerForm, TNUXLocalizableForm)
public:
    static constexpr const char16_t* SConfigSection = u"ORVOSEResourceManagerForm";

    explicit TORVOSEResourceManagerForm(TComponent* AOwner);
    ~TORVOSEResourceManagerForm() override;

    // Modal, with its settings loaded before and saved after.
    static void Execute(HWND AOwnerWndHandle);
    // Asks for the ID and the description of a new resource of the class and
    // adds it to the running skin's theme; true when one was added.
    static bool ExecuteCreateNewResourceDialogEx(TComponent* AOwner, TClass AClass,
                                                 TNUXResourceCollectionItem*& AItem);
    static bool ExecuteCreateNewResourceDialogEx(TComponent* AOwner, TClass AClass, TNUXResource*& AResource);

    // The registered resource classes whose property editor offers a dialog.
    static std::vector<TClass> EnumKnownResourceClasses();

    void ConfigLoad();
    void ConfigSave();
    void PopulateList();
    void PopulateResourceClasses();
    // False, and message 22 shown, when another item has the ID; an empty
    // ID changes nothing.
    bool RenameItem(TNUXResourceCollectionItem* AItem, const UnicodeString& ANewID);
    void AutoPopulate();
    // After the question: every selected item is freed.
    void DeleteSelected();
    void AddResource(TClass AClass);
    void EditItem(TNUXResourceCollectionItem* AItem);

    TNUXResourceCollection* Collection() const { return FCollection; }
    TNUXResourceCollectionItem* FocusedItem() const;
    // The class of the active tab; nil for the first tab.
    TClass ActiveClass() const;

    TNUXTabControl* tcFilter;
    TNUXTreeList* tlResources;
    TNUXSearchEdit* seFilter;
    TNUXButton* btnAdd;
    TNUXButton* btnDelete;
    TNUXButton* btnEdit;
    TNUXButton* btnAutoPopulate;
    TNUXButton* btnClose;
    TNUXPopupMenu* pmAdd;
    // Ins: as btnAdd.
    TAction* acNew;

protected:
    void Localize() override;

private:
    void CreateControls();
    // The name its tab and menu item show.
    static UnicodeString ResourceTypeName(TClass AClass);
    void BeginPopulate() { ++FPopulateLockCount; }
    void EndPopulate();
    void UpdateActions();

    void TabChanged(TObject*, Integer);
    void FilterChange(TObject*);
    void AddClick(TObject*);
    void AddMenuItemClick(TObject* Sender);
    void DeleteClick(TObject*) { DeleteSelected(); }
    void EditClick(TObject*) { EditItem(FocusedItem()); }
    void AutoPopulateClick(TObject*) { AutoPopulate(); }
    void SelectionChanged(TObject*) { UpdateActions(); }
    void NodeDblClicked(TObject*, TNUXTreeListNode*) { EditItem(FocusedItem()); }
    void EditApply(TObject*, Integer AColumnIndex, Integer ARowIndex, UnicodeString& AValue);
    void ListKeyDown(TObject*, Word& Key, TShiftState Shift);
    void CanDeleteSelected(TObject*, TObject*, bool& AAllow);
    void GetNodeGroup(TObject*, TNUXTreeListNode* ANode, UnicodeString& AGroup);
    TComponent* EditCreate(TObject*, const TNUXInplaceInfo& AParams, bool& AHandled);

    TNUXResourceCollection* FCollection;
    Integer FPopulateLockCount = 0;
    std::vector<TClass> FClasses;
};
