/*
 * Runs the list containers through growth, editing, sorting, notification, ownership and locking,
 * and compares the contents after the steps as plain vectors. Small helpers make the invisible
 * visible: objects that count their own destruction, a log that also notes the list's size at each
 * event, and listeners that append a letter to a shared string. The listener tests change the list
 * from inside a running enumeration, so the resulting string shows who was visited and in what
 * order. Many tests build on the list left by the previous step, so inserting or reordering a call
 * changes the later expectations.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "tests/support/TestEvents.h"

namespace {

// Counts the instances that were destroyed.
class TTracked : public TObject {
    DECLARE_CLASS(TTracked, TObject)
public:
    explicit TTracked(Integer* freed = nullptr) : FFreed(freed) {}
    ~TTracked() override
    {
        if (FFreed)
            ++*FFreed;
    }

private:
    // Borrowed, and may be null for an object that is not counted. A counter that is passed in
    // must outlive the object, since the destructor writes to it.
    Integer* FFreed;
};
IMPLEMENT_CLASS(TTracked)

template <class T>
std::vector<T> Items(const TNUXList<T>& list)
{
    // The copy is a snapshot that gtest can compare with a literal vector and that later edits of
    // the list do not touch.
    return {list.begin(), list.end()};
}

template <class F>
void ExpectOutOfRange(F action)
{
    // Only the out-of-range exception is caught here. Another exception type leaves the helper and
    // fails the test by itself, and a silent return is reported by ADD_FAILURE.
    try {
        action();
        ADD_FAILURE() << "no exception";
    } catch (const EArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.Message(), u"Argument out of range");
    }
}

// Records the notifications of a list.
template <class T>
struct TNotifyLog : TObject {
    std::vector<std::pair<T, TListNotification>> Entries;
    // Count as the handler saw it, one entry per notification and parallel to Entries. It tells
    // whether the list had reached its final size before it notified.
    std::vector<Integer> CountsSeen;
    void Handle(TObject* sender, const T& item, TListNotification action)
    {
        Entries.emplace_back(item, action);
        // The cast holds only because Attach connects the handler to a TNUXList<T> of the same T.
        CountsSeen.push_back(static_cast<TNUXList<T>*>(sender)->Count());
    }
    // The list keeps a pointer to this log, so the log has to stay alive while the list can still
    // notify.
    void Attach(TNUXList<T>& list) { list.SetOnNotify(typename TNUXList<T>::TItemNotifyEvent(this, &TNotifyLog::Handle)); }
};

TEST(NUXClassesCollectionsTest, CapacityStartsAtWhatIsAskedThenDoubles)
{
    TNUXList<Integer> list;
    std::vector<Integer> capacities;
    for (Integer i = 0; i < 5; ++i) {
        list.Add(i);
        capacities.push_back(list.Capacity());
    }
    // A full array doubles: one item needs 1, the second 2, the third 4, the fourth still fits,
    // and the fifth makes it 8.
    EXPECT_EQ(capacities, (std::vector<Integer>{1, 2, 4, 4, 8}));

    TNUXList<Integer> three;
    three.Insert(0, {7, 8, 9});
    // A block insert into an empty list reserves exactly its three items. The next Add finds the
    // array full and doubles 3 to 6.
    EXPECT_EQ(three.Capacity(), 3);
    three.Add(10);
    EXPECT_EQ(three.Capacity(), 6);
    three.Clear();
    EXPECT_EQ(three.Capacity(), 0);
}

TEST(NUXClassesCollectionsTest, IndexesOutsideTheRangeRaise)
{
    TNUXList<Integer> list;
    list.Insert(0, {1, 2, 3});
    ExpectOutOfRange([&] { list.Delete(3); });
    ExpectOutOfRange([&] { list.Items(-1); });
    ExpectOutOfRange([&] { list.Insert(4, 0); });
    // The second argument is a count, so this asks for items 1 to 3 while the last index is 2. The
    // range is refused as a whole, not clipped.
    ExpectOutOfRange([&] { list.DeleteRange(1, 3); });
    ExpectOutOfRange([&] { list.DeleteRange(-1, 1); });
    // Unlike Insert, Move does not accept Count as a target, because taking the item out leaves
    // only positions 0 to 2.
    ExpectOutOfRange([&] { list.Move(0, 3); });
    ExpectOutOfRange([&] { list.SetCount(-1); });
    ExpectOutOfRange([&] { TNUXList<Integer>().First(); });
    EXPECT_EQ(Items(list), (std::vector<Integer>{1, 2, 3})) << "failed calls change nothing";
    list.Insert(3, 4);
    EXPECT_EQ(list.Last(), 4) << "inserting at Count appends";
}

TEST(NUXClassesCollectionsTest, EditsKeepOrder)
{
    TNUXList<Integer> list;
    list.Insert(0, {1, 2, 3, 4, 5});
    // The target index applies after the item is taken out: 1 leaves 2 3 4 5 and goes in at index
    // 3, giving 2 3 4 1 5.
    list.Move(0, 3);
    EXPECT_EQ(Items(list), (std::vector<Integer>{2, 3, 4, 1, 5}));
    // Moving towards the front follows the same rule: without the 5 the list is 2 3 4 1, and index
    // 1 places it right after the 2.
    list.Move(4, 1);
    EXPECT_EQ(Items(list), (std::vector<Integer>{2, 5, 3, 4, 1}));
    list.DeleteRange(1, 2);
    EXPECT_EQ(Items(list), (std::vector<Integer>{2, 4, 1}));
    // Remove returns the index the item had, or -1 when the value is not found.
    EXPECT_EQ(list.Remove(4), 1);
    EXPECT_EQ(list.Remove(9), -1);
    // The list is 2 1 here and the source points into its own array. Growing or shifting that
    // array must not disturb the source: 2 1 goes between the 2 and the 1, giving 2 2 1 1.
    list.Insert(1, list.begin(), list.Count()); // from itself
    EXPECT_EQ(Items(list), (std::vector<Integer>{2, 2, 1, 1}));
    // The four items present at the call are appended once. Reading the growing Count as the limit
    // would never finish.
    list.AddRange(list);
    EXPECT_EQ(Items(list), (std::vector<Integer>{2, 2, 1, 1, 2, 2, 1, 1}));
    // Shrinking and growing again shows defaults, not the old values.
    list.SetCount(1);
    list.SetCount(3);
    EXPECT_EQ(Items(list), (std::vector<Integer>{2, 0, 0}));
}

TEST(NUXClassesCollectionsTest, ManagedItemsMoveAndRelease)
{
    const UnicodeString a(40, u'a'), b(40, u'b'), c(40, u'c');
    TNUXList<UnicodeString> list;
    list.Add(a);
    list.Add(c);
    list.Insert(1, b);
    // The list is a b c before this line, and the last item goes to the front without losing or
    // sharing a string.
    list.Move(2, 0);
    EXPECT_EQ(Items(list), (std::vector<UnicodeString>{c, a, b}));
    list.Delete(0);
    list.Add(list[0]); // grows while the argument lives in the array
    EXPECT_EQ(Items(list), (std::vector<UnicodeString>{a, b, a}));
    list.Sort();
    EXPECT_EQ(Items(list), (std::vector<UnicodeString>{a, a, b}));

    TComPtr<IUnknown> held;
    auto* object = New<TNUXInterfacedObject>();
    held = object;
    {
        TNUXList<TComPtr<IUnknown>> refs;
        refs.Add(held);
        refs.Add(held);
        // One reference belongs to held and one to each of the two slots. Deleting a slot leaves
        // 2, and the end of the list's scope leaves only held.
        EXPECT_EQ(object->RefCount(), 3);
        refs.Delete(0);
        EXPECT_EQ(object->RefCount(), 2) << "a deleted slot lets go of its reference";
    }
    EXPECT_EQ(object->RefCount(), 1);
}

TEST(NUXClassesCollectionsTest, SortsAndSearchesWithTheComparer)
{
    // The sign of the result decides the order, so a larger a gives a negative number and comes
    // first. The values are small enough for the subtraction not to overflow.
    TNUXList<Integer> list([](const Integer& a, const Integer& b) { return b - a; }); // descending
    list.Insert(0, {3, 9, 1, 9, 5});
    list.Sort();
    EXPECT_EQ(Items(list), (std::vector<Integer>{9, 9, 5, 3, 1}));
    Integer index = -1;
    // BinarySearch needs the list sorted by the same comparer. With duplicates it gives the lowest
    // matching index, here 0 of the two nines.
    EXPECT_TRUE(list.BinarySearch(9, index));
    EXPECT_EQ(index, 0) << "the first match";
    // On a miss the index is where the value would keep the order: 4 belongs between 5 at index 2
    // and 3 at index 3.
    EXPECT_FALSE(list.BinarySearch(4, index));
    EXPECT_EQ(index, 3) << "the place to insert";
    EXPECT_EQ(list.IndexOf(5), 2);
    EXPECT_TRUE(list.Contains(1));
    // The comparer passed here takes the place of the list's descending one, so the result is
    // ascending.
    list.Sort([](const Integer& a, const Integer& b) { return a - b; });
    EXPECT_EQ(Items(list), (std::vector<Integer>{1, 3, 5, 9, 9}));
}

TEST(NUXClassesCollectionsTest, PackDropsEmptyItemsInOrder)
{
    TTracked a, b;
    TNUXList<TObject*> list;
    list.Insert(0, {&a, nullptr, &b, nullptr});
    TNotifyLog<TObject*> log;
    log.Attach(list);
    // The log is attached after the insert, so an entry could only come from Pack, which drops the
    // null slots without notifying.
    list.Pack();
    EXPECT_EQ(Items(list), (std::vector<TObject*>{&a, &b}));
    EXPECT_TRUE(log.Entries.empty());
}

TEST(NUXClassesCollectionsTest, NotifiesOnceTheListIsConsistent)
{
    TNUXList<Integer> list;
    TNotifyLog<Integer> log;
    log.Attach(list);
    list.Insert(0, {1, 2, 3, 4});
    list.DeleteRange(1, 2);
    // Replacing an item counts as two events, the old value deleted and then the new one added.
    list.SetItem(0, 7);
    EXPECT_EQ(list.Extract(4), 4);
    // A value that is not in the list yields the default, 0 for an Integer, and no notification.
    EXPECT_EQ(list.Extract(5), 0);
    list.Clear();
    using E = std::pair<Integer, TListNotification>;
    EXPECT_EQ(log.Entries, (std::vector<E>{{1, lnAdded}, {2, lnAdded}, {3, lnAdded}, {4, lnAdded},
                                           {2, lnDeleted}, {3, lnDeleted},
                                           {1, lnDeleted}, {7, lnAdded},
                                           {4, lnExtracted},
                                           {7, lnDeleted}}));
    // The insert reports four times with all 4 items in place, and the range deletion twice with 2
    // left. Replacing keeps 2, Extract leaves 1, and Clear reports the 7 when the list is already
    // empty.
    EXPECT_EQ(log.CountsSeen, (std::vector<Integer>{4, 4, 4, 4, 2, 2, 2, 2, 1, 0}));
}

TEST(NUXClassesCollectionsTest, OwningObjectListFreesRemovedItemsOnly)
{
    Integer freed = 0;
    auto track = [&] { return New<TTracked>(&freed); };
    // Built without arguments, the list owns its items. The deletions below free objects until
    // SetOwnsObjects switches that off.
    auto* list = New<TNUXObjectList<TTracked>>();
    TTracked* kept = track();
    list->Add(track());
    list->Add(kept);
    list->Add(track());
    list->Add(track());
    list->Delete(0);
    EXPECT_EQ(freed, 1);
    // Extract hands the object back alive, so the test now holds it and can put it into the list
    // again further down.
    EXPECT_EQ(list->Extract(kept), kept);
    EXPECT_EQ(freed, 1) << "extracted items are the caller's";
    list->Remove(list->Items(0));
    EXPECT_EQ(freed, 2);
    list->SetItem(0, list->Items(0));
    EXPECT_EQ(freed, 2) << "an item set into its own slot stays alive";
    // The slot's old object is freed as kept takes its place, which brings the counter to 3.
    list->SetItem(0, kept);
    EXPECT_EQ(freed, 3);
    list->SetOwnsObjects(false);
    // With ownership off, Clear only forgets kept. It can therefore be added once more and is
    // freed by the list's own destruction, the fourth and last count.
    list->Clear();
    EXPECT_EQ(freed, 3);
    list->Add(kept);
    list->SetOwnsObjects(true);
    Free(list);
    EXPECT_EQ(freed, 4);
}

TEST(NUXClassesCollectionsTest, ThreadSafeListsSerialise)
{
    TNUXThreadList<Integer> list;
    std::vector<std::thread> threads;
    for (Integer t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (Integer i = 0; i < 500; ++i)
                list.Add(i);
        });
    // The count is read only after joining. Four threads add 500 items each, so a lost update
    // would leave fewer than 2000.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(list.Count(), 2000);
    // LockList returns the inner list with the lock held, and the lock stays held until
    // UnlockList. The two calls must come in pairs.
    EXPECT_EQ(list.LockList().Count(), 2000);
    list.UnlockList();

    TNUXMultiReadExclusiveWriteList<Integer> shared;
    shared.Add(5);
    Integer value = -1;
    // Read answers a bad index with false instead of an exception and leaves the output variable
    // as it was.
    EXPECT_FALSE(shared.Read(1, value));
    EXPECT_EQ(value, -1) << "untouched";
    EXPECT_TRUE(shared.Read(0, value));
    EXPECT_EQ(value, 5);
    shared.Remove(5);
    EXPECT_EQ(shared.Count(), 0);
}

// --- Listener list -----------------------------------------------------------

struct IPing : virtual IUnknown {
    DECLARE_INTERFACE(IPing, IUnknown, "{3C0E44A1-5B0A-4E4E-9A55-2F7A9E1B6C01}")
    virtual void Ping() = 0;
};

// A listener that leaves its letter in a shared trace and then runs an optional hook, through
// which the tests change the list in the middle of an enumeration.
class TPinger : public TNUXInterfacedObject, public IPing {
    DECLARE_CLASS(TPinger, TNUXInterfacedObject)
public:
    explicit TPinger(char16_t name, UnicodeString* trace) : FName(name), FTrace(trace) {}
    void Ping() override
    {
        *FTrace += FName;
        // The call runs on a copy. A handler that assigns OnPing would otherwise destroy the
        // function object, with its captures, while its body is still running.
        if (auto handler = OnPing) // may replace itself
            handler();
    }
    std::function<void()> OnPing;

private:
    char16_t FName;
    UnicodeString* FTrace;
};
IMPLEMENT_CLASS(TPinger, [](TClassBuilder<TPinger>& c) { c.Implements<IPing>(); })

class TNUXListenerListTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (char16_t name : std::u16string_view(u"ABCD")) {
            TComPtr<IPing> p(New<TPinger>(name, &Trace));
            // This second reference keeps a pinger alive after it is removed from the list, so
            // Pinger(i) stays usable and a test can add it again.
            Pingers.push_back(p);
            List->Add(p.Get());
        }
    }
    void TearDown() override { Free(List); }
    TPinger* Pinger(Integer i) { return dynamic_cast<TPinger*>(Pingers[size_t(i)].Get()); }
    void PingAll()
    {
        List->Enum<IPing>([](IPing* p) { p->Ping(); });
    }

    // Declared before Pingers and therefore destroyed after them, since the pingers hold a pointer
    // to it.
    UnicodeString Trace;
    std::vector<TComPtr<IPing>> Pingers;
    TNUXListenerList* List = New<TNUXListenerList>();
};

TEST_F(TNUXListenerListTest, VisitsEveryListenerWhileTheyComeAndGo)
{
    // B takes itself out while it is being visited, so C slides into its position. An enumeration
    // that simply stepped its index would skip C.
    Pinger(1)->OnPing = [&] { List->Remove(Pingers[1].Get()); }; // B leaves
    PingAll();
    EXPECT_EQ(Trace, u"ABCD") << "the one behind a leaving listener is still visited";

    Trace.clear();
    // B is already gone, so the run starts with A, C, D. Removing A shifts D one place forward
    // under the running enumeration.
    Pinger(2)->OnPing = [&] { List->Remove(Pingers[0].Get()); }; // C removes A
    PingAll();
    EXPECT_EQ(Trace, u"ACD") << "removing an earlier listener skips none";

    Trace.clear();
    Pinger(1)->OnPing = nullptr;
    // Only C and D are left. C's hook still runs but finds no A to remove. D clears its own hook
    // and appends B, which is then reached as the new last item.
    Pinger(3)->OnPing = [&] {
        Pinger(3)->OnPing = nullptr;
        List->Add(Pingers[1].Get());
    };
    PingAll();
    EXPECT_EQ(Trace, u"CDB") << "an added listener is visited in the same run";
    EXPECT_EQ(List->Count(), 3);
}

TEST_F(TNUXListenerListTest, EnumerationsNestAndFilterByInterface)
{
    Pinger(0)->OnPing = [&] {
        // Clearing the hook first stops the inner run from starting yet another one when it
        // reaches A.
        Pinger(0)->OnPing = nullptr;
        PingAll();
        List->Remove(Pingers[1].Get());
    };
    PingAll();
    // The outer run writes A, the inner one ABCD. Then B is removed, and the outer run continues
    // with C and D.
    EXPECT_EQ(Trace, u"AABCDCD");

    auto* plain = New<TNUXInterfacedObject>();
    List->Add(plain); // supports no IPing
    Integer all = 0, pings = 0;
    List->Enum<IUnknown>([&](IUnknown*) { ++all; });
    List->Enum<IPing>([&](IPing*) { ++pings; });
    // A, C, D and the plain object make four. Only the first three support IPing, so the second
    // count is 3.
    EXPECT_EQ(all, 4);
    EXPECT_EQ(pings, 3);
    List->Clear();
    EXPECT_EQ(List->Count(), 0);
}

TEST_F(TNUXListenerListTest, ClearingInsideAnEnumerationEndsIt)
{
    // A and B have been visited when the list is emptied. The run must notice that nothing is left
    // instead of going on to C.
    Pinger(1)->OnPing = [&] { List->Clear(); };
    PingAll();
    EXPECT_EQ(Trace, u"AB");
}

// --- Untyped lists -----------------------------------------------------------

TEST(NUXClassesCollectionsTest, UntypedListReportsEveryChange)
{
    TEventCounter counter;
    auto* list = New<TNUXList<>>();
    list->OnChanged = counter.Event();
    Integer a = 1, b = 2, c = 3;
    list->Add(&a);
    list->Add(&b);
    list->Add(&c);
    EXPECT_EQ(counter.Count, 3);
    // An accepted call fires the event even when nothing moves, while the refused call with index
    // 3 below leaves the counter alone.
    EXPECT_TRUE(list->ChangePlace(2, 2));
    EXPECT_EQ(counter.Count, 4) << "also for equal indexes";
    // This moves the item and does not swap: a b c becomes b c a. That is why Exchange(0, 1) then
    // brings c to the front, where a swap would have brought b.
    EXPECT_TRUE(list->ChangePlace(0, 2));
    EXPECT_EQ(list->Items(2), &a);
    EXPECT_FALSE(list->ChangePlace(0, 3));
    EXPECT_EQ(counter.Count, 5);
    list->Exchange(0, 1);
    EXPECT_EQ(list->Items(0), &c);
    EXPECT_EQ(counter.Count, 6);
    list->Delete(0);
    EXPECT_EQ(counter.Count, 7);
    Free(list);
}

TEST(NUXClassesCollectionsTest, UntypedObjectListExtractsWithoutFreeing)
{
    Integer freed = 0;
    auto* list = New<TNUXObjectList<>>(true);
    auto* a = New<TTracked>(&freed);
    list->Add(a);
    list->Add(New<TTracked>(&freed));
    // A number is taken as an index and a pointer as the item itself. An index outside the list
    // gives null.
    EXPECT_EQ(list->Extract(5), nullptr);
    EXPECT_EQ(list->Extract(a), a);
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(list->Count(), 1);
    list->Delete(0);
    EXPECT_EQ(freed, 1);
    // The extracted object goes back under the list's ownership, so freeing the list destroys it
    // and brings the counter to 2.
    list->Add(a);
    Free(list);
    EXPECT_EQ(freed, 2);
}

TEST(NUXClassesCollectionsTest, ComponentListDropsFreedComponents)
{
    // Root owns panel and panel owns button, while loose has no owner. Freeing root at the end
    // therefore takes panel and button with it.
    auto* root = New<TComponent>(nullptr);
    auto* panel = New<TComponent>(root);
    panel->SetName(u"Panel");
    auto* button = New<TComponent>(panel);
    button->SetName(u"OkButton");
    auto* loose = New<TComponent>(nullptr);
    loose->SetName(u"Loose");

    auto* list = New<TNUXComponentList>(false);
    list->Add(panel);
    list->Add(loose);
    EXPECT_EQ(list->Find(u"LOOSE"), loose);
    EXPECT_EQ(list->Find(u"okbutton"), nullptr);
    // Only panel and loose are in the list. The flag extends the search to the components they
    // own, which is how the button is found, and case is ignored.
    EXPECT_EQ(list->Find(u"okbutton", true), button);
    EXPECT_EQ(list->Find(u""), nullptr);
    Free(loose);
    EXPECT_EQ(list->Count(), 1) << "a freed component leaves the list";
    EXPECT_EQ(list->Items(0), panel);
    // This list does not own its items, so panel survives here and is freed once, through root.
    Free(list);
    Free(root);

    Integer freedCount = 0;
    struct TCounting : TComponent {
        TCounting(Integer* count) : TComponent(nullptr), Count(count) {}
        ~TCounting() override { ++*Count; }
        Integer* Count;
    };
    auto* owning = New<TNUXComponentList>(true);
    owning->Add(New<TCounting>(&freedCount));
    owning->Add(New<TCounting>(&freedCount));
    // An owning list destroys its components when it is cleared, not only when it is freed itself.
    owning->Clear();
    EXPECT_EQ(freedCount, 2);
    Free(owning);
}

} // namespace
