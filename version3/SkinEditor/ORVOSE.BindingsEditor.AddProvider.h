#pragma once
// The "Add Provider" dialog of the bindings editor: every named binding
// provider of the skin engine, grouped as the skin's own providers, layout
// items and the rest, narrowed by a search text as it is typed.
#include "version3/Controls/NUX.Forms.h"

namespace v3 {

class TNUXButton;
class TNUXEdit;
class TNUXListView;
class TNUXListViewItem;

class TORVOSEBindingPropertyEditorAdd : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEBindingPropertyEditorAdd, TNUXLocalizableForm)
public:
    // The search waits this long after the last change of its text.
    static constexpr Integer SearchDelay = 200;

    explicit TORVOSEBindingPropertyEditorAdd(TComponent* AOwner);

    // True with the focused row's provider when closed with OK.
    static bool Execute(TComponent* AOwner, TComponent*& AComponent);

    // 2 a provider of the skin's own list, 1 a layout item, else 0.
    static Integer GroupOf(TComponent* AComponent);
    // The rows for the search text, then the focus rules.
    void Refill();
    // The part AGroup of the language's "Group" text.
    UnicodeString GroupCaption(Integer AGroup) const;
    TComponent* FocusedProvider() const;
    void Localize() override;

    TNUXEdit* edSearch;
    TNUXListView* lvProviders;
    TNUXButton* btnOk;

private:
    void SearchChanged(TObject*) { Refill(); }
    void NavigationKeyDown(TObject*, Word& Key, TShiftState Shift);
    void ListDblClick(TObject*);
    void ListSelect(TObject*, TNUXListViewItem*) { UpdateOk(); }
    bool ItemGroupName(TObject*, TNUXListViewItem* AItem, UnicodeString& AName);
    void UpdateOk();

    UnicodeString FGroups;
};

} // namespace v3
