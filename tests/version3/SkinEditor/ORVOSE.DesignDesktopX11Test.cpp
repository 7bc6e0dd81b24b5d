// The design desktop on a real X display with a template project: a click
// made with xdotool selects a control (the frame and the quick-access
// toolbar show), and a handle dragged toward a guideline snaps onto it;
// the all-in-one template shows its every window on the desktop.
// The screenshots that ORVO_SCREENSHOT_DIR keeps are for a person to look
// at. Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TestData.h"
#include "tests/support/X11TestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.Selection.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Skins.v211.h"
#include "version3/SkinEngine/PYX.Skins.v260.h"
#include "version3/SkinEngine/PYX.Skins.v300.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

using namespace v3;

namespace {

void Settle()
{
    for (int i = 0; i < 40; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

void Xdotool(const std::string& AArguments)
{
    const std::string command = "xdotool " + AArguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Settle();
}

std::string At(const TPoint& P) { return std::to_string(P.X) + " " + std::to_string(P.Y); }

// A control of one colour placed in the container, as the palette drops one.
TPYXControl* AddControl(TPYXLayoutContainer* AContainer, const TRect& R, Cardinal AColor)
{
    TBitmap* picture = New<TBitmap>();
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(R.Width(), R.Height());
    for (Integer y = 0; y < R.Height(); ++y) {
        auto* row = static_cast<Cardinal*>(picture->ScanLine(y));
        for (Integer x = 0; x < R.Width(); ++x)
            row[x] = AColor;
    }
    auto* control = New<TPYXControl>(nullptr);
    control->SetName(u"Placed");
    control->Skin()->LoadFromBitmap(picture);
    Free(picture);
    control->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
    control->PlaceInfo()->SetMargins({R.Left, R.Top, 0, 0});
    control->PlaceInfo()->SetSize({R.Width(), R.Height()});
    control->SetContainer(AContainer);
    return control;
}

// The first text display of AItem's containers, each item before its
// children.
TPYXTextDisplay* FirstTextDisplay(TPYXLayoutCustomItem* AItem)
{
    if (auto* container = dynamic_cast<TPYXLayoutContainer*>(AItem))
        for (Integer i = 0; i < container->ControlCount(); ++i)
            if (auto* display = dynamic_cast<TPYXTextDisplay*>(container->GetControl(i)); display && display->Visible())
                return display;
    for (Integer i = 0; i < AItem->Count(); ++i)
        if (TPYXTextDisplay* display = FirstTextDisplay(AItem->GetItem(i)))
            return display;
    return nullptr;
}

// The layout container of largest area at or below AItem that holds no
// other item.
TPYXLayoutContainer* LargestContainer(TPYXLayoutCustomItem* AItem)
{
    TPYXLayoutContainer* best = AItem->Count() == 0 ? dynamic_cast<TPYXLayoutContainer*>(AItem) : nullptr;
    const auto area = [](TPYXLayoutCustomItem* I) { return Int64(I->Bounds().Width()) * I->Bounds().Height(); };
    for (Integer i = 0; i < AItem->Count(); ++i)
        if (TPYXLayoutContainer* inner = LargestContainer(AItem->GetItem(i)); inner && (!best || area(inner) > area(best)))
            best = inner;
    return best;
}

TPoint CentreOf(TPYXForm* AForm, const TRect& R)
{
    return AForm->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

// The skin engine in design mode on a desktop of 1000 by 700 in a borderless
// host window at 40,40.
class ORVOSEDesignDesktopX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit});
        StartBridgeUnits();
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit, &NUXMUIUnit,
                    &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXDisplaysUnit, &PYXFormsPlacementUnit,
                    &PYXSceneControllerUnit, &PYXManagerUnit, &PYXSkinsUnit, &PYXSkinsV350Unit, &PYXSkinsV300Unit,
                    &PYXSkinsV260Unit, &PYXSkinsV211Unit});
        ConfigureSkinEngine();
        Host = New<TForm>(nullptr, 0);
        Host->SetBorderStyle(bsNone);
        Host->SetPosition(poDesigned);
        Host->SetBounds(40, 40, 1000, 700);
        Desktop = New<TORVOSEDesignDesktop>(Host);
        Desktop->SetBounds(0, 0, 1000, 700);
        Desktop->SetColor(TColor(DesktopColour));
        Desktop->SetParent(Host);
    }
    void TearDown() override
    {
        if (!Host)
            return;
        Desktop->SetCurrentForm(nullptr);
        SkinEngineManager()->UnloadSkin();
        Settle();
        SetDesignDesktop(nullptr);
        Free(Host);
        StopUnits();
    }
    void Show()
    {
        SetDesignDesktop(Desktop);
        Host->Show();
        Settle();
    }
    // The project's skin in the engine, its first form returned.
    TPYXScene* Load(const std::string& AProject)
    {
        TMemoryStream stream;
        stream.LoadFromFile(Utf8ToString(SourceFolder() + AProject));
        TPYXSkin skin;
        EXPECT_TRUE(SkinManager()->LoadSkin(&stream, &skin));
        SkinEngineManager()->LoadSkin(&skin);
        TPYXFormList* forms = SkinEngineManager()->Forms();
        return forms->Count() > 0 ? dynamic_cast<TPYXScene*>(forms->GetItem(0)) : nullptr;
    }

    static constexpr uint32_t DesktopColour = 0x515151;
    TForm* Host = nullptr;
    TORVOSEDesignDesktop* Desktop = nullptr;
};

} // namespace

TEST_F(ORVOSEDesignDesktopX11Test, ATemplateProjectTakesAClickAndAHandleDragSnapsToAGuideline)
{
    auto* place = New<TAction>(Host);
    auto* bindings = New<TAction>(Host);
    Desktop->QuickAccessToolbar()->AddItem(place, -1);
    Desktop->QuickAccessToolbar()->AddItem(bindings, -1);
    Show();

    TPYXScene* main = Load("/tests/data/skins/project-g3.ovk3proj");
    ASSERT_TRUE(main);
    Desktop->SetCurrentForm(main);
    Settle();
    EXPECT_EQ(main->Parent(), Desktop);
    TPYXLayoutCustomItem* content = main->Layout()->GetItem(0);
    auto* container = dynamic_cast<TPYXLayoutContainer*>(content);
    ASSERT_TRUE(container);

    // A click on the form's empty container selects it: the frame (no
    // handles on a layout item) and the toolbar beside it.
    Xdotool("mousemove " + At(CentreOf(main, container->Bounds())) + " sleep 0.2 click 1");
    ASSERT_EQ(Desktop->Selection(), container);
    TORVOSEDesignDesktopSelection* frame = Desktop->SelectionFrame();
    EXPECT_TRUE(frame->Visible());
    EXPECT_EQ(frame->HandleGroups(), 0);
    EXPECT_TRUE(Desktop->QuickAccessToolbar()->Visible());
    const TWinControl* toolbar = Desktop->QuickAccessToolbar()->Control();
    EXPECT_EQ(toolbar->Left(), frame->Left() + frame->Width() + 1);
    X11Screenshot("v3-desktop-container");

    // A placed control takes the next click, with its handles.
    TPYXControl* control = AddControl(container, {40, 30, 140, 70}, 0xFF20A0F0);
    Settle();
    const TRect before = control->Bounds();
    Xdotool("mousemove " + At(CentreOf(main, before)) + " sleep 0.2 click 1");
    ASSERT_EQ(Desktop->Selection(), control);
    EXPECT_EQ(frame->HandleGroups(), 3);
    const TPoint frameOnScreen = Desktop->ClientToScreen(TPoint{frame->Left(), frame->Top()});
    EXPECT_EQ(ScreenPixel(frameOnScreen.X + 3, frameOnScreen.Y + 3), 0xFFFFFFu) << "the top-left handle";

    // A vertical guideline 5 pixels right of the control's right edge; the
    // right handle dragged 3 pixels lands the edge on it.
    Desktop->Guidelines()->Add(main->Name(), {false, before.Right + 5});
    Desktop->Guidelines()->UpdateCurrentForm();
    Settle();
    X11Screenshot("v3-desktop-selected");
    const TRect handle = frame->HandleRect(4);
    const TPoint grip = Desktop->ClientToScreen(
        TPoint{frame->Left() + (handle.Left + handle.Right) / 2, frame->Top() + (handle.Top + handle.Bottom) / 2});
    Xdotool("mousemove " + At(grip) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove " + At({grip.X + 1, grip.Y}) +
            " sleep 0.1 mousemove " + At({grip.X + 2, grip.Y}) + " sleep 0.1 mousemove " + At({grip.X + 3, grip.Y}) +
            " sleep 0.1 mouseup 1");
    EXPECT_EQ(control->Bounds().Right, before.Right + 5) << "snapped onto the guideline";
    EXPECT_EQ(control->Bounds().Left, before.Left);
    X11Screenshot("v3-desktop-snapped");

    // The master scene selected: red lines along its edges across the desktop.
    Desktop->Select(main);
    Settle();
    const TPoint mainOnScreen = main->ClientToScreen(TPoint{0, 0});
    EXPECT_EQ(ScreenPixel(Desktop->ClientToScreen(TPoint{Desktop->ClientWidth() - 5, 0}).X, mainOnScreen.Y), 0xFF0000u);
    EXPECT_FALSE(frame->Visible());
    X11Screenshot("v3-desktop-scene");
}

// The all-in-one template's windows have dock sites in the main window:
// undocked, each stands on the desktop below the main window; docked, in
// it. Drawn either way.
TEST_F(ORVOSEDesignDesktopX11Test, TheAllInOneTemplatesWindowsShowBelowItsMainWindowOrDockedInIt)
{
    Show();
    TPYXScene* main = Load("/programs/ORVO3SE/data/DEFAULT2.ovk3proj");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->Name(), u"ORVOMainForm");
    // Docked and undocked again, as the editor does after loading.
    Desktop->SetDockChildren(true);
    Desktop->SetDockChildren(false);
    Desktop->SetCurrentForm(main);
    Settle();
    X11Screenshot("v3-desktop-all-in-one");
    for (const char16_t* name : {u"PlaylistWindow", u"Equalizer"}) {
        SCOPED_TRACE(StringToUtf8(name));
        TPYXForm* form = SkinEngineManager()->FindForm(name);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Parent(), Desktop) << "on the desktop, not a window of its own";
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(form->Top(), main->Top() + main->Height()) << "below the main window";
        const TPoint centre = form->ClientToScreen(TPoint{form->Width() / 2, form->Height() / 2});
        EXPECT_NE(ScreenPixel(centre.X, centre.Y), DesktopColour) << "the window is drawn";
    }

    // Docked, they lie inside the main window, which grows to hold them.
    Desktop->SetDockChildren(true);
    Settle();
    X11Screenshot("v3-desktop-all-in-one-docked");
    for (const char16_t* name : {u"PlaylistWindow", u"Equalizer"}) {
        SCOPED_TRACE(StringToUtf8(name));
        TPYXForm* form = SkinEngineManager()->FindForm(name);
        EXPECT_EQ(form->Parent(), main);
        EXPECT_GE(main->ClientHeight(), form->Top() + form->Height());
        const TPoint centre = form->ClientToScreen(TPoint{form->Width() / 2, form->Height() / 2});
        EXPECT_NE(ScreenPixel(centre.X, centre.Y), DesktopColour) << "the window is drawn";
    }
}

// A control of the equalizer, which the desktop lays out below the main
// window: its bottom handle dragged toward a guideline snaps onto the
// line where the line is drawn.
TEST_F(ORVOSEDesignDesktopX11Test, AHandleInAFormBelowTheMainOneSnapsToTheGuidelineItMeets)
{
    Show();
    TPYXScene* main = Load("/programs/ORVO3SE/data/DEFAULT2.ovk3proj");
    ASSERT_TRUE(main);
    Desktop->SetDockChildren(true);
    Desktop->SetDockChildren(false);
    Desktop->SetCurrentForm(main);
    Settle();
    auto* list = dynamic_cast<TPYXScene*>(SkinEngineManager()->FindForm(u"Equalizer"));
    ASSERT_TRUE(list);
    ASSERT_GT(Desktop->FormToDesktop(list, TPoint{0, 0}).Y, ORVOSEDesignDesktopMargin + 50) << "not at the margin";
    TPYXLayoutContainer* container = LargestContainer(list->Layout());
    ASSERT_TRUE(container);
    TPYXControl* control = AddControl(container, {30, 20, 110, 50}, 0xFF20A0F0);
    Settle();
    const TRect before = control->Bounds();
    Xdotool("mousemove " + At(CentreOf(list, before)) + " sleep 0.2 click 1");
    ASSERT_EQ(Desktop->Selection(), control);

    // A horizontal line drawn 5 pixels below the control's bottom edge.
    const Integer bottomOnDesktop = Desktop->FormToDesktop(list, before).Bottom;
    Desktop->Guidelines()->Add(main->Name(),
                               {true, bottomOnDesktop + 5 - ORVOSEDesignDesktopMargin + Desktop->ScrollPosition().Y});
    Desktop->Guidelines()->UpdateCurrentForm();
    Settle();
    TORVOSEDesignDesktopSelection* frame = Desktop->SelectionFrame();
    const TRect handle = frame->HandleRect(7);
    const TPoint grip = Desktop->ClientToScreen(
        TPoint{frame->Left() + (handle.Left + handle.Right) / 2, frame->Top() + (handle.Top + handle.Bottom) / 2});
    Xdotool("mousemove " + At(grip) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove " + At({grip.X, grip.Y + 1}) +
            " sleep 0.1 mousemove " + At({grip.X, grip.Y + 2}) + " sleep 0.1 mousemove " + At({grip.X, grip.Y + 3}) +
            " sleep 0.1 mouseup 1");
    EXPECT_EQ(control->Bounds().Bottom, before.Bottom + 5) << "snapped onto the guideline";
    EXPECT_EQ(control->Bounds().Top, before.Top);
    X11Screenshot("v3-desktop-snapped-below-the-main-window");
}

// A text display is picked by a click as a button is: the template's own
// title text, and one just placed as the palette drops it.
TEST_F(ORVOSEDesignDesktopX11Test, AClickOnATextDisplayPicksIt)
{
    Show();
    TPYXScene* main = Load("/programs/ORVO3SE/data/DEFAULT2.ovk3proj");
    ASSERT_TRUE(main);
    Desktop->SetCurrentForm(main);
    Settle();
    TPYXTextDisplay* title = FirstTextDisplay(main->Layout());
    ASSERT_TRUE(title);
    Xdotool("mousemove " + At(CentreOf(main, title->Bounds())) + " sleep 0.2 click 1");
    EXPECT_EQ(Desktop->Selection(), title) << StringToUtf8(title->Name());

    TPYXLayoutContainer* container = title->Container();
    auto* placed = static_cast<TPYXTextDisplay*>(container->CreateControl(TPYXTextDisplay::StaticClass()));
    placed->SetName(u"Placed");
    placed->SetTemplate(u"Placed text");
    placed->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
    placed->PlaceInfo()->SetMargins({4, 4, 0, 0});
    placed->PlaceInfo()->SetSize({90, 16});
    Settle();
    Xdotool("mousemove " + At(CentreOf(main, placed->Bounds())) + " sleep 0.2 click 1");
    EXPECT_EQ(Desktop->Selection(), placed);
    X11Screenshot("v3-desktop-text-display-picked");
}
