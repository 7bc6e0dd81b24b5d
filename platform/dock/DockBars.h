#pragma once
// The bars around a main window's dock site: the menu bar (one row of
// top-level entries, always docked at the top, not customizable) and the tool
// bar (a row of buttons that follow their actions).
//
//   bar->AddMenu(u"&File", pmFile);    // the bar does not own the menu
//   tools->AddButton(acSave);          // caption, hint, image and state of acSave
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

// Each entry opens its popup menu below itself; the popup's OnPopup runs
// first, so a program fills or checks its items there.
class TDockMenuBar : public TCustomControl {
    DECLARE_CLASS(TDockMenuBar, TCustomControl)
public:
    explicit TDockMenuBar(TComponent* AOwner);

    void AddMenu(const UnicodeString& Caption, TPopupMenu* Menu);
    Integer MenuCount() const { return Integer(FEntries.size()); }
    TPopupMenu* Menus(Integer Index) const { return FEntries.at(size_t(Index)).Menu; }
    const UnicodeString& MenuCaption(Integer Index) const { return FEntries.at(size_t(Index)).Caption; }
    void SetMenuCaption(Integer Index, const UnicodeString& Caption);
    // The entry of that hotkey (after "&", ignoring case), or -1.
    Integer FindHotkey(char16_t Key) const;
    // In client coordinates; empty for an index out of range.
    TRect EntryRect(Integer Index);
    // Shows the entry's menu below it; returns when the menu has closed.
    void OpenMenu(Integer Index);
    // The entry whose menu is open, or -1.
    Integer OpenIndex() const { return FOpenIndex; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    struct TEntry {
        UnicodeString Caption;
        TPopupMenu* Menu;
    };
    Integer EntryAt(Integer X, Integer Y);
    std::vector<TEntry> FEntries;
    Integer FOpenIndex = -1;
    static constexpr Integer EntryPadding = 8;
};

// Buttons that show their action's image (or caption without one), take its
// hint and enabled state, and run it on a click.
class TDockToolBar : public TCustomControl {
    DECLARE_CLASS(TDockToolBar, TCustomControl)
public:
    explicit TDockToolBar(TComponent* AOwner);

    void AddButton(TCustomAction* Action);
    void AddSeparator();
    Integer ButtonCount() const { return Integer(FButtons.size()); }
    // Nil for a separator.
    TCustomAction* ButtonAction(Integer Index) const { return FButtons.at(size_t(Index)); }
    TRect ButtonRect(Integer Index);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // Asks each action to update and repaints.
    void UpdateButtons();

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMMouseLeave(TMessage& Message) override;

private:
    Integer ButtonAt(Integer X, Integer Y);
    std::vector<TCustomAction*> FButtons; // nil: a separator
    TCustomImageList* FImages = nullptr;
    Integer FHotIndex = -1;
    static constexpr Integer ButtonPadding = 6;
    static constexpr Integer SeparatorWidth = 8;
};
