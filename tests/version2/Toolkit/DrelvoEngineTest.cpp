/*
 * Tests how themes draw, load and reach the controls that use them. Drawing goes to memory
 * surfaces: without a picture the plain look is checked by pixel colour, and with the built-in
 * theme the result is compared byte for byte with the frame drawn straight from its element.
 * Loading is tested with hand-built streams whose counts disagree with their contents. A source
 * gives its control its own theme or else the shared editor theme, and tells the control when that
 * changes. The maker set by SetEditorThemeClass is shared state, so a test that sets it affects
 * what such sources return afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/classes/Resources.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringUtils.h"
#include "tests/support/TestSurface.h"
#include "tools/drelvo-theme/DrelvoTheme.h"
#include "version2/Toolkit/DrelvoEngine.h"

namespace v2 {
namespace {

// 0xBBGGRR as the surface's 0x00RRGGBB.
Cardinal Rgb(TColor AColor)
{
    // Swaps red and blue: 0xE0DFE3 becomes 0xE3DFE0.
    return Cardinal((AColor & 0xFF) << 16 | (AColor & 0xFF00) | ((AColor >> 16) & 0xFF));
}

// Drops the top byte, so that pixels compare by colour alone.
Cardinal At(const TTestSurface& s, Integer x, Integer y) { return s.At(x, y) & 0xFFFFFF; }

class V2DrelvoEngineTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&DrelvoEngineUnit}); }
    void TearDown() override { StopUnits(); }
};

// A control that hears of theme changes.
class TListeningControl : public TComponent, public virtual IDrelvoSkinDataListener {
public:
    // No owner, since the tests keep it on the stack and an owner would try to free it.
    TListeningControl() : TComponent(nullptr) {}
    void SkinChanged() override { ++Changes; }
    Integer Changes = 0;
};

void LoadBuiltIn(TDrelvoTheme* ATheme)
{
    TResourceStream stream(HInstance, u"DRELVO", u"DATA");
    ATheme->LoadFromStream(&stream);
}

TEST_F(V2DrelvoEngineTest, ButtonsArePlainUntilTheBuiltInThemeIsLoaded)
{
    TDrelvoTheme* theme = New<TDrelvoTheme>(nullptr);
    TTestSurface s(40, 30);
    TCanvas canvas;
    canvas.SetHandle(s.DC);
    theme->DrawButton(&canvas, {0, 0, 40, 30}, mbsNormal);
    // The plain button has a light edge at the top left and a dark one at the bottom right;
    // pressing exchanges them, which makes it look sunk.
    EXPECT_EQ(At(s, 0, 0), Rgb(0xFFFFFF));
    EXPECT_EQ(At(s, 39, 29), Rgb(0x808080));
    EXPECT_EQ(At(s, 20, 15), Rgb(0xE0DFE3));
    theme->DrawButton(&canvas, {0, 0, 40, 30}, mbsPressed);
    EXPECT_EQ(At(s, 0, 0), Rgb(0x808080)) << "pressed swaps the edges";

    LoadBuiltIn(theme);
    TDrelvoThemeElement* button = theme->GetElement(0);
    ASSERT_EQ(button->Width(), 84);
    ASSERT_EQ(button->Height(), 20);
    EXPECT_EQ(button->FrameCount(), 4);
    EXPECT_EQ(button->Margins, (TRect{4, 4, 4, 4}));
    TTestSurface frame(40, 30);
    Cardinal lastCentre = 0;
    // The state number is also the frame number, so DrawButton must match DrawFrame for each. Both
    // surfaces are cleared first to give them the same background. The centre is compared with
    // that of the state before it, so neighbouring states must differ.
    for (Integer state = mbsNormal; state <= mbsDisabled; ++state) {
        s.Fill(0);
        frame.Fill(0);
        theme->DrawButton(&canvas, {0, 0, 40, 30}, TMyButtonState(state));
        button->DrawFrame(frame.DC, {0, 0, 40, 30}, state);
        EXPECT_EQ(std::memcmp(s.Bits, frame.Bits, 40 * 30 * 4), 0) << "frame " << state;
        EXPECT_NE(At(s, 20, 15), lastCentre) << "each state has its own frame";
        lastCentre = At(s, 20, 15);
    }
    // The built-in theme brings no picture for these elements.
    for (Integer empty : {6, 16, 17, 18})
        EXPECT_TRUE(theme->GetElement(empty)->Empty()) << empty;
    Free(theme);
}

TEST_F(V2DrelvoEngineTest, CheckMarksArePlainFrameControlsUntilTheThemeHasThem)
{
    TDrelvoTheme* theme = New<TDrelvoTheme>(nullptr);
    TTestSurface s(13, 13);
    TCanvas canvas;
    canvas.SetHandle(s.DC);
    // Refills the surface, draws one mark and returns its middle pixel, (6, 6) of 13 x 13. The
    // fill is a colour none of the expected ones match, so a mark that was not drawn fails. The
    // loops below call it for the drawing left in s and ignore the result.
    auto centre = [&](Integer kind, bool checked, TMyButtonState state) {
        s.Fill(0x123456);
        theme->DrawCheck(&canvas, {0, 0, 13, 13}, kind, checked, state);
        return At(s, 6, 6);
    };
    EXPECT_EQ(centre(0, false, mbsNormal), Rgb(ColorToRGB(clWindow))) << "an empty box";
    EXPECT_EQ(centre(0, true, mbsNormal), Rgb(ColorToRGB(clWindowText))) << "the tick";
    EXPECT_EQ(centre(1, true, mbsNormal), Rgb(ColorToRGB(clWindowText))) << "the dot";
    EXPECT_EQ(centre(1, false, mbsPressed), Rgb(ColorToRGB(clBtnFace))) << "pushed";

    LoadBuiltIn(theme);
    TTestSurface frame(13, 13);
    for (Integer kind : {0, 1})
        for (bool checked : {false, true})
            for (TMyButtonState state : {mbsNormal, mbsHot, mbsPressed, mbsDisabled}) {
                centre(kind, checked, state);
                frame.Fill(0x123456);
                // Boxes are element 1 and radio marks element 2. The frames for the unchecked
                // states come first and the checked ones four later, so a checked radio mark uses
                // frame state + 4 of element 2.
                theme->GetElement(1 + kind)->DrawFrame(frame.DC, {0, 0, 13, 13}, state + (checked ? 4 : 0));
                EXPECT_EQ(std::memcmp(s.Bits, frame.Bits, 13 * 13 * 4), 0) << kind << checked << state;
            }
    Free(theme);
}

// cmake --build <dir> --target drelvo_theme_resources rewrites the files.
TEST_F(V2DrelvoEngineTest, TheCommittedThemeIsWhatTheGeneratorMakes)
{
    for (const TDrelvoThemeFile& file : DrelvoThemeFiles()) {
        // The folder gives the resource type in capitals and the file name without extension the
        // resource name: "data/abc.bin" has its slash at 4 and its dot at 8, giving type DATA and
        // name abc.
        const size_t slash = file.Path.find(u'/'), dot = file.Path.rfind(u'.');
        const UnicodeString type = UpperCase(file.Path.substr(0, slash));
        const UnicodeString name = file.Path.substr(slash + 1, dot - slash - 1);
        const auto committed = FindResourceData(HInstance, name, type);
        ASSERT_TRUE(committed.has_value()) << StringToUtf8(file.Path);
        // Equal sizes are asserted first, as the comparison below reads that many bytes from both.
        ASSERT_EQ(committed->size(), file.Bytes.size()) << StringToUtf8(file.Path);
        EXPECT_EQ(std::memcmp(committed->data(), file.Bytes.data(), file.Bytes.size()), 0) << StringToUtf8(file.Path);
    }
}

// An element chunk of 0 x 0 and its four text colours.
std::string EmptyElement()
{
    // The explicit lengths matter, because a string built from a plain literal would stop at its
    // first zero byte. The chunk comes to 5 + 4 + 3 + 28 + 16 = 56 bytes, the last 16 being the
    // four colours.
    std::string s = std::string("bmp32") + std::string("\x00\x00\x80\x3F", 4) + std::string(3, '\0');
    s.append(28, '\0');
    s.append(16, '\0');
    return s;
}

std::string U32(Cardinal v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The stream belongs to the caller, who can check afterwards how far the theme has read. It must
// be empty at the start, since the bytes are written at its position and reading begins at 0.
void Load(TDrelvoTheme* ATheme, const std::string& ABytes, TMemoryStream& AStream)
{
    AStream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    AStream.SetPosition(0);
    ATheme->LoadFromStream(&AStream);
}

TEST_F(V2DrelvoEngineTest, TheStreamReadsAtMost19ElementsAnd21Colours)
{
    // The counts stated in the stream are given apart from what is really written, so that a test
    // can make them disagree. Colour i is 0x010101 times i, so each value read tells its index.
    auto stream = [](Cardinal elements, Integer written, Cardinal colors, Integer colorsWritten) {
        std::string s = U32(elements);
        for (Integer i = 0; i < written; ++i)
            s += EmptyElement();
        s += U32(colors);
        for (Integer i = 0; i < colorsWritten; ++i)
            s += U32(Cardinal(0x010101 * i));
        return s;
    };
    TDrelvoTheme* theme = New<TDrelvoTheme>(nullptr);
    {
        // 30 colours: 21 read, the rest left in the stream.
        TMemoryStream s;
        Load(theme, stream(19, 19, 30, 30), s);
        // Index 20 is the last of the 21 colours, and 20 is 0x14. The nine colours left over take
        // 36 bytes.
        EXPECT_EQ(theme->GetColor(20), TColor(0x141414));
        EXPECT_EQ(s.Position(), s.Size() - 9 * 4);
    }
    {
        // A count of 0 reads 19 elements.
        TMemoryStream s;
        Load(theme, stream(0, 19, 21, 21), s);
        EXPECT_EQ(s.Position(), s.Size());
    }
    {
        // 25 elements: the colour count comes from the 20th element's start
        // ("bmp3"), so the colours are the element's bytes.
        TMemoryStream s;
        Load(theme, stream(25, 25, 21, 21), s);
        // After "bmp3" is taken as the count, the next four bytes are the "2" and the three that
        // follow it, 32 00 00 80, which read as a little-endian number give this value.
        EXPECT_EQ(Cardinal(theme->GetColor(0)), 0x80000032u);
    }
    {
        // Ending early raises, keeping the elements read.
        TDrelvoTheme* source = New<TDrelvoTheme>(nullptr);
        LoadBuiltIn(source);
        TMemoryStream full;
        source->SaveToStream(&full);
        std::string bytes(static_cast<const char*>(full.Memory()), size_t(full.Size()));
        // Ten bytes are two and a half colours, so the stream ends within the colours, after the
        // elements have been read.
        bytes.resize(bytes.size() - 10);
        TMemoryStream s;
        EXPECT_THROW(Load(theme, bytes, s), EReadError);
        // The loads before this one left the theme with elements of 0 x 0, so the width can only
        // come from the shortened stream.
        EXPECT_EQ(theme->GetElement(0)->Width(), 84);
        Free(source);
    }
    Free(theme);
}

TEST_F(V2DrelvoEngineTest, TextColoursFallBackToNormalThenToThePlainTheme)
{
    TDrelvoTheme* theme = New<TDrelvoTheme>(nullptr);
    // A reference into the element, so the assignments below change the theme directly.
    auto& colors = theme->GetElement(0)->TextColors;
    // With no colour set the answer depends on the state: window text for hot, grey text for
    // disabled. Once the normal colour is set, hot and pressed take it, and a colour set for hot
    // changes hot alone.
    EXPECT_EQ(theme->GetTextColor(0, mbsHot), clWindowText);
    EXPECT_EQ(theme->GetTextColor(0, mbsDisabled), clGrayText);
    colors[mbsNormal] = 0x112233;
    EXPECT_EQ(theme->GetTextColor(0, mbsHot), 0x112233);
    colors[mbsHot] = 0x445566;
    EXPECT_EQ(theme->GetTextColor(0, mbsHot), 0x445566);
    EXPECT_EQ(theme->GetTextColor(0, mbsPressed), 0x112233);
    Free(theme);
}

TEST_F(V2DrelvoEngineTest, ASourceFallsBackToTheEditorThemeWhenItsThemeIsFreed)
{
    TListeningControl control;
    TDrelvoSource source(&control);
    EXPECT_EQ(source.GetTheme(), EditorTheme());
    TDrelvoCustomTheme* own = New<TDrelvoTheme>(nullptr);
    source.SetSkinTheme(own);
    EXPECT_EQ(source.GetTheme(), own);
    // Taken after the theme was set, so the change that setting it may cause is not counted as the
    // one from freeing it.
    const Integer changes = control.Changes;
    Free(own);
    // The source has to let go of a theme that is freed elsewhere, or its next GetTheme would
    // return a dangling pointer.
    EXPECT_EQ(source.SkinTheme(), nullptr);
    EXPECT_EQ(source.GetTheme(), EditorTheme());
    EXPECT_GT(control.Changes, changes) << "the control repaints";

    // A new editor theme class reaches every source.
    SetEditorThemeClass([]() -> TDrelvoCustomTheme* { return New<TDrelvoTheme>(nullptr); });
    EXPECT_NE(dynamic_cast<TDrelvoTheme*>(source.GetTheme()), nullptr);
}

// Asks its source for the theme whenever the skin changes, as painting does.
class TThemeAskingControl : public TComponent, public virtual IDrelvoSkinDataListener {
public:
    TThemeAskingControl() : TComponent(nullptr) {}
    void SkinChanged() override { Seen.push_back(Source->GetTheme()); }
    // SkinChanged goes through this pointer, so it has to be set before the skin changes.
    TDrelvoSource* Source = nullptr;
    std::vector<TDrelvoCustomTheme*> Seen;
};

TEST_F(V2DrelvoEngineTest, AControlAskingForTheThemeWhileItIsMadeGetsItOnceInPlace)
{
    TThemeAskingControl control;
    TDrelvoSource source(&control);
    control.Source = &source;
    // Loading the built-in theme repaints every source while the theme is made.
    SetEditorThemeClass([]() -> TDrelvoCustomTheme* {
        auto* theme = New<TDrelvoTheme>(nullptr);
        LoadBuiltIn(theme);
        return theme;
    });
    // This first request runs the maker, whose load changes the skin while the theme does not yet
    // stand as the editor theme.
    TDrelvoCustomTheme* theme = source.GetTheme();
    ASSERT_NE(dynamic_cast<TDrelvoTheme*>(theme), nullptr);
    // Exactly one entry, equal to the theme returned: the control was told once, with the finished
    // theme in place. A null, a second entry or another pointer would mean that it asked while the
    // theme was being made.
    EXPECT_EQ(control.Seen, std::vector<TDrelvoCustomTheme*>{theme});
    // The maker outlives the test otherwise, as it is not tied to the source or the control.
    SetEditorThemeClass(nullptr);
}

TEST_F(V2DrelvoEngineTest, DrawElementShowsOnlyTheBordersAskedFor)
{
    const TColor edge = 0x0000FF, centre = 0x00FF00;
    TDrelvoThemeElement element;
    element.SetSize(10, 10);
    for (Integer y = 0; y < 10; ++y)
        for (Integer x = 0; x < 10; ++x) {
            const bool border = x < 2 || y < 2 || x >= 8 || y >= 8;
            // Pixels are stored as blue, green, red and alpha while TColor has red in its low
            // byte, so the red edge 0x0000FF becomes 0, 0, 255, 255.
            element.Pixels()[y * 10 + x] = {Byte(border ? edge >> 16 : centre >> 16), Byte((border ? edge : centre) >> 8),
                                            Byte(border ? edge : centre), 255};
        }
    // The margins match the two pixels painted as border above, so the parts cut from the picture
    // are purely red or purely green.
    element.Margins = {2, 2, 2, 2};
    element.StretchMode = 1;
    TTestSurface s(40, 40);
    s.Fill(0xFFFFFF);
    TCanvas canvas;
    canvas.SetHandle(s.DC);
    // Right and bottom are exclusive: of 10 to 30, pixel 29 is the last inside and 30 the first
    // outside. On the sides not asked for, the centre has to reach the edge.
    ASSERT_TRUE(DrawElement(&element, &canvas, {10, 10, 30, 30}, 0, TMyBorders{mLeft, mTop}));
    EXPECT_EQ(At(s, 10, 20), Rgb(edge)) << "left edge";
    EXPECT_EQ(At(s, 20, 10), Rgb(edge)) << "top edge";
    EXPECT_EQ(At(s, 29, 20), Rgb(centre)) << "no right edge";
    EXPECT_EQ(At(s, 20, 29), Rgb(centre)) << "no bottom edge";
    EXPECT_EQ(At(s, 30, 20), 0xFFFFFFu) << "nothing outside";
    EXPECT_EQ(At(s, 20, 30), 0xFFFFFFu);

    TDrelvoThemeElement empty;
    // An element without a picture reports false, which tells the caller that nothing was drawn.
    EXPECT_FALSE(DrawElement(&empty, &canvas, {0, 0, 5, 5}, 0, TMyBorders{}));
}

} // namespace
} // namespace v2
