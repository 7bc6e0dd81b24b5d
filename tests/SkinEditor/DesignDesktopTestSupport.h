/*
 * Runs the design desktop in the headless window system, so that a test drives it by mouse and
 * keyboard and reads the result back as pixels. SetUp makes the host, the rulers and the desktop;
 * MakeForm has to follow before FormPoint, Form or Control is used, since the two pointers start
 * out null. The form paints straight from the container's control list, so a control that was
 * moved shows at its new place with the next paint. The input helpers pump the messages, so each
 * step sees what the one before it did.
 */
#pragma once
// A design desktop with rulers on a shown host form, and a skin form whose
// content is a layout with one container ("Main") to place skin controls in.
// The form paints its controls as solid rectangles so that moves show in
// the pixels, and counts the presses that reach it (try-out mode).
#include <gtest/gtest.h>

#include "NUX/UI/NUX.UI.Buttons.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "platform/win/Input.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/platform/win/WindowingTestSupport.h"

inline constexpr TColor DesktopFixtureFormColor = TColor(0x203040);
inline constexpr TColor DesktopFixtureControlColor = TColor(0x00A0F0);

class TDesktopFixtureForm : public TPYXForm, public virtual IPYXLayout {
public:
    explicit TDesktopFixtureForm(TComponent* AOwner) : TPYXForm(AOwner) {}
    void AfterConstruction() override
    {
        TPYXForm::AfterConstruction();
        Layout = New<TPYXLayout>(this);
        Main = New<TPYXLayoutContainer>(nullptr);
        Main->SetName(u"Main");
        Main->SetAlignment(laClient);
        Main->SetParent(Layout);
    }
    void BeforeDestruction() override
    {
        // The pointer becomes null as well, so a resize during the rest of the destruction passes
        // the layout by.
        FreeAndNil(Layout);
        TPYXForm::BeforeDestruction();
    }
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override
    {
        if (AIID == IPYXLayout::IID) {
            *AObj = static_cast<IPYXLayout*>(this);
            return S_OK;
        }
        return TPYXForm::QueryInterface(AIID, AObj);
    }
    TPYXLayout* GetLayout() override { return Layout; }

    // At (AX, AY) of the container, AW x AH.
    TPYXControl* AddControl(const UnicodeString& AName, Integer AX, Integer AY, Integer AW, Integer AH)
    {
        auto* control = New<TPYXControl>(nullptr);
        control->SetName(AName);
        // Tied to the left and top only, the control keeps its size and the two margins act as its
        // position: 40, 30, 60, 40 gives the rectangle from (40, 30) to (100, 70).
        control->PlaceInfo()->SetAnchors({akLeft, akTop});
        control->PlaceInfo()->Margins()->SetValue(TRect{AX, AY, 0, 0});
        control->PlaceInfo()->Size()->SetValue(TSize{AW, AH});
        // Comes last, so that the container first meets the control with its placement complete.
        control->SetParent(Main);
        return control;
    }

    TPYXLayout* Layout = nullptr;
    TPYXLayoutContainer* Main = nullptr;
    Integer Presses = 0;

protected:
    void Resize() override
    {
        // Layout is null before AfterConstruction has made it; a resize at that time reaches only
        // the base form.
        TPYXForm::Resize();
        if (Layout)
            Layout->Resize(ContentRect());
    }
    void PaintWindow(HDC DC) override
    {
        TCanvas canvas;
        canvas.SetHandle(DC);
        canvas.Brush()->SetColor(DesktopFixtureFormColor);
        canvas.FillRect(ContentRect());
        canvas.Brush()->SetColor(DesktopFixtureControlColor);
        TPYXControls* controls = Main->GetControls();
        for (Integer i = 0; i < controls->Count(); ++i)
            if (controls->GetItem(i)->Visible())
                canvas.FillRect(controls->GetItem(i)->BoundsRect());
        // The DC is the caller's; the canvas lets go of it before it is destroyed.
        canvas.SetHandle(0);
        // Opaque, so that the region mode shows the whole window.
        TNUXAlphaLayer* layer = Layer();
        // Has to follow the last fill, because a fill may write the alpha byte anew.
        for (Integer i = 0; i < layer->Pixels(); ++i)
            layer->Colors()[i].rgbReserved = 255;
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override
    {
        ++Presses;
        TPYXForm::MouseDown(Button, Shift, X, Y);
    }
};

class TORVOSEDesignDesktopTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIButtonsUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit});
        // The desktop's 800 x 600 plus a strip of 20 at the top and at the left for the rulers.
        // The desktop starts at (20, 20), so its edges line up with both.
        MakeHost(820, 620);
        RulerHorz = New<TORVOSERuler>(Host);
        RulerHorz->SetBounds(20, 0, 800, 20);
        RulerHorz->SetParent(Host);
        RulerVert = New<TORVOSERuler>(Host);
        RulerVert->SetOrientation(mroVertical);
        RulerVert->SetBounds(0, 20, 20, 600);
        RulerVert->SetParent(Host);
        Desktop = New<TORVOSEDesignDesktop>(Host);
        Desktop->SetBounds(20, 20, 800, 600);
        Desktop->SetColor(TColor(0x515151));
        Desktop->SetParent(Host);
        Desktop->SetRulerHorz(RulerHorz);
        Desktop->SetRulerVert(RulerVert);
        Pump();
    }
    void TearDown() override
    {
        // The desktop goes first, while the form it shows is still alive. Form is null here when
        // the test never called MakeForm.
        FreeAndNil(Desktop);
        FreeAndNil(Form);
        TNUXUITest::TearDown();
    }
    // A 300 x 200 master form with a 60 x 40 control "Button1" at (40, 30).
    void MakeForm()
    {
        Form = New<TDesktopFixtureForm>(nullptr);
        Form->SetName(u"MainForm");
        Form->SetBounds(0, 0, 300, 200);
        Desktop->SetCurrentForm(Form);
        Control = Form->AddControl(u"Button1", 40, 30, 60, 40);
        Pump();
    }
    // A point of the form's content on the screen.
    TPoint FormPoint(Integer X, Integer Y) const { return Form->ContentToScreen({X, Y}); }
    uint32_t DesktopPixel(Integer X, Integer Y) const
    {
        // The image is that of the host window, so the point is moved by the desktop's place: (0,
        // 0) reads the host's pixel (20, 20).
        const TPoint p = Desktop->ClientToParent({X, Y});
        return Headless().WindowImage(Host->Handle()).Row(p.Y)[p.X];
    }
    void Drag(TPoint AFrom, TPoint ATo)
    {
        // Reaches the start before the button goes down, then stops halfway: a drag from (10, 10)
        // to (50, 30) passes (30, 20). That gives two separate moves while the button is held.
        MoveTo(AFrom);
        Pump();
        Headless().PressButton();
        Pump();
        MoveTo({(AFrom.X + ATo.X) / 2, (AFrom.Y + ATo.Y) / 2});
        Pump();
        MoveTo(ATo);
        Pump();
        Headless().ReleaseButton();
        Pump();
    }
    void Key(UINT AKey, std::initializer_list<UINT> AModifiers = {})
    {
        // The modifiers are held around the key and let go before the pump, so the next call
        // starts with none of them down.
        for (UINT m : AModifiers)
            Headless().PressKey(m);
        Headless().TypeKey(AKey);
        for (UINT m : AModifiers)
            Headless().ReleaseKey(m);
        Pump();
    }

    TORVOSEDesignDesktop* Desktop = nullptr;
    TORVOSERuler* RulerHorz = nullptr;
    TORVOSERuler* RulerVert = nullptr;
    TDesktopFixtureForm* Form = nullptr;
    TPYXControl* Control = nullptr;
};
