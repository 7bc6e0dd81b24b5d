/*
 * Checks the macro templates that turn a track record into text, and the ordering of records by
 * such a template. The fixture holds one formatter and one demo record; Eval runs a template over
 * that record, while other tests build small records with FormatterTrack. Settings and the
 * compiled template are state of the formatter, so a test sets them before the calls that depend
 * on them: SetSettings before Evaluate, Compile before Compare, SortKey and SortKeyReversed.
 */
#include "Media/KUB.FileInfo.Formatter.h"

#include <gtest/gtest.h>

#include <memory>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The deleter is a function pointer with no default, so each owner has to be given &Free when it
// is built.
template <class T>
using TFormatterOwned = std::unique_ptr<T, void (*)(TObject*)>;

struct FileInfoFormatterTest : testing::Test {
    TFormatterOwned<TKUBFileInfoFormatter> F{New<TKUBFileInfoFormatter>(), &Free};
    TFormatterOwned<TKUBFileInfoPreview> Demo{New<TKUBFileInfoPreview>(), &Free};

    UnicodeString Eval(const UnicodeString& S, Integer AFileNumber = 1) { return F->Evaluate(S, Demo.get(), AFileNumber, {}); }
};

TFormatterOwned<TKUBFileInfo> FormatterTrack(const char16_t* AFileName, const char16_t* ATitle, const char16_t* AYear)
{
    TFormatterOwned<TKUBFileInfo> info(New<TKUBFileInfo>(), &Free);
    info->SetFileName(AFileName);
    info->SetTitle(ATitle);
    info->SetDate(AYear);
    return info;
}

// A formatter whose folder lookup fails, as a file system's may.
class TFailingFolderFormatter : public TKUBFileInfoFormatter {
protected:
    UnicodeString GetFileDir() override { throw Exception(u"no folder"); }
};

} // namespace

TEST(FileInfoFormatterFailureTest, AFailingMacroGivesTheEmptyTextAndLetsTheRecordGo)
{
    TFormatterOwned<TFailingFolderFormatter> f(New<TFailingFolderFormatter>(), &Free);
    auto info = FormatterTrack(u"/music/Album/01.mp3", u"Song", u"");
    // The title is resolved before the folder lookup throws, yet no partial "Song in " comes back:
    // the whole result is empty.
    EXPECT_EQ(f->Evaluate(u"%Title in %FileDir", info.get(), 1, {}), u"");
    // The formatter's own FileName reads from the record being evaluated, so an empty text shows
    // that the record was dropped even though the evaluation failed. Otherwise it could outlive
    // the record here.
    EXPECT_EQ(f->FileName(), u"");
    EXPECT_EQ(f->Evaluate(u"%Title", info.get(), 1, {}), u"Song");
    EXPECT_EQ(f->FileName(), u"");
}

TEST_F(FileInfoFormatterTest, DemoRecordGivesTheListedTexts)
{
    // The rows share one formatter with its initial settings. The demo size of 10244096 bytes over
    // 1048576 gives 9.77 MB, and 320000 ms gives 5:20. A prefix moves or goes only as a whole
    // word, so a-ha stays as it is. Random(1) can only give 0. A macro with arguments it doesn't
    // take yields nothing, but a template made of it alone comes back as written.
    struct {
        const char16_t* Template;
        const char16_t* Expected;
    } cases[] = {
        {u"%Artist - %Title", u"Artist - Title"},
        {u"%Bitrate", u"256 kbps"},
        {u"%SampleRate", u"44 kHz"},
        {u"%Channels", u"Stereo"},
        {u"%Duration", u"5:20"},
        {u"%TrackNumber/%TrackTotal", u"10/21"},
        {u"%DiskNumber", u"01"},
        {u"%Index", u"01"},
        {u"%FileName", u"DemoTrack"},
        {u"%FileFormat", u"MP3"},
        {u"%BitDepth", u"16 bit"},
        {u"%T|%t|%in|%R|%Y|%G", u"Title|Title|01|Artist|2007|Genre"},
        {u"%BPM %Comment", u"90 Very very long comment"},
        {u"%FileSize", u"9.77 MB"},
        {u"%IF(%Artist,%Artist - %Title,%Title)", u"Artist - Title"},
        {u"%FileFormat :: %SampleRate, %BitRate, %FileSize", u"MP3 :: 44 kHz, 256 kbps, 9.77 MB"},
        {u"%PrefixToTail(A Tribe)", u"Tribe, A"},
        {u"%PrefixToTail(The quiet ones)", u"quiet ones, The"},
        {u"%PrefixToTail(a-ha)", u"a-ha"},
        {u"%PrefixTrim(the Band)", u"Band"},
        {u"%Random(1)%Random(0)", u"00"},
        {u"%Title(x)", u"%Title(x)"},
        {u"Track %Title(x)", u"Track "},
        {u"%FileCreatedDate", u""},
        {u"%!%Title", u"Title"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.Template), c.Expected) << StringToUtf8(c.Template);
    // File number 0 means no number and gives no text, while 1 is padded to 01 and 12 needs no
    // padding.
    EXPECT_EQ(Eval(u"%Index", 0), u"");
    EXPECT_EQ(Eval(u"%Index", 12), u"12");
    EXPECT_EQ(Eval(u"%FileDir"), WideExtractFileDir(Demo->FileName()));
}

TEST_F(FileInfoFormatterTest, RawValuesWithoutFormatting)
{
    // An empty set turns formatting off, so channels, milliseconds and bytes come out as plain
    // numbers.
    F->SetSettings({});
    EXPECT_EQ(Eval(u"%Channels %Duration %FileSize"), u"2 320000 10244096");
    EXPECT_EQ(F->Evaluate(u"%FileFormat", Demo.get(), 1, u"given"), u"given");
}

TEST_F(FileInfoFormatterTest, FolderMacros)
{
    // With short paths a disc folder such as CD1 or "disc 2" brings the folder above it along,
    // while cd2 in lower case stands alone. At the root there is no folder name to take, so the
    // slash itself is given.
    struct {
        const char16_t* FileName;
        bool ShortPaths;
        const char16_t* Dir;
        const char16_t* ParentDir;
    } cases[] = {
        {u"/music/Album/01.mp3", false, u"/music/Album", u"Album"},
        {u"/music/Album/01.mp3", true, u"Album", u"Album"},
        {u"/music/Album/CD1/01.mp3", true, u"Album/CD1", u"CD1"},
        {u"/music/Album/disc 2/01.mp3", true, u"Album/disc 2", u"disc 2"},
        {u"/music/Album/cd2/01.mp3", true, u"cd2", u"cd2"},
        {u"/01.mp3", false, u"/", u"/"},
        {u"/01.mp3", true, u"/", u"/"},
    };
    for (const auto& c : cases) {
        auto info = FormatterTrack(c.FileName, u"t", u"");
        F->SetSettings(c.ShortPaths ? TKUBFileInfoFormatterSettings{fsShortPaths} : TKUBFileInfoFormatterSettings{});
        EXPECT_EQ(F->Evaluate(u"%FileDir|%FileParentDir", info.get(), 1, {}),
                  UnicodeString(c.Dir) + u"|" + c.ParentDir)
            << StringToUtf8(c.FileName) << " " << c.ShortPaths;
    }
    // An address has no folder or extension to cut away: the file name is the whole text and the
    // format is empty.
    auto stream = FormatterTrack(u"http://radio.example/live", u"", u"");
    EXPECT_EQ(F->Evaluate(u"%FileName|%FileFormat", stream.get(), 1, {}), u"http://radio.example/live|");
}

TEST_F(FileInfoFormatterTest, CompareWalksTheMacroPartsAndSortKeysCompareAlike)
{
    auto a = FormatterTrack(u"/m/a.mp3", u"Alpha", u"2001");
    auto b = FormatterTrack(u"/m/b.mp3", u"Beta", u"2001");
    auto c = FormatterTrack(u"/m/c.mp3", u"Alpha", u"1999");
    // Rows give only the sign expected. In "%Title - %!%Year", a and c tie on Alpha, so the year
    // decides: 2001 against 1999 is greater, and the marker before %Year turns that into less.
    // Plain text between macros takes no part, so a template without macros calls all records
    // equal.
    struct {
        const char16_t* Template;
        TKUBCustomFileInfo* X;
        TKUBCustomFileInfo* Y;
        Integer NumberX, NumberY;
        int Sign;
    } cases[] = {
        {u"%Title", a.get(), b.get(), 1, 2, -1},
        {u"%!%Title", a.get(), b.get(), 1, 2, 1},
        {u"%Title - %!%Year", a.get(), c.get(), 1, 3, -1},
        {u"%Title - %!%Year", a.get(), b.get(), 1, 2, -1},
        {u"%Title%Year", a.get(), c.get(), 1, 3, 1},
        {u"no macros", a.get(), b.get(), 1, 2, 0},
        {u"", a.get(), b.get(), 1, 2, 0},
        {u"%Index", a.get(), b.get(), 9, 10, -1},
    };
    auto sign = [](Integer v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const auto& t : cases) {
        F->Compile(t.Template);
        EXPECT_EQ(sign(F->Compare(t.X, t.Y, t.NumberX, t.NumberY)), t.Sign) << StringToUtf8(t.Template);
        // The flags belong to the template compiled last, so they must be taken from the same
        // Compile as the keys they are used with.
        const std::vector<bool> reversed = F->SortKeyReversed();
        EXPECT_EQ(sign(TKUBFileInfoFormatter::CompareSortKeys(F->SortKey(t.X, t.NumberX), F->SortKey(t.Y, t.NumberY),
                                                               reversed)),
                  t.Sign)
            << StringToUtf8(t.Template);
    }
    F->Compile(u"%Title - %!%Year");
    // The key has one text per macro; the " - " and the marker add no entry, and the marker shows
    // up as true at the matching place in the flags.
    EXPECT_EQ(F->SortKey(c.get(), 3), (std::vector<UnicodeString>{u"Alpha", u"1999"}));
    EXPECT_EQ(F->SortKeyReversed(), (std::vector<bool>{false, true}));
}

TEST_F(FileInfoFormatterTest, LegendHidesTheReverseMarker)
{
    bool reverseListed = false, titleListed = false;
    F->EnumMacros([&](const UnicodeString& AText, TNUXExpressionEvalFunction*) {
        reverseListed |= AText == u"%!";
        titleListed |= AText == u"%Title";
    });
    EXPECT_FALSE(reverseListed);
    // Guards the check above, which an enumeration that listed nothing would also pass.
    EXPECT_TRUE(titleListed);
}
