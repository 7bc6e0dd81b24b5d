/*
 * Checks the registry of known file formats and the attribute set that steers folder expansion.
 * Formats enter through Add or from a plug-in object, carry a list of masks and a category, and
 * are then queried by file name, as a list of masks or as a dialog filter. The attribute set is
 * tested alongside because it can fill its scan list from the registry.
 */
#include "Media/ORVO.FileManager.Formats.h"

#include <gtest/gtest.h>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "tests/support/MediaTestSupport.h"

namespace {

using TKnownFormatsPtr = std::unique_ptr<TORVOFileManagerKnownFormats, void (*)(TORVOFileManagerKnownFormats*)>;

TKnownFormatsPtr MakeKnownFormats()
{
    return TKnownFormatsPtr(New<TORVOFileManagerKnownFormats>(), [](TORVOFileManagerKnownFormats* f) { Free(f); });
}

// A plug-in format with given flags.
class TFakeFileFormat : public TInterfacedObjectEx, public virtual IORVOExtensionFileFormat {
    DECLARE_CLASS(TFakeFileFormat, TInterfacedObjectEx)
public:
    explicit TFakeFileFormat(Cardinal AFlags) : FFlags(AFlags) {}
    HRESULT GetFormatDescription(IORVOString** AText) override
    {
        *AText = ORVOString(u"Fake").Detach();
        return S_OK;
    }
    HRESULT GetFormatExtList(IORVOString** AText) override
    {
        *AText = ORVOString(u"*.fak").Detach();
        return S_OK;
    }
    HRESULT GetFormatFlags(Cardinal* AFlags) override
    {
        *AFlags = FFlags;
        return S_OK;
    }

private:
    Cardinal FFlags;
};

IMPLEMENT_CLASS(TFakeFileFormat, [](TClassBuilder<TFakeFileFormat>& c) { c.Implements<IORVOExtensionFileFormat>(); })

} // namespace

TEST(KnownFormats, SupportByCategory)
{
    TKnownFormatsPtr formats = MakeKnownFormats();
    formats->Add(u"Demo MP3", u"*.mp3", ffcAudio);
    formats->Add(u"Playlists", u"*.m3u;", ffcPlaylist);
    // Add closes the list itself: *.mp3 went in without a semicolon and comes back with one, so
    // lists can be joined without checking their ends.
    EXPECT_EQ(formats->Items(0)->ExtList(), u"*.mp3;");
    EXPECT_TRUE(formats->IsSupported(u"/m/a.MP3"));
    EXPECT_TRUE(formats->IsSupported(u"/m/a.MP3", {ffcAudio}));
    EXPECT_FALSE(formats->IsSupported(u"/m/a.MP3", {ffcPlaylist}));
    // The last part of this path is mp3 without a dot, so it is a name and not an extension.
    EXPECT_FALSE(formats->IsSupported(u"/m/mp3"));
    // Neither the stream nor .cue has a registered mask; a URL and a part of a container count as
    // supported in the playlist category all the same.
    EXPECT_TRUE(formats->IsSupported(u"http://host/stream", {ffcPlaylist}));
    EXPECT_TRUE(formats->IsSupported(u"/m/a.cue:Track 1", {ffcPlaylist}));
    TORVOFileManagerKnownFormatInfo* audio = formats->Items(0);
    EXPECT_TRUE(formats->Remove(audio));
    // The entry has already left the list, so the same pointer gives false the second time.
    EXPECT_FALSE(formats->Remove(audio));
    EXPECT_FALSE(formats->IsSupported(u"/m/a.mp3"));
}

TEST(KnownFormats, ExtsAndDialogFilter)
{
    TKnownFormatsPtr formats = MakeKnownFormats();
    formats->Add(u"MP3", u"*.mp3;", ffcAudio);
    formats->Add(u"More", u"*.MP3;*.ogg;", ffcAudio);
    formats->Add(u"M3U", u"*.m3u;", ffcPlaylist);
    // Masks are merged ignoring case: *.MP3 of the second format repeats *.mp3 and is dropped, and
    // the first spelling stays.
    EXPECT_EQ(formats->GetExts({ffcAudio}), u"*.mp3;*.ogg;");
    EXPECT_EQ(formats->GetExts({ffcCompactDisk}), u"");
    // A filter is made of label and mask pairs. Playlists get a group entry after All Supported,
    // while audio goes straight on to its single formats, where More keeps its own *.MP3 although
    // the combined entry merged it.
    EXPECT_EQ(formats->GetDialogFilter({ffcPlaylist}, true),
              u"All Supported|*.m3u;|All Playlists|*.m3u;|M3U|*.m3u;|");
    EXPECT_EQ(formats->GetDialogFilter({ffcAudio}, true), u"All Supported|*.mp3;*.ogg;|MP3|*.mp3;|More|*.MP3;*.ogg;|");
}

TEST(KnownFormats, PluginServiceAndExtensions)
{
    TKnownFormatsPtr formats = MakeKnownFormats();
    IORVOServiceFileFormats* service = formats.get();
    IORVOString* exts = nullptr;
    EXPECT_EQ(service->GetFormats(0, &exts), E_INVALIDARG);
    // A format needs exactly one category bit: 0 has none and 3 is 1 and 2 together, so just the
    // last one is entered. RegisterExtension still returns S_OK for all three, so its result does
    // not tell whether a format was added.
    for (Cardinal flags : {0u, 3u, 2u}) {
        TComPtr<IUnknown> format;
        format = static_cast<IORVOExtensionFileFormat*>(New<TFakeFileFormat>(flags));
        EXPECT_EQ(formats->RegisterExtension(format.Get()), S_OK);
    }
    ASSERT_EQ(formats->Count(), 1); // flags 0 and 3 register nothing
    EXPECT_EQ(formats->Items(0)->Category(), ffcPlaylist);
    ASSERT_EQ(service->GetFormats(2, &exts), S_OK);
    TComPtr<IORVOString> holder;
    holder.Attach(exts);
    EXPECT_EQ(IORVOStringToString(exts), u"*.fak;");
    EXPECT_EQ(service->IsSupported(ORVOString(u"/a/b.fak").Get(), 2), S_OK);
    EXPECT_EQ(service->IsSupported(ORVOString(u"/a/b.fak").Get(), 1), E_FAIL);
}

TEST(ExpandAttributes, DefaultsAndSearchPaths)
{
    TORVOFileManagerExpandAttributes attrs;
    EXPECT_TRUE(attrs.GetAsBool(u"CheckExt", true));
    EXPECT_FALSE(attrs.GetAsBool(u"Recursive", false));
    EXPECT_EQ(attrs.GetAsString(u"ScanForExts"), u"");

    TKnownFormatsPtr formats = MakeKnownFormats();
    formats->Add(u"MP3", u"*.mp3;", ffcAudio);
    formats->Add(u"M3U", u"*.m3u;", ffcPlaylist);
    TNUXSearchPaths paths;
    paths.Add(u"/music", false);
    attrs.Add(&paths, true, u"", formats.get());
    // No masks were passed in, so the registry supplied them, and from the audio category alone:
    // *.m3u; is missing.
    EXPECT_EQ(attrs.GetAsString(u"ScanForExts"), u"*.mp3;");
    // The defaults passed here are the opposite of the expected answers, so a value that was never
    // stored would show. The general switch comes from the second argument of Add, the one with
    // the path from the search path's own flag.
    EXPECT_TRUE(attrs.GetAsBool(u"Recursive", false));
    EXPECT_FALSE(attrs.GetAsBool(u"Recursive" + paths.Paths(0), true));

    TORVOFileManagerExpandAttributes copy;
    // Set beforehand to show that Assign replaces the contents rather than adding to them: the
    // switch is gone afterwards.
    copy.Add(u"SortChildren", true);
    copy.Assign(&attrs);
    EXPECT_FALSE(copy.GetAsBool(u"SortChildren", false));
    EXPECT_EQ(copy.GetAsString(u"ScanForExts"), u"*.mp3;");
}
