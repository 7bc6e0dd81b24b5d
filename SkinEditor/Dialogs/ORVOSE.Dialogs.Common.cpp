/*
 * Helpers that build and lay out the editor's dialogs, so that these share one button size, one
 * client panel and one way to draw resource rows. A dialog sets up its form first, then creates
 * the panel, and places its controls on that panel. The helpers keep no state of their own: what
 * they create belongs to the owner passed in, or to the owner of the action list.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"

#include "Core/ORVO.Core.Config.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/gfx/Gdi.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEngine/Runtime/PYX.Manager.h"

TNUXIniFile* ORVOSEDialogSettings()
{
    // A failure to get the settings becomes null, so callers must test the result before they load
    // or save a position.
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

void ORVOSEDrawResourceItem(TCanvas* ACanvas, const TRect& R, const UnicodeString& AName, TNUXResource* AResource)
{
    TRect text = R;
    if (AResource) {
        // A row 18 high that starts at 0 gives a square from 0 to 18 and text from 20. Without a
        // resource the text takes the whole row.
        const TRect square{R.Left, R.Top, R.Left + R.Height(), R.Bottom};
        AResource->DrawPreview(ACanvas, square);
        text.Left = square.Right + 2;
    }
    RECT r = ToRECT(text);
    // Keeps the text from painting its own background over the row.
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    DrawText(ACanvas->Handle(), AName.c_str(), Integer(AName.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void ORVOSESetUpDialog(TCustomForm* AForm, const UnicodeString& AName, const UnicodeString& ACaption,
                       Integer AClientWidth, Integer AClientHeight, bool ASizeable)
{
    AForm->SetName(AName);
    AForm->SetCaption(ACaption);
    AForm->SetBorderStyle(ASizeable ? bsSizeable : bsDialog);
    AForm->SetPosition(poMainFormCenter);
    // The client size comes after the border style, because the frame around the client area
    // depends on that style.
    AForm->SetClientWidth(AClientWidth);
    AForm->SetClientHeight(AClientHeight);
}

void ORVOSEPlaceControl(TControl* AControl, TWinControl* AParent, Integer X, Integer Y, Integer W, Integer H)
{
    AControl->SetParent(AParent);
    AControl->SetBounds(X, Y, W, H);
}

TNUXButton* ORVOSECreateDialogButton(TComponent* AOwner, TWinControl* AParent, const UnicodeString& ACaption,
                                     Integer X, Integer Y, Integer AResult)
{
    auto* button = New<TNUXButton>(AOwner);
    button->SetCaption(ACaption);
    button->SetModalResult(AResult);
    ORVOSEPlaceControl(button, AParent, X, Y, 78, 25);
    return button;
}

TAction* ORVOSECreateDialogAction(TActionList* AList, const UnicodeString& AName, const UnicodeString& ACaption,
                                  TShortCut AShortCut, const TNotifyEvent& AOnExecute, Integer ATag)
{
    auto* result = New<TAction>(AList->Owner());
    result->SetName(AName);
    result->SetCaption(ACaption);
    result->SetShortCut(AShortCut);
    // The tag lets several actions share one handler that tells them apart by it.
    result->SetTag(ATag);
    result->SetActionList(AList);
    result->SetOnExecute(AOnExecute);
    return result;
}
