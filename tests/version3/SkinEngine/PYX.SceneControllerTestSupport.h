#pragma once
// A scene window as the skin engine's scenes route input, for tests that
// give input as a user gives it on the headless desktop.
#include <vector>

#include "platform/vcl/Forms.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"

namespace v3 {

// A scene window as the skin engine's scenes route input: the controller
// first, then the form; keeps what the controller left to it.
class TPYXControllerTestScene : public TForm, public virtual IPYXScene {
    DECLARE_CLASS(TPYXControllerTestScene, TForm)
public:
    explicit TPYXControllerTestScene(const TRect& ABounds) : TForm(nullptr, 0)
    {
        SetBorderStyle(bsNone);
        SetPosition(poDesigned);
        SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
        SetShowHint(true);
        SetHint(u"scene");
        Layout = New<TPYXLayout>(this);
        Controller = New<TPYXSceneController>(this, Layout);
    }
    void BeforeDestruction() override
    {
        FreeAndNil(Controller);
        FreeAndNil(Layout);
        TForm::BeforeDestruction();
    }
    void Invalidate(const TRect&, bool) override {}
    using TForm::Invalidate;

    TPYXLayout* Layout = nullptr;
    TPYXSceneController* Controller = nullptr;
    std::vector<UINT> Unhandled;

protected:
    void WndProc(TMessage& AMessage) override
    {
        if (Controller && Controller->WindowProcHook(AMessage))
            return;
        Unhandled.push_back(AMessage.Msg);
        TForm::WndProc(AMessage);
    }
    void DoGetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions) override
    {
        if (!Controller || !Controller->GetGestureOptions(AGestures, AOptions))
            TForm::DoGetGestureOptions(AGestures, AOptions);
    }
};

} // namespace v3
