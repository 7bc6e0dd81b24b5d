#pragma once
// What the tests of layout items and of the input controller share: a
// control a skin names by class, and a skinned form with a layout of its own
// that can be docked into a dock site.
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"

namespace v3 {

// Shared when made so; tells when it is gone.
class TPYXItemsTestControl : public TPYXControl {
    DECLARE_CLASS(TPYXItemsTestControl, TPYXControl)
public:
    explicit TPYXItemsTestControl(TComponent* AOwner) : TPYXControl(AOwner) {}
    ~TPYXItemsTestControl() override;
    void MakeShared() { SetStyle({csSingleton}); }
    void MakeFocusable() { SetStyle({csFocusable}); }
    bool* Freed = nullptr;
};

// A skinned form with a layout of its own (one container with one focusable
// control at 5,5 sized 20 x 10), as a scene is: it offers the layout and
// paints itself red.
class TPYXDockableTestForm : public TPYXForm, public virtual IPYXLayout, public virtual IPYXSceneItem {
    DECLARE_CLASS(TPYXDockableTestForm, TPYXForm)
public:
    explicit TPYXDockableTestForm(TComponent* AOwner);
    ~TPYXDockableTestForm() override;

    TPYXLayout* GetLayout() override { return FLayout; }
    void Paint(TCanvas* ACanvas) override;
    void GetConstraints(TPYXConstraints& AConstraints) override { AConstraints = FLayout->GetConstraints(); }

    TPYXLayoutContainer* Content;
    TPYXItemsTestControl* Button;
    Integer Paints = 0;

private:
    TPYXLayout* FLayout;
};

} // namespace v3
