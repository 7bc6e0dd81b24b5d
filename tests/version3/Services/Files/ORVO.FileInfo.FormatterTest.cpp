/*
 * Turns templates of percent macros into text and compares the result with what a given file
 * record should yield. The fixture starts the units the formatter needs and gives the file manager
 * a statistics double, so mark and rating macros answer from a map that the tests fill. Text is
 * produced through Preview, which works on a built-in demo record, or through Format, which takes
 * the caller's record and number. Further tests drive formatter objects and the service directly,
 * share the formatter between threads, and check trash removal, dialog texts and display names.
 */
#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "platform/os/Files.h"
#include "tests/platform/os/XdgTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/ORVO.FileInfo.Adapter.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"
#include "version3/Services/Tags/QEM.Core.h"
#include "version3/Services/Tags/QEM.FileFormats.MP3.h"

namespace v3 {
namespace {

// The statistics the preview would keep: a mark and a rating per name.
class TTestMarkStatistics : public TNUXInterfacedObject, public virtual IORVOFileStatisticsLibrary {
    DECLARE_CLASS(TTestMarkStatistics, TNUXInterfacedObject)
public:
    // A name without an entry returns false and leaves both outputs as the caller had them. A name
    // that is found always reports its mark as set by the user.
    bool FileGetMark(const UnicodeString& AFileName, Single& AMark, bool& AIsSetByUser) override
    {
        const auto found = Marks.find(AFileName);
        if (found == Marks.end())
            return false;
        AMark = found->second;
        AIsSetByUser = true;
        return true;
    }
    // The rating depends on the mark: a name gets the fixed rating only while Marks holds it, so
    // adding one entry switches on both the star and the rating macros.
    bool FileGetStats(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics) override
    {
        if (!Marks.contains(AFileName))
            return false;
        // The rating is a fraction that the formatter shows on a scale of five: 0.838 * 5 = 4.19,
        // the text expected for %rt below.
        AStatistics.Rating = 0.838;
        return true;
    }
    void FileSetMark(const UnicodeString& AFileName, Single AMark) override { Marks[AFileName] = AMark; }
    // Public so that a test can set a mark directly, without going through the file manager.
    // Lookup is by the exact name, so the key must equal the record's FileName.
    std::map<UnicodeString, Single> Marks;
};
IMPLEMENT_CLASS(TTestMarkStatistics, [](TClassBuilder<TTestMarkStatistics>& c) { c.Implements<IORVOFileStatisticsLibrary>(); })

// A formatter that completes a missing title, as a playlist's lines do.
class TTitledFormatter : public TORVOFileInfoFormatter {
    DECLARE_CLASS(TTitledFormatter, TORVOFileInfoFormatter)
public:
    // Only an empty title is replaced, by the record's file name in brackets: /music/a.mp3 without
    // a title gives [/music/a.mp3]. A title that is present passes through unchanged.
    UnicodeString GetTitle() override
    {
        UnicodeString title = TORVOFileInfoFormatter::GetTitle();
        return title.empty() ? u"[" + FileInfo()->FileName() + u"]" : title;
    }
};
IMPLEMENT_CLASS(TTitledFormatter)

class V3FileInfoFormatterTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXThreadingUnit, &NUXThreadingTasksUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit,
                    &ORVOCoreAdaptersUnit, &ORVOCoreAdaptersImagesUnit, &QEMCoreUnit, &QEMFileFormatsMP3Unit,
                    &ORVOTagLibraryServiceUnit, &ORVOFileManagerBridgeUnit, &ORVOFileManagerUnit,
                    &ORVOFileInfoFormatterUnit});
        // This has to follow StartUnits, because the file manager's instance exists only while its
        // unit runs.
        FileManagerInstance()->SetStatisticsLibrary(Statistics.Get());
    }
    // Runs before the fixture's members are destroyed, so the statistics object and the folder are
    // still there while the units shut down.
    void TearDown() override { StopUnits(); }

    // The number feeds %in alone in these tests. Its default of 0 makes that macro come out empty.
    static UnicodeString Format(const UnicodeString& ATemplate, TKUBCustomFileInfo* AInfo, Integer ANumber = 0)
    {
        UnicodeString text;
        FileInfoFormat(ATemplate, AInfo, ANumber, text);
        return text;
    }
    // Takes no record, since the values come from the demo record. ALineBreaks decides whether %nl
    // becomes a line break or vanishes.
    static UnicodeString Preview(const UnicodeString& ATemplate, bool ALineBreaks = false)
    {
        UnicodeString text;
        FileInfoFormatPreview(ATemplate, ALineBreaks, text);
        return text;
    }

    // Each test gets a new fixture object and with it an empty map, so marks set in one test do
    // not reach another.
    TComPtr<TTestMarkStatistics> Statistics{New<TTestMarkStatistics>()};
    TTestFolder Folder;
};

TEST_F(V3FileInfoFormatterTest, TheDemoRecordEvaluatesFieldForField)
{
    // %IF takes a condition, a text for a condition that is not empty and a text for an empty one.
    // The demo record has an artist, so the first case takes the middle part. The statistics map
    // is empty here, so the stars and the rating cannot come from the double.
    const struct {
        const char16_t* Template;
        const char16_t* Expected;
    } cases[] = {
        {u"%IF(%R,%R - %T,%T)", u"Artist - Title"},
        {u"%B", u"256 kbps"},
        {u"%H", u"44 kHz"},
        {u"%C", u"Stereo"},
        {u"%S", u"9.77 MB"},
        {u"%L", u"05:20"},
        {u"%A|%G|%Y|%Composer|%Publisher|%Lyrics", u"Album|Genre|2007|Composer|Publisher|Lyrics"},
        {u"%tn/%dn/%BPM", u"10/01/90"},
        {u"%in", u"01"},
        {u"%F.%E", u"DemoTrack.MP3"},
        {u"%AlbumGain%TrackGain", u""},
        {u"a%nl b", u"a b"},
        {u"%M %rt", u"**** 4.19"}, // 4.5 rounds half to even
        {u"%E :: %H, %B, %S", u"MP3 :: 44 kHz, 256 kbps, 9.77 MB"},
        {u"%Zz %T", u"%Zz %T"}, // an invalid template compiles as far as it is valid: here nothing
        {u"%T %Zz", u"Title "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Preview(c.Template), UnicodeString(c.Expected)) << StringToUtf8(c.Template);
    // The blank before b belongs to the template, so it stays in both modes: after the line break
    // here, and as the only separator in the table above.
    EXPECT_EQ(Preview(u"a%nl b", true), u"a\r\n b");
    // The demo record's creation and modification dates are expected to be the current day, so
    // this text is built at run time instead of standing in the table.
    const UnicodeString today = ::FormatDateTime(u"yyyy.MM.dd", Now());
    EXPECT_EQ(Preview(u"%dc"), today);
    EXPECT_EQ(Preview(u"%dm"), today);
}

TEST_F(V3FileInfoFormatterTest, NumbersNamesAndMarksOfRecords)
{
    TKUBFileInfo info;
    info.SetFileName(u"/music/Some Band/01 Song.flac");
    // Sizes are divided by 1024 and shown with two decimals: 1536 / 1024 gives 1.50 KB.
    info.SetFileSize(1536);
    info.StreamInfo.Duration = 400;
    // %in pads to two digits and never cuts: 7 becomes 07, 123 stays 123, and 0 means no number at
    // all. %D is the whole folder path, %pd only its last part, and %E the extension in capitals
    // without its dot.
    const struct {
        const char16_t* Template;
        Integer Number;
        const char16_t* Expected;
    } cases[] = {
        {u"%in", 0, u""},   {u"%in", 7, u"07"},          {u"%in", 123, u"123"},
        {u"%L", 0, u"00:01"}, // below a second counts as one
        {u"%S", 0, u"1.50 KB"}, {u"%D|%pd", 0, u"/music/Some Band|Some Band"},
        {u"%F|%E", 0, u"01 Song|FLAC"},
        {u"%M|%rt", 0, u"|-"}, // no statistics: no stars, no rating
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.Template, &info, c.Number), UnicodeString(c.Expected)) << StringToUtf8(c.Template);

    // Stars are the mark rounded to a whole number, so 3.6 gives four. The same entry makes
    // FileGetStats answer, which turns the dash for %rt into 4.19.
    Statistics->Marks[info.FileName()] = 3.6f;
    EXPECT_EQ(Format(u"%M|%rt", &info), u"****|4.19");
    // A mark above the scale is capped at five stars.
    Statistics->Marks[info.FileName()] = 7;
    EXPECT_EQ(Format(u"%M", &info), u"*****");

    // A file in the root folder has no parent name to show, so %pd falls back to the same slash as
    // %D.
    info.SetFileName(u"/track.mp3");
    EXPECT_EQ(Format(u"%D|%pd", &info), u"/|/");

    // An address is not taken apart like a path: the extension is empty although the name ends in
    // .mp3, %F keeps the whole address, and both folder macros give the word Radio.
    info.SetFileName(u"http://radio.example.org:8000/stream.mp3");
    EXPECT_EQ(Format(u"[%E]|%F|%D|%pd", &info), u"[]|http://radio.example.org:8000/stream.mp3|Radio|Radio");
    EXPECT_EQ(Format(u"%A %T", nullptr), u""); // no record, nothing to format
}

// The record's title is appended where it lies; a formatter that completes
// titles is asked for each one, in a condition as in the text.
TEST_F(V3FileInfoFormatterTest, TitlesComeFromTheFormattersThatCompleteThem)
{
    TKUBFileInfo info;
    info.SetFileName(u"/music/a.mp3");
    info.SetArtist(u"Band");
    // Objects made with New are released with Free, so the smart pointers carry it as their
    // deleter in place of plain delete.
    std::unique_ptr<TKUBFileInfoFormatter, void (*)(TObject*)> plain(New<TKUBFileInfoFormatter>(), &Free);
    std::unique_ptr<TKUBFileInfoFormatter, void (*)(TObject*)> titled(New<TTitledFormatter>(), &Free);
    // Old content in the output must be replaced. If Evaluate appended to it, the first comparison
    // would fail.
    UnicodeString text = u"left over";
    // The two titles cover the missing one, which only the titled formatter completes, and one too
    // long for a string's internal buffer, which therefore lives in separate memory.
    for (const UnicodeString title : {u"", u"A title longer than a string holds in itself"}) {
        info.SetTitle(title);
        const UnicodeString completed = title.empty() ? u"[/music/a.mp3]" : title;
        // With the empty title the plain formatter gives "Band - |no", while the titled one below
        // gives "Band - [/music/a.mp3]|yes". The condition must therefore see the completed title
        // too, not the record's own.
        plain->Evaluate(u"%R - %T|%IF(%T,yes,no)", &info, 1, text);
        EXPECT_EQ(text, u"Band - " + title + (title.empty() ? u"|no" : u"|yes"));
        titled->Evaluate(u"%R - %T|%IF(%T,yes,no)", &info, 1, text);
        EXPECT_EQ(text, u"Band - " + completed + u"|yes");
    }
}

TEST_F(V3FileInfoFormatterTest, FileDatesAreReadFromTheFileSystem)
{
    const UnicodeString name = Utf8ToString(Folder.Native("old.mp3"));
    // The temporary stream is closed at the end of this statement. Left open, it could write its
    // data after FileSetDate and move the modification time to the present.
    std::ofstream(Folder.Native("old.mp3")) << "x";
    // A date-time counts days with the time as a fraction, so date and time can simply be added.
    ASSERT_TRUE(FileSetDate(name, EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0)));
    TKUBFileInfo info;
    info.SetFileName(name);
    EXPECT_EQ(Format(u"%dm %tm", &info), u"2001.02.03 04:05:06");
    // The birth time where the file system keeps one, else the last write.
    const UnicodeString created = Format(u"%dc", &info);
    EXPECT_TRUE(created == ::FormatDateTime(u"yyyy.MM.dd", Now()) || created == u"2001.02.03") << StringToUtf8(created);
    // For a file that does not exist the date macros give empty text, which leaves only the
    // brackets.
    info.SetFileName(name + u".missing");
    EXPECT_EQ(Format(u"[%dm%tc]", &info), u"[]");
}

TEST_F(V3FileInfoFormatterTest, DefaultTemplatesOnARealTaggedFile)
{
    const UnicodeString name = Utf8ToString(TestDataFolder() + "/media/v23.mp3");
    TKUBFileInfo info;
    ASSERT_TRUE(FileManagerInstance()->FileGetInfo(name, &info));
    EXPECT_EQ(Format(u"%IF(%R,%R - %T,%T)", &info), u"Artist One/Artist Two - T\u00EDtulo");
    // The expected text is built from the record's own values. The sample rate loses its fraction
    // in the integer division, so 44100 would show as 44 kHz.
    EXPECT_EQ(Format(u"%E :: %H, %B, %S", &info),
              u"MP3 :: " + IntToStr(info.StreamInfo.SampleRate / 1000) + u" kHz, " +
                  IntToStr(info.StreamInfo.BitRate) + u" kbps, " + FormatFileSize(info.FileSize(), true));
    // The comparison above would also hold for a record whose bit rate was never read, so this
    // makes sure that a real value arrived.
    EXPECT_GT(info.StreamInfo.BitRate, 0u);
    EXPECT_EQ(Format(u"%D", &info), Utf8ToString(TestDataFolder() + "/media"));
}

// The shared formatter keeps per-evaluation state: threads never see
// another's record.
TEST_F(V3FileInfoFormatterTest, EightThreadsFormatDifferentRecords)
{
    std::vector<std::thread> threads;
    // Workers only count mismatches, in an atomic because all eight write to it. The single check
    // follows after they have ended.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        // The number is captured by value because the loop variable moves on while the thread
        // runs. The counter can be a reference, since every thread is joined before it goes out of
        // scope.
        threads.emplace_back([t, &wrong] {
            TKUBFileInfo info;
            info.SetArtist(u"Artist " + IntToStr(t));
            info.SetTitle(u"Title " + IntToStr(t));
            info.SetFileName(u"/music/" + IntToStr(t) + u".mp3");
            // %F drops folder and extension, so thread 3 expects "Artist 3 - Title 3 3". Each of
            // the four varying spots would betray another thread's record.
            const UnicodeString expected = u"Artist " + IntToStr(t) + u" - Title " + IntToStr(t) + u" " + IntToStr(t);
            for (int i = 0; i < 300; ++i) {
                UnicodeString text;
                FileInfoFormat(u"%IF(%R,%R - %T,%T) %F", &info, t, text);
                if (text != expected)
                    ++wrong;
            }
        });
    }
    // Joining comes before the counter is read and before TearDown stops the units that the
    // workers use.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(V3FileInfoFormatterTest, TheServiceChecksItsArguments)
{
    TComPtr<TORVOFileInfoFormatterService> service(New<TORVOFileInfoFormatterService>());
    TComPtr<IORVOString> templ = CreateString(u"%IF(%R,%R - %T,%T)");
    UnicodeString text;
    // Wraps the raw interface call: it stores the text in the outer variable and returns the
    // result code, so both can be checked after one call.
    auto format = [&](IORVOString* ATemplate, IUnknown* AInfo, Integer AReserved) {
        IORVOString* result = nullptr;
        const HRESULT hr = service->Format(ATemplate, AInfo, AReserved, nullptr, &result);
        TComPtr<IORVOString> owned;
        // Attach takes over the reference that Format hands out without adding one, so the string
        // is released when this call ends.
        owned.Attach(result);
        text = TORVOStringHelper::ToString(owned.Get());
        return hr;
    };
    TComPtr<IORVOServiceFileInfoFormatterUtils> utils;
    EXPECT_TRUE(Supports(static_cast<IORVOServiceFileInfoFormatter*>(service.Get()), utils));
    // Three refusals in turn: a reserved argument other than 0, a missing template, and an
    // information object that is no file record, here the template string itself.
    EXPECT_EQ(format(templ.Get(), nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(format(nullptr, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(format(templ.Get(), templ.Get(), 0), E_INVALIDARG);
    // A missing record is no error at this level. The service then formats the demo record, as
    // Preview does.
    ASSERT_EQ(format(templ.Get(), nullptr, 0), S_OK);
    EXPECT_EQ(text, u"Artist - Title");

    TKUBFileInfo info;
    info.SetTitle(u"Only Title");
    // Declared after the record it wraps, so it is destroyed first and never outlives it.
    TComPtr<IUnknown> adapter(static_cast<IORVOFileInfoAdapter*>(New<TORVOFileInfoAdapter>(&info, false)));
    ASSERT_EQ(format(templ.Get(), adapter.Get(), 0), S_OK);
    EXPECT_EQ(text, u"Only Title");

    HRESULT elsewhere = S_OK;
    // The legend may be shown only from the main thread. The call from a worker is refused, while
    // the one below comes from the test's own thread and is accepted.
    std::thread([&] { elsewhere = service->ShowMacrosLegend(TRect(0, 0, 10, 10), 0, nullptr); }).join();
    EXPECT_EQ(elsewhere, E_ACCESSDENIED);
    EXPECT_EQ(service->ShowMacrosLegend(TRect(0, 0, 10, 10), 1, nullptr), S_OK); // reserved: nothing happens
}

TEST_F(V3FileInfoFormatterTest, RemovedFilesGoToTheTrashInTheBackground)
{
    TXdgSandbox sandbox;
    const std::string kept = sandbox.Root + "/home/kept.mp3";
    const std::string gone = sandbox.Root + "/home/gone.mp3";
    std::ofstream(kept) << "k";
    std::ofstream(gone) << "g";
    // Names are separated by line breaks. The last one does not exist and must not keep the file
    // before it from being removed.
    AsyncPhysicallyRemoveFiles(Utf8ToString(gone) + u"\r\n" + Utf8ToString(sandbox.Root + "/home/missing.mp3"));
    const std::string trashed = sandbox.Root + "/data/Trash/files/gone.mp3";
    // The removal runs in the background, so the test polls for up to 500 * 10 ms, about five
    // seconds, and goes on as soon as the file has arrived.
    for (int i = 0; i < 500 && !std::filesystem::exists(trashed); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(trashed));
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_TRUE(std::filesystem::exists(kept));
}

TEST(V3CommonDialogTextsTest, TheLanguageFileGivesTheDialogsTheirTexts)
{
    // This test does not use the fixture, so it starts and stops the two units it needs by itself.
    StartUnits({&NUXMUIUnit, &NUXDialogsUnit});
    TTestFolder folder;
    // LoadFromFile below receives a bare file name and finds it through this global folder, which
    // must be set first and end with a slash.
    LangFilesFolder = Utf8ToString(folder.Native("")) + u"/";
    std::ofstream(folder.Native("Test.lng")) << "[CommonDialogs]\nB1=Gut\nB2=Abbrechen\nL1=Ordner\n";
    CurrentLocalization()->LoadFromFile(u"Test.lng");
    // The dialog captions are globals that this call fills from the current localization, so the
    // language file has to be loaded before it.
    LoadCommonDialogTexts();
    EXPECT_EQ(NUXDialogOKCaption, u"Gut");
    EXPECT_EQ(NUXDialogCancelCaption, u"Abbrechen");
    EXPECT_EQ(NUXBrowseFolderCaption, u"Ordner");
    EXPECT_EQ(NUXBrowseFolderSubFoldersCaption, u"With SubFolders") << "a missing key keeps the text";
    StopUnits();
}

// A file on disk is shown without folder and extension, while an address stays whole, since
// cutting it would leave a meaningless remainder.
TEST_F(V3FileInfoFormatterTest, DisplayNamesOfFilesAndAddresses)
{
    EXPECT_EQ(GetFileDisplayName(u"/music/Band/01 Song.flac"), u"01 Song");
    EXPECT_EQ(GetFileDisplayName(u"https://radio.example.org/live.mp3"), u"https://radio.example.org/live.mp3");
}

} // namespace
} // namespace v3
