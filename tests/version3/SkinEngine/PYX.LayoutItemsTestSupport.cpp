/*
 * Gives the test control a destructor that reports through a caller's flag, and the dockable form
 * a small layout and a counted red painting, by which tests recognise it.
 */
#include "tests/version3/SkinEngine/PYX.LayoutItemsTestSupport.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXItemsTestControl)
IMPLEMENT_CLASS(TPYXDockableTestForm,
                [](TClassBuilder<TPYXDockableTestForm>& c) { c.Implements<IPYXLayout, IPYXSceneItem>(); })

TPYXItemsTestControl::~TPYXItemsTestControl()
{
    if (Freed)
        *Freed = true;
}

TPYXDockableTestForm::TPYXDockableTestForm(TComponent* AOwner) : TPYXForm(AOwner)
{
    FLayout = New<TPYXLayout>(this);
    Content = New<TPYXLayoutContainer>();
    Content->SetAlignment(laClient);
    // GetConstraints passes the layout's limits on, so a dock site takes this as its minimal size.
    Content->SetSizeMinimal({60, 40});
    Content->SetParent(FLayout);
    Button = New<TPYXItemsTestControl>(nullptr);
    Button->MakeFocusable();
    Button->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
    Button->PlaceInfo()->SetMargins({5, 5, 0, 0});
    Button->PlaceInfo()->SetSize({20, 10});
    Button->SetContainer(Content);
}

TPYXDockableTestForm::~TPYXDockableTestForm() { Free(FLayout); }

void TPYXDockableTestForm::Paint(TCanvas* ACanvas)
{
    // Lets a test tell painting from skipping.
    ++Paints;
    ACanvas->Brush()->SetColor(clRed);
    ACanvas->FillRect({0, 0, Width(), Height()});
}

} // namespace v3
