/*
 * Gathers the registered layout boxes that can be edited and settles on one of them. With none or
 * one the answer comes at once; with two or more a modal form is built whose combo box carries
 * each box as the object behind its title.
 */
#include "version2/SkinEditor/ORVOSELayoutChooser.h"

#include "version2/SkinEditor/ORVOSELayoutBox.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSELayoutBoxChooser)

std::vector<TORVOSELayoutBox*> EditableLayoutBoxes()
{
    std::vector<TORVOSELayoutBox*> boxes;
    TORVOSkinLayoutBoxList* list = LayoutBoxes();
    // A Panel that is null or of another class fails the cast and is skipped before IsEditable is
    // asked.
    for (Integer i = 0; i < list->Count(); ++i)
        if (auto* box = dynamic_cast<TORVOSELayoutBox*>(list->Items(i).Panel); box && box->IsEditable())
            boxes.push_back(box);
    return boxes;
}

TORVOSELayoutBox* ChooseLayoutBox()
{
    const std::vector<TORVOSELayoutBox*> boxes = EditableLayoutBoxes();
    if (boxes.size() <= 1)
        return boxes.empty() ? nullptr : boxes.front();
    auto* chooser = New<TORVOSELayoutBoxChooser>(Application, boxes);
    TORVOSELayoutBox* chosen = nullptr;
    // Chosen reads the form's combo box, so the result must be taken before the form is freed.
    try {
        if (chooser->ShowModal() == mrOk)
            chosen = chooser->Chosen();
    } catch (...) {
        Free(chooser);
        throw;
    }
    Free(chooser);
    return chosen;
}

TORVOSELayoutBoxChooser::TORVOSELayoutBoxChooser(TComponent* AOwner, const std::vector<TORVOSELayoutBox*>& ABoxes)
    : TORVOSEDialogForm(AOwner, 0)
{
    SetCaption(u"ORVO2: Select LayoutBox");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(320);
    SetClientHeight(70);

    FBoxList = New<TDrelvoComboBox>(this);
    FBoxList->SetParent(this);
    FBoxList->SetStyle(mscbsDropDownList);
    FBoxList->SetBounds(8, 8, 304, 21);
    for (TORVOSELayoutBox* box : ABoxes)
        FBoxList->AddItem(box->FriendlyTitle, box);
    FBoxList->SetItemIndex(0);

    FOkButton = New<TDrelvoButton>(this);
    FOkButton->SetParent(this);
    FOkButton->SetCaption(u"Ok");
    FOkButton->SetModalResult(mrOk);
    FOkButton->SetCursor(crHandPoint);
    // Centred by its own width: a button 80 wide starts at (320 - 80) / 2 = 120.
    FOkButton->SetBounds((320 - FOkButton->Width()) / 2, 36, FOkButton->Width(), FOkButton->Height());
}

TORVOSELayoutBox* TORVOSELayoutBoxChooser::Chosen() const
{
    return FBoxList->HasSelection() ? static_cast<TORVOSELayoutBox*>(FBoxList->SelectedObject()) : nullptr;
}

} // namespace v2
