/*
 * Builds two small player skins in the running skin engine and returns each as the bytes of a
 * project file. MakeV3ProjectTemplate drives the work: BuildTemplate fills the engine's details
 * and scenes through the Add functions, the engine writes the skin into a package, loads that
 * package back and writes it again, and the project format saves the second package to a stream.
 * The engine is shared state, so it must be empty on entry and is unloaded on success and on
 * failure alike. StartV3ProjectTemplateUnits has to run first.
 */
#include "tools/v3-project-templates/V3ProjectTemplates.h"

#include <vector>

#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"
#include "version3/SkinEditor/ORVOSE.Providers.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Scene.h"
#include "version3/SkinEngine/PYX.Skins.h"

using namespace v3;

namespace {

constexpr const char16_t* SV3MainFormName = u"ORVOMainForm";
constexpr Integer SButtonSize = 20;
constexpr Integer SPadding = 6;
constexpr Integer SWidth = 300;

// An opaque 32-bit picture: a frame in AEdge around AFill.
void PaintPicture(TNUXSkinImage* AImage, Integer AWidth, Integer AHeight, Cardinal AFill, Cardinal AEdge)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(AWidth, AHeight);
    for (Integer y = 0; y < AHeight; ++y) {
        auto* row = static_cast<Cardinal*>(bitmap.ScanLine(y));
        for (Integer x = 0; x < AWidth; ++x) {
            const bool edge = x == 0 || y == 0 || x == AWidth - 1 || y == AHeight - 1;
            // The top byte of a 32-bit pixel is its alpha. It is forced to 255 here, so callers
            // pass colours without it.
            row[x] = 0xFF000000 | (edge ? AEdge : AFill);
        }
    }
    AImage->LoadFromBitmap(&bitmap);
}

// With automatic sizing off, SWidth and AHeight are the panel's minimum, and the alignment may
// stretch it further. Frame and fill get the same colour, so the 16 by 16 texture is flat and
// shows no seams at a larger size.
TPYXLayoutContainer* AddPanel(TPYXLayoutCustomItem* AParent, const UnicodeString& AName,
                              TPYXLayoutAlignment AAlignment, Integer AHeight, Cardinal AColor)
{
    auto* panel = New<TPYXLayoutContainer>(nullptr);
    panel->SetName(AName);
    panel->SetAlignment(AAlignment);
    panel->SetAutoSize(false);
    panel->SetSizeMinimal({SWidth, AHeight});
    PaintPicture(panel->Texture(), 16, 16, AColor, AColor);
    panel->SetParent(AParent);
    return panel;
}

template <class T>
T* AddControl(TPYXLayoutContainer* AContainer, const UnicodeString& AName, const TRect& ABounds)
{
    // The cast is unchecked: it relies on CreateControl returning an object of the class it is
    // given.
    auto* control = static_cast<T*>(AContainer->CreateControl(T::StaticClass()));
    control->SetName(AName);
    control->PlaceInfo()->SetAnchors({akLeft, akTop});
    // The position is kept as left and top margins from the anchored edges. Bounds of {6, 6, 26,
    // 26} give margins 6 and 6 and a size of 20 by 20.
    control->PlaceInfo()->SetMargins({ABounds.Left, ABounds.Top, 0, 0});
    control->PlaceInfo()->SetSize({ABounds.Width(), ABounds.Height()});
    return control;
}

// A button that shows or hides AScene, through the scene's own pin.
void AddToggle(TPYXLayoutContainer* AContainer, const UnicodeString& AName, Integer ALeft, TPYXScene* AScene,
               Cardinal AColor)
{
    auto* button = AddControl<TPYXButton>(AContainer, AName, {ALeft, SPadding, ALeft + SButtonSize,
                                                              SPadding + SButtonSize});
    PaintPicture(button->Skin(), SButtonSize, SButtonSize, AColor, 0xFFFFFF);
    // The click needs no handler in the skin: the link ties the button to the scene's Visible
    // property.
    button->Bindings()->LinkAdd(AScene, u"Visible", PYXPinAction);
}

void AddTitle(TPYXLayoutContainer* AContainer, const UnicodeString& AText)
{
    // The text spans 6 to 300 - 12 - 20 = 268, which leaves 6 pixels before a close button
    // starting at 274. Its name comes from the panel's, so a panel can have one title.
    auto* title = AddControl<TPYXTextDisplay>(AContainer, AContainer->Name() + u"Text",
                                               {SPadding, SPadding, SWidth - 2 * SPadding - SButtonSize, 26});
    title->SetTemplate(AText);
    title->Font()->SetColor(TColor(0xFFFFFF));
}

// A window of its own: a title bar with a button that hides it, and its
// body.
TPYXScene* AddWindow(TPYXManager* AEngine, const UnicodeString& AName, const UnicodeString& ATitle,
                     Integer ABodyHeight, Cardinal ABodyColor)
{
    TPYXScene* scene = AEngine->AddCustomForm(AName);
    TPYXLayoutContainer* title = AddPanel(scene->Layout(), AName + u"Title", laTop, 32, 0x2B3A4A);
    AddTitle(title, ATitle);
    // The button's left edge is 300 - 6 - 20 = 274, so it ends 6 pixels short of the panel's
    // minimal width. It is bound to the very scene that holds it.
    AddToggle(title, AName + u"Close", SWidth - SPadding - SButtonSize, scene, 0xA03030);
    // The body takes the room the title leaves; ABodyHeight is just its minimum.
    AddPanel(scene->Layout(), AName + u"Body", laClient, ABodyHeight, ABodyColor);
    return scene;
}

void PaintPreview(TBitmap* APreview, bool AAllInOne)
{
    APreview->SetPixelFormat(pf24bit);
    APreview->SetSize(120, 90);
    TCanvas* canvas = APreview->Canvas();
    canvas->Brush()->SetColor(TColor(0x2C231B));
    canvas->FillRect({0, 0, 120, 90});
    canvas->Brush()->SetColor(TColor(0x4A3A2B));
    canvas->FillRect({10, 10, 110, 24});
    canvas->Brush()->SetColor(TColor(0x6A5040));
    // The preview mirrors the layout: one block from 28 to 80 for the single window, or two blocks
    // with a gap between 56 and 60 for separate windows.
    canvas->FillRect(AAllInOne ? TRect{10, 28, 110, 80} : TRect{10, 30, 110, 56});
    if (!AAllInOne)
        canvas->FillRect({10, 60, 110, 80});
}

void BuildTemplate(TPYXManager* AEngine, TPYXScene* AMain, const TV3ProjectTemplate& ATemplate)
{
    TPYXSkinDetails* details = AEngine->Details();
    details->Name = ATemplate.AllInOne ? u"New Skin (all in one)" : u"New Skin";
    details->Author = u"ORVO3SE";
    details->Description = ATemplate.AllInOne ? u"The player, its playlist and equalizer in one window."
                                              : u"The player with its playlist and equalizer windows.";
    PaintPreview(details->Preview(), ATemplate.AllInOne);

    // From the top: the title, the buttons and, all in one, the docked
    // playlist and equalizer.
    TPYXScene* main = AMain;
    TPYXLayoutContainer* title = AddPanel(main->Layout(), u"MainTitle", laTop, 32, 0x4A3A2B);
    // The title shows the skin's name, so details->Name must be set before this.
    AddTitle(title, details->Name);
    TPYXLayoutContainer* body = AddPanel(main->Layout(), u"MainBody", laTop, 40, 0x2C231B);
    std::vector<TPYXLayoutCustomItem*> fromTop{title, body};
    // Not "Playlist": a skin's names share one lookup with the player's own
    // components, and its main form has a playlist control of that name.
    TPYXScene* playlist = AddWindow(AEngine, u"PlaylistWindow", u"Playlist", 160, 0x1F1F1F);
    TPYXScene* equalizer = AddWindow(AEngine, u"Equalizer", u"Equalizer", 80, 0x24201C);
    AddToggle(body, u"PlaylistButton", SPadding, playlist, 0x508050);
    // The second button starts at 6 + 20 + 6 = 32, one padding after the first.
    AddToggle(body, u"EqualizerButton", SPadding + SButtonSize + SPadding, equalizer, 0x505080);
    // Separate, the playlist hangs under the main window and the equalizer
    // beside it.
    const struct {
        TPYXScene* Window;
        Byte Side;
    } windows[] = {{playlist, psBottom}, {equalizer, psRight}};
    for (const auto& [window, side] : windows) {
        // Both variants make the main window the master; the branches below differ in whether the
        // window is docked into it or pinned to its side.
        window->SetMasterForm(main);
        if (ATemplate.AllInOne) {
            auto* site = New<TPYXLayoutDockSite>(nullptr);
            // The site's name is derived from the window's, such as "EqualizerSite", which keeps
            // the two sites apart in the skin's shared names.
            site->SetName(window->Name() + u"Site");
            site->SetAlignment(laTop);
            site->SetParent(main->Layout());
            site->SetForm(window);
            // The order of this list becomes the order from the top: title 0, body 1, then the
            // playlist's site 2 and the equalizer's 3. Levels are given after the loop, once every
            // item has its parent.
            fromTop.push_back(site);
        } else {
            TPYXFormPlacementPinnedToMaster* pin = window->GetPlacement()->PinnedToMaster();
            pin->SetSide(side);
            pin->SetPinned(true);
        }
    }
    // A level places an item among its parent's items as they are.
    for (size_t i = 0; i < fromTop.size(); ++i)
        fromTop[i]->SetAlignmentLevel(Integer(i));
}

} // namespace

const std::vector<TV3ProjectTemplate>& V3ProjectTemplates()
{
    static const std::vector<TV3ProjectTemplate> templates{{u"DEFAULT", false}, {u"DEFAULT2", true}};
    return templates;
}

void StartV3ProjectTemplateUnits()
{
    StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit, &NUXMUIUnit,
                &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXDisplaysUnit, &PYXFormsPlacementUnit,
                &PYXManagerUnit, &PYXSkinsUnit});
    // As the editor runs: images keep their source pixels, which projects store.
    SetDefaultSkinImageAlphaFormat(iafOriginal);
}

std::string MakeV3ProjectTemplate(const TV3ProjectTemplate& ATemplate)
{
    TPYXManager* engine = SkinEngineManager();
    // Custom forms are checked as well as a loaded skin, since a leftover form would be written
    // into the template.
    if (engine->SkinLoaded() || engine->CustomForms()->Count() > 0)
        throw EInvalidOperation(u"MakeV3ProjectTemplate: the skin engine holds a skin");
    // The main window is the player's own scene, which the editor registers
    // at start; a skin's form of that name fills it.
    TPYXScene* ownMain = nullptr;
    auto* main = dynamic_cast<TPYXScene*>(engine->FindForm(SV3MainFormName));
    if (!main) {
        // ownMain is set just when the scene is made here, so a scene that was already registered
        // is never the one freed below.
        ownMain = New<TPYXMainFormScene>(nullptr);
        ownMain->SetName(SV3MainFormName);
        main = ownMain;
    }
    // The stream stands outside the try because its bytes are read after the engine has been
    // unloaded.
    TMemoryStream stream;
    try {
        BuildTemplate(engine, main, ATemplate);
        // Loaded once, the skin settles into what the engine writes of every
        // loaded skin (the theme's defaults among it).
        TPYXSkin built;
        built.Resources()->SetImageSaveMode(1);
        engine->SaveSkin(&built);
        // The built scenes are cleared first, so that what is saved next comes from the package
        // and not from the objects BuildTemplate made.
        engine->ClearSkin();
        engine->LoadSkin(&built);
        TPYXSkin project;
        project.Resources()->SetImageSaveMode(1);
        engine->SaveSkin(&project);
        FormatClass<TORVOSEProjectFormat>()->Save(&stream, &project);
    } catch (...) {
        // The engine lets go of the skin before the main scene is freed, because the skin's
        // content sits in that scene. The success path keeps the same order.
        engine->UnloadSkin();
        Free(ownMain);
        throw;
    }
    engine->UnloadSkin();
    Free(ownMain);
    // The length is passed explicitly, so zero bytes in the project data do not cut the string
    // short.
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}
