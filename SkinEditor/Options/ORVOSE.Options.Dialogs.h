#pragma once
// The dialogs the option pages open, in one place so that a test can answer
// them: file dialogs, the folder browser, the colour dialog and the texture
// dialog.
#include <functional>

#include "platform/rtl/System.h"
#include "platform/vcl/Graphics.h"

class TNUXFileDialog;
class TPersistent;

struct TORVOSEOptionsPageDialogs {
    // The dialog as set up by the page; true when the user chose.
    std::function<bool(TNUXFileDialog* ADialog, bool ASave)> ExecuteFile;
    // Starts at AFolder; true with the chosen folder in it.
    std::function<bool(UnicodeString& AFolder)> BrowseFolder;
    std::function<bool(TColor& AColor, const UnicodeString& ACaption)> PickColor;
    // The texture dialog on AObject; true for OK.
    std::function<bool(TPersistent* AObject)> EditTexture;
};

// The program's dialogs unless a test replaced them; ResetORVOSEOptionsPageDialogs
// puts them back.
TORVOSEOptionsPageDialogs& ORVOSEOptionsPageDialogs();
void ResetORVOSEOptionsPageDialogs();
