#pragma once
// The bindings editor: an object's binding links as a diagram, the object as
// the target card, the providers as source cards, the links as lines between
// pins; a link's expression and template are edited in the link editor. The
// add-provider dialog picks a provider component by group and name.
#include <vector>

#include "NUX/Controls/NUX.UI.BindingSurface.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "platform/rtl/Set.h"

class TAction;
class TActionList;
class TNUXButton;
class TNUXEdit;
class TNUXPopupMenu;
class TNUXTabControl;
class TNUXTreeList;
class TNUXTreeListNode;
class TMenuItem;
class TPYXBindingLink;
class TPYXCustomBindings;
class TStringList;

DECLARE_ENUM(TORVOSEProviderService, apsAction, apsActionSlider, apsActionScroll, apsAccessibility, apsEvent,
             apsDataInteger, apsDataBoolean, apsDataText, apsDataTextEx, apsDataImage, apsHint, apsContextMenu,
             apsTabControl, apsSearchEdit, apsDataRegion)
using TORVOSEProviderServices = TSet<TORVOSEProviderService>;

class TORVOSEBindingPropertyEditorHelper {
public:
    TORVOSEBindingPropertyEditorHelper() = delete;

    // Sorted pin names, each object the pin's flags; the caller frees it.
    static TStringList* GetTargetPins(TObject* AObject);
    // 0 when the pin is not found.
    static Integer GetTargetPinType(TNUXBindingSurfaceLink* ALink);
    static bool IsCurrentValueSupported(TNUXBindingSurfaceLink* ALink);
    // The small change of a slider or scroll source behind an action pin.
    static bool ActionSliderGetScrollDelta(TNUXBindingSurfaceLink* ALink, Double& AValue);
    static TORVOSEProviderServices EnumServices(TComponent* AProvider, const UnicodeString& APin);
    static UnicodeString EnumServicesForHint(TComponent* AProvider, const UnicodeString& APin);
    static UnicodeString ServiceHintLine(TORVOSEProviderService AService);
};

class TORVOSEBindingsEditorForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEBindingsEditorForm, TNUXLocalizableForm)
public:
    static constexpr const char16_t* SConfigSection = u"ORVOSEBindingsEditor";

    explicit TORVOSEBindingsEditorForm(TComponent* AOwner);
    ~TORVOSEBindingsEditorForm() override;

    // Locked against refreshes while open; true on OK, which writes back.
    static bool Execute(TPYXCustomBindings* ABindings);

    // The cards and links from the bindings; the error log tells what
    // cannot be shown.
    void Fill(TPYXCustomBindings* ABindings);
    // The links in their stored order, those that could not be shown
    // unchanged, new links last.
    void WriteBack();
    // Adds a card unless the component has one.
    void AddProvider(TComponent* AComponent);
    // Through the link editor; false when it was cancelled.
    bool EditLink(TNUXBindingSurfaceLink* ALink);
    UnicodeString HintFor(TNUXBindingSurfaceHitTest* AHitTest);
    const std::vector<UnicodeString>& ErrorLog() const { return FErrorLog; }
    // As the context menu is opened.
    void PrepareContextMenu();

    TNUXBindingSurface* vbDisplay;
    TNUXButton* btnAdd;
    TNUXButton* btnEdit;
    TNUXButton* btnDelete;
    TNUXButton* btnOK;
    TNUXButton* btnCancel;
    TActionList* alActions;
    TAction* acAdd;
    TAction* acEdit;
    TAction* acDelete;
    TAction* acApply;
    TNUXPopupMenu* pmContext;
    TMenuItem* miEdit;
    TMenuItem* miAdd;
    TMenuItem* miDelete;

private:
    void UpdateActions();
    void SelectionChanged(TObject*) { UpdateActions(); }
    void GetHint(TObject*, TNUXBindingSurfaceHitTest* AHitTest, UnicodeString& AHint) { AHint = HintFor(AHitTest); }
    void GetLinkDirection(TObject*, TNUXBindingSurfaceLink* ALink, TNUXBindingSurfaceLinkDirections& ADirections);
    void ContextPopup(TObject*);
    void AddExecute(TObject*);
    void EditExecute(TObject*);
    void DeleteExecute(TObject*);
    void ApplyExecute(TObject*);
    void SurfaceDblClick(TObject*);

    TPYXCustomBindings* FBindings = nullptr;
    std::vector<UnicodeString> FErrorLog;
    // Links the surface cannot show, by their stored index: kept as they
    // are for the write-back.
    std::vector<std::pair<Integer, TPYXBindingLink*>> FHiddenLinks;
};

class TORVOSEBindingPropertyEditorAdd : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEBindingPropertyEditorAdd, TNUXLocalizableForm)
public:
    explicit TORVOSEBindingPropertyEditorAdd(TComponent* AOwner);
    void BeforeDestruction() override;

    static bool Execute(HWND AOwnerWnd, TComponent*& AComponent);
    // 3 form, 2 one of the running skin's custom providers, 1 layout item or
    // control, else 0.
    static Integer GroupOf(TComponent* AComponent);
    // The tab kept across invocations.
    static Integer& LastTab();

    // The rows for the search text and tab, then the focus rules.
    void Refresh();
    TComponent* FocusedComponent() const;

    TNUXEdit* edSearch;
    TNUXTabControl* tcGroups;
    TNUXTreeList* lvProviders;
    TNUXButton* btnOK;

protected:
    void Localize() override;

private:
    void SearchChange(TObject*) { Refresh(); }
    void TabChanged(TObject*, Integer) { Refresh(); }
    void FocusChanged(TObject*) { UpdateOK(); }
    void SearchKeyDown(TObject*, Word& Key, TShiftState Shift);
    void ListKeyDown(TObject*, Word& Key, TShiftState Shift);
    void ListDblClick(TObject*);
    void NodeGroup(TObject*, TNUXTreeListNode* ANode, UnicodeString& AGroupName);
    void UpdateOK();
};
