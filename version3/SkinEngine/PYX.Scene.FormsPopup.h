#pragma once
// The context menu of a skin window: make it a toolbar at an edge of its
// monitor, pin the toolbar, maximize it, or bring it back to normal.
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"

namespace v3 {

class TPYXFormToolBarPopup : public TNUXPopup {
    DECLARE_CLASS(TPYXFormToolBarPopup, TNUXPopup)
public:
    // Tags of the items.
    static constexpr Integer DockToTag = -1, PinTag = 4, MaximizeTag = 5, UndockTag = 6;

    explicit TPYXFormToolBarPopup(TComponent* AOwner);
    ~TPYXFormToolBarPopup() override;

    // The menu for AForm, built afresh, at P.
    void PopupForForm(TPYXForm* AForm, const TPoint& P);
    // The items for the form's state now.
    void BuildMenu();

    TPYXForm* Form() const { return FForm; }
    void SetForm(TPYXForm* AForm);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ItemClick(TObject* Sender);

    TPYXForm* FForm = nullptr;
};

// The program's one toolbar menu, made on first use with the skin theme as
// its style source; freed with the placement's services.
TPYXFormToolBarPopup* FormToolBarPopup();
void FreeFormToolBarPopup();

} // namespace v3
