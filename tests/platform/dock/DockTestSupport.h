#pragma once
// A form with a dock site and the panels of an editor's main window, docked
// as designed: the structure on the left, inspector and to-do as tabs on the
// right, loupe and debug messages as tabs below the desktop in the centre.
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/Stream.h"
#include "platform/dock/DockSite.h"
#include "tests/platform/vcl/FormTestSupport.h"

struct TDockWindow {
    TDockWindow()
    {
        Form = New<TTestForm>(nullptr);
        Form->SetBounds(40, 30, 1024, 720);
        Site = New<TDockSite>(Form);
        Site->SetParent(Form);
        Site->SetAlign(alClient);
        Desktop = MakePanel(u"dpClient", u"");
        Desktop->SetShowCaption(false);
        Structure = MakePanel(u"dpStructure", u"Structure");
        Loupe = MakePanel(u"dpLoupe", u"Loupe");
        Debug = MakePanel(u"dpDebugMessages", u"Debug Messages");
        Inspector = MakePanel(u"dpInspector", u"Inspector");
        ToDo = MakePanel(u"dpToDo", u"To-Do");
        for (TDockPanel* p : {Structure, Loupe, Inspector})
            p->SetHideOnClose(true);
        Site->DockPanel(Desktop, nullptr, dsClient);
        Site->DockPanel(Loupe, Desktop, dsBottom, 247);
        Site->DockPanel(Debug, Loupe, dsTab);
        Site->DockPanel(Structure, nullptr, dsLeft, 193);
        Site->DockPanel(Inspector, nullptr, dsRight, 193);
        Site->DockPanel(ToDo, Inspector, dsTab);
        Form->Show();
    }
    ~TDockWindow() { Free(Form); }

    TDockPanel* MakePanel(const char16_t* Name, const char16_t* Caption)
    {
        auto* panel = New<TDockPanel>(Form);
        panel->SetName(Name);
        panel->SetCaption(Caption);
        return panel;
    }

    UnicodeString LayoutText() const { return WriteDockLayout(Site->SaveLayout()); }

    // Where the control lies on the site.
    TRect OnSite(TControl* Control) const
    {
        const TPoint at = Site->ScreenToClient(Control->ClientToScreen({0, 0}));
        return {at.X, at.Y, at.X + Control->Width(), at.Y + Control->Height()};
    }

    TTestForm* Form = nullptr;
    TDockSite* Site = nullptr;
    TDockPanel *Desktop, *Structure, *Loupe, *Debug, *Inspector, *ToDo;
};

// Each test gets a new window once the forms unit is started.
class TDockTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        FWindow = std::make_unique<TDockWindow>();
        Pump();
        Form = FWindow->Form;
        Site = FWindow->Site;
        Desktop = FWindow->Desktop, Structure = FWindow->Structure, Loupe = FWindow->Loupe;
        Debug = FWindow->Debug, Inspector = FWindow->Inspector, ToDo = FWindow->ToDo;
    }
    void TearDown() override
    {
        FWindow.reset();
        TFormsTest::TearDown();
    }
    UnicodeString LayoutText() const { return FWindow->LayoutText(); }
    // Presses on the caption's left part, moves in two steps and lets go.
    static void DragCaptionTo(TDockPanel* Panel, TPoint To)
    {
        const TPoint from = Panel->ClientToScreen({30, Panel->CaptionRect().Height() / 2});
        MoveTo(from);
        Headless().PressButton();
        Pump();
        MoveTo({(from.X + To.X) / 2, (from.Y + To.Y) / 2});
        Pump();
        MoveTo(To);
        Pump();
        Headless().ReleaseButton();
        Pump();
    }
    TRect OnSite(TControl* Control) const { return FWindow->OnSite(Control); }

    TTestForm* Form = nullptr;
    TDockSite* Site = nullptr;
    TDockPanel *Desktop, *Structure, *Loupe, *Debug, *Inspector, *ToDo;

private:
    std::unique_ptr<TDockWindow> FWindow;
};
