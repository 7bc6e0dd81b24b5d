/*
 * Puts a design desktop on a host form and drags skin controls about with a simulated mouse. SetUp
 * builds the desktop, then the first MakeScene call sets the Scene and Container that AddButton
 * falls back on. ScreenBounds gives a control's place in the screen coordinates that DragMouse
 * takes.
 */
#include "tests/version3/SkinEditor/ORVOSE.DesignDesktopTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classes/Units.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

namespace v3 {

IMPLEMENT_CLASS(TTestSkinButton)

void TDesignDesktopTest::SetUp()
{
    THostFormTest::SetUp();
    StartBridgeUnits();
    StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit, &NUXMUIUnit,
                &PYXBindingUnit, &PYXLayoutUnit, &PYXFormsPlacementUnit, &PYXManagerUnit});
    MakeHost(800, 600);
    Desktop = New<TORVOSEDesignDesktop>(Host);
    Desktop->SetBounds(0, 0, 800, 600);
    Desktop->SetParent(Host);
    SetDesignDesktop(Desktop);
    Pump();
}

void TDesignDesktopTest::TearDown()
{
    // The desktop lets go of its form before the scene is freed, and the global design desktop is
    // cleared before Desktop goes.
    Desktop->SetCurrentForm(nullptr);
    SetDesignDesktop(nullptr);
    Free(Scene);
    FreeAndNil(Desktop);
    THostFormTest::TearDown();
}

TPYXScene* TDesignDesktopTest::MakeScene(const UnicodeString& AName, const TSize& ASize)
{
    auto* scene = New<TPYXScene>(nullptr, 0);
    scene->SetName(AName);
    scene->SetBorderStyle(bsNone);
    scene->SetBounds(0, 0, ASize.cx, ASize.cy);
    auto* container = New<TPYXLayoutContainer>();
    container->SetName(AName + u"Content");
    container->SetAlignment(laClient);
    container->SetParent(scene->Layout());
    scene->Realign();
    // Only the first scene is kept for AddButton and TearDown; a later one is just returned, so
    // TearDown does not free it.
    if (!Scene) {
        Scene = scene;
        Container = container;
    }
    return scene;
}

TTestSkinButton* TDesignDesktopTest::AddButton(const TRect& R, TPYXLayoutContainer* AContainer)
{
    auto* button = New<TTestSkinButton>(Scene);
    button->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
    // With left and top anchors the margins carry the position: R {40, 30, 140, 70} gives margins
    // 40 and 30 and a size of 100 by 40.
    button->PlaceInfo()->SetMargins({R.Left, R.Top, 0, 0});
    button->PlaceInfo()->SetSize({R.Width(), R.Height()});
    button->SetContainer(AContainer ? AContainer : Container);
    return button;
}

void TDesignDesktopTest::DragMouse(std::initializer_list<TPoint> APath, bool ARelease)
{
    // APath must hold at least one point.
    TPoint p = *APath.begin();
    MoveTo(p);
    Pump();
    Headless().PressButton();
    Pump();
    for (const TPoint& to : APath)
        while (p != to) {
            // Each axis moves by itself, so (0, 0) to (5, 2) passes (2, 2), (4, 2) and (5, 2).
            p.X += std::clamp(to.X - p.X, -2, 2);
            p.Y += std::clamp(to.Y - p.Y, -2, 2);
            MoveTo(p);
            Pump();
        }
    // Without the release the button stays down, and the caller can check the drag midway.
    if (ARelease) {
        Headless().ReleaseButton();
        Pump();
    }
}

TRect TDesignDesktopTest::ScreenBounds(TPYXControl* AControl) const
{
    auto* form = dynamic_cast<TPYXForm*>(AControl->Container()->GetScene());
    // Only the top-left corner is converted; the size is added unscaled.
    const TPoint p = form->ClientToScreen(TPoint{AControl->Bounds().Left, AControl->Bounds().Top});
    return {p.X, p.Y, p.X + AControl->Width(), p.Y + AControl->Height()};
}

} // namespace v3
