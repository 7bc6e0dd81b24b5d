#pragma once
// A designable element standing in for the real ones: a windowed control
// that answers the skin-object contract, resizable when told so, counting
// the presses its own procedure saw.
#include "tests/version2/SkinEditor/DesignerTestSupport.h"
#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEDesignHelper.h"

namespace v2 {

class TTestSkinElement : public TCustomControl, public IORVOSESkinObject, public IORVOSEResizable {
    DECLARE_CLASS(TTestSkinElement, TCustomControl)
public:
    TTestSkinElement(TWinControl* AParent, const TRect& ABounds, TColor AColor = 0x30A030)
        : TCustomControl(AParent), FColor(AColor)
    {
        SetParent(AParent);
        SetBoundsRect(ABounds);
    }
    bool Resizable = true;
    Integer OwnPresses = 0;
    Integer Repaints = 0;

    TControl* GetControl() override { return this; }
    void AssignParameters(TControl*) override {}
    void Invalidate() override
    {
        ++Repaints;
        TCustomControl::Invalidate();
    }
    void GetProperties(IORVOSEPropertySink*) override {}
    void ApplyProperty(TORVOSEProperty*) override {}
    bool IsResizable() override { return Resizable; }

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override
    {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        ++OwnPresses;
        TORVOSEDesignHelper::Select(this);
    }
    void Paint() override
    {
        Canvas()->Brush()->SetColor(FColor);
        Canvas()->FillRect(ClientRect());
        TORVOSEDesignHelper::DrawSelection(Canvas(), ClientRect(), this);
    }

private:
    TColor FColor;
};

} // namespace v2
