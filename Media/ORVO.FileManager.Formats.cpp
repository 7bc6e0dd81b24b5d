/*
 * Keeps a registry of file formats, where an entry joins a description, an extension list and one
 * category, and answers from it which files are supported, which extensions a set of categories
 * covers and what rows a file dialog shows. The interface methods serve plug-ins from the same
 * registry: they turn flag bits into categories, then call the native methods. The expand
 * attributes are a separate map from option name to value, which turns to the registry when a scan
 * names no extensions.
 */
#include "Media/ORVO.FileManager.Formats.h"

#include <mutex>

#include "Media/ORVO.FileManager.FileURI.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"

IMPLEMENT_CLASS(TORVOFileManagerKnownFormatInfo)
IMPLEMENT_CLASS(TORVOFileManagerKnownFormats, [](TClassBuilder<TORVOFileManagerKnownFormats>& c) {
    c.Implements<IORVOServiceFileFormats>();
    c.Implements<IORVOServiceAttrExtendable>();
})
IMPLEMENT_CLASS(TORVOFileManagerExpandAttributes)

namespace {

// The categories of the plug-in flags; empty for neither bit.
TORVOFileManagerKnownFileFormatCategories FormatFlagsToCategories(Cardinal AFlags)
{
    TORVOFileManagerKnownFileFormatCategories result;
    // The two bits add up: 3 gives all three categories, while 4 gives the empty set because
    // higher bits are ignored.
    if (AFlags & 1)
        result |= {ffcAudio, ffcCompactDisk};
    if (AFlags & 2)
        result.Include(ffcPlaylist);
    return result;
}

bool ReadExtensionText(HRESULT (IORVOExtensionFileFormat::*AGetter)(IORVOString**), IORVOExtensionFileFormat* AFormat,
                       UnicodeString& AText)
{
    IORVOString* text = nullptr;
    HRESULT hr = (AFormat->*AGetter)(&text);
    // Takes over the reference the getter handed out before the text is converted, so it is
    // released even if the conversion throws.
    TComPtr<IORVOString> holder;
    holder.Attach(text);
    AText = IORVOStringToString(text);
    return Succeeded(hr);
}

} // namespace

// --- TORVOFileManagerKnownFormatInfo -------------------------------------------

TORVOFileManagerKnownFormatInfo::TORVOFileManagerKnownFormatInfo(const UnicodeString& ADescription,
                                                                 const UnicodeString& AExtList,
                                                                 TORVOFileManagerKnownFileFormatCategory ACategory)
    : FCategory(ACategory), FDescription(ADescription), FExtList(AExtList)
{
    // "*.mp3;*.ogg" is stored as "*.mp3;*.ogg;", while an empty list stays empty and so matches
    // nothing in IsOurFile.
    if (!FExtList.empty() && FExtList.back() != u';')
        FExtList += u';';
}

bool TORVOFileManagerKnownFormatInfo::IsOurFile(std::u16string_view AFileName) const
{
    // The length counts the closing ";", so a list given as "*" is stored as "*;" and is turned
    // away here.
    if (FExtList.size() < 3)
        return false;
    // A name without an extension matches no entry, whatever the masks say.
    UnicodeString ext = WideExtractFileExt(AFileName);
    return !ext.empty() && WideIsMaskListContainsExt(FExtList, ext);
}

// --- TORVOFileManagerKnownFormats -----------------------------------------------

TORVOFileManagerKnownFormats::TORVOFileManagerKnownFormats()
    : FList(New<TNUXObjectList<TORVOFileManagerKnownFormatInfo>>())
{
}

TORVOFileManagerKnownFormats::~TORVOFileManagerKnownFormats() { Free(FList); }

TORVOFileManagerKnownFormatInfo* TORVOFileManagerKnownFormats::Add(const UnicodeString& ADescription,
                                                                   const UnicodeString& AExtList,
                                                                   TORVOFileManagerKnownFileFormatCategory ACategory)
{
    // Built before the lock is taken, so the lock covers just the insertion. Duplicates are not
    // looked for: the same list added twice makes two entries, which GetExts merges but
    // GetDialogFilter shows as two rows.
    auto* entry = New<TORVOFileManagerKnownFormatInfo>(ADescription, AExtList, ACategory);
    std::lock_guard lock(FLock);
    FList->Add(entry);
    return entry;
}

bool TORVOFileManagerKnownFormats::Remove(TORVOFileManagerKnownFormatInfo* AEntry)
{
    std::lock_guard lock(FLock);
    // The list's Remove yields an index, and a negative one means the entry was not found.
    return FList->Remove(AEntry) >= 0;
}

bool TORVOFileManagerKnownFormats::IsSupported(std::u16string_view AFileName,
                                               TORVOFileManagerKnownFileFormatCategories ACategories)
{
    std::lock_guard lock(FLock);
    // Comes before the categories are looked at, so a URL is supported even for an empty set.
    if (WideIsURL(AFileName) || TORVOFileURI::IsURI(AFileName))
        return true;
    // Later entries are asked first. This decides which entry ends the search, not the answer.
    for (Integer i = FList->Count() - 1; i >= 0; --i) {
        TORVOFileManagerKnownFormatInfo* entry = FList->Items(i);
        if (ACategories.Contains(entry->Category()) && entry->IsOurFile(AFileName))
            return true;
    }
    return false;
}

UnicodeString TORVOFileManagerKnownFormats::GetExts(TORVOFileManagerKnownFileFormatCategories ACategories) const
{
    // result keeps the spelling met first, and upper mirrors it in capitals for the comparison.
    // Lists "*.mp3;*.OGG;" and "*.ogg;*.flac;" give "*.mp3;*.OGG;*.flac;".
    UnicodeString result, upper;
    for (Integer i = 0; i < FList->Count(); ++i) {
        TORVOFileManagerKnownFormatInfo* entry = FList->Items(i);
        if (!ACategories.Contains(entry->Category()))
            continue;
        const UnicodeString& list = entry->ExtList();
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find(u';', start);
            if (end == UnicodeString::npos)
                end = list.size();
            // The ";" is part of the compared text, so "*.mp;" is not taken for present when only
            // "*.mp3;" is.
            UnicodeString piece = list.substr(start, end - start) + u";";
            start = end + 1;
            // A lone ";" comes from two separators in a row and carries no extension.
            if (piece.size() == 1)
                continue;
            UnicodeString pieceUpper = WideUpperCase(piece);
            if (upper.find(pieceUpper) == UnicodeString::npos) {
                result += piece;
                upper += pieceUpper;
            }
        }
    }
    return result;
}

UnicodeString TORVOFileManagerKnownFormats::GetDialogFilter(TORVOFileManagerKnownFileFormatCategories ACategories,
                                                            bool AIncludeSummaryItems) const
{
    UnicodeString result;
    auto addRow = [&](const UnicodeString& ATitle, const UnicodeString& AExts) {
        // A summary without extensions gets no row, so a title never stands before an empty mask.
        if (!AExts.empty())
            result += ATitle + u"|" + AExts + u"|";
    };
    if (AIncludeSummaryItems) {
        addRow(u"All Supported", GetExts(ACategories));
        // The intersection is empty when the caller did not ask for playlists, and the row then
        // drops out.
        addRow(u"All Playlists", GetExts(ACategories & TORVOFileManagerKnownFileFormatCategories{ffcPlaylist}));
    }
    for (Integer i = 0; i < FList->Count(); ++i)
        if (ACategories.Contains(FList->Items(i)->Category()))
            result += FList->Items(i)->CreateDialogFilterRow() + u"|";
    return result;
}

HRESULT TORVOFileManagerKnownFormats::GetFormats(Cardinal AFlags, IORVOString** AExts)
{
    if (!AExts)
        return E_POINTER;
    *AExts = nullptr;
    return Guarded([&] {
        TORVOFileManagerKnownFileFormatCategories categories = FormatFlagsToCategories(AFlags);
        // Flags that name no category are an error, but a valid category without formats still
        // succeeds.
        if (categories.Empty())
            return E_INVALIDARG;
        *AExts = ORVOString(GetExts(categories)).Detach();
        return S_OK;
    });
}

HRESULT TORVOFileManagerKnownFormats::IsSupported(IORVOString* AFileName, Cardinal AFlags)
{
    return Guarded([&] {
        TORVOFileManagerKnownFileFormatCategories categories = FormatFlagsToCategories(AFlags);
        // Tested before the name, so even a URL gets E_INVALIDARG with flags 0. E_FAIL is left for
        // an unsupported file.
        if (categories.Empty())
            return E_INVALIDARG;
        return IsSupported(IORVOStringToString(AFileName), categories) ? S_OK : E_FAIL;
    });
}

HRESULT TORVOFileManagerKnownFormats::RegisterExtension(IUnknown* AExtension)
{
    try {
        TComPtr<IORVOExtensionFileFormat> format;
        // An extension of another kind is passed over with S_OK, as is a format refused further
        // down, so the result does not tell whether anything was registered.
        if (!Supports(AExtension, format))
            return S_OK;
        Cardinal flags = 0;
        // An entry holds one category, so the combined value 3 is refused here although GetFormats
        // accepts it.
        if (Failed(format->GetFormatFlags(&flags)) || (flags != 1 && flags != 2))
            return S_OK;
        UnicodeString description, extList;
        // Both texts must be read before anything is added, so a half-described format leaves no
        // entry.
        if (ReadExtensionText(&IORVOExtensionFileFormat::GetFormatDescription, format.Get(), description) &&
            ReadExtensionText(&IORVOExtensionFileFormat::GetFormatExtList, format.Get(), extList))
            Add(description, extList, flags == 1 ? ffcAudio : ffcPlaylist);
    } catch (...) {
        // A plug-in that raises registers nothing.
    }
    return S_OK;
}

// --- TORVOFileManagerExpandAttributes ---------------------------------------------

void TORVOFileManagerExpandAttributes::Add(TNUXSearchPaths* APaths, bool ARecursive, const UnicodeString& AExtList,
                                           TORVOFileManagerKnownFormats* AKnownFormats)
{
    UnicodeString exts = AExtList;
    // Without a registry the empty list is stored as it is.
    if (exts.empty() && AKnownFormats)
        exts = AKnownFormats->GetExts({ffcAudio, ffcCompactDisk});
    Add(u"ScanForExts", exts);
    Add(u"Recursive", ARecursive);
    // A folder's own flag is stored under its path, beside the general one. A null path list
    // leaves just the general entries, and a folder listed twice keeps its last flag.
    for (Integer i = 0; APaths && i < APaths->Count(); ++i)
        Add(u"Recursive" + APaths->Paths(i), APaths->Recursive(i));
}

void TORVOFileManagerExpandAttributes::Assign(const TORVOFileManagerExpandAttributes* AOther)
{
    // The copy replaces the old options rather than merging with them, and a null source leaves
    // the map empty.
    FValues.clear();
    if (AOther)
        FValues = AOther->FValues;
}

bool TORVOFileManagerExpandAttributes::GetAsBool(const UnicodeString& AName, bool ADefault) const
{
    auto it = FValues.find(AName);
    if (it == FValues.end())
        return ADefault;
    try {
        // Invariant settings keep the conversion independent of the user's locale. A value that
        // cannot be read as a boolean counts as missing.
        return it->second.AsBoolean(InvariantFormatSettings());
    } catch (...) {
        return ADefault;
    }
}

UnicodeString TORVOFileManagerExpandAttributes::GetAsString(const UnicodeString& AName) const
{
    auto it = FValues.find(AName);
    // A missing option and one holding empty text look the same to the caller.
    return it == FValues.end() ? UnicodeString() : VarToStr(it->second, InvariantFormatSettings());
}
