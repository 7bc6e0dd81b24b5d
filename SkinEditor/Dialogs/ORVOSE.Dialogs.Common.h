#pragma once
// What the editor's dialogs share: their settings file, the panel their
// controls lie on, the running skin's manager and the rows of resource
// pickers.
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

class TCanvas;
class TNUXIniFile;
class TNUXResource;
class TNUXPanel;
class TPYXManager;
class TWinControl;

// The program's settings file; nil while there is none (nothing is kept).
TNUXIniFile* ORVOSEDialogSettings();
// Fills the form's client area, so that transparent controls on it show the
// panel's background.
TNUXPanel* ORVOSECreateDialogClientPanel(TWinControl* AForm);
// The skin manager of the running skin; nil while the editor has none.
TPYXManager* ORVOSEDialogSkinManager();
// A resource picker's row: the resource's preview in a square of the row's
// height, then its name 2 pixels further, vertically centred.
void ORVOSEDrawResourceItem(TCanvas* ACanvas, const TRect& R, const UnicodeString& AName, TNUXResource* AResource);
