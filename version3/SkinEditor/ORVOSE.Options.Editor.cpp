/*
 * Builds two options pages for the editor itself and registers these and the other pages with the
 * options dialog. Both pages work on objects reached through one shared context: loading copies
 * their settings into the controls, editing marks the page modified, and saving writes the
 * controls back. Each context pointer is tested on its own, so a missing object leaves just its
 * own settings unread and unwritten. The project-file association is the exception, as its state
 * is read from and written to the user's desktop instead.
 */
#include "version3/SkinEditor/ORVOSE.Options.Editor.h"

#include "platform/os/Files.h"
#include "platform/os/Modules.h"
#include "version3/Bridge/Bridge.ColorPicker.h"
#include "version3/Bridge/Bridge.DesignDesktop.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Controls/NUX.ShellBrowseDialog.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEditor/ORVOOptionsFrameLang.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"
#include "version3/SkinEditor/ORVOSE.Magnifier.h"
#include "version3/SkinEditor/ORVOSE.Options.Skin.h"
#include "version3/SkinEditor/ORVOSE.ProjectManager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSESkinEditorOptions)
IMPLEMENT_CLASS(TORVOSEOptionsEditingFrame)

namespace {

// Pairs of caption and mask separated by bars: the first pair shows ORVO3.exe alone, the second
// every file.
const char16_t SOptionsPlayerFilter[] = u"ORVO3.exe|ORVO3.exe|All files (*)|*";

// The one shared instance. Its pointers start as null and own nothing, so the objects they name
// must outlive their use by the pages.
TORVOSEOptionsContext FOptionsContext;

// The parent is also the owner, so the label goes when the page does. Auto-sizing is turned off
// before the bounds are set, which keeps the 400 by 16 box whatever the caption's length.
TNUXLabel* EditorPageLabel(TWinControl* AParent, const char16_t* AName, const UnicodeString& ACaption, Integer ALeft,
                     Integer ATop)
{
    auto* label = New<TNUXLabel>(AParent);
    label->SetName(AName);
    label->SetParent(AParent);
    label->SetAutoSize(false);
    label->SetBounds(ALeft, ATop, 400, 16);
    label->SetCaption(ACaption);
    return label;
}

TNUXCheckBox* EditorPageCheckBox(TWinControl* AParent, const char16_t* AName, const UnicodeString& ACaption, Integer ATop,
                           const TNotifyEvent& AOnClick)
{
    auto* box = New<TNUXCheckBox>(AParent);
    box->SetName(AName);
    box->SetParent(AParent);
    box->SetBounds(8, ATop, 440, 20);
    box->SetCaption(ACaption);
    box->SetOnClick(AOnClick);
    return box;
}

// Adds two buttons inside the edit, "..." to browse and "X" to clear. The caller supplies both
// handlers, and wires the edit's change event itself.
TNUXEdit* EditorPathEdit(TWinControl* AParent, const char16_t* AName, Integer ATop, const TNotifyEvent& ABrowse,
                   const TNotifyEvent& AClear)
{
    auto* edit = New<TNUXEdit>(AParent);
    edit->SetName(AName);
    edit->SetParent(AParent);
    edit->SetBounds(8, ATop, 440, 23);
    edit->Buttons()->Add(u"...")->SetOnClick(ABrowse);
    edit->Buttons()->Add(u"X")->SetOnClick(AClear);
    return edit;
}

} // namespace

// Returns a reference, so whoever fills in the context changes what the pages here and the blur
// page of the skin see at their next load, save or repaint.
TORVOSEOptionsContext& ORVOSEOptionsContext() { return FOptionsContext; }

TFileAssociationType ORVOSEProjectAssociationType()
{
    // A desktop entry needs a name, also while no language is loaded.
    UnicodeString name = ReadLocalizedMessage(0);
    // An empty message counts the same as no language, so the entry is never given an empty name.
    if (name.empty())
        name = u"ORVO3SE";
    // The load and the save both build their association from this value, so they ask about and
    // change the same MIME type, mask and desktop entry.
    return {u"application/x-orvo3se-project", u"*.ovk3proj", u"ORVO3: Skin Project", u"orvo3se.desktop", name};
}

void ORVOSERegisterOptionFrames()
{
    // The order of these calls is the order of registration, and the flag is the page's child
    // flag. The pages passed true follow the page they belong with, so moving a line can regroup
    // the pages.
    TORVOOptionsDialogCustomFrameWindow::Register<TORVOSESkinInfoForm>(false);
    TORVOOptionsDialogCustomFrameWindow::Register<TORVOSESkinBlurBehind>(true);
    TORVOOptionsDialogCustomFrameWindow::Register<TORVOSESkinHintsForm>(true);
    TORVOOptionsDialogCustomFrameWindow::Register<TORVOSESkinFontsForm>(true);
    TORVOOptionsDialogCustomFrameWindow::Register<TORVOSESkinTray>(true);
    TORVOOptionsDialogCustomFrameWindow::Register<TORVOSESkinEditorOptions>(false);
    TORVOOptionsDialogCustomFrameWindow::Register<TORVOSEOptionsEditingFrame>(true);
    TORVOOptionsDialogCustomFrameWindow::Register<TORVOOptionsFrameLang>(true);
}

// --- Editor options -----------------------------------------------------------------------

TORVOSESkinEditorOptions::TORVOSESkinEditorOptions(TComponent* AOwner) : TORVOOptionsDialogCustomFrameWindow(AOwner)
{
    SetName(u"ORVOSESkinEditorOptions");
    SetCaption(u"Others");
    const TNotifyEvent changed(this, &TORVOSESkinEditorOptions::OptionChanged);
    L1 = EditorPageLabel(this, u"L1", u"Path to the player:", 8, 8);
    edPathToPlayer = EditorPathEdit(this, u"edPathToPlayer", 26, TNotifyEvent(this, &TORVOSESkinEditorOptions::BrowsePlayer),
                              TNotifyEvent(this, &TORVOSESkinEditorOptions::ClearPlayer));
    // The user cannot type a player path; it changes through the browse and clear buttons. The
    // output folder below stays open to typing.
    edPathToPlayer->SetReadOnly(true);
    edPathToPlayer->SetOnChange(changed);
    L2 = EditorPageLabel(this, u"L2", u"Build output folder:", 8, 58);
    edOutputPath = EditorPathEdit(this, u"edOutputPath", 76, TNotifyEvent(this, &TORVOSESkinEditorOptions::BrowseOutput),
                            TNotifyEvent(this, &TORVOSESkinEditorOptions::ClearOutput));
    // The browse and clear handlers do not call Modified themselves. Marking the page is wired to
    // the change event of each edit.
    edOutputPath->SetOnChange(changed);
    L3 = EditorPageLabel(this, u"L3", u"Project files:", 8, 112);
    CB1 = EditorPageCheckBox(this, u"CB1", u"Open project files (*.ovk3proj) with the editor", 130, changed);
}

void TORVOSESkinEditorOptions::ConfigLoad()
{
    if (TORVOSEProjectManager* manager = FOptionsContext.ProjectManager) {
        edPathToPlayer->SetText(manager->PlayerFileName());
        edOutputPath->SetText(manager->BuildOutputPath());
    }
    // Asks the desktop for the present state instead of a stored setting, so a change made by
    // another program shows up at the next load. This works without a project manager too.
    CB1->SetChecked(TFileAssociation(ORVOSEProjectAssociationType()).Registered());
}

void TORVOSESkinEditorOptions::ConfigSave()
{
    // A change that cannot be written leaves the association as it was and
    // says nothing; the reload after the apply shows the real state.
    TFileAssociation association(ORVOSEProjectAssociationType());
    // Touches the desktop only when the box and the real state differ. Saving with the box ticked
    // and the type already registered therefore does nothing, even if it was registered for
    // another copy of the program.
    if (CB1->Checked() != association.Registered()) {
        if (CB1->Checked())
            association.Register(GetModuleFileName(0), {});
        else
            association.Unregister();
    }
    if (TORVOSEProjectManager* manager = FOptionsContext.ProjectManager) {
        manager->SetPlayerFileName(edPathToPlayer->Text());
        // The build path is stored with a closing path delimiter: a folder picked without one gets
        // it, and one that already ends in it is kept as it is.
        manager->SetBuildOutputPath(IncludeTrailingPathDelimiter(edOutputPath->Text()));
    }
}

void TORVOSESkinEditorOptions::OptionChanged(TObject*) { Modified(); }

void TORVOSESkinEditorOptions::BrowsePlayer(TObject*)
{
    // The dialog opens on the current player path with the first filter pair chosen, since filter
    // indexes count from 1. Cancelling leaves the edit untouched, and the dialog is freed on both
    // outcomes.
    auto* dialog = New<TNUXFileDialog>(this);
    dialog->SetFilter(SOptionsPlayerFilter);
    dialog->SetFilterIndex(1);
    dialog->SetFileName(edPathToPlayer->Text());
    if (dialog->Execute(false, Handle()))
        edPathToPlayer->SetText(dialog->FileName());
    Free(dialog);
}

void TORVOSESkinEditorOptions::ClearPlayer(TObject*) { edPathToPlayer->SetText({}); }

void TORVOSESkinEditorOptions::BrowseOutput(TObject*)
{
    // The local copy is both the starting folder and the result, so the edit is written only after
    // the user confirms.
    UnicodeString path = edOutputPath->Text();
    if (BrowseForFolder(path, Handle()))
        edOutputPath->SetText(path);
}

void TORVOSESkinEditorOptions::ClearOutput(TObject*) { edOutputPath->SetText({}); }

// --- Editing ------------------------------------------------------------------------------

TORVOSEOptionsEditingFrame::TORVOSEOptionsEditingFrame(TComponent* AOwner) : TORVOOptionsDialogCustomFrameWindow(AOwner)
{
    SetName(u"ORVOSEOptionsEditingFrame");
    SetCaption(u"Others");
    const TNotifyEvent changed(this, &TORVOSEOptionsEditingFrame::OptionChanged);
    // The position in this array is the box's meaning everywhere else: 0 right-button selection, 1
    // backup, 2 toolbar, 3 sizing points, 4 clone offset. Loading and saving use these bare
    // indexes, so a new order here needs the same change there.
    const char16_t* captions[5] = {u"Select elements with the right mouse button", u"Make a backup before saving",
                                   u"Show the quick-access toolbar beside the selection", u"Show the sizing points",
                                   u"Offset cloned elements"};
    const char16_t* names[5] = {u"CB1", u"CB2", u"CB3", u"CB4", u"CB5"};
    for (Integer i = 0; i < 5; ++i)
        FCheckBoxes[i] = EditorPageCheckBox(this, names[i], captions[i], 8 + 24 * i, changed);
    const char16_t* swatchNames[3] = {u"btnColor1", u"btnColor2", u"btnColor3"};
    const char16_t* labelNames[3] = {u"L1", u"L2", u"L3"};
    const char16_t* labelCaptions[3] = {u"Desktop colour", u"Magnifier grid colour", u"Guidelines colour"};
    // Swatches stand 30 pixels apart, at tops 140, 170 and 200, with each label 4 pixels lower to
    // centre it on its swatch. All three share one click handler, which tells them apart by the
    // sender.
    for (Integer i = 0; i < 3; ++i) {
        auto* swatch = New<TNUXPanel>(this);
        swatch->SetName(swatchNames[i]);
        swatch->SetParent(this);
        swatch->SetBounds(8, 140 + 30 * i, 40, 22);
        swatch->SetCursor(crHandPoint);
        swatch->SetOnClick(TNotifyEvent(this, &TORVOSEOptionsEditingFrame::SwatchClick));
        FSwatches[i] = swatch;
        FLabels[i] = EditorPageLabel(this, labelNames[i], labelCaptions[i], 56, 144 + 30 * i);
    }
}

// The panel's style is the only place the chosen colour is kept. Slot 2 is enough to read, because
// slots 2 and 3 are set to the same value.
TColor TORVOSEOptionsEditingFrame::SwatchColor(TNUXPanel* ASwatch) { return ASwatch->Style()->GetColor(2); }

namespace {
void SetOptionsSwatchColor(TNUXPanel* ASwatch, TColor AColor)
{
    // Both ends of the panel's gradient: one flat colour.
    ASwatch->Style()->SetColor(2, AColor);
    ASwatch->Style()->SetColor(3, AColor);
    ASwatch->Invalidate();
}
} // namespace

// Box 2, the toolbar one, is the desktop's AllowUseShortcuts. Box 1 belongs to the project manager
// and swatch 1 to the magnifier, which is why the desktop's block skips both.
void TORVOSEOptionsEditingFrame::ConfigLoad()
{
    if (TORVOSEDesignDesktop* desktop = FOptionsContext.DesignDesktop) {
        FCheckBoxes[0]->SetChecked(desktop->AllowSelectElementsViaRMB());
        FCheckBoxes[2]->SetChecked(desktop->AllowUseShortcuts());
        FCheckBoxes[3]->SetChecked(desktop->AllowUseSizingPoints());
        SetOptionsSwatchColor(FSwatches[0], desktop->Color());
        SetOptionsSwatchColor(FSwatches[2], desktop->Guidelines()->Color());
    }
    if (TORVOSEProjectManager* manager = FOptionsContext.ProjectManager)
        FCheckBoxes[1]->SetChecked(manager->BackupBeforeSave());
    if (FOptionsContext.OffsetClonedElements)
        FCheckBoxes[4]->SetChecked(*FOptionsContext.OffsetClonedElements);
    if (TORVOSEZoom* magnifier = FOptionsContext.Magnifier)
        SetOptionsSwatchColor(FSwatches[1], magnifier->CellColor());
}

// Mirrors the load index for index. A setting added to one of the two must be added to the other,
// or it is lost at the next load or save.
void TORVOSEOptionsEditingFrame::ConfigSave()
{
    if (TORVOSEZoom* magnifier = FOptionsContext.Magnifier)
        magnifier->SetCellColor(SwatchColor(FSwatches[1]));
    if (TORVOSEDesignDesktop* desktop = FOptionsContext.DesignDesktop) {
        desktop->SetColor(SwatchColor(FSwatches[0]));
        desktop->Guidelines()->SetColor(SwatchColor(FSwatches[2]));
        desktop->SetAllowSelectElementsViaRMB(FCheckBoxes[0]->Checked());
        desktop->SetAllowUseShortcuts(FCheckBoxes[2]->Checked());
        desktop->SetAllowUseSizingPoints(FCheckBoxes[3]->Checked());
    }
    if (TORVOSEProjectManager* manager = FOptionsContext.ProjectManager)
        manager->SetBackupBeforeSave(FCheckBoxes[1]->Checked());
    // The context holds the address of the main window's switch, so this writes straight into that
    // variable.
    if (FOptionsContext.OffsetClonedElements)
        *FOptionsContext.OffsetClonedElements = FCheckBoxes[4]->Checked();
}

void TORVOSEOptionsEditingFrame::OptionChanged(TObject*) { Modified(); }

void TORVOSEOptionsEditingFrame::SwatchClick(TObject* Sender)
{
    // The cast holds because this handler is attached to nothing but the panels made in the
    // constructor.
    auto* swatch = static_cast<TNUXPanel*>(Sender);
    // The dialog works on a colour with an alpha byte, here fully opaque at 255, and the same
    // variable brings back the choice. It is converted back to a TColor before it goes into the
    // swatch.
    Cardinal color = MakeGpColor(SwatchColor(swatch), 255);
    if (!ExecuteColorDialog(color, false, Handle(), {}))
        return;
    SetOptionsSwatchColor(swatch, RGBToColorOrNone(color));
    // The swatch has no change event wired to it, so the page must be marked here. A cancelled
    // dialog returns earlier and leaves the page unmarked.
    Modified();
}

} // namespace v3
