// The editor's dialogs run modally and driven through their controls: the
// font and colour editor, the skin colours and embedded fonts, the skin
// mode, information, all-in-one settings and about boxes.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/Files.h"
#include "platform/os/Modules.h"
#include "platform/gfx/Paint.h"

#include "tests/support/DialogScript.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"
#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "tests/version2/Toolkit/LangCompletenessSupport.h"
#include "version2/SkinEditor/ORVOSEElementsDisplays.h"
#include "version2/SkinEditor/ORVOSEElementsText.h"
#include "version2/SkinEditor/ORVOSEFontEditor.h"
#include "version2/SkinEditor/ORVOSEMain.h"
#include "version2/SkinEditor/ORVOSESkinColors.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/SkinEditor/ORVOSESkinFonts.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoColorCtrls.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoGDIPlus.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/Toolkit/DrelvoDialogs.h"
#include "version2/Toolkit/ORVOVirtualListView.h"

namespace v2 {
namespace {

// A modal call blocks the test until its dialog closes, so the clicks and checks are queued as
// steps beforehand and run from the application's idle event, inside the dialog's own message
// loop. A test therefore calls Run first and then the function that shows the dialog.
class V2SkinDialogsTest : public TElementsTest {
protected:
    void SetUp() override
    {
        TElementsTest::SetUp();
        StartUnits({&DrelvoDialogsUnit});
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        // The idle event points into Script, a member of this fixture, so it is detached before
        // anything else is taken down. Embedded fonts and skin colours are shared by the whole
        // program and are put back so that the next test does not see them.
        Application->SetOnIdle({});
        EmbeddedFonts()->Clear();
        SkinColors() = TORVOSESkinColorValues();
        TElementsTest::TearDown();
    }
    // Resets the position as well as the steps, so one test can run several dialogs in turn. It
    // has to come before the call that shows the dialog, because that call does not return while
    // the dialog is open.
    void Run(std::vector<std::function<void()>> ASteps)
    {
        Script.Steps = std::move(ASteps);
        Script.Next = 0;
        Script.RanOut = false;
    }
    // Moved onto first, as a hand would, so that the control sees the pointer come.
    static void ClickOn(TPoint APoint)
    {
        Press(APoint);
        Release(APoint);
    }
    static void Click(TControl* AControl) { ClickOn(Centre(AControl)); }
    // Sends key code and character together. Virtual key codes of letters are the upper-case ones,
    // so c goes out as key C with the character c; other characters use their own code, which fits
    // digits and capitals but not punctuation. Pumping after each one lets the dialog react to
    // every prefix, as it does in real typing.
    static void Type(const UnicodeString& AText)
    {
        for (char16_t ch : AText) {
            const UINT key = ch >= u'a' && ch <= u'z' ? UINT(ch - u'a' + 'A') : UINT(ch);
            Headless().TypeKey(key, UnicodeString(1, ch));
            Pump();
        }
    }
    template <class T>
    static T* Modal() { return TDialogScript::Modal<T>(); }
    static TORVOFontPropertyEditor* Editor() { return Modal<TORVOFontPropertyEditor>(); }
    // Gives a readable marker instead of failing on a null item when no row is focused, or when
    // the focused row is not selected.
    static UnicodeString SelectedFace()
    {
        TORVOVirtualLVItem* item = Editor()->FaceList()->FocusedItem();
        return item && item->Selected() ? item->GetText(0) : UnicodeString(u"<none>");
    }

    TDialogScript Script;
};

// --- Font and colour editor --------------------------------------------------------

TEST_F(V2SkinDialogsTest, TheFaceListOffersTheWindowsNamesSortedAndShort)
{
    const std::vector<UnicodeString> names = FontFaceNames();
    // No comparator is passed, so the order checked is the string type's own less-than, not that
    // of a language.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), u"Tahoma"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"Courier New"), names.end());
    for (const UnicodeString& name : names)
        EXPECT_LE(name.size(), 32u);
}

TEST_F(V2SkinDialogsTest, TheFontEditorOpensOnTheFontAndOkGivesItThePreview)
{
    TFont font;
    // The parts are face, colour, height and style, where style 1 comes out as italic. The face is
    // in lower case on purpose, to test the search in the list.
    StrToFont(u"tahoma,255,20,1", &font); // 20 pixels: 15 points, not in the list
    const Integer height = font.Height();
    Run({[&] {
        // A fatal assertion inside a step returns from that lambda only. The test body goes on, so
        // the results are checked again after the modal call.
        ASSERT_TRUE(Editor());
        EXPECT_EQ(Editor()->Caption(), u"Font Property");
        EXPECT_EQ(Editor()->ClientWidth(), 740);
        EXPECT_EQ(SelectedFace(), u"Tahoma") << "found ignoring case";
        EXPECT_FALSE(Editor()->SizeBox()->HasSelection()) << "15 points is no list size";
        EXPECT_TRUE(Editor()->StyleBox(fsItalic)->Checked());
        EXPECT_FALSE(Editor()->StyleBox(fsBold)->Checked());
        EXPECT_EQ(Editor()->ColorEditor()->ColorValue(), TColor(255));
        // Bold joins the italic already there, which shows that a click changes one style and
        // leaves the others alone.
        Click(Editor()->StyleBox(fsBold));
        Click(Editor()->OkButton());
    }});
    ASSERT_TRUE(EditFont(&font, false));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(font.Height(), height) << "no size chosen: the height stays";
    EXPECT_EQ(font.Style(), TFontStyles({fsBold, fsItalic}));
    EXPECT_EQ(font.Color(), TColor(255));
}

TEST_F(V2SkinDialogsTest, ChoosingASizeStoresAPositivePixelHeight)
{
    TFont font;
    StrToFont(u"Tahoma,0,11,0", &font);
    Run({[&] {
        // 12 * 96 / 72 = 16. The height is compared with its sign, so a height of -16 would fail
        // as well.
        Editor()->SizeBox()->SelectFromList(4); // "12"
        EXPECT_EQ(Editor()->SizeBox()->Text(), u"12");
        Click(Editor()->OkButton());
    }});
    ASSERT_TRUE(EditFont(&font, false));
    EXPECT_EQ(font.Height(), 16) << "12 points at 96 pixels per inch";
}

TEST_F(V2SkinDialogsTest, TypingAFaceNameSelectsTheFirstFaceStartingWithIt)
{
    TFont font;
    StrToFont(u"Tahoma,0,12,0", &font);
    Run({[&] {
        // Typed keys go to the focused control, so the edit needs the focus before the first
        // letter.
        Editor()->NameEdit()->SetFocus();
        Type(u"cour");
        EXPECT_EQ(Editor()->NameEdit()->Text(), u"cour") << "the edit keeps what was typed";
        // Only the beginning is checked, because which face comes first after cour depends on the
        // fonts installed.
        EXPECT_TRUE(WideStartsText(SelectedFace(), u"Cour"));
        const UnicodeString before = SelectedFace();
        const UnicodeString previewFace = Editor()->EditedFont()->Name();
        // The edit now reads courqqq. Selection and preview both have to stay on the face found
        // for cour instead of being cleared.
        Type(u"qqq");
        EXPECT_EQ(SelectedFace(), before) << "no face starts with it: nothing changes";
        EXPECT_EQ(Editor()->EditedFont()->Name(), previewFace);
        Headless().TypeKey(VK_ESCAPE);
    }});
    EXPECT_FALSE(EditFont(&font, false));
    // The preview font had already moved to another face by then, so this also shows that the
    // dialog edits a copy and not the caller's font.
    EXPECT_EQ(font.Name(), u"Tahoma") << "Esc changes nothing";
}

TEST_F(V2SkinDialogsTest, AColourPropertyOpensTheNarrowDialogAndOkAppliesIt)
{
    // Ties the property kinds to the font and colour dialog; PropertyEditors()->Edit below depends
    // on it.
    RegisterFontPropertyEditors();
    auto* display = Make<TORVOSEEqualizerDisplay>(u"ORVOEQDisplay");
    display->CurveColor = TColor(0x112233);
    Rows(display);
    TORVOSEProperty* curve = Row(u"CurveLine");
    ASSERT_TRUE(curve);
    // Row and object now hold different colours, so the checks can tell which one the dialog
    // reads, and whether anything was written back.
    display->CurveColor = TColor(0x445566); // the row still holds the old colour

    Run({[&] {
        ASSERT_TRUE(Editor());
        // Without the font panel the dialog is 366 narrower, 740 - 366 = 374, and the colour
        // editor moves left by the full 366 to 6. The buttons move by half of that, 183, so they
        // keep their place relative to the centre: 254 becomes 71 and 382 becomes 199.
        EXPECT_FALSE(Editor()->FontPanel()->Visible());
        EXPECT_EQ(Editor()->ClientWidth(), 740 - 366);
        EXPECT_EQ(Editor()->FontBox()->Width(), 725 - 366);
        EXPECT_EQ(Editor()->ColorEditor()->Left(), 372 - 366);
        EXPECT_EQ(Editor()->OkButton()->Left(), 254 - 183);
        EXPECT_EQ(Editor()->CancelButton()->Left(), 382 - 183);
        EXPECT_EQ(Editor()->ColorEditor()->ColorValue(), TColor(0x112233));
        Click(Editor()->CancelButton());
    }});
    EXPECT_FALSE(PropertyEditors()->Edit(curve));
    EXPECT_EQ(display->CurveColor, TColor(0x445566)) << "Cancel applies nothing";

    // Nothing is changed in the dialog this time. Ok still writes the row's 0x112233 over the
    // object's 0x445566.
    Run({[&] { Click(Editor()->OkButton()); }});
    EXPECT_TRUE(PropertyEditors()->Edit(curve));
    EXPECT_EQ(display->CurveColor, TColor(0x112233)) << "Ok applies even an unchanged colour";
}

TEST_F(V2SkinDialogsTest, AFontPropertyTakesTheEditedFont)
{
    RegisterFontPropertyEditors();
    auto* label = Make<TORVOSETextLabel>(u"Title");
    // Starts without any style, so the result must be underline alone.
    StrToFont(u"Tahoma,0,12,0", label->Font());
    Rows(label);
    TORVOSEProperty* font = Row(u"Font");
    ASSERT_TRUE(font);
    Run({[&] {
        Click(Editor()->StyleBox(fsUnderline));
        Click(Editor()->OkButton());
    }});
    EXPECT_TRUE(PropertyEditors()->Edit(font));
    EXPECT_EQ(label->Font()->Style(), TFontStyles({fsUnderline}));
}

// --- Skin colours ------------------------------------------------------------------

TEST_F(V2SkinDialogsTest, CancellingTheSkinColoursKeepsTheColoursButNotTheMenuFont)
{
    // The menu font is shared, so it is set to a plain one first; otherwise bold could already be
    // on and the click would take it off.
    StrToFont(u"Tahoma,0,12,0", PopupMenuInfo()->Font());
    const TColor before = SkinColors()[scHintText];
    // One step for each dialog in turn: the colours, the font editor opened from them, and the
    // colours again once the font editor has closed.
    Run({[&] {
        auto* dialog = Modal<TORVOSESkinColors>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->Caption(), u"ORVO2: Skin Colors");
        EXPECT_EQ(dialog->ColorButton(scBMSelectionColor)->Color(), TColor(0xE5E5E5));
        EXPECT_EQ(dialog->ColorButton(scBMSelectionColor)->Caption(), u"Selection");
        // Gives Cancel something to discard. The shared colour must still equal the one saved
        // before the dialog opened.
        dialog->ColorButton(scHintText)->SetColor(clRed);
        ClickOn(dialog->FontButton()->ClientToScreen(TPoint{20, 12})); // the button, not its arrow
    },
         [&] {
             ASSERT_TRUE(Editor()) << "the button itself edits the normal font";
             Click(Editor()->StyleBox(fsBold));
             Click(Editor()->OkButton());
         },
         [&] {
             auto* dialog = Modal<TORVOSESkinColors>();
             ASSERT_TRUE(dialog);
             Click(dialog->CancelButton());
         }});
    ShowSkinColors();
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(SkinColors()[scHintText], before);
    EXPECT_EQ(PopupMenuInfo()->Font()->Style(), TFontStyles({fsBold})) << "applied at once";
    // The painter has a font of its own, so the edit has to reach both places.
    EXPECT_EQ(PopupMenuInfo()->Painter()->Font()->Style(), TFontStyles({fsBold}));
    // TearDown here resets skin colours and embedded fonts but not the menu font, so bold is
    // removed by hand and passed on to the painter.
    PopupMenuInfo()->Font()->SetStyle({});
    PopupMenuInfo()->ApplyToPainter();
}

TEST_F(V2SkinDialogsTest, ApplyStoresTheElevenColoursAndAnEmptyImageListDisablesItsCommands)
{
    // With a size of 0 by 0 there is no image to save or remove, so both commands must be disabled
    // when the dialog opens.
    PopupMenuInfo()->ImageList()->SetSize(0, 0);
    Run({[&] {
        auto* dialog = Modal<TORVOSESkinColors>();
        EXPECT_FALSE(dialog->ImageListSave()->Enabled());
        EXPECT_FALSE(dialog->ImageListRemove()->Enabled());
        dialog->ColorButton(scLiteBorder)->SetColor(TColor(0x010203));
        Click(dialog->ApplyButton());
    }});
    ShowSkinColors();
    EXPECT_EQ(SkinColors()[scLiteBorder], TColor(0x010203));
    // A colour nobody touched passes through Apply unchanged, next to the edited one.
    EXPECT_EQ(SkinColors()[scInfoBorderColor], TColor(0x808080));
}

// --- Embedded fonts ----------------------------------------------------------------

TEST_F(V2SkinDialogsTest, CloseKeepsTheSelectedFontAndRemoveTakesIt)
{
    // The contents are not real fonts; only names and count matter here. The folder in the first
    // name is there to be cut off in the list.
    EmbeddedFonts()->Add(u"fonts/one.ttf", "1");
    EmbeddedFonts()->Add(u"two.ttf", "2");
    // Filled in by the first step of each run. The row lambda reads it through a reference, so it
    // may only be called from a step after that assignment.
    auto* form = static_cast<TORVOSESkinFontsForm*>(nullptr);
    auto row = [&](Integer AIndex) {
        TORVOVirtualListView* list = form->FontList();
        // The point lies 40 to the right and 4 below the top edge of the row, turned into screen
        // coordinates because that is what ClickOn expects.
        return list->ClientToScreen(TPoint{40, list->ViewInfo()->GetItemRect(AIndex).Top + 4});
    };
    Run({[&] {
        form = Modal<TORVOSESkinFontsForm>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->FontList()->GetItem(0)->GetText(0), u"one.ttf") << "names without folder";
        EXPECT_FALSE(form->RemoveButton()->Enabled()) << "no row selected";
        EXPECT_TRUE(form->ClearButton()->Enabled());
        ClickOn(row(1));
        EXPECT_EQ(form->FontList()->ItemIndex(), 1);
        EXPECT_TRUE(form->RemoveButton()->Enabled());
        Click(form->CloseButton());
    }});
    ShowEmbeddedFonts();
    EXPECT_EQ(EmbeddedFonts()->Count(), 2) << "closing removes nothing";

    Run({[&] {
        // Fetched again, because the pointer from the first run belongs to a dialog that has been
        // closed.
        form = Modal<TORVOSESkinFontsForm>();
        ClickOn(row(0));
        // Takes the selected first row, so two.ttf moves up to index 0.
        Click(form->RemoveButton());
        ASSERT_EQ(form->FontList()->ItemCount(), 1);
        EXPECT_EQ(form->FontList()->GetItem(0)->GetText(0), u"two.ttf");
        Click(form->ClearButton());
        EXPECT_EQ(form->FontList()->ItemCount(), 0);
        EXPECT_FALSE(form->ClearButton()->Enabled());
        // Unlike in the other dialogs, Esc takes nothing back here: the removals have already been
        // made, and the count is 0 afterwards.
        Headless().TypeKey(VK_ESCAPE);
    }});
    ShowEmbeddedFonts();
    EXPECT_EQ(EmbeddedFonts()->Count(), 0);
}

// --- Skin mode, information, all-in-one, about -------------------------------------

TEST_F(V2SkinDialogsTest, TheSkinModeMakesANewSkinOrOpensOneOrEndsWithFalse)
{
    std::vector<std::string> calls;
    // Builds a fresh set for each dialog. The callbacks only record what they are asked to do, so
    // no skin is made or opened, and the history paths need not exist.
    auto actions = [&] {
        TORVOSEModeActions a;
        a.NewSkin = [&](bool AAllInOne) { calls.push_back(AAllInOne ? "new all-in-one" : "new custom"); };
        a.OpenSkin = [&](const UnicodeString& AName) { calls.push_back("open " + WideToUtf8(AName)); };
        a.History = {u"/skins/one.ovk2", u"/skins/gone.ovk2"};
        return a;
    };
    Run({[&] {
        auto* form = Modal<TORVOSEModeForm>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Caption(), u"ORVO2: Skin Mode");
        EXPECT_EQ(form->ClientWidth(), 360);
        EXPECT_EQ(form->ClientHeight(), 214);
        EXPECT_TRUE(form->CustomMode()->Checked());
        // Custom mode is checked from the start, so plain OK asks for a new custom skin.
        Click(form->OkButton());
    }});
    EXPECT_TRUE(ShowSkinMode(actions()));

    Run({[&] {
        auto* form = Modal<TORVOSEModeForm>();
        Click(form->Preview(1));
        EXPECT_TRUE(form->AllInOneMode()->Checked()) << "the picture checks its mode";
        EXPECT_FALSE(form->CustomMode()->Checked());
        Click(form->OkButton());
    }});
    EXPECT_TRUE(ShowSkinMode(actions()));

    Run({[&] {
        auto* form = Modal<TORVOSEModeForm>();
        ASSERT_EQ(form->HistoryMenu()->Items()->Count(), 2);
        // The entry shows the file name alone and keeps the full path in its hint; OpenSkin is
        // given the full path.
        TMenuItem* gone = form->HistoryMenu()->Items()->Items(1);
        EXPECT_EQ(gone->Caption(), u"gone.ovk2");
        EXPECT_EQ(gone->Hint(), u"/skins/gone.ovk2");
        gone->Click();
    }});
    EXPECT_TRUE(ShowSkinMode(actions())) << "a history entry closes with OK, whether or not it opens";

    // Three steps, since the load button opens a file dialog on top: open it, cancel it, then
    // cancel the mode dialog underneath as well.
    Run({[&] { ClickOn(Modal<TORVOSEModeForm>()->LoadButton()->ClientToScreen(TPoint{20, 12})); },
         [&] {
             ASSERT_TRUE(Modal<TMyFileDialogForm>());
             EXPECT_EQ(Modal<TMyFileDialogForm>()->FilterBox()->Items()->Count(), 1);
             Headless().TypeKey(VK_ESCAPE);
         },
         [&] {
             ASSERT_TRUE(Modal<TORVOSEModeForm>()) << "a cancelled open keeps the mode dialog";
             Headless().TypeKey(VK_ESCAPE);
         }});
    EXPECT_FALSE(ShowSkinMode(actions()));
    EXPECT_FALSE(Script.RanOut);
    // Four dialogs but three calls: the run that was cancelled adds none, and its result is false.
    EXPECT_EQ(calls, (std::vector<std::string>{"new custom", "new all-in-one", "open /skins/gone.ovk2"}));
}

TEST_F(V2SkinDialogsTest, TheModePreviewsShowSeparateWindowsAndOneWindow)
{
    // The form is created but not shown; each preview is painted straight into a bitmap, so no
    // modal loop or script is needed.
    TOwned<TORVOSEModeForm> form(New<TORVOSEModeForm>(nullptr));
    auto painted = [&](Integer AIndex, Integer X, Integer Y) {
        TDrelvoPanel* preview = form->Preview(AIndex);
        TOwned<TBitmap> bitmap(New<TBitmap>());
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(preview->Width(), preview->Height());
        // The bitmap's device context travels in WPARAM, so the panel draws there instead of on
        // the screen.
        preview->Perform(WM_PAINT, WPARAM(bitmap->Canvas()->Handle()), 0);
        return GetPixel(bitmap->Canvas()->Handle(), X, Y);
    };
    // Both show a title bar at the top; between the custom mode's windows
    // lies white, where the all-in-one window goes on.
    const TColor title = TColor(0xBE6E3C);
    EXPECT_EQ(painted(0, 71, 11), title);
    EXPECT_EQ(painted(1, 71, 11), title);
    // The same point is read in both previews. White in the first and a dark colour in the second
    // is what tells separate windows from a single one.
    EXPECT_EQ(painted(0, 71, 47), TColor(0xFFFFFF));
    EXPECT_EQ(painted(1, 71, 47), TColor(0x464646));
}

TEST_F(V2SkinDialogsTest, SkinInformationIsCopiedBackOnlyOnClose)
{
    TTestFolder folder{"v2info"};
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    // Differs from 120 x 90 in size and in proportion, 1.5 against 1.33, so it cannot pass without
    // being fitted.
    picture.SetSize(300, 200);
    picture.Canvas()->Brush()->SetColor(clRed);
    picture.Canvas()->FillRect({0, 0, 300, 200});
    picture.SaveToFile(folder.Path("big.bmp"));

    TORVOSkinComments comments(nullptr);
    comments.SkinName = u"Old";
    comments.Author = u"Me";
    comments.Details = "line";
    Run({[&] {
        auto* form = Modal<TORVOSESkinInfoForm>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Caption(), u"ORVO2: Information about skin");
        EXPECT_EQ(form->NameEdit()->Text(), u"Old");
        EXPECT_EQ(form->DetailsMemo()->Lines()->Strings(0), u"line");
        EXPECT_FALSE(form->SaveButton()->Enabled()) << "no preview yet";
        // Changes the text before Esc, so that a dialog writing straight into the comments would
        // be caught below.
        form->NameEdit()->SetText(u"Changed");
        Headless().TypeKey(VK_ESCAPE);
    }});
    EXPECT_FALSE(EditSkinInfo(&comments));
    EXPECT_EQ(comments.SkinName, u"Old");

    Run({[&] {
        auto* form = Modal<TORVOSESkinInfoForm>();
        form->NameEdit()->SetText(u"New");
        form->AuthorEdit()->SetText(u"Someone");
        // From here on there is a preview, and the save button, disabled in the first run, has to
        // become available.
        ASSERT_TRUE(form->LoadPreview(folder.Path("big.bmp")));
        EXPECT_TRUE(form->SaveButton()->Enabled());
        // Asks for a .png on purpose. The file is written as copy.bmp, and nothing may appear
        // under the requested name.
        EXPECT_TRUE(form->SavePreview(folder.Path("copy.png")));
        Click(form->CloseButton());
    }});
    EXPECT_TRUE(EditSkinInfo(&comments));
    EXPECT_EQ(comments.SkinName, u"New");
    EXPECT_EQ(comments.Author, u"Someone");
    // The text makes a round trip through the memo's lines, where a trailing line break is easily
    // picked up.
    EXPECT_EQ(comments.Details, "line") << "no line break added on the way";
    EXPECT_EQ(comments.Preview()->Width(), 120) << "any picture is stored as 120 x 90";
    EXPECT_EQ(comments.Preview()->Height(), 90);
    EXPECT_TRUE(std::filesystem::exists(folder.Native("copy.bmp"))) << "the extension is forced";
    EXPECT_FALSE(std::filesystem::exists(folder.Native("copy.png")));
    TDrelvoGDIPlusImage saved(folder.Path("copy.bmp"));
    EXPECT_EQ(saved.Width(), 120);
}

// Mostly of that colour: a fitted picture blends its neighbours a little.
bool PreviewPixelIs(TBitmap* ABitmap, TPoint AAt, TColor AColor)
{
    const COLORREF pixel = GetPixel(ABitmap->Canvas()->Handle(), AAt.X, AAt.Y);
    const COLORREF want = COLORREF(AColor);
    // Shifts 0, 8 and 16 pick red, green and blue out of a COLORREF. Each may differ by up to 40:
    // a red of 220 still passes for 255, with a difference of 35, but 210 does not, with 45.
    for (Integer shift : {0, 8, 16})
        if (std::abs(Integer((pixel >> shift) & 0xFF) - Integer((want >> shift) & 0xFF)) > 40)
            return false;
    return true;
}

// Each kind of picture shows as it was loaded, fitted to 120 x 90, and is
// stored and written so.
TEST_F(V2SkinDialogsTest, APreviewPictureOfAnyKindKeepsItsColours)
{
    TTestFolder folder{"v2preview"};
    TBitmap exact;
    exact.SetPixelFormat(pf24bit);
    exact.SetSize(120, 90);
    exact.Canvas()->Brush()->SetColor(clRed);
    exact.Canvas()->FillRect({0, 0, 120, 90});
    exact.Canvas()->Brush()->SetColor(clBlue);
    // Blue fills the lower right quarter only, so a picture that is flipped or has red and blue
    // exchanged fails at one of the two points.
    exact.Canvas()->FillRect({60, 45, 120, 90});
    exact.SaveToFile(folder.Path("exact.bmp"));
    const std::string gfx = TestDataFolder() + "/gfx/";
    // The 5 x 3 pattern: red at its top left, blue third in the first row.
    const struct {
        UnicodeString File;
        TPoint Red, Blue;
    } cases[] = {
        {Utf8ToString(gfx + "pattern.png"), {1, 1}, {60, 1}},
        {Utf8ToString(gfx + "pattern-rgb.png"), {1, 1}, {60, 1}},
        {Utf8ToString(gfx + "pattern-24.bmp"), {1, 1}, {60, 1}},
        {folder.Path("exact.bmp"), {10, 10}, {100, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.File));
        // New for each case, so a picture stored by the case before cannot satisfy the checks.
        TORVOSkinComments comments(nullptr);
        Run({[&] {
            auto* form = Modal<TORVOSESkinInfoForm>();
            ASSERT_TRUE(form->LoadPreview(c.File));
            TORVOTexture* picture = form->PreviewPicture();
            EXPECT_EQ(picture->Width(), 120);
            EXPECT_EQ(picture->Height(), 90);
            EXPECT_TRUE(PreviewPixelIs(picture, c.Red, clRed));
            EXPECT_TRUE(PreviewPixelIs(picture, c.Blue, clBlue));
            // Saved while the dialog is open, so the file is written from the form's picture and
            // not from the stored comments. Each case writes over the same file.
            EXPECT_TRUE(form->SavePreview(folder.Path("saved.bmp")));
            Click(form->CloseButton());
        }});
        ASSERT_TRUE(EditSkinInfo(&comments));
        EXPECT_TRUE(PreviewPixelIs(comments.Preview(), c.Red, clRed)) << "stored as shown";
        TORVOTexture saved;
        std::ifstream file(folder.Native("saved.bmp"), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), Int64(bytes.size()));
        // Writing leaves the position at the end, so it goes back to 0 before the picture is read.
        stream.SetPosition(0);
        saved.LoadFromStream(&stream);
        EXPECT_TRUE(PreviewPixelIs(&saved, c.Blue, clBlue)) << "written as shown";
    }
}

TEST_F(V2SkinDialogsTest, AllInOneSettingsShowTheLastValuesAndTheSizesFollowTheirSwitch)
{
    // The values are minimum width, minimum height, whether the minimum size is used, and whether
    // sizing is disabled.
    TORVOSEAllInOneSettings settings{300, 200, true, false};
    Run({[&] {
        auto* form = Modal<TORVOSEAllInOneSettingsForm>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Caption(), u"ORVO2: All-In-One Settings");
        EXPECT_EQ(form->MinWidth()->Value(), 300);
        EXPECT_TRUE(form->MinWidth()->Enabled());
        // This is the Cyrillic capital letter that looks like a Latin X; comparing with a typed X
        // would fail.
        EXPECT_EQ(form->Times()->Caption(), u"\u0425");
        // Values out of range are pulled to the nearest limit when set, not refused: 5000 becomes
        // 2000 and 0 becomes 1.
        form->MinHeight()->SetValue(5000);
        EXPECT_EQ(form->MinHeight()->Value(), 2000) << "1 to 2000";
        form->MinWidth()->SetValue(0);
        EXPECT_EQ(form->MinWidth()->Value(), 1);
        Click(form->DisableSizing());
        Click(form->OkButton());
    }});
    ASSERT_TRUE(EditAllInOneSettings(settings));
    EXPECT_EQ(settings.MinWidth, 1);
    EXPECT_EQ(settings.MinHeight, 2000);
    EXPECT_TRUE(settings.DisableSizing);

    // The same settings object is passed in again, so the limits stored by the first run have to
    // show up here.
    Run({[&] {
        auto* form = Modal<TORVOSEAllInOneSettingsForm>();
        EXPECT_EQ(form->MinHeight()->Value(), 2000) << "reopened on the stored values";
        EXPECT_TRUE(form->MinSize()->Checked());
        // The switch governs both number fields and the sign between them, so all three have to be
        // disabled together.
        Click(form->MinSize());
        EXPECT_FALSE(form->MinSize()->Checked());
        EXPECT_FALSE(form->MinWidth()->Enabled());
        EXPECT_FALSE(form->MinHeight()->Enabled());
        EXPECT_FALSE(form->Times()->Enabled());
        Headless().TypeKey(VK_ESCAPE);
    }});
    EXPECT_FALSE(EditAllInOneSettings(settings));
    EXPECT_TRUE(settings.UseMinSize) << "Esc stores nothing";
}

TEST_F(V2SkinDialogsTest, TheAboutBoxShowsVersionBuildAndDate)
{
    // The plain version text; the about box below adds build and date to it. These are literals,
    // so a new version or build has to be entered here as well.
    EXPECT_EQ(VersionText(), u"v2.60 RC 3");
    Run({[&] {
        auto* about = Modal<TORVOSEAbout>();
        ASSERT_TRUE(about);
        EXPECT_EQ(about->Caption(), u"About");
        EXPECT_EQ(about->VersionLabel()->Caption(), u"v2.60 RC 3, Build 112 (18.12.2026)");
        Headless().TypeKey(VK_ESCAPE);
    }});
    ShowAbout();
    EXPECT_FALSE(Script.RanOut);
}

TEST_F(V2SkinDialogsTest, ReturnPressesTheDialogsOkAlsoFromANumberField)
{
    // The number field holds the focus, as after a click into it.
    TORVOSEAllInOneSettings settings{300, 200, true, false};
    Run({[&] {
        auto* form = Modal<TORVOSEAllInOneSettingsForm>();
        ASSERT_TRUE(form);
        // With the focus here, Return arrives at the number field first and has to get from there
        // to the OK button.
        form->MinWidth()->SetFocus();
        // Differs from the 300 passed in, so the result shows that OK really stored the field and
        // did not just close the dialog.
        form->MinWidth()->SetValue(640);
        Headless().TypeKey(VK_RETURN);
    }});
    ASSERT_TRUE(EditAllInOneSettings(settings));
    EXPECT_EQ(settings.MinWidth, 640);
    EXPECT_FALSE(Script.RanOut);

    Run({[&] {
        ASSERT_TRUE(Modal<TORVOSEAbout>());
        Headless().TypeKey(VK_RETURN);
    }});
    ShowAbout();
    EXPECT_FALSE(Script.RanOut) << "Return closes the about box";
}

// --- Languages -------------------------------------------------------------------

TEST_F(V2SkinDialogsTest, EveryFormOfTheEditorHasItsTextsInBothLanguages)
{
    // Collects the names of all forms created. They are compared with a list at the end, so a form
    // missing from ProgramFormClasses() cannot slip through merely because its texts were not
    // looked at.
    std::vector<UnicodeString> forms;
    TTestFolder settings{"orvo2se-languages"};
    // Every form class is created once for each language, so each name ends up in the list twice;
    // the search below does not mind.
    for (const auto& language : {LoadLanguage(u"ENG"), LoadLanguage(u"RUS")})
        for (TClass cls : ProgramFormClasses()) {
            // The main window keeps its settings in the test's folder.
            auto* form = cls == TORVOSEMainForm::StaticClass()
                             ? New<TORVOSEMainForm>(Application, settings.Path("ORVO2SE.ini"))
                             : static_cast<TComponent*>(CreateObject(cls, Application));
            // Taken before the form is freed, as the names are needed after the loop.
            forms.push_back(form->Name());
            // ADD_FAILURE does not stop the test, so one run lists every missing text of every
            // form.
            for (const UnicodeString& key : MissingTexts(form, language.get()))
                ADD_FAILURE() << "no text for " << WideToUtf8(key);
            // Each form goes before the next is created, so the main window of the second language
            // does not meet that of the first.
            Free(form);
        }
    for (const char16_t* name : {u"ORVOFontPropertyEditor", u"ORVOSESkinColors", u"ORVOSESkinFontsForm",
                                 u"ORVOSEModeForm", u"ORVOSESkinInfoForm", u"ORVOSEAllInOneSettingsForm", u"ORVOSEAbout",
                                 u"ORVOSELayoutEditForm", u"ORVOSEMainForm"})
        EXPECT_NE(std::find(forms.begin(), forms.end(), name), forms.end()) << WideToUtf8(name);
}

} // namespace
} // namespace v2
