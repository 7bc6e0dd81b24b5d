/*
 * Connects playlist files with the rest of the program in both directions. For reading, the
 * manager picks a format by extension, creates its reader, fills in the file name, receiver and
 * flags, and lets it report entries to that receiver. For writing, a writer collects lines in
 * memory, and its bytes are encoded only when the file is saved. The expander uses the reading
 * path on behalf of the file manager and feeds each entry back into it, which may reach the
 * expander again for a nested playlist; a per-thread list of open playlists keeps that recursion
 * finite.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

#include "Common/Common.FileStat.h"
#include "Common/Common.PlaylistText.h"
#include "Common/Common.UTF8.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "version3/Services/Files/ORVO.FileManager.FileNames.h"
#include "version3/Services/Files/ORVO.FileManager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOCustomPlaylistFormatReader)
IMPLEMENT_CLASS(TORVOCustomPlaylistFormatWriter)
IMPLEMENT_CLASS(TORVOPlaylistFormatsManager)
IMPLEMENT_CLASS(TORVOPlaylistExpander, [](TClassBuilder<TORVOPlaylistExpander>& c) {
    c.Implements<IORVOFileManagerObjectExpander>();
})

bool TryParsePlaylistInteger(std::u16string_view AText, Int64& AValue)
{
    const bool negative = !AText.empty() && AText.front() == u'-';
    if (negative)
        AText.remove_prefix(1);
    // Catches the empty text and a lone "-". On every failure AValue keeps what it had.
    if (AText.empty())
        return false;
    UInt64 value = 0;
    // The negative range reaches one further than the positive, so the magnitude is gathered
    // unsigned and the lowest Int64 still parses.
    const UInt64 limit = negative ? UInt64(std::numeric_limits<Int64>::max()) + 1 : std::numeric_limits<Int64>::max();
    for (char16_t c : AText) {
        if (c < u'0' || c > u'9')
            return false;
        const UInt64 digit = c - u'0';
        // Tested before multiplying, so value never passes the limit. For positive numbers
        // 922337203685477580 may still take a 7, giving the largest Int64, but not an 8.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    // The unsigned subtraction wraps to the two's complement pattern, which also works for the
    // lowest Int64, where negating a signed value would overflow.
    AValue = negative ? Int64(0 - value) : Int64(value);
    return true;
}

UnicodeString PlaylistSingleLine(UnicodeString AText)
{
    ReplacePlaylistBreaks(AText, false, u' ');
    return AText;
}

Cardinal PlaylistSecondsToDuration(Int64 ASeconds)
{
    // The last whole second that fits is 4294967, giving 4294967000 ms; from 4294968 on the result
    // is the largest Cardinal.
    constexpr Int64 maxSeconds = std::numeric_limits<Cardinal>::max() / 1000;
    if (ASeconds <= 0)
        return 0;
    return ASeconds > maxSeconds ? std::numeric_limits<Cardinal>::max() : Cardinal(ASeconds * 1000);
}

// --- Reader ---------------------------------------------------------------------------------

UnicodeString TORVOCustomPlaylistFormatReader::ExpandFileName(const UnicodeString& AName)
{
    return ExpandRelativeFileName(FileName, AName);
}

void TORVOCustomPlaylistFormatReader::CheckPlaylistSize(TStream* AStream)
{
    // Only what lies after the position counts, and a rest of exactly the cap passes.
    const Int64 size = AStream->Size() - AStream->Position();
    if (size > MaxPlaylistFileSize)
        throw EReadError(Format(SPlaylistFileTooLarge, {size, MaxPlaylistFileSize}));
}

UnicodeString TORVOCustomPlaylistFormatReader::ReadText(TStream* AStream, Int64 AMaxBytes)
{
    // A positive AMaxBytes bounds the read by itself, so a large file may still be sampled; only
    // an unlimited read has to pass the cap.
    if (AMaxBytes <= 0)
        CheckPlaylistSize(AStream);
    TNUXTextEncoding encoding = teNone;
    UnicodeString text;
    StreamReadText(AStream, GetDefaultEncoding(), encoding, AMaxBytes, text);
    return text;
}

void TORVOCustomPlaylistFormatReader::LoadFromStream(TStream* AStream)
{
    const UnicodeString text = ReadText(AStream);
    ParseText(text);
}

void TORVOCustomPlaylistFormatReader::Load()
{
    if (!HasSomethingToRead())
        return;
    // A FIFO or device would block the open or the read.
    TORVOFileFindData data;
    CheckFileData(FileName, data);
    if (!(data.State & TORVOFileFindData::StateFound))
        return;
    std::unique_ptr<TNUXFileStream, TORVOPlaylistFormatFree> stream(OpenFileForRead(FileName));
    // A file that did not open ends quietly here, while errors raised during reading go on to the
    // caller.
    if (stream)
        LoadFromStream(stream.get());
}

void TORVOCustomPlaylistFormatReader::DoItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo,
                                             Integer APlaybackIndex)
{
    if (Receiver)
        Receiver->OnItem(AFileName, APlaybackIndex, AFileInfo);
}

void TORVOCustomPlaylistFormatReader::DoCustomData(Integer AIndex, const UnicodeString& AValue)
{
    if (Receiver)
        Receiver->OnCustomData(AIndex, AValue);
}

// --- Writer ---------------------------------------------------------------------------------

namespace {

// The default code page writes every ASCII unit as its own byte, and reads
// it back: answered once per page.
bool PageKeepsASCII()
{
    static std::atomic<Cardinal> known{0}, keeps{0};
    // The page is stored plus one so that 0 can mean "not asked yet". When the default page
    // changes, the stored number no longer matches and the answer is worked out again.
    const Cardinal page = DefaultCodePage.load(std::memory_order_relaxed) + 1;
    if (known.load(std::memory_order_acquire) == page)
        return keeps.load(std::memory_order_relaxed) == page;
    UnicodeString units(128, u'\0');
    AnsiString expected(128, '\0');
    for (size_t i = 0; i < 128; ++i) {
        units[i] = char16_t(i);
        expected[i] = char(i);
    }
    AnsiString bytes;
    const bool result = WideToAnsiStringExactly(units, bytes) && bytes == expected;
    // The answer is stored before the page it belongs to. The release store of known pairs with
    // the acquire load above, so a thread that sees its page there also sees the answer for it.
    keeps.store(result ? page : 0, std::memory_order_relaxed);
    known.store(page, std::memory_order_release);
    return result;
}

} // namespace

void TORVOCustomPlaylistFormatWriter::WriteLine(std::u16string_view AText)
{
    FText.append(AText);
    FText.append(u"\r\n");
}

void TORVOCustomPlaylistFormatWriter::WriteCustomData(Integer AIndex, Integer AValue)
{
    WriteCustomData(AIndex, IntToStr(AValue));
}

UnicodeString TORVOCustomPlaylistFormatWriter::MakeFileName(const UnicodeString& AName) const
{
    UnicodeString name;
    AppendFileName(AName, name);
    return name;
}

void TORVOCustomPlaylistFormatWriter::AppendFileName(const UnicodeString& AName, UnicodeString& AText) const
{
    // Appends instead of returning a string, so a writer can build the name directly in the text
    // that BeginLine gave it.
    if (FAbsolutePaths)
        AText += AName;
    else
        AText += MakeRelativeFileName(AName, WideExtractFilePath(FFileName));
}

UnicodeString& TORVOCustomPlaylistFormatWriter::BeginLine()
{
    // An offset survives the text growing and moving in memory, where a pointer to the line would
    // not. There is a single offset, so lines cannot be nested.
    FLineStart = FText.size();
    return FText;
}

void TORVOCustomPlaylistFormatWriter::EndSingleLine()
{
    // Only the part since BeginLine is changed, which leaves the breaks of earlier lines alone.
    // The line's own CR LF must come afterwards, or it would be blanked as well.
    ReplacePlaylistBreaks(std::span(FText).subspan(FLineStart), false, u' ');
    EndLine();
}

AnsiString TORVOCustomPlaylistFormatWriter::GetBytes()
{
    if (!FFinished) {
        // Set before the trailer is written, so a second GetBytes, or a Save after one, does not
        // append the trailer again.
        FFinished = true;
        WriteTrailer();
    }
    switch (GetEncoding()) {
    case teUnicode: {
        AnsiString bytes;
        // Reserved, not sized: the text's bytes are written once, not after zeros.
        bytes.reserve(2 + FText.size() * 2);
        // The length is given because the signature is raw bytes, not text. It announces UTF-16
        // with the low byte first.
        bytes.append("\xFF\xFE", 2);
        // On a little-endian machine the units already lie in memory in file order and are copied
        // whole; elsewhere each is split, so U+0416 becomes the bytes 16 04.
        if constexpr (std::endian::native == std::endian::little)
            bytes.append(reinterpret_cast<const char*>(FText.data()), FText.size() * 2);
        else
            for (char16_t c : FText) {
                bytes += char(c & 0xFF);
                bytes += char(c >> 8);
            }
        return bytes;
    }
    case teUTF8:
        return "\xEF\xBB\xBF" + EncodeUTF8(FText);
    default: {
        AnsiString bytes;
        // Most lists are ASCII: their bytes are their units wherever the page
        // keeps ASCII as it is.
        if (ASCIIPrefixLength(FText) == FText.size() && PageKeepsASCII()) {
            bytes.resize(FText.size());
            NarrowASCII(FText, bytes.data());
            return bytes;
        }
        // Tried before UTF-8, so a text goes out in the page whenever the page holds all of it; a
        // single character it lacks moves the whole file to UTF-8.
        if (WideToAnsiStringExactly(FText, bytes))
            return bytes;
        return (MarksUTF8Fallback() ? "\xEF\xBB\xBF" : "") + EncodeUTF8(FText);
    }
    }
}

bool TORVOCustomPlaylistFormatWriter::Save()
{
    try {
        // The bytes are complete before the save routine is entered, so an error while making them
        // does not touch the existing file.
        SaveFileAtomically(FFileName, GetBytes());
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// --- Manager --------------------------------------------------------------------------------

namespace {

TUnitGlobal<TORVOPlaylistFormatsManager> GManager;

// The extension with its dot, or empty.
std::u16string_view LastExtension(std::u16string_view AFileName)
{
    // Whichever of these characters comes last decides: "a.b/list.pls" gives ".pls", while
    // "a.pls/list" ends at "/" and "x.cue:2" at ":", so both give nothing.
    const size_t pos = AFileName.find_last_of(u" .\\/:");
    if (pos == std::u16string_view::npos || AFileName[pos] != u'.')
        return {};
    return AFileName.substr(pos);
}

} // namespace

TORVOPlaylistFormatsManager::TORVOPlaylistFormatsManager()
{
    // The reference is kept so that the destructor can unregister the very object registered here.
    FExpander = TComPtr<IUnknown>(static_cast<IORVOFileManagerObjectExpander*>(New<TORVOPlaylistExpander>()));
    FileManagerInstance()->RegisterExtension(FExpander.Get());
}

TORVOPlaylistFormatsManager::~TORVOPlaylistFormatsManager()
{
    // The file manager may already be gone at shutdown, and then there is nothing to take back
    // from it.
    if (!FileManagerAssigned())
        return;
    TORVOFileManager* manager = FileManagerInstance();
    if (FKnownFormat)
        manager->KnownFormats()->Remove(FKnownFormat);
    manager->UnregisterExtension(FExpander.Get());
}

void TORVOPlaylistFormatsManager::Register(const UnicodeString& AMask, const UnicodeString& ADescription,
                                           TORVOPlaylistFormatWriterClass AWriterClass,
                                           TORVOPlaylistFormatReaderClass AReaderClass)
{
    // The order of registration is the order of search. FindFormat hands out pointers into this
    // vector, and growing may move its elements, so no such pointer may be held across a Register.
    FFormats.push_back({AMask, ADescription, AReaderClass, AWriterClass});
    UpdateKnownFormats();
}

void TORVOPlaylistFormatsManager::UpdateKnownFormats()
{
    TORVOFileManagerKnownFormats* formats = FileManagerInstance()->KnownFormats();
    // Nothing has been added yet on the first registration. Later ones replace the entry, because
    // its masks are fixed when it is added.
    if (FKnownFormat)
        formats->Remove(FKnownFormat);
    FKnownFormat = formats->Add(u"-", GetMasks(), ffcPlaylist);
}

UnicodeString TORVOPlaylistFormatsManager::GetMasks() const
{
    UnicodeString masks;
    // Masks are joined without a separator, so each has to bring its closing ";": "*.pls;" and
    // "*.xspf;" give "*.pls;*.xspf;".
    for (const TORVOPlaylistFormatInfo& info : FFormats)
        if (info.ReaderClass)
            masks += info.Mask;
    return masks;
}

bool TORVOPlaylistFormatsManager::FindFormat(std::u16string_view AFileName,
                                             const TORVOPlaylistFormatInfo*& AInfo) const
{
    const std::u16string_view ext = LastExtension(AFileName);
    if (ext.empty())
        return false;
    // The "*" and the ";" make the match cover a whole mask: ".as" becomes "*.as;", which is not
    // found in "*.asx;". A mask registered without its last ";" would not match.
    const UnicodeString pattern = WideLowerCase(u"*" + UnicodeString(ext) + u";");
    for (const TORVOPlaylistFormatInfo& info : FFormats)
        if (WideLowerCase(info.Mask).find(pattern) != UnicodeString::npos) {
            AInfo = &info;
            return true;
        }
    return false;
}

bool TORVOPlaylistFormatsManager::CreateReader(const UnicodeString& AFileName,
                                               TORVOPlaylistFormatReaderPtr& AReader) const
{
    const TORVOPlaylistFormatInfo* info = nullptr;
    // Only the first format that matches is considered; if it has no reader, a later one with the
    // same extension is not tried.
    if (!FindFormat(AFileName, info) || !info->ReaderClass)
        return false;
    AReader.reset(info->ReaderClass());
    return true;
}

bool TORVOPlaylistFormatsManager::CreateWriter(const UnicodeString& AFileName, bool AAbsolutePaths,
                                               TORVOPlaylistFormatWriterPtr& AWriter) const
{
    const TORVOPlaylistFormatInfo* info = nullptr;
    // A format registered with a null writer class is read only, and asking for its writer gives
    // false.
    if (!FindFormat(AFileName, info) || !info->WriterClass)
        return false;
    AWriter.reset(info->WriterClass(AFileName, AAbsolutePaths));
    return true;
}

void TORVOPlaylistFormatsManager::PrepareReader(TORVOCustomPlaylistFormatReader* AReader,
                                                const UnicodeString& AFileName, IORVOPlaylistReceiver* AReceiver,
                                                Integer AFlags) const
{
    // These fields must be set before any load: the flags decide whether the file is read at all,
    // and FileName is the base for relative names.
    AReader->Receiver = AReceiver;
    AReader->FileName = AFileName;
    AReader->ReadFileInfo = AFlags & PlaylistLoadFileInfo;
    AReader->ReadCustomData = AFlags & PlaylistLoadCustomData;
    AReader->ReadContent = AFlags & PlaylistLoadContent;
}

bool TORVOPlaylistFormatsManager::Load(const UnicodeString& AFileName, IORVOPlaylistReceiver* AReceiver,
                                       Integer AFlags) const
{
    TORVOPlaylistFormatReaderPtr reader;
    if (!CreateReader(AFileName, reader))
        return false;
    PrepareReader(reader.get(), AFileName, AReceiver, AFlags);
    reader->Load();
    return true;
}

bool TORVOPlaylistFormatsManager::LoadFromStream(TStream* AStream, const UnicodeString& AFileName,
                                                 IORVOPlaylistReceiver* AReceiver, Integer AFlags) const
{
    TORVOPlaylistFormatReaderPtr reader;
    if (!CreateReader(AFileName, reader))
        return false;
    PrepareReader(reader.get(), AFileName, AReceiver, AFlags);
    // Load of the reader makes this test itself, but its LoadFromStream does not. When nothing is
    // wanted the stream stays where it was, and the result is still true.
    if (reader->HasSomethingToRead())
        reader->LoadFromStream(AStream);
    return true;
}

TORVOPlaylistFormatsManager* PlaylistFormats()
{
    return GManager.Get();
}

// --- Expander -------------------------------------------------------------------------------

namespace {

// Hands each entry back to the file manager with the caller's attributes,
// receiver and terminate flag.
class TORVOPlaylistExpandHelper : public TNUXInterfacedObject, public virtual IORVOPlaylistReceiver {
    DECLARE_CLASS(TORVOPlaylistExpandHelper, TNUXInterfacedObject)
public:
    // The pointers and the flag belong to the caller of Expand and are only borrowed, so the
    // helper must not outlive that call.
    TORVOPlaylistExpandHelper(IORVOFileManagerFilesReceiver* AReceiver,
                              TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated)
        : FReceiver(AReceiver), FAttributes(AAttributes), FTerminated(ATerminated) {}

    void OnGroup(const UnicodeString&, bool) override {}
    void OnItem(const UnicodeString& AFileName, Integer, IKUBFileInfo* AFileInfo) override
    {
        // Once the flag is set the reader still runs through the rest of its entries, but none of
        // them is added.
        if (!FTerminated)
            FileManagerInstance()->AddObject(AFileName, AFileInfo, FTerminated, FAttributes, FReceiver);
    }
    void OnCustomData(Integer, const UnicodeString&) override {}

private:
    IORVOFileManagerFilesReceiver* FReceiver;
    TORVOFileManagerExpandAttributes* FAttributes;
    // A reference, so that a stop raised while one entry is added reaches the remaining entries
    // and the caller as well.
    bool& FTerminated;
};
IMPLEMENT_CLASS(TORVOPlaylistExpandHelper, [](TClassBuilder<TORVOPlaylistExpandHelper>& c) {
    c.Implements<IORVOPlaylistReceiver>();
})

// The playlists being expanded on this thread, outermost first.
thread_local std::vector<std::pair<UInt64, UInt64>> GExpanding;

} // namespace

bool TORVOPlaylistExpander::Expand(const UnicodeString& AFileName, Integer AAttributes, bool& ATerminated,
                                   TORVOFileManagerExpandAttributes* AExpandAttributes,
                                   IORVOFileManagerFilesReceiver* AReceiver)
{
    // A folder may carry a playlist extension too; false declines it, as it does a name whose
    // attributes are -1.
    if (AAttributes == -1 || TORVOFileManagerAttrsHelper::IsDirectory(AAttributes))
        return false;
    const TORVOPlaylistFormatInfo* info = nullptr;
    if (!PlaylistFormats()->FindFormat(AFileName, info) || !info->ReaderClass)
        return false;
    TORVOFileFindData data;
    CheckFileData(AFileName, data);
    // Device and inode identify the file itself, so the same playlist reached by another spelling
    // of its path is recognised.
    const std::pair<UInt64, UInt64> id{data.Device, data.Inode};
    // Taken (so the playlist is not added as a file), but not read again.
    if (GExpanding.size() >= size_t(MaxPlaylistNesting) ||
        std::find(GExpanding.begin(), GExpanding.end(), id) != GExpanding.end())
        return true;
    // Only playlists still open are on the list, so one that is listed twice in a row is expanded
    // twice, while one that lists itself is not entered again.
    GExpanding.push_back(id);
    struct TPop {
        // Runs on an exception too. Otherwise a playlist that failed with EReadError would stay on
        // the list and be passed over on this thread from then on.
        ~TPop() { GExpanding.pop_back(); }
    } pop;
    TComPtr<IORVOPlaylistReceiver> helper(New<TORVOPlaylistExpandHelper>(AReceiver, AExpandAttributes, ATerminated));
    // The entries are added during this call: the reader reports each one to the helper, which
    // passes it to the file manager before the next is read.
    return PlaylistFormats()->Load(AFileName, helper.Get(), PlaylistLoadAll);
}

// Nothing runs at start-up, because the first call of PlaylistFormats makes the manager.
const TUnit ORVOPlaylistsFormatsUnit = {
    "ORVO.Playlists.Formats",
    nullptr,
    [] { GManager.Free(); },
};

} // namespace v3
