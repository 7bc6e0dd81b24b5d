/*
 * Two option pages build their controls in code and move values between those controls and the
 * objects that own the settings. Loading copies the owners' state into the controls. Saving writes
 * it back to the owners first and then has it stored in the dialog's settings, when there are any.
 * The main form may be absent: each page then skips what depends on it and still handles the rest,
 * which is the file association on one page and the clone offset on the other.
 */
#include "SkinEditor/Options/ORVOSE.Options.Editor.h"

#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.MagnifierGlass.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/Options/ORVOOptionsDialog.h"
#include "SkinEditor/Options/ORVOSE.FileAssociation.h"
#include "SkinEditor/Options/ORVOSE.Options.Dialogs.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TORVOSESkinEditorOptions)
IMPLEMENT_CLASS(TORVOSEOptionsEditingFrame)

inline constexpr const char16_t* SAssociationNotChanged = u"The association of project files could not be changed: %s";

namespace {
// Used for the two keys written here and also handed to the design desktop's own ConfigSave.
constexpr const char16_t* SEditorOptionsSection = u"SkinEditor";

// AOwner is the component's owner and AParent the window it is placed in; the pages here pass
// themselves for both.
TNUXLabel* EditorOptionsLabel(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, const char16_t* ACaption,
                              Integer X, Integer Y)
{
    auto* label = New<TNUXLabel>(AOwner);
    label->SetName(AName);
    label->SetCaption(ACaption);
    ORVOSEPlaceControl(label, AParent, X, Y, 360, 17);
    return label;
}

TNUXCheckBox* EditorOptionsCheckBox(TComponent* AOwner, TWinControl* AParent, const char16_t* AName,
                                    const char16_t* ACaption, Integer X, Integer Y, const TNotifyEvent& AClick)
{
    auto* box = New<TNUXCheckBox>(AOwner);
    box->SetName(AName);
    box->SetCaption(ACaption);
    box->SetOnClick(AClick);
    ORVOSEPlaceControl(box, AParent, X, Y, 400, 21);
    return box;
}

// An edit with a browse and a clear button.
TNUXEdit* EditorOptionsPathEdit(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, Integer Y,
                                const TNotifyEvent& AChange, const TNotifyEvent& AButtonClick)
{
    auto* edit = New<TNUXEdit>(AOwner);
    edit->SetName(AName);
    ORVOSEPlaceControl(edit, AParent, 8, Y, 420, 23);
    edit->SetAnchors({akLeft, akTop, akRight});
    edit->SetOnChange(AChange);
    // The order counts: the click handlers take the button with Index 1 as the clear button, so
    // "X" has to be added second. Both buttons share one handler.
    for (const char16_t* caption : {u"...", u"X"}) {
        TNUXEditButton* button = edit->Buttons()->Add(caption);
        button->SetOnClick(AButtonClick);
    }
    return edit;
}

// Null while there is no main form, so ConfigLoad and ConfigSave test the result before they use
// it.
TORVOSEProjectManager* EditorOptionsProjectManager()
{
    TORVOSEMainForm* main = ORVOSEMainForm();
    return main ? main->ProjectManager() : nullptr;
}

// The desktop entry's icon: a picture beside the program, when there is one.
UnicodeString EditorOptionsProgramIcon(const UnicodeString& AProgram)
{
    // The extension is replaced, or added where there is none: "orvose" and "orvose.exe" both lead
    // to "orvose.png" in the same folder.
    const UnicodeString icon = ChangeFileExt(AProgram, u".png");
    return FileExists(icon) ? icon : UnicodeString();
}
} // namespace

// --- Editor page ------------------------------------------------------------------------------

TORVOSESkinEditorOptions::TORVOSESkinEditorOptions(TComponent* AOwner) : TORVOOptionsDialogCustomFrameWindow(AOwner)
{
    SetName(u"ORVOSESkinEditorOptions");
    SetCaption(u"Editor");
    SetClientWidth(440);
    SetClientHeight(300);
    // One handler serves the edits, the boxes and the combo, because the page only has to know
    // that something changed, not what.
    const TNotifyEvent changed(this, &TORVOSESkinEditorOptions::ControlChanged);
    EditorOptionsLabel(this, this, u"L1", u"Path to the player:", 8, 8);
    edPathToPlayer = EditorOptionsPathEdit(this, this, u"edPathToPlayer", 26, changed,
                                           TNotifyEvent(this, &TORVOSESkinEditorOptions::PlayerButtonClick));
    EditorOptionsLabel(this, this, u"L2", u"Build output folder:", 8, 58);
    edOutputPath = EditorOptionsPathEdit(this, this, u"edOutputPath", 76, changed,
                                         TNotifyEvent(this, &TORVOSESkinEditorOptions::OutputPathButtonClick));
    EditorOptionsLabel(this, this, u"L3", u"Default project template:", 8, 108);
    cbProjects = New<TNUXComboBox>(this);
    cbProjects->SetName(u"cbProjects");
    ORVOSEPlaceControl(cbProjects, this, 8, 126, 200, 23);
    cbProjects->SetOnSelect(changed);
    // The position in the list is the stored value: ConfigLoad and ConfigSave exchange the item
    // index with the manager's DefaultProjectIndex. The names must therefore stay in the order of
    // the enumeration, without sorting or extra entries. The list is filled once, when the page is
    // built.
    TORVOSEProjectManager::EnumTemplates([this](const UnicodeString& AName) { cbProjects->AddItem(AName, nullptr); });
    CB2 = EditorOptionsCheckBox(this, this, u"CB2", u"Make a backup copy before saving", 8, 162, changed);
    CB3 = EditorOptionsCheckBox(this, this, u"CB3", u"Load the last project at start-up", 8, 186, changed);
    CB1 = EditorOptionsCheckBox(this, this, u"CB1", u"Open project files (*.ovk4proj) with the editor", 8, 210,
                                changed);
}

void TORVOSESkinEditorOptions::ConfigLoad()
{
    // Without a manager these controls keep what they show.
    if (TORVOSEProjectManager* manager = EditorOptionsProjectManager()) {
        edPathToPlayer->SetText(manager->PlayerFileName());
        edOutputPath->SetText(manager->BuildOutputPath());
        cbProjects->SetItemIndex(manager->DefaultProjectIndex());
        CB2->SetChecked(manager->BackupBeforeSave());
        CB3->SetChecked(manager->AutoLoadLastProject());
    }
    // Asked of the desktop and not of the settings, so it is read with or without a main form.
    CB1->SetChecked(TORVOSEFileAssociation().Registered());
}

void TORVOSESkinEditorOptions::ConfigSave()
{
    // Handled before the manager is looked up, because the early return below would otherwise skip
    // the association when there is no main form.
    TORVOSEFileAssociation association;
    if (CB1->Checked() != association.Registered()) {
        const UnicodeString program = WideGetApplicationFileName();
        const bool done = CB1->Checked() ? association.Register(program, EditorOptionsProgramIcon(program))
                                         : association.Unregister();
        // The failure is reported and the save goes on, so the other settings of the page are
        // still stored.
        if (!done)
            ShowOptionsDialogError(Format(SAssociationNotChanged, {association.LastError()}));
    }
    TORVOSEProjectManager* manager = EditorOptionsProjectManager();
    if (!manager)
        return;
    manager->SetPlayerFileName(edPathToPlayer->Text());
    manager->SetBuildOutputPath(IncludeTrailingPathDelimiter(edOutputPath->Text()));
    manager->SetBackupBeforeSave(CB2->Checked());
    manager->SetAutoLoadLastProject(CB3->Checked());
    // With nothing selected ItemIndex is -1, and max(-1, 0) stores 0, the first template.
    manager->SetDefaultProjectIndex(std::max(cbProjects->ItemIndex(), 0));
    // Into the settings the dialog writes next.
    if (TNUXIniFile* config = ORVOSEDialogSettings())
        manager->ConfigSave(config);
}

void TORVOSESkinEditorOptions::OutputPathButtonClick(TObject* Sender)
{
    // Only the button with Index 1 clears; a sender of another kind gives null here and goes on to
    // the browser.
    auto* button = dynamic_cast<TNUXEditButton*>(Sender);
    if (button && button->Index() == 1) {
        edOutputPath->SetText({});
        return;
    }
    // The browser works on this local copy, so a cancelled choice leaves the edit as it was.
    UnicodeString folder = edOutputPath->Text();
    if (ORVOSEOptionsPageDialogs().BrowseFolder(folder))
        edOutputPath->SetText(folder);
}

void TORVOSESkinEditorOptions::PlayerButtonClick(TObject* Sender)
{
    // Told apart as in OutputPathButtonClick: Index 1 clears, the other button browses.
    auto* button = dynamic_cast<TNUXEditButton*>(Sender);
    if (button && button->Index() == 1) {
        edPathToPlayer->SetText({});
        return;
    }
    TNUXFileDialog dialog(nullptr);
    dialog.SetFilter(u"ORVO.exe|ORVO.exe");
    // The dialog starts from the present player, and false asks for opening a file, not for saving
    // one.
    dialog.SetFileName(edPathToPlayer->Text());
    if (ORVOSEOptionsPageDialogs().ExecuteFile(&dialog, false))
        edPathToPlayer->SetText(dialog.FileName());
}

// --- Editing page ------------------------------------------------------------------------------

TORVOSEOptionsEditingFrame::TORVOSEOptionsEditingFrame(TComponent* AOwner)
    : TORVOOptionsDialogCustomFrameWindow(AOwner)
{
    SetName(u"ORVOSEOptionsEditingFrame");
    SetCaption(u"Editing");
    SetClientWidth(440);
    SetClientHeight(300);
    const TNotifyEvent changed(this, &TORVOSEOptionsEditingFrame::ControlChanged);
    CB1 = EditorOptionsCheckBox(this, this, u"CB1", u"Select elements with the right mouse button", 8, 8, changed);
    CB3 = EditorOptionsCheckBox(this, this, u"CB3", u"Use the keyboard shortcuts of the design desktop", 8, 32,
                                changed);
    CB4 = EditorOptionsCheckBox(this, this, u"CB4", u"Show the sizing points", 8, 56, changed);
    CB5 = EditorOptionsCheckBox(this, this, u"CB5", u"Offset cloned elements", 8, 80, changed);
    const TNotifyEvent click(this, &TORVOSEOptionsEditingFrame::ColorClick);
    // Each row is 29 lower than the last: the panels stand at 116, 145 and 174, and their labels 2
    // lower at 118, 147 and 176.
    Integer y = 116;
    // The tuples hold the addresses of the members, so the loop both creates a panel and stores it
    // in its field.
    for (auto [panel, name, caption] : {std::tuple{&btnColor1, u"btnColor1", u"Desktop colour"},
                                        std::tuple{&btnColor2, u"btnColor2", u"Loupe grid colour"},
                                        std::tuple{&btnColor3, u"btnColor3", u"Guidelines colour"}}) {
        *panel = New<TNUXPanel>(this);
        (*panel)->SetName(name);
        ORVOSEPlaceControl(*panel, this, 8, y, 40, 21);
        (*panel)->SetOnClick(click);
        (*panel)->SetCursor(crHandPoint);
        // The joined name, such as "btnColor1Label", is a temporary that lives until the call has
        // returned, which keeps the pointer from c_str() valid for the whole call.
        EditorOptionsLabel(this, this, (UnicodeString(name) + u"Label").c_str(), caption, 56, y + 2);
        y += 29;
    }
}

// The panel's style is the only place that holds a chosen colour between loading and saving; no
// field of the page repeats it.
TColor TORVOSEOptionsEditingFrame::PanelColor(TNUXPanel* APanel) { return APanel->Style()->ColorContent1()->AsColor(); }

void TORVOSEOptionsEditingFrame::SetPanelColor(TNUXPanel* APanel, TColor AColor)
{
    // Both content colours get the same value so that the panel shows one flat colour; PanelColor
    // needs to read only the first.
    APanel->Style()->ColorContent1()->SetAsColor(AColor);
    APanel->Style()->ColorContent2()->SetAsColor(AColor);
    APanel->Invalidate();
}

void TORVOSEOptionsEditingFrame::ConfigLoad()
{
    // A static value that does not depend on the main form, so it is loaded before the early
    // return.
    CB5->SetChecked(TORVOSECloneHelper::OffsetClonnedElements);
    TORVOSEMainForm* main = ORVOSEMainForm();
    if (!main)
        return;
    CB1->SetChecked(main->DesignDesktop->AllowSelectElementsViaRMB());
    CB3->SetChecked(main->DesignDesktop->AllowUseShortcuts());
    CB4->SetChecked(main->DesignDesktop->AllowUseSizingPoints());
    SetPanelColor(btnColor1, main->DesignDesktop->Color());
    SetPanelColor(btnColor2, main->seZoom->Style()->ColorGridLine()->AsColor());
    SetPanelColor(btnColor3, main->DesignDesktop->Guidelines()->Color());
}

void TORVOSEOptionsEditingFrame::ConfigSave()
{
    TORVOSEMainForm* main = ORVOSEMainForm();
    if (main) {
        // The loupe's colour is set through the main form, while ConfigLoad reads it from the
        // style of seZoom.
        main->SetGridColor(PanelColor(btnColor2));
        main->DesignDesktop->SetColor(PanelColor(btnColor1));
        main->DesignDesktop->Guidelines()->SetColor(PanelColor(btnColor3));
        main->DesignDesktop->SetAllowSelectElementsViaRMB(CB1->Checked());
        main->DesignDesktop->SetAllowUseShortcuts(CB3->Checked());
        main->DesignDesktop->SetAllowUseSizingPoints(CB4->Checked());
    }
    // Set outside the block above, since cloning keeps its own static flag and needs no main form.
    TORVOSECloneHelper::OffsetClonnedElements = CB5->Checked();
    // Into the settings the dialog writes next, under the owners' keys.
    if (TNUXIniFile* config = ORVOSEDialogSettings()) {
        // The desktop stores its own state, so the setters above must have run by now. Without a
        // main form the desktop's values and ZoomCellColor are not written, and the settings keep
        // what they had for them.
        if (main) {
            main->DesignDesktop->ConfigSave(config, SEditorOptionsSection);
            config->WriteColor(SEditorOptionsSection, u"ZoomCellColor", PanelColor(btnColor2));
        }
        config->WriteBool(SEditorOptionsSection, u"OffsetClonnedElements", TORVOSECloneHelper::OffsetClonnedElements);
    }
}

void TORVOSEOptionsEditingFrame::ColorClick(TObject* Sender)
{
    auto* panel = dynamic_cast<TNUXPanel*>(Sender);
    if (!panel)
        return;
    // The dialog changes this copy; the panel gets the colour only after the user has confirmed
    // it.
    TColor color = PanelColor(panel);
    if (!ORVOSEOptionsPageDialogs().PickColor(color, ReadLocalizedMessage(36)))
        return;
    SetPanelColor(panel, color);
    // SetPanelColor reports no change by itself, which lets ConfigLoad use it too, so the change
    // is reported here.
    DoModified(false);
}
