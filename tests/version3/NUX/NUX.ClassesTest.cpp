/*
 * Pins down the behaviour of the basic NUX classes: reference-counted objects, object and
 * component lists, and plain and sorted string lists. Much of it concerns who frees an object and
 * when, which the tests observe through flags set in destructors or through an owner's component
 * count. The rest fixes what the lists return for bad indexes, missing files and duplicates, where
 * most calls answer with a neutral value and a few raise.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/Strings.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestFolder.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {
namespace {

// Copies the list into a vector so that order and content can be compared in one step. The loop
// must stop at Count, because GetString gives an empty string past the end and would not reveal an
// overrun.
std::vector<UnicodeString> Items(const TNUXStringList& AList)
{
    std::vector<UnicodeString> items;
    for (Integer i = 0; i < AList.Count(); ++i)
        items.push_back(AList.GetString(i));
    return items;
}

// The flag is held by reference, so it must be declared before the object and outlive it.
class TCounted : public TNUXInterfacedObject {
public:
    explicit TCounted(bool& AFreed) : FFreed(AFreed) {}
    ~TCounted() override { FFreed = true; }

private:
    bool& FFreed;
};

class TFlagged : public TObject {
public:
    explicit TFlagged(bool& AFreed) : FFreed(AFreed) {}
    ~TFlagged() override { FFreed = true; }

private:
    bool& FFreed;
};

TEST(V3NUXClassesTest, InterfacedObjectsLiveWhileReferenced)
{
    bool freed = false;
    auto* object = New<TCounted>(freed);
    {
        // The pointer takes the only reference to the object. Leaving the block releases it, and
        // that release destroys the object without a call to Free.
        TComPtr<IUnknown> ref(static_cast<IUnknown*>(object));
        EXPECT_THROW(Free(object), Exception) << "still referenced";
        EXPECT_FALSE(freed);
    }
    EXPECT_TRUE(freed);
    TNUXUnknownObject plain;
    // The plain base class does not count; -1 is its fixed answer, so such objects can be local
    // variables.
    EXPECT_EQ(plain._AddRef(), -1);
}

TEST(V3NUXClassesTest, ObjectListsNotifyAndOwn)
{
    TNUXObjectList list;
    Integer changes = 0;
    list.OnChanged = [&](TNUXList*) { ++changes; };
    TObject* a = New<TObject>();
    TObject* b = New<TObject>();
    list.Add(a);
    list.Add(b);
    list.Exchange(0, 1);
    EXPECT_EQ(list.First(), b);
    // Moving an item onto its own place succeeds, while a target past the end gives false.
    EXPECT_TRUE(list.Move(1, 1));
    EXPECT_FALSE(list.Move(0, 5));
    EXPECT_EQ(list.ExtractByIndex(7), nullptr);
    // After the exchange the order is b, a, so index 0 is b. Extracting hands b back to the
    // caller, who has to free it.
    EXPECT_EQ(list.ExtractByIndex(0), b);
    // Five fits one change each for the two adds, the exchange, the move and the successful
    // extract. The two calls with a bad index report nothing.
    EXPECT_EQ(changes, 5);
    Free(b);
    // The result is the index the item had. Unlike extracting, removing from an owning list also
    // frees the item, so a must not be used after this.
    EXPECT_EQ(list.Remove(a), 0) << "freed as owned";
    EXPECT_EQ(list.Count(), 0);
    // GetItem raises on a bad index, where ExtractByIndex returns null.
    EXPECT_THROW(list.GetItem(0), Exception);
    bool freed = false;
    {
        TNUXObjectList local;
        local.Add(New<TFlagged>(freed));
    }
    EXPECT_TRUE(freed) << "a list that is not freed through Free still frees what it owns";
}

TEST(V3NUXClassesTest, ComponentListFindsByNameAndDropsFreedComponents)
{
    TComponent owner(nullptr);
    auto* left = New<TComponent>(&owner);
    left->SetName(u"LeftPanel");
    auto* right = New<TComponent>(&owner);
    right->SetName(u"Right");
    {
        // With false the list only refers to its components; left and right belong to owner.
        TNUXComponentList list(false);
        list.Add(left);
        list.Add(right);
        EXPECT_EQ(list.Find(u"leftpanel"), left);
        EXPECT_EQ(list.Find(u"RIGHT"), right);
        // An empty name finds nothing.
        EXPECT_EQ(list.Find(u""), nullptr);
        EXPECT_EQ(list.Find(u"Middle"), nullptr);
        Free(left);
        EXPECT_EQ(list.Count(), 1) << "a freed component leaves the list";
        EXPECT_EQ(list.Find(u"LeftPanel"), nullptr);
    }
    EXPECT_EQ(owner.ComponentCount(), 1) << "a list that does not own frees nothing";
    bool freedByList = false;
    {
        TNUXComponentList owning;
        auto* own = New<TComponent>(nullptr);
        own->SetName(u"Own");
        owning.Add(own);
        // right now has both an owner and an owning list, so it has to be extracted before the
        // list ends.
        owning.Add(right);
        owning.Extract(right);
        // Read inside the block, as the list no longer exists after it. It records that only own
        // is left.
        freedByList = owning.Count() == 1;
    }
    EXPECT_TRUE(freedByList);
    EXPECT_EQ(owner.ComponentCount(), 1) << "an extracted component is not freed";
}

TEST(V3NUXClassesTest, StringListItems)
{
    TNUXStringList list;
    TObject payload;
    EXPECT_EQ(list.Add(u"ABC", &payload), 0);
    list.AddEx(u"key=value");
    list.AddEx(u"plain");
    // An insert at an index past the end is dropped without an error, so the count stays at 3.
    list.Insert(9, u"ignored", nullptr, nullptr);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(u"abc"), 0) << "IgnoryCase by default";
    EXPECT_EQ(list.IndexOfObject(&payload), 0);
    EXPECT_EQ(list.GetName(1), u"key");
    EXPECT_EQ(list.GetValue(1), u"value");
    EXPECT_EQ(list.GetName(2), u"");
    // Without an equals sign the whole text is the value and the name is empty.
    EXPECT_EQ(list.GetValue(2), u"plain");
    EXPECT_EQ(list.GetString(5), u"");
    EXPECT_EQ(list.GetObject(-1), nullptr);
    EXPECT_FALSE(list.Delete(3));
    EXPECT_EQ(list.Remove(u"PLAIN"), 2);
    // GetAsText puts the separator between items only, whereas GetText also ends the last line
    // with a line break.
    EXPECT_EQ(list.GetAsText(u",", false), u"ABC,key=value");
    EXPECT_EQ(list.GetText(), u"ABC\r\nkey=value\r\n");

    list.SetText(u"a\r\n\r\nb\r\n");
    // A blank line in the middle is an item of its own, but the break at the end of the text does
    // not add one.
    EXPECT_EQ(Items(list), (std::vector<UnicodeString>{u"a", u"", u"b"}));
    list.SetText(u"x\u2028\r\ny");
    // The line separator and the CR LF after it act as one break, so no empty item appears between
    // x and y.
    EXPECT_EQ(Items(list), (std::vector<UnicodeString>{u"x", u"y"}));
    list.SetText(u"");
    EXPECT_EQ(list.Count(), 0);

    list.SetText(u"b\r\nB\r\na\r\nA");
    list.Sort();
    // The order is by letter first and then lower before upper case. Comparing character codes
    // would give A, B, a, b instead.
    EXPECT_EQ(Items(list), (std::vector<UnicodeString>{u"a", u"A", u"b", u"B"})) << "case-sensitive";
    list.SetText(u"file10\r\nfile2\r\nfile1");
    // Runs of digits compare as numbers, so 2 comes before 10.
    list.SortLogical();
    EXPECT_EQ(Items(list), (std::vector<UnicodeString>{u"file1", u"file2", u"file10"}));

    TNUXStringList copy;
    copy.Assign(&list);
    EXPECT_EQ(Items(copy), Items(list));
    TStringList other;
    copy.Assign(&other);
    EXPECT_EQ(copy.Count(), 3) << "other sources are ignored";
}

TEST(V3NUXClassesTest, StringListFiles)
{
    TTestFolder folder;
    TNUXStringList list;
    // One character needs two bytes in UTF-8 and the other lies outside the 16-bit range, so a
    // wrong encoding would show up after loading.
    list.SetText(u"caf\u00E9\r\n\U0001F600");
    ASSERT_TRUE(list.SaveToFile(folder.Path("l.txt"), teUTF8));
    TNUXStringList loaded;
    EXPECT_TRUE(loaded.LoadFromFile(folder.Path("l.txt")));
    EXPECT_EQ(Items(loaded), Items(list));
    EXPECT_FALSE(loaded.LoadFromFile(folder.Path("none.txt")));
    // The folder is not created on demand; saving reports the failure by its result and does not
    // raise.
    EXPECT_FALSE(list.SaveToFile(folder.Path("missing/l.txt"), teUTF8));
    TMemoryStream empty;
    // An empty stream is a successful load that clears the two items held before.
    EXPECT_TRUE(loaded.LoadFromStream(&empty));
    EXPECT_EQ(loaded.Count(), 0);
}

TEST(V3NUXClassesTest, SortedStrings)
{
    TNUXSortedStrings sorted;
    for (const char16_t* s : {u"m", u"c", u"x", u"c", u"", u"a"})
        sorted.Add(s);
    // Six adds leave four items: the second c and the empty string are not taken.
    EXPECT_EQ(Items(sorted), (std::vector<UnicodeString>{u"a", u"c", u"m", u"x"}));
    EXPECT_EQ(sorted.Add(u"c"), 1) << "an existing string changes nothing";
    EXPECT_EQ(sorted.Count(), 4);
    Integer index = -1;
    EXPECT_FALSE(sorted.Find(u"d", index));
    // When nothing is found, the index is where the string would go: d belongs between c at 1 and
    // m at 2.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(sorted.IndexOf(u"C"), -1) << "case counts by default";
    // Replacing an item keeps the order, so z does not stay at 0 but moves to the end.
    sorted.SetString(0, u"z");
    EXPECT_EQ(Items(sorted), (std::vector<UnicodeString>{u"c", u"m", u"x", u"z"}));
}

} // namespace
} // namespace v3
