#pragma once
// Forms and controls for the tests of forms, the application and hints: a
// form that runs a closure on show and counts the messages it is asked about,
// a button-like control with ModalResult, Default and Cancel, a fake timer
// clock, and a fixture that starts the forms unit on the headless desktop.
#include <functional>
#include <map>
#include <vector>

#include "platform/rtl/Geometry.h"
#include "platform/vcl/Forms.h"
#include "tests/platform/win/WindowingTestSupport.h"

class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* AOwner) : TForm(AOwner, 0) { SetPosition(poDesigned); }

    std::function<void()> WhenShown;
    std::map<UINT, int> Counts;

protected:
    void DoShow() override
    {
        TForm::DoShow();
        if (WhenShown)
            WhenShown();
    }
    void Dispatch(TMessage& Message) override
    {
        ++Counts[Message.Msg];
        TForm::Dispatch(Message);
    }
};

// Clicking it (or Enter / Esc as the default / cancel button) sets its
// form's ModalResult.
class TTestButton : public TCustomControl {
public:
    explicit TTestButton(TWinControl* parent, TRect bounds) : TCustomControl(parent)
    {
        SetControlStyle(ControlStyle() | TControlStyle{csClickEvents, csCaptureMouse});
        SetTabStop(true);
        SetParent(parent);
        SetBoundsRect(bounds);
    }

    TModalResult ModalResult = mrNone;
    bool Default = false;
    bool Cancel = false;
    std::function<void()> WhenClicked;

    void Click() override
    {
        TCustomControl::Click();
        if (WhenClicked)
            WhenClicked();
        if (ModalResult != mrNone)
            if (TCustomForm* form = GetParentForm(this))
                form->SetModalResult(ModalResult);
    }

protected:
    void CMDialogKey(TMessage& Message) override
    {
        if ((Message.WParam == VK_RETURN && Default) || (Message.WParam == VK_ESCAPE && Cancel)) {
            Click();
            Message.Result = 1;
            return;
        }
        TCustomControl::CMDialogKey(Message);
    }
};

// A plain window control (to nest controls in).
class TTestPanel : public TCustomControl {
public:
    TTestPanel(TWinControl* parent, TRect bounds) : TCustomControl(parent)
    {
        SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
        SetParent(parent);
        SetBoundsRect(bounds);
    }
};

// A panel that records its vertical scrolls (what drop targets scroll).
class TScrollPanel : public TTestPanel {
public:
    using TTestPanel::TTestPanel;
    std::vector<WPARAM> Scrolls;

protected:
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == WM_VSCROLL)
            Scrolls.push_back(Message.WParam);
        TTestPanel::Dispatch(Message);
    }
};

inline UInt64 FakeNow = 0;
inline UInt64 FakeClock()
{
    return FakeNow;
}

class TFormsTest : public TWindowingTest {
protected:
    // Every test gets a new application and screen, with the hooks that the
    // forms unit gives the lower units (which other tests replace).
    void SetUp() override
    {
        if (IsUnitStarted(&FormsUnit))
            StopUnits();
        StartUnits({&FormsUnit});
        TWindowingTest::SetUp();
    }
    void TearDown() override
    {
        Application->SetOnModalBegin({});
        Application->SetOnModalEnd({});
        Application->SetOnActivate({});
        Application->SetOnDeactivate({});
        Application->SetOnException({});
        Application->ProcessMessages();
        TWindowingTest::TearDown();
    }

    // Ends a modal loop that a fault would leave running.
    class TWatchdog {
    public:
        explicit TWatchdog(TCustomForm* form)
        {
            Guarded() = form;
            FId = SetTimer(0, 0, Guard, [](HWND, UINT, UINT_PTR, DWORD) {
                if (Guarded())
                    Guarded()->SetModalResult(mrAbort);
            });
        }
        ~TWatchdog()
        {
            KillTimer(0, FId);
            Guarded() = nullptr;
        }

    private:
        static TCustomForm*& Guarded()
        {
            static TCustomForm* form = nullptr;
            return form;
        }
        UINT_PTR FId;
    };

    static TPoint Centre(TControl* control)
    {
        return control->ClientToScreen(TPoint{control->Width() / 2, control->Height() / 2});
    }
    static void ClickAt(TPoint p) { Headless().Click(ToPOINT(p)); }
    static void MoveTo(TPoint p) { Headless().MoveMouse(ToPOINT(p)); }
};

// The forms unit with the fake timer clock and a shown plain host form
// whose client area starts at screen (100, 100); units that subclasses start
// stop at the end.
class THostFormTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        FakeNow = 0;
        SetTimerClock(FakeClock);
    }
    void TearDown() override
    {
        FreeAndNil(Host);
        TFormsTest::TearDown();
        StopUnits();
    }

    TForm* MakeHost(Integer width = 400, Integer height = 300)
    {
        Host = New<TForm>(nullptr, 0);
        Host->SetBorderStyle(bsNone);
        Host->SetPosition(poDesigned);
        Host->SetBounds(100, 100, width, height);
        Host->Show();
        Pump();
        return Host;
    }

    // Lets the window timers due after ms run.
    static void Advance(UInt64 ms)
    {
        FakeNow += ms;
        Pump();
    }

    TForm* Host = nullptr;
};
