// Several listeners of the application's activation and modal loops, and the
// accelerator test of captions.
#include <string>

#include "tests/platform/vcl/FormTestSupport.h"

namespace {

using ApplicationEventsTest = TFormsTest;

struct TListener {
    std::vector<std::string>* Log;
    std::string Name;
    TApplicationEvents* Events = nullptr;
    // When set, Begin frees this component in the middle of the notification. FreeAndNil clears
    // the field, so a later Begin does not free it twice, and a null field does nothing.
    TApplicationEvents* FreeOnBegin = nullptr;
    void Begin(TObject*)
    {
        Log->push_back(Name + " begin");
        FreeAndNil(FreeOnBegin);
    }
    void End(TObject*) { Log->push_back(Name + " end"); }
    void Off(TObject*) { Log->push_back(Name + " off"); }
    // The events store the address of this listener, so it must not be moved and has to outlive
    // the component or free it first.
    void Attach(TComponent* owner)
    {
        Events = New<TApplicationEvents>(owner);
        Events->SetOnModalBegin(TNotifyEvent(this, &TListener::Begin));
        Events->SetOnModalEnd(TNotifyEvent(this, &TListener::End));
        Events->SetOnDeactivate(TNotifyEvent(this, &TListener::Off));
    }
};

// Each listener hears the outermost modal loop once, after the application's
// own handler; one freed by another's handler is not called any more.
TEST_F(ApplicationEventsTest, EveryListenerHearsModalLoopsAndDeactivation)
{
    std::vector<std::string> log;
    TListener app{&log, "app"}, a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    Application->SetOnModalBegin(TNotifyEvent(&app, &TListener::Begin));
    a.Attach(Application);
    b.Attach(Application);
    c.Attach(Application);
    // c was attached last, so b frees it before its turn comes. That is why the log holds neither
    // "c begin" nor "c end".
    b.FreeOnBegin = c.Events;

    Application->ModalStarted();
    Application->ModalStarted(); // nested: no second notice
    // This ends only the nested loop, so nobody is told yet; the second call ends the outermost
    // loop and gives the end notices. app has no end handler and logs just its begin.
    Application->ModalFinished();
    Application->ModalFinished();
    EXPECT_EQ(log, (std::vector<std::string>{"app begin", "a begin", "b begin", "a end", "b end"}));

    log.clear();
    Free(a.Events);
    auto* form = New<TTestForm>(Application);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    Application->ProcessMessages();
    // The messages of showing the form were processed first, so the program is active and has
    // something to lose. Only b is left to hear of it.
    Headless().DeactivateProgram();
    Application->ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"b off"}));
    Free(form);
    Free(b.Events);
}

TEST(Accelerators, IsAccelComparesTheHotkeyIgnoringCase)
{
    // A double ampersand stands for a literal one and marks no hotkey. So "Fish && &Chips" answers
    // to C, while "Fish && Chips" has no hotkey at all. The first letter of a caption does not
    // count either: "Save &As" answers to A, not to S.
    const struct {
        Word Key;
        const char16_t* Caption;
        bool Expected;
    } cases[] = {
        {'F', u"&File", true},      {'F', u"&file", true},   {'A', u"Save &As", true},
        {'S', u"Save &As", false},  {'C', u"Fish && &Chips", true}, {'F', u"Fish && Chips", false},
        {'X', u"No hotkey", false}, {'X', u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAccel(c.Key, c.Caption), c.Expected) << StringToUtf8(c.Caption) << " " << char(c.Key);
}

} // namespace
