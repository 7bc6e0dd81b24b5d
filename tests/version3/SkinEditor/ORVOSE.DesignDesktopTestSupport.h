#pragma once
// A design desktop in a host form with the skin engine in design mode, a
// scene of one client container on it, and skin controls placed in code.
#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/platform/vcl/FormTestSupport.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.Selection.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {

// A button that counts its clicks and answers fixed size limits.
class TTestSkinButton : public TPYXButton {
    DECLARE_CLASS(TTestSkinButton, TPYXButton)
public:
    using TPYXButton::TPYXButton;
    void Click() override
    {
        ++Clicks;
        TPYXButton::Click();
    }
    void GetConstraints(TPYXConstraints& AConstraints) override { AConstraints = Limits; }

    Integer Clicks = 0;
    TPYXConstraints Limits;
};

class TDesignDesktopTest : public THostFormTest {
protected:
    static constexpr Integer HostLeft = 100, HostTop = 100;

    void SetUp() override;
    void TearDown() override;

    // A scene of ASize with a client container, parented to the desktop.
    TPYXScene* MakeScene(const UnicodeString& AName, const TSize& ASize);
    // R relative to the container.
    TTestSkinButton* AddButton(const TRect& R, TPYXLayoutContainer* AContainer = nullptr);
    // The screen point of a point of the scene's client area.
    TPoint ScreenOf(TPYXForm* AForm, const TPoint& P) const { return AForm->ClientToScreen(P); }
    // A press at the first point, moves through the others in steps of at
    // most 2 pixels, and a release.
    void DragMouse(std::initializer_list<TPoint> APath, bool ARelease = true);
    // The control's bounds on the screen.
    TRect ScreenBounds(TPYXControl* AControl) const;

    TORVOSEDesignDesktop* Desktop = nullptr;
    TPYXScene* Scene = nullptr;
    TPYXLayoutContainer* Container = nullptr;
};

} // namespace v3
