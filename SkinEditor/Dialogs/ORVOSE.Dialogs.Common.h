#pragma once
// What the editor's dialogs share: their settings file, the panel their
// controls lie on, the running skin's manager and the rows of resource
// pickers.
#include "platform/rtl/Event.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/VclTypes.h"

class TAction;
class TActionList;
class TCanvas;
class TControl;
class TCustomForm;
class TNUXButton;
class TNUXIniFile;
class TNUXResource;
class TNUXPanel;
class TPYXManager;
class TComponent;
class TWinControl;

// The program's settings file; nil while there is none (nothing is kept).
TNUXIniFile* ORVOSEDialogSettings();
// Fills the form's client area, so that transparent controls on it show the
// panel's background.
TNUXPanel* ORVOSECreateDialogClientPanel(TWinControl* AForm);
// A resource picker's row: the resource's preview in a square of the row's
// height, then its name 2 pixels further, vertically centred.
void ORVOSEDrawResourceItem(TCanvas* ACanvas, const TRect& R, const UnicodeString& AName, TNUXResource* AResource);
// A small modal dialog: its name (the language section), caption, border
// and client size, centred on the main form.
void ORVOSESetUpDialog(TCustomForm* AForm, const UnicodeString& AName, const UnicodeString& ACaption,
                       Integer AClientWidth, Integer AClientHeight, bool ASizeable = false);
// AControl on AParent at X, Y, W x H.
void ORVOSEPlaceControl(TControl* AControl, TWinControl* AParent, Integer X, Integer Y, Integer W, Integer H);
// A 78 x 25 button that closes the dialog with AResult (0 keeps it open).
TNUXButton* ORVOSECreateDialogButton(TComponent* AOwner, TWinControl* AParent, const UnicodeString& ACaption,
                                     Integer X, Integer Y, Integer AResult);
// An action of AList, owned by the list's owner, that runs AOnExecute.
TAction* ORVOSECreateDialogAction(TActionList* AList, const UnicodeString& AName, const UnicodeString& ACaption,
                                  TShortCut AShortCut, const TNotifyEvent& AOnExecute, Integer ATag = 0);
