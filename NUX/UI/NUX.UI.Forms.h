#pragma once
// The forms every window of the program derives from: TNUXBasicScalableForm
// (per-monitor DPI with a scale factor that follows every DPI change),
// TNUXForm (background from the UI style, taskbar and stay-on-top options,
// dialog keys, position in an INI file, owner windows), TNUXCustomPopupForm
// (a borderless drop-down hosting one control) and TNUXLocalizableForm; and
// the stay-on-top, form-scaling and mouse-wheel helpers.
#include <functional>
#include <vector>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"

// Shutdown frees the modal watcher of the stay-on-top helper.
extern const TUnit NUXUIFormsUnit;

class TNUXBasicScalableForm : public TForm, public virtual INUXScaleFactor {
    DECLARE_CLASS(TNUXBasicScalableForm, TForm)
public:
    // With the form resources of its classes.
    explicit TNUXBasicScalableForm(TComponent* AOwner);
    // Without form resource.
    TNUXBasicScalableForm(TComponent* AOwner, Integer Dummy);
    ~TNUXBasicScalableForm() override;

    TNUXScaleFactor* GetScaleFactor() override { return FScaleFactor; }
    TNUXScaleFactor* ScaleFactor() const { return FScaleFactor; }

    // The platform's scaling while the form-scaling helper scales this form,
    // else the helper.
    void ScaleForPPI(Integer NewPPI) override;
    // Through the form-scaling helper; AWindowRect (may be nil) becomes the
    // bounds.
    virtual void ScaleForPPI(Integer ATargetDPI, const TRect* AWindowRect);
    void ScaleControlsForDpi(Integer NewPPI) override;

    // While the form resource is read the client size is only remembered,
    // and PixelsPerInch sets the factor and the current DPI.
    void ReadState(TReader* Reader) override;
    void SetClientWidth(Integer Value);
    void SetClientHeight(Integer Value);
    void SetPixelsPerInch(Integer Value);

protected:
    virtual void DPIChanged() {}

    void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;
    void DoShow() override;
    void Loaded() override;
    void SetParent(TWinControl* AParent) override;
    void WMDpiChanged(TMessage& Message) override;
    // A scaled top-level form takes the DPI of the monitor it lies on.
    virtual void ScaleForCurrentDpi();

private:
    void InitializeNewForm();
    void ScaleFactorChanged(TObject* Sender) { DPIChanged(); }

    TNUXScaleFactor* FScaleFactor = nullptr;
    Integer FLoadedClientHeight = 0;
    Integer FLoadedClientWidth = 0;
    Integer FLoadedPixelsPerInch = 0; // applied once the reading ends
};

class TNUXForm : public TNUXBasicScalableForm, public virtual INUXResourceChangeListener {
    DECLARE_CLASS(TNUXForm, TNUXBasicScalableForm)
public:
    // Create: with the form resources of its classes.
    explicit TNUXForm(TComponent* AOwner);
    // CreateNew.
    TNUXForm(TComponent* AOwner, Integer Dummy);
    // The owner is the control of AOwnerHandle's window, else the application;
    // ANew: without form resource.
    template <class T>
    static T* CreateDialog(HWND AOwnerHandle, bool ANew)
    {
        TComponent* owner = FindControl(AOwnerHandle);
        if (!owner)
            owner = Application;
        GPendingOwnerHandle = AOwnerHandle;
        return ANew ? New<T>(owner, 0) : New<T>(owner);
    }
    // BeforeCreate, then the inherited steps (reading the form resource,
    // Initialize, OnCreate).
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void ResourceChanged(TNUXResource* AResource) override;

    // "WindowRect" and "WindowMaximized" of the GetConfigSection section.
    virtual void LoadPosition(TNUXIniFile* AConfig);
    virtual void SavePosition(TNUXIniFile* AConfig);
    // Shown, in the foreground and focused.
    virtual void ShowAndActivate();

    bool ShowOnTaskBar() const { return FShowOnTaskBar; }
    void SetShowOnTaskBar(bool Value);
    bool StayOnTop() const { return FStayOnTop; }
    void SetStayOnTop(bool Value);
    HWND OwnerHandle() const { return FOwnerHandle; }
    bool IsDestroying() const { return ComponentState().Contains(csDestroying); }

    // StayOnTop, or the owner window's NUX form should stay on top.
    virtual bool ShouldStayOnTop();
    void WndProc(TMessage& Message) override;

protected:
    virtual void Initialize();
    virtual void BeforeCreate() {}
    virtual bool CanCloseByEscape() { return false; }
    virtual void UpdateImageLists() {}
    virtual UnicodeString GetConfigSection() { return Name(); }
    virtual void StayOnTopChanged() {}

    void CreateParams(TCreateParams& Params) override;
    void DoCreate() override;
    void DPIChanged() override { UpdateImageLists(); }
    void CMDialogKey(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message) override;
    void CMRecreateWnd(TMessage& Message) override;
    void WMWindowPosChanged(TMessage& Message) override;

    HWND FOwnerHandle = 0;

private:
    void UpdateBackgroundColor();

    static inline HWND GPendingOwnerHandle = 0; // from CreateDialog to the constructor

    bool FShowOnTaskBar = false;
    bool FStayOnTop = false;
    Integer FRecreateWndLockCount = 0;
};


class TNUXCustomPopupForm : public TNUXForm, public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TNUXCustomPopupForm, TNUXForm)
public:
    explicit TNUXCustomPopupForm(TComponent* AOwner);
    // Runs InitializePopup.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // After the inherited shortcuts, Esc closes the popup.
    bool IsShortCut(TMessage& Message) override;
    // Shows the form at R, moved inside the monitor at its top-left corner.
    virtual void Popup(TRect R);
    void PopupClose();
    // Under the control: aligned to its left, right or centre, above it when
    // there is no room below.
    void PopupUnderControl(TControl* Control, TAlignment AAlignment);
    void PopupUnderControl(const TRect& AControlBounds, const TPoint& AControlOrigin, TAlignment AAlignment);

    TControl* Control() const { return FControl; }
    bool Popuped() const { return FPopuped; }
    const TNotifyEvent& OnClosePopup() const { return FOnClosePopup; }
    void SetOnClosePopup(const TNotifyEvent& e) { FOnClosePopup = e; }
    const TNotifyEvent& OnPopup() const { return FOnPopup; }
    void SetOnPopup(const TNotifyEvent& e) { FOnPopup = e; }
    bool UseOwnMessagesLoop() const { return FUseOwnMessagesLoop; }
    void SetUseOwnMessagesLoop(bool Value) { FUseOwnMessagesLoop = Value; }

protected:
    // The class of the hosted control; none in the base.
    virtual TClass GetControlClass() { return nullptr; }
    virtual void DoClosePopup();
    virtual void DoPopup();
    virtual void InitializePopup();
    // At least the minimum size of the constraints.
    virtual void AdjustPopupBounds(TRect& R);
    void ShowPopup(const TRect& R);

    void CreateParams(TCreateParams& Params) override;
    void Deactivate() override;
    void Dispatch(TMessage& Message) override;
    void WMActivate(TMessage& Message) override;

private:
    void WMActivateApp(TMessage& Message);

    TControl* FControl = nullptr;
    bool FPopuped = false;
    HWND FPrevHandle = 0;
    TNotifyEvent FOnClosePopup;
    TNotifyEvent FOnPopup;
    bool FUseOwnMessagesLoop = false;
};

class TNUXLocalizableForm : public TNUXForm, public virtual INUXLocalizableComponentRoot {
    DECLARE_CLASS(TNUXLocalizableForm, TNUXForm)
public:
    using TNUXForm::TNUXForm;
    // Then Localize.
    void AfterConstruction() override;
    void GetLangSection(UnicodeString& ASection) override { ASection = GetLangSection(); }

protected:
    virtual UnicodeString GetLangSection() { return Name(); }
    // The caption from key "Caption" of the language section, then the
    // language applied to the components.
    virtual void Localize();

    UnicodeString GetConfigSection() override { return GetLangSection(); }
    void Dispatch(TMessage& Message) override;
};

// Keeps topmost forms topmost, except while a modal loop runs.
class TNUXStayOnTopHelper {
public:
    TNUXStayOnTopHelper() = delete;
    // A visible form with a window.
    static void Refresh(TCustomForm* AForm);
    // Every NUX form, from the last of the screen's list to the first.
    static void Refresh();
    static bool IsStayOnTop(HWND AHandle);
    static bool ShouldBeStayOnTop(HWND AHandle);
    // Runs the dialog (given its owner window) as a modal loop of the
    // application, so that topmost forms step back meanwhile.
    static bool ExecuteCommonDialog(const std::function<bool(HWND)>& ADialog, HWND AHandleWnd);
};

// Rescales a form and all its controls in one locked step.
class TNUXFormScalingHelper {
public:
    TNUXFormScalingHelper() = delete;
    // Its current PPI, or its pixels-per-inch when that is 0.
    static Integer GetCurrentPPI(TCustomForm* AForm);
    static bool IsScaleChanging(TCustomForm* AForm);
    // Nothing for the current DPI, one below 30, or a form being scaled.
    static void ScaleForPPI(TCustomForm* AForm, Integer ATargetDPI, const TRect* AWindowRect);

private:
    static inline std::vector<TCustomForm*> FScalingForms;
};

// The wheel hook for systems before Windows 10, which never run this code:
// wheel turns reach the control under the cursor without it.
class TNUXFormMouseWheelHelper {
public:
    TNUXFormMouseWheelHelper() = delete;
    static void CheckInstalled() {}
};

// Greys the close command of the window's system menu.
void DisableSystemMenuClose(HWND AHandle);
