#pragma once
// The editor of one custom context menu: its items move into a tree while
// the dialog is open, Save puts the edited tree back, every other way out
// restores the menu from the backup taken at opening.
#include <memory>

#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"
#include "NUX/UI/NUX.UI.Forms.h"

class TAction;
class TActionList;
class TMenuItem;
class TNUXButton;
class TNUXObjectInspector;
class TNUXPopupMenu;
class TNUXPropertyEditor;
class TNUXTreeList;
class TNUXTreeListNode;
class TNUXXMLDocument;
class TPYXCustomContextMenu;
class TPYXSchema;
class TPYXSkinResources;

// The menu as the skin's schema stores it.
class TORVOSECustomMenuState {
public:
    TORVOSECustomMenuState();
    ~TORVOSECustomMenuState();

    void Store(TPYXCustomContextMenu* AMenu);
    // Replaces the menu's items by the stored ones; the references they name
    // are resolved among the running skin's components.
    void Restore(TPYXCustomContextMenu* AMenu);

private:
    std::unique_ptr<TNUXXMLDocument> FDocument;
    TPYXSkinResources* FResources;
    std::unique_ptr<TPYXSchema> FSchema;
};

class TORVOSECustomContextMenuEditorDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSECustomContextMenuEditorDialog, TNUXLocalizableForm)
public:
    static constexpr const char16_t* SConfigSection = u"ORVOSECustomContextMenuEditor";

    explicit TORVOSECustomContextMenuEditorDialog(TComponent* AOwner);
    // Frees the items the tree still owns.
    void BeforeDestruction() override;

    // True on Save.
    static bool Execute(HWND AOwnerWnd, TPYXCustomContextMenu* AMenu);

    // Backs the menu up and moves its items into the tree.
    void Open(TPYXCustomContextMenu* AMenu);
    // The tree's items back into the menu; a failure restores the backup.
    void Save();
    // The edited items freed and the menu as it was stored.
    void Discard();
    // The items shown by the menu as a pop-up under the Test button; the
    // tree owns them again afterwards, also when the pop-up fails.
    void TestMenu();

    // Appends a plain or link item beside the focused node, or below it.
    void AddItem(bool ALink, bool ASubItem);
    TMenuItem* ItemOf(TNUXTreeListNode* ANode) const;
    // "<" + class name + ">" for an item without caption and name.
    static UnicodeString ItemText(TMenuItem* AItem);
    // 2 link, 1 separator, 0 otherwise.
    static Integer ItemImage(TMenuItem* AItem);
    void UpdateActions();
    void RefreshTexts();

    TNUXTreeList* tvStructure;
    TNUXObjectInspector* tvObjectInspector;
    TNUXButton* btnAdd;
    TNUXButton* btnAddSubItem;
    TNUXButton* btnRemove;
    TNUXButton* btnTest;
    TNUXButton* btnOK;
    TNUXButton* btnCancel;
    TNUXPopupMenu* pmStructure;
    TNUXPopupMenu* pmAdd;
    TNUXPopupMenu* pmAddSubItem;
    TActionList* alActions;
    TAction* acAdd;
    TAction* acAddLink;
    TAction* acAddSubItem;
    TAction* acAddSubItemLink;
    TAction* acRemove;

private:
    void CreateControls();
    void MoveIntoTree(TMenuItem* AParent, TNUXTreeListNode* ANode);
    void PutBack(TNUXTreeListNode* ANode, TMenuItem* AParent);
    static void TakeOut(TMenuItem* AParent);

    void AddExecute(TObject* Sender);
    void RemoveExecute(TObject*);
    void TestClick(TObject*) { TestMenu(); }
    void SelectionChanged(TObject*);
    void NodeDeleted(TObject*, TNUXTreeListNode* ANode);
    void NodeDragOver(TObject*, TNUXTreeListNode* ANode, TNUXTreeListDropTargetInsertMode AMode, bool& AAllowed);
    void PropertyAdd(TObject*, TObject* AObject, const TPropInfo* APropInfo, bool& AAllow);
    void PropertyChanged(TObject*, TObject*, const TPropInfo*, TNUXPropertyEditor*) { RefreshTexts(); }

    TPYXCustomContextMenu* FMenu = nullptr;
    std::unique_ptr<TORVOSECustomMenuState> FState;
};
