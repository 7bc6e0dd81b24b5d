// The object inspector walked over the editor's own template project on a
// real display, as a designer works: a control clicked on the design desktop
// fills the inspector beside it; its name, a colour (confirmed) and its
// content offsets (cancelled) go through their dialogs and change only what
// was confirmed; a picture that ImageMagick drew is loaded into a button's
// texture, which gets 4 vertical frames and margins, and the desktop shows
// the button drawn from it. The inspector, the font editor with its picker
// and the texture editor are kept as screenshots. ctest runs it in the entry
// V3SkinEditorX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_SkinEditor --gtest_filter='ORVOSEInspectorWalkX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "tests/support/ScreenPixel.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEvents.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "tests/version3/SkinEditor/ORVOSE.InspectorX11TestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.SkinControlTestSupport.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEditor/ORVOSE.ColorPalette.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEditor/ORVOSE.FontEditor.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.PlaceEditors.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEditor/ORVOSE.TextureEditor.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Skins.h"
#include "version3/SkinEngine/PYX.Skins.v300.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {
namespace {

// Each test opens an inspector row's modal dialog and drives it with a script of steps, where a
// step answers false until what it waits for is there. The fixture links the pieces as the editor
// does: a selection on the desktop sets the inspected object, and a reported property change
// raises a counter. Tests compare snapshots of all rows before and after a dialog, so a change to
// a row nobody touched shows up as well. The texture test goes on to read pixels from the screen,
// which is why its picture has exactly known edges and fills.
constexpr unsigned KeyReturn = 0xFF0D, KeyEscape = 0xFF1B, KeyEnd = 0xFF57, KeyBackSpace = 0xFF08;

// The texture's picture: 4 frames of 12 x 12 one above the other, each a
// white 3-pixel edge around a fill of its own.
constexpr uint32_t FrameFills[] = {0xC00000, 0x00C000, 0x0000C0, 0xC0C000};
// The edge differs from all four fills, so one pixel tells whether an edge or a fill was drawn.
constexpr uint32_t FrameEdge = 0xFFFFFF;

// Replaces what an edit the pointer clicked into holds.
void Retype(const std::string& AText, Integer AOldLength)
{
    // End puts the caret behind the last character, wherever the click set it. AOldLength is an
    // upper bound: callers pass 3 for a field holding "2", and the surplus backspaces find nothing
    // to delete.
    X11TestPressKey(KeyEnd);
    for (Integer i = 0; i < AOldLength; ++i)
        X11TestPressKey(KeyBackSpace);
    X11TestTypeText(AText);
}

std::string Hex(uint32_t AColor)
{
    // 0x00C000 becomes "#00C000", the zeros kept by %06X. The longest result for 32 bits is "#"
    // with eight digits and the terminator, 10 of the 16 bytes.
    char text[16];
    snprintf(text, sizeof text, "#%06X", AColor);
    return text;
}

// The fixture owns one Host form, which in turn owns the desktop and the inspector, and keeps the
// event handlers as members so that they outlive both.
class ORVOSEInspectorWalkX11Test : public TV3ControlsX11Test {
protected:
    void SetUp() override
    {
        TV3ControlsX11Test::SetUp();
        // The base's skip does not end this function by itself; without the return the windows
        // below would be built with no display to show them.
        if (IsSkipped())
            return;
        // The inspector's editors in the editor's start-up order.
        StartUnits({&NUXMUIUnit, &NUXFormsUnit, &PYXTypesUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXDisplaysUnit, &PYXFormsPlacementUnit, &PYXSceneControllerUnit, &PYXManagerUnit, &PYXSkinsUnit,
                    &PYXSkinsV350Unit, &PYXSkinsV300Unit, &ORVOSEObjectInspectorUnit, &ORVOSEPropertyEditorsUnit,
                    &ORVOSEFontEditorUnit, &ORVOSERectPropertyEditorsUnit, &ORVOSETextureEditorUnit,
                    &ORVOSEPlaceEditorsUnit, &ORVOSEPopupMenuPropertyEditorUnit});
        ConfigureSkinEngine();

        // The editor's main window in small: the desktop, the inspector
        // beside it.
        Host = New<TForm>(nullptr, 0);
        // The form stays at the bounds given next instead of being placed by the screen, so both
        // panes lie at known positions.
        Host->SetPosition(poDesigned);
        Host->SetBounds(20, 20, 1300, 860);
        Host->SetCaption(u"Inspector walk");
        Desktop = New<TORVOSEDesignDesktop>(Host);
        // The desktop takes x 0 to 860 and the inspector 870 to 1290, which leaves a 10-pixel gap
        // and fits the 1300-pixel host.
        Desktop->SetBounds(0, 0, 860, 860);
        Desktop->SetColor(TColor(0x515151));
        Desktop->SetParent(Host);
        // This sets a desktop shared beyond the fixture; TearDown sets it back to null before the
        // object is freed.
        SetDesignDesktop(Desktop);
        Inspector = New<TORVOSEObjectInspector>(Host);
        Inspector->SetParent(Host);
        Inspector->SetBounds(870, 0, 420, 850);
        // Both handlers are connected before the skin is loaded and a form is set, so no selection
        // made by a test can miss the inspector.
        Desktop->OnSelectionChanged = SelectionChanged.Event();
        Inspector->OnPropertyChanged = PropertyChanged.Event();
        Host->Show();
        // Clicks are sent to screen positions, so the host has to be on the display before
        // anything else is done.
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Host->Handle()); }));

        TPYXSkin skin;
        ASSERT_TRUE(SkinManager()->LoadSkin(Utf8ToString(SourceFolder() + "/programs/ORVO3SE/data/DEFAULT.ovk3proj"),
                                            &skin));
        SkinEngineManager()->LoadSkin(&skin);
        Main = SkinEngineManager()->FindForm(u"ORVOMainForm");
        ASSERT_NE(Main, nullptr);
        // From here on the loaded form is the one edited on the desktop, and OnScreen converts
        // through it.
        Desktop->SetCurrentForm(Main);
        Settle(30);
    }
    void TearDown() override
    {
        // After a skip the units were never started, and none of the objects below exist.
        if (IsUnitStarted(&PYXManagerUnit)) {
            Application->SetOnIdle({});
            // The desktop lets go of the form first, as unloading the skin takes the form away;
            // the host with the desktop and the inspector goes last.
            if (Desktop)
                Desktop->SetCurrentForm(nullptr);
            SkinEngineManager()->UnloadSkin();
            SetDesignDesktop(nullptr);
            Free(Host);
        }
        TV3ControlsX11Test::TearDown();
    }

    // The designer's click on a control of the edited form.
    TPoint OnScreen(TPYXControl* AControl, const TPoint& AAt) const
    {
        // AAt counts from the control's own corner. With bounds starting at 100, 40, the point 10,
        // 10 becomes 110, 50 on the form and is then moved to screen coordinates.
        const TRect& r = AControl->Bounds();
        return Main->ClientToScreen(TPoint{r.Left + AAt.X, r.Top + AAt.Y});
    }
    bool Select(TPYXControl* AControl)
    {
        // The click goes to the middle, so the control must not be covered there and must take
        // clicks itself.
        const TPoint p = OnScreen(AControl, {AControl->Width() / 2, AControl->Height() / 2});
        X11TestClickAt(p.X, p.Y);
        // Two things have to arrive: the desktop's selection, and the inspector's object, which
        // follows through the SelectionChanged handler. Waiting for the first alone could read
        // rows of the object inspected before.
        const bool selected =
            PumpUntil([&] { return Desktop->Selection() == AControl && Inspector->InspectedObject() == AControl; });
        // The message names what was hit instead; the result is returned too, so that callers can
        // stop with an ASSERT.
        EXPECT_TRUE(selected) << "selected instead: "
                              << (Desktop->Selection() ? StringToUtf8(Desktop->Selection()->Name()) : "nothing");
        return selected;
    }
    // Every row's value by its full name.
    std::map<UnicodeString, UnicodeString> Rows() const
    {
        // The full name is the key, so nested properties with the same short name stay apart.
        // Column 1 holds the value.
        std::map<UnicodeString, UnicodeString> rows;
        for (Integer i = 0; i < Inspector->GetItemCount(); ++i)
            rows[Inspector->Row(i)->Info()->GetFullName()] = Inspector->Row(i)->Text(1);
        return rows;
    }
    // What differs between two snapshots, as "name: before -> after" lines.
    static std::string Changes(const std::map<UnicodeString, UnicodeString>& ABefore,
                               const std::map<UnicodeString, UnicodeString>& AAfter)
    {
        std::string out;
        // Only rows of the later snapshot are walked. A new row is listed with "(none)" as its old
        // value, and an unchanged one adds nothing, so equal snapshots give an empty string.
        for (const auto& [name, value] : AAfter) {
            auto old = ABefore.find(name);
            if (old == ABefore.end() || old->second != value)
                out += StringToUtf8(name) + ": " + (old == ABefore.end() ? "(none)" : StringToUtf8(old->second)) +
                       " -> " + StringToUtf8(value) + "\n";
        }
        // A row that vanished is not met by the loop above; the differing counts give it away, for
        // instance "rows: 40 -> 39".
        if (ABefore.size() != AAfter.size())
            out += "rows: " + std::to_string(ABefore.size()) + " -> " + std::to_string(AAfter.size()) + "\n";
        return out;
    }

    bool RunRowDialog(const UnicodeString& ACaption, TX11TestScript& AScript)
    {
        // The row is looked up at the time of the call, so rows rebuilt by an earlier dialog do no
        // harm.
        return RunInspectorRowDialog(Inspector, Inspector->FindItem(ACaption), AScript);
    }

    TForm* Host = nullptr;
    TORVOSEDesignDesktop* Desktop = nullptr;
    TORVOSEObjectInspector* Inspector = nullptr;
    TPYXForm* Main = nullptr;
    // Counts the inspector's reports, so a test can tell one confirmed change from none or from
    // two.
    Integer Changed = 0;
    // The inspector gets whatever the desktop has selected, null included.
    TEventFunction<TNotifyEvent> SelectionChanged{[this](TObject*) {
        Inspector->SetInspectedObject(Desktop->Selection());
    }};
    TEventFunction<TORVOSEObjectInspectorPropertyChangedEvent> PropertyChanged{
        [this](TObject*, TObject*, const TPropInfo*, TORVOSEPropertyInfo*) { ++Changed; }};
};

TEST_F(ORVOSEInspectorWalkX11Test, ADesktopControlsRowsChangeOnlyWhatTheirDialogsConfirmed)
{
    // A cover display dropped into the body beside the template's buttons.
    TPYXLayoutCustomItem* body = nullptr;
    // The lookup yields the general item type; the cast to a container below holds because
    // MainBody is one in this template.
    ASSERT_TRUE(SkinEngineManager()->FindLayoutItem(u"MainBody", body));
    auto* cover = static_cast<TPYXCoverArtDisplay*>(
        static_cast<TPYXLayoutContainer*>(body)->CreateControl(TPYXCoverArtDisplay::StaticClass()));
    cover->SetName(u"CoverArt1");
    // Anchored left and top only, the display keeps its 60 x 28 size, with 120 and 6 as its
    // distances from the container's left and top.
    cover->PlaceInfo()->SetAnchors({akLeft, akTop});
    cover->PlaceInfo()->SetMargins({120, 6, 0, 0});
    cover->PlaceInfo()->SetSize({60, 28});
    cover->SetBorderColor(TColor(0x302010)); // shown as ARGB: #FF102030
    cover->SetContentOffsets({1, 2, 3, 4});
    Settle();

    ASSERT_TRUE(Select(cover)) << "a click on the desktop selects the control and fills the inspector";
    ASSERT_NE(Inspector->FindItem(u"Name"), nullptr);
    EXPECT_EQ(Inspector->FindItem(u"Name")->Text(1), u"CoverArt1");
    EXPECT_EQ(Inspector->FindItem(u"BorderColor")->Text(1), u"#FF102030");
    EXPECT_EQ(Inspector->FindItem(u"ContentOffsets")->Text(1), u"1,2,3,4");
    Settle();
    X11Screenshot("v3-walk-inspector");

    // The name, through its dialog.
    auto before = Rows();
    {
        TX11TestScript script;
        // The steps click, type, wait for the text and confirm separately, because keys sent to X
        // reach the edit only after messages have been handled.
        script.Steps = {[] {
                            auto* dialog = ShownActive<TORVOSENamePropertyEditor>();
                            // Until the dialog is shown and active there is nothing to click, and
                            // the step answers false.
                            if (dialog)
                                ClickCentre(dialog->edName);
                            return dialog != nullptr;
                        },
                        [] {
                            // 9 is the length of "CoverArt1", the name being replaced.
                            Retype("Cover", 9);
                            return true;
                        },
                        [] { return Shown<TORVOSENamePropertyEditor>()->edName->Text() == u"Cover"; },
                        [] {
                            // Enter goes out only after the step before has seen the complete new
                            // name in the edit.
                            X11TestPressKey(KeyReturn);
                            return true;
                        }};
        ASSERT_TRUE(RunRowDialog(u"Name", script));
    }
    EXPECT_EQ(cover->Name(), u"Cover");
    auto after = Rows();
    // The text has to match as a whole, so a second changed row would fail it as surely as a
    // missing one.
    EXPECT_EQ(Changes(before, after), "Name: CoverArt1 -> Cover\n");
    EXPECT_EQ(Changed, 1);

    // The border colour, picked in the colour dialog and confirmed.
    before = after;
    {
        TX11TestScript script;
        script.Steps = {[] {
                            // The font editor's class serves as the colour dialog too; a visible
                            // colour editor shows that it is ready for a click.
                            auto* dialog = ShownActive<TORVOFontPropertyEditor>();
                            if (!dialog || !dialog->ceEditor->Control()->Visible())
                                return false;
                            // The colour dialog picks from its palette: the
                            // red cell.
                            const TRect& r = dialog->ColorPalette->Colors()->GetItem(21)->Rect;
                            const TPoint p =
                                dialog->ColorPalette->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
                            X11TestClickAt(p.X, p.Y);
                            return true;
                        },
                        [] { return Shown<TORVOFontPropertyEditor>()->Color() == TGpColor(0xFFFF0000); },
                        [] {
                            // The picked colour has already been read back by the step before, so
                            // the screenshot and OK come after the choice took hold.
                            Settle();
                            X11Screenshot("v3-walk-colour-dialog");
                            ClickCentre(Shown<TORVOFontPropertyEditor>()->bOk);
                            return true;
                        }};
        ASSERT_TRUE(RunRowDialog(u"BorderColor", script));
    }
    // TColor keeps red in its lowest byte, so this is the same red that the dialog and the row
    // write as FFFF0000 in ARGB order. In the same way 0x302010 was shown as #FF102030.
    EXPECT_EQ(cover->BorderColor(), TColor(0x0000FF));
    after = Rows();
    EXPECT_EQ(Changes(before, after), "BorderColor: #FF102030 -> #FFFF0000\n");
    EXPECT_EQ(Changed, 2);

    // The content offsets: a side typed into the rect dialog, cancelled.
    before = after;
    {
        TX11TestScript script;
        script.Steps = {[] {
                            auto* dialog = ShownActive<TORVORectPropertyEditor>();
                            // The spin edit's inner edit is the control that takes the caret, so
                            // it is the one clicked.
                            if (dialog)
                                ClickCentre(dialog->seTop->InnerSpinEdit());
                            return dialog != nullptr;
                        },
                        [] {
                            // The top side holds "2"; three backspaces leave room for longer
                            // values.
                            Retype("9", 3);
                            return true;
                        },
                        [] { return Shown<TORVORectPropertyEditor>()->seTop->InnerSpinEdit()->Text() == u"9"; },
                        [] {
                            // By now the dialog does hold the 9, so an unchanged control proves
                            // that Cancel drops it and not that the typing failed.
                            ClickCentre(Shown<TORVORectPropertyEditor>()->bCancel);
                            return true;
                        }};
        ASSERT_TRUE(RunRowDialog(u"ContentOffsets", script));
    }
    EXPECT_EQ(cover->ContentOffsets(), (TRect{1, 2, 3, 4}));
    // No row may differ, neither the offsets nor one that depends on them.
    EXPECT_EQ(Changes(before, Rows()), "");
    EXPECT_EQ(Changed, 2) << "a cancelled dialog reports nothing";
}

TEST_F(ORVOSEInspectorWalkX11Test, APictureFromImageMagickGivesAButtonFourFramesAndMarginsOnTheDesktop)
{
    // The picture goes into a folder of the test's own, and its native path is used both by the
    // shell command and in the file dialog.
    const TTestFolder folder("orvo3se-walk");
    const std::string picture = folder.Native("frames.png");
    // Frame i starts at row 12 * i. For i = 1 the rectangle runs from 3,15 to 8,20, both corners
    // included: 6 x 6 pixels of fill with 3 pixels of edge on each side.
    std::string draw;
    for (int i = 0; i < 4; ++i)
        draw += " -fill '" + Hex(FrameFills[i]) + "' -draw 'rectangle 3," + std::to_string(12 * i + 3) + " 8," +
                std::to_string(12 * i + 8) + "'";
    // The canvas has the edge colour, so only the fills are drawn. The single quotes keep the
    // shell from taking a "#" at the start of a word for a comment, and PNG32 asks for a file with
    // 8-bit RGBA.
    const std::string convert = "convert -size 12x48 xc:'" + Hex(FrameEdge) + "'" + draw + " PNG32:'" + picture + "'";
    // A missing convert program ends the test here as well, with the command in the message.
    ASSERT_EQ(std::system(convert.c_str()), 0) << convert;

    auto* button = FindSkinControl<TPYXButton>(u"MainBody", u"PlaylistButton");
    ASSERT_NE(button, nullptr);
    // The pixel positions checked at the end are counted within a 20 x 20 button; another size in
    // the template would make them wrong.
    ASSERT_EQ(button->Bounds().Width(), 20);
    ASSERT_EQ(button->Bounds().Height(), 20);
    ASSERT_TRUE(Select(button));
    const auto before = Rows();

    TX11TestScript script;
    // The first step fills this in, and later steps reach it by reference. It is still null while
    // the script is being put together.
    TORVOSESkinImagePropertyEditor* editor = nullptr;
    // A spin edit clicked, its value typed, and the editor's value read back.
    auto spin = [&](std::function<TNUXSpinEdit*()> AEdit, const std::string& AValue, std::function<bool()> ATook) {
        // AEdit is copied into the step, as the parameter is gone when the step runs. It is called
        // only then, when editor has been set.
        script.Steps.push_back([AEdit] {
            ClickCentre(AEdit()->InnerSpinEdit());
            return true;
        });
        script.Steps.push_back([AValue] {
            // Four backspaces cover any value of up to four characters in these fields.
            Retype(AValue, 4);
            return true;
        });
        // The caller's condition becomes a step of its own, which holds the script until the typed
        // value has reached the editor.
        script.Steps.push_back(ATook);
    };
    // This assignment replaces the whole list, so steps added through spin have to come after it.
    script.Steps = {[&] {
                        editor = ShownActive<TORVOSESkinImagePropertyEditor>();
                        if (editor)
                            ClickCentre(editor->Button(u"bOpen"));
                        return editor != nullptr;
                    },
                    // The file dialog over it takes the picture's name.
                    [&] {
                        TForm* active = Screen->ActiveForm();
                        // The file dialog is told from the editor by being another active form
                        // that is modal; before it appears the path would be typed into the wrong
                        // window.
                        if (!active || active == editor || !active->FormState().Contains(fsModal))
                            return false;
                        Settle();
                        X11TestTypeText(picture);
                        X11TestPressKey(KeyReturn);
                        return true;
                    },
                    [&] { return Screen->ActiveForm() == editor && editor->WorkingImage()->Width() == 12; }};
    // The frame count comes first and is read from the working image, not from the edit, so it
    // shows that the typed 4 was applied.
    spin([&] { return editor->FramesTotalEdit(); }, "4", [&] { return editor->WorkingImage()->FrameCount() == 4; });
    script.Steps.push_back([&] {
        // The picture stacks its frames, so the layout must be vertical for each frame to be 12 x
        // 12.
        ClickCentre(editor->LayoutRadio(mbslVertical));
        return true;
    });
    script.Steps.push_back([&] { return editor->WorkingImage()->Layout() == mbslVertical; });
    // The side is captured by value, since the steps run long after the loop has ended; editor
    // stays a reference because it is set later.
    for (Integer side = 0; side < 4; ++side)
        spin([&, side] { return editor->MarginEdit(side); }, "3",
             [&, side] { return editor->MarginEdit(side)->Value() == 3; });
    script.Steps.push_back([&] {
        // The four edits are checked together as one rectangle before OK, so a side written to the
        // wrong place keeps the script from going on.
        if (editor->Margins() != TRect{3, 3, 3, 3})
            return false;
        Settle();
        X11Screenshot("v3-walk-texture-editor");
        ClickCentre(editor->OkButton());
        return true;
    });
    ASSERT_TRUE(RunRowDialog(u"Skin", script));

    TNUXSkinImage* skin = button->Skin();
    // The size is that of the whole picture, 12 x 48, and not of one 12 x 12 frame.
    EXPECT_EQ(skin->Width(), 12);
    EXPECT_EQ(skin->Height(), 48);
    EXPECT_EQ(skin->FrameCount(), 4);
    EXPECT_EQ(skin->Layout(), mbslVertical);
    EXPECT_EQ(skin->Margins(), (TRect{3, 3, 3, 3}));
    EXPECT_EQ(Changes(before, Rows()), "") << "the texture row's text stays";
    // Picture, frame count, layout and four margins were changed in the dialog, yet confirming it
    // is reported once.
    EXPECT_EQ(Changed, 1);

    // Its frame gone (a click on the body beside it) and the pointer away,
    // the desktop shows it drawn from the first frame: the 3-pixel edges
    // kept, the fill stretched between them.
    const TRect body = button->Container()->Bounds();
    // The point lies 40 pixels inside the body's right edge at half its height, where the
    // container itself has to take the click.
    const TPoint beside = Main->ClientToScreen(TPoint{body.Right - 40, (body.Top + body.Bottom) / 2});
    X11TestClickAt(beside.X, beside.Y);
    ASSERT_TRUE(PumpUntil([&] { return Desktop->Selection() == button->Container(); }));
    // The host ends at 1320, 880, so this point is outside it and no hover can change the frame
    // the button shows.
    X11TestMoveTo(1910, 1070);
    const TPoint centre = OnScreen(button, {10, 10});
    // The repaint after the deselection may take a while, so the centre is polled; the edges are
    // read afterwards from the finished picture.
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(centre.X, centre.Y) == FrameFills[0]; }))
        << std::hex << ScreenPixel(centre.X, centre.Y);
    // With 3-pixel margins on 20 pixels the edges cover 0 to 2 and 17 to 19, so 1 and 18 are the
    // middle of an edge on each axis.
    for (const TPoint& edge : {TPoint{1, 10}, TPoint{18, 10}, TPoint{10, 1}, TPoint{10, 18}})
        EXPECT_EQ(ScreenPixel(OnScreen(button, edge).X, OnScreen(button, edge).Y), FrameEdge)
            << edge.X << "," << edge.Y;
    // 20 - 3 - 3 leaves 14 pixels for the fill, 3 to 16. These points are its outermost ones,
    // where an edge stretched along with the fill would show first.
    for (const TPoint& fill : {TPoint{3, 10}, TPoint{16, 10}, TPoint{10, 3}, TPoint{10, 16}})
        EXPECT_EQ(ScreenPixel(OnScreen(button, fill).X, OnScreen(button, fill).Y), FrameFills[0])
            << fill.X << "," << fill.Y;
    X11Screenshot("v3-walk-texture-on-desktop");
}

TEST_F(ORVOSEInspectorWalkX11Test, TheTitlesFontOpensTheFontEditorWithItsPicker)
{
    // A text display without an action lets clicks through to its container:
    // the structure tree selects it.
    auto* title = FindSkinControl<TPYXTextDisplay>(u"MainTitle", u"MainTitleText");
    ASSERT_NE(title, nullptr);
    // Selecting through the desktop still raises its selection event, so the inspector is filled
    // on the same path as after a click.
    Desktop->Select(title);
    ASSERT_TRUE(PumpUntil([&] { return Inspector->InspectedObject() == title; }));
    // Colour and face are kept before the dialog opens, to compare with after it is left by
    // Escape.
    const TColor color = title->Font()->Color();
    const UnicodeString face = title->Font()->Name();
    TX11TestScript script;
    script.Steps = {[] {
                        auto* dialog = ShownActive<TORVOFontPropertyEditor>();
                        // The colour editor and the font list both have to be visible, which sets
                        // this use of the dialog apart from a plain colour row's.
                        return dialog && dialog->ceEditor->Control()->Visible() && dialog->lvFontList->Visible();
                    },
                    [] {
                        Settle();
                        X11Screenshot("v3-walk-font-editor");
                        X11TestPressKey(KeyEscape);
                        return true;
                    }};
    ASSERT_TRUE(RunRowDialog(u"Font", script));
    EXPECT_EQ(title->Font()->Color(), color);
    EXPECT_EQ(title->Font()->Name(), face);
    // Leaving by Escape must not reach the inspector as a change.
    EXPECT_EQ(Changed, 0);
}

} // namespace
} // namespace v3
