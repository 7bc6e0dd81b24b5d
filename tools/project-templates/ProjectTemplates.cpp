/*
 * Turns the template source folders into project files for the editor. For each template, a source
 * skin is imported from its folder, the skin engine's manager is given its details and the master
 * forms, and the main form gets a title bar, buttons and a display if the template is a player.
 * The manager then saves into a second skin, which is written to the target file. The manager is
 * shared by all calls, so it has to hold no skin on entry and is cleared on the way out.
 * StartProjectTemplateUnits has to run before the first write.
 */
#include "tools/project-templates/ProjectTemplates.h"

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEditor/ORVOSE.ExportImport.h"
#include "SkinEditor/ORVOSE.Providers.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/vcl/Forms.h"

namespace {

// The form of the player's main window, which a skin's main form fills.
constexpr const char16_t* SMainFormName = u"ORVOMainForm";
constexpr Integer SButtonSize = 24;
constexpr Integer SButtonPitch = 32;
constexpr Integer SPadding = 8;

// A row of buttons, each drawn by the template's picture of its name.
struct TButtonRow {
    // Measured from the top of the form, title bar included; the layout subtracts the bar's 24 to
    // place the row in the body.
    Integer Top;
    std::vector<const char16_t*> Names;
};
// Each name serves both as the button's name and as the name of the picture loaded for it, so
// renaming one means renaming the picture in the source folder.
const TButtonRow SButtonRows[] = {
    {36, {u"Previous", u"Play", u"Pause", u"Stop", u"Next"}},
    {68, {u"Time", u"Seek", u"Volume"}},
    {100, {u"Playlist", u"Equalizer", u"Visualization", u"Library"}},
};

TPYXLayoutContainer* AddTemplatePanel(TPYXLayoutCustomItem* AParent, const UnicodeString& AName,
                                      TPYXLayoutAlignment AAlignment, const TSize& AMinimum, TAlphaColor AColor)
{
    auto* panel = New<TPYXLayoutContainer>(nullptr);
    panel->SetName(AName);
    panel->SetAlignment(AAlignment);
    // Automatic sizing is turned off so that the panel keeps to the given minimum and alignment
    // and does not follow its content.
    panel->SetAutoSize(false);
    panel->SizeMinimal()->SetValue(AMinimum);
    panel->Color()->SetValue(AColor);
    panel->SetParent(AParent);
    return panel;
}

template <class T>
T* AddTemplateControl(TPYXLayoutContainer* AParent, const UnicodeString& AName, const TRect& ABounds)
{
    // Held by its container, as the skin's loader makes it.
    auto* control = New<T>(nullptr);
    control->SetName(AName);
    control->SetParent(AParent);
    control->PlaceInfo()->SetAnchors({akLeft, akTop});
    // The position is carried by the left and top margins, the extent by the size. Bounds of {8,
    // 12, 32, 36} give margins of 8 and 12 and a size of 24 x 24.
    control->PlaceInfo()->Margins()->SetValue({ABounds.Left, ABounds.Top, 0, 0});
    control->PlaceInfo()->Size()->SetValue({ABounds.Width(), ABounds.Height()});
    return control;
}

TPYXTextDisplay* AddTemplateText(TPYXLayoutContainer* AParent, const UnicodeString& AName, const TRect& ABounds,
                                 const UnicodeString& AText)
{
    auto* text = AddTemplateControl<TPYXTextDisplay>(AParent, AName, ABounds);
    text->SetTemplate(AText);
    text->Font()->SetColor(0xFFFFFFFF);
    return text;
}

// The main form: a title bar to drag it by, the transport and the player's
// windows as buttons, and a text display of what plays.
void LayOutTemplateMainForm(TPYXSkin* ASource, TPYXScene* AScene)
{
    auto* scene = AScene;
    const UnicodeString name = ASource->Details()->Name();
    scene->SetDisplayName(name);
    scene->SetCaptionAreaHeight(24);
    // As high as the caption area set above, so the visible bar and the area that drags the window
    // coincide.
    TPYXLayoutContainer* title = AddTemplatePanel(scene->Layout(), u"TitleBar", laTop, {0, 24}, 0xFF2B3A4A);
    AddTemplateText(title, u"Title", {SPadding, 4, 240, 20}, name);
    TPYXLayoutContainer* body = AddTemplatePanel(scene->Layout(), u"Body", laClient, {320, 108}, 0xFF1B232C);
    for (const TButtonRow& row : SButtonRows)
        for (size_t i = 0; i < row.Names.size(); ++i) {
            // The fifth button starts at 8 + 4 * 32 = 136 and ends at 160, clear of the display at
            // 176. The rows lie at 12, 44 and 76 in the body, and the last ends at 100 of its 108.
            const Integer left = SPadding + Integer(i) * SButtonPitch;
            auto* button = AddTemplateControl<TPYXButton>(body, row.Names[i],
                                                          {left, row.Top - 24, left + SButtonSize, row.Top});
            TNUXResourceTexture* skin = button->Skin();
            // The texture is made the button's own before the picture goes into its image set, so
            // that the other buttons keep theirs.
            skin->MakeUnique();
            skin->SetOverriden(true);
            ASource->Resources()->LoadImage(row.Names[i], skin->ImageSet());
        }
    AddTemplateText(body, u"Display", {176, 12, 312, 28}, u"Stopped");
}

} // namespace

const std::vector<TProjectTemplate>& ProjectTemplates()
{
    // Folder is looked up below the source root, and Resource becomes the name of the written
    // file.
    static const std::vector<TProjectTemplate> templates{
        {u"TarnelLite", u"TEMPLATE_TARNELLITE", true, false},
        {u"Tarnel4K", u"TEMPLATE_TARNEL4K", true, true},
        {u"Blank", u"TEMPLATE_BLANK", false, false},
    };
    return templates;
}

void StartProjectTemplateUnits()
{
    // Starts what building and saving a skin needs. The platform's backend has to be running
    // already, and the caller stops the units when done.
    StartUnits({&FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXMUIUnit, &PYXGraphicsUnit, &PYXBindingUnit,
                &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXControlsButtonsUnit,
                &PYXControlsDisplaysUnit, &PYXControlsTextUnit, &PYXSceneUnit, &PYXLayoutDockSiteUnit,
                &PYXSceneControllerUnit, &PYXManagerThemeUnit, &PYXManagerUnit, &PYXSkinsUnit});
}

void WriteProjectTemplate(const TProjectTemplate& ATemplate, const UnicodeString& ASourceRoot,
                          const UnicodeString& ATargetFile)
{
    TPYXManager* manager = SkinEngineManager();
    // Refuses to work on an engine in use, since the Clear below would throw away the skin or
    // forms it holds.
    if (manager->SkinLoaded() || manager->CustomForms()->Count() > 0)
        throw EInvalidOperation(u"WriteProjectTemplate: the skin engine holds a skin");
    // What a fresh runtime holds, whichever template came before.
    manager->Clear();
    TPYXObjectPtr<TPYXSkin> source(New<TPYXSkin>());
    TORVOSEImportHelper::ImportDir(source.get(), ASourceRoot + ATemplate.Folder + u"/");
    std::vector<TPYXScene*> masters;
    // Frees the forms made here, the last one first. The list is empty if the manager already had
    // a main form, and then this does nothing.
    const auto freeMasters = [&masters] {
        for (auto it = masters.rbegin(); it != masters.rend(); ++it)
            Free(*it);
    };
    try {
        // The manager, not the source skin, is what gets saved, so the details have to be copied
        // into it.
        manager->SkinDetails()->Assign(source->Details());
        manager->SetSkinVersion(PYXCurrentSkinVersion);
        if (ATemplate.DoubleSize)
            manager->SkinManifest()->SetSupportedScaleFactors({sf200});
        // The preview's master forms, as the editor saves a project: a form
        // of each, the main form first, so a new project reads back as it came.
        if (!manager->FindForm(SMainFormName))
            for (const char16_t* name : ORVOSEMasterSceneNames) {
                // The main form needs its own scene class. The comparison goes through a string
                // view because comparing the two pointers would compare addresses, not texts.
                TPYXScene* scene = name == std::u16string_view(SMainFormName) ? New<TPYXMainScene>(manager, 0)
                                                                               : New<TPYXScene>(manager, 0);
                // Listed before it is named, so that a failure in SetName still gets the form
                // freed.
                masters.push_back(scene);
                scene->SetName(name);
            }
        // The form is found by its name, so this has to follow the loop that names the forms.
        if (ATemplate.Player)
            LayOutTemplateMainForm(source.get(), dynamic_cast<TPYXScene*>(manager->FindForm(SMainFormName)));
        // A separate skin receives the project, so the imported source is not what gets written.
        TPYXObjectPtr<TPYXSkin> project(New<TPYXSkin>());
        manager->SaveSkin(project.get());
        TPYXSkinManager::SaveSkin(ATargetFile, FormatClass<TORVOSEProjectFormat>(), project.get());
    } catch (...) {
        // The manager lets go of its content before the forms are freed, in the same order as
        // after a success, and the engine is left empty for the next template.
        manager->Clear();
        freeMasters();
        throw;
    }
    manager->Clear();
    freeMasters();
}
