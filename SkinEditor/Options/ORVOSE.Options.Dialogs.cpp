/*
 * Fills a table of callable dialogs with the program's real ones and keeps one shared copy that
 * the option pages call through. Callers get a reference, so an entry that is replaced stays in
 * force for later calls until the reset assigns a newly built table over it.
 */
#include "SkinEditor/Options/ORVOSE.Options.Dialogs.h"

#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/Controls/NUX.UI.ShellBrowseDialog.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.h"

namespace {
TORVOSEOptionsPageDialogs ProgramOptionsPageDialogs()
{
    TORVOSEOptionsPageDialogs result;
    result.ExecuteFile = [](TNUXFileDialog* ADialog, bool ASave) { return ADialog->Execute(ASave); };
    result.BrowseFolder = [](UnicodeString& AFolder) { return ShellBrowseFolder(AFolder, 0); };
    result.PickColor = [](TColor& AColor, const UnicodeString& ACaption) {
        return TNUXColorPickerDialog::Execute(AColor, 0, ACaption);
    };
    result.EditTexture = [](TPersistent* AObject) { return TORVOSETextureEditorForm::Execute(AObject); };
    return result;
}

TORVOSEOptionsPageDialogs& OptionsPageDialogsInstance()
{
    // Built on the first call, whether that comes from a page or from the reset.
    static TORVOSEOptionsPageDialogs dialogs = ProgramOptionsPageDialogs();
    return dialogs;
}
} // namespace

TORVOSEOptionsPageDialogs& ORVOSEOptionsPageDialogs() { return OptionsPageDialogsInstance(); }

void ResetORVOSEOptionsPageDialogs() { OptionsPageDialogsInstance() = ProgramOptionsPageDialogs(); }
