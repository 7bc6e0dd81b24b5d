#include "Media/ORVO.FileManager.Services.h"

#include <gtest/gtest.h>

#include "Media/QEM.Core.Genres.h"
#include "Media/QEM.Core.h"
#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.Tags.APEv2.h"
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "tests/Media/MediaTestSupport.h"
#include "tests/support/TestData.h"

namespace {

class TagsLibraryProviderTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&QEMCoreUnit, &QEMCoreGenresUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMTagsAPEv2Unit,
                    &QEMFileFormatsMP3Unit});
    }
    void TearDown() override { StopUnits(); }

    static UnicodeString MediaDataFile(const char* AName) { return Utf8ToString(TestDataFolder() + "/media/" + AName); }

    TComPtr<IORVOExtensionFileInfoProvider> Provider{New<TORVOTagsLibraryFileInfoProvider>()};
};

} // namespace

TEST_F(TagsLibraryProviderTest, FillsTheMergedTagsOfAFile)
{
    const UnicodeString file = MediaDataFile("v24.mp3");
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>());
    ASSERT_EQ(Provider->GetFileInfo(ORVOString(file).Get(), info.Get()), S_OK);
    std::unique_ptr<TQEMTag> expected;
    ASSERT_TRUE(TagsManager()->GetInfo(file, expected));
    TComPtr<IKUBFileInfo> record;
    ASSERT_TRUE(Supports(info.Get(), record));
    EXPECT_EQ(record->GetData()->Title(), u"Título");
    EXPECT_EQ(record->GetData()->Artist(), expected->Artist());
    EXPECT_EQ(record->GetData()->StreamInfo, expected->StreamInfo);

    // The stream form learns the format from the stream's file name.
    TComPtr<IORVOExtensionFileInfoProviderEx> streams;
    ASSERT_TRUE(Supports(Provider.Get(), streams));
    TComPtr<IORVOStream> stream(New<TORVOFileStreamAdapter>(file, Word(fmOpenRead | fmShareDenyNone)));
    TComPtr<IORVOFileInfo> fromStream(New<TORVOFileInfoAdapter>());
    ASSERT_EQ(streams->GetFileInfo(stream.Get(), fromStream.Get()), S_OK);
}

TEST_F(TagsLibraryProviderTest, FailuresAnswerResultCodes)
{
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>());
    EXPECT_EQ(Provider->GetFileInfo(ORVOString(u"/nonexistent/a.mp3").Get(), info.Get()), E_FAIL);
    EXPECT_EQ(Provider->GetFileInfo(ORVOString(MediaDataFile("v24.mp3")).Get(), nullptr), E_INVALIDARG);
    TTempDir dir;
    const UnicodeString text = dir.File("notes.txt");
    WriteBytes(text, "no audio here");
    EXPECT_EQ(Provider->GetFileInfo(ORVOString(text).Get(), info.Get()), E_FAIL);
    EXPECT_EQ(TORVOTagsLibraryFileInfoProvider::FormatExtension(u"/m/a.live.mp3"), u".live.mp3");
}
