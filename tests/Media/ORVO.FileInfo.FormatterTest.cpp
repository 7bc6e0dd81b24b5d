/*
 * Checks the text that templates give for the preview track and for file infos made from a file
 * name. The fixture installs its own file manager, through which the formatter asks for
 * statistics, marks and the container of a virtual file. The last test runs the same formatting on
 * pool threads and compares it with a serial run.
 */
#include "Media/ORVO.FileInfo.Formatter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NUX/Base/NUX.Threading.Pool.h"

namespace {

// A file manager that knows one virtual file and one played track.
class TPlayerFormatterFiles : public TORVOFileInfoFormatterFiles {
public:
    bool GetVirtualFileContainer(const UnicodeString& AFileName, UnicodeString& AContainer) override
    {
        if (AFileName != u"/music/album.cue:2")
            return TORVOFileInfoFormatterFiles::GetVirtualFileContainer(AFileName, AContainer);
        AContainer = u"/music/album.cue";
        return true;
    }
    bool GetStatistics(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics) override
    {
        if (AFileName != u"/music/played.mp3")
            return false;
        // The half day in 45000.5 is what %LastPlayTime shows as 12:00:00, and the 7 is the play
        // count.
        AStatistics = {1.0, 45000.5, 0, 7, 0.5};
        return true;
    }
    Single GetMark(const UnicodeString& AFileName) override { return AFileName == u"/music/played.mp3" ? 3.5f : 0; }
};

struct PlayerFormatterTest : testing::Test {
    TPlayerFormatterFiles Files;
    // The formatter gets a plain pointer to a member of the fixture, so TearDown has to take it
    // back before the fixture is destroyed.
    void SetUp() override { ORVOSetFileInfoFormatterFiles(&Files); }
    void TearDown() override { ORVOSetFileInfoFormatterFiles(nullptr); }

    static UnicodeString Format(const UnicodeString& ATemplate, const UnicodeString& AFileName)
    {
        std::unique_ptr<TKUBFileInfo, void (*)(TObject*)> info(New<TKUBFileInfo>(), &Free);
        info->SetFileName(AFileName);
        // The title contains the file name, so a result that ended up with the wrong file would
        // show.
        info->SetTitle(u"T " + AFileName);
        return FormatFileInfo(ATemplate, info.get(), 1, {});
    }
};

} // namespace

TEST_F(PlayerFormatterTest, PreviewShowsTheDemoTrackAndFixedStatistics)
{
    EXPECT_EQ(FormatFileInfoPreview(u"%Artist - %Title"), u"Artist - Title");
    EXPECT_EQ(FormatFileInfoPreview(u"%PlayCount"), u"3");
    EXPECT_EQ(FormatFileInfoPreview(u"%Rating|%rt"), u"20.95|20.95");
    EXPECT_EQ(FormatFileInfoPreview(u"%Mark"), u"");
    EXPECT_EQ(FormatFileInfoPreview(u"%IF(%Artist,%Artist - %Title,%Title)|%FileFormat :: %SampleRate, %BitRate"),
              u"Artist - Title|MP3 :: 44 kHz, 256 kbps");
    // Two results are compared with each other instead of with a fixed year, so the check does not
    // age.
    EXPECT_EQ(FormatFileInfoPreview(u"%Today(yyyy)"), FormatFileInfoPreview(u"%LastPlayDate").substr(0, 4));
}

TEST_F(PlayerFormatterTest, StatisticsMarkAndFolders)
{
    // A file without statistics shows a dash in each of these fields.
    EXPECT_EQ(Format(u"%Rating|%PlayCount|%LastPlayDate|%LastPlayTime", u"/music/new.mp3"), u"-|-|-|-");
    EXPECT_EQ(Format(u"%Rating|%PlayCount|%LastPlayTime|%Mark|%M", u"/music/played.mp3"),
              u"2.50|7|12:00:00|****|****");
    EXPECT_EQ(Format(u"%FileDir|%FileParentDir", u"http://radio.example/live"), u"Radio|Radio");
    // For a virtual file the folder is its container, and the extension comes from the container
    // too, so the :2 does not end up in it.
    EXPECT_EQ(Format(u"%FileDir|%FileParentDir|%ExtractFileExt(/music/album.cue:2)", u"/music/album.cue:2"),
              u"/music/album.cue|album.cue|.cue");
    EXPECT_EQ(Format(u"%ExtractFileExt(/a/b.flac)", u"/x.mp3"), u".flac");
    EXPECT_EQ(FileNameToTitle(u"/music/Some Song.ogg"), u"Some Song");
    EXPECT_EQ(FileNameToTitle(u"http://radio.example/live"), u"http://radio.example/live");
}

TEST_F(PlayerFormatterTest, TemplateUsesMark)
{
    // Macro names match in any case, and the rating macros count as using the mark as well.
    EXPECT_TRUE(FormatTemplateUsesMark(u"x %mark"));
    EXPECT_TRUE(FormatTemplateUsesMark(u"%RT"));
    EXPECT_TRUE(FormatTemplateUsesMark(u"%Rating"));
    EXPECT_FALSE(FormatTemplateUsesMark(u"%Title"));
}

TEST_F(PlayerFormatterTest, PoolThreadsShareTheFormatter)
{
    const UnicodeString templates[] = {u"%IF(%Artist,%Artist - %Title,%Title)", u"%FileFormat :: %FileName",
                                       u"%FileDir %Index %Rating", u"%Up(%Title) %Length(%Title)"};
    constexpr int FileCount = 40;
    // Sized in full beforehand, 4 templates by 40 files. Each task writes only its own element and
    // the vector never moves, so no lock is needed.
    std::vector<UnicodeString> serial, parallel(std::size(templates) * FileCount);
    for (const auto& t : templates)
        for (int i = 0; i < FileCount; ++i)
            serial.push_back(Format(t, u"/music/" + IntToStr(i) + u".mp3"));

    std::unique_ptr<TNUXTaskDispatcher, void (*)(TObject*)> pool(New<TNUXTaskDispatcher>(), &Free);
    std::vector<TNUXTaskHandle> handles;
    // The index is captured by value because the loop goes on while tasks run. Index 45 means
    // template 1 and file 5, the order in which the serial list was filled.
    for (size_t k = 0; k < parallel.size(); ++k)
        handles.push_back(pool->Run([&, k](const TNUXTaskCancelCallback&) {
            parallel[k] = Format(templates[k / FileCount], u"/music/" + IntToStr(Integer(k % FileCount)) + u".mp3");
        }));
    // All tasks must be finished before the results are compared, and before the locals they refer
    // to go away.
    for (TNUXTaskHandle handle : handles)
        pool->WaitFor(handle);
    EXPECT_EQ(parallel, serial);
}
