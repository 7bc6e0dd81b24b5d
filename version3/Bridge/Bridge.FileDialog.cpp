#include "version3/Bridge/Bridge.FileDialog.h"

#include <memory>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "platform/os/Files.h"

namespace v3 {

bool ExecuteFileDialog(const TFileDialogRequest& ARequest, std::vector<UnicodeString>& AFiles, Integer& AFilterIndex)
{
    std::unique_ptr<::TNUXFileDialog, void (*)(TObject*)> dialog(New<::TNUXFileDialog>(nullptr), &Free);
    dialog->SetTitle(ARequest.Title);
    // The window takes its folder from InitialDir or from the file name;
    // InitialDir names the folder when both are set.
    if (ARequest.FileName.empty())
        dialog->SetInitialDir(ARequest.InitialDir);
    else if (ARequest.InitialDir.empty())
        dialog->SetFileName(ARequest.FileName);
    else
        dialog->SetFileName(IncludeTrailingPathDelimiter(ARequest.InitialDir) + ExtractFileName(ARequest.FileName));
    dialog->SetFilter(ARequest.Filter);
    dialog->SetFilterIndex(ARequest.FilterIndex);
    ::TNUXFileDialogOptions options;
    for (Integer i = 0; i <= Integer(::ofForceShowHidden); ++i)
        if (ARequest.Options & (1u << i))
            options.Include(::TNUXFileDialogOption(i));
    dialog->SetOptions(options);
    // The caller puts the filter's extension in by its own rule.
    dialog->SetSaveDialogAutoExt(false);
    dialog->SetDefaultExt(ARequest.DefaultExt);
    AFiles.clear();
    if (!dialog->Execute(ARequest.SaveDialog, ARequest.Owner))
        return false;
    for (Integer i = 0; i < dialog->Files()->Count(); ++i)
        AFiles.push_back(dialog->Files()->Strings(i));
    AFilterIndex = dialog->FilterIndex();
    return true;
}

} // namespace v3
