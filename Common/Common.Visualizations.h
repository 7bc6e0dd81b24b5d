#pragma once
// What the wrappers of embedded visualizations do alike: an extension is
// initialized at its first usable display size, resized after, finalized at
// an empty one, and clicked at fractions of its display.
#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"
#include "platform/vcl/VclTypes.h"

// A failed initialization stays started but not ready: the extension is not
// asked again until it has been stopped.
struct TEmbeddedVisualState {
    Integer Width = 0;
    Integer Height = 0;
    bool Started = false;
    bool Ready = false;
};

template <class TExtension>
void StopEmbeddedVisual(TEmbeddedVisualState& AState, TExtension& AExtension)
{
    if (AState.Started && AState.Ready)
        AExtension.Finalize();
    AState.Started = AState.Ready = false;
}

// The same size again does nothing once started.
template <class TExtension>
void ResizeEmbeddedVisual(TEmbeddedVisualState& AState, TExtension& AExtension, Integer AWidth, Integer AHeight)
{
    if (AState.Started && AWidth == AState.Width && AHeight == AState.Height)
        return;
    AState.Width = AWidth;
    AState.Height = AHeight;
    if (AWidth <= 0 || AHeight <= 0)
        StopEmbeddedVisual(AState, AExtension);
    else if (!AState.Started) {
        AState.Started = true;
        AState.Ready = Succeeded(AExtension.Initialize(AWidth, AHeight));
    } else if (AState.Ready)
        AExtension.Resize(AWidth, AHeight);
}

// AX and AY are fractions of the display; the right button is the menus', so
// the extension hears only left (0) and middle (1).
template <class TExtension>
void ClickEmbeddedVisual(const TEmbeddedVisualState& AState, TExtension& AExtension, TMouseButton AButton, Single AX,
                         Single AY)
{
    if (!AState.Ready || AButton == mbRight)
        return;
    AExtension.Click(Integer(AX * Single(AState.Width)), Integer(AY * Single(AState.Height)), AButton == mbMiddle ? 1 : 0);
}

// The ring of ACount visualizations and one place for none: places are 0
// (none) and 1..ACount; the place after or before APlace.
Integer NextVisualPlace(Integer ACount, Integer APlace, bool AForward);
