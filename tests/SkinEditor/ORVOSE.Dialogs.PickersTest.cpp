// The colour and font pickers of resources on the headless back end.
#include <gtest/gtest.h>

#include <memory>

#include "NUX/Controls/NUX.UI.Editors.ColorPalette.h"
#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ColorPicker.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.FontPicker.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/SkinEditor/SkinOwnerRuntime.h"

// A font class no adapter serves.
class TFontPickerFixtureFont : public TNUXResourceFont {
    // The class adds no behaviour. It has its own class identity, which is enough for the adapter
    // lookup to refuse it although it derives from a served class.
    DECLARE_CLASS(TFontPickerFixtureFont, TNUXResourceFont)
public:
    using TNUXResourceFont::TNUXResourceFont;
};
IMPLEMENT_CLASS(TFontPickerFixtureFont)

namespace {

// A running skin whose manifest the test sets.
class TPickerFixtureRuntime : public TSkinOwnerRuntime {
public:
    // The runtime owns the manifest it hands out, so the pointer from SkinManifest is valid only
    // as long as this object lives.
    ~TPickerFixtureRuntime() override { Free(Manifest); }
    TPYXSkinManifest* SkinManifest() override { return Manifest; }
    TPYXSkinManifest* Manifest = New<TPYXSkinManifest>();
};

// Fixture for both pickers. It supplies a running skin and an active theme with two colours,
// Skin.Accent and Skin.Back, and one font, Skin.Title, which the pickers offer as resources to
// link to. Tests either load a form and work its controls directly, or run it modally with a
// script of idle steps.
class ORVOSEPickersTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIButtonsUnit, &PYXGraphicsUnit});
        Runtime = std::make_unique<TPickerFixtureRuntime>();
        Theme = New<TPYXSkinTheme>(nullptr);
        // The theme is made active while still empty; the resources added below go into the same
        // object.
        SetActiveSkinTheme(Theme);
        Theme->Items()->AddColor(u"Skin.Accent", TColor(0x3060C0));
        Theme->Items()->AddColor(u"Skin.Back", TColor(0x202020));
        // The cast relies on the class passed to Add: the item is created as a TPYXFont.
        TitleFont = static_cast<TPYXFont*>(Theme->Items()->Add(u"Skin.Title", TPYXFont::StaticClass()));
        TitleFont->SetName(u"DejaVu Serif");
        // The linking test finds this size again as -20 in the picker's value and as "20" in its
        // edit.
        TitleFont->SetSize(20);
    }
    void TearDown() override
    {
        // The theme is withdrawn as the active one before it is freed, so the global is not left
        // pointing at a dead object.
        SetActiveSkinTheme(nullptr);
        Free(Theme);
        // Without this reset the runtime would outlive the base TearDown, since members are
        // destroyed only after it.
        Runtime.reset();
        TNUXUITest::TearDown();
    }

    std::unique_ptr<TPickerFixtureRuntime> Runtime;
    TPYXSkinTheme* Theme = nullptr;
    TPYXFont* TitleFont = nullptr;
};

// --- Colour picker --------------------------------------------------------------------------

TEST_F(ORVOSEPickersTest, PickingAThemeColourLinksAndMovingThePickerUnlinks)
{
    TPYXObjectPtr<TNUXResourceColor> colour(New<TNUXResourceColor>(nullptr));
    // A literal value without a resource ID: the colour starts unlinked.
    colour->SetValue(0xFF112233);
    TPYXObjectPtr<TORVOSEColorPickerForm> form(New<TORVOSEColorPickerForm>(nullptr));
    form->Load(colour.get());
    EXPECT_EQ(form->ColorPicker->Color(), 0xFF112233u);
    EXPECT_FALSE(form->btnApply->Enabled());
    EXPECT_TRUE(form->cbResources->Buttons()->GetItem(0)->Enabled()) << "a new resource only for an unlinked colour";

    // The notifying setter is used so that the form reacts as it does to a choice by the user: it
    // links, updates the picker and enables Apply.
    form->cbResources->SetItemIndexWithNotify(form->cbResources->IndexOf(u"Skin.Accent"), true);
    EXPECT_EQ(form->cbResources->Text(), u"Skin.Accent");
    // The theme stores a plain TColor, so the picker is expected to show it with full alpha, 255.
    EXPECT_EQ(form->ColorPicker->Color(), AlphaColorFromColor(TColor(0x3060C0), 255)) << "the picker shows it";
    EXPECT_EQ(form->ColorPalette->Color(), form->ColorPicker->Color());
    EXPECT_TRUE(form->btnApply->Enabled());
    // Once linked, the button for a new resource goes off.
    EXPECT_FALSE(form->cbResources->Buttons()->GetItem(0)->Enabled());
    form->btnApply->Click();
    // Apply stores the link as the resource's name in the colour's ID.
    EXPECT_EQ(colour->ID(), u"Skin.Accent");

    // Any colour set in the picker itself replaces the link, so the resource box empties and the
    // next Apply writes a value with an empty ID.
    form->ColorPicker->SetColor(0xFF445566);
    EXPECT_EQ(form->cbResources->Text(), UnicodeString()) << "the user's own colour drops the link";
    form->Apply();
    EXPECT_EQ(colour->ID(), UnicodeString());
    EXPECT_EQ(colour->Value(), 0xFF445566u);
}

TEST_F(ORVOSEPickersTest, TheColourPickerShowsAllOfItsEditsAndGrowsWithItsWindow)
{
    TPYXObjectPtr<TORVOSEColorPickerForm> form(New<TORVOSEColorPickerForm>(nullptr));
    // The form is really shown and its messages processed, so that the sizes checked below are the
    // ones after alignment.
    form->Show();
    Application->ProcessMessages();
    // Compares a control's bounds with the client area of its own parent, so the same check works
    // for the form's controls and for the edits nested in the picker. A control that ends exactly
    // on the client edge still counts as inside.
    const auto inside = [](TControl* AControl) {
        const TRect r = AControl->BoundsRect();
        const TRect client = AControl->Parent()->ClientRect();
        return r.Left >= 0 && r.Top >= 0 && r.Right <= client.Right && r.Bottom <= client.Bottom;
    };
    for (TControl* c : std::initializer_list<TControl*>{form->ColorPicker, form->ColorPalette, form->btnOK,
                                                         form->btnCancel, form->btnApply})
        EXPECT_TRUE(inside(c)) << StringToUtf8(c->ClassName());
    // The picker's own edits (A, R, G, B, H, S, L and the hex box) lie inside it.
    for (Integer i = 0; i < form->ColorPicker->ControlCount(); ++i)
        EXPECT_TRUE(inside(form->ColorPicker->Controls(i))) << i;
    EXPECT_EQ(form->BorderStyle(), bsSizeable);
    // The width is kept from before the resize, because the palette has to grow with the form and
    // not merely move.
    const Integer paletteWidth = form->ColorPalette->Width();
    form->SetBounds(form->Left(), form->Top(), form->Width() + 100, form->Height() + 50);
    Application->ProcessMessages();
    EXPECT_GT(form->ColorPalette->Width(), paletteWidth);
    // Within a cell of the edge: the palette keeps whole cells.
    EXPECT_NEAR(form->ColorPalette->BoundsRect().Right, form->ClientWidth() - 8, 16);
    EXPECT_TRUE(inside(form->ColorPalette));
    EXPECT_TRUE(inside(form->btnApply));
    // The button keeps its distance of 8 from the right and bottom edges after the form has grown
    // by 100 and 50.
    EXPECT_EQ(form->btnApply->BoundsRect().Right, form->ClientWidth() - 8);
    EXPECT_EQ(form->btnApply->BoundsRect().Bottom, form->ClientHeight() - 8);
}

TEST_F(ORVOSEPickersTest, TheColourPickerAppliesOnlyOnOk)
{
    TPYXObjectPtr<TNUXResourceColor> colour(New<TNUXResourceColor>(nullptr));
    colour->SetValue(0xFF112233);
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    // The first step changes both the colour and the coloration flag, the second closes the dialog
    // with Cancel.
    script.Steps = {[] {
                        auto* form = TDialogScript::Modal<TORVOSEColorPickerForm>();
                        form->cbAllowColoration->SetChecked(false);
                        form->ColorPicker->SetColor(0xFF00FF00);
                    },
                    [] { TDialogScript::Modal<TORVOSEColorPickerForm>()->btnCancel->Click(); }};
    TORVOSEColorPickerForm::Execute(colour.get());
    // The edits were made in the dialog only; after Cancel the colour still has its first value.
    EXPECT_EQ(colour->Value(), 0xFF112233u);
    // Only the closing step is exchanged, so the second run repeats the same edits and differs
    // from the first in nothing but OK.
    script.Steps.back() = [] { TDialogScript::Modal<TORVOSEColorPickerForm>()->btnOK->Click(); };
    // The first run left Next past its steps; without the rewind the second dialog would not get
    // them again.
    script.Next = 0;
    TORVOSEColorPickerForm::Execute(colour.get());
    // The script is a local variable, so the handler must be removed before the test returns.
    Application->SetOnIdle({});
    EXPECT_EQ(colour->Value(), 0xFF00FF00u);
    EXPECT_FALSE(colour->AllowColoration());
}

// --- Font picker ----------------------------------------------------------------------------

TEST_F(ORVOSEPickersTest, TheSizeIsStoredAsMinusTheTypedNumber)
{
    // Sizes are kept negated: "12" gives -12, and surrounding blanks are ignored, so " 8 " gives
    // -8. Text without a number, including an empty one, falls back to 1 and so gives -1, never 0.
    const std::pair<const char16_t*, Integer> cases[] = {{u"12", -12}, {u" 8 ", -8}, {u"abc", -1}, {u"", -1}};
    for (const auto& [text, size] : cases)
        EXPECT_EQ(TORVOFontPickerForm::ParseSize(text), size);
}

TEST_F(ORVOSEPickersTest, AdaptersServeExactlyTheirClasses)
{
    TPYXObjectPtr<TNUXResourceFont> plain(New<TNUXResourceFont>(nullptr));
    TPYXObjectPtr<TPYXFont> skin(New<TPYXFont>(nullptr));
    TPYXObjectPtr<TFontPickerFixtureFont> other(New<TFontPickerFixtureFont>(nullptr));
    // The adapter is chosen by the font's class, and the caller owns the one it gets here.
    TPYXObjectPtr<TORVOFontPickerValueAdapter> a(TORVOFontPickerValueAdapters::Get(plain.get()));
    TPYXObjectPtr<TORVOFontPickerValueAdapter> b(TORVOFontPickerValueAdapters::Get(skin.get()));
    EXPECT_FALSE(a->IsAlphaSupported() || a->IsShadowSupported());
    EXPECT_TRUE(a->IsAssignedValuesSupported() && a->IsResourcesSupported());
    EXPECT_TRUE(b->IsAlphaSupported() && b->IsShadowSupported());
    EXPECT_EQ(b->ResourceClass(), TPYXFont::StaticClass());
    // The message is checked too, which EXPECT_THROW cannot do, so the exception is caught by
    // hand.
    try {
        TORVOFontPickerValueAdapters::Get(other.get());
        ADD_FAILURE() << "a derived class is not served";
    } catch (const EORVOFontPickerValueAdapterUnsupported& e) {
        EXPECT_EQ(UnicodeString(e.Message()), u"Class is not supported");
    }
    // An adapter refuses a target of another class: this one was obtained for a TPYXFont and is
    // given a TNUXResourceFont.
    EXPECT_THROW(b->ApplyTo(plain.get()), EInvalidOperation);
    EXPECT_THROW(TORVOFontPickerForm::Execute(other.get()), EORVOFontPickerValueAdapterUnsupported)
        << "before anything shows";
}

TEST_F(ORVOSEPickersTest, APlainFontShowsNoShadowAndWritesOnlyItsGroups)
{
    TPYXObjectPtr<TNUXResourceFont> font(New<TNUXResourceFont>(nullptr));
    font->SetName(u"DejaVu Sans");
    font->SetSize(10);
    TPYXObjectPtr<TORVOFontPickerForm> form(New<TORVOFontPickerForm>(nullptr));
    // The adapter goes straight to the form, which works on its own copy of the values; the font
    // changes only at Apply.
    form->LoadValue(TORVOFontPickerValueAdapters::Get(font.get()));
    // The plain font's adapter reports no shadow support, so the whole group is hidden.
    EXPECT_FALSE(form->gbShadow->Visible());
    EXPECT_EQ(form->cbFontSize->Text(), u"10");
    // The label of each value group carries a check box that says whether Apply writes that group.
    EXPECT_EQ(form->lbFontSize->CheckBoxMode(), msgcbToggleEnableState);
    ASSERT_NE(form->lvFontList->FocusedNode(), nullptr) << "the installed face is listed";
    EXPECT_EQ(form->lvFontList->FocusedNode()->Caption(), u"DejaVu Sans");
    // The trailing blank is part of the expected item text.
    EXPECT_EQ(form->cbbQuality->Items()->Strings(1), u"fqDraft ");

    // Bold is switched on here, but its group is switched off below, so the font must not receive
    // it.
    form->cbBold->Click();
    form->cbFontSize->SetText(u"abc");
    // The edit is parsed on every change by the rule of ParseSize, so "abc" gives -1 at once.
    EXPECT_EQ(form->Value()->FSize, -1);
    form->cbFontSize->SetText(u"14");
    EXPECT_TRUE(form->btnApply->Enabled());
    // With the size group on and the style group off, Apply writes the size 14 and marks
    // rfavHeight as assigned, and leaves the style alone.
    form->lbFontSize->SetCheckBoxState(true);
    form->lbFontStyles->SetCheckBoxState(false);
    form->Apply();
    EXPECT_EQ(font->Size(), 14);
    EXPECT_FALSE(font->Style().Contains(fsBold)) << "the style group is off";
    EXPECT_TRUE(font->AssignedValues().Contains(rfavHeight));
    // Applying uses up the pending change, so the button goes off until the next edit.
    EXPECT_FALSE(form->btnApply->Enabled());
}

TEST_F(ORVOSEPickersTest, LinkingAThemeFontCopiesItsValuesAndClearsTheGroups)
{
    TPYXObjectPtr<TPYXFont> font(New<TPYXFont>(nullptr));
    font->SetName(u"DejaVu Sans");
    TPYXObjectPtr<TORVOFontPickerForm> form(New<TORVOFontPickerForm>(nullptr));
    form->LoadValue(TORVOFontPickerValueAdapters::Get(font.get()));
    EXPECT_TRUE(form->gbShadow->Visible());
    // The name group is ticked first, so that the test can see linking clear it.
    form->lbFontName->SetCheckBoxState(true);
    form->cbResources->SetItemIndexWithNotify(form->cbResources->IndexOf(u"Skin.Title"), true);
    EXPECT_EQ(form->Value()->FName, u"DejaVu Serif");
    // The linked font has size 20, which the picker holds as -20 and shows as "20".
    EXPECT_EQ(form->Value()->FSize, -20);
    EXPECT_EQ(form->cbFontSize->Text(), u"20");
    EXPECT_FALSE(form->lbFontName->CheckBoxState()) << "everything comes from the linked font";
    form->Apply();
    EXPECT_EQ(font->ID(), u"Skin.Title");
    // A linked font assigns nothing of its own: no group is marked, and the ID alone carries the
    // choice.
    EXPECT_TRUE(font->AssignedValuesEx().Empty());
}

TEST_F(ORVOSEPickersTest, AllowColorationIsGreyedWhenTheManifestForbidsIt)
{
    struct Case {
        bool FontAllows, ManifestAllows;
        TCheckBoxState State;
    };
    // The font's own flag decides first. If it is off, the box is unchecked whatever the manifest
    // says; if it is on, the box is checked when the manifest allows coloration and greyed when it
    // does not.
    const Case cases[] = {{true, true, cbChecked}, {true, false, cbGrayed}, {false, true, cbUnchecked},
                          {false, false, cbUnchecked}};
    TPYXObjectPtr<TPYXFont> font(New<TPYXFont>(nullptr));
    TPYXObjectPtr<TORVOFontPickerForm> form(New<TORVOFontPickerForm>(nullptr));
    for (const Case& c : cases) {
        font->SetAllowColoration(c.FontAllows);
        // Both flags are set before LoadValue because the box takes its state during loading; one
        // form serves all four cases.
        Runtime->Manifest->SetAllowColoration(c.ManifestAllows);
        form->LoadValue(TORVOFontPickerValueAdapters::Get(font.get()));
        EXPECT_EQ(form->cbAllowColoration->State(), c.State);
    }
}

TEST_F(ORVOSEPickersTest, TheFontPickerIsDrivenToOk)
{
    TPYXObjectPtr<TPYXFont> font(New<TPYXFont>(nullptr));
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    // The first step turns the shadow group on, sets a blur of 4 and picks the first direction
    // button; the second presses OK, and only then does the font receive them.
    script.Steps = {[] {
                        auto* form = TDialogScript::Modal<TORVOFontPickerForm>();
                        form->gbShadow->SetCheckBoxState(true);
                        form->seBluring->SetValue(4);
                        // SD[0] stands for mzLeftTop, as the check on the shadow's direction
                        // shows.
                        form->SD[0]->SetStateWithNotify(true);
                    },
                    [] { TDialogScript::Modal<TORVOFontPickerForm>()->bOk->Click(); }};
    EXPECT_TRUE(TORVOFontPickerForm::Execute(font.get()));
    Application->SetOnIdle({});
    // The ticked group is what marks the shadow as assigned; blur and direction are written along
    // with it.
    EXPECT_TRUE(font->AssignedValuesEx().Contains(afavShadow));
    EXPECT_EQ(font->Shadow()->Blur(), 4);
    EXPECT_EQ(font->Shadow()->Direction(), mzLeftTop);
}

} // namespace
