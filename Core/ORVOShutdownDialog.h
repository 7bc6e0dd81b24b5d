#pragma once
// The count-down shown before the computer is shut down, restarted, put to
// sleep or the user is logged off: ten seconds in which the user may cancel.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Images.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "platform/vcl/ActnList.h"

class TORVOShutdownDialogForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOShutdownDialogForm, TNUXLocalizableForm)
public:
    explicit TORVOShutdownDialogForm(TComponent* AOwner);

    // Shows a new count-down without waiting; the form frees itself on closing.
    static TORVOShutdownDialogForm* Shutdown(TShellShutdownMode AMode, bool AShutdownApplication);

    TNUXButton* btnCancel = nullptr;
    TNUXButton* btnOk = nullptr;
    TNUXLabel* lbText = nullptr;
    TNUXTimer* tmTimer = nullptr;
    TNUXImage* imLogo = nullptr;
    TActionList* Actions = nullptr;
    TAction* acCancel = nullptr;

protected:
    void Localize() override;
    UnicodeString GetLangSection() override { return u"ORVOShutdownDialogForm"; }

    void UpdateCountdown(Integer ASeconds);

    void acCancelExecute(TObject* Sender);
    void btnOkClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void tmTimerTimer(TObject* Sender);

    bool ShutdownApplication = false;
    TShellShutdownMode ShutdownMode = sdPowerOff;
};
