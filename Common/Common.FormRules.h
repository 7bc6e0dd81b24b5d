#pragma once
// What the forms of both editor generations do alike: the dialog keys, the
// owner window, the topmost band of stay-on-top forms and the set-up and
// placement of popup forms.
#include "platform/classes/Object.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

// Ctrl+Enter on a modal form sets mrOk; Esc without Shift, Alt or Ctrl sets
// mrCancel on a modal form and closes a modeless one that ACanCloseByEscape.
// Whether the key was taken.
bool TakeFormDialogKey(TCustomForm* AForm, WPARAM AKey, bool ACanCloseByEscape);

// The window a top-level form is owned by: AOwnerHandle when given, else the
// main form's when that is another form with a window; else 0.
HWND FormOwnerWindow(TCustomForm* AForm, HWND AOwnerHandle);

// The window has the topmost style (false for 0).
bool IsWindowTopmost(HWND AHandle);
// A visible form with a window goes into the topmost band when its form
// style is stay-on-top, or when AStayOnTop and no modal loop runs, and out
// of it otherwise, keeping its size, place, activation and owner order.
// Whether it has just gone in.
bool RefreshTopmostBand(TCustomForm* AForm, bool AStayOnTop);

// Calls ARefresh whenever a modal loop of the application starts or ends.
class TModalLoopWatcher : public TApplicationEvents {
public:
    explicit TModalLoopWatcher(void (*ARefresh)());

private:
    void ModalChanged(TObject* Sender);

    void (*FRefresh)();
};

// The topmost band of the forms of class TFormClass, AWants telling whether
// a form wants it besides its form style. Once a form has gone in, modal
// loops starting or ending refresh them all, until ReleaseWatcher (at the
// generation's shutdown).
template <class TFormClass, bool (TFormClass::*AWants)()>
class TStayOnTopForms {
public:
    TStayOnTopForms() = delete;

    // Any form; one of another class goes by its form style alone.
    static void Refresh(TCustomForm* AForm)
    {
        auto* form = dynamic_cast<TFormClass*>(AForm);
        if (RefreshTopmostBand(AForm, form && (form->*AWants)()) && !FWatcher)
            FWatcher = New<TModalLoopWatcher>(&RefreshAll);
    }
    // Every form of TFormClass, from the last of the screen's list to the
    // first.
    static void RefreshAll()
    {
        FShowRefreshPending = false;
        if (!Screen)
            return;
        for (Integer i = Screen->CustomFormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TFormClass*>(Screen->CustomForms(i)))
                Refresh(form);
    }
    // The window is a form of TFormClass that wants the band.
    static bool Wants(HWND AHandle)
    {
        auto* form = dynamic_cast<TFormClass*>(FindControl(AHandle));
        return form && (form->*AWants)();
    }
    static void ReleaseWatcher() { FreeAndNil(FWatcher); }

    // What a window's show or hide asks of every form: at once, or, while
    // shows are batched, once when the last batch ends. A shown form's own
    // band is its own refresh's, never held back.
    static void RefreshAllOnShow()
    {
        if (FShowBatches > 0)
            FShowRefreshPending = true;
        else
            RefreshAll();
    }
    // A run of shows (a skin showing its forms) costs one refresh of every
    // form, not one per show. AFlush false (the run broken by an exception)
    // leaves the held-back refresh to the next show.
    static void BeginShowBatch() { ++FShowBatches; }
    static void EndShowBatch(bool AFlush)
    {
        if (--FShowBatches == 0 && AFlush && FShowRefreshPending)
            RefreshAll();
    }

private:
    static inline TModalLoopWatcher* FWatcher = nullptr;
    static inline int FShowBatches = 0;
    static inline bool FShowRefreshPending = false;
};

// A popup form: hidden, borderless, stay-on-top, placed as designed on the
// desktop; with a control of AControlClass (none for nil) filling it, which
// is returned. EInvalidCast (and nothing made) for a class that is no
// control.
TControl* PreparePopupForm(TCustomForm* AForm, TClass AControlClass);
// At least the constraints' minimum size; the left and top edges stay.
void GrowToMinimumSize(TRect& R, const TSizeConstraints* AConstraints);
// R moved 2 pixels below a control of AControlBounds whose client origin is
// AControlOrigin (screen coordinates), aligned to its left, right or centre.
TRect PlacePopupUnderControl(const TRect& R, const TRect& AControlBounds, const TPoint& AControlOrigin,
                             TAlignment AAlignment);
