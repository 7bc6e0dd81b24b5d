/*
 * Checks where a style gets its values: from itself if set, else along the chain of style sources,
 * and at the end from the default source. The tests build short chains, set or clear one value and
 * look at what shows through, whether it counts as stored and whether OnChanged fires. Others
 * compare the committed resources with their generator, stream a source out and back, draw menu
 * marks and read the screen's cursors. DefaultStyleSource() is shared by the tests, so a test that
 * alters a value there has to put it back. The units must be started before a style is used, which
 * the fixtures do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/rtl/Exceptions.h"
#include "platform/win/Cursors.h"
#include "tests/platform/gfx/GfxTestSupport.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/support/TestOwned.h"
#include "tools/v3-default-styles/V3DefaultStyles.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Styles.h"

using namespace v3;

namespace {

class V3StylesTest : public testing::Test {
protected:
    // Nothing here stops the units again, so they can still be running when a later fixture is set
    // up; V3StylesCursorsTest allows for that.
    void SetUp() override { StartUnits({&NUXClassesLinksUnit, &NUXGraphicsUnit, &NUXStylesUnit}); }
};

// A control's own style: its owner is no style source.
TOwned<TNUXStyleButton> ControlStyle(TComponent* AOwner)
{
    return TOwned<TNUXStyleButton>(New<TNUXStyleButton>(AOwner));
}

// Receives OnChanged and counts the calls. It is a TObject because TNotifyEvent ties a method to
// an object.
struct TChangeCounter : TObject {
    Integer Count = 0;
    void Changed(TObject*) { ++Count; }
};

std::string StreamBytes(TMemoryStream& AStream)
{
    // Takes the whole content from the start of the memory whatever the stream's position, so no
    // caller has to rewind first.
    return {static_cast<const char*>(AStream.Memory()), size_t(AStream.Size())};
}

} // namespace

TEST_F(V3StylesTest, TheCommittedResourcesAreWhatTheGeneratorWrites)
{
    // Pairs each committed file with the function that generates its bytes.
    const struct {
        const char* File;
        void (*Save)(TStream*);
    } cases[] = {{"rcdata/DRELVODEFAULT.bin", SaveV3DefaultStyles},
                 {"bitmap/NUXVALIDATEGLYPHS.bmp", SaveV3ValidateGlyphs},
                 {"bitmap/LISTVIEW_ARROWDOWN.bmp", SaveV3ListViewArrowDown},
                 {"bitmap/LISTVIEW_ARROWUP.bmp", SaveV3ListViewArrowUp}};
    for (const auto& c : cases) {
        // A file that cannot be opened reads as empty and so fails the comparison below instead of
        // being passed over.
        std::ifstream in(SourceFolder() + "/programs/ORVO3SE/" + c.File, std::ios::binary);
        const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TMemoryStream written;
        c.Save(&written);
        // Comparing inside EXPECT_TRUE keeps the binary content out of the failure message.
        EXPECT_TRUE(StreamBytes(written) == committed)
            << c.File << ": regenerate with: cmake --build <dir> --target v3_default_styles_resource";
    }
}

TEST_F(V3StylesTest, TheDefaultSourceHoldsTheResourcesValues)
{
    TNUXStyleSource* d = DefaultStyleSource();
    ASSERT_TRUE(d->IsDefaultStyleSource());
    EXPECT_EQ(d->Name(), u"NUXStyleSource1");
    EXPECT_EQ(d->StyleButton()->GetTextColor(3), clGray);
    EXPECT_EQ(d->StyleButton()->GetTextColor(1), clBlack);
    // When neither a style nor the default source sets a colour, the lookup ends in clDefault.
    EXPECT_EQ(d->StyleEditorButtonSpin()->GetColor(0), clDefault) << "not set anywhere";
    EXPECT_EQ(d->StyleCategory()->HeaderTextAlignment(), taCenter);
    EXPECT_EQ(d->StyleCategory()->HeaderTextFont()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(d->StyleCategory()->GetColor(3), clNone);
    EXPECT_EQ(d->StylePopup()->FontDisabled()->Color(), clGray);
    EXPECT_EQ(d->StyleTable()->GetRowColor(1), 16514043);
    EXPECT_EQ(d->StyleTreeList()->GetRowColorSelected(true), 10475007);
    EXPECT_EQ(d->StyleTree()->GetColor(1), 14869218);

    // Width and Height are those of the whole image, in which the frames are laid out in a strip.
    // The button's 315 rows hold 15 frames stacked vertically, so each frame is 21 high. A
    // resource with another frame count would shift the part drawn for each state.
    const struct {
        TNUXTexture* Texture;
        Integer Width, Height, Frames;
        TNUXSkinImageLayout Layout;
        TRect Margins, ContentOffsets;
        TNUXSkinImageStretch Stretch;
    } textures[] = {
        {d->StyleButton()->GetTexture(0), 20, 315, 15, mbslVertical, {4, 4, 4, 4}, {3, 3, 3, 3}, mbsStretch},
        {d->StyleCheckBox()->GetTexture(0), 13, 195, 15, mbslVertical, {}, {}, mbsStretch},
        {d->StyleEditorButton()->GetTexture(0), 19, 190, 10, mbslVertical, {0, 0, 2, 0}, {}, mbsStretch},
        {d->StyleEditorButtonSpin()->GetTexture(0), 15, 170, 10, mbslVertical, {}, {}, mbsStretch},
        {d->StylePopup()->GetTexture(0), 50, 40, 2, mbslVertical, {4, 4, 4, 4}, {}, mbsStretch},
        {d->StylePopup()->GetTexture(1), 25, 40, 2, mbslVertical, {4, 4, 4, 3}, {}, mbsStretch},
        {d->StylePopup()->GetTexture(2), 84, 5, 1, mbslHorizontal, {36, 0, 10, 0}, {}, mbsStretch},
        {d->StyleProgress()->GetTexture(0), 25, 54, 3, mbslVertical, {2, 6, 2, 2}, {}, mbsStretch},
        {d->StyleRadioBox()->GetTexture(0), 12, 120, 10, mbslVertical, {}, {}, mbsStretch},
        {d->StyleScrollBar()->GetTexture(0), 16, 16, 1, mbslHorizontal, {4, 4, 4, 4}, {}, mbsStretch},
        {d->StyleScrollBar()->GetTexture(2), 16, 256, 16, mbslVertical, {}, {}, mbsStretch},
        {d->StyleScrollBar()->GetTexture(1), 16, 128, 8, mbslVertical, {3, 3, 3, 3}, {}, mbsStretch},
        {d->StyleSlider()->GetTexture(0), 4, 8, 2, mbslVertical, {1, 1, 1, 1}, {}, mbsStretch},
        {d->StyleSlider()->GetTexture(1), 13, 52, 4, mbslVertical, {4, 4, 4, 4}, {}, mbsStretch},
        {d->StyleTabControl()->GetTexture(0), 25, 72, 4, mbslVertical, {4, 4, 4, 4}, {3, 3, 3, 3}, mbsStretch},
        {d->StyleTable()->GetTexture(0), 20, 40, 2, mbslVertical, {2, 2, 2, 2}, {}, mbsStretch},
        {d->StyleTreeList()->GetTexture(0), 20, 40, 2, mbslVertical, {2, 2, 2, 2}, {}, mbsStretch},
        {d->StyleTable()->GetTexture(1), 11, 60, 4, mbslVertical, {1, 1, 1, 1}, {}, mbsCenter},
        {d->StyleTreeList()->GetTexture(1), 11, 60, 4, mbslVertical, {1, 1, 1, 1}, {}, mbsCenter},
        {d->StyleTree()->GetTexture(0), 14, 14, 1, mbslHorizontal, {}, {}, mbsStretch},
        {d->StyleTree()->GetTexture(1), 10, 20, 2, mbslVertical, {}, {}, mbsStretch},
        {d->StyleTreeList()->GetTexture(2), 10, 20, 2, mbslVertical, {}, {}, mbsStretch},
        {d->StyleTreeList()->GetTexture(3), 10, 20, 2, mbslVertical, {}, {}, mbsStretch},
    };
    // Names the failing row of the table, as the textures themselves have no name to print.
    Integer index = 0;
    for (const auto& t : textures) {
        // Image() is the texture's own image; the default source must hold one for each row,
        // having no source above it to inherit from.
        TNUXSkinImage* image = t.Texture->Image();
        ASSERT_NE(image, nullptr) << index;
        EXPECT_EQ(image->Width(), t.Width) << index;
        EXPECT_EQ(image->Height(), t.Height) << index;
        EXPECT_EQ(image->FrameCount(), t.Frames) << index;
        EXPECT_EQ(image->Layout(), t.Layout) << index;
        EXPECT_EQ(image->Margins(), t.Margins) << index;
        EXPECT_EQ(image->ContentOffsets(), t.ContentOffsets) << index;
        EXPECT_EQ(image->StretchMode(), t.Stretch) << index;
        EXPECT_EQ(image->HitTestMaskMode(), htmMask) << index;
        ++index;
    }
}

TEST_F(V3StylesTest, AStyleInheritsUntilItSetsItsOwn)
{
    TComponent control(nullptr);
    // The owner is a plain component, so with no source set the style falls straight through to
    // the default source.
    auto style = ControlStyle(&control);
    TChangeCounter counter;
    Integer& changes = counter.Count;
    style->OnChanged = TNotifyEvent(&counter, &TChangeCounter::Changed);
    // GetStyleSource gives the source in effect, here the default one, while StyleSource() gives
    // the one that was set and is nullptr if there is none.
    EXPECT_EQ(style->GetStyleSource(), DefaultStyleSource());
    EXPECT_EQ(style->GetTextColor(3), clGray);
    EXPECT_FALSE(style->IsColorStored(3));
    // The inherited image is the very same object, not a copy.
    EXPECT_EQ(style->GetTexture(0)->GetActualImage(), DefaultStyleSource()->StyleButton()->GetTexture(0)->Image());

    style->SetColor(3, clRed);
    EXPECT_EQ(style->GetTextColor(3), clRed);
    EXPECT_TRUE(style->IsColorStored(3));
    EXPECT_EQ(changes, 1);
    style->SetColor(3, clRed);
    EXPECT_EQ(changes, 1) << "its own value again is no change";
    // Setting clDefault clears the style's own colour, and the inherited one shows again.
    style->SetColor(3, clDefault);
    EXPECT_FALSE(style->IsColorStored(3));
    EXPECT_EQ(style->GetTextColor(3), clGray);

    // A change in the default source shows at once.
    TNUXStyleButton* base = DefaultStyleSource()->StyleButton();
    base->SetColor(0, clPurple);
    EXPECT_EQ(style->GetTextColor(0), clPurple);
    // Puts the shared default source back to black, which ChainedSourcesAndAFreedSource expects to
    // find there.
    base->SetColor(0, clBlack);
}

TEST_F(V3StylesTest, FontsMarginsAndTexturesInherit)
{
    TOwned<TNUXStyleSource> source(New<TNUXStyleSource>(nullptr));
    TNUXStyleMenu* menu = source->StylePopup();
    EXPECT_EQ(menu->FontDisabled()->Color(), clGray) << "from the default source";
    // Reading an inherited value must not mark it as assigned, or the font would stop following
    // its source.
    EXPECT_TRUE(menu->FontDisabled()->AssignedValues() == TNUXFontAssignedValues{});

    // A copy of an inheriting font keeps inheriting.
    TNUXFont copy;
    copy.Assign(menu->FontDisabled());
    EXPECT_EQ(copy.Color(), clGray);
    EXPECT_FALSE(copy.AssignedValues().Contains(favColor));

    // The value it inherits, set, still counts as its own.
    EXPECT_EQ(menu->Borders()->GetValue(0), 2);
    menu->Borders()->SetValue(0, 2);
    EXPECT_TRUE(menu->Borders()->AssignedValues().Contains(mavLeft));

    // A texture of the default source keeps its image; nil gives an empty
    // own image instead of the inherited one.
    TNUXTexture* own = DefaultStyleSource()->StyleButton()->GetTexture(0);
    // There is nothing above the default source to fall back on, so the request is ignored.
    own->SetAssigned(false);
    EXPECT_TRUE(own->GetAssigned());
    TNUXTexture* texture = source->StyleButton()->GetTexture(0);
    EXPECT_FALSE(texture->GetAssigned());
    // Assigning nil is different from clearing: the texture now counts as assigned and hides the
    // inherited image with an empty one.
    texture->Assign(nullptr);
    ASSERT_TRUE(texture->GetAssigned());
    EXPECT_TRUE(texture->GetActualImage()->GetEmpty());
    // This is the way back to inheriting: the texture's own image is given up and the source's
    // image shows again.
    texture->SetAssigned(false);
    EXPECT_EQ(texture->GetActualImage(), own->Image());
}

// An inheriting side set to the value it keeps stored changes what the
// style shows, and the style says so.
TEST_F(V3StylesTest, AnInheritingMarginSetToItsStoredValueIsAChange)
{
    TOwned<TNUXStyleSource> upper(New<TNUXStyleSource>(nullptr)), lower(New<TNUXStyleSource>(nullptr));
    lower->SetStyleSource(upper.get());
    upper->StylePopup()->Borders()->SetValue(0, 5);
    TNUXStyleMenu* menu = lower->StylePopup();
    ASSERT_EQ(menu->Borders()->GetValue(0), 5) << "inherited; 2 stays stored underneath";
    TChangeCounter counter;
    menu->OnChanged = TNotifyEvent(&counter, &TChangeCounter::Changed);

    // The stored number is 2 before and after, but the side stops inheriting and what shows goes
    // from 5 to 2. A setter that compared only with the stored number would miss the change and
    // raise no event.
    menu->Borders()->SetValue(0, 2);
    EXPECT_EQ(menu->Borders()->GetValue(0), 2);
    EXPECT_EQ(counter.Count, 1);
    menu->Borders()->SetValue(0, 2);
    EXPECT_EQ(counter.Count, 1) << "the same again is no change";
}

TEST_F(V3StylesTest, ChainedSourcesAndAFreedSource)
{
    TComponent control(nullptr);
    // A bare pointer, since the test frees this source itself halfway through.
    TNUXStyleSource* upper = New<TNUXStyleSource>(nullptr);
    TOwned<TNUXStyleSource> lower(New<TNUXStyleSource>(nullptr));
    lower->SetStyleSource(upper);
    upper->StyleButton()->SetColor(0, clTeal);
    auto style = ControlStyle(&control);
    style->SetStyleSource(lower.get());
    // The colour comes through two steps: neither the style nor lower sets it, so it is read from
    // upper.
    EXPECT_EQ(style->GetTextColor(0), clTeal);
    // Freeing a source makes those that use it drop their reference; lower is then without a
    // source and black comes from the default one.
    Free(upper);
    EXPECT_EQ(lower->StyleSource(), nullptr);
    EXPECT_EQ(style->GetTextColor(0), clBlack);
    // release() hands the object over first, so that TOwned does not free it a second time.
    Free(lower.release());
    EXPECT_EQ(style->StyleSource(), nullptr) << "a freed source is let go";
}

// Sources that lead back to themselves are refused; a loop made through a
// style's own source ends after a capped walk instead of overflowing the
// stack.
TEST_F(V3StylesTest, AChainThatLeadsBackToItself)
{
    TOwned<TNUXStyleSource> a(New<TNUXStyleSource>(nullptr)), b(New<TNUXStyleSource>(nullptr));
    a->SetStyleSource(b.get());
    // a already leads to b, so this would close the circle. The refused call leaves the old value
    // in place, as the next line checks.
    EXPECT_THROW(b->SetStyleSource(a.get()), EInvalidOperation);
    EXPECT_EQ(b->StyleSource(), nullptr);
    EXPECT_THROW(a->SetStyleSource(a.get()), EInvalidOperation);
    EXPECT_EQ(a->StyleSource(), b.get());
    EXPECT_THROW(a->StyleButton()->SetStyleSource(a.get()), EInvalidOperation);
    // Refused as well: a's source is b, so b's button would end up inheriting from itself.
    EXPECT_THROW(b->StyleButton()->SetStyleSource(a.get()), EInvalidOperation);

    // b's button and table inherit from a's, whose source becomes b.
    a->SetStyleSource(nullptr);
    // Allowed at this point because a has no source yet.
    b->StyleButton()->SetStyleSource(a.get());
    b->StyleTable()->SetStyleSource(a.get());
    b->StylePopup()->SetStyleSource(a.get());
    // This closes a loop that is not refused: b itself has no source, but its button asks a, a's
    // button asks b, and that leads back to b's button.
    a->SetStyleSource(b.get());
    // Each kind of value has its own end for a walk that finds nothing: clDefault for a colour, no
    // image for a texture, the plain font's name for a font and the stored number for a margin.
    EXPECT_EQ(b->StyleButton()->GetColor(0), clDefault);
    EXPECT_EQ(b->StyleButton()->GetTexture(0)->GetActualImage(), nullptr);
    // Drawing has to cope with the missing image.
    EXPECT_NO_THROW(b->StyleButton()->Draw(0, {0, 0, 10, 10}, 0));
    EXPECT_EQ(b->StyleTable()->HeaderFont()->Name(), TFont().Name());
    EXPECT_EQ(b->StylePopup()->Borders()->GetValue(2), 2);
    // Takes the loop apart before the two sources are destroyed.
    b->StylePopup()->SetStyleSource(nullptr);
    b->StyleButton()->SetStyleSource(nullptr);
    b->StyleTable()->SetStyleSource(nullptr);
    a->SetStyleSource(nullptr);
}

TEST_F(V3StylesTest, AStoredSourceReadsBack)
{
    TOwned<TNUXStyleSource> source(New<TNUXStyleSource>(nullptr));
    source->SetName(u"Mine");
    // One value of each kind is set, a colour, a font height and a texture, so that each has to
    // survive the stream.
    source->StyleLabel()->SetColor(4, clNavy);
    source->StyleTabControl()->HeaderFont()->SetHeight(-15);
    source->StyleSlider()->GetTexture(1)->Assign(DefaultStyleSource()->StyleSlider()->GetTexture(1));
    TMemoryStream stream;
    source->SaveToStream(&stream);

    // Loading starts at the stream's position, which saving has left at the end.
    stream.SetPosition(0);
    TOwned<TNUXStyleSource> loaded(New<TNUXStyleSource>(nullptr));
    loaded->LoadFromStream(&stream);
    EXPECT_EQ(loaded->StyleLabel()->GetColor(4), clNavy);
    EXPECT_EQ(loaded->StyleLabel()->GetColor(5), clGray) << "what the stream omits is inherited";
    EXPECT_FALSE(loaded->StyleLabel()->IsColorStored(5));
    EXPECT_EQ(loaded->StyleTabControl()->HeaderFont()->Height(), -15);
    ASSERT_TRUE(loaded->StyleSlider()->GetTexture(1)->GetAssigned());
    // The copied slider texture comes back with the 4 frames it has in the default source.
    EXPECT_EQ(loaded->StyleSlider()->GetTexture(1)->FrameCount(), 4);
    EXPECT_FALSE(loaded->StyleSlider()->GetTexture(0)->GetAssigned());
    TMemoryStream again;
    loaded->SaveToStream(&again);
    // Saving the loaded source gives the same bytes, so loading neither lost a value nor turned an
    // inherited one into a stored one.
    EXPECT_TRUE(StreamBytes(again) == StreamBytes(stream));

    // Bad data is refused with an error.
    std::string bad = StreamBytes(stream);
    // Half of the data ends before the source is complete, and loading must throw instead of
    // accepting what was read so far.
    bad.resize(bad.size() / 2);
    TMemoryStream cut;
    cut.WriteBuffer(bad.data(), Int64(bad.size()));
    cut.SetPosition(0);
    TOwned<TNUXStyleSource> broken(New<TNUXStyleSource>(nullptr));
    EXPECT_THROW(broken->LoadFromStream(&cut), Exception);
}

// The default gutter has only its two background frames, so the menu's check
// and radio marks are drawn as glyphs in the font's colour, inside the 14 x 14
// box centred on the gutter.
TEST_F(V3StylesTest, MenuMarksWithoutTheirFramesAreDrawnGlyphs)
{
    TNUXStyleMenu* menu = DefaultStyleSource()->StylePopup();
    // With more frames in the gutter texture the marks could come from it, and the drawn glyphs
    // would go untested.
    ASSERT_EQ(menu->GetTexture(1)->FrameCount(), 2);
    ASSERT_EQ(menu->GutterWidth(), 25);
    for (bool radio : {false, true}) {
        // Each mark gets a fresh surface, on which a pixel that is not zero counts as drawn.
        TTestSurface surface(60, 24);
        TCanvas canvas;
        canvas.SetHandle(surface.DC);
        menu->DrawCheckMark(&canvas, {0, 0, 60, 24}, radio, 0);
        // Takes the surface's DC off the canvas before the pixels are read.
        canvas.SetHandle(0);
        // The gutter is 25 wide and the row 24 high; (25 - 14) / 2 and (24 - 14) / 2 both give 5,
        // so the box runs from 5 to 19.
        const TRect box{5, 5, 19, 19};
        Integer inked = 0;
        uint32_t strongest = 0;
        for (Integer y = 0; y < 24; ++y)
            for (Integer x = 0; x < 60; ++x)
                if (const uint32_t p = surface.At(x, y)) {
                    EXPECT_TRUE(x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom) << x << "," << y;
                    // The low 24 bits are the colour and the top byte is the alpha, so smoothed
                    // edges may be faint but must still be black.
                    EXPECT_EQ(p & 0xFFFFFF, 0u) << "black, the font's colour";
                    strongest = std::max(strongest, p >> 24);
                    ++inked;
                }
        // More than 20 pixels must be drawn and the strongest must reach an alpha of 0xC0, about
        // three quarters, so neither a few dots nor a faint smear passes as a mark.
        EXPECT_GT(inked, 20) << radio;
        EXPECT_GE(strongest, 0xC0u) << radio;
    }
}

namespace {

class V3StylesCursorsTest : public TFormsTest {
protected:
    void SetUp() override
    {
        // The default source is made anew: an earlier test may have started
        // the styles without the forms, which TFormsTest alone would keep.
        if (IsUnitStarted(&NUXStylesUnit))
            StopUnits();
        TFormsTest::SetUp();
        StartUnits({&NUXClassesLinksUnit, &NUXGraphicsUnit, &NUXStylesUnit});
    }
};

} // namespace

TEST_F(V3StylesCursorsTest, TheDefaultSourceGivesTheScreenTheSystemCursors)
{
    // The result tells whether the default source exists. This has to come before the first
    // DefaultStyleSource() call, which creates it.
    EXPECT_FALSE(DefaultStyleSourceRemoveListener(nullptr)) << "not made yet, and not made by asking";
    // Read before the default source is made, to compare with afterwards.
    const HCURSOR drag = Screen->Cursors(-12);
    DefaultStyleSource();
    EXPECT_TRUE(DefaultStyleSourceRemoveListener(nullptr));
    // Pairs the screen's cursor index with the system cursor expected there; -18 and -13 share one
    // shape.
    const struct {
        Integer Index;
        UINT_PTR Id;
    } cursors[] = {{-18, IDC_NO},      {-19, IDC_APPSTARTING}, {-21, IDC_HAND},    {-11, IDC_WAIT},
                   {-22, IDC_SIZEALL}, {-6, IDC_SIZENESW},     {-7, IDC_SIZENS},   {-8, IDC_SIZENWSE},
                   {-9, IDC_SIZEWE},   {-13, IDC_NO}};
    for (const auto& c : cursors)
        EXPECT_EQ(CursorShape(Screen->Cursors(c.Index)), c.Id) << c.Index;
    EXPECT_EQ(Screen->Cursors(-12), drag) << "crDrag stays";
}
