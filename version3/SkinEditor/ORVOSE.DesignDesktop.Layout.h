#pragma once
// Places the current master form and its child forms on the unscrolled
// design desktop, each at exactly its minimum size: the master from the
// desktop margin (after the room its pinned forms need), children with a
// dock site of the form below it, the others in a column beside the area.
#include "version3/SkinEngine/PYX.Scene.Forms.h"

namespace v3 {

class TORVOSEDesignDesktopLayoutCalculator {
public:
    static constexpr Integer ColumnGap = 10;

    void Calculate(TPYXForm* AMaster);
    // The desktop area the forms take.
    const TRect& Area() const { return FArea; }
    // Its own minimum, grown by pinned and dock-site children.
    static TSize MinimumSize(TPYXForm* AForm);

private:
    void PlaceChildren(TPYXForm* AForm);

    TRect FArea{};
};

} // namespace v3
