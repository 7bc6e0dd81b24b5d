#pragma once
// The legend of the template edits: a popup menu of the language file's
// "Templates" section (each key a macro text, its value the description)
// that puts the chosen text into the linked edit or hands it to a plug-in's
// handler. Main thread only.
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"

namespace v3 {

class TORVOFileInfoFormatterLegend : public TNUXPopup {
    DECLARE_CLASS(TORVOFileInfoFormatterLegend, TNUXPopup)
public:
    explicit TORVOFileInfoFormatterLegend(TComponent* AOwner);

    // Under the rectangle (screen coordinates); the handler is kept while
    // the menu is shown. Returns when the menu has closed.
    void Popup(const TRect& AScreenRect, IORVOActionEvent* AEventsHandler);
    using TNUXPopup::Popup;
    // An edit (a NUX edit stands for its inner edit) the chosen text goes
    // into; the link goes when the control is destroyed.
    void SetLinkedControl(TComponent* AControl);
    TComponent* LinkedControl() const { return FLinkedControl; }

    // What choosing the item does: its hint (its caption without one)
    // without "&" goes to the linked edit, else to the handler.
    void DeliverItem(TMenuItem* AItem);

protected:
    void DoPopup(TObject* ASender) override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    void ItemClick(TObject* ASender);

    TComponent* FLinkedControl = nullptr;
    TComPtr<IORVOActionEvent> FEventsHandler;
};

// Made on first use; FreeFormatterLegend frees it (the unit's shutdown).
TORVOFileInfoFormatterLegend* FormatterLegend();
void FreeFormatterLegend();

} // namespace v3
