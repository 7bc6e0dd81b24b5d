#include "version3/SkinEngine/PYX.Layout.Container.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXLayoutContainer)

void TPYXLayoutContainer::BeforeDestruction()
{
    FreeControls();
    TPYXLayoutItem::BeforeDestruction();
}

void TPYXLayoutContainer::AddControl(TPYXControl* AControl)
{
    if (!FControls)
        FControls = New<TPYXControls>();
    FControls->Add(AControl);
}

void TPYXLayoutContainer::RemoveControl(TPYXControl* AControl)
{
    // A control the list is deleting itself is no longer in it.
    if (!FControls || !FControls->Extract(AControl))
        return;
    if (FControls->Count() == 0)
        FreeAndNil(FControls);
    Invalidate();
}

void TPYXLayoutContainer::FreeControls()
{
    // The list's own deletion frees or detaches each control; the list then
    // goes as the last control does.
    while (FControls && FControls->Count() > 0)
        FControls->Delete(FControls->Count() - 1);
    FreeAndNil(FControls);
}

void TPYXLayoutContainer::BoundsChanged()
{
    TPYXLayoutItem::BoundsChanged();
    for (Integer i = 0; i < ControlCount(); ++i)
        Control(i)->AlignControl();
}

void TPYXLayoutContainer::DrawContent(TCanvas* ACanvas, Integer APass)
{
    TPYXLayoutItem::DrawContent(ACanvas, APass);
    if (APass != 1)
        return;
    for (Integer i = 0; i < ControlCount(); ++i)
        if (Control(i)->Visible())
            Control(i)->Paint(ACanvas);
}

bool TPYXLayoutContainer::HitTestChildren(TPYXHitTestInfo& AInfo)
{
    const bool childHit = TPYXLayoutItem::HitTestChildren(AInfo);
    if (dynamic_cast<TPYXControl*>(AInfo.HitObject))
        return childHit;
    for (Integer i = ControlCount() - 1; i >= 0; --i) {
        TPYXControl* control = Control(i);
        if ((control->Enabled() || AInfo.IncludeDisabled) && control->HitTest(AInfo)) {
            AInfo.HitObject = control;
            return true;
        }
    }
    return childHit;
}

} // namespace v3
