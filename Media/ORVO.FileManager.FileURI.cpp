/*
 * Splits and joins names made of a container file, a colon and a part, offers this to plug-ins as
 * an interface, and keeps expanded containers in memory. IsURI decides what counts as such a name:
 * Parse relies on it, Build checks its result against it, and containers and the cache split names
 * through Parse. The answer depends on the disk and the installed remote test as well as on the
 * text, so one string may be judged differently later. A container is filled from a list of
 * virtual files and then found in the cache by its file name.
 */
#include "Media/ORVO.FileManager.FileURI.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TORVOServiceFileURI, [](TClassBuilder<TORVOServiceFileURI>& c) {
    c.Implements<IORVOServiceFileURI>();
    c.Implements<IORVOServiceFileURI2>();
})
IMPLEMENT_CLASS(TORVOFileContainer, [](TClassBuilder<TORVOFileContainer>& c) { c.Implements<IORVOFileContainer>(); })
IMPLEMENT_CLASS(TORVOVirtualFileCacheList)

namespace {

// Atomic so that the procedure can be installed while other threads are testing names.
std::atomic<TORVOIsRemoteFileProc> GRemoteFileProc{nullptr};

bool IsURIDelimiter(char16_t AChar)
{
    // The set holds NUL, so its length is given.
    static constexpr char16_t Chars[] = u"%=:+-\\/*;,|(){}<>[].@#$^&?!\"\u201C\u201D\u00AB\u00BB' \r\n\t\0_";
    // The array has 40 units with the literal's closing NUL, and dropping that one leaves 39.
    // Built from the pointer alone, the view would end at the inner NUL and lose "_" as well.
    static constexpr std::u16string_view Set(Chars, std::size(Chars) - 1);
    static_assert(Set.size() == 39);
    return Set.find(AChar) != std::u16string_view::npos;
}

} // namespace

void SetORVOIsRemoteFileProc(TORVOIsRemoteFileProc AProc) { GRemoteFileProc.store(AProc); }

bool ORVOIsRemoteFile(std::u16string_view AText)
{
    // Loaded once, so the pointer that was tested is the one called even if another thread
    // replaces it in between.
    if (TORVOIsRemoteFileProc proc = GRemoteFileProc.load())
        return proc(AText);
    return WideIsURL(AText);
}

Integer LastColonPos(std::u16string_view AText, Integer ALength)
{
    // ALength is clamped at both ends: a negative length searches nothing and one beyond the text
    // searches all of it.
    const std::u16string_view text = AText.substr(0, std::min(AText.size(), size_t(std::max(ALength, 0))));
    // Most names hold no colon: a pass without early exit over flags as wide
    // as the units, which the compiler turns into vector compares of eight
    // units, tells so faster than the search from the end does.
    char16_t found = 0;
    for (char16_t c : text)
        found |= char16_t(c == u':');
    if (!found)
        return 0;
    // The index from rfind counts from 0 and the result from 1, so "a:b" gives 2 and 0 stays free
    // for "none".
    return Integer(text.rfind(u':') + 1);
}

// --- TORVOFileURI ------------------------------------------------------------

bool TORVOFileURI::IsURI(std::u16string_view AText, Integer& AColonPos)
{
    // The tests run from cheap to costly, so the disk is asked only about names that pass the
    // others. AColonPos is set even when the answer is false.
    AColonPos = LastColonPos(AText, Integer(AText.size()));
    if (AColonPos <= 1 || AColonPos >= Integer(AText.size()))
        return false;
    // With the position counted from 1, index pos - 2 is the character before the colon and pos
    // the one after. "/m/a.cue:01" has position 9 and passes with "e" and "0"; "C:\m" has position
    // 2 and fails on the backslash.
    if (IsURIDelimiter(AText[AColonPos - 2]) || IsURIDelimiter(AText[AColonPos]))
        return false;
    // A URL with a port can pass the delimiter test, its last colon standing between a letter and
    // a digit, so it has to be caught here.
    if (ORVOIsRemoteFile(AText))
        return false;
    // On Linux "/music/a:b.mp3" is a plain file name when such a file exists.
    return !WideFileExists(UnicodeString(AText));
}

bool TORVOFileURI::IsURI(std::u16string_view AText)
{
    Integer pos;
    return IsURI(AText, pos);
}

bool TORVOFileURI::Parse(std::u16string_view AText, UnicodeString& AContainer, UnicodeString& APart)
{
    Integer pos;
    if (!IsURI(AText, pos))
        return false;
    // For "/m/a.cue:01" the position is 9: the first 8 characters are the container and the text
    // from index 9, "01", is the part.
    AContainer = UnicodeString(AText.substr(0, size_t(pos - 1)));
    APart = UnicodeString(AText.substr(size_t(pos)));
    return true;
}

bool TORVOFileURI::TryExtractContainerFileName(std::u16string_view AText, UnicodeString& AContainer)
{
    UnicodeString part;
    return Parse(AText, AContainer, part);
}

UnicodeString TORVOFileURI::ExtractContainerFileName(std::u16string_view AText)
{
    UnicodeString container;
    // A text that is no URI comes back whole, so callers can pass plain file names too.
    return TryExtractContainerFileName(AText, container) ? container : UnicodeString(AText);
}

UnicodeString TORVOFileURI::Build(const UnicodeString& AContainer, const UnicodeString& APart)
{
    if (APart.empty())
        return AContainer;
    // Parse splits at the last colon, so a colon in the part would move the split and give back
    // other pieces.
    if (APart.find(u':') != UnicodeString::npos)
        throw Exception(SPartNameIsInvalid);
    UnicodeString result = AContainer + u":" + APart;
    // Checks that the result can be split again. A part such as "_1" fails because it starts with
    // a delimiter, and so does a name that an existing file already bears.
    if (!IsURI(result))
        throw Exception(SBuildGoesWrong);
    return result;
}

// --- TORVOServiceFileURI -----------------------------------------------------

namespace {

void SetOutString(IORVOString** AOut, const UnicodeString& AText)
{
    *AOut = ORVOString(AText).Detach();
}

// Splits the URI (a text that is no URI is the container), lets AChange edit
// both parts and answers the rebuilt text.
template <class F>
HRESULT ChangeFileURIParts(IORVOString* AFileURI, IORVOString** AResult, F&& AChange)
{
    if (!AResult)
        return E_POINTER;
    *AResult = nullptr;
    return Guarded([&] {
        UnicodeString uri = IORVOStringToString(AFileURI), container, part;
        // On failure Parse leaves both strings empty, so only the container has to be filled.
        if (!TORVOFileURI::Parse(uri, container, part))
            container = uri;
        AChange(container, part);
        // Build checks the edited pieces again. An edit that clears the part gets the container
        // back unchecked, which is how the extracting methods return plain text.
        SetOutString(AResult, TORVOFileURI::Build(container, part));
        return S_OK;
    });
}

} // namespace

HRESULT TORVOServiceFileURI::Build(IORVOString* AContainer, IORVOString* APart, IORVOString** AFileURI)
{
    if (!AFileURI)
        return E_POINTER;
    *AFileURI = nullptr;
    // Names that Build rejects by throwing are reported as E_INVALIDARG, the result given to
    // Guarded for that case.
    return Guarded(
        [&] {
            SetOutString(AFileURI, TORVOFileURI::Build(IORVOStringToString(AContainer), IORVOStringToString(APart)));
            return S_OK;
        },
        E_INVALIDARG);
}

HRESULT TORVOServiceFileURI::Parse(IORVOString* AFileURI, IORVOString** AContainer, IORVOString** APart)
{
    if (!AContainer || !APart)
        return E_POINTER;
    *AContainer = nullptr;
    *APart = nullptr;
    return Guarded([&] {
        UnicodeString container, part;
        if (TORVOFileURI::Parse(IORVOStringToString(AFileURI), container, part)) {
            SetOutString(AContainer, container);
            // The part is set only for a real URI; otherwise APart stays null and the call still
            // answers S_OK.
            SetOutString(APart, part);
        } else if (AFileURI) {
            // The caller's own string object is returned as the container, so it needs a reference
            // of its own.
            AFileURI->_AddRef();
            *AContainer = AFileURI;
        }
        return S_OK;
    });
}

HRESULT TORVOServiceFileURI::ChangeFileExt(IORVOString** AFileURI, IORVOString* ANewExt, Cardinal AFlags)
{
    if (!AFileURI)
        return E_POINTER;
    TComPtr<IORVOString> source;
    // AFileURI is both input and output. Its reference is taken over here because
    // ChangeFileURIParts sets the variable to null before reading the source; the old string is
    // released on return, and after a failure the caller's variable is null.
    source.Attach(*AFileURI);
    const UnicodeString newExt = IORVOStringToString(ANewExt);
    const bool doubleExt = AFlags & 1;
    return ChangeFileURIParts(source.Get(), AFileURI, [&](UnicodeString& container, UnicodeString& part) {
        // Flag 2 asks for the part, but a name without one falls back to its container.
        UnicodeString& target = (AFlags & 2) && !part.empty() ? part : container;
        target = WideChangeFileExt(target, newExt, doubleExt);
    });
}

HRESULT TORVOServiceFileURI::ExtractFileExt(IORVOString* AFileURI, IORVOString** AResult, Cardinal AFlags)
{
    return ChangeFileURIParts(AFileURI, AResult, [&](UnicodeString& container, UnicodeString& part) {
        const UnicodeString& source = (AFlags & 2) && !part.empty() ? part : container;
        container = WideExtractFileExt(source, AFlags & 1);
        // Cleared last, because source may refer to part.
        part.clear();
    });
}

HRESULT TORVOServiceFileURI::ExtractFileName(IORVOString* AFileURI, IORVOString** AResult)
{
    // The part is kept: "/m/a.cue:01" becomes "a.cue:01".
    return ChangeFileURIParts(AFileURI, AResult,
                              [](UnicodeString& container, UnicodeString&) { container = WideExtractFileName(container); });
}

HRESULT TORVOServiceFileURI::ExtractFileParentDirName(IORVOString* AFileURI, IORVOString** AResult)
{
    return ChangeFileURIParts(AFileURI, AResult, [](UnicodeString& container, UnicodeString& part) {
        container = WideExtractFileDirName(container);
        part.clear();
    });
}

HRESULT TORVOServiceFileURI::ExtractFileParentName(IORVOString* AFileURI, IORVOString** AResult)
{
    return ChangeFileURIParts(AFileURI, AResult, [](UnicodeString& container, UnicodeString& part) {
        // The parent of a virtual file is its container, so "/m/a.cue:01" gives "a.cue"; a plain
        // file gives its directory.
        container = part.empty() ? WideExtractFileDirName(container) : WideExtractFileName(container);
        part.clear();
    });
}

HRESULT TORVOServiceFileURI::ExtractFilePath(IORVOString* AFileURI, IORVOString** AResult)
{
    return ChangeFileURIParts(AFileURI, AResult, [](UnicodeString& container, UnicodeString& part) {
        container = WideExtractFilePath(container);
        part.clear();
    });
}

HRESULT TORVOServiceFileURI::IsURL(IORVOString* AFileURI)
{
    return Guarded([&] { return WideIsURL(IORVOStringToString(AFileURI)) ? S_OK : E_FAIL; });
}

HRESULT TORVOServiceFileURI::GetScheme(IORVOString* AFileURI, IORVOString** AScheme)
{
    if (!AScheme)
        return E_POINTER;
    *AScheme = nullptr;
    return Guarded([&] {
        UnicodeString scheme = WideExtractURLScheme(IORVOStringToString(AFileURI));
        // A name without a scheme is a failure and leaves AScheme null.
        if (scheme.empty())
            return E_FAIL;
        SetOutString(AScheme, scheme);
        return S_OK;
    });
}

// --- TORVOFileContainer --------------------------------------------------------

TORVOFileContainer::TORVOFileContainer(IORVOObjectList* AList) : FChildren(New<TNUXStringList>())
{
    try {
        // A null list makes an empty container, and elements that are not virtual files are
        // skipped.
        for (Integer i = 0, n = AList ? AList->GetCount() : 0; i < n; ++i) {
            void* p = nullptr;
            if (AList->GetObject(i, IORVOVirtualFile::IID, &p) == S_OK && p) {
                TComPtr<IORVOVirtualFile> file;
                file.Attach(static_cast<IORVOVirtualFile*>(p));
                Add(file.Get());
            }
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the list has to be freed here.
        Free(FChildren);
        throw;
    }
}

TORVOFileContainer::~TORVOFileContainer() { Free(FChildren); }

void TORVOFileContainer::Add(IORVOVirtualFile* AFile)
{
    void* p = nullptr;
    if (!AFile || AFile->GetValueAsObject(0, IORVOString::IID, &p) != S_OK || !p)
        return;
    TComPtr<IORVOString> uriObject;
    uriObject.Attach(static_cast<IORVOString*>(p));
    UnicodeString container, part;
    // Files without a readable URI are skipped silently; only one from a different container
    // raises.
    if (!TORVOFileURI::Parse(IORVOStringToString(uriObject.Get()), container, part))
        return;
    // The first accepted file fixes the container name and its spelling; later ones may differ
    // from it in case only.
    if (FFileName.empty())
        FFileName = container;
    if (!WideSameText(container, FFileName))
        throw Exception(Format(UnicodeString(ClassName()) + u".Add(%s,%s,%s)", {FFileName, container, part}));
    // A repeated part name replaces the earlier file in place, so the order and the count stay the
    // same.
    Integer index = FChildren->IndexOf(part);
    if (index < 0)
        FChildren->Add(part, nullptr, AFile);
    else
        FChildren->SetInterface(index, AFile);
}

bool TORVOFileContainer::FindChild(const UnicodeString& AName, TComPtr<IORVOVirtualFile>& AFile)
{
    Integer index = FChildren->IndexOf(AName);
    if (index < 0)
        return false;
    GetChild(index, AFile);
    return true;
}

void TORVOFileContainer::GetChild(Integer AIndex, TComPtr<IORVOVirtualFile>& AFile)
{
    // Cleared first so that a failed query cannot leave the caller with an earlier file.
    AFile = nullptr;
    TComPtr<IUnknown> intf = FChildren->Interfaces(AIndex);
    if (intf)
        Supports(intf.Get(), AFile);
}

UnicodeString TORVOFileContainer::GetChildFileURI(Integer AIndex)
{
    // Joined without the checks of Build, since both pieces came out of Parse in Add.
    return FFileName + u":" + FChildren->Strings(AIndex);
}

// --- TORVOVirtualFileCacheList -------------------------------------------------

void TORVOVirtualFileCacheList::Add(IORVOFileContainer* AContainer)
{
    std::lock_guard lock(FDataLock);
    // The key is compared exactly, so unlike part names two spellings of one container differing
    // in case are separate entries.
    FData[AContainer->GetFileName()] = AContainer;
}

bool TORVOVirtualFileCacheList::Contains(const UnicodeString& AContainerFileName)
{
    std::lock_guard lock(FDataLock);
    return FData.contains(AContainerFileName);
}

bool TORVOVirtualFileCacheList::Get(std::u16string_view AFileURI, TComPtr<IORVOVirtualFile>& AFile)
{
    UnicodeString container, part;
    // Parsing may ask the disk, so it is done before the lock is taken.
    if (!TORVOFileURI::Parse(AFileURI, container, part))
        return false;
    std::lock_guard lock(FDataLock);
    auto it = FData.find(container);
    // The search stays under the lock, as a flush on another thread could otherwise release the
    // container in the middle of it.
    return it != FData.end() && it->second->FindChild(part, AFile);
}

void TORVOVirtualFileCacheList::Flush()
{
    std::lock_guard lock(FDataLock);
    // Files handed out earlier stay valid, because callers hold references of their own.
    FData.clear();
}

void TORVOVirtualFileCacheList::Flush(const UnicodeString& AContainerFileName)
{
    std::lock_guard lock(FDataLock);
    // A name that is not cached is simply ignored.
    FData.erase(AContainerFileName);
}
