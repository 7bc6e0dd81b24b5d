/*
 * Looks for a track's lyrics in files named by the search masks, and registers this provider with
 * the core. Get drives the lookup: TryGet has GetCandidates build the names and loads the first
 * one that exists. If none does, Normalize supplies a clone with a tidied artist and title for a
 * second pass. Mask order comes before format order in deciding which file wins.
 */
#include "Media/ORVO.Lyrics.Service.BuiltIn.h"

#include "Core/ORVO.Core.h"
#include "Media/ORVO.FileManager.h"
#include "Media/QEM.Utils.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TORVOLyricsServiceFileBasedProvider, [](TClassBuilder<TORVOLyricsServiceFileBasedProvider>& c) {
    c.Implements<IORVOExtensionLyricsProvider>();
})

namespace {

constexpr Integer FileBasedLyricsPropArtist = 6;
constexpr Integer FileBasedLyricsPropFileName = 18;
constexpr Integer FileBasedLyricsPropTitle = 25;

UnicodeString FileBasedLyricsText(IORVOFileInfo* AInfo, Integer AID)
{
    void* p = nullptr;
    if (Failed(AInfo->GetValueAsObject(AID, IORVOString::IID, &p)) || !p)
        return {};
    TComPtr<IORVOString> text;
    // Takes over the reference GetValueAsObject handed out instead of adding another, so the
    // string is released once, when text goes out of scope.
    text.Attach(static_cast<IORVOString*>(p));
    return IORVOStringToString(text.Get());
}

} // namespace

void TORVOLyricsServiceFileBasedProvider::GetCandidates(IORVOFileInfo* AFileInfo,
                                                        std::vector<UnicodeString>& ACandidates)
{
    // Cleared before the early return, so a null record or absent options yield an empty list and
    // not stale names.
    ACandidates.clear();
    TORVOServiceLyricsSearchOptions* options = ORVOLyricsSearchOptions();
    if (!AFileInfo || !options)
        return;
    const UnicodeString fileName = FileBasedLyricsText(AFileInfo, FileBasedLyricsPropFileName);
    // Both branches end in a path delimiter, which lets a relative candidate be appended directly
    // below.
    const UnicodeString folder = FileManagerAssigned() ? FileManagerInstance()->GetAudioSourcePath(fileName)
                                                       : IncludeTrailingPathDelimiter(ExtractFilePath(fileName));
    const UnicodeString& masks = options->FindInFoldersMasks();
    // Splits the masks at ";". For "a;;b" the pieces start at 0, 2 and 3, and the empty middle one
    // is skipped. The last piece sets start to size + 1, which ends the loop.
    for (size_t start = 0; start <= masks.size();) {
        size_t end = masks.find(u';', start);
        if (end == UnicodeString::npos)
            end = masks.size();
        const UnicodeString mask = masks.substr(start, end - start);
        start = end + 1;
        if (mask.empty())
            continue;
        const UnicodeString expanded = FormatFileNameMask(mask, AFileInfo);
        for (Integer i = 0; i < TKUBSubTitlesFormatRepository::Count(); ++i) {
            const UnicodeString candidate = expanded + TKUBSubTitlesFormatRepository::GetFormat(i).GetExt();
            // Paths here have no drives: a relative name lives in the
            // track's folder and nowhere else.
            ACandidates.push_back(IsRelativeFileName(candidate) ? folder + candidate : candidate);
        }
    }
}

bool TORVOLyricsServiceFileBasedProvider::TryGet(IORVOFileInfo* AFileInfo, IORVOLyrics* ALyrics)
{
    std::vector<UnicodeString> candidates;
    GetCandidates(AFileInfo, candidates);
    if (!FileManagerAssigned())
        return false;
    TORVOFileManager* files = FileManagerInstance();
    for (const UnicodeString& candidate : candidates) {
        // Remote names are dropped before the existence test, so a mask that expands to a URL is
        // never probed.
        if (files->IsRemoteFile(candidate) || !files->IsFileExists(candidate))
            continue;
        ALyrics->LoadFromFile(ORVOString(candidate).Get());
        return true;
    }
    return false;
}

// Returns null when tidying changes nothing, which spares Get a second search over the same names,
// and also when the record cannot be cloned.
TComPtr<IORVOFileInfo> TORVOLyricsServiceFileBasedProvider::Normalize(IORVOFileInfo* AFileInfo)
{
    const UnicodeString artist = FileBasedLyricsText(AFileInfo, FileBasedLyricsPropArtist);
    const UnicodeString title = FileBasedLyricsText(AFileInfo, FileBasedLyricsPropTitle);
    UnicodeString newTitle = title;
    UnicodeString newArtist = artist;
    TQEMMetaDataResolver::Process(newTitle, newArtist);
    // Keeps the first of several artists: "Ann;Bob" becomes "Ann". This cut alone is enough to
    // cause a second pass.
    if (const size_t cut = newArtist.find(u';'); cut != UnicodeString::npos)
        newArtist.resize(cut);
    if (newArtist == artist && newTitle == title)
        return nullptr;
    IORVOFileInfo* raw = nullptr;
    if (Failed(AFileInfo->Clone(&raw)) || !raw)
        return nullptr;
    TComPtr<IORVOFileInfo> clone;
    clone.Attach(raw);
    // Only the clone is written to, so the caller's record keeps its original tags.
    clone->SetValueAsObject(FileBasedLyricsPropArtist, ORVOString(newArtist).Get());
    clone->SetValueAsObject(FileBasedLyricsPropTitle, ORVOString(newTitle).Get());
    return clone;
}

HRESULT TORVOLyricsServiceFileBasedProvider::Get(IORVOTaskOwner*, IORVOFileInfo* AFileInfo, Integer,
                                                 IORVOLyrics* ALyrics)
{
    if (!AFileInfo || !ALyrics)
        return E_INVALIDARG;
    return Guarded(
        [&] {
            // The tags are tried as they stand first, so a file named after the exact artist and
            // title wins over one matching the tidied form.
            if (TryGet(AFileInfo, ALyrics))
                return S_OK;
            TComPtr<IORVOFileInfo> normalized = Normalize(AFileInfo);
            return normalized && TryGet(normalized.Get(), ALyrics) ? S_OK : E_FAIL;
        },
        E_FAIL);
}

TComPtr<IUnknown> TORVOLyricsServiceBuiltInExtensions::Register()
{
    // The local pointer holds a reference before the object is passed to the core, and the caller
    // gets back the same object that was registered.
    TComPtr<IUnknown> provider(
        static_cast<IORVOExtensionLyricsProvider*>(New<TORVOLyricsServiceFileBasedProvider>()));
    CoreInstance()->RegisterExtension(IORVOServiceLyrics::IID, provider.Get());
    return provider;
}
