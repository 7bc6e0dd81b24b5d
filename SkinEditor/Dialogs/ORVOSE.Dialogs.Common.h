#pragma once
// What the editor's dialogs share: their settings file and the panel their
// controls lie on.
class TNUXIniFile;
class TNUXPanel;
class TWinControl;

// The program's settings file; nil while there is none (nothing is kept).
TNUXIniFile* ORVOSEDialogSettings();
// Fills the form's client area, so that transparent controls on it show the
// panel's background.
TNUXPanel* ORVOSECreateDialogClientPanel(TWinControl* AForm);
