#pragma once
// Top-level forms that hide at the left or right edge of a monitor's work
// area and come back when the pointer touches that edge: a manager polls the
// pointer, and a small arrow beside it reveals forms that want a click (or
// dragged files held over it) first.
#include <vector>

#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "version2/Toolkit/ORVODropTarget.h"

namespace v2 {

// Posted to every listed form when the application's window gets
// WM_ACTIVATEAPP (same wParam and lParam).
inline constexpr UINT DockMsgAppActivate = 0x1400;
// Sent to every listed form after a docked form changed its visibility
// through SetDockedFormVisible: wParam DockNotifyVisibility, lParam the form.
inline constexpr UINT DockMsgNotify = 0x1401;
inline constexpr WPARAM DockNotifyVisibility = 4;

class TORVODockableForm;

struct TORVODockSettings {
    bool Enabled = false;
    bool Sliding = false;  // from the start of a slide until the visibility change is done
    bool FirstShow = true; // the off-screen realisation is still due
    TORVODockableForm* Form = nullptr;
    Integer MonitorIndex = 0;
    Byte Side = 0; // 0 none, 1 left, 2 right
};

// What the engine needs of a form that docks at an edge.
class TORVODockableForm : public TForm {
    DECLARE_CLASS(TORVODockableForm, TForm)
public:
    explicit TORVODockableForm(TComponent* AOwner) : TForm(AOwner, 0) { DockSettings.Form = this; }
    TORVODockSettings DockSettings;
    // Touching the edge shows the arrow rather than sliding the form in.
    bool UseArrow = false;
    // The arrow was clicked.
    virtual void RevealFromEdge() = 0;
};

bool IsDockedAtEdge(const TORVODockSettings& ASettings);
// Shows or hides a dockable form, sliding it along its edge when docked.
void SetDockedFormVisible(TORVODockableForm* AForm, bool AShow);
// The form's bounds become its full-height strip along its edge.
void PlaceDocked(TORVODockSettings& ASettings);
// The valid monitor index of the settings; an invalid one is reset to 0.
Integer DockMonitorIndex(TORVODockSettings& ASettings);
Integer DockWidth(TORVODockableForm* AForm);
TRect DockRect(Integer AMonitorIndex, Byte ASide, Integer AWidth);

using TORVODockDropEvent = TEvent<void(TORVODropTarget* Target)>;

class TORVODockFloatArrow : public TForm {
    DECLARE_CLASS(TORVODockFloatArrow, TForm)
public:
    explicit TORVODockFloatArrow(TComponent* AOwner);
    ~TORVODockFloatArrow() override;

    // Beside the pointer at the form's edge, pulsing; nil hides it.
    void ShowForForm(TORVODockableForm* AForm);
    TORVODockableForm* Form() const { return FForm; }
    TColor Colour() const { return FColour; }
    bool Hover() const { return FHover; }
    bool Pulsing() const { return FPulsing; }
    bool PointsLeft() const { return FPointsLeft; }
    TORVODropTarget* DropTarget() const { return FDropTarget; }
    TORVODockDropEvent OnDrop;

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    void PaintWindow(HDC DC) override;
    void WMPaint(TMessage& Message) override;

private:
    void SetPulsing(bool AOn);
    void TimerTick();
    void TargetEnter(TObject*, TShiftState, const TPoint&, Integer&);
    void TargetLeave(TObject*);
    void TargetDrop(TObject*, TShiftState, const TPoint&, Integer&);

    TColor FColour = TColor(0x808080);
    bool FHover = false;
    Cardinal FHoverStart = 0;
    TORVODropTarget* FDropTarget;
    TORVODockableForm* FForm = nullptr;
    bool FPulsing = false;
    bool FPointsLeft = false;
};

// The dockable forms taking part (not owned) and the pointer's poll.
class TORVODockFormsManager : public TObject {
    DECLARE_CLASS(TORVODockFormsManager, TObject)
public:
    TORVODockFormsManager();
    ~TORVODockFormsManager() override;

    // A form is removed before it is freed.
    void Add(TORVODockableForm* AForm) { FForms.push_back(AForm); }
    void Remove(TORVODockableForm* AForm);
    Integer Count() const { return Integer(FForms.size()); }
    TORVODockableForm* Items(Integer AIndex) const { return FForms.at(size_t(AIndex)); }

    TORVODockableForm* HotForm() const { return FHotForm; }
    TORVODockFloatArrow* Arrow() const { return FArrow; }
    bool Polling() const { return FPolling; }
    void SetPolling(bool AOn);
    // The hidden docked form whose edge holds the point, last listed first.
    TORVODockableForm* FormAtPoint(const TPoint& APoint) const;
    // To every listed form, last first; sent and waited for, or posted.
    void BroadcastToForms(UINT AMsg, WPARAM AWParam, bool ASend, LPARAM ALParam);

private:
    void PollCursor(TMessage& Message);
    void SetHotForm(TORVODockableForm* AForm);
    void ArrowClick(TObject*);
    bool AppWindowHook(TMessage& Message);

    std::vector<TORVODockableForm*> FForms;
    TORVODockableForm* FHotForm = nullptr;
    TORVODockFloatArrow* FArrow = nullptr;
    HWND FUtilWindow = 0;
    bool FPolling = false;
};

// The program's manager, made by ORVODockEngineUnit (after the application
// and ORVODropTargetUnit); never given a form.
extern TORVODockFormsManager* DockForms;
extern const TUnit ORVODockEngineUnit;

} // namespace v2
