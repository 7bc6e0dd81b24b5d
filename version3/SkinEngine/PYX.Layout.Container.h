#pragma once
// A layout item that holds skin controls: it places them inside its bounds
// by their place infos, paints them above its children's textures and hits
// them below its children's controls.
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Layout.h"

namespace v3 {

class TPYXLayoutContainer : public TPYXLayoutItem {
    DECLARE_CLASS(TPYXLayoutContainer, TPYXLayoutItem)
public:
    using TPYXLayoutItem::TPYXLayoutItem;
    void BeforeDestruction() override;

    // Called by the control's SetContainer; removal never frees.
    void AddControl(TPYXControl* AControl);
    void RemoveControl(TPYXControl* AControl);
    // Ordinary controls are freed, shared ones detached.
    void FreeControls();
    // Nil while the container has no control.
    TPYXControls* Controls() const { return FControls; }
    Integer ControlCount() const { return FControls ? FControls->Count() : 0; }
    TPYXControl* Control(Integer AIndex) const { return FControls->Item(AIndex); }

    void BoundsChanged() override;
    void DrawContent(TCanvas* ACanvas, Integer APass) override;
    // Controls of nested items first, then the own ones from the last.
    bool HitTestChildren(TPYXHitTestInfo& AInfo) override;

private:
    TPYXControls* FControls = nullptr;
};

} // namespace v3
