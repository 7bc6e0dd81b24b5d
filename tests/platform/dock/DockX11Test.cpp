// A dock site on a real X server: ctest runs these as the entry DockX11 on
// the display ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_platform_dock --gtest_filter='DockX11Test.*'
// (one command line). Elsewhere they skip.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/win/MessageCore.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/platform/dock/DockTestSupport.h"
#include "tests/support/X11TestSupport.h"

#define Screen XlibScreen
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Screen

namespace {

// Captions as a program draws them: the panel's image, then its text in bold.
class TImageCaptionPainter : public TDockCaptionPainter {
public:
    void PaintCaptionText(TCanvas* Canvas, TDockPanel* Panel, const TRect& Rect, bool Active) override
    {
        TRect text = Rect;
        TCustomImageList* images = Panel->Site()->Images();
        if (images && Panel->ImageIndex() >= 0) {
            images->Draw(Canvas, Rect.Left, Rect.Top + (Rect.Height() - images->Height()) / 2, Panel->ImageIndex());
            text.Left += images->Width() + 2 * ButtonSpacing();
        }
        CaptionFont()->SetStyle({fsBold});
        TDockCaptionPainter::PaintCaptionText(Canvas, Panel, text, Active);
    }
};


// Runs the message loop until done() holds, for at most two seconds.
template <class F>
bool PumpDockUntil(F done)
{
    const UInt64 end = GetTickCount64() + 2000;
    while (!done() && GetTickCount64() < end) {
        Application->ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, false, 10, QS_ALLINPUT);
    }
    return done();
}

class DockX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        if (!(Peer = XOpenDisplay(nullptr)))
            GTEST_SKIP() << "no X display answers";
        StartUnits({&X11Unit, &FormsUnit});
    }
    void TearDown() override
    {
        if (Peer)
            XCloseDisplay(Peer);
        if (IsUnitStarted(&X11Unit))
            StopUnits();
    }

    // Whether the window is a child of the root: a top-level window where no
    // window manager reparents it.
    bool RootHas(unsigned long Xid) const
    {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(Peer, DefaultRootWindow(Peer), &root, &parent, &children, &count))
            return false;
        const bool found = std::find(children, children + count, Window(Xid)) != children + count;
        if (children)
            XFree(children);
        return found;
    }
    // Whether a window manager lists it among its top-level clients.
    bool ManagerHas(unsigned long Xid) const
    {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(Peer, DefaultRootWindow(Peer), XInternAtom(Peer, "_NET_CLIENT_LIST", False), 0,
                               1 << 16, False, XA_WINDOW, &type, &format, &count, &after, &data) != Success)
            return false;
        const auto* windows = reinterpret_cast<const Window*>(data);
        const bool found = data && format == 32 && std::find(windows, windows + count, Window(Xid)) != windows + count;
        if (data)
            XFree(data);
        return found;
    }
    bool TopLevelExists(unsigned long Xid) const { return Xid && (RootHas(Xid) || ManagerHas(Xid)); }
    bool TopLevelShown(unsigned long Xid) const
    {
        XWindowAttributes a;
        return TopLevelExists(Xid) && XGetWindowAttributes(Peer, Xid, &a) && a.map_state == IsViewable;
    }

    Display* Peer = nullptr;
};

} // namespace

TEST_F(DockX11Test, AFloatingPanelIsATopLevelWindowOfItsOwn)
{
    TDockWindow window;
    auto* images = New<TImageList>(window.Form);
    for (TColor color : {clNavy, clGreen, clMaroon, clPurple, clTeal}) {
        TBitmap bitmap(16, 16);
        bitmap.Canvas()->Brush()->SetColor(color);
        bitmap.Canvas()->FillRect({2, 2, 14, 14});
        images->Add(&bitmap);
    }
    TImageCaptionPainter painter;
    window.Site->SetImages(images);
    window.Site->SetCaptionPainter(&painter);
    Integer image = 0;
    for (TDockPanel* p : {window.Structure, window.Loupe, window.Debug, window.Inspector, window.ToDo})
        p->SetImageIndex(image++);
    window.Desktop->SetColor(clGray);
    window.Site->FloatPanel(window.Structure, {1100, 120, 1400, 420});

    auto* floating = dynamic_cast<TDockFloatForm*>(window.Structure->Parent());
    ASSERT_TRUE(floating);
    const unsigned long main = X11WindowOf(window.Form->Handle());
    const unsigned long own = X11WindowOf(floating->Handle());
    EXPECT_TRUE(PumpDockUntil([&] { return TopLevelShown(main) && TopLevelShown(own); }));
    EXPECT_NE(main, own);
    // Docked panels are parts of the main window, with no X window of their own.
    EXPECT_EQ(X11WindowOf(window.Structure->Handle()), 0u);
    EXPECT_EQ(X11WindowOf(window.Loupe->Handle()), 0u);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(Peer, own, &a));
    EXPECT_EQ(a.width, 300);
    EXPECT_EQ(a.height, 300);

    // Hiding the panel unmaps its window; docking it back destroys it.
    window.Structure->SetVisible(false);
    EXPECT_TRUE(PumpDockUntil([&] { return !TopLevelShown(own); }));
    window.Structure->SetVisible(true);
    EXPECT_TRUE(PumpDockUntil([&] { return TopLevelShown(own); }));
    Application->ProcessMessages();
    X11Screenshot("dock-site");

    // Where a panel dragged over the inspector's middle would go: a tab there.
    const TDockDropTarget drop =
        window.Site->DropTargetAt(window.Debug, window.ToDo->ClientToScreen({window.ToDo->Width() / 2, 200}));
    EXPECT_TRUE(drop.Found);
    EXPECT_EQ(drop.Side, dsTab);
    EXPECT_EQ(drop.Target, window.ToDo);
    window.Site->ShowDropMarker(drop.ScreenRect);
    PumpDockUntil([] { return false; });
    X11Screenshot("dock-drop-marker");
    window.Site->ShowDropMarker({});
    window.Site->DockPanel(window.Structure, nullptr, dsLeft, 193);
    EXPECT_FALSE(window.Structure->Floating());
    EXPECT_TRUE(PumpDockUntil([&] { return !TopLevelExists(own); }));
    window.Site->SetCaptionPainter(nullptr);
}
