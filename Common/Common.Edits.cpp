#include "Common/Common.Edits.h"

namespace {

// Rounds toward minus infinity, so that a taller editor moves up.
Integer FloorHalf(Integer AValue) { return AValue >= 0 ? AValue / 2 : -((1 - AValue) / 2); }

} // namespace

void PlaceInnerEditor(TControl* AEditor, const TRect& R, bool AlsoShorter)
{
    AEditor->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
    const Integer height = AEditor->Height();
    if (height > R.Bottom - R.Top || (AlsoShorter && height != R.Bottom - R.Top))
        AEditor->SetBounds(R.Left, FloorHalf(R.Top + R.Bottom - height), R.Right - R.Left, height);
}
