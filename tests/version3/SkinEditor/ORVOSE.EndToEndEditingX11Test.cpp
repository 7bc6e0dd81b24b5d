// ORVO3SE's walk over the design desktop: the new project's main form shown
// as the engine paints it, a control picked in the structure tree and
// another on the canvas, and a text, a colour and a texture changed in the
// object inspector with the desktop showing each (the fixture says how to
// run it).
#include "tests/version3/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TestSurface.h"
#include "tests/version3/SkinEditor/ORVOSE.SkinControlTestSupport.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/SkinEditor/ORVOOptionsDialog.h"
#include "version3/SkinEditor/ORVOSE.ColorPalette.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.Selection.h"
#include "version3/SkinEditor/ORVOSE.FontEditor.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.TextureEditor.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"

namespace v3 {
namespace {

constexpr unsigned KeyEnd = 0xFF57, KeyBackSpace = 0xFF08, KeyP = 0x70;

// The layout item of that name, or the control of that name in it.
TComponent* FindPicked(const UnicodeString& AItem, const UnicodeString& AControl)
{
    if (!AControl.empty())
        return FindSkinControl(AItem, AControl);
    TPYXLayoutCustomItem* item = nullptr;
    return SkinEngineManager()->FindLayoutItem(AItem, item) ? item : nullptr;
}

TPYXScene* MainScene() { return dynamic_cast<TPYXScene*>(SkinEngineManager()->FindForm(u"ORVOMainForm")); }

// A rectangle of the main form (its client coordinates) on the screen.
TRect OnScreen(const TRect& AArea)
{
    const TPoint p = MainScene()->ClientToScreen(TPoint{AArea.Left, AArea.Top});
    return {p.X, p.Y, p.X + AArea.Width(), p.Y + AArea.Height()};
}

// A control's or a layout item's bounds on the screen, from whichever
// form it lies in.
TRect BoundsOnScreen(TComponent* AObject)
{
    TRect bounds;
    TWinControl* form = nullptr;
    if (auto* control = dynamic_cast<TPYXControl*>(AObject); control && control->Container()) {
        bounds = control->Bounds();
        form = control->Container()->GetScene();
    } else if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AObject)) {
        bounds = item->Bounds();
        form = item->GetScene();
    }
    if (!form)
        return {};
    const TPoint p = form->ClientToScreen(TPoint{bounds.Left, bounds.Top});
    return {p.X, p.Y, p.X + bounds.Width(), p.Y + bounds.Height()};
}

TPoint CentreOn(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

std::vector<uint32_t> ScreenOf(const TRect& R) { return E2EScreenRegion(R.Left, R.Top, R.Width(), R.Height()); }

// The pixels of the main form's area that differ from what the form paints
// into a bitmap of its own.
Integer DifferencesFromTheScene(const TRect& AArea)
{
    TPYXScene* scene = MainScene();
    TTestSurface own(scene->ClientWidth(), scene->ClientHeight());
    TCanvas canvas;
    canvas.SetHandle(own.DC);
    scene->Layout()->Paint(&canvas);
    canvas.SetHandle(0);
    const std::vector<uint32_t> screen = ScreenOf(OnScreen(AArea));
    if (screen.size() != size_t(AArea.Width() * AArea.Height()))
        return AArea.Width() * AArea.Height();
    Integer differences = 0;
    for (Integer y = 0; y < AArea.Height(); ++y)
        for (Integer x = 0; x < AArea.Width(); ++x)
            if ((own.At(AArea.Left + x, AArea.Top + y) & 0xFFFFFF) != screen[size_t(y * AArea.Width() + x)])
                ++differences;
    return differences;
}

// The selected control's left half within its frame's outline and handles,
// where the desktop shows the control itself.
TRect InsideTheFrame(const TRect& ABounds)
{
    const Integer handle = TORVOSEDesignDesktopSelection::HandleSize;
    return {ABounds.Left + handle, ABounds.Top + 3, (ABounds.Left + ABounds.Right) / 2 - handle, ABounds.Bottom - 3};
}

TRect WholeForm() { return {0, 0, MainScene()->ClientWidth(), MainScene()->ClientHeight()}; }

// Pixels of a colour whose red stands out: the title's text once red.
Integer ReddishPixels(const std::vector<uint32_t>& APixels)
{
    Integer count = 0;
    for (uint32_t p : APixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        count += r > 150 && g < 90 && b < 90;
    }
    return count;
}

// The window's area of the screen into ORVO_SCREENSHOT_DIR/<name>.png.
void WindowShot(const char* AName, TControl* AControl)
{
    const char* dir = std::getenv("ORVO_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    const TPoint p = AControl->ClientToScreen(TPoint{0, 0});
    char crop[64];
    std::snprintf(crop, sizeof crop, "%dx%d+%d+%d", int(AControl->Width()), int(AControl->Height()), int(p.X),
                  int(p.Y));
    std::filesystem::create_directories(dir);
    const std::string command =
        std::string("import -window root -crop ") + crop + " +repage '" + dir + "/" + AName + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The structure tree's row of the object to click, or the expand button
// of its first parent still collapsed.
TPoint TreePoint(TORVOSEMainForm* AMain, TComponent* AObject)
{
    TNUXTreeView* tree = AMain->tvStructure;
    TNUXTreeViewNode* node = AObject ? tree->FindNodeByData(AObject) : nullptr;
    if (!node)
        return NoPoint;
    TNUXTreeViewNode* shown = node;
    while (shown->VisibleIndex() < 0)
        shown = shown->Parent();
    const TRect row = tree->NodeClientRect(shown);
    if (shown == node)
        return tree->ClientToScreen(TPoint{row.Left + 60, (row.Top + row.Bottom) / 2});
    if (shown->Expanded())
        return NoPoint; // laid out on the next pass
    TNUXTreeViewNodeViewInfo* info = tree->ViewInfo()->NodeViewInfo();
    info->Calculate(shown);
    return tree->ClientToScreen(CentreOn(RectOffset(info->ExpandButtonRect(), 0, row.Top - shown->Bounds().Top)));
}

// The object is the selection everywhere: the tree's row, the inspector's
// object and the desktop's frame around it, its dotted outline black and
// white so that it shows on any skin.
void ExpectSelected(TORVOSEMainForm* AMain, TComponent* AObject)
{
    TNUXTreeViewNode* node = AMain->tvStructure->Selected();
    EXPECT_TRUE(node && node->Data() == AObject) << "the tree's row";
    EXPECT_EQ(AMain->DesignDesktop->Selection(), AObject);
    TORVOSEObjectInspector* inspector = AMain->tvObjectInspector;
    EXPECT_EQ(inspector->InspectedObject(), AObject);
    EXPECT_EQ(AMain->dpInspector->Caption(), AObject->Name() + u": " + AObject->ClassName());
    ASSERT_NE(inspector->FindItem(u"Name"), nullptr);
    EXPECT_EQ(inspector->FindItem(u"Name")->Text(1), AObject->Name());
    TORVOSEDesignDesktopSelection* frame = AMain->DesignDesktop->SelectionFrame();
    ASSERT_TRUE(frame->Visible());
    EXPECT_EQ(frame->Element(), AObject);
    const TPoint topLeft = frame->ClientToScreen(TPoint{0, 0});
    const TRect bounds = BoundsOnScreen(AObject);
    const Integer grow = (TORVOSEDesignDesktopSelection::HandleSize - 1) / 2;
    EXPECT_EQ(topLeft.X + grow, bounds.Left);
    EXPECT_EQ(topLeft.Y + grow, bounds.Top);
    EXPECT_EQ(frame->Width() - 2 * grow, bounds.Width());
    EXPECT_EQ(frame->Height() - 2 * grow, bounds.Height());
    const std::vector<uint32_t> outline = E2EScreenRegion(bounds.Left, bounds.Top, bounds.Width(), 1);
    EXPECT_NE(std::count(outline.begin(), outline.end(), 0xFFFFFFu), 0) << "white in the outline";
    EXPECT_NE(std::count(outline.begin(), outline.end(), 0x000000u), 0) << "black in the outline";
    // Beside a control's frame the quick-access toolbar's first button, Edit
    // Place Info, shows its picture's blue arrows.
    if (dynamic_cast<TPYXControl*>(AObject)) {
        const TPoint bar = frame->ClientToScreen(TPoint{frame->Width() + 1, 0});
        const std::vector<uint32_t> button = E2EScreenRegion(bar.X, bar.Y, 20, 20);
        EXPECT_NE(std::count(button.begin(), button.end(), 0x2F6FC0u), 0) << "the quick-access toolbar's picture";
    }
}

// The screen point of the row's value cell; off the screen while the row
// is not shown.
TPoint ValueCell(TORVOSEMainForm* AMain, const UnicodeString& ACaption)
{
    TORVOSEObjectInspector* inspector = AMain->tvObjectInspector;
    TORVOSEObjectInspectorItem* row = inspector->FindItem(ACaption);
    if (!row)
        return NoPoint;
    TRect cell;
    inspector->Table()->GetCellRect(row->Index(), 1, cell);
    if (cell.Top < 0 || cell.Bottom > inspector->ClientHeight())
        return NoPoint;
    return inspector->ClientToScreen(CentreOn(cell));
}

// The "..." button of the focused row of that caption.
TPoint RowButton(TORVOSEMainForm* AMain, const UnicodeString& ACaption)
{
    TORVOSEObjectInspector* inspector = AMain->tvObjectInspector;
    TORVOSEObjectInspectorItem* row = inspector->FindItem(ACaption);
    const TRect& button = inspector->ViewInfo()->Button()->Bounds();
    if (!row || inspector->FocusedItem() != static_cast<TNUXListViewItem*>(row) || IsEmptyRect(button))
        return NoPoint;
    return inspector->ClientToScreen(CentreOn(button));
}

// The startup dialog's button of the DEFAULT template.
TPoint DefaultTemplateButton()
{
    auto* dialog = Shown<TORVOSENewProjectDialog>();
    return dialog && dialog->SkinCustomButton()->Visible() ? CentreOf(dialog->SkinCustomButton()) : NoPoint;
}

// The new project's main form shown, then the window made 1280 x 800 and
// the pointer moved off it.
bool NewProjectShown(TORVOSEMainForm* AMain)
{
    if (AnyModalShown() || !AMain->ProjectManager()->IsLoaded() || !MainScene() || !MainScene()->Visible() ||
        AMain->DesignDesktop->CurrentForm() != MainScene())
        return false;
    AMain->SetBounds(AMain->Left(), AMain->Top(), 1280, 800);
    E2EPointerMoveTo(1910, 1070);
    return true;
}

// A ctest entry of its own (the walks share one display in turn).
using ORVOSEEndToEndEditingX11Test = ORVOSEEndToEndX11Test;

TEST_F(ORVOSEEndToEndEditingX11Test, TheMainFormShowsLiveAndTheTreeAndTheCanvasSelectItsControls)
{
    Click("the DEFAULT template", DefaultTemplateButton);
    Step("the new project", [this] { return NewProjectShown(Main); });
    Step("the form as the engine paints it", [] {
        if (DifferencesFromTheScene(WholeForm()) > 0)
            return false; // still being painted
        X11Screenshot("orvo3se-e2e-editing-live");
        return true;
    });

    // The title's text takes no clicks on the canvas: the tree picks it,
    // its parents expanded on the way. Items of the windows pinned to the
    // main form are framed as the main form's own.
    const struct {
        const char* Name;
        bool InTree;
        const char16_t* Item;
        const char16_t* Control;
    } picks[] = {
        {"the title's text", true, u"MainTitle", u"MainTitleText"},
        {"the playlist's title", true, u"PlaylistWindowTitle", u""},
        {"the playlist's body", false, u"PlaylistWindowBody", u""},
        {"the equalizer's button", false, u"MainBody", u"EqualizerButton"},
    };
    for (const auto& pick : picks) {
        const std::string name = pick.Name;
        Click(name + (pick.InTree ? " in the tree" : " on the canvas"), [this, pick] {
            TComponent* picked = FindPicked(pick.Item, pick.Control);
            if (pick.InTree)
                return TreePoint(Main, picked);
            return picked ? CentreOn(BoundsOnScreen(picked)) : NoPoint;
        });
        Step(name + " selected", [this, pick, name] {
            TComponent* picked = FindPicked(pick.Item, pick.Control);
            if (Main->DesignDesktop->Selection() != picked) {
                if (!pick.InTree)
                    return false;
                Script.Next -= 4; // an expand button was clicked: the next row down
                return true;
            }
            ExpectSelected(Main, picked);
            X11Screenshot(("orvo3se-e2e-editing-" + StringToUtf8(picked->Name())).c_str());
            E2EPointerMoveTo(1910, 1070);
            return true;
        });
    }
    Step("the pictures for the README", [this] {
        WindowShot("orvo3se-desktop-selection", Main);
        WindowShot("orvo3se-inspector", Main->dpInspector);
        return true;
    });
    Press("Ctrl+P", KeyP, {KeyControl});
    // A window of its own, not modal.
    Step("the options dialog", [] {
        auto* dialog = ::Shown<TORVOOptionsForm>();
        if (!dialog || !dialog->CancelButton()->Visible() || GetActiveWindow() != dialog->Handle())
            return false;
        WindowShot("orvo3se-options", dialog);
        return true;
    });
    Click("its Cancel", [] {
        auto* dialog = ::Shown<TORVOOptionsForm>();
        return dialog ? CentreOf(dialog->CancelButton()) : NoPoint;
    });
    Step("nothing changed", [this] {
        if (::Shown<TORVOOptionsForm>())
            return false;
        EXPECT_FALSE(Project()->GetModified()) << "selecting changes nothing";
        return true;
    });
    Quit();
    RunProgram();
}

TEST_F(ORVOSEEndToEndEditingX11Test, TheInspectorChangesATextAColourAndATextureAndTheDesktopShowsEach)
{
    // The button's new texture: one frame of a single colour.
    const fs::path picture = Folder / "violet.png";
    const std::string convert = "convert -size 20x20 xc:'#C000C0' PNG32:'" + picture.string() + "'";
    ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
    auto title = [] { return static_cast<TPYXTextDisplay*>(FindSkinControl(u"MainTitle", u"MainTitleText")); };
    auto titleArea = [title] { return InsideTheFrame(title()->Bounds()); };
    auto titleOnScreen = std::make_shared<std::vector<uint32_t>>();

    // The row focused by a click on its value, then its "..." button.
    auto openRowDialog = [this](const std::string& AName, const UnicodeString& ACaption) {
        Click(AName + ": its row", [this, ACaption] { return ValueCell(Main, ACaption); });
        Click(AName + ": its button", [this, ACaption] { return RowButton(Main, ACaption); });
    };

    Click("the DEFAULT template", DefaultTemplateButton);
    Step("the new project", [this] { return NewProjectShown(Main); });
    Click("the title's text in the tree", [this, title] { return TreePoint(Main, title()); });
    Step("the title's text selected", [this, title] {
        if (Main->DesignDesktop->Selection() != title())
            Script.Next -= 4; // an expand button was clicked: the next row down
        return true;
    });
    Step("the title as painted", [titleArea, titleOnScreen] {
        if (DifferencesFromTheScene(titleArea()) > 0)
            return false; // still being painted
        *titleOnScreen = ScreenOf(OnScreen(titleArea()));
        return true;
    });

    // The text, typed into the row's own editor over what it held: Esc
    // leaves it as it was, Return applies it.
    auto retypeTemplate = [this, title](const std::string& AName, const std::string& AText) {
        Click(AName + ": the template's row", [this] { return ValueCell(Main, u"Template"); });
        Step(AName + ": typed", [this, title, AText] {
            TORVOSEObjectInspector* inspector = Main->tvObjectInspector;
            TWinControl* typedInto = Screen->ActiveControl();
            if (!inspector->IsEditing() || !typedInto || typedInto == inspector ||
                !inspector->ContainsControl(typedInto))
                return false;
            E2EKey(KeyEnd, true);
            E2EKey(KeyEnd, false);
            for (size_t i = 0; i < title()->Template().size(); ++i) {
                E2EKey(KeyBackSpace, true);
                E2EKey(KeyBackSpace, false);
            }
            X11TestTypeText(AText);
            return true;
        });
        Step(AName + ": in the editor", [AText] {
            // The key focus is in the edit's inner edit.
            TWinControl* inner = Screen->ActiveControl();
            auto* edit = inner ? dynamic_cast<TNUXEdit*>(inner->Parent()) : nullptr;
            return edit && edit->Text() == Utf8ToString(AText);
        });
    };
    retypeTemplate("a text discarded", "Discarded");
    Press("Esc", KeyEscape);
    Step("the text as it was", [this, title] {
        if (Main->tvObjectInspector->IsEditing())
            return false;
        EXPECT_EQ(title()->Template(), u"New Skin");
        EXPECT_EQ(Main->tvObjectInspector->FindItem(u"Template")->Text(1), u"New Skin");
        EXPECT_FALSE(Project()->GetModified());
        return true;
    });
    retypeTemplate("a text applied", "My Player");
    Press("Return", KeyReturn);
    Step("the text applied", [this, title, titleArea, titleOnScreen] {
        if (title()->Template() != u"My Player")
            return false;
        EXPECT_EQ(Main->tvObjectInspector->FindItem(u"Template")->Text(1), u"My Player");
        EXPECT_TRUE(Project()->GetModified());
        if (DifferencesFromTheScene(titleArea()) > 0)
            return false; // still being painted
        const std::vector<uint32_t> before = *titleOnScreen;
        *titleOnScreen = ScreenOf(OnScreen(titleArea()));
        EXPECT_NE(*titleOnScreen, before) << "the desktop shows the new text";
        return true;
    });

    // A text typed and left by a click in the tree is applied too.
    retypeTemplate("a text left", "Left Behind");
    Click("the tree, away from the editor", [this, title] { return TreePoint(Main, title()); });
    Step("the text applied on leaving", [this, title] {
        if (Main->tvObjectInspector->IsEditing() || title()->Template() != u"Left Behind")
            return false;
        EXPECT_EQ(Main->tvObjectInspector->FindItem(u"Template")->Text(1), u"Left Behind");
        X11Screenshot("orvo3se-e2e-inspector-text-left");
        return true;
    });

    // The colour, the red of the font editor's palette.
    openRowDialog("the font", u"Font");
    Click("the palette's red", [] {
        auto* dialog = Shown<TORVOFontPropertyEditor>();
        if (!dialog || !dialog->ColorPalette->Visible() || GetActiveWindow() != dialog->Handle())
            return NoPoint;
        return dialog->ColorPalette->ClientToScreen(CentreOn(dialog->ColorPalette->Colors()->GetItem(21)->Rect));
    });
    Click("its OK", [] {
        auto* dialog = Shown<TORVOFontPropertyEditor>();
        return dialog && dialog->Color() == TGpColor(0xFFFF0000) ? CentreOf(dialog->bOk) : NoPoint;
    });
    Step("the colour applied", [title, titleArea, titleOnScreen] {
        if (AnyModalShown() || DifferencesFromTheScene(titleArea()) > 0)
            return false;
        EXPECT_EQ(title()->Font()->Color(), TColor(0x0000FF));
        EXPECT_EQ(ReddishPixels(*titleOnScreen), 0) << "white before";
        EXPECT_GT(ReddishPixels(ScreenOf(OnScreen(titleArea()))), 20) << "the desktop shows red letters";
        return true;
    });

    // The texture of the playlist's button, a picture loaded in the texture
    // editor.
    Click("the playlist's button", [] {
        TPYXControl* button = FindSkinControl(u"MainBody", u"PlaylistButton");
        return button ? CentreOn(OnScreen(button->Bounds())) : NoPoint;
    });
    Step("the playlist's button selected", [this] {
        return Main->tvObjectInspector->InspectedObject() == FindSkinControl(u"MainBody", u"PlaylistButton");
    });
    openRowDialog("the texture", u"Skin");
    Click("Open in the texture editor", [] {
        auto* editor = Shown<TORVOSESkinImagePropertyEditor>();
        if (!editor || GetActiveWindow() != editor->Handle())
            return NoPoint;
        return CentreOf(editor->Button(u"bOpen"));
    });
    AnswerFileDialog("the picture", picture);
    // A left margin of 3 given with the spin button: its guide shows at once.
    for (int i = 1; i <= 3; ++i)
        Click("the left margin up to " + std::to_string(i), [i] {
            auto* editor = Shown<TORVOSESkinImagePropertyEditor>();
            auto* left = editor ? dynamic_cast<TControl*>(editor->FindComponent(u"seMargineLeft")) : nullptr;
            if (!left || GetActiveWindow() != editor->Handle() || editor->WorkingImage()->Width() != 20 ||
                editor->Margins().Left != i - 1)
                return NoPoint;
            return left->ClientToScreen(TPoint{left->Width() - 5, left->Height() / 2});
        });
    Step("the left margin's guide", [] {
        auto* editor = Shown<TORVOSESkinImagePropertyEditor>();
        if (!editor || editor->Margins().Left != 3)
            return false;
        const TPoint origin = editor->Preview()->ClientToScreen(TPoint{0, 0});
        if (ScreenPixel(origin.X + 3, origin.Y + 10) != 0xFF0000u)
            return false;
        EXPECT_EQ(ScreenPixel(origin.X + 6, origin.Y + 10), 0xC000C0u) << "the picture beside the guide";
        X11Screenshot("orvo3se-e2e-editing-texture-margin");
        return true;
    });
    Click("the texture editor's OK", [] {
        auto* editor = Shown<TORVOSESkinImagePropertyEditor>();
        if (!editor || GetActiveWindow() != editor->Handle() || editor->WorkingImage()->Width() != 20)
            return NoPoint;
        X11Screenshot("orvo3se-e2e-editing-texture-editor");
        return CentreOf(editor->OkButton());
    });
    // The body beside the buttons takes the selection, so no frame covers
    // the button.
    Click("the body beside", [] {
        TPYXLayoutCustomItem* body = nullptr;
        if (AnyModalShown() || !SkinEngineManager()->FindLayoutItem(u"MainBody", body))
            return NoPoint;
        const TRect area = OnScreen(body->Bounds());
        return TPoint{area.Right - 40, (area.Top + area.Bottom) / 2};
    });
    Step("the texture on the desktop", [this] {
        TPYXControl* button = FindSkinControl(u"MainBody", u"PlaylistButton");
        if (Main->DesignDesktop->Selection() == button)
            return false;
        EXPECT_EQ(static_cast<TPYXButton*>(button)->Skin()->Width(), 20);
        E2EPointerMoveTo(1910, 1070);
        const TPoint centre = CentreOn(OnScreen(button->Bounds()));
        if (ScreenPixel(centre.X, centre.Y) != 0xC000C0u)
            return false;
        EXPECT_EQ(DifferencesFromTheScene(button->Bounds()), 0);
        X11Screenshot("orvo3se-e2e-editing-changed");
        return true;
    });
    AnswerQuestion("No", u"No");
    RunProgram();
}

} // namespace
} // namespace v3
