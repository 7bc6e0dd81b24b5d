/*
 * Checks the registry that decides which files count as supported, by extension mask and category.
 * Formats enter it either directly through Add or from a plug-in object whose flags choose the
 * category. Queries then combine the masks of the wanted categories or test one name, with special
 * treatment for addresses and for virtual names, which depend on the disk. The interface versions
 * of the queries, which take category flags and return result codes, are covered beside the plain
 * ones.
 */
#include "version3/Services/Files/ORVO.FileManager.KnownFormats.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TestFolder.h"
#include "tests/support/TestOwned.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"

namespace v3 {
namespace {

class V3KnownFormatsTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&NUXThreadingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersUnit}); }
    void TearDown() override { StopUnits(); }
    // Created with the fixture, before SetUp starts the units, and destroyed after TearDown has
    // stopped them, so neither its construction nor its destruction may need a running unit.
    TOwned<TORVOFileManagerKnownFormats> Formats{New<TORVOFileManagerKnownFormats>()};
};

// A plug-in with fixed description and mask, whose flags alone vary, so a test can see how they
// decide on acceptance and category.
class TPluginFormat : public TNUXInterfacedObject, public virtual IORVOExtensionFileFormat {
    DECLARE_CLASS(TPluginFormat, TNUXInterfacedObject)
public:
    explicit TPluginFormat(Cardinal AFlags) : FFlags(AFlags) {}
    // Detach gives the string's reference to the caller, who has to release it. Without it the
    // temporary would release the string at the end of the statement.
    HRESULT GetDescription(IORVOString** AText) override
    {
        *AText = CreateString(u"Plug-in").Detach();
        return S_OK;
    }
    HRESULT GetExtList(IORVOString** AText) override
    {
        *AText = CreateString(u"*.plg").Detach();
        return S_OK;
    }
    HRESULT GetFlags(Cardinal* AFlags) override
    {
        *AFlags = FFlags;
        return S_OK;
    }

private:
    Cardinal FFlags;
};

} // namespace

IMPLEMENT_CLASS(TPluginFormat, [](TClassBuilder<TPluginFormat>& c) { c.Implements<IORVOExtensionFileFormat>(); })

TEST_F(V3KnownFormatsTest, MasksMatchTheLastExtensionIgnoringCase)
{
    // The constructor normalizes the list: the missing last semicolon is added and the spelling of
    // the masks is kept.
    const TORVOFileManagerKnownFormatInfo info(u"Test", ffcAudio, u"*.MP3;*.ogg");
    EXPECT_EQ(info.Exts, u"*.MP3;*.ogg;");
    // Only the extension at the very end counts, so .mp3 in a folder name, before further text or
    // followed by another letter does not match, nor does a name that has no dot.
    const struct {
        const char16_t* name;
        bool ours;
    } cases[] = {
        {u"Song.mp3", true},     {u"/m/a.b.OGG", true}, {u"song.mp3x", false},
        {u"/m/x.mp3/song", false}, {u"/m/a.mp3 copy", false}, {u"mp3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(info.IsOurFile(c.name), c.ours) << StringToUtf8(c.name);
}

TEST_F(V3KnownFormatsTest, ExtsAndSupportFollowTheCategories)
{
    Formats->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
    // Repeats a mask of the first format in capitals and under another category. A query over both
    // categories must list it once, in the spelling that was added first.
    Formats->Add(u"Other", u"*.MP3;*.ogg;", ffcCompactDisk);
    Formats->Add(u"Lists", u"*.m3u", ffcPlaylist);
    EXPECT_EQ(Formats->GetExts(TORVOFileManagerKnownFormatCategories{ffcAudio, ffcCompactDisk}), u"*.mp3;*.ogg;");
    EXPECT_EQ(Formats->GetExts(ffcAll), u"*.mp3;*.ogg;*.m3u;");
    EXPECT_TRUE(Formats->IsSupported(u"/m/a.m3u"));
    EXPECT_FALSE(Formats->IsSupported(u"/m/a.m3u", TORVOFileManagerKnownFormatCategories{ffcAudio}));
    // An address is supported without any matching mask, since a stream often has no extension.
    EXPECT_TRUE(Formats->IsSupported(u"http://host/stream"));

    TComPtr<IORVOString> name = CreateString(u"/m/x.mp3");
    IORVOString* exts = nullptr;
    // The interface versions take the categories as bits. Without any bit GetFormats refuses the
    // call and IsSupported finds nothing, 1 matches the audio format, and 2 selects the playlists.
    EXPECT_EQ(Formats->GetFormats(0, &exts), E_INVALIDARG);
    EXPECT_EQ(Formats->IsSupported(name.Get(), 0), E_FAIL);
    EXPECT_EQ(Formats->IsSupported(name.Get(), 1), S_OK);
    ASSERT_EQ(Formats->GetFormats(2, &exts), S_OK);
    TComPtr<IORVOString> owned;
    owned.Attach(exts);
    EXPECT_EQ(TORVOStringHelper::ToString(owned.Get()), u"*.m3u;");
}

// A name with ":" is supported as a virtual file only when it is one on disk.
TEST_F(V3KnownFormatsTest, NamesWithAColonAreVirtualOnlyOnDisk)
{
    TTestFolder folder("v3-formats");
    std::ofstream(folder.Native("image.cue")) << "x";
    std::ofstream(folder.Native("Artist")) << "x";
    std::ofstream(folder.Native("Artist: Title.wma")) << "x";
    // No format is registered in this test, so this name can be supported only by being virtual.
    // The two below fail because one is a file of its own with an unknown extension and the other
    // has no container.
    EXPECT_TRUE(Formats->IsSupported(folder.Path("image.cue:01")));
    EXPECT_FALSE(Formats->IsSupported(folder.Path("Artist: Title.wma")));
    EXPECT_FALSE(Formats->IsSupported(folder.Path("missing: Title.wma")));
}

TEST_F(V3KnownFormatsTest, PluginFormatsAddOnlyAudioOrPlaylists)
{
    // None of these flag values names exactly one of the two accepted kinds: 0 has no bit set, 3
    // has both and 4 is neither. Registration still reports success, so only the count shows that
    // nothing was added.
    for (Cardinal flags : {Cardinal(0), Cardinal(3), Cardinal(4)}) {
        TComPtr<IUnknown> plugin(static_cast<IORVOExtensionFileFormat*>(New<TPluginFormat>(flags)));
        EXPECT_EQ(Formats->RegisterExtension(plugin.Get()), S_OK);
    }
    EXPECT_EQ(Formats->GetCount(), 0);
    // The flag 2 alone means a playlist. The entry takes its description and mask from the
    // plug-in, with the closing semicolon added.
    TComPtr<IUnknown> playlist(static_cast<IORVOExtensionFileFormat*>(New<TPluginFormat>(2)));
    Formats->RegisterExtension(playlist.Get());
    ASSERT_EQ(Formats->GetCount(), 1);
    EXPECT_EQ(Formats->GetItem(0)->Category, ffcPlaylist);
    EXPECT_EQ(Formats->GetItem(0)->Exts, u"*.plg;");
    EXPECT_EQ(Formats->GetItem(0)->Description, u"Plug-in");
}

} // namespace v3
