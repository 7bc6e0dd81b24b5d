/*
 * Keeps the list of known file formats, each with a description, one category and its extension
 * masks, and answers which files and extensions belong to a set of categories. Formats come in
 * through Add, directly or from a plug-in's extension object that RegisterExtension reads. The
 * interface methods translate flag bits into categories, call the plain methods and turn
 * exceptions into result codes. The list is read and changed under the lock, but entries are
 * handed out as bare pointers that last only until Remove.
 */
#include "version3/Services/Files/ORVO.FileManager.KnownFormats.h"

#include <mutex>

#include "version3/NUX/NUX.FileUtils.h"
#include "version3/Services/Files/ORVO.FileManager.FileNames.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOFileManagerKnownFormats, [](TClassBuilder<TORVOFileManagerKnownFormats>& c) {
    c.Implements<IORVOServiceAttrExtendable>();
    c.Implements<IORVOServiceFileFormats>();
})

namespace {

// Flag bit 0 is audio and compact-disc files, bit 1 playlists.
TORVOFileManagerKnownFormatCategories CategoriesOfFlags(Cardinal AFlags)
{
    TORVOFileManagerKnownFormatCategories result;
    // The flags 3 give all three categories; other bits are ignored, so 0 or 4 gives an empty set.
    if (AFlags & 1)
        result.Include(ffcAudio).Include(ffcCompactDisk);
    if (AFlags & 2)
        result.Include(ffcPlaylist);
    return result;
}

// The text a string getter hands out; false when it fails.
template <class F>
bool ReadText(F&& AGetter, UnicodeString& AText)
{
    IORVOString* raw = nullptr;
    const HRESULT result = AGetter(&raw);
    TComPtr<IORVOString> owned;
    // Attach takes over the getter's reference without adding one, so a string handed out along
    // with a failure code is released too.
    owned.Attach(raw);
    AText = TORVOStringHelper::ToString(owned.Get());
    return result == S_OK;
}

} // namespace

// The closing semicolon matters to GetExts, which joins the lists directly: "*.a" and "*.b" would
// otherwise run together as "*.a*.b".
TORVOFileManagerKnownFormatInfo::TORVOFileManagerKnownFormatInfo(const UnicodeString& ADescription,
                                                                 TORVOFileManagerKnownFormatCategory ACategory,
                                                                 const UnicodeString& AExts)
    : Category(ACategory), Description(ADescription), Exts(EnsureTrailingSemicolon(AExts))
{
}

bool TORVOFileManagerKnownFormatInfo::IsOurFile(std::u16string_view AFileName) const
{
    // The last delimiter must be the dot: "/m/a.tar.gz" is tested as ".gz", while "/m.x/song" ends
    // its search at the slash and has no extension.
    const size_t dot = AFileName.find_last_of(u" .\\/:");
    if (dot == std::u16string_view::npos || AFileName[dot] != u'.')
        return false;
    return WideIsMaskListContainsExt(Exts, AFileName.substr(dot));
}

TORVOFileManagerKnownFormatInfo* TORVOFileManagerKnownFormats::Add(const UnicodeString& ADescription,
                                                                   const UnicodeString& AExts,
                                                                   TORVOFileManagerKnownFormatCategory ACategory)
{
    std::lock_guard lock(FLock);
    FItems.push_back(std::make_unique<TORVOFileManagerKnownFormatInfo>(ADescription, ACategory, AExts));
    // The entry is held by its own unique_ptr, so this pointer stays good as the list grows; the
    // list remains the owner.
    return FItems.back().get();
}

bool TORVOFileManagerKnownFormats::Remove(TORVOFileManagerKnownFormatInfo* AInfo)
{
    std::lock_guard lock(FLock);
    // Entries are compared by address only, so an unknown pointer just gives false. A match is
    // destroyed here, and the caller's pointer with it becomes invalid.
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->get() == AInfo) {
            FItems.erase(it);
            return true;
        }
    return false;
}

bool TORVOFileManagerKnownFormats::IsSupported(std::u16string_view AFileName,
                                               TORVOFileManagerKnownFormatCategories ACategories)
{
    // URLs and parts of containers are accepted whatever the categories, even an empty set. The
    // disk access of this test happens outside the lock.
    if (WideIsURL(AFileName) || IsVirtualFileOnDisk(AFileName))
        return true;
    std::lock_guard lock(FLock);
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if (ACategories.Contains((*it)->Category) && (*it)->IsOurFile(AFileName))
            return true;
    return false;
}

UnicodeString TORVOFileManagerKnownFormats::GetExts(TORVOFileManagerKnownFormatCategories ACategories)
{
    std::lock_guard lock(FLock);
    UnicodeString all;
    for (const auto& item : FItems)
        if (ACategories.Contains(item->Category))
            all += item->Exts;
    // Formats may share extensions; normalizing leaves each mask once, in the order of
    // registration.
    return NormalizeExtList(all);
}

Integer TORVOFileManagerKnownFormats::GetCount()
{
    std::lock_guard lock(FLock);
    return Integer(FItems.size());
}

TORVOFileManagerKnownFormatInfo* TORVOFileManagerKnownFormats::GetItem(Integer AIndex)
{
    std::lock_guard lock(FLock);
    return AIndex >= 0 && size_t(AIndex) < FItems.size() ? FItems[size_t(AIndex)].get() : nullptr;
}

HRESULT TORVOFileManagerKnownFormats::GetFormats(Cardinal AFlags, IORVOString** AExts)
{
    if (!AExts)
        return E_INVALIDARG;
    *AExts = nullptr;
    const TORVOFileManagerKnownFormatCategories categories = CategoriesOfFlags(AFlags);
    // Flags without a known bit are an invalid argument here, whereas IsSupported simply finds no
    // matching format for them.
    if (categories.Empty())
        return E_INVALIDARG;
    try {
        *AExts = CreateString(GetExts(categories)).Detach();
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOFileManagerKnownFormats::IsSupported(IORVOString* AFileName, Cardinal AFlags)
{
    // Exceptions must not cross the interface to a plug-in, so any of them becomes E_UNEXPECTED.
    try {
        return IsSupported(TORVOStringHelper::ToString(AFileName), CategoriesOfFlags(AFlags)) ? S_OK : E_FAIL;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOFileManagerKnownFormats::RegisterExtension(IUnknown* AExtension)
{
    try {
        TComPtr<IORVOExtensionFileFormat> format;
        // An extension of another kind is no error: it is passed over with success.
        if (!Supports(AExtension, format))
            return S_OK;
        Cardinal flags = 0;
        UnicodeString description, exts;
        // An entry has one category, so exactly 1 or 2 is accepted and 3 is not. The conditions
        // run in order, and nothing is added unless the flags and both texts were read.
        if (format->GetFlags(&flags) == S_OK && (flags == 1 || flags == 2) &&
            ReadText([&](IORVOString** AText) { return format->GetDescription(AText); }, description) &&
            ReadText([&](IORVOString** AText) { return format->GetExtList(AText); }, exts))
            Add(description, exts, flags == 1 ? ffcAudio : ffcPlaylist);
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

} // namespace v3
