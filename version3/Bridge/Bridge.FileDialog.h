#pragma once
// The file dialog window ORVO3SE shares with ORVOSE.
#include <vector>

#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

namespace v3 {

struct TFileDialogRequest {
    UnicodeString Title;
    UnicodeString InitialDir;
    UnicodeString FileName;
    UnicodeString Filter;
    Integer FilterIndex = 0;
    // A save dialog's default extensions ("ovk3proj"): a name typed without
    // an extension gets the filter's before the dialog asks to replace it.
    UnicodeString DefaultExt;
    // Bit N: option N of the file dialog options, in their shared order.
    Cardinal Options = 0;
    bool SaveDialog = false;
    HWND Owner = 0;
};

// Shows the dialog modally over the owner window. True when the user chose:
// AFiles the chosen paths, AFilterIndex the filter row it ended on.
bool ExecuteFileDialog(const TFileDialogRequest& ARequest, std::vector<UnicodeString>& AFiles, Integer& AFilterIndex);

} // namespace v3
