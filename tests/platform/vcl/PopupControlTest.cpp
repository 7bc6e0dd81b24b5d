// A window control made a pop-up of its own, as menu windows and hint
// windows of the UI toolkit are: owned by a raw window, placed in screen
// coordinates.
#include <gtest/gtest.h>

#include "tests/platform/vcl/ControlsTestSupport.h"

namespace {

class TPopupPanel : public TPanel {
public:
    using TPanel::TPanel;

protected:
    void CreateParams(TCreateParams& Params) override
    {
        TPanel::CreateParams(Params);
        Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
        Params.ExStyle |= WS_EX_TOPMOST;
    }
};

using PopupControlTest = TControlsTest;

TEST_F(PopupControlTest, APopupControlIsATopLevelWindowOwnedByItsParentWindow)
{
    auto* popup = New<TPopupPanel>(nullptr);
    popup->SetColor(clRed);
    popup->SetBounds(300, 250, 40, 30);
    popup->SetParentWindow(Host->Handle);
    ASSERT_TRUE(popup->HandleAllocated());
    const HWND wnd = popup->Handle();
    EXPECT_FALSE(GetWindowLongPtr(wnd, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(GetWindow(wnd, GW_OWNER), Host->Handle);
    EXPECT_TRUE(GetWindowLongPtr(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT r;
    GetWindowRect(wnd, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 250);
    EXPECT_EQ(popup->ClientToScreen(TPoint{0, 0}), (TPoint{300, 250}));
    Pump();
    EXPECT_EQ(ScreenMap(RECT{299, 260, 341, 261}, {{RGB(255, 0, 0), 'r'}}), "?" + std::string(40, 'r') + "?\n")
        << "painted on the screen";
    Free(popup);
}

} // namespace
