/*
 * Checks the base classes by letting small subclasses and logs record each callback and comparing
 * the record with what was expected. The lock tests share one path: changes made between
 * BeginUpdate and EndUpdate are gathered and reported once, while CancelUpdate discards the
 * report. The other tests cover reference counting, progress over stages, and component references
 * and names. Ownership differs by class and matters when adding tests: uncounted objects made with
 * New are released with Free, counted ones go with their last reference, and components go with
 * their owner.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NUX/Base/NUX.Classes.h"

namespace {

// --- Lockable persistent -----------------------------------------------------

class TShapeStyle : public TNUXLockablePersistent {
    DECLARE_CLASS(TShapeStyle, TNUXLockablePersistent)
public:
    using TNUXLockablePersistent::Changed;
    // Calls Changed even when the value stays the same, so a test can count one change for each
    // call.
    void SetWidth(Integer value)
    {
        Width = value;
        Changed({apcLayout});
    }
    void SetColor(Integer value)
    {
        Color = value;
        Changed({apcContent});
    }
    Integer Width = 0, Color = 0;
    // One entry for each DoChanged call. Two kinds of change merged under a lock therefore make a
    // single entry holding both.
    std::vector<TNUXPersistentChanges> Reports;

protected:
    void DoAssign(TPersistent* source) override
    {
        auto* other = dynamic_cast<TShapeStyle*>(source);
        // A source of another class is left to the base, which raises EConvertError for it.
        if (!other)
            return inherited::DoAssign(source);
        // Going through the setters reports both kinds of change. Assign holds the lock meanwhile,
        // so they arrive as one report.
        SetWidth(other->Width);
        SetColor(other->Color);
    }
    void DoChanged(TNUXPersistentChanges changes) override { Reports.push_back(changes); }
};
IMPLEMENT_CLASS(TShapeStyle)

using TReports = std::vector<TNUXPersistentChanges>;

TEST(NUXClassesTest, ChangesUnderTheLockAreReportedOnce)
{
    TShapeStyle style;
    style.BeginUpdate();
    style.SetWidth(1);
    style.SetColor(2);
    EXPECT_TRUE(style.Reports.empty());
    style.EndUpdate();
    EXPECT_EQ(style.Reports, (TReports{{apcLayout, apcContent}}));

    style.Reports.clear();
    style.BeginUpdate();
    style.BeginUpdate();
    style.SetWidth(3);
    // Locks nest: the first EndUpdate brings the depth from 2 to 1 and reports nothing, the second
    // brings it to 0 and reports.
    style.EndUpdate();
    EXPECT_TRUE(style.Reports.empty()) << "still locked once";
    style.EndUpdate();
    EXPECT_EQ(style.Reports, (TReports{{apcLayout}}));

    style.Reports.clear();
    style.BeginUpdate();
    style.SetWidth(4);
    style.CancelUpdate();
    EXPECT_TRUE(style.Reports.empty());
    style.SetColor(5);
    EXPECT_EQ(style.Reports, (TReports{{apcContent}})) << "unlocked again, reported at once";
}

TEST(NUXClassesTest, AssignReportsAtMostOnce)
{
    TShapeStyle style, source;
    source.Width = 7;
    source.Color = 8;
    // Assigning an object to itself must not count as a change.
    style.Assign(&style);
    EXPECT_TRUE(style.Reports.empty());
    style.Assign(&source);
    EXPECT_EQ(style.Width, 7);
    EXPECT_EQ(style.Color, 8);
    EXPECT_EQ(style.Reports, (TReports{{apcLayout, apcContent}}));
    TPersistent other;
    EXPECT_THROW(style.Assign(&other), EConvertError);
    EXPECT_EQ(style.Reports.size(), 1u);
    // The report can come at once only if the exception left no lock behind; otherwise the size
    // would stay at 2 minus this one, that is 1.
    style.SetWidth(1);
    EXPECT_EQ(style.Reports.size(), 2u) << "a failed assignment releases its lock";
}

// --- Reference counting ------------------------------------------------------

TEST(NUXClassesTest, NonCountedObjectsAnswerMinusOne)
{
    auto* object = New<TNUXUnknownObject>();
    IUnknown* intf = object;
    for (Integer i = 0; i < 3; ++i) {
        EXPECT_EQ(intf->_AddRef(), -1);
        EXPECT_EQ(intf->_Release(), -1);
        // One release more than references taken, three times over: a real count would have
        // dropped below zero, but here nothing is counted and the object lives on.
        EXPECT_EQ(intf->_Release(), -1);
    }
    {
        TComPtr<IUnknown> ref(object);
    }
    TComPtr<INUXUpdateLock> none;
    EXPECT_FALSE(Supports(object, none));
    Free(object); // still alive: the owner frees it

    TNUXUnknownPersistent persistent;
    // This object is on the stack, so a release that deleted it would be fatal.
    EXPECT_EQ(static_cast<IUnknown&>(persistent)._Release(), -1);
}

class TSelfPublisher : public TNUXInterfacedObject {
    DECLARE_CLASS(TSelfPublisher, TNUXInterfacedObject)
public:
    TSelfPublisher(TComPtr<IUnknown>* published, bool* freed) : FFreed(freed)
    {
        // Taking and dropping references inside the constructor must not free the object while it
        // is still being built.
        TComPtr<IUnknown> self(this); // released again before construction ends
        *published = self;
    }
    ~TSelfPublisher() override { *FFreed = true; }

private:
    bool* FFreed;
};
IMPLEMENT_CLASS(TSelfPublisher)

TEST(NUXClassesTest, CountedObjectSurvivesHandingItselfOut)
{
    // Declared before the reference, so it still exists if the reference's destructor is what
    // frees the object and writes the flag.
    bool freed = false;
    TComPtr<IUnknown> published;
    auto* object = New<TSelfPublisher>(&published, &freed);
    EXPECT_FALSE(freed);
    // The one reference is the published one: the constructor's local has gone, and New adds none
    // of its own.
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_EQ(published->_AddRef(), 2);
    // The direct calls return the new count and have to balance, or the Reset below would not
    // reach zero.
    EXPECT_EQ(published->_Release(), 1);
    published.Reset();
    EXPECT_TRUE(freed) << "the last reference frees it";
}

TEST(NUXClassesTest, FreeingACountedObjectWithReferencesRaises)
{
    auto* object = New<TNUXInterfacedObject>();
    TComPtr<IUnknown> ref(object);
    try {
        Free(object);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Invalid Pointer");
    }
    // The refused Free leaves the count untouched, so ref is still valid and releases the object
    // at the end of the test.
    EXPECT_EQ(object->RefCount(), 1) << "and it stays alive";
}

// --- Collection --------------------------------------------------------------

class TCountingCollection : public TNUXCollection {
    DECLARE_CLASS(TCountingCollection, TNUXCollection)
public:
    TCountingCollection() : TNUXCollection(TNUXCollectionItem::StaticClass()) {}
    // A null entry means the collection changed as a whole; otherwise the entry is the single item
    // that changed.
    std::vector<TCollectionItem*> Updates;

protected:
    void DoUpdate(TCollectionItem* item) override { Updates.push_back(item); }
};
IMPLEMENT_CLASS(TCountingCollection)

class TNamedItem : public TNUXCollectionItem {
    DECLARE_CLASS(TNamedItem, TNUXCollectionItem)
public:
    using TNUXCollectionItem::TNUXCollectionItem;
    // Makes the protected Changed callable from a test. With false, the collection's update names
    // this item.
    void Touch() { Changed(false); }
};
IMPLEMENT_CLASS(TNamedItem)

TEST(NUXClassesTest, CollectionReportsOnceAfterItsLock)
{
    auto* collection = New<TCountingCollection>();
    collection->BeginUpdate();
    collection->Add();
    collection->Add();
    EXPECT_TRUE(collection->Updates.empty());
    collection->EndUpdate();
    // Two additions under one lock end in one update, which names no item.
    EXPECT_EQ(collection->Updates, (std::vector<TCollectionItem*>{nullptr}));

    collection->Updates.clear();
    collection->BeginUpdate();
    collection->Delete(0);
    collection->CancelUpdate();
    EXPECT_TRUE(collection->Updates.empty());

    auto* item = New<TNamedItem>(collection);
    // Cleared after the item is made, so that anything its insertion reported is not mistaken for
    // Touch.
    collection->Updates.clear();
    item->Touch();
    EXPECT_EQ(collection->Updates, (std::vector<TCollectionItem*>{item})) << "unlocked: at once, with the item";

    TComPtr<INUXUpdateLock> lock;
    // The same lock must also work when reached through the interface.
    ASSERT_TRUE(Supports(collection, lock));
    lock->BeginUpdate();
    item->Touch();
    lock->EndUpdate();
    // Only one item was touched, yet a change reported at the end of a lock names none. The
    // earlier entry with the item is still in the list, so the last one is checked.
    EXPECT_EQ(collection->Updates.back(), nullptr);
    lock.Reset(); // not counted: a reference must not outlive the object
    Free(collection);
}

// --- Progress calculator -------------------------------------------------------

struct TProgressLog : TObject {
    std::vector<Single> Values;
    void Progress(TObject*, Single value) { Values.push_back(value); }
};

TEST(NUXClassesTest, ProgressRunsOverStagesAndEndsAt100)
{
    TProgressLog log;
    auto* progress = New<TNUXProgressCalculator>(4, TNUXProgressEvent(&log, &TProgressLog::Progress));
    EXPECT_EQ(progress->Progress(), 0);
    progress->NextStage(10);
    progress->NextTask(5);
    // Each of the 4 stages is worth 25. Task 5 of 10 is 50 percent of the first stage, so 12.5
    // overall.
    EXPECT_FLOAT_EQ(progress->Progress(), 12.5f);
    EXPECT_FLOAT_EQ(progress->StageProgress(), 50);
    progress->SetStageProgress(nullptr, 90);
    // 90 percent of the first stage's 25 is 22.5.
    EXPECT_FLOAT_EQ(progress->Progress(), 22.5f);
    progress->NextTask(100);
    // The task number stops at 9 of 10 however far it is pushed, so a stage does not reach 100 by
    // its tasks.
    EXPECT_FLOAT_EQ(progress->StageProgress(), 90) << "kept at the last task";
    Free(progress);
    ASSERT_FALSE(log.Values.empty());
    // The first value logged is already 12.5, so starting the stage at zero was not reported.
    EXPECT_EQ(log.Values.front(), 12.5f);
    // Nothing before Free went beyond the first stage, so the closing 100 comes from destroying
    // the calculator.
    EXPECT_EQ(log.Values.back(), 100);
}

TEST(NUXClassesTest, ProgressStagesAreCheckedAndMayHaveNoTasks)
{
    TNUXProgressCalculator progress(1);
    progress.NextStage(0);
    progress.NextTask();
    EXPECT_EQ(progress.StageProgress(), 0) << "no division by zero";
    EXPECT_EQ(progress.Progress(), 0);
    try {
        // A second stage when just one was announced. It raises, but the stage number has moved on
        // to 2 by then.
        progress.NextStage(3);
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"TNUXProgressCalculator");
    }
    EXPECT_EQ(progress.Stage(), 2);
    progress.Reset();
    progress.SetStageCount(-2);
    // A negative count is taken as zero.
    EXPECT_EQ(progress.StageCount(), 0);

    TProgressLog log;
    TNUXProgressEvent event(&log, &TProgressLog::Progress);
    CallProgressEvent(nullptr, event, 1, 4);
    // A total of zero must still report, with some value from 0 to 100; which one is left open.
    CallProgressEvent(nullptr, event, 0, 0);
    // The empty event is skipped, which is why two values are logged after three calls.
    CallProgressEvent(nullptr, {}, 1, 0);
    ASSERT_EQ(log.Values.size(), 2u);
    EXPECT_EQ(log.Values[0], 25);
    EXPECT_GE(log.Values[1], 0);
    EXPECT_LE(log.Values[1], 100);
}

// --- Component routines --------------------------------------------------------

class TNUXButton : public TComponent {
    // The class exists for its name, from which CreateUniqueComponentName builds names when the
    // base gives none.
    DECLARE_CLASS(TNUXButton, TComponent)
public:
    using TComponent::TComponent;
};
IMPLEMENT_CLASS(TNUXButton)

class TWatcher : public TComponent {
    DECLARE_CLASS(TWatcher, TComponent)
public:
    using TComponent::TComponent;
    TComponent* Target = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        inherited::Notification(component, operation);
        // Compares addresses, so the removal of any other component leaves Target alone.
        if (operation == opRemove && component == Target)
            Target = nullptr;
    }
};
IMPLEMENT_CLASS(TWatcher)

TEST(NUXClassesTest, ComponentReferencesFollowFreeNotification)
{
    auto* watcher = New<TWatcher>(nullptr);
    auto* a = New<TComponent>(nullptr);
    auto* b = New<TComponent>(nullptr);
    EXPECT_TRUE(UpdateComponentReference(watcher->Target, watcher, a));
    // The answer tells whether the reference changed, so setting the same target again gives
    // false.
    EXPECT_FALSE(UpdateComponentReference(watcher->Target, watcher, a));
    EXPECT_TRUE(UpdateComponentReference(watcher->Target, watcher, b));
    Free(a); // no longer watched
    EXPECT_EQ(watcher->Target, b);
    Free(b);
    EXPECT_EQ(watcher->Target, nullptr);
    Free(watcher);
}

TEST(NUXClassesTest, FindsAndNamesComponentsBelowTheRoot)
{
    // The root owns the panel and other; the panel owns Button1, and other owns the unnamed
    // button. The two buttons thus sit in different branches.
    auto* root = New<TComponent>(nullptr);
    auto* panel = New<TComponent>(root);
    panel->SetName(u"Panel");
    auto* inner = New<TComponent>(panel);
    inner->SetName(u"Button1");
    auto* other = New<TComponent>(root);
    other->SetName(u"MyName");
    auto* button = New<TNUXButton>(other);

    // Without recursion the search stops at the root's direct children. Names match whatever their
    // case.
    EXPECT_EQ(FindComponentRecursive(root, u"button1", false), nullptr);
    EXPECT_EQ(FindComponentRecursive(root, u"button1", true), inner);
    EXPECT_EQ(FindComponentRecursive(root, u"PANEL", false), panel);

    struct TCase {
        const char16_t* Prefix;
        const char16_t* Base;
        const char16_t* Expected;
    };
    // The prefix is cut from the class name whatever its case, leaving Button; one that doesn't
    // match costs just the leading T. Characters not allowed in names are dropped from the base,
    // and a base starting with a digit gets the class name in front. An empty base is always
    // numbered: Button1 is taken in another branch, so Button2 follows. Other names get a number
    // only when taken: "my name!" becomes myname and collides with MyName, but Button, left from
    // "!?", is free.
    for (const TCase& c : {TCase{u"TNUX", u"1abc", u"Button1abc"}, TCase{u"TNUX", u"", u"Button2"},
                           TCase{u"", u"", u"NUXButton1"}, TCase{u"TFoo", u"", u"NUXButton1"},
                           TCase{u"tnux", u"my name!", u"myname1"}, TCase{u"TNUX", u"Free", u"Free"},
                           TCase{u"TNUX", u"!?", u"Button"}})
        EXPECT_EQ(CreateUniqueComponentName(button, c.Prefix, c.Base), c.Expected) << StringToUtf8(c.Base) << " " << StringToUtf8(c.Prefix);
    button->SetName(u"Button2");
    EXPECT_EQ(CreateUniqueComponentName(button, u"TNUX", u""), u"Button2") << "its own name does not count";
    Free(root);
}

} // namespace
