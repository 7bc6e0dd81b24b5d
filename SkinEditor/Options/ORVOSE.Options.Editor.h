#pragma once
// The editor's own option pages: the editor page (player, build folder,
// default template, backup, loading the last project, the association of
// project files) and its child, the editing page (the design desktop's
// behaviour and colours, offsetting clones). They change the objects that
// own the settings, which store them under their own keys.
#include "SkinEditor/Options/ORVOOptionsDialogClasses.h"

class TNUXCheckBox;
class TNUXComboBox;
class TNUXEdit;
class TNUXLabel;
class TNUXPanel;

class TORVOSESkinEditorOptions : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOSESkinEditorOptions, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TORVOSESkinEditorOptions(TComponent* AOwner);
    static Integer ClassFrameID(TClass) { return 14; }

    void ConfigLoad() override;
    // Changes the association only when the box differs from what is
    // registered; a change that fails is said, and the reload shows the
    // real state.
    void ConfigSave() override;

    TNUXEdit *edPathToPlayer, *edOutputPath;
    TNUXComboBox* cbProjects;
    TNUXCheckBox *CB1, *CB2, *CB3;

protected:
    UnicodeString GetLangSection() override { return u"ORVOSESkinEditorOptions"; }

private:
    void ControlChanged(TObject*) { DoModified(false); }
    void OutputPathButtonClick(TObject* Sender);
    void PlayerButtonClick(TObject* Sender);
};

class TORVOSEOptionsEditingFrame : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOSEOptionsEditingFrame, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TORVOSEOptionsEditingFrame(TComponent* AOwner);
    static Integer ClassFrameID(TClass) { return 15; }

    void ConfigLoad() override;
    void ConfigSave() override;

    TNUXCheckBox *CB1, *CB3, *CB4, *CB5;
    // The desktop's colour, the loupe's cell colour, the guidelines' colour.
    TNUXPanel *btnColor1, *btnColor2, *btnColor3;

    static TColor PanelColor(TNUXPanel* APanel);
    static void SetPanelColor(TNUXPanel* APanel, TColor AColor);

protected:
    UnicodeString GetLangSection() override { return u"ORVOSEOptionsEditingFrame"; }

private:
    void ControlChanged(TObject*) { DoModified(false); }
    void ColorClick(TObject* Sender);
};
