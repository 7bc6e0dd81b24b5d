/*
 * Finds the container class that can read a file or stream, loads its tags, merges them into one
 * record and writes edits back. The manager tries the registered classes in passes, by extension
 * before content, and takes the first container that loads as valid. Create builds a container and
 * calls Load, which runs the format's DoLoad and then hands stream information, name and size to
 * the tags. Saving asks DoSave for a list of edits and applies them to the file or stream. The
 * text routines at the end prepare tag strings.
 */
#include "Media/QEM.Core.h"

#include <algorithm>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/classes/Strings.h"
#include "platform/os/CodePages.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TQEMTag)
IMPLEMENT_CLASS(TQEMTagsContainer)
IMPLEMENT_CLASS(TQEMTagsManager)

// --- TQEMTag ----------------------------------------------------------------

TQEMTag::TQEMTag() = default;

void TQEMTag::DoAssign(const TKUBCustomFileInfo* ASource)
{
    inherited::DoAssign(ASource);
    // A source that is no TQEMTag leaves the size as it was. The tag's name, attributes and delete
    // flag are not taken over here.
    if (auto* source = dynamic_cast<const TQEMTag*>(ASource))
        FTagSize = source->FTagSize;
}

// --- TQEMTagsContainer --------------------------------------------------------

std::unique_ptr<TQEMTagsContainer> TQEMTagsContainer::Create(const TQEMTagsContainerClass* AClass,
                                                             const UnicodeString& AFileName, TObject* AUserData)
{
    std::unique_ptr<TQEMTagsContainer> result(AClass->Create());
    result->FFileName = AFileName;
    result->FUserData = AUserData;
    // Virtual containers skip loading, because Load from a stream raises EInvalidOperation for
    // them.
    if (!AClass->Attributes.Contains(tcaVirtual))
        result->Load(AFileName);
    return result;
}

std::unique_ptr<TQEMTagsContainer> TQEMTagsContainer::Create(const TQEMTagsContainerClass* AClass,
                                                             TStream* AStream, TObject* AUserData)
{
    std::unique_ptr<TQEMTagsContainer> result(AClass->Create());
    result->FUserData = AUserData;
    // Set before Load, which passes the size on to the tags. The file name stays empty here; a
    // caller that knows it calls Rename afterwards, as the manager's file search does.
    result->FFileSize = AStream->Size();
    if (!AClass->Attributes.Contains(tcaVirtual))
        result->Load(AStream);
    return result;
}

TQEMTagsContainer::~TQEMTagsContainer() = default;

namespace {

// A scheme of letters and digits, ":" and two slashes.
bool IsUrl(const UnicodeString& AName)
{
    const size_t colon = AName.find(u"://");
    if (colon == UnicodeString::npos || colon == 0)
        return false;
    return std::all_of(AName.begin(), AName.begin() + colon, [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

} // namespace

void TQEMTagsContainer::Load(const UnicodeString& AFileName)
{
    // A URL is not opened, so a new container keeps size 0 and stays invalid.
    if (IsUrl(AFileName))
        return;
    // Create stores the name before it calls this, since the file is opened through FFileName.
    std::unique_ptr<TNUXBufferedFileStream> stream = OpenBufferedFileForReading(FFileName);
    FFileSize = stream->Size();
    Load(stream.get());
}

void TQEMTagsContainer::Load(TStream* AStream)
{
    if (FClass->Attributes.Contains(tcaVirtual))
        throw EInvalidOperation(ClassName());
    // Several classes may try the same stream in turn, so each load starts again at byte 0.
    AStream->SetPosition(0);
    FValid = DoLoad(AStream);
    // Comes after DoLoad because only then are FileInfo and the tags filled in. When DoLoad fails,
    // the tags get none of these values.
    if (FValid)
        for (auto& tag : FTags) {
            tag->StreamInfo = FileInfo;
            tag->SetFileName(FFileName);
            tag->SetFileSize(FFileSize);
        }
}

bool TQEMTagsContainer::Save()
{
    if (FClass->Attributes.Contains(tcaVirtual))
        return false;
    TQEMFileEdits edits;
    // Opened for writing too, so that a file that may not be written fails
    // here and edits that keep every size go through the stream that read
    // the old bytes: one open a save.
    std::unique_ptr<TNUXBufferedFileStream> file(
        New<TNUXBufferedFileStream>(FFileName, Word(fmOpenReadWrite | fmShareDenyNone), BufferedFileWindowSize));
    // DoSave reads the old bytes and lists what changes; when it returns false, no edits are
    // applied.
    if (!DoSave(file.get(), edits))
        return false;
    // With all sizes kept the length cannot change, so it can be taken before the edits are
    // written in place. Otherwise the file is changed by name with the open stream as the source
    // of the old bytes, and the size is read again once that stream is closed.
    if (QEMEditsKeepSizes(edits)) {
        FFileSize = file->Size();
        QEMApplyEditsToStream(file.get(), edits);
        file->Flush();
    } else {
        QEMApplyEditsToFile(FFileName, file.get(), edits);
        file.reset();
        FFileSize = GetFileSize(FFileName);
    }
    return true;
}

bool TQEMTagsContainer::SaveToStream(TStream* AStream)
{
    // An exception from DoSave or from applying the edits also ends as false. FFileSize is updated
    // last, so a failed save leaves it unchanged.
    try {
        TQEMFileEdits edits;
        if (IsReadOnly() || !DoSave(AStream, edits))
            return false;
        QEMApplyEditsToStream(AStream, edits);
        FFileSize = AStream->Size();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TQEMTagsContainer::SaveChanges()
{
    // A container loaded from a stream without a later Rename has no name and therefore nothing to
    // save to. Past these checks, exceptions from Save, such as a file that cannot be opened for
    // writing, turn into false.
    if (FFileName.empty() || IsReadOnly())
        return false;
    try {
        return Save();
    } catch (const std::exception&) {
        return false;
    }
}

Cardinal TQEMTagsContainer::TagsSize() const
{
    Cardinal size = 0;
    for (auto& tag : FTags)
        size += tag->TagSize();
    return size;
}

// The first tag whose name matches, ignoring case, is returned. The container still owns it, so
// the pointer is good only as long as the container lives.
bool TQEMTagsContainer::GetTagByName(const UnicodeString& AName, TQEMTag*& ATag) const
{
    for (auto& tag : FTags)
        if (WideSameText(tag->TagName(), AName)) {
            ATag = tag.get();
            return true;
        }
    ATag = nullptr;
    return false;
}

TKUBFileInfo* TQEMTagsContainer::GetMergedInfo()
{
    // Held by a unique_ptr until the merge is done, so that an exception on the way frees the
    // record.
    auto info = std::make_unique<TKUBFileInfo>();
    GetMergedInfo(info.get());
    return info.release();
}

void TQEMTagsContainer::GetMergedInfo(TKUBFileInfo* AFileInfo)
{
    // Values left in the caller's record would count as already filled and keep the tags' values
    // out.
    AFileInfo->Clear();
    AFileInfo->SetFileName(FFileName);
    AFileInfo->SetFileSize(FFileSize);
    AFileInfo->StreamInfo = FileInfo;
    // Unicode tags first: a single-byte tag then only fills what they left empty.
    for (bool ansi : {false, true})
        for (auto& tag : FTags)
            if (tag->IsAnsiEncoding() == ansi)
                AFileInfo->Merge(tag.get(), true);
}

// Changes the names held in memory, in the container and in each tag; the file on disk is not
// renamed.
void TQEMTagsContainer::Rename(const UnicodeString& ANewFileName)
{
    FFileName = ANewFileName;
    for (auto& tag : FTags)
        tag->SetFileName(ANewFileName);
}

UnicodeString TQEMTagsContainer::FormatType() const
{
    // The extension comes with its dot, which substr(1) drops: "song.flac" gives "FLAC". A name
    // without an extension gives an empty string.
    const UnicodeString ext = ExtractFileExt(FFileName);
    return ext.empty() ? UnicodeString() : WideUpperCase(ext.substr(1));
}

// --- TQEMTagsManager ----------------------------------------------------------

void TQEMTagsManager::UnregisterContainer(const TQEMTagsContainerClass* AClass)
{
    // Compares pointers, so it takes the same class object that was registered, and removes every
    // entry for it.
    std::erase(FCollections, AClass);
}

void TQEMTagsManager::RegisterTag(const UnicodeString& AName)
{
    // An exact comparison: names that differ in case count as two.
    if (std::find(FTagNames.begin(), FTagNames.end(), AName) != FTagNames.end())
        return;
    FTagNames.push_back(AName);
    // Sorting after each new name can move the others, so an index used with TagName does not stay
    // valid across a registration.
    std::stable_sort(FTagNames.begin(), FTagNames.end(), [](const UnicodeString& a, const UnicodeString& b) {
        return WideCompareLogical(a, b, true) < 0;
    });
}

namespace {

bool HasExt(const TQEMTagsContainerClass* AClass, const UnicodeString& AExt)
{
    if (AExt.empty())
        return false;
    // ".MP3" becomes "*.mp3;" and is found in "*.mp2;*.mp3;". The closing semicolon keeps ".mp"
    // from matching "*.mp3;".
    return WideLowerCase(AClass->SupportedExts).find(u"*" + WideLowerCase(AExt) + u";") != UnicodeString::npos;
}

} // namespace

bool TQEMTagsManager::FindCore(const UnicodeString& ALookupName, const TFactory& AFactory, bool AForceOthers,
                               std::unique_ptr<TQEMTagsContainer>& AContainer) const
{
    // An exception, a null result or an invalid container all mean "not this class", so one
    // failing format does not end the search. AContainer changes only when a class is tried, so
    // callers go by the result.
    auto attempt = [&](const TQEMTagsContainerClass* c) {
        try {
            AContainer = AFactory(c);
        } catch (const std::exception&) {
            AContainer.reset();
        }
        if (AContainer && !AContainer->Valid())
            AContainer.reset();
        return AContainer != nullptr;
    };
    // Within a pass the registration order decides. A class can be tried again in a later pass if
    // it meets that condition too.
    auto pass = [&](const std::function<bool(const TQEMTagsContainerClass*)>& accepts) {
        for (const TQEMTagsContainerClass* c : FCollections)
            if (accepts(c) && attempt(c))
                return true;
        return false;
    };
    const UnicodeString ext = ExtractFileExt(ALookupName);
    // For "a.b.mp3" ext is ".b.mp3" without its first part, ".mp3", and doubleExt is ".b.mp3". For
    // "song.mp3" both are ".mp3", and the first pass is skipped because the next one does the same
    // work.
    const UnicodeString doubleExt = ExtractFileExt(ChangeFileExt(ALookupName, u"")) + ext;
    if (!ext.empty() && doubleExt != ext && pass([&](auto c) { return HasExt(c, doubleExt); }))
        return true;
    if (pass([&](auto c) { return HasExt(c, ext); }))
        return true;
    if (pass([](auto c) { return c->Attributes.Contains(tcaCanCheckByContent); }))
        return true;
    if (pass([](auto c) { return c->Attributes.Contains(tcaVirtual); }))
        return true;
    // The last resort tries classes that cannot check by content, and only when the caller asks
    // for it.
    return AForceOthers && pass([](auto c) { return !c->Attributes.Contains(tcaCanCheckByContent); });
}

bool TQEMTagsManager::Find(const UnicodeString& AFileName, std::unique_ptr<TQEMTagsContainer>& AContainer,
                           TObject* AUserData) const
{
    // Shared by all attempts and closed when Find returns, so a container must not keep the stream
    // pointer after DoLoad.
    std::unique_ptr<TNUXBufferedFileStream> stream;
    bool opened = false, openFailed = false;
    auto factory = [&](const TQEMTagsContainerClass* c) -> std::unique_ptr<TQEMTagsContainer> {
        if (c->Attributes.Contains(tcaVirtual))
            return TQEMTagsContainer::Create(c, AFileName, AUserData);
        // Opened at the first class that needs it. A failed open is remembered, so the remaining
        // classes get null at once instead of trying the file again.
        if (!opened) {
            opened = true;
            openFailed = !TryOpenBufferedFileForReading(AFileName, stream);
        }
        if (openFailed)
            return nullptr;
        stream->SetPosition(0);
        auto container = TQEMTagsContainer::Create(c, stream.get(), AUserData);
        // Create from a stream knows no name, so the container and its tags get it here.
        container->Rename(AFileName);
        return container;
    };
    return FindCore(AFileName, factory, false, AContainer);
}

bool TQEMTagsManager::Find(TStream* AStream, std::unique_ptr<TQEMTagsContainer>& AContainer, TObject* AUserData,
                           const UnicodeString& AStreamFormatExt, bool AForceCheckByContent) const
{
    auto factory = [&](const TQEMTagsContainerClass* c) { return TQEMTagsContainer::Create(c, AStream, AUserData); };
    // "mp3" and ".mp3" both become ".mp3". The test for empty comes first because the next one
    // reads the first character.
    const UnicodeString lookup = AStreamFormatExt.empty() || AStreamFormatExt[0] == u'.' ? AStreamFormatExt
                                                                                          : u"." + AStreamFormatExt;
    // Forcing counts only without an extension; a given extension turns the last pass off.
    return FindCore(lookup, factory, AForceCheckByContent && AStreamFormatExt.empty(), AContainer);
}

bool TQEMTagsManager::GetInfo(const UnicodeString& AFileName, std::unique_ptr<TQEMTag>& AInfo) const
{
    std::unique_ptr<TQEMTagsContainer> container;
    // Cleared before the search, so after a false result the caller holds null and not an older
    // record.
    AInfo.reset();
    if (!Find(AFileName, container))
        return false;
    AInfo = std::make_unique<TQEMTag>();
    container->GetMergedInfo(AInfo.get());
    return true;
}

bool TQEMTagsManager::GetInfo(TStream* AStream, std::unique_ptr<TQEMTag>& AInfo,
                              const UnicodeString& AFileFormatExt) const
{
    std::unique_ptr<TQEMTagsContainer> container;
    AInfo.reset();
    // Passes false for forcing, so the last pass of FindCore does not run from here.
    if (!Find(AStream, container, nullptr, AFileFormatExt, false))
        return false;
    AInfo = std::make_unique<TQEMTag>();
    container->GetMergedInfo(AInfo.get());
    return true;
}

UnicodeString TQEMTagsManager::JoinExts(const std::function<bool(const TQEMTagsContainerClass*)>& AFilter) const
{
    UnicodeString result;
    for (const TQEMTagsContainerClass* c : FCollections)
        if (AFilter(c))
            result += c->SupportedExts;
    return result;
}

UnicodeString TQEMTagsManager::SupportExts() const
{
    return JoinExts([](auto) { return true; });
}

UnicodeString TQEMTagsManager::SupportExtsForEditing() const
{
    return JoinExts([](auto c) { return !c->Attributes.Contains(tcaReadOnly); });
}

UnicodeString TQEMTagsManager::SupportExtsWithAlbumArtSupport() const
{
    return JoinExts([](auto c) { return c->SupportedFields.Contains(tcfAlbumArt); });
}

UnicodeString TQEMTagsManager::SupportExtsWithCueSheetSupport() const
{
    return JoinExts([](auto c) { return c->SupportedFields.Contains(tcfCueSheet); });
}

namespace {
TQEMTagsManager* GTagsManager = nullptr;
}

TQEMTagsManager* TagsManager()
{
    // Built on the first call, so formats can register from their own start-up code whatever the
    // order of the units. That is why QEMCoreUnit has no start function and only frees the
    // manager.
    if (!GTagsManager)
        GTagsManager = New<TQEMTagsManager>();
    return GTagsManager;
}

const TUnit QEMCoreUnit = {"QEM.Core", nullptr, [] { FreeAndNil(GTagsManager); }};

// --- Text routines ------------------------------------------------------------

namespace {

} // namespace

UnicodeString NormalizeTagTextLines(const UnicodeString& AText, bool ATrimLines)
{
    std::vector<UnicodeString> lines;
    size_t start = 0;
    // Runs one step past the end so that a last line without a break is stored too. "a\rb\nc\r\n"
    // gives the lines a, b and c and the result "a\r\nb\r\nc": a final break opens no further
    // line. "a\n\n" keeps its empty second line and gives "a\r\n".
    for (size_t i = 0; i <= AText.size(); ++i) {
        if (i == AText.size() || AText[i] == u'\r' || AText[i] == u'\n') {
            if (i == AText.size() && start == i)
                break;
            lines.push_back(AText.substr(start, i - start));
            // Skips the second half of a "\r\n" pair, which would otherwise count as an extra
            // empty line.
            if (i < AText.size() && AText[i] == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    UnicodeString result;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result += u"\r\n";
        result += ATrimLines ? Trim(lines[i]) : lines[i];
    }
    return result;
}

UnicodeString AnsiTagText(std::string_view AValue)
{
    return ValidateTagText(AnsiToUnicode(AValue));
}

UnicodeString ValidateTagText(const UnicodeString& AText)
{
    UnicodeString result = Trim(AText);
    for (size_t i = 0; i < result.size(); ++i) {
        const char16_t c = result[i];
        // The text ends at the first control character other than tab, line feed and carriage
        // return: "Title", a zero and "junk" give "Title". Trimming is done before the cut, so
        // spaces just in front of it remain.
        if (c < 32 && c != 9 && c != 10 && c != 13) {
            result.resize(i);
            break;
        }
    }
    return result;
}
