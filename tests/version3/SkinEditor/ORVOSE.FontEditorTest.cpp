// The font and colour editor through the inspector's rows, on the template
// project in the live engine: the value texts, the swatches painted into the
// value cell, colour mode with and without alpha, and what OK and Apply
// write into plain and skin fonts.
#include "version3/SkinEditor/ORVOSE.FontEditor.h"

#include <gtest/gtest.h>

#include "platform/os/Locale.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/version3/SkinEditor/ORVOSE.DialogsTestSupport.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.RTTI.h"
#include "version3/SkinEditor/ORVOSE.ColorPalette.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Controls.Edit.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"

namespace v3 {

// One published property for each kind the editor handles: a colour without alpha, a colour with
// alpha, a plain font and a skin font. The tests write the fields directly and read them back
// after the dialog closes.
class TFontEditorTestObject : public TComponent {
    DECLARE_CLASS(TFontEditorTestObject, TComponent)
public:
    using TComponent::TComponent;
    // The fonts are made by the field initialisers below and belong to this object, so they are
    // freed here.
    ~TFontEditorTestObject() override
    {
        Free(FPlain);
        Free(FSkin);
    }
    TColor FColor = clNone;
    // Alpha stands in the top byte, then red, green and blue. A TColor has red in its low byte
    // instead, so the same colour there is 0x332211.
    TGpColor FTint = 0xFF112233;
    TFont* FPlain = New<TFont>();
    TPYXFont* FSkin = New<TPYXFont>();
};

} // namespace v3

// The explicit types on the first two properties tell colours from ordinary integers, and the
// inspector chooses its row by them. The names given here are the ones FindItem looks up.
IMPLEMENT_CLASS(v3::TFontEditorTestObject, [](TClassBuilder<v3::TFontEditorTestObject>& c) {
    c.Property(u"Color", &v3::TFontEditorTestObject::FColor).Type(TColorTypeInfo());
    c.Property(u"Tint", &v3::TFontEditorTestObject::FTint).Type(v3::TGpColorTypeInfo());
    c.Property(u"Plain", &v3::TFontEditorTestObject::FPlain);
    c.Property(u"Skin", &v3::TFontEditorTestObject::FSkin);
})

namespace v3 {
namespace {

class ORVOSEFontEditorTest : public TORVOSEDialogsTest {
protected:
    void SetUp() override
    {
        // The base comes first, then the editor's unit and the project, then the host that owns
        // the object and the inspector. The last pump lets the inspector handle its pending
        // messages before a test asks for rows.
        TORVOSEDialogsTest::SetUp();
        StartUnits({&ORVOSEFontEditorUnit});
        LoadTemplateProject();
        MakeHost(400, 400);
        // Owned by the host, as the inspector is, so the tests don't free either of them.
        Object = New<TFontEditorTestObject>(Host);
        Inspector = New<TORVOSEObjectInspector>(Host);
        Inspector->SetParent(Host);
        Inspector->SetBounds(0, 0, 300, 400);
        Inspector->SetInspectedObject(Object);
        Pump();
    }

    // The dialog's steps, then OK.
    void AnswerThenOk(std::function<void(TORVOFontPropertyEditor*)> AStep)
    {
        // Only queues the script. It must be called before ExecuteEditor, which runs the dialog
        // modally and returns once it has closed; the step plays in between. The pump before OK
        // lets the dialog take in what the step changed. A failed assertion leaves this step, not
        // the whole test.
        Answer({[this, AStep] {
                    auto* dialog = TDialogScript::Modal<TORVOFontPropertyEditor>();
                    ASSERT_NE(dialog, nullptr);
                    AStep(dialog);
                    Pump();
                    Click(dialog->bOk);
                }});
    }
    static void ClickCell(TORVOSEPalette* APalette, Integer AIndex)
    {
        // A cell's rectangle is in the palette's client coordinates, while the simulated pointer
        // works on the screen, so the centre is converted before the click.
        const TRect& r = APalette->Colors()->GetItem(AIndex)->Rect;
        const TPoint p = APalette->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        Headless().Click({p.X, p.Y});
        Pump();
    }
    // Click followed by a pump, so that the next line can already check the effect.
    static void Press(TControl* AControl)
    {
        Click(AControl);
        Pump();
    }

    TFontEditorTestObject* Object = nullptr;
    TORVOSEObjectInspector* Inspector = nullptr;
};

TEST(ORVOSEFontEditorTextTest, ColoursAndFontsShowTheirValueTexts)
{
    struct TColorCase {
        TGpColor Color;
        const char16_t* Text;
    };
    // Only a value of 0 reads as no colour. 0x00000001 is fully transparent too, but it still
    // shows its eight digits, alpha first.
    for (const TColorCase& c : {TColorCase{0, u"-"}, {0x80FF0000, u"#80FF0000"}, {0xFF0080C0, u"#FF0080C0"},
                                {0x00000001, u"#00000001"}})
        EXPECT_EQ(AlphaColorToText(c.Color), c.Text) << std::hex << c.Color;

    struct TFontCase {
        TColor Color;
        TFontStyles Style;
        const char16_t* Text;
    };
    // The style letters follow a fixed order, B I U S, whatever order the set is written in:
    // strike-out, underline and bold give BUS. Without styles the last part and its comma are
    // dropped. In the second case 0x0080FF has red FF, green 80 and blue 00, hence #FF8000.
    const TFontCase fonts[] = {
        {clWhite, {fsBold, fsItalic}, u"Tahoma, #FFFFFF, BI"},
        {TColor(0x0080FF), {}, u"Tahoma, #FF8000"}, // red in the low byte
        {clNone, {fsStrikeOut, fsUnderline, fsBold}, u"Tahoma, #None, BUS"},
    };
    for (const TFontCase& c : fonts) {
        TFont font;
        font.SetName(u"Tahoma");
        font.SetColor(c.Color);
        font.SetStyle(c.Style);
        EXPECT_EQ(FontToDisplayText(&font), c.Text);
    }
}

TEST_F(ORVOSEFontEditorTest, RowsOfColourIntegersAndFontsTakeTheirInfos)
{
    struct TCase {
        const char16_t* Row;
        TClass Info;
        const char16_t* Value;
    };
    // The skin font's row shows the same "(TFont)" as the plain one, although the object behind it
    // is a TPYXFont.
    const TCase cases[] = {
        {u"Color", TORVOSEColorPropertyInfo::StaticClass(), u"-"}, // no colour
        {u"Tint", TORVOSEColorPropertyInfo::StaticClass(), u"#FF112233"},
        {u"Plain", TORVOSEFontPropertyInfo::StaticClass(), u"(TFont)"},
        {u"Skin", TORVOSEFontPropertyInfo::StaticClass(), u"(TFont)"},
    };
    for (const TCase& c : cases) {
        TORVOSEObjectInspectorItem* row = Inspector->FindItem(c.Row);
        // Stops here for a missing row, since the next lines go through the pointer.
        ASSERT_NE(row, nullptr) << StringToUtf8(c.Row);
        EXPECT_EQ(row->Info()->ClassType(), c.Info) << StringToUtf8(c.Row);
        EXPECT_EQ(row->Info()->GetValue(), c.Value) << StringToUtf8(c.Row);
    }
    // Text never changes a colour.
    Inspector->FindItem(u"Tint")->SetText(1, u"#FF000000");
    // Still the value the object was created with.
    EXPECT_EQ(Object->FTint, 0xFF112233u);
}

// The skin engine's classes declare their colours as colours: each gets the
// colour row, never the integer one.
TEST_F(ORVOSEFontEditorTest, EveryColourTheSkinControlsPublishTakesTheColourRow)
{
    for (TClass cls : {TPYXCoverArtDisplay::StaticClass(), TPYXEqualizerDisplay::StaticClass(), TPYXEdit::StaticClass(),
                       TORVOPlaylistResources::StaticClass(), TPYXPlaylistBoxPopupResources::StaticClass(),
                       TPYXSpectrumDisplay::StaticClass(), TPYXWaveFormDisplay::StaticClass()})
        for (const TPropInfo* prop : GetPropList(cls)) {
            // Picks integer properties with "Color" in their name; the search is case-sensitive. A
            // colour published here without its colour type would get another row class and fail
            // below with the class and property in the message.
            if (prop->PropType->Kind != tkInteger || prop->Name.find(u"Color") == std::u16string_view::npos)
                continue;
            EXPECT_EQ(PropertyInfoRegistry()->FindClass(prop, nullptr).Class, TORVOSEColorPropertyInfo::StaticClass())
                << StringToUtf8(cls->ClassName()) << "." << StringToUtf8(UnicodeString(prop->Name));
        }
}

TEST_F(ORVOSEFontEditorTest, TheValueCellShowsOneSwatchOrTheShadowBehindTheColour)
{
    // Pure red, because the low byte of a TColor is red.
    Object->FSkin->SetColor(TColor(0x0000FF));
    // Paints one row's value into a 100 by 22 cell. The white fill gives unpainted pixels a known
    // colour, and DrawValue must return true to say that it drew the value itself.
    auto paint = [&](const char16_t* ARow, TBitmap& ABitmap) {
        ABitmap.SetPixelFormat(pf32bit);
        ABitmap.SetSize(100, 22);
        FillRectWithColor(ABitmap.Canvas()->Handle(), {0, 0, 100, 22}, clWhite);
        EXPECT_TRUE(Inspector->FindItem(ARow)->Info()->DrawValue(ABitmap.Canvas(), {0, 0, 100, 22}));
    };
    auto pixel = [](TBitmap& ABitmap, Integer X, Integer Y) {
        return TColor(GetPixel(ABitmap.Canvas()->Handle(), X, Y));
    };

    // The swatch area is (2, 2)-(19, 19): a grey frame, white inside it.
    TBitmap single;
    paint(u"Skin", single);
    // Right and bottom edges are exclusive: a square that ends at 19 has its last pixel at 18.
    // Going inward there is the grey frame at 2, white at 3, and the colour by 10.
    EXPECT_EQ(pixel(single, 2, 2), TColor(0xD0D0D0));
    EXPECT_EQ(pixel(single, 18, 18), TColor(0xD0D0D0));
    EXPECT_EQ(pixel(single, 3, 3), clWhite);
    EXPECT_EQ(pixel(single, 10, 10), TColor(0x0000FF));

    // With a shadow: the shadow square from (5, 5), the colour's to (16, 16) over it.
    Object->FSkin->SetShadowColor(TColor(0x00FF00));
    TBitmap twin;
    paint(u"Skin", twin);
    EXPECT_EQ(pixel(twin, 8, 8), TColor(0x0000FF));
    // The colour's square ends at 16, exclusive, so (16, 16) is the first pixel on the diagonal
    // where the shadow shows again.
    EXPECT_EQ(pixel(twin, 16, 16), TColor(0x00FF00));
    EXPECT_EQ(pixel(twin, 15, 15), TColor(0xD0D0D0)); // the colour's frame over the shadow
    EXPECT_EQ(pixel(twin, 18, 18), TColor(0xD0D0D0));
    EXPECT_EQ(pixel(twin, 2, 18), clWhite); // outside both squares
}

TEST_F(ORVOSEFontEditorTest, ColourModeStoresNoColourAndKeepsAlphaOnlyForARGBProperties)
{
    // The no-colour swatch on a TColor.
    Object->FColor = clRed;
    AnswerThenOk([](TORVOFontPropertyEditor* ADialog) {
        // Colour mode hides the font controls, the preview and Apply, so OK is the way to store a
        // colour.
        EXPECT_FALSE(ADialog->pnlFont->Visible());
        EXPECT_FALSE(ADialog->pnlPreview->Visible());
        EXPECT_FALSE(ADialog->btnApply->Visible());
        // clRed has no alpha of its own and enters the dialog as opaque: 0x0000FF becomes
        // 0xFFFF0000.
        EXPECT_EQ(ADialog->Color(), 0xFFFF0000u);
        ClickCell(ADialog->ColorPalette, 36);
    });
    Inspector->ExecuteEditor(u"Color");
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(Object->FColor, clNone);
    AnswerThenOk([](TORVOFontPropertyEditor* ADialog) {
        // clNone enters as 0. OK has to turn that back into clNone; taken as a plain colour it
        // would end up black.
        EXPECT_EQ(ADialog->Color(), 0u);
    });
    Inspector->ExecuteEditor(u"Color");
    EXPECT_EQ(Object->FColor, clNone) << "OK on an untouched no-colour keeps it";

    // A TColor loses the picked alpha, a TGpColor keeps it.
    for (const char16_t* row : {u"Color", u"Tint"}) {
        AnswerThenOk([](TORVOFontPropertyEditor* ADialog) {
            // Half-transparent red for both rows. The TColor keeps 0x0000FF, and the TGpColor
            // keeps all four bytes.
            ADialog->ceEditor->SetColor(0x80FF0000);
        });
        Inspector->ExecuteEditor(row);
    }
    EXPECT_EQ(Object->FColor, TColor(0x0000FF));
    EXPECT_EQ(Object->FTint, 0x80FF0000u);
    EXPECT_EQ(Inspector->FindItem(u"Tint")->Info()->GetValue(), u"#80FF0000");

    // Cancel writes nothing; the palette follows the picker.
    Answer({[] {
                auto* dialog = TDialogScript::Modal<TORVOFontPropertyEditor>();
                ASSERT_NE(dialog, nullptr);
                // The link is tried in both directions: opaque blue in the picker selects cell 33,
                // and a click on cell 21 gives the dialog opaque red.
                dialog->ceEditor->SetColor(0xFF0000FF);
                EXPECT_EQ(dialog->ColorPalette->SelectedIndex(), 33);
                ClickCell(dialog->ColorPalette, 21);
                EXPECT_EQ(dialog->Color(), 0xFFFF0000u);
            },
            [] { Headless().TypeKey(VK_ESCAPE); }});
    Inspector->ExecuteEditor(u"Tint");
    // The alpha tells the two reds apart: the cell clicked before Escape was 0xFFFF0000, so 0x80
    // here shows that it was not written.
    EXPECT_EQ(Object->FTint, 0x80FF0000u);
}

TEST_F(ORVOSEFontEditorTest, FontModeListsTheFacesAndAppliesStylesSizeColourAndFace)
{
    TFont* font = Object->FPlain;
    font->SetName(u"Tahoma");
    font->SetSize(9);
    font->SetColor(clBlack);
    AnswerThenOk([](TORVOFontPropertyEditor* ADialog) {
        TNUXListView* list = ADialog->lvFontList;
        // Makes sure there are pairs for the order check to compare.
        ASSERT_GT(list->GetItemCount(), 2);
        // Compares neighbours with the locale's comparison; equal names side by side are allowed.
        for (Integer i = 1; i < list->GetItemCount(); ++i)
            EXPECT_LE(AnsiCompareStr(list->Items()->GetItem(i - 1)->Text(0), list->Items()->GetItem(i)->Text(0)), 0);
        ASSERT_NE(list->FocusedItem(), nullptr);
        EXPECT_EQ(list->FocusedItem()->Text(0), u"Tahoma");
        // The step below focuses this face, so it has to be in the list.
        EXPECT_NE(list->FindByCaption(u"Courier New"), nullptr);
        EXPECT_FALSE(ADialog->pnlFontShadow->Visible()) << "a plain font has no shadow";
        EXPECT_TRUE(ADialog->btnApply->Visible());
        EXPECT_EQ(ADialog->cbFontSize->Text(), u"9");

        Press(ADialog->cbBold);
        Press(ADialog->cbStrikeOut);
        // Text that is no number. It must not stop the other changes from being stored by OK.
        ADialog->cbFontSize->SetText(u"abc");
        ADialog->ceEditor->SetColor(0xFF0080C0);
        list->SetFocusedItem(list->FindByCaption(u"Courier New"), true);
        // The preview is read while the dialog is still open, so it has to follow each change
        // without waiting for OK or Apply.
        EXPECT_EQ(ADialog->lbPreview->Font()->Name(), u"Courier New") << "the preview follows";
        EXPECT_TRUE(ADialog->lbPreview->Font()->Style().Contains(fsBold));
    });
    Inspector->ExecuteEditor(u"Plain");
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(font->Name(), u"Courier New");
    EXPECT_EQ(font->Style(), (TFontStyles{fsBold, fsStrikeOut}));
    EXPECT_EQ(font->Height(), 1) << "\"abc\" is size 1, stored as a positive pixel height";
    // The picker's 0xFF0080C0 has red 00, green 80 and blue C0; with red in the low byte that is
    // 0xC08000.
    EXPECT_EQ(font->Color(), TColor(0xC08000));

    // A known size ends as its pixel height at 96 DPI.
    AnswerThenOk([](TORVOFontPropertyEditor* ADialog) { ADialog->cbFontSize->SetText(u"12"); });
    Inspector->ExecuteEditor(u"Plain");
    // 12 points * 96 / 72 = 16 pixels, stored as a positive height like the one above.
    EXPECT_EQ(font->Height(), 16);
}

TEST_F(ORVOSEFontEditorTest, ASkinFontsShadowNeedsItsBoxAndApplyWritesAtOnce)
{
    TPYXFont* font = Object->FSkin;
    // Set before the dialog opens, so that its box starts out checked.
    font->SetShadowColor(TColor(0x00FF00));
    Answer({[font] {
                auto* dialog = TDialogScript::Modal<TORVOFontPropertyEditor>();
                ASSERT_NE(dialog, nullptr);
                EXPECT_TRUE(dialog->pnlFontShadow->Visible());
                EXPECT_TRUE(dialog->cbShadow->Checked());
                EXPECT_EQ(dialog->lbPreview->Style()->ColorShadow(), TColor(0x00FF00));
                dialog->SetShadowColor(TColor(0xFF0000));
                Press(dialog->cbShadow); // off again, the colour still picked
                EXPECT_EQ(dialog->lbPreview->Style()->ColorShadow(), clNone);
                Press(dialog->cbItalic);
                Press(dialog->btnApply);
                EXPECT_TRUE(font->Style().Contains(fsItalic)) << "applied before the dialog closes";
                // A new shadow colour was picked, but the box is off, and the box decides: no
                // shadow is stored.
                EXPECT_EQ(font->ShadowColor(), clNone);
            },
            [] { Headless().TypeKey(VK_ESCAPE); }});
    Inspector->ExecuteEditor(u"Skin");
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(font->ShadowColor(), clNone) << "Cancel after Apply leaves what Apply wrote";
    EXPECT_TRUE(font->Style().Contains(fsItalic));

    AnswerThenOk([](TORVOFontPropertyEditor* ADialog) {
        // This time the font has no shadow and the box starts unchecked. Setting the colour from
        // code leaves it so, and the press is what turns the shadow on.
        ADialog->SetShadowColor(TColor(0x123456));
        Press(ADialog->cbShadow);
    });
    Inspector->ExecuteEditor(u"Skin");
    EXPECT_EQ(font->ShadowColor(), TColor(0x123456));
}

TEST_F(ORVOSEFontEditorTest, AColourChosenForTheShadowChecksItsBox)
{
    TPYXFont* font = Object->FSkin;
    // Filled inside the last step and tested after the dialog has closed, so the test also fails
    // if that step is not reached.
    bool checked = false;
    // Opens a second modal dialog over the first. The following steps run while it is up, which is
    // why the font editor is not the one found on top in the next step.
    Answer({[] { Press(TDialogScript::Modal<TORVOFontPropertyEditor>()->pbShadowColor); },
            // The colour dialog over it, on its first colour.
            [] {
                EXPECT_EQ(TDialogScript::Modal<TORVOFontPropertyEditor>(), nullptr);
                Headless().TypeKey(VK_RETURN);
            },
            [&] {
                auto* dialog = TDialogScript::Modal<TORVOFontPropertyEditor>();
                ASSERT_NE(dialog, nullptr);
                checked = dialog->cbShadow->Checked();
                // Return accepted the first colour of the dialog, black. Here, unlike with
                // SetShadowColor, the choice checks the box as well.
                EXPECT_EQ(dialog->ShadowColor(), clBlack);
                Press(dialog->bOk);
            }});
    Inspector->ExecuteEditor(u"Skin");
    EXPECT_FALSE(Script.RanOut);
    EXPECT_TRUE(checked);
    EXPECT_EQ(font->ShadowColor(), clBlack);
}

TEST_F(ORVOSEFontEditorTest, ThePlainEntryPointConvertsAnOpaqueColour)
{
    // Red 11, green 22, blue 33: the dialog must show 0xFF112233, opaque and with alpha editing
    // off. On the way back 0xFF445566 becomes 0x665544.
    TColor color = TColor(0x332211);
    AnswerThenOk([](TORVOFontPropertyEditor* ADialog) {
        EXPECT_EQ(ADialog->Color(), 0xFF112233u);
        EXPECT_FALSE(ADialog->ceEditor->AllowEditAlpha());
        ADialog->ceEditor->SetColor(0xFF445566);
    });
    // The argument is changed in place, and the result tells that OK was chosen.
    EXPECT_TRUE(EditColorDialog(color));
    EXPECT_EQ(color, TColor(0x665544));
}

} // namespace
} // namespace v3
