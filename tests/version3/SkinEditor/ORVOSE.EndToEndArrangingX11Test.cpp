// ORVO3SE's walk over a new project from the first template: a binding
// added in the bindings editor shows in the running skin; a control
// dragged, a handle snapped to a guideline drawn out of the ruler, a drag
// cancelled with Esc; a control's look copied onto another and a control
// cloned (the fixture says how to run it).
#include "tests/version3/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.SkinControlTestSupport.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>

#include "platform/ole/Clipboard.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/SystemSettings.h"

#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.TreeView.h"
#include "version3/SkinEditor/ORVOSE.BindingLinkEditor.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.h"
#include "version3/SkinEditor/ORVOSE.CopyPaste.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.Selection.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEditor/ORVOSE.Rulers.h"
#include "version3/SkinEditor/ORVOSE.VisualBindingSurface.h"
#include "version3/SkinEngine/PYX.Binding.h"

namespace v3 {
namespace {

constexpr unsigned KeyF4 = 0xFFC1, KeyF5 = 0xFFC2, KeyC = 0x63;
// The template's colours as the screen shows them.
constexpr uint32_t PlaylistGreen = 0x508050, EqualizerBlue = 0x505080, BodyColour = 0x2C231B;

using TStepAdder = std::function<void(const std::string&, std::function<bool()>)>;

TPYXControl* PlaylistButton() { return FindSkinControl(u"MainBody", u"PlaylistButton"); }
TPYXControl* EqualizerButton() { return FindSkinControl(u"MainBody", u"EqualizerButton"); }

// A point of a control of the main form on the screen, off the screen while
// the form shows no window.
TPoint OnScreen(TPYXControl* AControl, const TPoint& AOffset)
{
    TPYXForm* form = SkinEngineManager() ? SkinEngineManager()->FindForm(u"ORVOMainForm") : nullptr;
    if (!AControl || !form || !form->HandleAllocated() || !IsWindowVisible(form->WindowHandle()))
        return NoPoint;
    return form->ClientToScreen(TPoint{AControl->Bounds().Left + AOffset.X, AControl->Bounds().Top + AOffset.Y});
}

TPoint CentreOnScreen(TPYXControl* AControl)
{
    return AControl ? OnScreen(AControl, {AControl->Bounds().Width() / 2, AControl->Bounds().Height() / 2}) : NoPoint;
}

// Where a click reaches the control: its centre, or right of the
// quick-access toolbar that the selection beside it may lay over it.
TPoint ClickPoint(TORVOSEDesignDesktop* ADesktop, TPYXControl* AControl)
{
    TPoint p = CentreOnScreen(AControl);
    const TWinControl* toolbar = ADesktop->QuickAccessToolbar()->Control();
    if (p.X < 0 || !ADesktop->QuickAccessToolbar()->Visible())
        return p;
    const TPoint topLeft = toolbar->ClientToScreen(TPoint{0, 0});
    const TRect covered{topLeft.X, topLeft.Y, topLeft.X + toolbar->Width(), topLeft.Y + toolbar->Height()};
    if (PtInRect(covered, p))
        p.X = covered.Right + 1;
    return OnScreen(AControl, {0, 0}).X + AControl->Bounds().Width() > p.X ? p : NoPoint;
}

uint32_t PixelAt(const TPoint& P)
{
    const std::vector<uint32_t> pixel = P.X < 0 ? std::vector<uint32_t>{} : E2EScreenRegion(P.X, P.Y, 1, 1);
    return pixel.empty() ? 0xFFFFFFFFu : pixel[0];
}

TPoint RectCentreOnScreen(TControl* AControl, const TRect& R)
{
    return AControl->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

// A sizing handle of the selection frame around the playlist button.
TPoint HandleOnScreen(TORVOSEDesignDesktop* ADesktop, Integer AHandle)
{
    TORVOSEDesignDesktopSelection* frame = ADesktop->SelectionFrame();
    return frame->Visible() && frame->Element() == PlaylistButton()
               ? RectCentreOnScreen(frame, frame->HandleRect(AHandle))
               : NoPoint;
}

template <class T>
T* ActiveDialog()
{
    auto* dialog = Shown<T>();
    return dialog && IsWindowVisible(dialog->Handle()) && GetActiveWindow() == dialog->Handle() ? dialog : nullptr;
}

// The new project from the startup dialog's first template, its buttons
// drawn on the design desktop.
bool TemplateShown()
{
    return !AnyModalShown() && PixelAt(CentreOnScreen(PlaylistButton())) == PlaylistGreen &&
           PixelAt(CentreOnScreen(EqualizerButton())) == EqualizerBlue;
}

TPoint FirstTemplateButton()
{
    auto* dialog = Shown<TORVOSENewProjectDialog>();
    return dialog && dialog->SkinCustomButton()->Visible() ? CentreOf(dialog->SkinCustomButton()) : NoPoint;
}

// The left button held from a point toward another, a few pixels a step as a
// hand moves; AHeld runs while the button is still down.
void Drag(const TStepAdder& AStep, const std::string& AName, std::function<TPoint()> AFrom,
          std::function<TPoint(TPoint)> ATo, int AMoves, std::function<void()> AHeld = {})
{
    auto from = std::make_shared<TPoint>(), to = std::make_shared<TPoint>();
    AStep(AName + ": pointer there", [AFrom, ATo, from, to] {
        *from = AFrom();
        if (from->X < 0 || from->Y < 0)
            return false;
        *to = ATo(*from);
        E2EPointerMoveTo(from->X, from->Y);
        return true;
    });
    AStep(AName + ": press", [] {
        E2EPointerButton(true);
        return true;
    });
    for (int i = 1; i <= AMoves; ++i)
        AStep(AName + ": move " + std::to_string(i), [from, to, i, AMoves] {
            E2EPointerMoveTo(from->X + (to->X - from->X) * i / AMoves, from->Y + (to->Y - from->Y) * i / AMoves);
            return true;
        });
    if (AHeld)
        AStep(AName + ": held", [AHeld] {
            AHeld();
            return true;
        });
    AStep(AName + ": release", [] {
        E2EPointerButton(false);
        return true;
    });
}

std::function<TPoint(TPoint)> By(Integer DX, Integer DY)
{
    return [DX, DY](TPoint P) { return TPoint{P.X + DX, P.Y + DY}; };
}

// What a drag may change and Esc must give back.
struct TPlace {
    TRect Bounds;
    TRect Margins;
    TSize Size;
    TAnchors Anchors;
    bool operator==(const TPlace& A) const
    {
        return Bounds == A.Bounds && Margins == A.Margins && Size.cx == A.Size.cx && Size.cy == A.Size.cy &&
               Anchors == A.Anchors;
    }
};

TPlace PlaceOf(TPYXControl* AControl)
{
    TPYXPlaceInfo* place = AControl->PlaceInfo();
    return {AControl->Bounds(), place->Margins(), place->Size(), place->Anchors()};
}

std::ostream& operator<<(std::ostream& AOut, const TRect& R)
{
    return AOut << "(" << R.Left << "," << R.Top << ")-(" << R.Right << "," << R.Bottom << ")";
}

std::ostream& operator<<(std::ostream& AOut, const TPlace& APlace)
{
    return AOut << "bounds " << APlace.Bounds << " margins " << APlace.Margins << " size " << APlace.Size.cx << "x"
                << APlace.Size.cy;
}

using TLinks = std::vector<std::vector<UnicodeString>>;

TLinks LinksOf(TPYXBindings* ABindings)
{
    TLinks links;
    for (Integer i = 0; i < ABindings->GetLinkCount(); ++i) {
        TPYXBindingLink* link = ABindings->GetLink(i);
        links.push_back({link->Source() ? link->Source()->Name() : u"", link->SourcePin(), link->TargetPin(),
                         link->Expression()});
    }
    return links;
}

// A ctest entry of its own (the walks share one display in turn).
using ORVOSEEndToEndArrangingX11Test = ORVOSEEndToEndX11Test;

TEST_F(ORVOSEEndToEndArrangingX11Test, ABindingAddedInTheBindingsEditorShowsInTheRunningSkin)
{
    const TStepAdder step = [this](const std::string& AName, std::function<bool()> AStep) { Step(AName, AStep); };
    Click("the first template", FirstTemplateButton);
    Step("the new project", TemplateShown);
    Click("the playlist button", [] { return CentreOnScreen(PlaylistButton()); });
    Step("selected", [this] { return Main->DesignDesktop->Selection() == PlaylistButton(); });
    // F5 is the selection's "Edit Bindings...".
    Press("F5", KeyF5);
    auto row = std::make_shared<TPoint>(), pin = std::make_shared<TPoint>();
    Step("the bindings editor", [row, pin] {
        auto* editor = ActiveDialog<TORVOSEBindingPropertyEditor>();
        if (!editor || editor->vbDisplay->Sources()->Count() == 0)
            return false;
        TORVOSEVisualBindingSurface* surface = editor->vbDisplay;
        EXPECT_EQ(surface->Target()->Caption(), u"PlaylistButton");
        TORVOSEVisualBindingObject* source = surface->Sources()->GetItem(0);
        EXPECT_EQ(source->Caption(), u"PlaylistWindow") << "the provider of the button's action";
        *row = RectCentreOnScreen(surface, source->RowRect(source->FindRow(u"Visible")));
        *pin = RectCentreOnScreen(surface, surface->Target()->RowRect(surface->Target()->FindRow(u"Visibility")));
        return true;
    });
    // The window's "Visible" dragged onto the button's free pin.
    Drag(step, "the new link", [row] { return *row; }, [pin](TPoint) { return *pin; }, 6);
    auto line = std::make_shared<TPoint>();
    Step("the link drawn", [line] {
        auto* editor = ActiveDialog<TORVOSEBindingPropertyEditor>();
        if (!editor || editor->vbDisplay->Links()->Count() < 2)
            return false;
        const TRect first = editor->vbDisplay->Links()->Items(1)->GetLines(0);
        *line = RectCentreOnScreen(editor->vbDisplay, first);
        return true;
    });
    Click("the new link", [line] { return *line; });
    Step("the new link selected", [] {
        auto* editor = ActiveDialog<TORVOSEBindingPropertyEditor>();
        return editor && editor->vbDisplay->SelectedObject() == editor->vbDisplay->Links()->Items(1);
    });
    // F4 edits the link: the expression shows the button while the window
    // is hidden, so hides it now.
    Press("F4", KeyF4);
    Click("the expression's check box", [] {
        auto* link = ActiveDialog<TORVOSEBindingLinkEditorForm>();
        return link ? RectCentreOnScreen(link->ExpressionGroup(), link->ExpressionGroup()->CaptionSubControl()->Bounds())
                    : NoPoint;
    });
    Click("the expression", [] {
        auto* link = ActiveDialog<TORVOSEBindingLinkEditorForm>();
        return link && link->ExpressionGroup()->CheckBoxState() ? CentreOf(link->ExpressionEdit()) : NoPoint;
    });
    Step("typed", [] {
        X11TestTypeText("1 - Value");
        return true;
    });
    Click("the link editor's OK", [] {
        auto* link = ActiveDialog<TORVOSEBindingLinkEditorForm>();
        return link && link->ExpressionEdit()->Text() == u"1 - Value" ? CentreOf(link->OkButton()) : NoPoint;
    });
    Step("the bindings editor for the README", [] {
        auto* editor = ActiveDialog<TORVOSEBindingPropertyEditor>();
        if (!editor)
            return false;
        X11Screenshot("orvo3se-bindings");
        return true;
    });
    Click("OK", [] {
        auto* editor = ActiveDialog<TORVOSEBindingPropertyEditor>();
        return editor ? CentreOf(editor->btnOk) : NoPoint;
    });
    auto centre = std::make_shared<TPoint>();
    Step("applied", [this, centre] {
        if (AnyModalShown())
            return false;
        TPYXControl* button = PlaylistButton();
        EXPECT_EQ(LinksOf(button->Bindings()), (TLinks{{u"PlaylistWindow", u"Visible", u"Action", u""},
                                                       {u"PlaylistWindow", u"Visible", u"Visibility", u"1 - Value"}}));
        EXPECT_FALSE(button->Visible()) << "the window shows, so the button hides";
        EXPECT_TRUE(Project()->GetModified());
        *centre = CentreOnScreen(button);
        return true;
    });
    Step("the button gone from the screen", [centre] { return PixelAt(*centre) == BodyColour; });
    Step("the screen", [] {
        X11Screenshot("orvo3se-e2e-bound");
        return true;
    });
    AnswerQuestion("No", u"No");
    RunProgram();
}

TEST_F(ORVOSEEndToEndArrangingX11Test, ADraggedControlMovesByTheDragAHandleSnapsToAGuidelineAndEscPutsThePlaceBack)
{
    const TStepAdder step = [this](const std::string& AName, std::function<bool()> AStep) { Step(AName, AStep); };
    Click("the first template", FirstTemplateButton);
    Step("the new project", TemplateShown);
    // A click that selects does not move.
    auto before = std::make_shared<TPlace>();
    Step("the place before", [before] {
        *before = PlaceOf(PlaylistButton());
        return true;
    });
    Click("the playlist button", [] { return CentreOnScreen(PlaylistButton()); });
    auto clicked = std::make_shared<std::chrono::steady_clock::time_point>();
    Step("selected", [this, before, clicked] {
        if (Main->DesignDesktop->Selection() != PlaylistButton())
            return false;
        *clicked = std::chrono::steady_clock::now();
        EXPECT_EQ(PlaceOf(PlaylistButton()), *before);
        EXPECT_FALSE(Project()->GetModified());
        return true;
    });
    // A person pauses before dragging what they just clicked: a press there
    // at once is a double click, which opens the control's editor.
    Step("a pause", [clicked] {
        return std::chrono::steady_clock::now() - *clicked > std::chrono::milliseconds(GetDoubleClickTime() + 100);
    });

    // Moved by the pointer: the place follows the drag exactly.
    // Past the equalizer button, which would stand over it.
    // The quick-access toolbar beside the selection may lie over its centre.
    Drag(step, "the move", [this] { return ClickPoint(Main->DesignDesktop, PlaylistButton()); }, By(60, 4), 6);
    Step("moved", [this, before] {
        const TPlace moved = PlaceOf(PlaylistButton());
        EXPECT_EQ(moved.Bounds, RectOffset(before->Bounds, 60, 4));
        EXPECT_EQ(moved.Margins.Left, before->Margins.Left + 60);
        EXPECT_EQ(moved.Margins.Top, before->Margins.Top + 4);
        EXPECT_TRUE(Project()->GetModified());
        return true;
    });
    Step("drawn there", [this] { return PixelAt(ClickPoint(Main->DesignDesktop, PlaylistButton())) == PlaylistGreen; });

    // A vertical guideline drawn out of the top ruler, 5 pixels right of the
    // button.
    auto guideline = std::make_shared<Integer>();
    Drag(
        step, "the guideline",
        [this, guideline] {
            if (!Main->ruHorizontal->Visible() || !Main->DesignDesktop->GuidelinesShown())
                return NoPoint;
            *guideline = PlaylistButton()->Bounds().Right + 5;
            const TPoint at = OnScreen(PlaylistButton(), {PlaylistButton()->Bounds().Width() + 5, 0});
            const TPoint ruler = Main->ruHorizontal->ClientToScreen(TPoint{0, Main->ruHorizontal->Height() / 2});
            return TPoint{at.X, ruler.Y};
        },
        [](TPoint P) { return TPoint{P.X, P.Y + 120}; }, 5);
    Step("the guideline placed", [this, guideline] {
        const std::vector<TORVOSEGuideline> placed = Main->DesignDesktop->Guidelines()->FormGuidelines(u"ORVOMainForm");
        EXPECT_EQ(placed, (std::vector<TORVOSEGuideline>{{false, *guideline}}));
        X11Screenshot("orvo3se-e2e-guideline");
        return true;
    });
    // The right handle dragged 3 pixels toward it lands the edge on it.
    auto place = std::make_shared<TPlace>();
    Drag(
        step, "the right handle",
        [this, place] {
            *place = PlaceOf(PlaylistButton());
            return HandleOnScreen(Main->DesignDesktop, 4);
        },
        By(3, 0), 3);
    Step("snapped", [guideline, place] {
        TPYXControl* button = PlaylistButton();
        EXPECT_EQ(button->Bounds().Right, *guideline) << "the edge on the guideline";
        EXPECT_EQ(button->Bounds().Left, place->Bounds.Left);
        EXPECT_EQ(button->Bounds().Top, place->Bounds.Top);
        EXPECT_EQ(button->Bounds().Bottom, place->Bounds.Bottom);
        X11Screenshot("orvo3se-e2e-snapped");
        return true;
    });

    // Esc while the button is still down: a move and a handle drag each
    // leave the place exactly as it was.
    const struct {
        const char* Name;
        Integer Handle;
    } cancelled[] = {{"the cancelled move", -1}, {"the cancelled bottom-right handle", 5}};
    for (const auto& c : cancelled) {
        auto held = std::make_shared<TPlace>();
        Drag(
            step, c.Name,
            [this, place, handle = c.Handle] {
                *place = PlaceOf(PlaylistButton());
                return handle < 0 ? ClickPoint(Main->DesignDesktop, PlaylistButton())
                                  : HandleOnScreen(Main->DesignDesktop, handle);
            },
            By(-17, 9), 5,
            [held] {
                *held = PlaceOf(PlaylistButton());
                E2EKey(KeyEscape, true);
                E2EKey(KeyEscape, false);
            });
        Step(std::string(c.Name) + ": back", [place, held] {
            EXPECT_NE(*held, *place) << "the drag had changed the place";
            EXPECT_EQ(PlaceOf(PlaylistButton()), *place);
            return true;
        });
    }
    AnswerQuestion("No", u"No");
    RunProgram();
}

TEST_F(ORVOSEEndToEndArrangingX11Test, ALookCopiedOntoAnotherControlAndACloneGoThroughTheEditorsCommands)
{
    Click("the first template", FirstTemplateButton);
    Step("the new project", TemplateShown);
    Click("the playlist button", [] { return CentreOnScreen(PlaylistButton()); });
    Step("selected", [this] { return Main->DesignDesktop->Selection() == PlaylistButton(); });
    Press("Ctrl+C", KeyC, {KeyControl});

    // Pasted onto the equalizer button: its look and bindings become the
    // playlist button's, its name and place stay its own.
    auto place = std::make_shared<TPlace>();
    Click("the equalizer button", [this] { return ClickPoint(Main->DesignDesktop, EqualizerButton()); });
    Step("the equalizer button selected", [this, place] {
        if (Main->DesignDesktop->Selection() != EqualizerButton())
            return false;
        *place = PlaceOf(EqualizerButton());
        return true;
    });
    Press("Ctrl+V", KeyV, {KeyControl});
    Step("the look pasted", [] { return PixelAt(CentreOnScreen(EqualizerButton())) == PlaylistGreen; });
    Step("what the paste changed", [this, place] {
        TPYXControl* target = EqualizerButton();
        EXPECT_NE(target, nullptr) << "the name stays";
        if (!target)
            return true;
        EXPECT_EQ(LinksOf(target->Bindings()), LinksOf(PlaylistButton()->Bindings()));
        EXPECT_EQ(PlaceOf(target), *place);
        EXPECT_TRUE(Project()->GetModified());
        X11Screenshot("orvo3se-e2e-pasted");
        return true;
    });

    // Ctrl+Shift+V clones the playlist button: a new name, the same look
    // and bindings, 8 pixels right and down, in the tree and selected.
    Click("the playlist button again", [this] { return ClickPoint(Main->DesignDesktop, PlaylistButton()); });
    Step("selected again", [this] { return Main->DesignDesktop->Selection() == PlaylistButton(); });
    Press("Ctrl+Shift+V", KeyV, {KeyControl, KeyShift});
    auto clone = std::make_shared<TPYXControl*>();
    Step("the clone", [this, clone] {
        auto* made = dynamic_cast<TPYXControl*>(Main->DesignDesktop->Selection());
        if (!made || made == PlaylistButton())
            return false;
        *clone = made;
        TPYXControl* source = PlaylistButton();
        EXPECT_EQ(made->ClassType(), source->ClassType());
        EXPECT_EQ(made->Container(), source->Container());
        EXPECT_FALSE(made->Name().empty());
        TComponent* named = SkinEngineManager()->FindComponent(made->Name());
        EXPECT_TRUE(!named || named == made) << "a name of its own: " << StringToUtf8(made->Name());
        EXPECT_EQ(made->Bounds(), RectOffset(source->Bounds(), TORVOSECloneHelper::CloneOffset,
                                             TORVOSECloneHelper::CloneOffset));
        EXPECT_EQ(LinksOf(made->Bindings()), LinksOf(source->Bindings()));
        TNUXTreeViewNode* node = Main->tvStructure->Root()->FindByData(made);
        EXPECT_TRUE(node && node->Caption() == made->Name()) << "in the structure tree";
        EXPECT_EQ(Main->tvStructure->Selected(), node);
        return true;
    });
    Step("the clone drawn", [clone] { return PixelAt(CentreOnScreen(*clone)) == PlaylistGreen; });
    Step("the screen", [] {
        X11Screenshot("orvo3se-e2e-cloned");
        return true;
    });
    AnswerQuestion("No", u"No");
    RunProgram();
}

// The clipboard takes the editor's format while the selection stays (as
// from another window of the editor): Ctrl+V pastes at once; emptied
// again, Ctrl+V changes nothing.
TEST_F(ORVOSEEndToEndArrangingX11Test, CtrlVFollowsTheClipboardWithoutASelectionChange)
{
    Click("the first template", FirstTemplateButton);
    Step("the new project", TemplateShown);
    Step("an empty clipboard", [] {
        EXPECT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        CloseClipboard();
        return true;
    });
    Click("the equalizer button", [this] { return ClickPoint(Main->DesignDesktop, EqualizerButton()); });
    Step("the equalizer button selected", [this] { return Main->DesignDesktop->Selection() == EqualizerButton(); });
    Press("Ctrl+V on an empty clipboard", KeyV, {KeyControl});
    Step("nothing pasted", [this] {
        EXPECT_EQ(PixelAt(CentreOnScreen(EqualizerButton())), EqualizerBlue);
        EXPECT_FALSE(Project()->GetModified());
        return true;
    });
    Step("the playlist button's look on the clipboard", [] {
        EXPECT_TRUE(TORVOSEClipboardHelper::Copy(PlaylistButton()));
        return true;
    });
    Press("Ctrl+V", KeyV, {KeyControl});
    Step("the look pasted", [] { return PixelAt(CentreOnScreen(EqualizerButton())) == PlaylistGreen; });
    Step("the screen", [this] {
        EXPECT_EQ(Main->DesignDesktop->Selection(), EqualizerButton());
        X11Screenshot("orvo3se-e2e-pasted-from-the-clipboard");
        return true;
    });
    AnswerQuestion("No", u"No");
    RunProgram();
}

} // namespace
} // namespace v3
