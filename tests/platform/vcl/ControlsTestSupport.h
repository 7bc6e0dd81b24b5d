#pragma once
// Controls on a raw top-level window of the headless back end: a window
// control parented to that window is the root of every test's control tree.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/vcl/Controls.h"
#include "tests/platform/win/WindowingTestSupport.h"

inline TRect Bounds(Integer left, Integer top, Integer width, Integer height)
{
    return {left, top, left + width, top + height};
}

// A windowless control that fills itself with its colour.
class TBox : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    using TControl::MouseCapture;

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(Color());
        const RECT r = ToRECT(ClientRect());
        FillRect(Canvas()->Handle(), &r, Canvas()->Brush()->Handle());
    }
};

// A window control that holds others and fills itself with its colour.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* AOwner) : TCustomControl(AOwner)
    {
        SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
    }

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(Color());
        const RECT r = ToRECT(ClientRect());
        FillRect(Canvas()->Handle(), &r, Canvas()->Brush()->Handle());
    }
};

// Records events by control name.
struct TEventLog {
    std::vector<std::string> Events;
    void Add(const char* what, TObject* sender)
    {
        Events.push_back(std::string(what) + " " + StringToUtf8(static_cast<TComponent*>(sender)->Name()));
    }
    void Enter(TObject* s) { Add("enter", s); }
    void Leave(TObject* s) { Add("leave", s); }
    void Click(TObject* s) { Add("click", s); }
    void Down(TObject* s, TMouseButton, TShiftState, Integer x, Integer y)
    {
        Add(("down " + std::to_string(x) + "," + std::to_string(y)).c_str(), s);
    }
    void Move(TObject* s, TShiftState, Integer x, Integer y)
    {
        Add(("move " + std::to_string(x) + "," + std::to_string(y)).c_str(), s);
    }
    void Up(TObject* s, TMouseButton, TShiftState, Integer x, Integer y)
    {
        Add(("up " + std::to_string(x) + "," + std::to_string(y)).c_str(), s);
    }
};

class TControlsTest : public TWindowingTest {
protected:
    // The host's client area starts at screen (100, 100).
    void SetUp() override
    {
        TWindowingTest::SetUp();
        // Without forms: whatever another test left installed stays out.
        FSavedApp = ControlsApplication();
        SetControlsApplication(nullptr);
        Host = std::make_unique<TProbe>(WS_POPUP | WS_VISIBLE, RECT{100, 100, 600, 500});
    }
    void TearDown() override
    {
        FreeAndNil(Root);
        Host.reset();
        SetControlsApplication(FSavedApp);
        TWindowingTest::TearDown();
    }

    template <class T = TPanel>
    T* MakeRoot(Integer width, Integer height)
    {
        T* root = New<T>(nullptr);
        root->SetName(u"Root");
        root->SetBounds(0, 0, width, height);
        root->SetParentWindow(Host->Handle);
        Root = root;
        return root;
    }

    template <class T>
    T* Add(TWinControl* parent, const char16_t* name, TRect bounds, TAlign align = alNone)
    {
        T* c = New<T>(Root);
        c->SetName(name);
        c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        c->SetAlign(align);
        c->SetParent(parent);
        return c;
    }

    std::unique_ptr<TProbe> Host;
    TWinControl* Root = nullptr;

private:
    IControlsApplication* FSavedApp = nullptr;
};
