#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"

#include "Core/ORVO.Core.Config.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/gfx/Gdi.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEngine/PYX.Manager.h"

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

TPYXManager* ORVOSEDialogSkinManager()
{
    IORVOSESkinRuntime* runtime = ORVOSESkinRuntime();
    return runtime ? dynamic_cast<TPYXManager*>(runtime->Owner()) : nullptr;
}

void ORVOSEDrawResourceItem(TCanvas* ACanvas, const TRect& R, const UnicodeString& AName, TNUXResource* AResource)
{
    TRect text = R;
    if (AResource) {
        const TRect square{R.Left, R.Top, R.Left + R.Height(), R.Bottom};
        AResource->DrawPreview(ACanvas, square);
        text.Left = square.Right + 2;
    }
    RECT r = ToRECT(text);
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    DrawText(ACanvas->Handle(), AName.c_str(), Integer(AName.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}
