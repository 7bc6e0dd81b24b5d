/*
 * Steps forward or back round a ring where 0 follows ACount.
 */
#include "Common/Common.Visualizations.h"

Integer NextVisualPlace(Integer ACount, Integer APlace, bool AForward)
{
    const Integer places = ACount + 1;
    return AForward ? (APlace + 1) % places : (APlace + places - 1) % places;
}
