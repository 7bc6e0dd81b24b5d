#pragma once
// The forms of ORVO3SE: TNUXForm (background from the default content style,
// Ctrl+Enter and Esc, owner windows, stay-on-top, the window position in a
// settings file, the wheel to the control under the pointer),
// TNUXCustomPopupForm (a borderless drop-down hosting one control),
// TNUXLocalizableForm (texts from the current language file) and the
// stay-on-top helper that lets topmost forms step back during modal loops.
#include <utility>

#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Styles.h"

namespace v3 {

// Shutdown frees the modal-loop watcher of the stay-on-top helper.
extern const TUnit NUXFormsUnit;

class TNUXForm : public TForm, public INUXSkinDataListener {
    DECLARE_CLASS(TNUXForm, TForm)
public:
    // Create: with the form resources of its classes.
    explicit TNUXForm(TComponent* AOwner);
    // CreateNew.
    TNUXForm(TComponent* AOwner, Integer Dummy);
    // Unsubscribes from the default style source, then trims the process's
    // working set.
    ~TNUXForm() override;
    // A dialog owned by the window AOwnerHandle (0: none), without owner
    // component; ANew: without form resource.
    template <class T>
    static T* CreateDialog(HWND AOwnerHandle, bool ANew)
    {
        GPendingOwnerHandle = AOwnerHandle;
        return ANew ? New<T>(nullptr, 0) : New<T>(nullptr);
    }
    // BeforeCreate, then the inherited steps (the form resource, Initialize,
    // OnCreate).
    void AfterConstruction() override;

    // The form's Color becomes the default content style's ColorContent1.
    void SkinDataChanged() override { UpdateBackground(); }
    void UpdateBackground();

    // "WindowRect" (the restored rectangle) and "WindowMaximized" in the
    // GetConfigSection section; a rectangle off its monitor is pulled into
    // view.
    virtual void LoadPosition(TNUXIniFile* AConfig);
    // Nothing when the window placement cannot be read.
    virtual void SavePosition(TNUXIniFile* AConfig);
    // Shown (hidden first while the application is minimized), in the
    // foreground and focused.
    virtual void ShowAndActivate();
    // StayOnTop, or the owner window is a TNUXForm that is.
    virtual bool IsStayOnTop();

    bool StayOnTop() const { return FStayOnTop; }
    void SetStayOnTop(bool AValue);
    bool WheelToControlUnderMouse() const { return FWheelToControlUnderMouse; }
    void SetWheelToControlUnderMouse(bool AValue) { FWheelToControlUnderMouse = AValue; }
    HWND OwnerHandle() const { return FOwnerHandle; }
    bool GetIsDestroying() const { return ComponentState().Contains(csDestroying); }
    // The controls helper first (cursor, gestures), then the form.
    void WndProc(TMessage& Message) override;

protected:
    virtual void Initialize();
    virtual void BeforeCreate() {}
    // Whether Esc closes the form when it is not modal.
    virtual bool CanCloseByEscape() { return false; }
    virtual UnicodeString GetConfigSection() { return Name(); }
    virtual void StayOnTopChanged() {}

    void CreateParams(TCreateParams& Params) override;
    void DoCreate() override;
    void Dispatch(TMessage& Message) override;
    void CMDialogKey(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message) override;
    void WMMouseWheel(TMessage& Message) override;

    HWND FOwnerHandle = 0;

private:
    static inline HWND GPendingOwnerHandle = 0; // from CreateDialog to the constructor

    bool FWheelToControlUnderMouse = false;
    bool FStayOnTop = false;
};

class TNUXCustomPopupForm : public TNUXForm {
    DECLARE_CLASS(TNUXCustomPopupForm, TNUXForm)
public:
    // CreateNew with the owner, then InitializePopup.
    explicit TNUXCustomPopupForm(TComponent* AOwner);
    // CreateEx: APopupOwner becomes the parent window.
    TNUXCustomPopupForm(HWND APopupOwner, TComponent* AOwner);
    void AfterConstruction() override;
    // Releases the links to the form and frees the hosted control.
    void BeforeDestruction() override;

    // R moved left and up into the monitor at its top-left corner.
    virtual void Popup(TRect R);
    // Under the control, aligned to its left, right or centre; above it
    // when it would pass its monitor's work area at the bottom.
    void PopupUnderControl(TControl* AControl, TAlignment AAlignment);
    void PopupUnderControl(const TRect& AControlBounds, const TPoint& AControlOrigin, TAlignment AAlignment);
    // Hides an open popup and fires OnClosePopup; nothing when closed.
    void PopupClose();
    // After the inherited check, Esc closes the popup.
    bool IsShortCut(TMessage& Message) override;

    TControl* Control() const { return FControl; }
    bool Popuped() const { return FPopuped; }
    TNotifyEvent OnClosePopup;
    TNotifyEvent OnPopup;

protected:
    virtual TClass GetControlClass() { return nullptr; }
    virtual void DoClosePopup() { OnClosePopup(this); }
    virtual void DoPopup() { OnPopup(this); }
    virtual void InitializePopup();
    // At least the constraints' minimum size; the left and top edges stay.
    virtual void AdjustPopupBounds(TRect& R);

    void CreateParams(TCreateParams& Params) override;
    void Deactivate() override;
    void Dispatch(TMessage& Message) override;

private:
    void ShowPopup(const TRect& R);

    TControl* FControl = nullptr;
    HWND FPopupOwner = 0;
    bool FPopuped = false;
    HWND FPreviousActive = 0; // keeps its active caption while the popup is open
};

class TNUXLocalizableForm : public TNUXForm, public INUXLocalizableComponentRoot {
    DECLARE_CLASS(TNUXLocalizableForm, TNUXForm)
public:
    using TNUXForm::TNUXForm;
    // Then Localize.
    void AfterConstruction() override;
    UnicodeString GetLangSection() override { return Name(); }
    // The caption from "Caption" of the language section, then the
    // components' texts.
    virtual void Localize();

protected:
    UnicodeString GetConfigSection() override { return GetLangSection(); }
    void Dispatch(TMessage& Message) override;
};

// Keeps stay-on-top forms in the topmost band, except those that are not
// stay-on-top by form style while a modal dialog runs.
class TNUXStayOnTopHelper {
public:
    TNUXStayOnTopHelper() = delete;
    // A visible form with a window.
    static void Refresh(TCustomForm* AForm);
    // Every TNUXForm, from the last of the screen's list to the first.
    static void Refresh();
    // The window has the topmost style (false for 0).
    static bool IsStayOnTop(HWND AHandle);
    // The window is a TNUXForm's whose IsStayOnTop is true.
    static bool ShouldBeStayOnTop(HWND AHandle);

    // While one is open, the shows and hides of forms leave the band of
    // every other form to one refresh at Close, so that showing n forms is
    // not n refreshes of all of them. Destroyed unclosed (by an exception),
    // it leaves that refresh to the next show.
    class TShowBatch {
    public:
        TShowBatch();
        ~TShowBatch();
        TShowBatch(const TShowBatch&) = delete;
        TShowBatch& operator=(const TShowBatch&) = delete;
        void Close();

    private:
        bool FOpen = true;
    };
};

// Greys the Close command of the window's system menu.
void DisableCloseButton(HWND AHandle);

} // namespace v3
