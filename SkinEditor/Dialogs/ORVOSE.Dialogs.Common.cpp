#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"

#include "Core/ORVO.Core.Config.h"
#include "NUX/UI/NUX.UI.Groups.h"

TNUXIniFile* ORVOSEDialogSettings()
{
    try {
        return CoreConfigFile();
    } catch (const Exception&) {
        return nullptr;
    }
}

TNUXPanel* ORVOSECreateDialogClientPanel(TWinControl* AForm)
{
    auto* client = New<TNUXPanel>(AForm);
    client->SetParent(AForm);
    client->SetAlign(alClient);
    client->SetBorders({});
    return client;
}
