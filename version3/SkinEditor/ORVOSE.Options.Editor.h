#pragma once
// The options pages that edit the editor itself: paths and the project-file
// association, and the design desktop's behaviour and colours; the
// registration of every editor page with the options dialog.
#include "platform/os/FileAssociation.h"
#include "version3/SkinEditor/ORVOOptionsDialogClasses.h"

namespace v3 {

class TNUXCheckBox;
class TNUXEdit;
class TNUXLabel;
class TNUXPanel;
class TORVOSEDesignDesktop;
class TORVOSEProjectManager;
class TORVOSEZoom;

// The main window's objects that the pages edit; the main window sets them
// before the dialog opens. A page without its object leaves it alone.
struct TORVOSEOptionsContext {
    TORVOSEProjectManager* ProjectManager = nullptr;
    TORVOSEDesignDesktop* DesignDesktop = nullptr;
    TORVOSEZoom* Magnifier = nullptr;
    // The main window's "OffsetClonnedElements" switch.
    bool* OffsetClonedElements = nullptr;
};
TORVOSEOptionsContext& ORVOSEOptionsContext();

// Registers the editor's pages in the main window's order with their child
// flags: skin information, blur, hints, embedded fonts, tray, editor options,
// editing, language.
void ORVOSERegisterOptionFrames();

// "*.ovk3proj" in the user's desktop, the entry's name from message 0
// ("ORVO3SE" without one).
TFileAssociationType ORVOSEProjectAssociationType();

class TORVOSESkinEditorOptions : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOSESkinEditorOptions, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TORVOSESkinEditorOptions(TComponent* AOwner);

    static Integer ClassFrameID(TClass) { return 14; }
    void ConfigLoad() override;
    void ConfigSave() override;

    TNUXEdit* PlayerPathEdit() const { return edPathToPlayer; }
    TNUXEdit* OutputPathEdit() const { return edOutputPath; }
    TNUXCheckBox* AssociationCheckBox() const { return CB1; }

private:
    void OptionChanged(TObject* Sender);
    void BrowsePlayer(TObject* Sender);
    void ClearPlayer(TObject* Sender);
    void BrowseOutput(TObject* Sender);
    void ClearOutput(TObject* Sender);

    TNUXEdit* edPathToPlayer;
    TNUXEdit* edOutputPath;
    TNUXCheckBox* CB1;
    TNUXLabel* L1;
    TNUXLabel* L2;
    TNUXLabel* L3;
};

class TORVOSEOptionsEditingFrame : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOSEOptionsEditingFrame, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TORVOSEOptionsEditingFrame(TComponent* AOwner);

    static Integer ClassFrameID(TClass) { return 15; }
    void ConfigLoad() override;
    void ConfigSave() override;

    TNUXCheckBox* CheckBox(Integer AIndex) const { return FCheckBoxes[AIndex]; }
    // 0 the desktop's, 1 the magnifier grid's, 2 the guidelines' colour.
    TNUXPanel* Swatch(Integer AIndex) const { return FSwatches[AIndex]; }
    static TColor SwatchColor(TNUXPanel* ASwatch);

private:
    void OptionChanged(TObject* Sender);
    void SwatchClick(TObject* Sender);

    TNUXCheckBox* FCheckBoxes[5];
    TNUXPanel* FSwatches[3];
    TNUXLabel* FLabels[3];
};

} // namespace v3
