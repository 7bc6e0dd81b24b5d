#pragma once
// The lyrics provider the program brings along: a lyrics file (LRC, SRT or
// TXT) in the audio file's folder, named after the search options' masks.
#include "Media/ORVO.Lyrics.Service.h"

class TORVOLyricsServiceFileBasedProvider : public TInterfacedObjectEx, public virtual IORVOExtensionLyricsProvider {
    DECLARE_CLASS(TORVOLyricsServiceFileBasedProvider, TInterfacedObjectEx)
public:
    // The file info as it is, then once more with guest credits moved out
    // of the title when that changes artist or title. S_OK when a file was
    // loaded, else E_FAIL.
    HRESULT Get(IORVOTaskOwner* AOwner, IORVOFileInfo* AFileInfo, Integer AFlags, IORVOLyrics* ALyrics) override;
    Integer GetCategory() override { return ORVOLyricsCategoryLocalFiles; }

    // The file names tried for the file info, in order: each mask with each
    // format's extension, relative ones in the audio source's folder.
    static void GetCandidates(IORVOFileInfo* AFileInfo, std::vector<UnicodeString>& ACandidates);

private:
    static bool TryGet(IORVOFileInfo* AFileInfo, IORVOLyrics* ALyrics);
    // A copy with the cleaned artist and title; nil when nothing changes.
    static TComPtr<IORVOFileInfo> Normalize(IORVOFileInfo* AFileInfo);
};

class TORVOLyricsServiceBuiltInExtensions {
public:
    TORVOLyricsServiceBuiltInExtensions() = delete;
    // Registers the file-based provider with the lyrics service through the
    // core and answers it (for unregistering).
    static TComPtr<IUnknown> Register();
};
