// ORVO3SE's walk through the preview: the DEFAULT template with displays,
// tabs and sliders dropped from the palette and the main scene's playlist
// moved into its body, as the emulated player shows and moves them (the
// fixture says how to run it). The template itself holds no control bound
// to the player: the designer places them.
#include "tests/version3/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Playlist.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.AddProvider.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.h"
#include "version3/SkinEditor/ORVOSE.ComponentPalette.h"
#include "version3/SkinEditor/ORVOSE.Emulators.h"
#include "version3/SkinEditor/ORVOSE.PlaceEditors.h"
#include "version3/SkinEditor/ORVOSE.VisualBindingSurface.h"
#include "version3/SkinEditor/ORVOSE.VisualData.h"
#include "version3/SkinEditor/PYX.Providers.PlayerState.h"
#include "version3/SkinEditor/PYX.Providers.Visual.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.Services.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistTabs.h"
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"
#include "version3/SkinEngine/PYX.Controls.Sliders.h"

namespace v3 {
namespace {

// Where the designer drops each control: its container, its place there.
struct TPlacement {
    TClass Class;
    const char16_t* Container;
    TRect Bounds;
};

TPYXLayoutContainer* Container(const UnicodeString& AName)
{
    TPYXLayoutCustomItem* item = nullptr;
    return SkinEngineManager()->FindLayoutItem(AName, item) ? dynamic_cast<TPYXLayoutContainer*>(item) : nullptr;
}

// A point of a container on the screen, while its form shows.
TPoint InContainer(const UnicodeString& AName, const TPoint& P)
{
    TPYXLayoutContainer* container = Container(AName);
    auto* form = container ? dynamic_cast<TPYXForm*>(container->GetScene()) : nullptr;
    if (!form || !form->HandleAllocated() || !form->Visible())
        return NoPoint;
    const TRect r = container->Bounds();
    return form->ClientToScreen(TPoint{r.Left + P.X, r.Top + P.Y});
}

constexpr unsigned KeyInsert = 0xFF63;

// The modal form shown and active, as T.
template <class T>
T* Active()
{
    auto* form = Shown<T>();
    return form && Screen->ActiveForm() == form ? form : nullptr;
}

// The middle of a box's row of the bindings editor, on the screen.
TPoint RowPoint(TORVOSEVisualBindingSurface* ASurface, TORVOSEVisualBindingObject* ABox, const UnicodeString& ARow)
{
    const TRect r = ABox->RowRect(ABox->FindRow(ARow));
    return ASurface->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

// The centre of the tree's node for AData, scrolled into view.
TPoint NodeCentre(TNUXTreeView* ATree, TObject* AData)
{
    TNUXTreeViewNode* node = ATree && ATree->Visible() ? ATree->FindNodeByData(AData) : nullptr;
    if (!node)
        return NoPoint;
    ATree->MakeVisible(node);
    const TRect r = ATree->NodeClientRect(node);
    return ATree->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

TPoint InControl(TPYXControl* AControl, Integer X, Integer Y)
{
    const TRect r = AControl->GetScreenRect();
    return {r.Left + X, r.Top + Y};
}

constexpr uint32_t SMainBody = 0x2C231B;
// The recorded visualization's length.
constexpr size_t DemoFrameCount = 133;

// What a control shows, less AInset pixels at each side.
std::vector<uint32_t> Pixels(TPYXControl* AControl, Integer AInset = 0)
{
    const TRect r = AControl->GetScreenRect();
    return E2EScreenRegion(r.Left + AInset, r.Top + AInset, r.Width() - 2 * AInset, r.Height() - 2 * AInset);
}

// The colours a control shows: more than one where it draws text or a
// picture over its body.
size_t Colours(TPYXControl* AControl)
{
    const std::vector<uint32_t> pixels = Pixels(AControl);
    return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

// A grey of the oscilloscope's silver trace, faded or not.
bool IsTrace(uint32_t APixel)
{
    const uint32_t r = APixel >> 16 & 0xFF, g = APixel >> 8 & 0xFF, b = APixel & 0xFF;
    return r == g && g == b && r >= 0x40;
}

size_t Trace(TPYXControl* AControl)
{
    const std::vector<uint32_t> pixels = Pixels(AControl);
    return size_t(std::count_if(pixels.begin(), pixels.end(), IsTrace));
}

template <class T>
T* MainFormComponent(const UnicodeString& AName)
{
    auto* main = dynamic_cast<TComponent*>(Application->FindComponent(u"ORVOMainForm"));
    return main ? dynamic_cast<T*>(main->FindComponent(AName)) : nullptr;
}

// Every frame the visual provider pulls, kept behind its own source.
struct TFrameRecorder {
    TPYXProviderVisualGetDataEvent Source;
    std::vector<std::string> Frames;

    void GetData(TObject* ASender, TORVOVisualData& AData)
    {
        Source(ASender, AData);
        Frames.emplace_back(reinterpret_cast<const char*>(&AData), sizeof(AData));
    }
};

// The walk's own steps, made of the fixture's.
struct TPreviewWalk {
    std::function<void(const std::string&, std::function<bool()>)> Step;
    std::function<void(const std::string&, std::function<TPoint()>)> Click;
    std::function<TORVOSEMainForm*()> Main;

    // The DEFAULT template from the startup dialog, its forms shown.
    void NewFromDefault()
    {
        Click("the template button DEFAULT", [] {
            auto* dialog = Shown<TORVOSENewProjectDialog>();
            return dialog ? CentreOf(dialog->SkinCustomButton()) : NoPoint;
        });
        Step("the new project", [this] {
            return !AnyModalShown() && Main()->ProjectManager()->IsLoaded() && Main()->DesignDesktop->CurrentForm();
        });
    }
    // The palette's button for the class, then a click at the place: the
    // new control is selected.
    void Drop(const TPlacement& APlacement, TPYXControl*& AControl)
    {
        const std::string name = StringToUtf8(APlacement.Class->ClassName());
        Click("the palette's " + name, [this, APlacement] {
            TORVOSEComponentBarItem* item = Main()->cbPalette->FindItemForClass(APlacement.Class);
            if (!item)
                return NoPoint;
            const TRect face = item->ButtonRect();
            return Main()->cbPalette->ClientToScreen(TPoint{(face.Left + face.Right) / 2, (face.Top + face.Bottom) / 2});
        });
        Click("dropped " + name, [APlacement] { return InContainer(APlacement.Container, {APlacement.Bounds.Left, APlacement.Bounds.Top}); });
        Step("selected " + name, [this, APlacement, &AControl] {
            auto* control = dynamic_cast<TPYXControl*>(Main()->DesignDesktop->Selection());
            if (!control || control->ClassType() != APlacement.Class)
                return false;
            EXPECT_EQ(control->Container(), Container(APlacement.Container));
            // Sized as in the inspector.
            control->PlaceInfo()->SetSize({APlacement.Bounds.Width(), APlacement.Bounds.Height()});
            static_cast<TPYXScene*>(control->Container()->GetScene())->Realign();
            AControl = control;
            return true;
        });
    }
    // The selected control's bindings editor: the provider added by its
    // name, a link dragged from its pin to the control's, Ctrl+Enter.
    void Bind(TPYXControl*& AControl, const char* AProvider, const UnicodeString& ASourcePin,
              const UnicodeString& ATargetPin)
    {
        const std::string name = std::string("bound to ") + AProvider;
        Step(name + ": the editor", [this, &AControl] {
            EXPECT_EQ(Main()->DesignDesktop->Selection(), AControl);
            Main()->acEditBindings->Execute();
            return true;
        });
        Step(name + ": Insert", [] {
            if (!Active<TORVOSEBindingPropertyEditor>())
                return false;
            E2EKey(KeyInsert, true);
            E2EKey(KeyInsert, false);
            return true;
        });
        Step(name + ": typed", [AProvider] {
            if (!Active<TORVOSEBindingPropertyEditorAdd>())
                return false;
            X11TestTypeText(AProvider);
            return true;
        });
        Step(name + ": chosen", [AProvider] {
            auto* add = Active<TORVOSEBindingPropertyEditorAdd>();
            if (!add || add->lvProviders->GetItemCount() != 1)
                return false;
            EXPECT_EQ(add->lvProviders->Items()->GetItem(0)->Text(0), Utf8ToString(AProvider));
            E2EKey(KeyReturn, true);
            E2EKey(KeyReturn, false);
            return true;
        });
        auto from = std::make_shared<TPoint>(NoPoint), to = std::make_shared<TPoint>();
        Step(name + ": from its pin", [AProvider, ASourcePin, ATargetPin, from, to] {
            auto* editor = Active<TORVOSEBindingPropertyEditor>();
            TORVOSEVisualBindingSurface* surface = editor ? editor->vbDisplay : nullptr;
            for (Integer i = 0; surface && i < surface->Sources()->Count(); ++i)
                if (surface->Sources()->GetItem(i)->Component()->Name() == Utf8ToString(AProvider)) {
                    *from = RowPoint(surface, surface->Sources()->GetItem(i), ASourcePin);
                    *to = RowPoint(surface, surface->Target(), ATargetPin);
                }
            if (from->X < 0)
                return false;
            E2EPointerMoveTo(from->X, from->Y);
            return true;
        });
        Step(name + ": press", [] {
            E2EPointerButton(true);
            return true;
        });
        for (Integer i = 1; i <= 4; ++i)
            Step(name + ": drag " + std::to_string(i), [from, to, i] {
                E2EPointerMoveTo(from->X + (to->X - from->X) * i / 4, from->Y + (to->Y - from->Y) * i / 4);
                return true;
            });
        Step(name + ": release", [] {
            E2EPointerButton(false);
            return true;
        });
        Step(name + ": Ctrl+Enter", [] {
            auto* editor = Active<TORVOSEBindingPropertyEditor>();
            if (!editor || editor->vbDisplay->Links()->Count() == 0)
                return false;
            X11Screenshot("orvo3se-e2e-preview-bindings");
            E2EKey(KeyControl, true);
            E2EKey(KeyReturn, true);
            E2EKey(KeyReturn, false);
            E2EKey(KeyControl, false);
            return true;
        });
        Step(name + ": linked", [AProvider, ASourcePin, ATargetPin, &AControl] {
            if (AnyModalShown())
                return false;
            TPYXBindings* bindings = AControl->Bindings();
            EXPECT_EQ(bindings->GetLinkCount(), 1);
            if (bindings->GetLinkCount() == 1) {
                TPYXBindingLink* link = bindings->GetLink(0);
                EXPECT_EQ(link->Source() ? link->Source()->Name() : u"", Utf8ToString(AProvider));
                EXPECT_EQ(link->SourcePin(), ASourcePin);
                EXPECT_EQ(link->TargetPin(), ATargetPin);
            }
            return true;
        });
    }
    // Pressed at AFrom, moved there in eight steps, released at ATo, with
    // Alt held: the desktop's live mode, where the skin takes the pointer.
    // Where the window manager moves windows by Alt-dragging, the drag is
    // the window manager's and never reaches the program: the answer is
    // false there, and the steps pass through.
    std::shared_ptr<bool> AltDrag(const std::string& AName, std::function<TPoint()> AFrom, std::function<TPoint()> ATo)
    {
        auto dragged = std::make_shared<bool>(false);
        auto from = std::make_shared<TPoint>(), to = std::make_shared<TPoint>();
        Step(AName + ": hold Alt", [this, AName, AFrom, ATo, dragged, from, to] {
            *dragged = !E2EWindowManagerTakesAltClick(X11WindowOf(Main()->Handle()));
            if (!*dragged) {
                std::printf("the window manager takes Alt+click: %s left out\n", AName.c_str());
                return true;
            }
            *from = AFrom();
            *to = ATo();
            E2EPointerMoveTo(from->X, from->Y);
            E2EKey(E2EKeyAlt, true);
            return true;
        });
        Step(AName + ": live", [this, dragged] { return !*dragged || Main()->DesignDesktop->LiveMode(); });
        Step(AName + ": press", [dragged] {
            if (*dragged)
                E2EPointerButton(true);
            return true;
        });
        for (Integer i = 1; i <= 8; ++i)
            Step(AName + ": move " + std::to_string(i), [dragged, from, to, i] {
                if (*dragged)
                    E2EPointerMoveTo(from->X + (to->X - from->X) * i / 8, from->Y + (to->Y - from->Y) * i / 8);
                return true;
            });
        Step(AName + ": release", [dragged] {
            if (*dragged) {
                E2EPointerButton(false);
                E2EKey(E2EKeyAlt, false);
            }
            return true;
        });
        Step(AName + ": designing again", [this, dragged] { return !*dragged || !Main()->DesignDesktop->LiveMode(); });
        return dragged;
    }
};

// A ctest entry of its own (the walks share one display in turn).
using ORVOSEEndToEndPreviewX11Test = ORVOSEEndToEndX11Test;

TEST_F(ORVOSEEndToEndPreviewX11Test, ThePreviewShowsTheDemoPlaylistsAndTrackAndDraggedSlidersMoveTheEmulatedPlayer)
{
    TPreviewWalk walk{[this](auto... a) { Step(a...); }, [this](auto... a) { Click(a...); }, [this] { return Main; }};
    TPYXControl *tabs = nullptr, *box = nullptr, *title = nullptr, *time = nullptr, *seek = nullptr, *band = nullptr;
    walk.NewFromDefault();
    // The main window's body made room for the controls, as in the
    // inspector.
    Step("a taller body", [] {
        Container(u"MainBody")->SetSizeMinimal({300, 240});
        Scene(u"ORVOMainForm")->Realign();
        X11Screenshot("orvo3se-e2e-preview-default");
        return true;
    });
    walk.Drop({TPYXSliderHorizontal::StaticClass(), u"MainBody", {60, 4, 260, 16}}, seek);
    walk.Bind(seek, "prvPlayerState", u"Action", u"Action");
    walk.Drop({TPYXTextDisplay::StaticClass(), u"MainBody", {60, 18, 200, 34}}, time);
    walk.Drop({TPYXPlaylistTabs::StaticClass(), u"MainBody", {6, 40, 294, 63}}, tabs);
    walk.Drop({TPYXPlaylistBox::StaticClass(), u"MainBody", {6, 68, 160, 89}}, box);
    walk.Drop({TPYXTextDisplay::StaticClass(), u"MainBody", {6, 94, 180, 112}}, title);
    walk.Drop({TPYXSliderVertical::StaticClass(), u"MainBody", {200, 18, 212, 114}}, band);
    walk.Bind(band, "prvEqualizer", u"Band1", u"Action");
    // The main scene's playlist into the body, through the structure and
    // the parent dialog.
    TPYXControl* playlist = nullptr;
    Click("the playlist in the structure", [this, &playlist] {
        playlist = dynamic_cast<TPYXPlaylist*>(SkinEngineManager()->FindComponent(u"Playlist"));
        return NodeCentre(Main->tvStructure, playlist);
    });
    Step("the playlist selected", [this, &playlist] {
        if (!playlist || Main->DesignDesktop->Selection() != playlist)
            return false;
        Main->acChangeParent->Execute();
        return true;
    });
    Click("the body in the parent dialog", [] {
        auto* dialog = Shown<TORVOSEParentPropertyEditor>();
        return dialog ? NodeCentre(dialog->tvParents, Container(u"MainBody")) : NoPoint;
    });
    Click("its OK", [] {
        auto* dialog = Shown<TORVOSEParentPropertyEditor>();
        return dialog && dialog->btnOk->Enabled() ? CentreOf(dialog->btnOk) : NoPoint;
    });
    Step("the playlist in the body", [&playlist] {
        if (AnyModalShown())
            return false;
        EXPECT_EQ(playlist->Container(), Container(u"MainBody"));
        // Placed as in the place dialog.
        playlist->PlaceInfo()->SetAnchors({akLeft, akTop});
        playlist->PlaceInfo()->SetMargins({6, 118, 0, 0});
        playlist->PlaceInfo()->SetSize({288, 116});
        return true;
    });
    // What the bindings editor links for the text displays, as it did for
    // the sliders: the track's texts and the time.
    Step("bound", [&] {
        auto* text = static_cast<TPYXTextDisplay*>(title);
        text->SetTemplate(u"%R - %T");
        text->Bindings()->AddByName(u"prvPlayingFileInfo", u"FileInfo", u"DisplayValue");
        static_cast<TPYXTextDisplay*>(time)->SetTemplate(u"%v");
        time->Bindings()->AddByName(u"prvPlayerState", u"TrackPosition", u"DisplayValue");
        Scene(u"ORVOMainForm")->Realign();
        return true;
    });
    Step("the demo playlists and track", [&] {
        X11Screenshot("orvo3se-e2e-preview-demo");
        TPYXPlaylistTabsTabButtonList* buttons = static_cast<TPYXPlaylistTabs*>(tabs)->ViewInfo()->Buttons();
        EXPECT_EQ(buttons->Count(), 5);
        for (Integer i = 0; i < buttons->Count(); ++i)
            EXPECT_EQ(buttons->GetItem(i)->Caption(), u"Playlist " + IntToStr(i + 1));
        EXPECT_EQ(PlaylistController()->ActiveStorage()->Name(), u"Playlist 5");
        EXPECT_EQ(PlaylistController()->ActiveStorage()->GetCount(), 10);
        EXPECT_EQ(static_cast<TPYXTextDisplay*>(title)->GetText(), u"Artist - Title");
        EXPECT_EQ(static_cast<TPYXTextDisplay*>(time)->GetText(), u"00:00:00");
        EXPECT_EQ(static_cast<TPYXPlaylist*>(playlist)->Storage(), PlaylistController()->ActiveStorage());
        for (TPYXControl* control : {tabs, box, title, time, playlist})
            EXPECT_GT(Colours(control), 2u) << StringToUtf8(control->Name()) << " shows text";
        return true;
    });

    // The seek thumb from the start to three quarters of the track.
    auto before = std::make_shared<std::vector<uint32_t>>();
    Step("the time before", [&] {
        *before = Pixels(time);
        return true;
    });
    const auto seeked =
        walk.AltDrag("the seek slider", [&] { return InControl(seek, 2, 6); }, [&] { return InControl(seek, 150, 6); });
    Step("the position moved", [&, seeked] {
        if (!*seeked)
            return true;
        auto* state = MainFormComponent<TPYXProviderPlayerState>(u"prvPlayerState");
        X11Screenshot("orvo3se-e2e-preview-seek");
        EXPECT_NEAR(state->Position(), 240, 12);
        Single position = -1;
        EXPECT_EQ(CoreSendMessage(CorePropertyTrackPosition, 0, &position), S_OK);
        EXPECT_FLOAT_EQ(position, state->Position()) << "the emulator's position";
        const Integer seconds = Integer(position);
        EXPECT_EQ(static_cast<TPYXTextDisplay*>(time)->GetText(),
                  Format(u"00:%.2d:%.2d", {seconds / 60, seconds % 60}));
        EXPECT_NE(Pixels(time), *before) << "the time display shows the new time";
        return true;
    });

    // The band's thumb from its middle (0 dB) to its top.
    const auto moved =
        walk.AltDrag("the band slider", [&] { return InControl(band, 6, 48); }, [&] { return InControl(band, 6, 1); });
    Step("the band moved", [moved] {
        if (!*moved)
            return true;
        X11Screenshot("orvo3se-e2e-preview-band");
        Single gain = 0;
        EXPECT_EQ(CoreSendMessage(CorePropertyEqualizerBand, 0, &gain), S_OK);
        EXPECT_GT(gain, 10) << "the emulator's first band";
        return true;
    });

    AnswerQuestion("closed without saving", u"No");
    RunProgram();
}

TEST_F(ORVOSEEndToEndPreviewX11Test, ThePreviewBarsSwitchesShowAndHideTheDemoCoverAndLoopTheRecordedFrames)
{
    TPreviewWalk walk{[this](auto... a) { Step(a...); }, [this](auto... a) { Click(a...); }, [this] { return Main; }};
    TPYXControl *visual = nullptr, *cover = nullptr;
    walk.NewFromDefault();
    Step("a taller body", [] {
        Container(u"MainBody")->SetSizeMinimal({300, 140});
        Scene(u"ORVOMainForm")->Realign();
        return true;
    });
    walk.Drop({TPYXVisualDisplay::StaticClass(), u"MainBody", {6, 36, 146, 132}}, visual);
    walk.Drop({TPYXCoverArtDisplay::StaticClass(), u"MainBody", {180, 36, 276, 132}}, cover);
    // The preview bar: the cover shows from the start and goes with its
    // switch; the visualization switch runs the recorded frames.
    auto coverShown = std::make_shared<std::vector<uint32_t>>();
    Step("the demo cover", [&] {
        EXPECT_TRUE(TORVOSEProviders::GetShowCoverArt());
        *coverShown = Pixels(cover);
        EXPECT_GT(Colours(cover), 2u);
        EXPECT_EQ(Trace(visual), 0u) << "no visualization yet";
        return true;
    });
    Click("Show Cover off", [this] { return CentreOf(Main->cbShowCover); });
    Step("no cover", [&] {
        if (TORVOSEProviders::GetShowCoverArt() || Pixels(cover) == *coverShown)
            return false;
        X11Screenshot("orvo3se-e2e-preview-no-cover");
        const std::vector<uint32_t> inside = Pixels(cover, 8);
        EXPECT_EQ(std::count(inside.begin(), inside.end(), SMainBody), Integer(inside.size())) << "the body shows through";
        return true;
    });
    Click("Show Cover on", [this] { return CentreOf(Main->cbShowCover); });
    Step("the cover again", [&] { return TORVOSEProviders::GetShowCoverArt() && Pixels(cover) == *coverShown; });
    TFrameRecorder recorder;
    Step("frames recorded", [&] {
        TPYXProviderVisual* provider = TORVOSEVisualProvider::Instance();
        recorder.Source = provider->OnGetData;
        provider->OnGetData = TPYXProviderVisualGetDataEvent(&recorder, &TFrameRecorder::GetData);
        return true;
    });
    Click("Show Visualization on", [this] { return CentreOf(Main->cbShowVisualization); });
    // Until now the first frame stood still.
    Step("the frames run", [&] {
        if (TORVOSEVisualProvider::Instance()->Suspended())
            return false;
        recorder.Frames.clear();
        return true;
    });
    // The recorded frames run once round and on: the trace changes
    // between idle passes, and the frames come again in the same order.
    auto shown = std::make_shared<std::set<std::vector<uint32_t>>>();
    Step("the oscilloscope runs", [&, shown] {
        if (Trace(visual) > 0)
            shown->insert(Pixels(visual));
        if (recorder.Frames.size() < DemoFrameCount + 10)
            return false;
        X11Screenshot("orvo3se-e2e-preview-visualization");
        EXPECT_GT(shown->size(), 2u) << "the trace changes between idle passes";
        const std::vector<std::string>& frames = recorder.Frames;
        EXPECT_TRUE(frames[0] != frames[1]);
        for (size_t i = 0; i + DemoFrameCount < frames.size(); ++i)
            EXPECT_TRUE(frames[i] == frames[i + DemoFrameCount]) << "frame " << i << " and once round";
        EXPECT_EQ(std::set<std::string>(frames.begin(), frames.end()).size(), DemoFrameCount);
        return true;
    });
    Click("Show Visualization off", [this] { return CentreOf(Main->cbShowVisualization); });
    Step("the oscilloscope stops", [&] {
        if (Trace(visual) != 0)
            return false;
        X11Screenshot("orvo3se-e2e-preview-visualization-off");
        TORVOSEVisualProvider::Instance()->OnGetData = recorder.Source;
        return true;
    });
    AnswerQuestion("closed without saving", u"No");
    RunProgram();
}

} // namespace
} // namespace v3
