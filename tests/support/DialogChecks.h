#pragma once
// The checks every window of the editors is held to on a real display, for
// any X11 test and each program's census: its texts (none empty, none a key
// that a language file left unreplaced), its layout at 96 and at 144 DPI
// (every child inside its parent, every label's text inside the label), its
// keys (Escape cancels and leaves the document as it was from each control
// Tab reaches, Return presses the default button, also from an edit) and its
// tool buttons (a picture or a caption, and a hint).
//
// The checks see the class library's controls; what a program's own classes
// are (a label, a default button, the tabs of a tab control) the caller's
// Describe says, with how to open the window, the document's checksum and
// the exceptions it takes, each with its reason.
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

enum class TDialogPartKind {
    Other,         // texts checked only when it has some
    Label,         // a text that must fit
    Button,        // a caption
    DefaultButton, // a caption; Return presses it
    Tab,           // the tabs' captions, as Texts
    ToolButton,    // a picture or a caption, and a hint
    Edit,          // text or number typed in: Return still presses the default button
    Container,     // its children scroll when ChildrenScroll is set
};

// What the checks need of one control. The default is what the class
// library knows (its caption and hint, an edit of its own); Describe adds
// the program's.
struct TDialogPart {
    TDialogPartKind Kind = TDialogPartKind::Other;
    std::vector<UnicodeString> Texts; // what it shows: a caption, each tab's caption
    UnicodeString Hint;
    // The room its text takes as it draws (wrapped, when it wraps); cx < 0
    // when unknown.
    TSize TextSize{-1, -1};
    bool HasPicture = false;
    bool ChildrenScroll = false; // its children may lie beyond its client area
    bool Skip = false;           // not a part of its own (a part of its parent's drawing)
};

// A check a control does not pass on purpose, with why.
struct TDialogCheckException {
    UnicodeString Control; // the control's or menu item's name; empty: the window itself
    std::string Check;     // "text", "hint", "inside", "fits", "focus", "escape", "return", "toolbutton"
    std::string Reason;
};

struct TDialogCheckSubject {
    std::string Name; // in the faults and the report
    // Opens the window at once (no input of several steps); may run its
    // modal loop (the checks run from its idle passes meanwhile). Called
    // once for every key check.
    std::function<void()> Open;
    // The document's checksum, unchanged by anything Escape closes; empty:
    // no document to check.
    std::function<std::string()> Checksum;
    std::function<void(TControl*, TDialogPart&)> Describe;
    // Texts that are keys besides the names of every component and action
    // the program has (a language file's keys, say).
    std::vector<UnicodeString> KeyNames;
    std::vector<TDialogCheckException> Exceptions;
    // After Return closed the window through its default button: puts the
    // document back (an undo), so the next check starts from it.
    std::function<void()> AfterAccept;
    // On the first opening, before Escape closes it: the caller's own look
    // at the window; it may queue the checks of the windows its buttons open
    // (they run before Escape).
    std::function<void(TCustomForm*)> Inspect;
    bool CheckKeys = true;   // false: a window without keys of its own (a message with one button)
    bool CheckReturn = true; // false: Return would write where a test may not (a file dialog's Save)
};

// What the checks found; each fault is also a test failure.
struct TDialogCheckReport {
    Integer Windows = 0;
    std::vector<std::string> Faults;
    std::vector<std::string> Excepted; // "window: control: check: reason", each exception taken
};

// Steps run one after another from the application's idle passes, those of
// modal loops too. A step answers false when it is not ready (it is tried
// again); one that opens a modal window runs the next steps from that
// window's loop. A step may add steps to run right after it (Then), before
// it opens anything.
class TDialogCheckQueue : public TObject {
public:
    using TStep = std::function<bool()>;
    void Add(const std::string& AName, TStep AStep);
    // Right after the running step, in the order added (at the end when no
    // step runs).
    void Then(const std::string& AName, TStep AStep);
    void Install();
    void Uninstall();
    bool Empty() const { return FSteps.empty(); }
    const std::string& Current() const { return FCurrent; }
    // Steps every so many idle passes, up to MaxPasses in all, after which
    // every modal window is cancelled and OnRanOut runs.
    Integer PassesPerStep = 3, MaxPasses = 400000;
    bool RanOut = false;
    std::function<void()> OnRanOut;

private:
    struct TEntry {
        std::string Name;
        TStep Step;
    };
    void Idle(TObject*, bool& ADone);
    std::deque<TEntry> FSteps;
    bool FRunning = false;
    // ORVO_DIALOG_CHECKS_TRACE set: each step's name to stderr as it runs.
    bool FTrace = std::getenv("ORVO_DIALOG_CHECKS_TRACE") != nullptr;
    size_t FInsert = 0; // where Then adds: after the steps the running one added
    Integer FPasses = 0;
    std::string FCurrent;
};

// The windows shown now, to tell the one an action opens.
std::vector<TCustomForm*> DialogShownForms();
// A window shown now that was not among ABefore; the top one first.
TCustomForm* DialogNewForm(const std::vector<TCustomForm*>& ABefore);

// The text checks of a shown window: its controls, its menus and tool
// buttons. Faults go to AReport (and the test's failures).
void CheckDialogTexts(TCustomForm* AForm, const TDialogCheckSubject& ASubject, TDialogCheckReport& AReport);
// Every child inside its parent, every label's text inside the label, at
// the window's DPI now.
void CheckDialogLayout(TCustomForm* AForm, const TDialogCheckSubject& ASubject, TDialogCheckReport& AReport);
// A menu's visible items, those of submenus too: captions and hints.
void CheckMenuTexts(TMenuItem* AItems, const std::string& AWhere, const TDialogCheckSubject& ASubject,
                    TDialogCheckReport& AReport);

// Queues every check of one window: opens it, checks its texts and layout
// at 96 and 144 DPI, lets the caller Inspect it, closes it with Escape, then
// reopens it for each key check. Queued from a step, the checks run right
// after it; otherwise at the end.
void QueueDialogChecks(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
                       const std::shared_ptr<TDialogCheckReport>& AReport);
// Only the key checks (Escape from each control Tab reaches, Return from
// the control at open and from each edit), each on an opening of its own.
void QueueDialogKeyChecks(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
                          const std::shared_ptr<TDialogCheckReport>& AReport);
// The checks of a window that is open now (an action opened it), closed
// with Escape at their end; no key checks that reopen it.
void QueueShownWindowChecks(TDialogCheckQueue& AQueue, const TDialogCheckSubject& ASubject,
                            const std::shared_ptr<TDialogCheckReport>& AReport, TCustomForm* AForm);
