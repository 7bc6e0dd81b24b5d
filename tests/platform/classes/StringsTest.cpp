/*
 * Checks string lists: sorting and searching, delimited text, name and value pairs, line breaks,
 * change events, owned objects and loading from streams. Fill and Items carry whole lists in and
 * out, so that a test compares the full content and order, not single items. Most settings change
 * how later calls behave, so the order of the setter calls matters in these tests: sorting, case,
 * duplicates, delimiter and separator are set just before the calls that depend on them.
 * ExpectStringListError checks refused calls, and the lists are often compared again afterwards to
 * show that nothing was lost.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Strings.h"
#include "platform/os/Locale.h"
#include "tests/platform/classes/CountedObject.h"

using namespace std::string_literals;

namespace {
using Lines = std::vector<UnicodeString>;

Lines Items(const TStrings& s)
{
    Lines lines;
    for (Integer i = 0; i < s.Count(); ++i)
        lines.push_back(s.Strings(i));
    return lines;
}

// Goes through Add, so the given order is kept just for unsorted lists. Tests that want sorted
// content turn sorting on afterwards or compare the sorted order.
void Fill(TStrings& s, const Lines& lines)
{
    s.Clear();
    for (const UnicodeString& line : lines)
        s.Add(line);
}

// Catches EStringListError alone. Another exception type leaves the helper and fails the calling
// test.
template <class F>
void ExpectStringListError(F&& action, const char16_t* message)
{
    try {
        action();
        ADD_FAILURE() << "no EStringListError for " << StringToUtf8(message);
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}
} // namespace

TEST(StringsTest, SortedListsAndDuplicates)
{
    struct Case {
        TDuplicates duplicates;
        Lines expected;
        Integer indexOfSecondB;
    };
    // Adding "B" to a, b, c finds "b" equal to it at index 1. dupIgnore keeps the list and returns
    // that index, and dupAccept inserts "B" there and moves "b" to 2.
    const Case cases[] = {
        {dupIgnore, {u"a", u"b", u"c"}, 1},
        {dupAccept, {u"a", u"B", u"b", u"c"}, 1}, // an equal item goes before its peers
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        list.Add(u"b");
        list.Add(u"c");
        list.Add(u"a");
        EXPECT_EQ(list.Add(u"B"), c.indexOfSecondB);
        EXPECT_EQ(Items(list), c.expected);
    }

    TStringList strict;
    strict.SetSorted(true);
    strict.SetDuplicates(dupError);
    strict.Add(u"x");
    ExpectStringListError([&] { strict.Add(u"X"); }, u"List does not allow duplicates");
    // From here "x" and "X" differ, so the Add refused a moment ago is accepted.
    strict.SetCaseSensitive(true);
    strict.Add(u"X");
    EXPECT_EQ(Items(strict), (Lines{u"x", u"X"})); // the locale puts lower case first
}

TEST(StringsTest, FindGivesTheMatchOrTheInsertPlace)
{
    TStringList list;
    list.SetDuplicates(dupAccept);
    list.SetSorted(true);
    // The sorted list is a, b, b, b, d. Find gives the first of equal items, 1 for "b". For a
    // missing text it gives the place to insert: 4 for "c", 5 for "e", which is the count.
    for (const char16_t* s : {u"d", u"b", u"a", u"b", u"b"})
        list.Add(s);
    struct Case {
        const char16_t* text;
        bool found;
        Integer index;
    };
    const Case cases[] = {{u"b", true, 1}, {u"B", true, 1}, {u"c", false, 4}, {u"0", false, 0}, {u"e", false, 5}};
    for (const Case& c : cases) {
        // No case expects -2, so an index that Find left unset would be noticed.
        Integer index = -2;
        EXPECT_EQ(list.Find(c.text, index), c.found) << StringToUtf8(c.text);
        EXPECT_EQ(index, c.index) << StringToUtf8(c.text);
    }
    EXPECT_EQ(list.IndexOf(u"D"), 4);
    // Find reports the place 4 for this text, but IndexOf must turn a miss into -1.
    EXPECT_EQ(list.IndexOf(u"c"), -1);
}

TEST(StringsTest, SortedListsRefusePlacementAndLoseNothing)
{
    TStringList list;
    Fill(list, {u"b", u"a"});
    // Turning sorting on reorders the items already in the list, not just later ones.
    list.SetSorted(true);
    EXPECT_EQ(Items(list), (Lines{u"a", u"b"}));
    ExpectStringListError([&] { list.Insert(0, u"z"); }, u"Operation not allowed on sorted list");
    ExpectStringListError([&] { list.SetStrings(0, u"z"); }, u"Operation not allowed on sorted list");
    ExpectStringListError([&] { list.Move(0, 1); }, u"Operation not allowed on sorted list");
    list.SetSorted(false);
    // With two items the valid targets are 0 and 1. The target has to be checked before the item
    // is taken out, or the refused call would lose it, which the next line would show.
    ExpectStringListError([&] { list.Move(0, 2); }, u"List index out of bounds (2)");
    EXPECT_EQ(Items(list), (Lines{u"a", u"b"}));
    ExpectStringListError([&] { list.Strings(5); }, u"List index out of bounds (5)");
    ExpectStringListError([&] { list.Delete(-1); }, u"List index out of bounds (-1)");
    // A capacity below the count of 2 would cut off items, so it is refused.
    ExpectStringListError([&] { list.SetCapacity(1); }, u"List capacity out of bounds (1)");
}

TEST(StringsTest, SortUsesTheLocaleOrder)
{
    TStringList list;
    Fill(list, {u"b", u"A", u"a", u"C"});
    list.SetCaseSensitive(true);
    list.Sort();
    EXPECT_EQ(Items(list), (Lines{u"a", u"A", u"b", u"C"}));
    // The callback gets the list and two indices rather than the strings. Negating the result
    // reverses the order that Sort gave.
    list.CustomSort([](TStringList* l, Integer i, Integer j) {
        return -LocaleCompare(l->Strings(i), l->Strings(j), false);
    });
    EXPECT_EQ(Items(list), (Lines{u"C", u"b", u"A", u"a"}));
    list.SetCaseSensitive(false);
    // CustomSort left the list in reverse, so this must sort again: "C" moves from index 0 to 3,
    // and the search relies on that order.
    list.SetSorted(true);
    EXPECT_EQ(list.IndexOf(u"c"), 3);
}

TEST(StringsTest, CommaAndDelimitedText)
{
    struct Case {
        Lines lines;
        UnicodeString text;
    };
    // These rows must survive writing and reading back. A space, a tab or a quote makes an item
    // quoted, with inner quotes doubled, but a semicolon doesn't while the delimiter is a comma.
    // One empty line is written as "" in quotes, because empty text stands for no lines at all.
    const Case written[] = {
        {{u"a", u"b c", u"d\"e", u""}, u"a,\"b c\",\"d\"\"e\","},
        {{u""}, u"\"\""},
        {{u"", u"x"}, u",x"},
        {{u"semi;colon", u"tab\t"}, u"semi;colon,\"tab\t\""},
        {{}, u""},
    };
    TStringList list;
    for (const Case& c : written) {
        Fill(list, c.lines);
        EXPECT_EQ(list.CommaText(), c.text);
        list.SetCommaText(c.text);
        EXPECT_EQ(Items(list), c.lines) << StringToUtf8(c.text);
    }
    // These texts are accepted but wouldn't be written this way. Spaces around items are dropped,
    // a space alone also separates, text right after a closing quote starts a new item, and an
    // unclosed quote runs to the end.
    const Case read[] = {
        {{u"a", u"b,c", u"d"}, u"  a , \"b,c\" ,d  "},
        {{u"a", u"", u"b"}, u"a,,b"},
        {{u"a", u"b"}, u"a b"},
        {{u"x\"y", u"z"}, u"\"x\"\"y\"z"},
        {{u"open end"}, u"\"open end"},
    };
    for (const Case& c : read) {
        list.SetCommaText(c.text);
        EXPECT_EQ(Items(list), c.lines) << StringToUtf8(c.text);
    }

    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    // In strict mode the delimiter alone separates: spaces stay in the items, and the final ';'
    // adds an empty one. Writing follows the same setting, so " a b " is quoted again once strict
    // mode is off.
    list.SetStrictDelimiter(true);
    list.SetDelimitedText(u" a b ;'c';");
    EXPECT_EQ(Items(list), (Lines{u" a b ", u"c", u""}));
    EXPECT_EQ(list.DelimitedText(), u" a b ;c;");
    list.SetStrictDelimiter(false);
    EXPECT_EQ(list.DelimitedText(), u"' a b ';c;");
}

TEST(StringsTest, NamesAndValues)
{
    TStringList list;
    Fill(list, {u"a=1", u"b=", u"c", u"A=2", u"=x"});
    // "c" has no separator, so both its name and its value are empty, while "=x" has an empty name
    // with a value.
    const std::pair<UnicodeString, UnicodeString> namesAndValues[] = {
        {u"a", u"1"}, {u"b", u""}, {u"", u""}, {u"A", u"2"}, {u"", u"x"}};
    for (Integer i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Names(i), namesAndValues[i].first) << i;
        EXPECT_EQ(list.ValueFromIndex(i), namesAndValues[i].second) << i;
    }
    // A bad index gives an empty value here, unlike Strings, which raises.
    EXPECT_EQ(list.ValueFromIndex(-1), u"");
    EXPECT_EQ(list.IndexOfName(u"A"), 0); // the first, ignoring case
    EXPECT_EQ(list.IndexOfName(u"c"), -1);
    EXPECT_EQ(list.Values(u"a"), u"1");

    list.SetValues(u"b", u"new");
    // An empty value removes the pair. The list goes from b=new, c, A=2, =x to the same with d=4
    // added. Then index 1, "c", is removed and index 0 becomes b=v.
    list.SetValues(u"a", u"");
    list.SetValues(u"d", u"4");
    list.SetValueFromIndex(1, u"");
    list.SetValueFromIndex(0, u"v");
    EXPECT_EQ(Items(list), (Lines{u"b=v", u"A=2", u"=x", u"d=4"}));

    list.SetNameValueSeparator(u':');
    // The first ':' splits the line, and '=' is now an ordinary character of the value.
    list.Add(u"k:v=w");
    EXPECT_EQ(list.Values(u"K"), u"v=w");

    TStringList sorted;
    sorted.SetSorted(true);
    sorted.Add(u"m=1");
    sorted.SetValues(u"a", u"0"); // a new pair takes its sorted place
    EXPECT_EQ(Items(sorted), (Lines{u"a=0", u"m=1"}));
}

TEST(StringsTest, TextSplitsAtEveryBreakAndJoinsWithCrLf)
{
    // CR LF counts as one break, but LF CR as two. A break at the very end closes the last line
    // and opens no further one, so "a\r\n" is one line. A zero character stays inside its line.
    const std::pair<UnicodeString, Lines> cases[] = {
        {u"a\r\nb\nc\rd\r\n\r\ne", {u"a", u"b", u"c", u"d", u"", u"e"}},
        {u"a\r\n", {u"a"}},
        {u"\r\r", {u"", u""}},
        {u"\n\r", {u"", u""}},
        {u"x\0y"s, {u"x\0y"s}},
        {u"", {}},
    };
    TStringList list;
    for (const auto& [text, lines] : cases) {
        list.SetText(text);
        EXPECT_EQ(Items(list), lines);
    }
    Fill(list, {u"a", u"", u"b"});
    EXPECT_EQ(list.Text(), u"a\r\n\r\nb\r\n");
}

TEST(StringsTest, UpdatesReportOnceAndOwnedObjectsAreFreed)
{
    struct TWatcher {
        TObject* sender = nullptr;
        int changing = 0, changed = 0;
        void Changing(TObject* s) { sender = s, ++changing; }
        void Changed(TObject*) { ++changed; }
    } watcher;
    int& changing = watcher.changing;
    int& changed = watcher.changed;
    // true makes the list own its objects, so removing an item frees its object.
    TStringList list(true);
    list.OnChanging = TNotifyEvent(&watcher, &TWatcher::Changing);
    list.OnChange = TNotifyEvent(&watcher, &TWatcher::Changed);

    TCounted::Alive = 0;
    list.AddObject(u"one", New<TCounted>());
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(watcher.sender, &list);
    // Calls nest. The outer BeginUpdate reports OnChanging, the inner pair reports nothing, and
    // OnChange waits for the last EndUpdate: two adds raise each counter by just one.
    list.BeginUpdate();
    list.BeginUpdate();
    list.AddObject(u"two", New<TCounted>());
    list.AddObject(u"three", New<TCounted>());
    list.EndUpdate();
    EXPECT_EQ(changed, 1);
    list.EndUpdate();
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    // Clears the old items and adds two lines, yet counts as a single change.
    list.SetText(u"x\r\ny");
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(TCounted::Alive, 0); // SetText cleared and freed them

    list.AddObject(u"a", New<TCounted>());
    list.AddObject(u"b", New<TCounted>());
    // Moves the last of x, y, a, b to the front, together with its object.
    list.Move(3, 0);
    EXPECT_EQ(Items(list), (Lines{u"b", u"x", u"y", u"a"}));
    EXPECT_EQ(TCounted::Alive, 2); // moving frees nothing
    // "b" is now first, so its object is freed and the one of "a" is left, at index 2.
    list.Delete(0);
    EXPECT_EQ(TCounted::Alive, 1);
    // Lives on the stack, so the owning list must not free it. The count of 2 is this object and
    // the one it replaces.
    TCounted keep;
    TObject* replaced = list.Objects(2);
    list.SetObjects(2, &keep); // replaced, not freed
    EXPECT_EQ(TCounted::Alive, 2);
    // SetObjects gave the old object up without freeing it, so the caller has to. Index 2 is then
    // cleared, because the list would otherwise free keep.
    Free(replaced);
    list.SetObjects(2, nullptr);

    TStringList copy;
    copy.Assign(&list);
    EXPECT_EQ(Items(copy), Items(list));
    EXPECT_FALSE(copy.OwnsObjects());
    EXPECT_THROW(copy.Assign(nullptr), EConvertError);
}

TEST(StringsTest, LoadFromStreamReadsEachSignature)
{
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"UTF-8 signature", "\xEF\xBB\xBF" "a\xC3\xA9\r\nb\r\n", {u"a\u00E9", u"b"}},
        {"UTF-16LE", std::string("\xFF\xFE" "a\0\xE9\0\r\0\n\0b\0\r\0\n\0", 16), {u"a\u00E9", u"b"}},
        {"UTF-16BE", std::string("\xFE\xFF" "\0a\0\xE9\0\r\0\n\0b\0\r\0\n", 16), {u"a\u00E9", u"b"}},
        {"no signature: the default ANSI page", "a\xE9\r\nb\r\n", {u"a\u00E9", u"b"}},
        {"short", "\xFF", {u"\u00FF"}},
    };
    for (const Case& c : cases) {
        TMemoryStream in;
        // Puts four bytes in front, so that loading must look for the signature at the current
        // position and not at byte 0.
        in.WriteBuffer("skip", 4);
        in.WriteBuffer(c.bytes.data(), Int64(c.bytes.size()));
        in.SetPosition(4);
        TStringList list;
        list.LoadFromStream(&in);
        EXPECT_EQ(Items(list), c.lines) << c.name;
        // The short case has no final line break, but saving ends each line with CR LF, so its
        // bytes can't come back the same.
        if (c.lines.size() != 2)
            continue;
        TMemoryStream out;
        list.SaveToStream(&out); // the encoding found is kept
        EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), size_t(out.Size())), c.bytes) << c.name;
    }

    TMemoryStream odd;
    // The signature, one whole UTF-16 unit for "A" and half a unit. Saving keeps the UTF-16LE
    // encoding even without the signature: three units, 6 bytes.
    odd.WriteBuffer("\xFF\xFE" "A\0B", 5);
    odd.SetPosition(0);
    TStringList list;
    list.LoadFromStream(&odd);
    EXPECT_EQ(Items(list), (Lines{u"A"})); // the odd last byte is no character
    list.SetWriteBOM(false);
    TMemoryStream out;
    list.SaveToStream(&out);
    EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), size_t(out.Size())), std::string("A\0\r\0\n\0", 6));
}

TEST(StringsTest, LoadFromStreamWithAnEncodingForUnmarkedText)
{
    // The encoding passed in is for bytes without a signature, replacing the ANSI default that
    // would read C3 A9 as two characters.
    auto load = [](const std::string& bytes, TStringList& list) {
        TMemoryStream in;
        in.WriteBuffer(bytes.data(), Int64(bytes.size()));
        in.SetPosition(0);
        list.LoadFromStream(&in, TEncoding::UTF8());
    };
    TStringList list;
    load("a\xC3\xA9", list);
    EXPECT_EQ(Items(list), (Lines{u"a\u00E9"}));
    EXPECT_EQ(list.Encoding(), TEncoding::UTF8());
    // A signature overrides the given encoding; broken UTF-8 is an error.
    load("\xFF\xFE" + std::string("x\0", 2), list);
    EXPECT_EQ(Items(list), (Lines{u"x"}));
    // C3 opens a two-byte sequence that the text ends before completing, so loading raises instead
    // of putting in a substitute.
    EXPECT_THROW(load("\xEF\xBB\xBF" "a\xC3", list), EEncodingError);
}
