#pragma once
// Which layout box the layout editor opens: the one editable box at once,
// or the one the user picks from a list under the boxes' titles.
#include <vector>

#include "version2/SkinEditor/ORVOSEDesktop.h"

namespace v2 {

class TORVOSELayoutBox;
class TDrelvoButton;
class TDrelvoComboBox;

// The registered boxes that are editable now, in registration order.
std::vector<TORVOSELayoutBox*> EditableLayoutBoxes();
// Nil when no box is editable or the user cancels the choice.
TORVOSELayoutBox* ChooseLayoutBox();

class TORVOSELayoutBoxChooser : public TORVOSEDialogForm {
    DECLARE_CLASS(TORVOSELayoutBoxChooser, TORVOSEDialogForm)
public:
    TORVOSELayoutBoxChooser(TComponent* AOwner, const std::vector<TORVOSELayoutBox*>& ABoxes);

    TDrelvoComboBox* BoxList() const { return FBoxList; }
    TDrelvoButton* OkButton() const { return FOkButton; }
    TORVOSELayoutBox* Chosen() const;

private:
    TDrelvoComboBox* FBoxList;
    TDrelvoButton* FOkButton;
};

} // namespace v2
