/*
 * Checks which cursor the display ends up showing, and that the caret is drawn and taken away
 * correctly. The tests make small probe windows or load cursors by name, and then compare what the
 * headless display reports with what the program's own calls answer. Where the class cursor
 * matters, the mouse has to be moved and the messages pumped first, because the shape is chosen in
 * answer to WM_SETCURSOR. A direct SetCursor shows at once and needs no pumping.
 */
#include <cerrno>

#include "platform/classes/Resources.h"
#include "tests/platform/win/PaintTestSupport.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {
class CursorsTest : public TWindowingTest {};

// The static local makes the registration run on the first call only, since registering the same
// class name again would fail. The result is dropped, so a failed registration shows up in the
// tests that use the class.
const char16_t* HandClass()
{
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = u"OrvoHandCursor";
        wc.hCursor = LoadCursor(0, IDC_HAND);
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    return u"OrvoHandCursor";
}

} // namespace

TEST_F(CursorsTest, TheDefaultProcedureShowsTheClassCursorOverTheClientArea)
{
    // WS_BORDER gives the window a thin frame, so the point 20,20 lies in the client area while
    // 0,20 lies on the frame.
    TProbe link(WS_POPUP | WS_VISIBLE | WS_BORDER, WinRect(0, 0, 50, 50), 0, TProbe::NoFill, 0, HandClass());
    Headless().MoveMouse(POINT{20, 20});
    PumpPending();
    EXPECT_EQ(Headless().Cursor(), IDC_HAND);
    EXPECT_EQ(CursorShape(GetCursor()), IDC_HAND);
    Headless().MoveMouse(POINT{0, 20});
    PumpPending();
    EXPECT_EQ(Headless().Cursor(), IDC_ARROW) << "the frame shows the arrow";

    // A parent that answers WM_SETCURSOR decides for its children.
    TProbe child(WS_CHILD | WS_VISIBLE, WinRect(30, 30, 40, 40), link.Handle, TProbe::NoFill, 0, HandClass());
    // DefWindowProc in the child passes WM_SETCURSOR to the parent before using its own class
    // cursor. The nonzero Result ends the search there, so the child's hand is not set over the
    // parent's choice.
    link.Handler = [](TMessage& m) {
        if (m.Msg != WM_SETCURSOR)
            return false;
        SetCursor(LoadCursor(0, IDC_SIZEALL));
        m.Result = 1;
        return true;
    };
    Headless().MoveMouse(POINT{35, 35});
    PumpPending();
    EXPECT_EQ(Headless().Cursor(), IDC_SIZEALL);

    // ShowCursor keeps a count and answers its new value; the cursor shows while the count is not
    // negative. Hiding leaves the chosen shape alone, so counting back from -1 to 0 brings
    // IDC_SIZEALL back without another SetCursor.
    EXPECT_EQ(ShowCursor(0), -1);
    EXPECT_EQ(Headless().Cursor(), 0u) << "hidden";
    EXPECT_EQ(ShowCursor(1), 0);
    EXPECT_EQ(Headless().Cursor(), IDC_SIZEALL);
}

TEST_F(CursorsTest, SystemCursorsAreSharedHandles)
{
    const UINT_PTR named[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_SIZEWE, IDC_SIZENS, IDC_SIZENWSE,
                              IDC_SIZENESW, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING};
    for (UINT_PTR id : named) {
        const HCURSOR cursor = LoadCursor(0, id);
        ASSERT_NE(cursor, 0u) << id;
        EXPECT_EQ(LoadCursor(0, id), cursor);
        EXPECT_EQ(CursorShape(cursor), id);
    }
    // An id that names no system cursor answers 0 and does not fall back to the arrow.
    EXPECT_EQ(LoadCursor(0, 12345), 0u);
    EXPECT_EQ(LoadCursor(1, IDC_ARROW), 0u) << "no cursors of modules";
    // Destroying a shared cursor must leave it usable, since other holders have the same handle.
    DestroyCursor(LoadCursor(0, IDC_ARROW));
    EXPECT_EQ(CursorShape(LoadCursor(0, IDC_ARROW)), IDC_ARROW);
}

// The program's blank cursor file is the shape of no cursor.
TEST_F(CursorsTest, ABlankCursorResourceShowsNoCursor)
{
    const HCURSOR none = LoadCursor(HInstance, u"NOCURSOR");
    // The blank cursor has a handle of its own, so a caller can tell it from the 0 of a failed
    // load, although both show nothing.
    ASSERT_NE(none, 0u);
    EXPECT_EQ(LoadCursor(HInstance, u"nocursor"), none) << "one shared handle, names ignore case";
    EXPECT_EQ(CursorShape(none), NoCursorShape);
    // The hand is brought up first, so that the 0 after SetCursor(none) is a change and not the
    // state the display began in.
    TProbe window(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 50, 50), 0, TProbe::NoFill, 0, HandClass());
    Headless().MoveMouse(POINT{20, 20});
    PumpPending();
    ASSERT_EQ(Headless().Cursor(), IDC_HAND);
    const HCURSOR previous = SetCursor(none);
    EXPECT_EQ(Headless().Cursor(), 0u);
    SetCursor(previous);
    EXPECT_EQ(Headless().Cursor(), IDC_HAND);
    // Cleared first, so that ENOENT can only come from the load that follows.
    errno = 0;
    EXPECT_EQ(LoadCursor(HInstance, u"NOSUCHCURSOR"), 0u);
    EXPECT_EQ(errno, ENOENT);
}

// Pixels premultiplied 0xAARRGGBB, rows top-down (tests/data/win-resources).
TEST_F(CursorsTest, CursorResourcesShowTheirPictureAndHotspot)
{
    // Pixels holds Width times Height entries, 5 * 2 = 10 for MONO. Premultiplying scales each
    // colour by its alpha: full blue at alpha 0x80 becomes 0x80000080, and green at alpha 0
    // becomes plain 0.
    const struct {
        const char16_t* Name;
        int Width, Height;
        POINT Hotspot;
        std::vector<uint32_t> Pixels;
    } cases[] = {
        // Kept, white, black, inverted (shown black), white; two rows.
        {u"MONO", 5, 2, {2, 1}, {0, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF,
                                 0, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}},
        // Opaque red, half blue, transparent green, white.
        {u"COLOR", 2, 2, {1, 1}, {0xFFFF0000, 0x80000080, 0, 0xFFFFFFFF}},
        // Without alpha the AND mask decides.
        {u"NOALPHA", 2, 1, {0, 0}, {0xFF112233, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        const HCURSOR cursor = LoadCursor(HInstance, c.Name);
        ASSERT_NE(cursor, 0u);
        EXPECT_EQ(LoadCursor(HInstance, c.Name), cursor) << "shared";
        // Shapes made from resources are numbered from FirstOwnCursorShape upwards.
        EXPECT_GE(CursorShape(cursor), FirstOwnCursorShape);
        SetCursor(cursor);
        EXPECT_EQ(Headless().Cursor(), CursorShape(cursor));
        const auto picture = Headless().CursorPicture();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Width, c.Width);
        EXPECT_EQ(picture->Height, c.Height);
        EXPECT_EQ(picture->Hotspot, c.Hotspot);
        EXPECT_EQ(picture->Pixels, c.Pixels);
    }
    // The lower-case name finds COLOR again, and its shape must differ from MONO's though both
    // came through the same loader.
    const HCURSOR color = LoadCursor(HInstance, u"color");
    EXPECT_NE(CursorShape(color), CursorShape(LoadCursor(HInstance, u"MONO"))) << "a shape each";
    SetCursor(color);
    EXPECT_EQ(ShowCursor(0), -1);
    EXPECT_EQ(Headless().Cursor(), 0u);
    EXPECT_FALSE(Headless().CursorPicture()) << "hidden";
    EXPECT_EQ(ShowCursor(1), 0);
    ASSERT_TRUE(Headless().CursorPicture());
    EXPECT_EQ(Headless().CursorPicture()->Hotspot, (POINT{1, 1}));
    SetCursor(LoadCursor(0, IDC_ARROW));
    EXPECT_FALSE(Headless().CursorPicture()) << "a system shape has none";

    // The program's own: the remove cursor, its arrow's tip the hotspot.
    const HCURSOR remove = LoadCursor(HInstance, u"CR_REMOVE");
    ASSERT_NE(remove, 0u);
    // Destroyed before it is set, so the picture read below proves that the handle outlived the
    // call.
    DestroyCursor(remove);
    SetCursor(remove);
    const auto picture = Headless().CursorPicture();
    ASSERT_TRUE(picture) << "shared: DestroyCursor left it";
    EXPECT_EQ(picture->Width, 32);
    EXPECT_EQ(picture->Hotspot, (POINT{0, 0}));
    EXPECT_EQ(picture->Pixels[0], 0xFFFFFFFFu) << "the tip's white edge";
    SetCursor(0);
}

// Callers keep the cursor they had: refused files leave no handle behind.
TEST_F(CursorsTest, BytesThatAreNoCursorPictureAreRefused)
{
    const struct {
        const char16_t* Name;
        int Error;
    } cases[] = {
        {u"GARBAGE", EINVAL},   {u"TRUNCATED", EINVAL},  {u"HOTSPOTOUTSIDE", EINVAL},
        {u"ICONFILE", EINVAL},  {u"FOURBITS", ENOTSUP}, {u"PNGPICTURE", ENOTSUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        // Cleared on each pass, or the error of the row before could satisfy this one.
        errno = 0;
        EXPECT_EQ(LoadCursor(HInstance, c.Name), 0u);
        EXPECT_EQ(errno, c.Error);
    }
}

TEST_F(CursorsTest, TheCaretInvertsItsRectangleAndSurvivesPainting)
{
    // The window is exactly as large as the map below, 6 by 3, and white, so an inverted pixel
    // reads as black.
    TProbe edit(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 6, 3), 0, White);
    PumpPending();
    ASSERT_TRUE(CreateCaret(edit.Handle, 0, 2, 2));
    SetCaretPos(1, 1);
    const auto map = [] { return ScreenMap(WinRect(0, 0, 6, 3), {{White, '.'}, {Black, '#'}}); };
    EXPECT_EQ(map(), "......\n......\n......\n") << "starts hidden";
    ShowCaret(edit.Handle);
    EXPECT_EQ(map(), "......\n.##...\n.##...\n");

    // The last argument asks for the background to be erased as well. Had the caret stayed in
    // place while the white was painted over it, the next inversion would draw it where it should
    // remove it.
    InvalidateRect(edit.Handle, nullptr, 1);
    PumpPending();
    EXPECT_EQ(map(), "......\n.##...\n.##...\n") << "painting took it away and put it back";

    SetCaretPos(3, 0);
    POINT p;
    GetCaretPos(&p);
    EXPECT_EQ(p, (POINT{3, 0}));
    EXPECT_EQ(map(), "...##.\n...##.\n......\n");
    // Hiding adds up: after two calls it takes two ShowCaret calls before the rectangle is
    // inverted again.
    HideCaret(edit.Handle);
    HideCaret(edit.Handle);
    ShowCaret(edit.Handle);
    EXPECT_EQ(map(), "......\n......\n......\n") << "hidden twice, shown once";
    ShowCaret(edit.Handle);
    EXPECT_EQ(map(), "...##.\n...##.\n......\n");
    DestroyWindow(edit.Handle);
    EXPECT_FALSE(GetCaretPos(&p)) << "the caret went with its window";
}
