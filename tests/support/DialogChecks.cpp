/*
 * Opens a program's windows, types into them through the X server and checks their texts, hints,
 * layout and keys, collecting faults in a shared report. The work is cut into named steps that a
 * queue runs from the application's idle event, so message loops, modal ones too, turn between
 * steps. A first opening gets the text and layout checks and an Escape; a second walks the focus
 * with Tab and queues one more opening per key check. Steps copy the subject and share run state
 * by pointer, but hold the queue by reference, so it must outlive them.
 */
#include "tests/support/DialogChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/os/Sync.h"
#include "platform/vcl/Memo.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "tests/support/EndToEndInput.h"
#include "tests/support/X11TestSupport.h"

namespace {

constexpr unsigned KeyTab = 0xFF09;
// The most Tab presses a window's controls take before the focus comes round.
constexpr Integer MaxTabStops = 40;
// Tries of a step waiting for a window to show or to close.
constexpr Integer MaxWaits = 150;

// Cuts blanks at both ends: "  OK " has first at 2 and its last letter at 3, so two characters
// remain. A text of blanks alone leaves early, before npos could enter the sum.
UnicodeString Trimmed(const UnicodeString& AText)
{
    const size_t first = AText.find_first_not_of(u" \t\r\n");
    if (first == UnicodeString::npos)
        return {};
    return AText.substr(first, AText.find_last_not_of(u" \t\r\n") - first + 1);
}

// Where a control sits, by names: "Form/Panel/Edit"; a nameless one by its class.
std::string PathOf(TControl* AControl)
{
    std::string path;
    // Climbs from the control and puts each parent's name in front. It stops at the first form, so
    // a form placed inside another window still begins the path.
    for (TControl* c = AControl; c; c = c->Parent()) {
        const std::string name = StringToUtf8(c->Name().empty() ? u"<" + c->ClassName() + u">" : c->Name());
        path = path.empty() ? name : name + "/" + path;
        if (dynamic_cast<TCustomForm*>(c))
            break;
    }
    return path;
}

void CollectNames(TComponent* AComponent, std::set<UnicodeString>& ANames)
{
    // Nameless components are passed over, so an empty text cannot match a name collected here;
    // what they own is still searched.
    if (!AComponent->Name().empty())
        ANames.insert(AComponent->Name());
    for (Integer i = 0; i < AComponent->ComponentCount(); ++i)
        CollectNames(AComponent->Components(i), ANames);
}

// The names a text may not be: every component's the program has, its
// actions' among them, and the caller's keys.
std::set<UnicodeString> KeyNames(const TDialogCheckSubject& ASubject)
{
    std::set<UnicodeString> names(ASubject.KeyNames.begin(), ASubject.KeyNames.end());
    // Forms need not be owned by Application, so the screen's list is walked as well; the set
    // drops what is met twice.
    CollectNames(Application, names);
    for (Integer i = 0; i < Screen->FormCount(); ++i)
        CollectNames(Screen->Forms(i), names);
    return names;
}

TDialogPart Describe(TControl* AControl, const TDialogCheckSubject& ASubject)
{
    // The kind is preset for edits and memos, and the subject's callback runs last so that it can
    // overrule this.
    TDialogPart part;
    part.Hint = AControl->Hint();
    if (dynamic_cast<TCustomEdit*>(AControl) || dynamic_cast<TCustomMemo*>(AControl))
        part.Kind = TDialogPartKind::Edit;
    // A bare control's caption is its name until set, and most draw none:
    // the texts it shows are what Describe names.
    if (ASubject.Describe)
        ASubject.Describe(AControl, part);
    return part;
}

// Records one fault in the report and as a test failure, unless the subject lists an exception for
// this check. An exception without a control name holds for all controls.
void Fault(TDialogCheckReport& AReport, const TDialogCheckSubject& ASubject, const UnicodeString& AControl,
           const std::string& ACheck, const std::string& AMessage)
{
    for (const TDialogCheckException& e : ASubject.Exceptions)
        if (e.Check == ACheck && (e.Control == AControl || e.Control.empty())) {
            // A check can meet the same exception several times, at both DPI values for instance;
            // it is listed once, with its reason.
            const std::string taken =
                ASubject.Name + ": " + StringToUtf8(AControl) + ": " + ACheck + ": " + e.Reason;
            if (std::find(AReport.Excepted.begin(), AReport.Excepted.end(), taken) == AReport.Excepted.end())
                AReport.Excepted.push_back(taken);
            return;
        }
    const std::string fault = ASubject.Name + ": " + AMessage;
    AReport.Faults.push_back(fault);
    ADD_FAILURE() << fault;
}

// Each visible control under AParent, depth first; a part that Skips is
// left out with its children.
void ForEachShown(TWinControl* AParent, const TDialogCheckSubject& ASubject,
                  const std::function<void(TControl*, const TDialogPart&)>& AVisit)
{
    // An invisible control is left out together with its children, since the walk does not go down
    // into it. A container is visited before its children, which CheckDialogLayout relies on.
    for (Integer i = 0; i < AParent->ControlCount(); ++i) {
        TControl* control = AParent->Controls(i);
        if (!control->Visible())
            continue;
        const TDialogPart part = Describe(control, ASubject);
        if (part.Skip)
            continue;
        AVisit(control, part);
        if (auto* container = dynamic_cast<TWinControl*>(control))
            ForEachShown(container, ASubject, AVisit);
    }
}

void CheckText(const UnicodeString& AText, bool AMayBeEmpty, const std::set<UnicodeString>& AKeys,
               const UnicodeString& AName, const std::string& AWhere, const TDialogCheckSubject& ASubject,
               TDialogCheckReport& AReport)
{
    // The mark of the access key is not part of what is seen: "&OK" is compared as "OK".
    const UnicodeString shown = Trimmed(StripHotkey(AText));
    if (shown.empty()) {
        if (!AMayBeEmpty)
            Fault(AReport, ASubject, AName, "text", AWhere + " shows no text");
        return;
    }
    // The text is looked up both without the access key mark and as written, as the caller's keys
    // may contain one.
    if (AKeys.count(shown) || AKeys.count(Trimmed(AText)))
        Fault(AReport, ASubject, AName, "text", AWhere + " shows the key \"" + StringToUtf8(shown) + "\"");
}

void CheckHint(const UnicodeString& AHint, const std::set<UnicodeString>& AKeys, const UnicodeString& AName,
               const std::string& AWhere, const TDialogCheckSubject& ASubject, TDialogCheckReport& AReport)
{
    // A hint may hold a short and a long text with a bar between them, and either one can turn out
    // to be a key.
    for (const UnicodeString& part : {GetShortHint(AHint), GetLongHint(AHint)})
        if (AKeys.count(Trimmed(part)))
            Fault(AReport, ASubject, AName, "hint", AWhere + "'s hint is the key \"" + StringToUtf8(part) + "\"");
}

void CheckMenuItems(TMenuItem* AItems, const std::string& AWhere, const std::set<UnicodeString>& AKeys,
                    const TDialogCheckSubject& ASubject, TDialogCheckReport& AReport)
{
    // Goes down into submenus, with the path growing as in "Form: Menu > File > Open". An
    // invisible item is left out along with its submenu.
    for (Integer i = 0; i < AItems->Count(); ++i) {
        TMenuItem* item = AItems->Items(i);
        if (!item->Visible() || item->IsLine())
            continue;
        const std::string where = AWhere + " > " + StringToUtf8(item->Name().empty() ? item->Caption() : item->Name());
        CheckText(item->Caption(), false, AKeys, item->Name(), "the menu item " + where, ASubject, AReport);
        CheckHint(item->Hint(), AKeys, item->Name(), "the menu item " + where, ASubject, AReport);
        CheckMenuItems(item, where, AKeys, ASubject, AReport);
    }
}

// The control that has the keyboard, as the class library knows it.
TWinControl* FocusedControl() { return FindControl(GetFocus()); }

// Compares pointers without following AForm, so it may be asked about a window that has been freed
// meanwhile.
bool FormShown(TCustomForm* AForm)
{
    for (TCustomForm* form : DialogShownForms())
        if (form == AForm)
            return true;
    return false;
}

// Tells when a window is freed, and the modal result it had then.
class TDialogFormWatch : public TComponent {
public:
    TDialogFormWatch() : TComponent(nullptr) {}
    void Watch(TCustomForm* AForm)
    {
        // Ends an earlier watch first, so that at most one form has this object on its
        // notification list.
        Forget();
        Form = AForm;
        Freed = false;
        Result = mrNone;
        // From here the form calls Notification when it is destroyed, which is what keeps Form
        // from being used afterwards.
        if (Form)
            Form->FreeNotification(this);
    }
    void Forget()
    {
        // A freed form must not be touched, not even to take the notification back.
        if (Form && !Freed)
            Form->RemoveFreeNotification(this);
        Form = nullptr;
    }
    // Gone from the screen (hidden or freed), and what it answered.
    bool Closed() const { return Freed || !Form || !FormShown(Form); }
    // A live form is asked directly; for a freed one the answer is the value saved in
    // Notification.
    TModalResult ModalResult() const { return Freed || !Form ? Result : Form->ModalResult(); }
    // Mine, while it is alive.
    TCustomForm* Alive() const { return Freed ? nullptr : Form; }

    TCustomForm* Form = nullptr;
    bool Freed = false;
    TModalResult Result = mrNone;

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override
    {
        TComponent::Notification(AComponent, AOperation);
        if (AOperation == opRemove && AComponent == Form) {
            // The last moment at which the form can still be asked for its result.
            Result = Form->ModalResult();
            Freed = true;
        }
    }
};

// One opening of the window for one key check, its state shared by its steps.
struct TKeyRun {
    // The windows on the screen before opening; whatever is not among them is new.
    std::vector<TCustomForm*> Before;
    // Taken before the window opens and compared after Escape, which must not change the document.
    std::string Checksum;
    std::shared_ptr<TDialogFormWatch> Watch = std::make_shared<TDialogFormWatch>();
    // Set once the run has nothing more to test, after a fault or when Return has no button to
    // press. Later steps then do no more than close the window.
    bool Failed = false;
    // Tries of the step now waiting. The steps share it, so one that is done sets it back to 0 for
    // the next.
    Integer Waits = 0;
    std::string FocusName;
    UnicodeString FocusControl;
    std::vector<TCustomForm*> Above; // what the key opened on top of it
};

// What the first opening learnt of the window for the key checks.
struct TKeyPlan {
    std::vector<TWinControl*> Stops; // the focus at open, then after each Tab (of that opening only)
    // What is known of each stop, by the same index as Stops. It stays valid when the window is
    // gone, unlike the pointers.
    std::vector<bool> StopIsEdit, StopIsButton;
    bool HasDefault = false;
};

std::string ChecksumOf(const TDialogCheckSubject& ASubject)
{
    // Without a callback both values are empty and the comparison after Escape passes.
    return ASubject.Checksum ? ASubject.Checksum() : std::string();
}

void CloseForm(TCustomForm* AForm)
{
    // A modal window ends when its result is set; another one has to be closed by a call.
    if (AForm->FormState().Contains(fsModal))
        AForm->SetModalResult(mrCancel);
    else
        AForm->Close();
}

// Closes what a check left open: the windows on top first.
void CloseLeftOpen(TKeyRun& ARun)
{
    for (TCustomForm* form : ARun.Above)
        if (FormShown(form))
            CloseForm(form);
    if (TCustomForm* form = ARun.Watch->Alive(); form && FormShown(form))
        CloseForm(form);
    // An empty message wakes a loop that is waiting for one, so that it notices the modal result.
    PostMessage(0, WM_NULL, 0, 0);
}

void PressKey(unsigned AKeySym)
{
    E2EKey(AKeySym, true);
    E2EKey(AKeySym, false);
}

enum class TKeyCheck { Escape, Return, TabWalk };

void QueueKeyRun(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
                 const std::shared_ptr<TDialogCheckReport>& AReport, const std::shared_ptr<TKeyPlan>& APlan,
                 TKeyCheck ACheck, Integer ATabs);

// Steps that open the window and wait until it shows; AThen runs once it does.
void QueueOpen(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
               const std::shared_ptr<TDialogCheckReport>& AReport, const std::shared_ptr<TKeyRun>& ARun,
               const std::function<void()>& AThen)
{
    // The state before opening is recorded in the step itself, not when it is queued, as other
    // windows may come and go until it runs.
    AQueue.Then(ASubject.Name + ": open", [&AQueue, ASubject, AReport, ARun, AThen] {
        ARun->Before = DialogShownForms();
        ARun->Checksum = ChecksumOf(ASubject);
        // Queued before Open is called: a modal window keeps Open from returning until it closes,
        // and this step has to run from the window's own loop.
        AQueue.Then(ASubject.Name + ": shown", [ASubject, AReport, ARun, AThen] {
            // A window there at the first look passes at the third: the count goes to 2, then to
            // 4, and then fails the test for less than 4. With no window it grows by one a try and
            // the step gives up at 150.
            TCustomForm* form = DialogNewForm(ARun->Before);
            // A few passes more for the window manager to map it.
            if (!form || !form->HandleAllocated() || ++ARun->Waits < 4) {
                if (++ARun->Waits < MaxWaits)
                    return false;
                ARun->Failed = true;
                Fault(*AReport, ASubject, {}, "open", "the window did not open");
                return true;
            }
            ARun->Waits = 0;
            ARun->Watch->Watch(form);
            AThen();
            return true;
        });
        ASubject.Open();
        return true;
    });
}

// The focus now, then a Tab at a time until it comes round.
void QueueTabStop(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
                  const std::shared_ptr<TDialogCheckReport>& AReport, const std::shared_ptr<TKeyPlan>& APlan,
                  const std::shared_ptr<TKeyRun>& ARun)
{
    AQueue.Then(ASubject.Name + ": focus", [&AQueue, ASubject, AReport, APlan, ARun] {
        if (ARun->Failed)
            return true;
        // One stop is looked at per step and the Tab goes into a step of its own, so the focus has
        // time to move before the next look.
        TWinControl* focused = FocusedControl();
        TCustomForm* form = ARun->Watch->Alive();
        if (!focused || !form || GetParentForm(focused, false) != form) {
            // Keys go elsewhere: none of the key checks can reach the window.
            if (APlan->Stops.empty()) {
                Fault(*AReport, ASubject, {}, "focus",
                      "the window does not have the keyboard: " +
                          (focused ? "it stays on " + PathOf(focused) : std::string("nothing has it")));
                ARun->Failed = true;
            }
            return true;
        }
        // With controls A, B and C the fourth look finds A again and the walk is over. The limit
        // of 40 stops one whose focus does not come back to a known control.
        const bool round = std::find(APlan->Stops.begin(), APlan->Stops.end(), focused) != APlan->Stops.end();
        if (round || Integer(APlan->Stops.size()) >= MaxTabStops)
            return true;
        APlan->Stops.push_back(focused);
        // The kind is kept now, because the later runs open the window anew and this pointer means
        // nothing there.
        const TDialogPartKind kind = Describe(focused, ASubject).Kind;
        APlan->StopIsEdit.push_back(kind == TDialogPartKind::Edit);
        APlan->StopIsButton.push_back(kind == TDialogPartKind::Button || kind == TDialogPartKind::DefaultButton);
        AQueue.Then(ASubject.Name + ": Tab", [&AQueue, ASubject, AReport, APlan, ARun] {
            PressKey(KeyTab);
            QueueTabStop(AQueue, ASubject, AReport, APlan, ARun);
            return true;
        });
        return true;
    });
}

// The key and the checks after it, on the window ARun watches.
void QueueKeySteps(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
                   const std::shared_ptr<TDialogCheckReport>& AReport, const std::shared_ptr<TKeyPlan>& APlan,
                   TKeyCheck ACheck, Integer ATabs, const std::shared_ptr<TKeyRun>& ARun)
{
    const std::string name = ASubject.Name;
    // Until the window manager gives it the keyboard, as a person waits for
    // the window before typing (the checks below say when it never comes).
    AQueue.Then(name + ": keyboard", [ARun] {
        TWinControl* focused = FocusedControl();
        TCustomForm* form = ARun->Watch->Alive();
        // Goes on when the window has the keyboard, when it is gone, or after 75 tries; the steps
        // below deal with the last two.
        if (ARun->Failed || !form || (focused && GetParentForm(focused, false) == form) || ++ARun->Waits >= MaxWaits / 2) {
            ARun->Waits = 0;
            return true;
        }
        return false;
    });
    // The walk uses this same window and then presses Escape in it, which is why the runs queued
    // afterwards begin with the second stop.
    if (ACheck == TKeyCheck::TabWalk) {
        if (TCustomForm* form = ARun->Watch->Alive())
            ForEachShown(form, ASubject, [&](TControl*, const TDialogPart& APart) {
                APlan->HasDefault = APlan->HasDefault || APart.Kind == TDialogPartKind::DefaultButton;
            });
        // Each step of the walk puts its successor at the head of the queue, so the whole walk
        // comes before the key step queued below.
        QueueTabStop(AQueue, ASubject, AReport, APlan, ARun);
    } else if (ATabs > 0) {
        // ATabs presses lead from the focus at open to the stop with that index in the walk.
        AQueue.Then(name + ": " + std::to_string(ATabs) + " Tabs", [ATabs] {
            for (Integer i = 0; i < ATabs; ++i)
                PressKey(KeyTab);
            return true;
        });
    }
    AQueue.Then(name + ": key", [ASubject, ACheck, ARun] {
        if (ARun->Failed)
            return true;
        // A default button that is disabled now (nothing to apply yet, no
        // choice made) has nothing for Return to press.
        if (ACheck == TKeyCheck::Return) {
            // Asked at the moment of the press, as the Tabs before it may have changed which
            // buttons are enabled.
            bool pressable = false;
            if (TCustomForm* form = ARun->Watch->Alive())
                ForEachShown(form, ASubject, [&](TControl* AControl, const TDialogPart& APart) {
                    pressable = pressable || (APart.Kind == TDialogPartKind::DefaultButton && AControl->Enabled());
                });
            if (!pressable) {
                ARun->Failed = true; // closed without a fault
                return true;
            }
        }
        TWinControl* focused = FocusedControl();
        // Noted before the press: once the key has closed the window, the focused control can no
        // longer be asked.
        ARun->FocusName = focused ? PathOf(focused) : std::string("(nothing)");
        ARun->FocusControl = focused ? focused->Name() : UnicodeString();
        PressKey(ACheck == TKeyCheck::Return ? E2EKeyReturn : E2EKeyEscape);
        return true;
    });
    AQueue.Then(name + ": closed", [ASubject, AReport, ACheck, ARun] {
        if (!ARun->Watch->Form)
            return true; // it never opened
        if (ARun->Failed) {
            // Repeated on each try, up to 300, since closing one window can bring up another to be
            // closed.
            CloseLeftOpen(*ARun);
            return ARun->Watch->Closed() || ++ARun->Waits > 2 * MaxWaits;
        }
        const std::string what = ACheck == TKeyCheck::Return ? "Return" : "Escape";
        const std::string check = ACheck == TKeyCheck::Return ? "return" : "escape";
        // Return may open a message on top (a value refused): the default
        // button was pressed.
        if (ACheck == TKeyCheck::Return && ARun->Above.empty())
            for (TCustomForm* form : DialogShownForms())
                if (form != ARun->Watch->Alive() &&
                    std::find(ARun->Before.begin(), ARun->Before.end(), form) == ARun->Before.end())
                    ARun->Above.push_back(form);
        // A window on top counts as the default button's answer. All are closed again and the
        // result of the watched one is not judged.
        if (!ARun->Above.empty()) {
            CloseLeftOpen(*ARun);
            return ARun->Watch->Closed() || ++ARun->Waits > 2 * MaxWaits;
        }
        if (!ARun->Watch->Closed()) {
            // The key has 50 tries to take effect before the window counts as left open.
            if (++ARun->Waits < MaxWaits / 3)
                return false;
            Fault(*AReport, ASubject, ARun->FocusControl, check,
                  what + " with the focus on " + ARun->FocusName + " leaves the window open");
            // The fault is reported once; from the next try on the step takes the branch above
            // that closes the window.
            ARun->Failed = true;
            ARun->Waits = 0;
            CloseLeftOpen(*ARun);
            return false;
        }
        // Read through the watch, which still has the answer when the form was freed on closing.
        const TModalResult result = ARun->Watch->ModalResult();
        if (ACheck == TKeyCheck::Return) {
            // These two results mean that the window closed without being accepted. AfterAccept
            // runs just for a real acceptance, which may have changed the document.
            if (result == mrCancel || result == mrNone)
                Fault(*AReport, ASubject, ARun->FocusControl, check,
                      "Return with the focus on " + ARun->FocusName + " closes without the default button");
            else if (ASubject.AfterAccept)
                ASubject.AfterAccept();
            return true;
        }
        // A window that is not modal closes with mrNone, and a Close button may answer mrClose, so
        // both are as good as Cancel.
        if (result != mrCancel && result != mrNone && result != mrClose)
            Fault(*AReport, ASubject, ARun->FocusControl, check,
                  "Escape with the focus on " + ARun->FocusName + " answers " + std::to_string(result) +
                      ", not Cancel");
        if (ChecksumOf(ASubject) != ARun->Checksum)
            Fault(*AReport, ASubject, ARun->FocusControl, check,
                  "Escape with the focus on " + ARun->FocusName + " changed the document");
        return true;
    });
    AQueue.Then(name + ": done", [&AQueue, ASubject, AReport, APlan, ACheck, ARun] {
        // The watch ends before further openings are queued, so this run no longer refers to the
        // form.
        ARun->Watch->Forget();
        if (ACheck != TKeyCheck::TabWalk || APlan->Stops.empty())
            return true;
        // The walk learnt the stops: Escape from each after the first, Return
        // from the one at open and from each edit, each on an opening of its own.
        for (Integer k = 1; k < Integer(APlan->Stops.size()); ++k)
            QueueKeyRun(AQueue, ASubject, AReport, APlan, TKeyCheck::Escape, k);
        // With edit A, edit B and an OK button as stops, Escape is tried after 1 and 2 Tabs and
        // Return after 0 and 1: four more openings.
        if (APlan->HasDefault && ASubject.CheckReturn)
            for (Integer k = 0; k < Integer(APlan->Stops.size()); ++k)
                // A focused button takes Return itself.
                if ((k == 0 && !APlan->StopIsButton[0]) || APlan->StopIsEdit[size_t(k)])
                    QueueKeyRun(AQueue, ASubject, AReport, APlan, TKeyCheck::Return, k);
        APlan->Stops.clear(); // of a window gone
        return true;
    });
}

void QueueKeyRun(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
                 const std::shared_ptr<TDialogCheckReport>& AReport, const std::shared_ptr<TKeyPlan>& APlan,
                 TKeyCheck ACheck, Integer ATabs)
{
    // A run of its own for each opening, so a failure or a count of tries does not carry over to
    // the next.
    auto run = std::make_shared<TKeyRun>();
    QueueOpen(AQueue, ASubject, AReport, run,
              [&AQueue, ASubject, AReport, APlan, ACheck, ATabs, run] {
                  QueueKeySteps(AQueue, ASubject, AReport, APlan, ACheck, ATabs, run);
              });
}

// Texts and layout at 96 and 144 DPI, the caller's look, then Escape from
// the focus it has.
void QueueShownChecks(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
                      const std::shared_ptr<TDialogCheckReport>& AReport, const std::shared_ptr<TKeyRun>& ARun)
{
    ++AReport->Windows;
    TCustomForm* form = ARun->Watch->Alive();
    CheckDialogTexts(form, ASubject, *AReport);
    CheckDialogLayout(form, ASubject, *AReport);
    // One and a half times the 96 DPI the first checks are made for; the step below waits for the
    // new size.
    form->ScaleForPPI(144);
    // The window manager answers the new size a moment later: checked once
    // the size holds over a few steps.
    auto settled = std::make_shared<std::pair<TRect, Integer>>(TRect{}, 0);
    AQueue.Then(ASubject.Name + ": at 144 DPI", [ASubject, AReport, ARun, settled] {
        TCustomForm* form = ARun->Watch->Alive();
        if (!form)
            return true;
        const TRect bounds = form->BoundsRect();
        // Counts tries in a row with unchanged bounds. The first one compares with an empty
        // rectangle and gives 0, so ten equal looks come at the eleventh try. A size that keeps
        // changing is checked after 150 tries anyway.
        settled->second = bounds == settled->first ? settled->second + 1 : 0;
        settled->first = bounds;
        if (settled->second < 10 && ++ARun->Waits < MaxWaits)
            return false;
        ARun->Waits = 0;
        std::string shot = ASubject.Name + "-144dpi";
        // The picture's name keeps letters, digits and hyphens: "Page Setup" becomes
        // "Page_Setup-144dpi". The cast is needed because isalnum is not defined for negative
        // values.
        for (char& c : shot)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                c = '_';
        X11Screenshot(shot.c_str());
        CheckDialogLayout(form, ASubject, *AReport);
        // Back to the first scale before the caller's look and the key steps.
        form->ScaleForPPI(96);
        return true;
    });
    AQueue.Then(ASubject.Name + ": inspect", [ASubject, ARun] {
        if (TCustomForm* form = ARun->Watch->Alive(); form && ASubject.Inspect)
            ASubject.Inspect(form);
        return true;
    });
    // Escape without Tabs neither reads nor fills the plan, so an empty one will do.
    QueueKeySteps(AQueue, ASubject, AReport, std::make_shared<TKeyPlan>(), TKeyCheck::Escape, 0, ARun);
}

} // namespace

// --- The queue ----------------------------------------------------------------

void TDialogCheckQueue::Add(const std::string& AName, TStep AStep)
{
    FSteps.push_back({AName, std::move(AStep)});
}

// Outside a step this appends. Inside one the new steps go to the head of the queue in the order
// they are added, so all that a step starts is finished before the older steps go on.
void TDialogCheckQueue::Then(const std::string& AName, TStep AStep)
{
    if (!FRunning) {
        Add(AName, std::move(AStep));
        return;
    }
    // FInsert counts the steps the running one has added: its first goes to place 0, its second to
    // place 1. The limit matters when the queue has become shorter than that.
    const size_t at = std::min(FInsert++, FSteps.size());
    FSteps.insert(FSteps.begin() + std::ptrdiff_t(at), {AName, std::move(AStep)});
}

void TDialogCheckQueue::Install() { Application->SetOnIdle(TIdleEvent(this, &TDialogCheckQueue::Idle)); }

// Leaves the application without an idle handler.
void TDialogCheckQueue::Uninstall() { Application->SetOnIdle({}); }

void TDialogCheckQueue::Idle(TObject*, bool& ADone)
{
    // Asks for another idle call instead of waiting for a message, so the queue moves on even when
    // nothing happens on the screen.
    ADone = false;
    // The failure is reported once, with the step that was running last, and no further steps are
    // run.
    if (++FPasses > MaxPasses) {
        if (!RanOut) {
            RanOut = true;
            ADD_FAILURE() << "the checks ran out of time at \"" << FCurrent << "\"";
            if (OnRanOut)
                OnRanOut();
        }
        // Done on each later pass too, so that nested modal loops end one after another and the
        // program can get out.
        for (Integer i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->FormState().Contains(fsModal))
                Screen->Forms(i)->SetModalResult(mrCancel);
        return;
    }
    // Keeps the constant idle calls from taking the whole processor, and makes the limit on passes
    // a limit on time.
    Sleep(5);
    // A step runs on one pass in PassesPerStep; those between leave time for input and the window
    // manager's answers.
    if (FSteps.empty() || FPasses % PassesPerStep != 0)
        return;
    // Taken off before it runs: one that opens a modal window runs the next
    // from that window's loop.
    TEntry entry = std::move(FSteps.front());
    FSteps.pop_front();
    FCurrent = entry.Name;
    // Steps added by this one start at the head of the queue again, ahead of any that its
    // predecessor left.
    FInsert = 0;
    FRunning = true;
    if (FTrace)
        std::fprintf(stderr, "[ step      ] %s\n", entry.Name.c_str());
    bool done;
    {
        SCOPED_TRACE("step: " + entry.Name);
        // When the step opens a modal window, nested calls of Idle run the next steps in here and
        // leave FRunning false. A step must therefore call Then before it opens anything.
        done = entry.Step();
    }
    FRunning = false;
    FInsert = 0;
    if (!done)
        FSteps.push_front(std::move(entry)); // not ready: it added nothing, and comes first again
}

// --- The windows -------------------------------------------------------------

std::vector<TCustomForm*> DialogShownForms()
{
    std::vector<TCustomForm*> forms;
    // Visible alone is not enough: a form whose window has not been created yet is not on the
    // screen.
    for (Integer i = 0; i < Screen->FormCount(); ++i)
        if (TCustomForm* form = Screen->Forms(i); form->Visible() && form->HandleAllocated())
            forms.push_back(form);
    return forms;
}

TCustomForm* DialogNewForm(const std::vector<TCustomForm*>& ABefore)
{
    // The first new one in the screen's order, or null as long as there is none.
    for (TCustomForm* form : DialogShownForms())
        if (std::find(ABefore.begin(), ABefore.end(), form) == ABefore.end())
            return form;
    return nullptr;
}

// --- The checks --------------------------------------------------------------

void CheckMenuTexts(TMenuItem* AItems, const std::string& AWhere, const TDialogCheckSubject& ASubject,
                    TDialogCheckReport& AReport)
{
    // The names are gathered once for the whole menu and not again for each submenu.
    CheckMenuItems(AItems, AWhere, KeyNames(ASubject), ASubject, AReport);
}

void CheckDialogTexts(TCustomForm* AForm, const TDialogCheckSubject& ASubject, TDialogCheckReport& AReport)
{
    const std::set<UnicodeString> keys = KeyNames(ASubject);
    // A window may go without a caption, but if it has one it must not be a key.
    CheckText(AForm->Caption(), true, keys, {}, "the window's caption", ASubject, AReport);
    // A set, as a menu can be both a component of the form and the pop-up menu of several
    // controls; its faults should come once.
    std::set<TMenu*> menus;
    for (Integer i = 0; i < AForm->ComponentCount(); ++i)
        if (auto* menu = dynamic_cast<TMenu*>(AForm->Components(i)))
            menus.insert(menu);
    ForEachShown(AForm, ASubject, [&](TControl* AControl, const TDialogPart& APart) {
        const std::string where = PathOf(AControl);
        const UnicodeString name = AControl->Name();
        if (AControl->PopupMenu())
            menus.insert(AControl->PopupMenu());
        // What stands in an edit is the user's, so neither it nor the hint is checked. The
        // control's pop-up menu was noted before this.
        if (APart.Kind == TDialogPartKind::Edit)
            return;
        const bool captioned = APart.Kind == TDialogPartKind::Label || APart.Kind == TDialogPartKind::Button ||
                               APart.Kind == TDialogPartKind::DefaultButton || APart.Kind == TDialogPartKind::Tab;
        // The loop below sees nothing when no text is named at all, so that case is caught here. A
        // picture can stand in for the text.
        if (captioned && APart.Texts.empty() && !APart.HasPicture)
            Fault(AReport, ASubject, name, "text", where + " shows no text");
        for (const UnicodeString& text : APart.Texts)
            CheckText(text, !captioned || APart.HasPicture, keys, name, where, ASubject, AReport);
        CheckHint(APart.Hint, keys, name, where, ASubject, AReport);
        if (APart.Kind == TDialogPartKind::ToolButton) {
            // Blank texts and a lone access key mark count as no caption, so a tool button with
            // just these needs a picture.
            bool text = false;
            for (const UnicodeString& t : APart.Texts)
                text = text || !Trimmed(StripHotkey(t)).empty();
            if (!APart.HasPicture && !text)
                Fault(AReport, ASubject, name, "toolbutton", "the tool button " + where + " has no picture or caption");
            if (Trimmed(APart.Hint).empty())
                Fault(AReport, ASubject, name, "toolbutton", "the tool button " + where + " has no hint");
        }
    });
    for (TMenu* menu : menus)
        CheckMenuItems(menu->Items(), PathOf(AForm) + ": " + StringToUtf8(menu->Name()), keys, ASubject, AReport);
}

void CheckDialogLayout(TCustomForm* AForm, const TDialogCheckSubject& ASubject, TDialogCheckReport& AReport)
{
    const std::string dpi = " at " + std::to_string(AForm->PixelsPerInch()) + " DPI";
    // Containers whose children may lie outside the visible part. The walk meets a container
    // before its children, so it is listed here in time.
    std::set<TWinControl*> scrolling;
    ForEachShown(AForm, ASubject, [&](TControl* AControl, const TDialogPart& APart) {
        const std::string where = PathOf(AControl);
        if (APart.ChildrenScroll)
            if (auto* container = dynamic_cast<TWinControl*>(AControl))
                scrolling.insert(container);
        TWinControl* parent = AControl->Parent();
        const TRect r = AControl->BoundsRect();
        // A control of no width or height shows nothing and cannot stick out.
        if (parent && !scrolling.count(parent) && r.Width() > 0 && r.Height() > 0) {
            const TRect client = parent->ClientRect();
            // Bounds and client area are both in the parent's client coordinates: a control at 180
            // that is 40 wide ends at 220 and reaches beyond a client width of 200.
            if (r.Left < client.Left || r.Top < client.Top || r.Right > client.Right || r.Bottom > client.Bottom)
                Fault(AReport, ASubject, AControl->Name(), "inside",
                      where + " (" + std::to_string(r.Left) + "," + std::to_string(r.Top) + " " +
                          std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + ") reaches beyond " +
                          PathOf(parent) + "'s " + std::to_string(client.Width()) + "x" +
                          std::to_string(client.Height()) + dpi);
        }
        // A pixel of rounding between the measure and the drawing.
        if (APart.TextSize.cx >= 0 &&
            (APart.TextSize.cx > AControl->ClientWidth() + 1 || APart.TextSize.cy > AControl->ClientHeight() + 1))
            Fault(AReport, ASubject, AControl->Name(), "fits",
                  where + "'s text takes " + std::to_string(APart.TextSize.cx) + "x" +
                      std::to_string(APart.TextSize.cy) + ", more than its " +
                      std::to_string(AControl->ClientWidth()) + "x" + std::to_string(AControl->ClientHeight()) + dpi);
    });
}

// --- Queued -------------------------------------------------------------------

void QueueDialogKeyChecks(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
                          const std::shared_ptr<TDialogCheckReport>& AReport)
{
    // Queues the walk alone; its last step adds the Escape and Return runs once the stops are
    // known.
    QueueKeyRun(AQueue, ASubject, AReport, std::make_shared<TKeyPlan>(), TKeyCheck::TabWalk, 0);
}

void QueueDialogChecks(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
                       const std::shared_ptr<TDialogCheckReport>& AReport)
{
    auto run = std::make_shared<TKeyRun>();
    QueueOpen(AQueue, ASubject, AReport, run, [&AQueue, ASubject, AReport, run] {
        QueueShownChecks(AQueue, ASubject, AReport, run);
        // Stands behind the steps queued just above, so the first window has been closed when the
        // key checks open the next. If that Escape failed, they are left out.
        AQueue.Then(ASubject.Name + ": keys", [&AQueue, ASubject, AReport, run] {
            if (ASubject.CheckKeys && !run->Failed && ASubject.Open)
                QueueDialogKeyChecks(AQueue, ASubject, AReport);
            return true;
        });
    });
}

void QueueShownWindowChecks(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
                            const std::shared_ptr<TDialogCheckReport>& AReport, TCustomForm* AForm)
{
    // For a window the caller has opened: Open is not called, so there is no Tab walk, which would
    // need new openings. AForm must still exist when the step runs.
    auto run = std::make_shared<TKeyRun>();
    AQueue.Then(ASubject.Name + ": shown", [&AQueue, ASubject, AReport, run, AForm] {
        // All other windows count as there before, which is what QueueOpen would have recorded.
        for (TCustomForm* form : DialogShownForms())
            if (form != AForm)
                run->Before.push_back(form);
        run->Checksum = ChecksumOf(ASubject);
        run->Watch->Watch(AForm);
        QueueShownChecks(AQueue, ASubject, AReport, run);
        return true;
    });
}
