#pragma once
// Brings back a hidden toolbar form: a small arrow at the screen edge beside
// the cursor; a click, or something dragged onto it, shows the form. With
// the arrow switched off the form comes back once the cursor stayed there a
// second.
#include "platform/vcl/Forms.h"
#include "version3/SkinEngine/PYX.Scene.FormsUtils.h"

namespace v3 {

class TNUXDropTarget;
class TNUXSkinImage;
class TNUXTimer;
class TPYXForm;

class TPYXFloatArrow : public TCustomForm {
    DECLARE_CLASS(TPYXFloatArrow, TCustomForm)
public:
    static constexpr Cardinal PollInterval = 100;
    static constexpr UInt64 AutoShowDelay = 1000;

    explicit TPYXFloatArrow(TComponent* AOwner);
    ~TPYXFloatArrow() override;

    // Serves the toolbar form AForm: its zone, the theme's arrow for the
    // zone's direction and the dock engine's arrow option.
    void ShowAtForm(TPYXForm* AForm);
    // Serves AForm, hidden at AZone: the arrow takes AImage's frame size
    // beside the cursor and is shown when AShowArrow, else it waits for the
    // cursor to stay. Nothing shows while a full-screen window in the
    // foreground covers the zone's monitor.
    void ShowAt(TPYXForm* AForm, const TPYXToolbarZone& AZone, TNUXSkinImage* AImage, bool AShowArrow);
    // Switches to the form.
    void Click() override;

    TPYXForm* Form() const { return FForm; }
    const TPYXToolbarZone& Zone() const { return FZone; }
    TNUXSkinImage* Image() const { return FImage; }
    TNUXTimer* Timer() const { return FTimer; }
    bool ArrowShown() const;

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void SetForm(TPYXForm* AForm);
    void HideArrow();
    void PaintLayer();
    void TimerTick(TObject* Sender);
    void DropTargetEnter(TObject* Sender);

    TPYXForm* FForm = nullptr;
    TPYXToolbarZone FZone;
    TNUXSkinImage* FImage;
    TNUXDropTarget* FDropTarget;
    TNUXTimer* FTimer;
    UInt64 FShowTick = 0;
};

} // namespace v3
