/*
 * Exercises component ownership, free notifications, naming and interface support through a widget
 * that logs what it hears. The tests build small owner trees with Make, change or free parts of
 * them, and compare the log, either whole or filtered by LogOf. The log and the count of live
 * widgets are static and so shared by the tests. SetUp empties the log before a test, and TearDown
 * requires that the test has freed all it made.
 */
#include <gtest/gtest.h>

#include "tests/support/TestErrors.h"

#include <vector>

#include "platform/classes/Component.h"

namespace {
// Logs what it hears and drops references to components that go.
class TWidget : public TComponent {
    DECLARE_CLASS(TWidget, TComponent)
public:
    static inline std::vector<UnicodeString> Log;
    static inline int Alive = 0;
    explicit TWidget(TComponent* owner) : TComponent(owner) { ++Alive; }
    ~TWidget() override { --Alive; }
    TComponent* Peer = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        // The inherited call comes first and passes the news on to owned components, so an owner's
        // own entry follows theirs: "A: remove B" stands before "Form: remove B".
        inherited::Notification(component, operation);
        // The inserted component is already of its own class.
        UnicodeString what = operation == opInsert ? u"insert " + component->ClassName() : u"remove ";
        Log.push_back(Name() + u": " + what + component->Name());
        // Pointers are compared and the reference dropped here, since Peer would dangle once the
        // component is gone.
        if (operation == opRemove && component == Peer)
            Peer = nullptr;
    }
};

class TGadget : public TWidget {
    DECLARE_CLASS(TGadget, TWidget)
public:
    using TWidget::TWidget;
};

TWidget* Make(TComponent* owner, const char16_t* name)
{
    auto* w = New<TWidget>(owner);
    // The name is set after construction, so the owner hears of the insertion while the name is
    // still empty. That is why "Form: insert TWidget" ends with the class.
    w->SetName(name);
    return w;
}

std::vector<UnicodeString> LogOf(const UnicodeString& name)
{
    std::vector<UnicodeString> entries;
    // The colon is part of the prefix, so asking for "A" does not pick up entries of a widget
    // called "AB".
    for (const auto& entry : TWidget::Log)
        if (entry.starts_with(name + u":"))
            entries.push_back(entry);
    return entries;
}

class ComponentTest : public testing::Test {
protected:
    void SetUp() override { TWidget::Log.clear(); }
    void TearDown() override { EXPECT_EQ(TWidget::Alive, 0); }
};
} // namespace

IMPLEMENT_CLASS(TWidget)
IMPLEMENT_CLASS(TGadget)

TEST_F(ComponentTest, OwnerFreesWhatItOwns)
{
    TWidget* form = Make(nullptr, u"Form");
    TWidget* a = Make(form, u"A");
    TObject* b = CreateObject(TGadget::StaticClass(), form); // the virtual constructor
    EXPECT_EQ(LogOf(u"Form"), (std::vector<UnicodeString>{u"Form: insert TWidget", u"Form: insert TGadget"}));
    // Inner belongs to A, so the form's count stays at 2 although four widgets are alive.
    Make(a, u"Inner");
    EXPECT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(form->Components(1), b);
    EXPECT_EQ(a->Owner(), form);
    // An index below the range is clamped: -5 becomes 0, which moves the gadget from second place
    // to first.
    static_cast<TComponent*>(b)->SetComponentIndex(-5);
    EXPECT_EQ(static_cast<TComponent*>(b)->ComponentIndex(), 0);
    EXPECT_EQ(a->GetNamePath(), u"A");
    EXPECT_EQ(TWidget::Alive, 4);
    Free(form);
}

TEST_F(ComponentTest, FreeNotificationWorksBothWays)
{
    TWidget* a = Make(nullptr, u"A");
    TWidget* b = Make(nullptr, u"B");
    a->Peer = b;
    b->Peer = a;
    // These two have no owner to pass news between them, so one must register. A single
    // registration serves both directions, whichever of the two is freed first.
    a->FreeNotification(b);
    EXPECT_TRUE(a->ComponentState().Contains(csFreeNotification));
    Free(b);
    EXPECT_EQ(a->Peer, nullptr);
    TWidget* c = Make(nullptr, u"C");
    c->Peer = a;
    c->FreeNotification(a);
    // Cancelling undoes the first registration, and the next line registers from the other side.
    // The log then shows that C hears of A exactly once.
    c->RemoveFreeNotification(a);
    a->FreeNotification(c);
    Free(a);
    EXPECT_EQ(c->Peer, nullptr);
    EXPECT_EQ(TWidget::Log, (std::vector<UnicodeString>{u"A: remove B", u"C: remove A"}));
    Free(c);
}

TEST_F(ComponentTest, ComponentsOfOneOwnerHearThroughIt)
{
    TWidget* form = Make(nullptr, u"Form");
    TWidget* a = Make(form, u"A");
    TWidget* b = Make(form, u"B");
    a->Peer = b;
    a->FreeNotification(b); // same owner: nothing to register
    TWidget::Log.clear();
    Free(b);
    EXPECT_EQ(a->Peer, nullptr);
    EXPECT_EQ(TWidget::Log, (std::vector<UnicodeString>{u"A: remove B", u"Form: remove B"}));
    Free(form);
}

TEST_F(ComponentTest, NamesAreIdentifiersUniqueAmongTheOwnersComponents)
{
    TWidget* form = Make(nullptr, u"Form");
    TWidget* a = Make(form, u"Button1");
    TWidget* b = Make(form, u"Label1");
    EXPECT_EQ(form->FindComponent(u"BUTTON1"), a);
    EXPECT_EQ(form->FindComponent(u"Missing"), nullptr);
    // Unnamed components may exist, but an empty name finds none of them.
    EXPECT_EQ(form->FindComponent(u""), nullptr);
    EXPECT_EQ(ErrorOf<EComponentError>([&] { b->SetName(u"button1"); }), u"A component named button1 already exists");
    EXPECT_EQ(b->Name(), u"Label1");
    a->SetName(u"BUTTON1"); // its own name in another case
    EXPECT_EQ(ErrorOf<EComponentError>([&] { b->SetName(u"1st"); }), u"''1st'' is not a valid component name");
    EXPECT_EQ(ErrorOf<EComponentError>([&] { b->SetName(u"a b"); }), u"''a b'' is not a valid component name");
    // Clearing the name is allowed, although an empty string is no identifier.
    b->SetName(u"");
    b->SetName(u"_Label2");
    EXPECT_EQ(GetPropInfo(b, u"name")->Stored, TStoredKind::Never);

    // A component moves between owners; it is never in two lists.
    TWidget* other = Make(nullptr, u"Other");
    other->InsertComponent(b);
    EXPECT_EQ(form->ComponentCount(), 1);
    EXPECT_EQ(b->Owner(), other);
    // Freeing the new owner takes b along, so the form has just a left to free.
    Free(other);
    Free(form);
}

TEST_F(ComponentTest, ComponentsAnswerInterfacesWithoutCounting)
{
    TWidget* w = Make(nullptr, u"W");
    TComPtr<IUnknown> unknown;
    ASSERT_TRUE(Supports(w, unknown));
    EXPECT_EQ(unknown->_AddRef(), -1);
    EXPECT_EQ(unknown->_Release(), -1);
    // The reference must go before the widget does, or the pointer would release through a freed
    // object at the end of the test.
    unknown.Reset();
    EXPECT_EQ(TWidget::Alive, 1); // references never free a component
    EXPECT_EQ(Variant(w).AsObject(), w); // a component in a variant is an object
    Free(w);
}
