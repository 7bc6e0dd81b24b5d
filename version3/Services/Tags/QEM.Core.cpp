/*
 * Reads one audio file's tags, saves them back, and searches the registered formats for the one
 * that understands the file. For each candidate class the manager calls a static Create, which
 * builds the container, sets its flags and size, and lets LoadFromStream run the format's own
 * Load; the first container that reports itself loaded wins. GetInfo merges that container's tags
 * into one record and then drops the container. Saving runs the other way: the format's Save
 * describes byte edits against the current file and SaveChanges applies them. Formats must be
 * registered before a search, because within a pass the registration order decides.
 */
#include "version3/Services/Tags/QEM.Core.h"

#include <algorithm>

#include "Common/Common.IniText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.FileUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTag)
IMPLEMENT_CLASS(TQEMTagsContainer)
IMPLEMENT_CLASS(TQEMTagsManager)

// --- TQEMTag -----------------------------------------------------------------

TNUXTextEncoding TQEMTag::GetTextEncoding() const
{
    return Attributes.Contains(atoAnsiEncoding) ? teAnsi : teUnicode;
}

// Takes TagSize over only when the source is itself a tag; from any other file info the target
// keeps its own. Deleted, Attributes and TagName are not touched here.
void TQEMTag::DoAssign(const TKUBCustomFileInfo* ASource)
{
    inherited::DoAssign(ASource);
    if (auto* source = dynamic_cast<const TQEMTag*>(ASource))
        TagSize = source->TagSize;
}

// --- TQEMTagsContainer -------------------------------------------------------

std::unique_ptr<TQEMTagsContainer> TQEMTagsContainer::Create(const TQEMTagsContainerClass* AClass,
                                                             const UnicodeString& AFileName, Cardinal AFlags)
{
    std::unique_ptr<TQEMTagsContainer> result(AClass->Create());
    // Name, flags and size go in before the load, because LoadFromStream copies the name and size
    // into the tags.
    result->FFileName = AFileName;
    result->FFlags = AFlags;
    // A virtual class is returned unread, since LoadFromStream would throw for it.
    if (!AClass->Attributes.Contains(tcaVirtual)) {
        TNUXMappedFileStream stream(AFileName);
        if (stream.IsOpened()) {
            result->FFileSize = stream.Size();
            result->LoadFromStream(&stream);
        }
    }
    return result;
}

std::unique_ptr<TQEMTagsContainer> TQEMTagsContainer::Create(const TQEMTagsContainerClass* AClass,
                                                             TStream* AStream, Cardinal AFlags)
{
    std::unique_ptr<TQEMTagsContainer> result(AClass->Create());
    result->FFlags = AFlags;
    result->FFileSize = AStream->Size();
    if (!AClass->Attributes.Contains(tcaVirtual)) {
        // Rewinding here lets FindCore offer the same stream to one format after another, wherever
        // the previous attempt left its position.
        AStream->SetPosition(0);
        result->LoadFromStream(AStream);
    }
    return result;
}

UnicodeString TQEMTagsContainer::GetFileFormat() const
{
    return WideExtractFileExtUpperNoDot(FFileName);
}

void TQEMTagsContainer::GetMergedInfo(TKUBCustomFileInfo* AInfo) const
{
    AInfo->BeginUpdate();
    try {
        AInfo->Clear();
        AInfo->SetFileName(FFileName);
        AInfo->SetFileSize(FFileSize);
        AInfo->StreamInfo = StreamInfo;
        // The update opened above has to be closed on the error path too, hence the catch that
        // ends it and rethrows.
        for (Integer i = GetTagCount() - 1; i >= 0; --i)
            AInfo->Merge(GetTagItem(i), true);
    } catch (...) {
        AInfo->EndUpdate();
        throw;
    }
    AInfo->EndUpdate();
}

// Changes only the names held in memory and leaves the disk alone, so the file must already be at
// the new place: the next SaveChanges opens it under this name.
void TQEMTagsContainer::Rename(const UnicodeString& ANewFileName)
{
    FFileName = ANewFileName;
    for (Integer i = 0; i < GetTagCount(); ++i)
        GetTagItem(i)->SetFileName(ANewFileName);
}

bool TQEMTagsContainer::SaveChanges()
{
    // A container read from a stream has no name and stops here, unless Rename has given it one.
    if (FFileName.empty() || FClass->Attributes.Contains(tcaVirtual) || FClass->Attributes.Contains(tcaReadOnly))
        return false;
    // The attributes stay: a file that may not be written is not saved.
    TNUXFileStream source(FFileName, NUXFileModeRead);
    if (!source.IsOpened())
        return false;
    try {
        TQEMFileEdits edits;
        // The format only describes its changes, so a refusal at this point leaves the file
        // untouched.
        if (!Save(&source, edits))
            return false;
        QEMApplyEditsToFile(FFileName, &source, edits);
        // The new size is worked out from the edits: a source of 1000 bytes with one 128-byte
        // range replaced by nothing gives 872.
        Int64 size = source.Size();
        for (const TQEMFileEdit& e : edits)
            size += Int64(e.NewBytes.size()) - e.OldSize;
        FFileSize = size;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TQEMTagsContainer::LoadFromStream(TStream* AStream)
{
    if (FClass->Attributes.Contains(tcaVirtual))
        throw EInvalidOperation(ClassName());
    // Load fills the container's StreamInfo, so the copying into the tags has to follow it. When
    // the content is refused, the tags get neither stream information nor name.
    FLoaded = Load(AStream);
    if (!FLoaded)
        return;
    for (Integer i = 0; i < GetTagCount(); ++i) {
        TQEMTag* tag = GetTagItem(i);
        tag->StreamInfo = StreamInfo;
        tag->SetFileName(FFileName);
        tag->SetFileSize(FFileSize);
    }
}

Int64 TQEMTagsContainer::GetTagsSize() const
{
    Int64 size = 0;
    for (Integer i = 0; i < GetTagCount(); ++i)
        size += GetTagItem(i)->TagSize;
    return size;
}

// --- TQEMTagsManager ---------------------------------------------------------

void TQEMTagsManager::RegisterTag(const UnicodeString& AName)
{
    // The search and the equality test must use the same case-blind comparison, or the list would
    // lose its order. A name that differs only in case is dropped and the first spelling stays.
    auto less = [](const UnicodeString& a, const UnicodeString& b) { return CompareText(a, b) < 0; };
    auto at = std::lower_bound(FTagNames.begin(), FTagNames.end(), AName, less);
    if (at == FTagNames.end() || CompareText(*at, AName) != 0)
        FTagNames.insert(at, AName);
}

namespace {

// The list holds "*" + the extension + ";", ignoring case.
bool ListsExt(const TQEMTagsContainerClass* AClass, const UnicodeString& AExt)
{
    const std::u16string_view exts = AClass->SupportedExts;
    if (AExt.empty() || exts.size() < 3)
        return false;
    // The closing semicolon makes the match exact: in "*.aiff;*.aif;" the entry "*.aif;" is not
    // found at 0, where an "f" stands in place of the semicolon, but at 7.
    const UnicodeString entry = u"*" + AExt + u";";
    for (size_t at = 0; at + entry.size() <= exts.size(); ++at)
        if (SameText(exts.substr(at, entry.size()), entry))
            return true;
    return false;
}

} // namespace

// Goes from the most specific hint to the weakest and stops at the first format that loads. An
// extension only sets the order: a format it names must still accept the content, and a misnamed
// file can still be found by the content pass. That pass may try a format again that already
// failed by extension.
bool TQEMTagsManager::FindCore(const UnicodeString& AFileName, bool AProbeOthers, const TCreate& ACreate,
                               std::unique_ptr<TQEMTagsContainer>& AContainer) const
{
    // A format whose creation or load raises is simply not this one.
    auto attempt = [&](const TQEMTagsContainerClass* c) {
        try {
            AContainer = ACreate(c);
        } catch (const std::exception&) {
            AContainer.reset();
        }
        // Creation can succeed without a load, for example when the file did not open, so the
        // loaded flag is what decides.
        if (AContainer && !AContainer->Loaded())
            AContainer.reset();
        return AContainer != nullptr;
    };
    auto pass = [&](const std::function<bool(const TQEMTagsContainerClass*)>& AAccepts) {
        for (const TQEMTagsContainerClass* c : FClasses)
            if (AAccepts(c) && attempt(c))
                return true;
        return false;
    };
    const UnicodeString ext = WideExtractFileExt(AFileName);
    const UnicodeString doubleExt = WideExtractFileExt(AFileName, true);
    // Skipped when the name has no double extension, as the next pass would repeat the same
    // attempts. For ".cue.flac" a format listing the whole pair goes ahead of one listing just
    // ".flac".
    if (doubleExt != ext && pass([&](auto c) { return ListsExt(c, doubleExt); }))
        return true;
    if (pass([&](auto c) { return ListsExt(c, ext); }))
        return true;
    if (pass([](auto c) { return c->Attributes.Contains(tcaCanCheckByContent); }))
        return true;
    if (pass([](auto c) { return c->Attributes.Contains(tcaVirtual); }))
        return true;
    // These formats cannot recognise their content reliably, so they are tried last and only if
    // the caller asks.
    return AProbeOthers && pass([](auto c) { return !c->Attributes.Contains(tcaCanCheckByContent); });
}

bool TQEMTagsManager::Find(const UnicodeString& AFileName, std::unique_ptr<TQEMTagsContainer>& AContainer,
                           Cardinal AFlags) const
{
    auto create = [&](const TQEMTagsContainerClass* c) { return TQEMTagsContainer::Create(c, AFileName, AFlags); };
    return FindCore(AFileName, false, create, AContainer);
}

bool TQEMTagsManager::Find(TStream* AStream, std::unique_ptr<TQEMTagsContainer>& AContainer,
                           bool AAllowProbeWithoutName, const UnicodeString& AFileName, Cardinal AFlags) const
{
    auto create = [&](const TQEMTagsContainerClass* c) { return TQEMTagsContainer::Create(c, AStream, AFlags); };
    // A given name switches the extra probing off, even when its extension matches no format.
    return FindCore(AFileName, AAllowProbeWithoutName && AFileName.empty(), create, AContainer);
}

bool TQEMTagsManager::GetInfo(const UnicodeString& AFileName, std::unique_ptr<TQEMTag>& ATag) const
{
    ATag.reset();
    std::unique_ptr<TQEMTagsContainer> container;
    if (!Find(AFileName, container))
        return false;
    ATag = std::make_unique<TQEMTag>();
    container->GetMergedInfo(ATag.get());
    return true;
}

bool TQEMTagsManager::GetInfo(TStream* AStream, std::unique_ptr<TQEMTag>& ATag, const UnicodeString& AFileName) const
{
    ATag.reset();
    std::unique_ptr<TQEMTagsContainer> container;
    // Probing without a name is off here, so an unnamed stream is not offered to formats that
    // cannot check by content.
    if (!Find(AStream, container, false, AFileName))
        return false;
    ATag = std::make_unique<TQEMTag>();
    container->GetMergedInfo(ATag.get());
    return true;
}

namespace {
TUnitGlobal<TQEMTagsManager> GTagsManager;
} // namespace

TQEMTagsManager* TagsManager()
{
    return GTagsManager.Get();
}

// There is no start-up step, because the first TagsManager() call, such as a format unit
// registering itself, makes the object.
const TUnit QEMCoreUnit = {"v3.QEM.Core", nullptr, [] { GTagsManager.Free(); }};

// --- Text routines -----------------------------------------------------------

UnicodeString DecodeAnsiField(std::string_view ABytes)
{
    UnicodeString text = AnsiToWideString(ABytes);
    // Trimming has to come before the cut: with a zero byte in front of "Rock", cutting first
    // would leave nothing. Blanks that stand just before the cut are kept.
    size_t first = 0, last = text.size();
    while (first < last && text[first] < 33)
        ++first;
    while (last > first && text[last - 1] < 33)
        --last;
    text = text.substr(first, last - first);
    const auto control = std::find_if(text.begin(), text.end(), [](char16_t c) {
        return c < 32 && c != u'\t' && c != u'\n' && c != u'\r';
    });
    text.erase(control, text.end());
    return text;
}

UnicodeString NormalizeLines(const UnicodeString& AText, bool ATrimLines)
{
    UnicodeString result;
    // A flag is used instead of testing the result for emptiness, so that an empty first line
    // still gets its CR LF.
    bool first = true;
    WideSplitLines(AText, [&](std::u16string_view ALine) {
        if (!first)
            result += u"\r\n";
        first = false;
        result += ATrimLines ? Trim(UnicodeString(ALine)) : UnicodeString(ALine);
    });
    return result;
}

// --- Byte routines -----------------------------------------------------------

AnsiString ReadStreamBytes(TStream* AStream, Int64 AOffset, Int64 ACount)
{
    const Int64 size = AStream->Size();
    if (AOffset < 0 || AOffset >= size || ACount <= 0)
        return {};
    AStream->SetPosition(AOffset);
    // The count is limited to what the stream holds before memory is taken, so a huge length from
    // a damaged header allocates no more than the rest of the stream. With 100 bytes, offset 90
    // and count 18, ten come back. The stream's position is moved.
    AnsiString bytes(size_t(std::min(ACount, size - AOffset)), '\0');
    bytes.resize(size_t(AStream->Read(bytes.data(), Int64(bytes.size()))));
    return bytes;
}

// Without a zero byte the whole input is returned. The result points into the caller's bytes and
// must not outlive them.
std::string_view UpToZero(std::string_view ABytes)
{
    return ABytes.substr(0, ABytes.find('\0'));
}

} // namespace v3
