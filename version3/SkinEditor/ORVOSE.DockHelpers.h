#pragma once
// What the editor adds to the dock layer: panel captions in bold with their
// image where it fits, and the colour dialog's texts in the editor's
// language.
#include "platform/classes/Units.h"
#include "platform/dock/DockControls.h"

namespace v3 {

// The main window sets one on its dock site.
class TORVOSEDockControlPainter : public TDockCaptionPainter {
    DECLARE_CLASS(TORVOSEDockControlPainter, TDockCaptionPainter)
public:
    void PaintCaptionText(TCanvas* Canvas, TDockPanel* Panel, const TRect& Rect, bool Active) override;
    // Where the panel's image goes in Rect: false when it has none or it
    // does not fit.
    bool CaptionImageRect(TDockPanel* Panel, const TRect& Rect, TRect& AImage) const;
};

// Started before any window: from then on every language change gives the
// colour dialog its texts.
extern const TUnit ORVOSEDockHelpersUnit;

} // namespace v3
