/*
 * Checks the lookup containers: a map searchable from both sides, a map keyed by class, a sorted
 * string set and a table that stores equal texts once. The tests look at results and also at side
 * effects, such as output variables, exception texts, freed objects and the addresses of shared
 * strings. Steps within a test depend on each other, because entries added or removed early decide
 * what later lookups find.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NUX/Base/NUX.Classes.Maps.h"
#include "platform/os/Locale.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

namespace {

// Root of a three-level chain, animal, dog and puppy, on which the class map's search through
// ancestors is tried. It also counts destroyed instances when given a counter.
class TAnimal : public TObject {
    DECLARE_CLASS(TAnimal, TObject)
public:
    explicit TAnimal(Integer* freed = nullptr) : FFreed(freed) {}
    ~TAnimal() override
    {
        if (FFreed)
            ++*FFreed;
    }

private:
    Integer* FFreed;
};
class TDog : public TAnimal {
    DECLARE_CLASS(TDog, TAnimal)
};
class TPuppy : public TDog {
    DECLARE_CLASS(TPuppy, TDog)
};
IMPLEMENT_CLASS(TAnimal)
IMPLEMENT_CLASS(TDog)
IMPLEMENT_CLASS(TPuppy)

template <class F>
void ExpectMessage(F action, const char16_t* message)
{
    // Catches the common base class, so only the message text is compared and not the exact
    // exception type.
    try {
        action();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

TEST(NUXClassesMapsTest, TwoWayMapKeepsKeysAndValuesUnique)
{
    TNUXStringsMap map;
    map.Add(u"amp", u"&");
    map.Add(u"lt", u"<");
    // Either side alone is enough for a refusal: here the key is new but the value already belongs
    // to lt, and in the next line it is the other way round.
    ExpectMessage([&] { map.Add(u"gt", u"<"); }, u"These values are already exists in map");
    ExpectMessage([&] { map.Add(u"lt", u">"); }, u"These values are already exists in map");
    UnicodeString text = u"stale";
    EXPECT_TRUE(map.FindValue(u"lt", text));
    EXPECT_EQ(text, u"<");
    EXPECT_FALSE(map.FindValue(u"LT", text)) << "keys compare exactly";
    EXPECT_EQ(text, u"") << "cleared first";
    EXPECT_EQ(map.FindKey(u"&"), u"amp");
    // Without an output variable there is no way to report a miss, so this form raises.
    ExpectMessage([&] { map.FindValue(u"quot"); }, u"This value was not found in map");
    map.DeleteByKey(u"amp");
    // Deleting a value that is not there is ignored, and lt stays.
    map.DeleteByValue(u"nothing");
    map.Add(u"apos", u"'");
    std::vector<UnicodeString> keys;
    map.Enum([&](const UnicodeString& key, const UnicodeString&) { keys.push_back(key); });
    EXPECT_EQ(keys, (std::vector<UnicodeString>{u"lt", u"apos"}));

    // A comparer of its own: names ignoring ASCII case.
    TNUXEqualityComparer<UnicodeString> folded{
        [](const UnicodeString& a, const UnicodeString& b) { return SameText(a, b); },
        [](const UnicodeString& s) { return Cardinal(std::hash<UnicodeString>()(UpperCase(s))); }};
    // Keys that compare equal must also hash equal. The hash works on the upper-cased text for
    // that reason, otherwise NAME could be searched in a different bucket than Name.
    TNUXStringsMap names(folded);
    names.Add(u"Name", u"1");
    EXPECT_EQ(names.FindValue(u"NAME"), u"1");
}

TEST(NUXClassesMapsTest, MapFreesWhatItOwns)
{
    // Integer keys cannot be freed as objects, so asking for ownership of them already fails in
    // the constructor.
    ExpectMessage([] { TNUXMap<Integer, TAnimal*>({}, {}, {doOwnsKeys}); }, u"Invalid class typecast");
    Integer freed = 0;
    {
        TNUXMap<Integer, TAnimal*> map({}, {}, {doOwnsValues});
        map.Add(1, New<TAnimal>(&freed));
        map.Add(2, New<TAnimal>(&freed));
        // Removing an entry frees its value at once, and the map's destructor frees the one that
        // is left.
        map.DeleteByKey(1);
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 2);
}

TEST(NUXClassesMapsTest, ClassMapFallsBackToAncestors)
{
    TNUXClassMap<Integer> map;
    map.Add(TAnimal::StaticClass(), 1);
    map.Add(TDog::StaticClass(), 2);
    ExpectMessage([&] { map.Add(TDog::StaticClass(), 3); }, u"Duplicates not allowed");
    Integer value = 0;
    TPuppy puppy;
    // TPuppy has no entry, so the search climbs to TDog and finds 2. Once TDog is removed, the
    // same search climbs one level further to TAnimal.
    EXPECT_TRUE(map.TryGetValue(&puppy, value));
    EXPECT_EQ(value, 2) << "the nearest ancestor";
    map.Remove(TDog::StaticClass());
    EXPECT_TRUE(map.TryGetValue(TPuppy::StaticClass(), value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(map.TryGetValue(static_cast<TObject*>(nullptr), value));
    // The search goes only upwards: TObject is the ancestor of the registered class and finds
    // nothing until it gets an entry itself.
    EXPECT_FALSE(map.TryGetValue(TObject::StaticClass(), value));
    map.AddOrSetValue(TObject::StaticClass(), 9);
    EXPECT_TRUE(map.TryGetValue(TObject::StaticClass(), value));
    EXPECT_EQ(value, 9);
}

TEST(NUXClassesMapsTest, StringSetOrdersByLengthThenContent)
{
    SetUserLocale(u"en-US");
    TNUXStringHashSet folded(true);
    EXPECT_TRUE(folded.Include(u"abc"));
    EXPECT_FALSE(folded.Include(u"ABC"));
    EXPECT_TRUE(folded.Include(u"zz"));
    EXPECT_TRUE(folded.Include(u"b"));
    EXPECT_TRUE(folded.Include(u"Abd"));
    // Length decides first, so zz comes before abc. Only texts of equal length are compared by
    // content, ignoring case here, which puts abc before Abd.
    EXPECT_EQ(folded.ToArray(), (std::vector<UnicodeString>{u"b", u"zz", u"abc", u"Abd"}));
    EXPECT_TRUE(folded.Contains(u"ABD"));
    EXPECT_TRUE(folded.Exclude(u"ZZ"));
    EXPECT_FALSE(folded.Exclude(u"zz"));

    TNUXStringHashSet exact(false);
    exact.Include(u"b");
    exact.Include(u"B");
    exact.Include(u"\u0100"); // bytes 00 01: sorts before "B" (42 00) by its first byte
    EXPECT_EQ(exact.ToArray(), (std::vector<UnicodeString>{u"\u0100", u"B", u"b"}));
    const char16_t chars[] = u"bcd";
    // The length argument limits what is read: one character gives b, which is in the set, and two
    // give bc, which is not.
    EXPECT_TRUE(exact.Contains(chars, 1));
    EXPECT_FALSE(exact.Contains(chars, 2));

    auto* other = New<TNUXStringHashSet>(false);
    other->Include(u"b");
    other->Include(u"new");
    // The result tells whether anything was added. b was present already, but new was not, so it
    // is true.
    EXPECT_TRUE(exact.Include(other, true)); // frees it
    EXPECT_FALSE(exact.Include(nullptr, true));
    auto* same = New<TNUXStringHashSet>(false);
    same->Include(u"new");
    // Nothing new arrives, so the answer is false. Without the flag the argument remains the
    // caller's to free.
    EXPECT_FALSE(exact.Include(same, false));
    Free(same);
    EXPECT_EQ(exact.ToArray().size(), 4u);
}

TEST(NUXClassesMapsTest, SharedTableHandsOutOneInstancePerText)
{
    auto* table = New<TNUXStringSharedTable>();
    UnicodeString first = u"Artist";
    const char16_t* chars = u"Artist name";
    const UnicodeString& a = table->Share(first);
    const UnicodeString& b = table->Share(chars, 6);
    // The addresses are compared, not the texts: the first six characters of "Artist name" must
    // lead to the instance stored for first.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a, u"Artist");
    EXPECT_NE(&table->Share(chars, 11), &a);
    EXPECT_EQ(&table->Share(u""), &table->Share(chars, 0));
    // More texts than buckets: chains hold them all apart.
    std::vector<const UnicodeString*> shared;
    for (Integer i = 0; i < 70000; ++i)
        shared.push_back(&table->Share(IntToStr(i)));
    // Adding thousands of texts must not move those stored earlier. Every 997th text is shared
    // again, 71 in all, and must give the address noted the first time.
    for (Integer i = 0; i < 70000; i += 997)
        EXPECT_EQ(&table->Share(IntToStr(i)), shared[size_t(i)]);
    // The references and pointers collected above refer to strings inside the table and end with
    // it.
    Free(table);
}

} // namespace
