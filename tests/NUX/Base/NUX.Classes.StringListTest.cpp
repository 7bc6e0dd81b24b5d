/*
 * Checks a string list that carries an object and an interface with each text, along with its
 * sorted variant. The tests cover splitting and joining lines, name and value pairs, ordering,
 * copying between list types, and storage in streams and files. Bad indexes, missing names and
 * failed file access are answered with return values such as -1, false or an empty text, while
 * assigning an unrelated type raises. Two helpers turn a vector into a list and back, so
 * expectations can be written as plain lists of texts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "platform/classes/Strings.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestStreams.h"

namespace {

using TTexts = std::vector<UnicodeString>;

TTexts Texts(const TNUXStringList& list)
{
    TTexts texts;
    for (Integer i = 0; i < list.Count(); ++i)
        texts.push_back(list.Strings(i));
    return texts;
}

// The default list is created anew on each call and belongs to the caller, who puts it into a
// unique_ptr. Passing a TNUXSortedStrings lets its own rules decide where the texts go.
TNUXStringList* ListOf(const TTexts& texts, TNUXStringList* list = new TNUXStringList)
{
    for (const UnicodeString& s : texts)
        list->AddEx(s);
    return list;
}

// A temporary folder for the file tests, removed with its files.
class NUXStringListFileTest : public testing::Test {
protected:
    UnicodeString Path(const char* name) const { return FTemp.Path(name); }
    TTestFolder FTemp{"nuxstrings"};
    const std::string& FFolder = FTemp.Native();
};

TEST(NUXStringListTest, TextSplitsIntoLines)
{
    // CR, LF, CR LF and U+2028 each end a line, and U+2028 directly before CR LF counts with it as
    // one break. LF CR is two breaks and leaves an empty line. A break at the very end adds no
    // further line, so "\r\r" gives two empty lines and not three.
    const std::pair<const char16_t*, TTexts> cases[] = {
        {u"a\r\nb\r\n", {u"a", u"b"}},
        {u"\r\r", {u"", u""}},
        {u"a\nb", {u"a", u"b"}},
        {u"a\rb", {u"a", u"b"}},
        {u"a\u2028b", {u"a", u"b"}},
        {u"a\u2028\r\nb", {u"a", u"b"}},
        {u"a\n\rb", {u"a", u"", u"b"}},
        {u"", {}},
    };
    for (const auto& [text, lines] : cases) {
        TNUXStringList list;
        // This text must be gone afterwards, which shows that SetText replaces the contents
        // instead of adding to them.
        list.AddEx(u"old");
        list.SetText(text);
        EXPECT_EQ(Texts(list), lines) << StringToUtf8(text);
    }
    std::unique_ptr<TNUXStringList> list(ListOf({u"a", u"b"}));
    EXPECT_EQ(list->Text(), u"a\r\nb\r\n");
    // The flag decides whether the separator also follows the last item. Text always ends the last
    // line as well.
    EXPECT_EQ(list->GetAsText(u", ", false), u"a, b");
    EXPECT_EQ(list->GetAsText(u";", true), u"a;b;");
    EXPECT_EQ(TNUXStringList().Text(), u"");
    EXPECT_EQ(Texts(TNUXStringList(u"a\r\nb", true)), (TTexts{u"a", u"b"}));
    // With the flag off the text is not split and becomes a single item, line break included.
    EXPECT_EQ(Texts(TNUXStringList(u"a\r\nb", false)), (TTexts{u"a\r\nb"}));
}

TEST(NUXStringListTest, IndexesOutsideTheListAreIgnored)
{
    std::unique_ptr<TNUXStringList> list(ListOf({u"a", u"b"}));
    // Valid positions run from 0 to Count, so 2 would append and 3 is refused with -1.
    EXPECT_EQ(list->Insert(3, u"x", nullptr, nullptr), -1);
    EXPECT_EQ(list->Insert(-1, u"x", nullptr, nullptr), -1);
    EXPECT_FALSE(list->Delete(2));
    // Items 1 and 2 are asked for but only 0 and 1 exist. The call deletes nothing rather than the
    // part that fits, and a count of zero is also answered with false.
    EXPECT_FALSE(list->DeleteRange(1, 2));
    EXPECT_FALSE(list->DeleteRange(0, 0));
    list->SetString(2, u"x");
    list->Exchange(0, 5);
    EXPECT_EQ(Texts(*list), (TTexts{u"a", u"b"}));
    EXPECT_EQ(list->Strings(-1), u"");
    EXPECT_EQ(list->Objects(2), nullptr);
    EXPECT_EQ(list->Interfaces(2), nullptr);
    EXPECT_EQ(TNUXStringList().First(), u"");
    EXPECT_EQ(list->Last(), u"b");

    EXPECT_EQ(list->Insert(2, u"c", nullptr, nullptr), 2);
    EXPECT_EQ(list->Insert(0, u"z", nullptr, nullptr), 0);
    // The list is z a b c at this point, and two items from index 1 on are a and b.
    EXPECT_TRUE(list->DeleteRange(1, 2));
    EXPECT_EQ(Texts(*list), (TTexts{u"z", u"c"}));
}

TEST(NUXStringListTest, CapacityGrowsInSteps)
{
    TNUXStringList list;
    std::vector<Integer> capacities;
    for (int i = 0; i < 70; ++i) {
        list.AddEx(u"x");
        if (capacities.empty() || capacities.back() != list.Capacity())
            capacities.push_back(list.Capacity());
    }
    // The array grows by 4 up to 12 and by 16 from then on. The seventieth item still fits into
    // 76.
    EXPECT_EQ(capacities, (std::vector<Integer>{4, 8, 12, 28, 44, 60, 76}));
    // A request below the number of items is raised to it, so shrinking cannot cut off texts.
    list.SetCapacity(10);
    EXPECT_EQ(list.Capacity(), 70) << "never below Count";
    list.Clear();
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(NUXStringListTest, ItemsCarryObjectsAndCountedInterfaces)
{
    TComPtr<IUnknown> intf(New<TNUXInterfacedObject>());
    auto* counted = dynamic_cast<TNUXInterfacedObject*>(intf.Get());
    TObject tag;
    TNUXStringList list;
    list.Add(u"a", &tag, intf.Get());
    list.Add(u"b", nullptr);
    // One reference is held by intf and one by the list.
    EXPECT_EQ(counted->RefCount(), 2);
    // The object and the interface travel with their text, so both are found at index 1
    // afterwards.
    list.Exchange(0, 1);
    EXPECT_EQ(list.Objects(1), &tag);
    EXPECT_EQ(list.Interfaces(1), intf);
    EXPECT_EQ(list.IndexOfObject(&tag), 1);
    EXPECT_EQ(list.Remove(&tag), 1);
    EXPECT_EQ(counted->RefCount(), 1) << "deleting releases the interface";
    EXPECT_EQ(list.Remove(&tag), -1);
}

TEST(NUXStringListTest, NamesAndValues)
{
    std::unique_ptr<TNUXStringList> list(ListOf({u"Key=1", u"plain", u"key=2", u"a=b=c"}));
    EXPECT_EQ(list->IndexOfName(u"KEY"), 2) << "the last of two, ignoring case";
    EXPECT_EQ(list->IndexOfName(u"pla"), -1);
    EXPECT_EQ(list->Names(1), u"");
    // Without a delimiter the name is empty and the whole text counts as the value.
    EXPECT_EQ(list->ValueFromIndex(1), u"plain");
    EXPECT_EQ(list->Names(3), u"a");
    // The first delimiter splits the text, and later ones belong to the value.
    EXPECT_EQ(list->ValueFromIndex(3), u"b=c");
    EXPECT_EQ(list->ValueFromName(u"a"), u"b=c");
    EXPECT_EQ(list->ValueFromName(u"none"), u"");
    // Changes the entry that IndexOfName finds, the one at index 2, and leaves Key=1 as it is. An
    // unknown name is appended as a new pair.
    list->SetValueFromName(u"key", u"3");
    list->SetValueFromName(u"new", u"4");
    EXPECT_EQ(Texts(*list), (TTexts{u"Key=1", u"plain", u"key=3", u"a=b=c", u"new=4"}));

    list->SetIgnoryCase(false);
    // With case respected, key=2 no longer matches and the first entry is found.
    EXPECT_EQ(list->IndexOfName(u"Key"), 0);
    EXPECT_EQ(list->IndexOf(u"PLAIN"), -1);
    list->SetIgnoryCase(true);
    EXPECT_EQ(list->IndexOf(u"PLAIN"), 1);
    list->SetDelimiter(u':');
    // None of the texts contains a colon, so no entry has a name any more.
    EXPECT_EQ(list->IndexOfName(u"key"), -1);
}

TEST(NUXStringListTest, SortsAndRemovesDuplicates)
{
    std::unique_ptr<TNUXStringList> list(ListOf({u"b", u"A", u"a"}));
    list->Sort();
    EXPECT_EQ(Texts(*list), (TTexts{u"a", u"A", u"b"})) << "the locale's order, case-sensitive";
    list.reset(ListOf({u"item10", u"item9", u"Item2"}));
    list->SortLogical();
    EXPECT_EQ(Texts(*list), (TTexts{u"Item2", u"item9", u"item10"}));

    list.reset(ListOf({u"a", u"A", u"b", u"a"}));
    // Ignoring case, both A and the last a repeat the first item. The first of the equal texts
    // stays, and the result is the number removed.
    EXPECT_EQ(list->RemoveDuplicates(), 2);
    EXPECT_EQ(Texts(*list), (TTexts{u"a", u"b"}));
    list->SetIgnoryCase(false);
    list->AddEx(u"A");
    // The list is now a, b, A. With case respected these are three different texts.
    EXPECT_EQ(list->RemoveDuplicates(), 0);
}

TEST(NUXStringListTest, SortedStringsStayUnique)
{
    TNUXSortedStrings list;
    for (const char16_t* s : {u"m", u"c", u"x", u"c", u"C"})
        list.AddEx(s);
    // The second c is dropped while C is kept, so equality here respects case.
    EXPECT_EQ(Texts(list), (TTexts{u"c", u"C", u"m", u"x"}));
    EXPECT_EQ(list.Add(u"m", nullptr), -1) << "an existing text is dropped";
    EXPECT_EQ(list.Add(u"n", nullptr), 3) << "the sorted place";
    Integer index;
    EXPECT_FALSE(list.Find(u"d", index));
    // On a miss the index is the place to insert: d belongs after c and C, at 2.
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(list.Find(u"x", index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(list.IndexOf(u"X"), -1);
    // Changing a text must not break the order. The c at index 0 is replaced and z ends up in its
    // sorted place at the end.
    list.SetString(0, u"z");
    EXPECT_EQ(Texts(list), (TTexts{u"C", u"m", u"n", u"x", u"z"}));
}

TEST(NUXStringListTest, AssignsBetweenLists)
{
    TObject tag;
    TNUXStringList source;
    source.Add(u"a", &tag);
    source.AddEx(u"b");

    std::unique_ptr<TNUXStringList> copy(ListOf({u"old"}));
    copy->Assign(&source);
    EXPECT_EQ(Texts(*copy), (TTexts{u"a", u"b"}));
    // The object pointer is copied along with the text, so both lists refer to the same object.
    EXPECT_EQ(copy->Objects(0), &tag);

    TStringList strings;
    strings.Add(u"old");
    strings.Assign(&source);
    ASSERT_EQ(strings.Count(), 2);
    EXPECT_EQ(strings.Objects(0), &tag);
    EXPECT_EQ(strings.Strings(1), u"b");

    TPersistent other;
    // A type that is not a list of strings is refused in both directions with an exception.
    EXPECT_THROW(copy->Assign(&other), EConvertError);
    EXPECT_THROW(source.AssignTo(&other), EConvertError);

    std::unique_ptr<TNUXStringList> sorted(ListOf({u"b", u"a"}, new TNUXSortedStrings));
    TNUXStringList* clone = sorted->Clone();
    // Clone keeps the actual class, so the copy of a sorted list is sorted too. The caller has to
    // free it.
    EXPECT_EQ(clone->ClassType(), TNUXSortedStrings::StaticClass());
    EXPECT_EQ(Texts(*clone), (TTexts{u"a", u"b"}));
    Free(clone);
}

TEST(NUXStringListTest, ReceivesStringsThroughItsInterface)
{
    TNUXStringList list;
    // Declared after the list, so this reference is released before the list itself is destroyed.
    TComPtr<IStringReceiver> receiver;
    ASSERT_TRUE(Supports(&list, receiver));
    receiver->Add(u"line");
    EXPECT_EQ(Texts(list), (TTexts{u"line"}));
    EXPECT_TRUE(Supports<INUXUpdateLock>(&list));
}

TEST(NUXStringListTest, StreamsWithByteOrderMarks)
{
    std::unique_ptr<TNUXStringList> list(ListOf({u"a", u"\u00E9"}));
    TMemoryStream stream;
    list->SaveToStream(&stream);
    // The default is UTF-16 little-endian: 2 bytes of mark and six characters of 2 bytes make 14.
    // The length is given because the text contains zero bytes, and the literal is split so that
    // the a is not read as part of the hex escape.
    EXPECT_EQ(StreamText(stream), std::string("\xFF\xFE" "a\0\r\0\n\0\xE9\0\r\0\n\0", 14));
    TMemoryStream utf8;
    list->SaveToStream(&utf8, TEncoding::UTF8());
    EXPECT_EQ(StreamText(utf8), "\xEF\xBB\xBF" "a\r\n\xC3\xA9\r\n");

    TNUXStringList loaded;
    // Loading reads from the current position, which is at the end after saving.
    stream.SetPosition(0);
    loaded.LoadFromStream(&stream);
    EXPECT_EQ(Texts(loaded), Texts(*list));
    TMemoryStream plain;
    // The byte E9 would begin a three-byte UTF-8 sequence, but a line feed follows, so the input
    // is not valid UTF-8.
    plain.WriteBuffer("x\xE9\ny", 4);
    plain.SetPosition(0);
    loaded.LoadFromStream(&plain, TEncoding::UTF8());
    EXPECT_EQ(Texts(loaded), (TTexts{u"x\u00E9", u"y"})) << "invalid UTF-8 falls back to the ANSI page";
    TMemoryStream empty;
    // An empty stream is a valid source with no lines, so the two texts loaded before are gone.
    loaded.LoadFromStream(&empty);
    EXPECT_EQ(loaded.Count(), 0);
}

TEST_F(NUXStringListFileTest, SavesAndLoadsFiles)
{
    std::unique_ptr<TNUXStringList> list(ListOf({u"one", u"two"}));
    UnicodeString name = Path("list.txt");
    ASSERT_TRUE(list->SaveToFile(name));
    TNUXStringList loaded;
    ASSERT_TRUE(loaded.LoadFromFile(name));
    EXPECT_EQ(Texts(loaded), Texts(*list));

    // A read-only file is replaced as a whole, keeping its permissions.
    chmod(StringToUtf8(name).c_str(), 0444);
    list->AddEx(u"three");
    ASSERT_TRUE(list->SaveToFile(name));
    ASSERT_TRUE(loaded.LoadFromFile(name));
    // Loading replaces the two lines from before. Appending would give five.
    EXPECT_EQ(loaded.Count(), 3);

    EXPECT_FALSE(loaded.LoadFromFile(Path("missing.txt")));
    EXPECT_EQ(loaded.Count(), 3) << "a failed load leaves the list";
    // Saving does not create missing folders and reports the failure by its result.
    EXPECT_FALSE(list->SaveToFile(Path("no/such/folder/list.txt")));
}

} // namespace
