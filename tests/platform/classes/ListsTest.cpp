/*
 * Checks how lists edit, notify, grow, sort and report bad indexes, and how an object list owns
 * its items. Most items are pointers to letters of a static string, so Items and the log can show
 * a list and its history as short text. TLoggingList writes '+', '-' or 'x' before the letter for
 * added, deleted and extracted. The object list tests count live TCounted objects instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/classes/Lists.h"
#include "tests/platform/classes/CountedObject.h"

namespace {
// Items are the letters of a static string, so the log can name them.
const char Letters[] = "abcdefgh";
// Takes 'a' to 'h'; P('c') is the address of Letters[2]. One letter gives the same address each
// time, which searches by pointer such as Remove and Extract rely on.
void* P(char c) { return const_cast<char*>(&Letters[c - 'a']); }

class TLoggingList : public TList {
public:
    std::string Log;

protected:
    void Notify(void* item, TListNotification action) override
    {
        // Called once the list is consistent again.
        bool inList = IndexOf(item) >= 0;
        Log += (action == lnAdded ? '+' : action == lnDeleted ? '-' : 'x');
        Log += *static_cast<char*>(item);
        // A '!' marks a notification that disagrees with the list's contents. The items must be
        // distinct for this: deleting one of two equal pointers would leave the other to be found
        // and log a false '!'.
        if (inList != (action == lnAdded))
            Log += '!';
    }
};

std::string Items(const TList& list)
{
    std::string s;
    for (Integer i = 0; i < list.Count(); ++i)
        s += list.Items(i) ? *static_cast<char*>(list.Items(i)) : '.';
    return s;
}

// The action gets a list of two items, so 0 and 1 are its valid indexes. Doing nothing wrong
// counts as a failure too.
void ExpectListError(void (*action)(TList&), const char16_t* message)
{
    TList list;
    list.Add(P('a'));
    list.Add(P('b'));
    try {
        action(list);
        ADD_FAILURE() << "no EListError for " << StringToUtf8(message);
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}
} // namespace

TEST(ListsTest, NotificationsFollowEachChange)
{
    auto* list = New<TLoggingList>();
    list->Add(P('a'));
    list->Add(nullptr); // nil is never notified
    list->Insert(0, P('b'));
    // Replacing an item logs the old one as deleted and then the new one as added, "-b+c".
    list->SetItems(0, P('c'));
    list->Delete(1);
    EXPECT_EQ(list->Extract(P('c')), P('c'));
    EXPECT_EQ(list->Extract(P('h')), nullptr);
    EXPECT_EQ(list->Remove(P('h')), -1);
    list->Add(P('d'));
    list->Add(P('e'));
    EXPECT_EQ(Items(*list), ".de");
    // From ".de", the move gives "e.d" and the exchange "ed.". Growing to five then fills up with
    // nulls, which the log does not show.
    list->Move(2, 0);
    list->Exchange(1, 2);
    list->SetCount(5);
    EXPECT_EQ(Items(*list), "ed...");
    // Shrinking from five to one drops three nulls silently and logs "-d".
    list->SetCount(1);
    EXPECT_EQ(list->Remove(P('e')), 0);
    list->Add(P('f'));
    list->Add(P('g'));
    EXPECT_EQ(list->Log, "+a+b-b+c-axc+d+e-d-e+f+g");
    list->Log.clear();
    Free(list); // Free clears first, from the end
}

TEST(ListsTest, ClearingALeavesOutWhatADeletionTookAlong)
{
    // Deleting 'c' also takes 'a' out, as a freed component takes those it owns.
    class TTakingList : public TLoggingList {
    protected:
        void Notify(void* item, TListNotification action) override
        {
            // Logged before the nested removal, so "-c" precedes "-a".
            TLoggingList::Notify(item, action);
            if (action == lnDeleted && item == P('c'))
                Remove(P('a'));
        }
    };
    auto* list = New<TTakingList>();
    for (char c : {'a', 'b', 'c'})
        list->Add(P(c));
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    // Clear starts at the end with 'c', whose notification removes 'a' as well, and 'b' is then
    // the last one left. The list shrinks under Clear, which therefore cannot rely on the count it
    // began with.
    EXPECT_EQ(list->Log, "+a+b+c-c-a-b");
    Free(list);
}

TEST(ListsTest, PackSortAndGrowth)
{
    TLoggingList list;
    for (char c : std::string("d.b.a.c"))
        list.Add(c == '.' ? nullptr : P(c));
    list.Log.clear();
    list.Pack();
    EXPECT_EQ(Items(list), "dbac");
    // Packing drops the three nulls, keeps the order of the rest and notifies nobody.
    EXPECT_EQ(list.Log, "");
    list.Sort([](void* a, void* b) { return Integer(*static_cast<char*>(a)) - Integer(*static_cast<char*>(b)); });
    EXPECT_EQ(Items(list), "abcd");

    // A comparison that contradicts itself may misorder, never overrun.
    TList noise;
    for (int i = 0; i < 1000; ++i)
        noise.Add(P(Letters[i % 8]));
    noise.Sort([](void*, void*) { return -1; });
    noise.Sort([](void*, void*) { return 1; });
    EXPECT_EQ(noise.Count(), 1000);

    TList grown;
    // Pairs of a count and the capacity reached on the way to it. Growth goes by 4 up to 12 and
    // then by 16 to 28 and 44; 95 fits 60, 76 and then a quarter more, 76 + 19.
    const std::pair<int, int> steps[] = {{1, 4}, {5, 8}, {9, 12}, {13, 28}, {29, 44}, {77, 95}};
    for (auto [count, capacity] : steps) {
        while (grown.Count() < count)
            grown.Add(nullptr);
        EXPECT_EQ(grown.Capacity(), capacity) << count;
    }
    grown.Clear();
    EXPECT_EQ(grown.Capacity(), 0);
}

TEST(ListsTest, IndexErrorsNameTheIndex)
{
    ExpectListError([](TList& l) { l.Items(2); }, u"List index out of bounds (2)");
    ExpectListError([](TList& l) { l.Delete(-1); }, u"List index out of bounds (-1)");
    // Inserting at 2 would append, so 3 is the first index refused.
    ExpectListError([](TList& l) { l.Insert(3, nullptr); }, u"List index out of bounds (3)");
    ExpectListError([](TList& l) { l.Exchange(0, 2); }, u"List index out of bounds (2)");
    ExpectListError([](TList& l) { l.Move(0, 5); }, u"List index out of bounds (5)");
    // The capacity may not fall below the two items held.
    ExpectListError([](TList& l) { l.SetCapacity(1); }, u"List capacity out of bounds (1)");
    ExpectListError([](TList& l) { l.SetCount(-1); }, u"List count out of bounds (-1)");
    // On an empty list the last index works out as 0 - 1, and that is the number reported.
    ExpectListError([](TList& l) { l.Clear(), l.Last(); }, u"List index out of bounds (-1)");
}

TEST(ListsTest, ObjectListFreesWhatItDeletesButNotWhatIsExtracted)
{
    TCounted::Alive = 0;
    auto* list = New<TObjectList>();
    EXPECT_TRUE(list->OwnsObjects());
    for (int i = 0; i < 6; ++i)
        list->Add(New<TCounted>());
    list->Delete(0);
    EXPECT_EQ(list->Remove(list->First()), 0);
    // The replaced object is freed and the new one takes its place, so four remain: six less one
    // deleted and one removed.
    list->SetItems(0, New<TCounted>());
    EXPECT_EQ(TCounted::Alive, 4);
    // Extraction hands the object to the caller, who must free it. The list keeps three, and
    // cutting it to two leaves three objects alive with this one.
    TObject* kept = list->Extract(list->Last());
    list->SetCount(2);
    EXPECT_EQ(TCounted::Alive, 3);
    Free(list);
    EXPECT_EQ(TCounted::Alive, 1);
    Free(kept);

    // Deleted without Free, it still frees its objects.
    auto owned = std::make_unique<TObjectList>();
    owned->Add(New<TCounted>());
    owned.reset();
    EXPECT_EQ(TCounted::Alive, 0);

    // This object lives on the stack, so a list that owned it would free memory it may not free.
    TCounted shared;
    TObjectList borrowing(false);
    borrowing.Add(&shared);
    borrowing.Clear();
    EXPECT_EQ(TCounted::Alive, 1);

    auto* byName = static_cast<TObjectList*>(CreateObject(TObjectList::StaticClass()));
    EXPECT_TRUE(byName->OwnsObjects());
    Free(byName);
}
