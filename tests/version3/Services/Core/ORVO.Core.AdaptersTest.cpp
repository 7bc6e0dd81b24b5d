/*
 * Drives the string, hash and object list adapters through their interfaces and checks return
 * codes together with the text or count left behind. Tests run between StartUnits and StopUnits,
 * because object creation depends on factories that the units register. Text and TextOf carry most
 * cases: one wraps a UnicodeString in an adapter, the other reads the adapter back through the
 * string helper. Later tests turn to concurrent readers and writers, creation through the core,
 * and property values read as strings from a bridged list.
 */
#include "version3/Services/Core/ORVO.Core.Adapters.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <atomic>
#include <thread>
#include <vector>

#include "version3/Bridge/Bridge.Core.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"

namespace v3 {
namespace {

class V3CoreAdaptersTest : public testing::Test {
protected:
    // With the core unit alone CreateString throws, as a later test shows, so the list has to name
    // more than the core.
    void SetUp() override { StartUnits({&NUXThreadingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersUnit}); }
    // One test swaps the units for the core alone, so this stops whichever set is running by then.
    void TearDown() override { StopUnits(); }
};

// The returned pointer owns the adapter. A temporary such as Text(u"b").Get() therefore lives
// until the end of the full expression, long enough for the call that receives it.
TComPtr<IORVOString> Text(const UnicodeString& AText)
{
    return TComPtr<IORVOString>(static_cast<IORVOString*>(New<TORVOStringAdapter>(AText)));
}

UnicodeString TextOf(IORVOString* AString) { return TORVOStringHelper::ToString(AString); }

TEST_F(V3CoreAdaptersTest, ReplaceAndFindFollowTheirFlags)
{
    struct Case {
        const char16_t *Text, *Old, *New;
        Integer Flags;
        const char16_t* Result;
    };
    // Whole-word matching leaves the middle of "cat concat cat" alone, since "con" touches it. The
    // underscore, semicolon and apostrophe count as word ends, so both cats in "x_cat;cat's" are
    // replaced. An empty search text changes nothing and still succeeds.
    for (const Case& c : {
             Case{u"abcabc", u"b", u"x", 0, u"axcaxc"},
             Case{u"abcabc", u"B", u"x", 0, u"abcabc"},
             Case{u"abcabc", u"B", u"x", ORVOStringFindIgnoreCase, u"axcaxc"},
             // Inserted text is not searched again.
             Case{u"aaa", u"a", u"aa", 0, u"aaaaaa"},
             Case{u"cat concat cat", u"cat", u"dog", ORVOStringFindWholeWords, u"dog concat dog"},
             Case{u"x_cat;cat's", u"cat", u"!", ORVOStringFindWholeWords, u"x_!;!'s"},
             Case{u"abc", u"", u"x", 0, u"abc"},
         }) {
        TComPtr<IORVOString> text = Text(c.Text);
        // A length of -1 means the text runs up to its terminating zero.
        EXPECT_EQ(text->Replace2(c.Old, -1, c.New, -1, c.Flags), S_OK);
        EXPECT_EQ(TextOf(text.Get()), c.Result) << "replacing in " << StringToUtf8(c.Text);
    }

    // "cat" occurs at 3, inside "concat", and at 7 as a word of its own.
    TComPtr<IORVOString> text = Text(u"concat cat");
    Integer index = 0;
    EXPECT_EQ(text->Find(Text(u"cat").Get(), &index, ORVOStringFindWholeWords, 0), S_OK);
    EXPECT_EQ(index, 7) << "the first occurrence is inside a word";
    EXPECT_EQ(text->Find2(u"cat", 3, &index, 0, 0), S_OK);
    EXPECT_EQ(index, 3);
    // Starting at 4 skips the match at 3, so the one at 7 is found.
    EXPECT_EQ(text->Find2(u"CAT", 3, &index, ORVOStringFindIgnoreCase, 4), S_OK);
    EXPECT_EQ(index, 7);
    // Finding nothing is not an error: the call returns S_OK and sets the index to -1.
    EXPECT_EQ(text->Find2(u"cat", 3, &index, 0, 8), S_OK);
    EXPECT_EQ(index, -1);
    // The start is the largest 32-bit Integer, so adding a length to it in the search would
    // overflow.
    EXPECT_EQ(text->Find2(u"cat", 3, &index, 0, 0x7FFFFFFF), S_OK);
    EXPECT_EQ(index, -1);
    // A negative start searches from the beginning, unlike the editing methods, which refuse
    // negative indexes.
    EXPECT_EQ(text->Find2(u"con", 3, &index, 0, -5), S_OK);
    EXPECT_EQ(index, 0);
}

TEST_F(V3CoreAdaptersTest, ChangeCaseModes)
{
    struct Case {
        Integer Mode;
        const char16_t *Text, *Result;
    };
    // Mode 3 capitalizes each word and lowers the rest. Hyphen, underscore, bracket and opening
    // quote start a new word there, but the apostrophe does not: "o'neil" becomes "O'neil",
    // although whole-word search treats it as a word end. Mode 4 raises the first letter of the
    // whole text alone.
    for (const Case& c : {
             Case{3, u"hello wORLD o'neil", u"Hello World O'neil"},
             Case{3, u"a-b_c(d)\u201Ce\u201D", u"A-B_C(D)\u201CE\u201D"},
             Case{1, u"MiXeD", u"mixed"},
             Case{2, u"MiXeD", u"MIXED"},
             Case{4, u"hELLO wORLD", u"Hello world"},
         }) {
        TComPtr<IORVOString> text = Text(c.Text);
        EXPECT_EQ(text->ChangeCase(c.Mode), S_OK);
        EXPECT_EQ(TextOf(text.Get()), c.Result) << "mode " << c.Mode;
    }
    // 5 and 0 lie just outside the valid modes 1 to 4.
    EXPECT_EQ(Text(u"x")->ChangeCase(5), E_INVALIDARG);
    EXPECT_EQ(Text(u"x")->ChangeCase(0), E_INVALIDARG);
}

TEST_F(V3CoreAdaptersTest, EditingChecksItsIndexes)
{
    TComPtr<IORVOString> text = Text(u"hello");
    char16_t c = 0;
    // "hello" has the indexes 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(text->GetChar(5, &c), E_INVALIDARG);
    EXPECT_EQ(text->GetChar(-1, &c), E_INVALIDARG);
    EXPECT_EQ(text->SetChar(5, u'x'), E_INVALIDARG);
    EXPECT_EQ(text->Delete(-1, 1), E_INVALIDARG);
    EXPECT_EQ(text->Delete(1, -1), E_INVALIDARG);
    EXPECT_EQ(text->Insert2(-1, u"x", 1), E_INVALIDARG);
    IORVOString* part = nullptr;
    // A refused call leaves the out pointer null, so there is no reference to release.
    EXPECT_EQ(text->SubString(-1, 1, &part), E_INVALIDARG);
    EXPECT_EQ(part, nullptr);

    EXPECT_EQ(text->Delete(3, 100), S_OK) << "clipped at the end";
    EXPECT_EQ(TextOf(text.Get()), u"hel");
    EXPECT_EQ(text->Insert(0, Text(u">").Get()), S_OK);
    // Inserting past the end appends, and the count of 1 takes just "<" from "<!".
    EXPECT_EQ(text->Insert2(100, u"<!", 1), S_OK);
    EXPECT_EQ(TextOf(text.Get()), u">hel<");
    EXPECT_EQ(text->Add(Text(u"ab").Get()), S_OK);
    EXPECT_EQ(text->Add2(u"cd\0ef", -1), S_OK) << "up to the terminating zero";
    EXPECT_EQ(TextOf(text.Get()), u">hel<abcd");
    ASSERT_EQ(text->SubString(1, 3, &part), S_OK);
    // SubString hands its reference to the caller; Attach takes it over without adding another, so
    // it is released once.
    TComPtr<IORVOString> owned;
    owned.Attach(part);
    EXPECT_EQ(TextOf(owned.Get()), u"hel");
    Integer order = 0;
    // The last argument ignores case when true, which makes "HEL" equal to "hel". Below, "hel"
    // sorts before "hem" and gives a negative order.
    EXPECT_EQ(owned->Compare2(u"HEL", 3, &order, true), S_OK);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(owned->Compare(Text(u"hem").Get(), &order, false), S_OK);
    EXPECT_LT(order, 0);
}

TEST_F(V3CoreAdaptersTest, AnUnreadableBufferIsAnEmptyText)
{
    const long page = sysconf(_SC_PAGESIZE);
    // Reading a PROT_NONE page faults, so the adapter has to survive the failed copy instead of
    // crashing the process.
    void* guard = mmap(nullptr, size_t(page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(guard, MAP_FAILED);
    TComPtr<IORVOString> text = Text(u"kept?");
    EXPECT_EQ(text->SetData(static_cast<const char16_t*>(guard), 5), S_OK);
    EXPECT_EQ(TextOf(text.Get()), u"");
    EXPECT_EQ(text->GetLength(), 0);
    // Appending from the same page adds nothing and reports success as well.
    EXPECT_EQ(text->Add2(static_cast<const char16_t*>(guard), 3), S_OK);
    EXPECT_EQ(TextOf(text.Get()), u"");
    munmap(guard, size_t(page));
}

TEST_F(V3CoreAdaptersTest, HashIsComputedAnewAfterAChange)
{
    EXPECT_EQ(Text(u"")->GetHashCode(), 0);
    TComPtr<IORVOString> text = Text(u"ab");
    // ELF: ('a' << 4) + 'b'.
    EXPECT_EQ(text->GetHashCode(), (0x61 << 4) + 0x62);
    // A hash has already been computed for "ab", so a stale cached value would show here: 0x672
    // has to become 0x673.
    EXPECT_EQ(text->SetChar(1, u'c'), S_OK);
    EXPECT_EQ(text->GetHashCode(), (0x61 << 4) + 0x63);
    TComPtr<IORVOHashCode> hash;
    ASSERT_TRUE(Supports(text, hash));
    EXPECT_EQ(hash->Recalculate(), S_OK);
    EXPECT_EQ(hash->GetHashCode(), (0x61 << 4) + 0x63);
}

TEST_F(V3CoreAdaptersTest, ObjectListIndexes)
{
    TComPtr<IORVOObjectList> list(static_cast<IORVOObjectList*>(New<TORVOObjectListAdapter>()));
    TComPtr<IORVOString> a = Text(u"a"), b = Text(u"b");
    EXPECT_EQ(list->Add(a.Get()), S_OK);
    EXPECT_EQ(list->Insert(list->GetCount(), b.Get()), S_OK) << "at the count appends";
    // The refused inserts leave the list at two entries; the null added next is accepted as a
    // third.
    EXPECT_EQ(list->Insert(list->GetCount() + 1, b.Get()), E_INVALIDARG);
    EXPECT_EQ(list->Insert(-1, b.Get()), E_INVALIDARG);
    EXPECT_EQ(list->Add(nullptr), S_OK);
    EXPECT_EQ(list->GetCount(), 3);

    void* object = nullptr;
    // GetObject returns a counted reference, which Attach takes over.
    ASSERT_EQ(list->GetObject(1, IORVOString::IID, &object), S_OK);
    TComPtr<IORVOString> got;
    got.Attach(static_cast<IORVOString*>(object));
    EXPECT_EQ(TextOf(got.Get()), u"b");
    // An entry that is null or lacks the interface gives E_NOINTERFACE, while an index out of
    // range gives E_INVALIDARG.
    EXPECT_EQ(list->GetObject(2, IORVOString::IID, &object), E_NOINTERFACE) << "a nil entry";
    EXPECT_EQ(list->GetObject(0, IORVOObjectList::IID, &object), E_NOINTERFACE);
    // With three entries, -1 and 3 are the nearest indexes outside the range.
    for (Integer index : {-1, 3}) {
        EXPECT_EQ(list->GetObject(index, IORVOString::IID, &object), E_INVALIDARG);
        EXPECT_EQ(list->SetObject(index, a.Get()), E_INVALIDARG);
        EXPECT_EQ(list->Delete(index), E_INVALIDARG);
    }
    EXPECT_EQ(list->SetObject(2, a.Get()), S_OK);
    EXPECT_EQ(list->Delete(0), S_OK);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->Clear(), S_OK);
    EXPECT_EQ(list->GetCount(), 0);
}

// Readers on other threads while writers change the same string and list:
// a copy taken without the lock would read a text being reallocated.
TEST_F(V3CoreAdaptersTest, ReadersOnOtherThreadsSeeWholeTexts)
{
    TComPtr<IORVOString> text = Text(u"");
    // A second interface of the same object, so SetText and GetText here work on the text that the
    // other calls read.
    TComPtr<IORVOStringAdapter> native;
    ASSERT_TRUE(Supports(text, native));
    TComPtr<IORVOObjectList> list(static_cast<IORVOObjectList*>(New<TORVOObjectListAdapter>()));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&, w] {
            // A whole text is one letter repeated 3 or 300 times. Mixed letters or another length
            // therefore reveal a torn read, and the jump in size forces the buffer to change.
            const UnicodeString shortText(3, char16_t(u'a' + w)), longText(300, char16_t(u'a' + w));
            for (int i = 0; i < 3000; ++i) {
                native->SetText(i % 2 ? longText : shortText);
                // Adding nothing exercises the append path while keeping the length at one the
                // readers accept.
                text->Add2(u"", 0);
                list->Add(text.Get());
                // The other writer may add entries between the two calls; this merely bounds the
                // list's growth, and no exact count is expected.
                if (list->GetCount() > 50)
                    list->Clear();
            }
        });
    for (int r = 0; r < 2; ++r)
        threads.emplace_back([&] {
            while (!stop) {
                const UnicodeString seen = native->GetText();
                // A writer may run between these reads, so text and length are checked separately
                // and never against each other. Length 0 is valid until the first SetText.
                const Integer length = text->GetLength();
                if (!seen.empty() && (seen.find_first_not_of(seen[0]) != seen.npos ||
                                      (seen.size() != 3 && seen.size() != 300)))
                    ++torn;
                if (length != 0 && length != 3 && length != 300)
                    ++torn;
                const UnicodeString copy = TORVOStringHelper::ToString(text.Get());
                if (!copy.empty() && copy.find_first_not_of(copy[0]) != copy.npos)
                    ++torn;
                (void)list->GetCount();
            }
        });
    // The writers are joined first. The readers loop until stop is set, so joining them before
    // that would never return.
    threads[0].join();
    threads[1].join();
    stop = true;
    threads[2].join();
    threads[3].join();
    EXPECT_EQ(torn, 0);
}

TEST_F(V3CoreAdaptersTest, TheCoreMakesThisGenerationsObjects)
{
    TComPtr<IORVOString> text = CreateString(u"made");
    EXPECT_EQ(TextOf(text.Get()), u"made");
    EXPECT_TRUE(Supports<IORVOStringAdapter>(text)) << "this generation's string";

    void* object = nullptr;
    ASSERT_EQ(CoreCreateObject(IORVOObjectList::IID, &object), S_OK);
    TComPtr<IORVOObjectList> list;
    list.Attach(static_cast<IORVOObjectList*>(object));
    EXPECT_EQ(list->GetCount(), 0);

    const TGUID memoryStream = StringToGUID(u"{4F52564F-4D65-6D53-7472-65616D000000}");
    ASSERT_EQ(CoreCreateObject(memoryStream, &object), S_OK);
    TComPtr<IUnknown> stream;
    stream.Attach(static_cast<IUnknown*>(object));
    // The wrapper gives native TStream access to an object known here just by its IUnknown.
    std::unique_ptr<TStream> native = CoreStreamWrapper(stream.Get());
    ASSERT_TRUE(native);
    native->WriteBuffer("abc", 3);
    EXPECT_EQ(native->Size(), 3);

    // Restarted with the core alone, there is nothing registered that could make a string.
    StopUnits();
    StartUnits({&ORVOCoreUnit});
    EXPECT_THROW(CreateString(u"x"), Exception) << "no factory registered";
}

TEST_F(V3CoreAdaptersTest, StringHelperReadsAnyString)
{
    // The old value shows that a failed TryGetString clears its output instead of leaving it.
    UnicodeString text = u"old";
    EXPECT_FALSE(TORVOStringHelper::TryGetString(nullptr, text));
    EXPECT_EQ(text, u"");
    // A live object that is no string fails in the same way as null.
    TComPtr<IORVOObjectList> list(static_cast<IORVOObjectList*>(New<TORVOObjectListAdapter>()));
    EXPECT_FALSE(TORVOStringHelper::TryGetString(list.Get(), text));
    EXPECT_TRUE(TORVOStringHelper::TryGetString(Text(u"abc").Get(), text));
    EXPECT_EQ(text, u"abc");
    EXPECT_EQ(TORVOStringHelper::ToString(nullptr), u"");
}

// A property list whose values are strings by id.
class TTextSlots : public TORVOPropertyListSlots {
    DECLARE_CLASS(TTextSlots, TORVOPropertyListSlots)
public:
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override
    {
        // Id 7 has a value; any other id yields null, which GetValueAsString reports as an empty
        // pointer.
        return AID == 7 ? TComPtr<IUnknown>(static_cast<IORVOString*>(New<TORVOStringAdapter>(u"seven"))) : nullptr;
    }
};
IMPLEMENT_CLASS(TTextSlots)

TEST_F(V3CoreAdaptersTest, ValueAsStringThroughABridgedList)
{
    // The temporary pointer releases the slots at the end of this statement, so the bridged list
    // must hold its own reference for the lookups below.
    TComPtr<IUnknown> list = CoreCustomPropertyListAdapter(TComPtr<IORVOPropertyListSlots>(New<TTextSlots>()).Get());
    TComPtr<IORVOString> seven = GetValueAsString(list.Get(), 7);
    ASSERT_TRUE(seven);
    EXPECT_EQ(TextOf(seven.Get()), u"seven");
    EXPECT_FALSE(GetValueAsString(list.Get(), 8)) << "no object";
    EXPECT_FALSE(GetValueAsString(nullptr, 7));
}

} // namespace
} // namespace v3
