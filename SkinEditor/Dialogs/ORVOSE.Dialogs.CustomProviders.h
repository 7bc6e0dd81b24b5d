#pragma once
// The skin's custom providers: an info object per provider kind (how a kind
// is named, created, described in hints and edited), the repository that maps
// provider classes to them, and the dialog that lists, creates, renames,
// deletes, links and edits the providers of the running skin.
#include <functional>
#include <vector>

#include "NUX/UI/NUX.UI.Forms.h"

class TAction;
class TActionList;
class TNUXButton;
class TNUXCheckBox;
class TNUXPopupMenu;
class TNUXTreeList;
class TNUXTreeListNode;
class TORVOSEBindingLinkPresenter;
class TORVOSEExpVariables;
class TPYXCustomBindings;
class TPYXManager;

// Takes the script editor's place when set: the script, its title and an
// optional settings command in (the command gets the editor's window as
// owner); true on OK, which has written the script back. Unset, the
// providers' scripts open in the script editor.
using TORVOSEScriptEditorProc = std::function<bool(HWND AOwnerWnd, UnicodeString& AScript, const UnicodeString& ATitle,
                                                   const std::function<void(HWND)>& ASettings)>;
void SetORVOSEScriptEditor(TORVOSEScriptEditorProc AProc);

// Every operation belongs to the kind, not to a provider: one object of each
// info class lives in the repository.
class TORVOSECustomProviderInfo {
public:
    virtual ~TORVOSECustomProviderInfo() = default;

    // The name, a line break when there is one, then "Class: " and the
    // schema class name.
    virtual UnicodeString HintBody(TComponent* AProvider) const;
    virtual bool CanEdit() const { return true; }
    // Under the name, made unique by the skin engine.
    virtual TComponent* CreateProvider(const UnicodeString& AName) const;
    // True when the provider was changed.
    virtual bool Edit(TComponent* AProvider) const = 0;
    virtual TClass GetProviderClass() const = 0;

    // The hint body without surrounding blanks and control characters; AInfo
    // nil gives the hint every provider has.
    static UnicodeString GetHint(const TORVOSECustomProviderInfo* AInfo, TComponent* AProvider);
};

// Expressions edited in the link editor over "Value1".."Value5".
class TORVOSELogicalOperatorCommutatorInfo : public TORVOSECustomProviderInfo {
public:
    UnicodeString HintBody(TComponent* AProvider) const override;
    bool Edit(TComponent* AProvider) const override;
    TClass GetProviderClass() const override;
    // The caller frees it.
    virtual TORVOSEBindingLinkPresenter* CreatePresenter() const;
    virtual void PopulateVariables(TORVOSEExpVariables& AVariables) const;
};

class TORVOSECustomProvidersRepository {
public:
    // The registered kinds in the order of the dialog's Create menu.
    const std::vector<const TORVOSECustomProviderInfo*>& Items() const { return FItems; }
    void Register(const TORVOSECustomProviderInfo* AInfo) { FItems.push_back(AInfo); }
    // The kind registered for exactly the provider's class (a subclass does
    // not match), else nil.
    const TORVOSECustomProviderInfo* GetProviderInfoClass(TObject* AProvider) const;

private:
    std::vector<const TORVOSECustomProviderInfo*> FItems;
};
// Filled with the built-in kinds on first use.
TORVOSECustomProvidersRepository& ORVOSECustomProvidersRepository();

// The provider's "Bindings" property, else nil.
TPYXCustomBindings* ORVOSEProviderBindings(TComponent* AProvider);

class TORVOSECustomProvidersEditorDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSECustomProvidersEditorDialog, TNUXLocalizableForm)
public:
    static constexpr const char16_t* SConfigSection = u"ORVOSECustomProvidersEditor";

    explicit TORVOSECustomProvidersEditorDialog(TComponent* AOwner);
    // Keeps the grouping for the next opening and saves the position.
    void BeforeDestruction() override;

    // One dialog at a time, modal, over the running skin's providers.
    static void Execute(HWND AOwnerWnd);
    static TORVOSECustomProvidersEditorDialog* Instance();

    void FillList();
    // Through the name dialog; nil when cancelled.
    TComponent* CreateProvider(const TORVOSECustomProviderInfo* AInfo);
    TComponent* FocusedProvider() const;
    TNUXTreeListNode* FindRow(TComponent* AProvider) const;
    // The tool tip of the row under the mouse.
    UnicodeString HintFor(TNUXTreeListNode* ANode) const;
    void UpdateActions();
    void UpdateStateImages();

    TNUXTreeList* lvTable;
    TNUXCheckBox* CB1;
    TNUXButton* btnCreate;
    TNUXButton* btnEdit;
    TNUXButton* btnLinks;
    TNUXButton* btnRename;
    TNUXButton* btnDelete;
    TNUXButton* btnClose;
    TNUXPopupMenu* pmAdd;
    TActionList* alActions;
    TAction* acParameters;
    TAction* acLinks;
    TAction* acRename;
    TAction* acDelete;

private:
    void CreateControls();
    void BuildCreateMenu();
    void ApplyGrouping();
    TPYXManager* Manager() const;

    void CreateClick(TObject* Sender);
    void ParametersExecute(TObject*);
    void LinksExecute(TObject*);
    void RenameExecute(TObject*);
    void DeleteExecute(TObject*);
    void GroupClick(TObject*);
    void FocusChanged(TObject*) { UpdateActions(); }
    void NodeGroup(TObject*, TNUXTreeListNode* ANode, UnicodeString& AGroupName);
    void CompareNodes(TObject*, TNUXTreeListNode* A, TNUXTreeListNode* B, Integer& AResult);
    void ListMouseMove(TObject*, TShiftState, Integer X, Integer Y);

    TNUXTreeListNode* FHintNode = nullptr;
};
