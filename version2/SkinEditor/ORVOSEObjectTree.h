#pragma once
// The main window's object tree: every desktop frame with its elements, each
// row showing whether its control takes children, is shown or is hidden.
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {

// 0 for controls that take child controls, 1 for shown controls with a size,
// 2 for hidden controls and controls without a size.
Integer ObjectTreeImage(TControl* AControl);

class TORVOSEObjectTree : public TORVOVirtualTreeView {
    DECLARE_CLASS(TORVOSEObjectTree, TORVOVirtualTreeView)
public:
    explicit TORVOSEObjectTree(TComponent* AOwner);

    // Every desktop frame's subtree, expanded; the selection found again.
    void Rebuild(TControl* ASelected);
    // The row of the control, or none.
    void SelectControl(TControl* AControl);
    // The control of the row below the control's row; nil for the last row.
    TControl* ControlAfter(TControl* AControl) const;
    // The row images again, after an element was hidden or moved.
    void RefreshImages();

    TControl* SelectedControl() const;
};

} // namespace v2
