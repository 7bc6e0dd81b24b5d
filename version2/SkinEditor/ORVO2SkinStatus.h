#pragma once
// How the preview's status elements and the status controller meet: the
// kinds of change the controller reports, the element's side, and what the
// seek bar asks of its controller.
#include "platform/vcl/Menus.h"
#include "version2/Toolkit/DrelvoThumbSlider.h"

namespace v2 {

// Change flags: information (track, tags, cover), states, time (position,
// duration, remaining), rating.
enum : Byte { scInfo = 1, scStates = 2, scTime = 4, scRating = 8, scAll = 15 };

// TMoveType is the track bar's.

struct IORVO2SkinStatusElement {
    virtual TSize GetPreferredCoverSize() = 0;
    virtual void StatusChanged(Byte AFlags) = 0;

protected:
    ~IORVO2SkinStatusElement() = default;
};

// The status controller as the seek bar sees it.
struct IORVO2SkinSeekController {
    // The controller itself, for its removal notice.
    virtual TComponent* ControllerComponent() = 0;
    virtual void RegisterElement(IORVO2SkinStatusElement* AElement) = 0;
    virtual void UnregisterElement(IORVO2SkinStatusElement* AElement) = 0;
    // Seconds.
    virtual Integer TrackDuration() = 0;
    virtual Integer TrackPosition() = 0;
    virtual void SeekByStep(bool AForward) = 0;
    virtual void TrackPositionChanged(Single APercent) = 0;
    virtual void SeekBarHintMove(TObject* ASeekBar, Integer APosition, TMoveType AMoveType) = 0;
    virtual TPopupMenu* MenuSeekBarJumpTo() = 0;

protected:
    ~IORVO2SkinSeekController() = default;
};

} // namespace v2
