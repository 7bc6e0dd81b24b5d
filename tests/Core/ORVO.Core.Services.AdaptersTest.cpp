/*
 * Checks the adapters that carry strings, property lists, object lists, error details and streams
 * across the plug-in interfaces. Most tests drive an adapter through its interface and compare
 * both the HRESULT and the out values, which are often preset to odd values to show whether a
 * failing call clears them. References returned through raw pointers are taken over by Take, so
 * they are released exactly once. The stream tests share a fixture that makes a file of 100 bytes
 * for each test and removes it afterwards.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "tests/support/TestErrors.h"

namespace {

// Takes over a reference the callee has already counted. Attach adds none, where building the
// pointer from raw would add one and leak the object.
template <Interface I>
TComPtr<I> Take(I* raw)
{
    TComPtr<I> p;
    p.Attach(raw);
    return p;
}

UnicodeString Text(IORVOString* s) { return IORVOStringToString(s); }

TEST(TORVOInterfaceIDTest, IdentifierSpellsTheNameBehindTheProductWord)
{
    const UnicodeString text = GUIDToString(IORVOPropertyList::IID);
    std::string spelled;
    // The text is hexadecimal pairs inside braces, so the walk starts at 1 and stops before the
    // last character. The groups have 8, 4, 4, 4 and 12 digits, all even, so a pair never
    // straddles a dash. The pair 4F, for example, gives the letter O, and zero bytes are skipped
    // as padding.
    for (size_t i = 1; i < text.size() - 1; i += 2) {
        if (text[i] == u'-')
            ++i;
        const int byte = std::stoi(StringToUtf8(text.substr(i, 2)), nullptr, 16);
        if (byte)
            spelled += char(byte);
    }
    EXPECT_EQ(spelled, "ORVOPropList");
}

// --- Reference counting and the property-list frame ------------------------------

class TSelfReferencing : public TInterfacedObjectEx {
public:
    explicit TSelfReferencing(bool& freed) : FFreed(freed)
    {
        // The temporary pointer adds a reference and releases it before construction ends. Without
        // a count held during construction, that release would reach zero and destroy a half-built
        // object.
        TComPtr<IUnknown> self(static_cast<IUnknown*>(this)); // dropped at once
    }
    ~TSelfReferencing() override { FFreed = true; }

private:
    // Refers to a flag outside the object, so the destructor's mark can still be read once the
    // object is gone.
    bool& FFreed;
};

TEST(TInterfacedObjectExTest, ReferencesInsideTheConstructorDoNotFreeTheObject)
{
    bool freed = false;
    TComPtr<IUnknown> ref(static_cast<IUnknown*>(New<TSelfReferencing>(freed)));
    EXPECT_FALSE(freed);
    ref.Reset();
    EXPECT_TRUE(freed);
}

// Values kept as variants; id 9 raises; a refusing list answers E_ACCESSDENIED.
class TVariantList : public TORVOPropertyList {
public:
    std::map<Integer, Variant> Values;
    bool Refuse = false;

protected:
    // Gate in front of the value access: false stops the call, and AResult is then what the caller
    // gets. On success it sets S_OK, which the getter below leaves alone when it finds a value.
    bool CheckCall(HRESULT& AResult) override
    {
        AResult = Refuse ? E_ACCESSDENIED : S_OK;
        return !Refuse;
    }
    // Has three outcomes: id 9 throws, an unknown id answers E_NOTIMPL, and a known id fills
    // AValue.
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override
    {
        if (AID == 9)
            throw Exception(u"broken");
        auto it = Values.find(AID);
        if (it == Values.end())
            AResult = E_NOTIMPL;
        else
            AValue = it->second;
    }
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT&) override { Values[AID] = AValue; }
};

TEST(TORVOPropertyListTest, BaseServesOnlyTheCustomObject)
{
    TComPtr<IORVOPropertyList2> list(New<TORVOPropertyList>());
    // Starts at 7 so that the 0 below proves the failed read wrote to it.
    Integer i = 7;
    void* obj = nullptr;
    EXPECT_EQ(list->GetValueAsInt32(1, &i), E_NOTIMPL);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(list->SetValueAsFloat(1, 1.5), E_NOTIMPL);
    EXPECT_EQ(list->Reset(), E_NOTIMPL);
    EXPECT_EQ(list->GetValueAsInt32(1, nullptr), E_POINTER);
    // Id 0 is the custom object's slot. While it is empty the answer is E_INVALIDARG; once filled,
    // asking for an interface the object lacks gives E_NOINTERFACE.
    EXPECT_EQ(list->GetValueAsObject(0, IUnknown::IID, &obj), E_INVALIDARG);

    TComPtr<IORVOPropertyList> other(New<TORVOPropertyList>());
    EXPECT_EQ(list->SetValueAsObject(1, other.Get()), E_NOTIMPL); // not a string
    EXPECT_EQ(list->SetValueAsObject(0, other.Get()), S_OK);
    ASSERT_EQ(list->GetValueAsObject(0, IORVOPropertyList::IID, &obj), S_OK);
    EXPECT_EQ(Take(static_cast<IORVOPropertyList*>(obj)).Get(), other.Get());
    EXPECT_EQ(list->GetValueAsObject(0, IORVOString::IID, &obj), E_NOINTERFACE);
}

TEST(TORVOPropertyListTest, TypedAccessGoesThroughVariants)
{
    // The raw pointer reaches the map directly and owns nothing; it is valid as long as list holds
    // the object.
    auto* impl = New<TVariantList>();
    TComPtr<IORVOPropertyList2> list(impl);
    // One stored text serves both typed reads below, as the conversion happens on reading and not
    // on storing.
    impl->Values[1] = u"42";
    Integer i = 0;
    Int64 i64 = 0;
    Double d = 0;
    EXPECT_EQ(list->GetValueAsInt32(1, &i), S_OK);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(list->GetValueAsFloat(1, &d), S_OK);
    EXPECT_EQ(d, 42.0);

    // 1 << 40 is 1099511627776 and does not fit 32 bits, so a detour through a 32-bit value would
    // show up in both the stored type and the value read.
    EXPECT_EQ(list->SetValueAsInt64(2, Int64(1) << 40), S_OK);
    EXPECT_EQ(VarType(impl->Values[2]), varInt64);
    EXPECT_EQ(list->GetValueAsInt64(2, &i64), S_OK);
    EXPECT_EQ(i64, Int64(1) << 40);

    // A string object is stored as its text, not as a reference to the object. The reverse holds
    // too: the number under id 2 is handed out as a new string object.
    EXPECT_EQ(list->SetValueAsObject(3, ORVOString(u"text").Get()), S_OK);
    EXPECT_EQ(VarType(impl->Values[3]), varUString);
    void* obj = nullptr;
    ASSERT_EQ(list->GetValueAsObject(2, IORVOString::IID, &obj), S_OK);
    EXPECT_EQ(Text(Take(static_cast<IORVOString*>(obj)).Get()), u"1099511627776");

    impl->Values[4] = u"abc"; // no number
    // A failed conversion and an exception from the getter end in the same code; neither may cross
    // the interface as an exception. A missing value keeps the getter's E_NOTIMPL, but asked for
    // as an object it becomes E_INVALIDARG.
    EXPECT_EQ(list->GetValueAsInt32(4, &i), E_UNEXPECTED);
    EXPECT_EQ(list->GetValueAsInt32(9, &i), E_UNEXPECTED);
    EXPECT_EQ(list->GetValueAsInt32(5, &i), E_NOTIMPL);
    EXPECT_EQ(list->GetValueAsObject(5, IORVOString::IID, &obj), E_INVALIDARG);
}

TEST(TORVOPropertyListTest, RefusedCallsClearTheVariant)
{
    auto* impl = New<TVariantList>();
    TComPtr<IORVOPropertyList2> list(impl);
    impl->Values[1] = 5;
    impl->Refuse = true;
    Variant v = 3;
    EXPECT_EQ(list->GetValueAsVariant(1, &v), E_ACCESSDENIED);
    EXPECT_TRUE(VarIsEmpty(v));
    // The refused write must not reach the map: the read after Refuse is lifted still finds 5, not
    // 6.
    EXPECT_EQ(list->SetValueAsInt32(1, 6), E_ACCESSDENIED);
    impl->Refuse = false;
    EXPECT_EQ(list->GetValueAsVariant(1, &v), S_OK);
    EXPECT_EQ(v.AsInteger(), 5);
}

// --- Strings ---------------------------------------------------------------------

TComPtr<IORVOString> Str(const UnicodeString& text) { return ORVOString(text); }

TEST(TORVOStringAdapterTest, SetDataTakesCountsAndZeroTerminatedBuffers)
{
    auto s = Str(u"old");
    const char16_t buffer[] = u"abc\0def";
    // A count of -1 means up to the first zero, so the text is the 3 characters of abc. A count of
    // 7 takes the inner zero along as an ordinary character.
    EXPECT_EQ(s->SetData(buffer, -1), S_OK);
    EXPECT_EQ(Text(s.Get()), u"abc");
    EXPECT_EQ(s->SetData(buffer, 7), S_OK);
    EXPECT_EQ(s->GetLength(), 7);
    EXPECT_EQ(s->SetData(buffer, 0), S_OK);
    EXPECT_EQ(s->GetLength(), 0);
    EXPECT_EQ(s->SetData(nullptr, 5), S_OK);
    EXPECT_EQ(s->GetLength(), 0);
    EXPECT_EQ(s->GetData()[0], u'\0'); // never nil
}

TEST(TORVOStringAdapterTest, ABufferThatCannotBeReadForItsCountGivesNothing)
{
    // Two characters at the end of a page, an unmapped page after them.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Any read in the second page would fault once its access is removed, so an overrun by even
    // one character cannot go unnoticed.
    auto* pages = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    // Steps back two 16-bit characters, 4 bytes, so the text ends exactly where the readable page
    // ends.
    auto* chars = reinterpret_cast<char16_t*>(pages + page) - 2;
    chars[0] = u'a';
    chars[1] = u'b';

    auto s = Str(u"old");
    EXPECT_EQ(s->SetData(chars, 2), S_OK);
    EXPECT_EQ(Text(s.Get()), u"ab");
    // The third character lies in the closed page. The result is an empty text, neither the
    // readable part ab nor the old value.
    EXPECT_EQ(s->SetData(chars, 3), S_OK);
    EXPECT_EQ(Text(s.Get()), u"");
    s->SetData(u"x", 1);
    // Appending differs from SetData here: a buffer that cannot be read leaves the present text
    // alone and still answers S_OK.
    EXPECT_EQ(s->AppendChars(chars, 0x7FFFFFFF), S_OK);
    EXPECT_EQ(Text(s.Get()), u"x") << "a forged count appends nothing";
    // The constructor follows the same rule as SetData, with 40000 characters asked for where two
    // can be read.
    TComPtr<IORVOString> made(static_cast<IORVOString*>(New<TORVOStringAdapter>(chars, 40000)));
    EXPECT_EQ(Text(made.Get()), u"");
    munmap(pages, 2 * page);
}

TEST(TORVOStringAdapterTest, IndexesAreChecked)
{
    auto s = Str(u"abc");
    char16_t c = 0;
    EXPECT_EQ(s->GetChar(2, &c), S_OK);
    EXPECT_EQ(c, u'c');
    // Valid indexes for abc are 0 to 2; the length itself is already outside, for reading as well
    // as for writing.
    EXPECT_EQ(s->GetChar(3, &c), E_INVALIDARG);
    EXPECT_EQ(s->GetChar(-1, &c), E_INVALIDARG);
    EXPECT_EQ(s->GetChar(0, nullptr), E_POINTER);
    EXPECT_EQ(s->SetChar(3, u'x'), E_INVALIDARG);
    EXPECT_EQ(s->Delete(-1, 1), E_INVALIDARG);
    EXPECT_EQ(s->InsertChars(-1, u"x", 1), E_INVALIDARG);
    IORVOString* sub = nullptr;
    EXPECT_EQ(s->GetSubString(0, -1, &sub), E_INVALIDARG);
    EXPECT_EQ(sub, nullptr);
    EXPECT_EQ(Text(s.Get()), u"abc");
}

TEST(TORVOStringAdapterTest, EditingClampsToTheText)
{
    auto s = Str(u"hello");
    // Too large an index is moved to the end, giving hello!, whereas a negative one is an error.
    EXPECT_EQ(s->InsertString(1000, Str(u"!").Get()), S_OK);
    EXPECT_EQ(s->InsertChars(0, u">>", 2), S_OK);
    EXPECT_EQ(Text(s.Get()), u">>hello!");
    // The text has 8 characters, so 3 are left from index 5 and just these go: >>hello! becomes
    // >>hel.
    EXPECT_EQ(s->Delete(5, 100), S_OK);
    EXPECT_EQ(Text(s.Get()), u">>hel");
    EXPECT_EQ(s->AppendString(nullptr), S_OK);
    EXPECT_EQ(s->AppendChars(u"lo", -1), S_OK);
    EXPECT_EQ(Text(s.Get()), u">>hello");

    IORVOString* raw = nullptr;
    // The count is cut to what is there: from index 2 of 7 characters, 5 remain.
    ASSERT_EQ(s->GetSubString(2, 100, &raw), S_OK);
    auto sub = Take(raw);
    EXPECT_EQ(Text(sub.Get()), u"hello");
    ASSERT_EQ(s->Clone(&raw), S_OK);
    auto clone = Take(raw);
    // Editing the clone must not show in the source, so the two may not share a changeable buffer.
    clone->SetChar(0, u'<');
    EXPECT_EQ(Text(s.Get()), u">>hello");
}

TEST(TORVOStringAdapterTest, ChangeCaseByMode)
{
    struct {
        Integer Mode;
        const char16_t* Expected;
    } cases[] = {{1, u"hello big world"}, {2, u"HELLO BIG WORLD"}, {3, u"Hello Big World"}, {4, u"Hello big world"}};
    for (auto& c : cases) {
        // Each mode starts from a fresh mixed-case text, so one mode's result cannot hide a fault
        // in the next. Mode 3 capitalises every word, mode 4 just the first.
        auto s = Str(u"hELLO big World");
        EXPECT_EQ(s->ChangeCase(c.Mode), S_OK);
        EXPECT_EQ(Text(s.Get()), c.Expected) << c.Mode;
    }
    auto s = Str(u"Same");
    EXPECT_EQ(s->ChangeCase(5), E_INVALIDARG);
    EXPECT_EQ(Text(s.Get()), u"Same");
}

TEST(TORVOStringAdapterTest, FindAndReplaceHonourFlags)
{
    // The matches sit at 0, at 4 inside category, and at 13 with a capital. A search from 1 finds
    // 4; whole words rule that out, and 13 counts only when case is ignored too.
    auto s = Str(u"cat category Cat");
    struct {
        const char16_t* Pattern;
        Integer Flags, Start, Expected;
    } cases[] = {
        {u"dog", 0, 0, -1},
        {u"cat", 0, 0, 0},
        {u"cat", 0, 1, 4},
        {u"cat", ORVOStringFindWholeWords, 1, -1},
        {u"cat", ORVOStringFindWholeWords | ORVOStringFindIgnoreCase, 1, 13},
        {u"", 0, 0, -1},
        {u"cat", 0, 100, -1},
    };
    for (auto& c : cases) {
        // Preset to 7 because a search without a match still answers S_OK; the -1 has to be
        // written by the call.
        Integer index = 7;
        EXPECT_EQ(s->FindChars(c.Pattern, -1, &index, c.Flags, c.Start), S_OK);
        EXPECT_EQ(index, c.Expected) << StringToUtf8(c.Pattern) << " " << c.Flags << " " << c.Start;
    }
    // Replaces the words at 0 and 13 and passes over category. The new text goes in as given, so
    // Cat becomes dog, not Dog.
    EXPECT_EQ(s->ReplaceString(Str(u"cat").Get(), Str(u"dog").Get(),
                               ORVOStringFindWholeWords | ORVOStringFindIgnoreCase),
              S_OK);
    EXPECT_EQ(Text(s.Get()), u"dog category dog");
}

TEST(TORVOStringAdapterTest, CompareAndHash)
{
    auto a = Str(u"Apple"), b = Str(u"Apple");
    Integer r = 5;
    EXPECT_EQ(a->CompareString(Str(u"apple").Get(), &r, true), S_OK);
    EXPECT_EQ(r, 0);
    // Apple sorts before Banana, giving -1; against its own beginning Ap the longer text is the
    // greater, giving 1.
    a->CompareChars(u"Banana", 6, &r, false);
    EXPECT_EQ(r, -1);
    a->CompareChars(u"Ap", 2, &r, false);
    EXPECT_EQ(r, 1);

    const Integer hash = a->GetHashCode();
    EXPECT_EQ(hash, b->GetHashCode());
    a->SetChar(0, u'a');
    // An edit must change the hash and undoing the edit must bring it back, so the hash depends on
    // the characters alone and not on the object or its past.
    EXPECT_NE(a->GetHashCode(), hash);
    a->SetChar(0, u'A');
    EXPECT_EQ(a->GetHashCode(), hash);
}

TEST(TORVOStringAdapterTest, OneStringSharedByThreads)
{
    auto s = Str(u"");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // The threads append without a lock of their own. A lost update would leave fewer than
            // 4 x 500 x 2 = 4000 characters.
            for (int i = 0; i < 500; ++i)
                s->AppendChars(u"ab", 2);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(s->GetLength(), 4 * 500 * 2);
}

TEST(TORVOStringConversionTest, ExtractsOnlyStrings)
{
    UnicodeString text = u"x";
    HRESULT result = S_OK;
    EXPECT_EQ(IORVOStringToString(nullptr), u"");
    // Nil counts as an empty string and succeeds, clearing the old text; an object that is no
    // string fails.
    EXPECT_TRUE(ExtractString(nullptr, text));
    EXPECT_EQ(text, u"");
    EXPECT_TRUE(ExtractStringEx(Str(u"value").Get(), text, result));
    EXPECT_EQ(text, u"value");
    EXPECT_EQ(result, S_OK);
    TComPtr<IORVOPropertyList> notText(New<TORVOPropertyList>());
    EXPECT_FALSE(ExtractStringEx(notText.Get(), text, result));
    EXPECT_EQ(result, E_INVALIDARG);
    IORVOStringToStringDef(notText.Get(), u"default", result, text);
    EXPECT_EQ(text, u"default");
}

// --- Object lists and error information ------------------------------------------

TEST(TORVOObjectListAdapterTest, IndexRules)
{
    // The 4 does not create items: after two additions the count is 2.
    TComPtr<IORVOObjectList> list(New<TORVOObjectListAdapter>(4));
    auto a = Str(u"a"), b = Str(u"b");
    // Nil is a real item and takes index 0. Reading it gives E_NOINTERFACE, the same answer as for
    // an object without the interface asked for.
    EXPECT_EQ(list->Add(nullptr), S_OK);
    EXPECT_EQ(list->Insert(1, a.Get()), S_OK); // at the count: appends
    // Insert accepts indexes up to the count, 2 here, while SetObject and Delete stop at the last
    // item, 1.
    EXPECT_EQ(list->Insert(3, b.Get()), E_INVALIDARG);
    EXPECT_EQ(list->SetObject(2, b.Get()), E_INVALIDARG);
    EXPECT_EQ(list->Delete(2), E_INVALIDARG);
    EXPECT_EQ(list->GetCount(), 2);

    void* obj = nullptr;
    EXPECT_EQ(list->GetObject(0, IORVOString::IID, &obj), E_NOINTERFACE); // added as nil
    ASSERT_EQ(list->GetObject(1, IORVOString::IID, &obj), S_OK);
    EXPECT_EQ(Text(Take(static_cast<IORVOString*>(obj)).Get()), u"a");
    EXPECT_EQ(list->GetObject(1, IORVOObjectList::IID, &obj), E_NOINTERFACE);
    EXPECT_EQ(list->GetObject(-1, IORVOString::IID, &obj), E_INVALIDARG);

    EXPECT_EQ(list->SetObject(0, b.Get()), S_OK);
    // Removes a, leaving b at index 0, where it replaced the nil.
    EXPECT_EQ(list->Delete(1), S_OK);
    ASSERT_EQ(list->GetObject(0, IORVOString::IID, &obj), S_OK);
    EXPECT_EQ(Take(static_cast<IORVOString*>(obj)).Get(), b.Get());
    EXPECT_EQ(list->Clear(), S_OK);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST(TORVOErrorInfoAdapterTest, EmptyUntilACodeIsSet)
{
    TComPtr<IORVOErrorInfo> info(New<TORVOErrorInfoAdapter>());
    HRESULT code = 1;
    IORVOString* message = reinterpret_cast<IORVOString*>(1);
    IORVOString* details = reinterpret_cast<IORVOString*>(1);
    // On failure both objects are cleared so that nobody releases a stray pointer, but the code
    // keeps its old value.
    EXPECT_EQ(info->GetInfo(&code, &message, &details), E_FAIL);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(details, nullptr);
    EXPECT_EQ(code, 1);
    IORVOString* report = nullptr;
    EXPECT_EQ(info->GetInfoFormatted(&report), E_FAIL);

    info->SetInfo(E_FAIL, Str(u"Broken").Get(), nullptr);
    ASSERT_EQ(info->GetInfo(&code, &message, &details), S_OK);
    EXPECT_EQ(code, E_FAIL);
    EXPECT_EQ(Text(Take(message).Get()), u"Broken");
    EXPECT_EQ(Text(Take(details).Get()), u"");
    ASSERT_EQ(info->GetInfoFormatted(&report), S_OK);
    // The code appears as a signed decimal and in hexadecimal, both for 80004005. Nil details come
    // back as an empty string object and add no line to the report.
    EXPECT_EQ(Text(Take(report).Get()), u"Code: -2147467259 (80004005)\r\nMessage: Broken\r\n");
}

// --- Streams ---------------------------------------------------------------------

class TORVOStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep files apart when tests run side by side.
        FFile = std::filesystem::temp_directory_path() /
                ("orvo-stream-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // The temporary stream closes at the end of the statement, so all 100 bytes are in the
        // file before a test opens it.
        std::ofstream(FFile, std::ios::binary) << std::string(100, 'x');
        Name = Utf8ToString(FFile.string());
    }
    void TearDown() override { std::filesystem::remove(FFile); }

    std::filesystem::path FFile;
    UnicodeString Name;
};

TEST_F(TORVOStreamTest, SeekSucceedsOnlyAtTheOffset)
{
    TComPtr<IORVOStream> s(New<TORVOFileStreamAdapter>(Name, fmOpenRead | fmShareDenyNone));
    EXPECT_EQ(s->GetSize(), 100);
    struct {
        Int64 Offset;
        Integer Mode;
        HRESULT Result;
        Int64 Position;
    } cases[] = {{10, 0, S_OK, 10}, {0, 1, E_FAIL, 10}, {5, 1, E_FAIL, 15}, {-10, 2, E_FAIL, 90}, {0, 3, E_INVALIDARG, 90}};
    for (auto& c : cases) {
        EXPECT_EQ(s->Seek(c.Offset, c.Mode), c.Result) << c.Offset << " " << c.Mode;
        EXPECT_EQ(s->GetPosition(), c.Position);
    }
}

TEST_F(TORVOStreamTest, ReadsStopAtTheEnd)
{
    TComPtr<IORVOStream> s(New<TORVOFileStreamAdapter>(Name, fmOpenRead));
    char buffer[64];
    EXPECT_EQ(s->Read(buffer, 0), 0);
    EXPECT_EQ(s->Read(nullptr, 4), -1);
    EXPECT_EQ(s->Seek(90, 0), S_OK);
    // From 90 of 100 bytes, 10 are left; a short read is no error, and the next one gives 0.
    EXPECT_EQ(s->Read(buffer, 64), 10);
    EXPECT_EQ(s->Read(buffer, 64), 0);
}

TEST_F(TORVOStreamTest, ReadOnlyFilesRefuseWrites)
{
    {
        // The inner block releases the stream before the size on disk is checked.
        TComPtr<IORVOStream> s(New<TORVOFileStreamAdapter>(Name, fmOpenRead | fmShareDenyNone));
        Integer written = 5;
        EXPECT_EQ(s->Write("abc", 3, &written), E_NOTIMPL);
        EXPECT_EQ(written, 0);
        EXPECT_EQ(s->SetSize(0), E_NOTIMPL);
        // The wrapper has no HRESULT to return, so a refused resize becomes EAbort and a refused
        // write becomes a count of 0.
        TORVOStreamWrapper wrapper(s.Get());
        EXPECT_THROW(wrapper.SetSize(0), EAbort);
        EXPECT_EQ(wrapper.Write("abc", 3), 0);
    }
    EXPECT_EQ(std::filesystem::file_size(FFile), 100u);
}

TEST_F(TORVOStreamTest, FileNamesAndClipRanges)
{
    TComPtr<IORVOFileStream> whole(New<TORVOFileStreamAdapter>(Str(Name).Get(), fmOpenRead));
    Int64 offset = 1, size = 1;
    // Without a clip there is no range to report, so E_FAIL means the whole file, not a broken
    // stream.
    EXPECT_EQ(whole->GetClipRange(&offset, &size), E_FAIL);
    IORVOString* name = nullptr;
    ASSERT_EQ(whole->GetFileName(&name), S_OK);
    EXPECT_EQ(Text(Take(name).Get()), Name);

    TComPtr<IORVOFileStream> unclipped(New<TORVOFileStreamAdapterEx>(Name, fmOpenRead));
    EXPECT_EQ(unclipped->GetClipRange(&offset, &size), E_FAIL);
    TComPtr<IORVOFileStream> clipped(New<TORVOFileStreamAdapterEx>(New<TNUXClippedFileStream>(Name, 20, 30), true));
    ASSERT_EQ(clipped->GetClipRange(&offset, &size), S_OK);
    EXPECT_EQ(offset, 20);
    EXPECT_EQ(size, 30);
    EXPECT_EQ(clipped->GetSize(), 30);
}

TEST_F(TORVOStreamTest, AdaptersCheckTheStreamClass)
{
    auto* file = New<TFileStream>(Name, fmOpenRead);
    EXPECT_EQ(ErrorOf<EStreamError>([&] { New<TORVOMemoryStreamAdapter>(file, soOwned); }), u"Unsupported stream class");
    // Even with soOwned, a constructor that throws must not free the stream, or this call would
    // touch freed memory. The next adapter accepts the class and takes the same stream over.
    EXPECT_EQ(file->GetSize(), 100); // left to the caller
    TComPtr<IORVOStream> any(New<TORVOStreamAdapter>(file, soOwned));
    EXPECT_EQ(any->GetSize(), 100);
}

TEST(TORVOStreamWrapperTest, NativeAccessToAnInterfaceStream)
{
    auto* adapter = New<TORVOMemoryStreamAdapter>();
    TComPtr<IORVOMemoryStream> memory(adapter);
    TORVOStreamWrapper wrapper(memory.Get());
    EXPECT_EQ(wrapper.Write("hello world", 11), 11);
    EXPECT_EQ(wrapper.Seek(0, soCurrent), 11);
    // Unlike the interface's Seek, the wrapper returns the position reached: 11 - 5 = 6.
    EXPECT_EQ(wrapper.Seek(-5, soEnd), 6);
    EXPECT_EQ(wrapper.Seek(0, soCurrent), 6);
    // Zero filled and longer than the 5 bytes read, so the text ends properly when made into a
    // string.
    char buffer[8] = {};
    EXPECT_EQ(wrapper.Read(buffer, 8), 5);
    EXPECT_EQ(std::string(buffer), "world");
    // GetData points at the start of the data wherever the position is.
    EXPECT_EQ(std::string(static_cast<const char*>(memory->GetData()), 5), "hello");
    wrapper.SetSize(3);
    EXPECT_EQ(memory->GetSize(), 3);
}

} // namespace
