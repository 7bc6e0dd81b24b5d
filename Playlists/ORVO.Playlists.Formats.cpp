/*
 * Picks the reader or writer for a playlist by its file extension, supplies the input, text and
 * number handling that formats share, and feeds a playlist's entries to the file manager. Formats
 * are registered in one manager as extension masks with class references; a load looks up the
 * extension, makes a reader and lets its ReadContent report entries to a receiver. During file
 * manager expansion that receiver is a helper that hands each entry back to AddObject, which may
 * lead to the expander again for a nested playlist. A per-thread chain of file identities ends
 * such recursion. Registration has to come before lookups.
 */
#include "Playlists/ORVO.Playlists.Formats.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>

#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TORVOPlaylistFormatCustomReader)
IMPLEMENT_CLASS(TORVOPlaylistFormatCustomTextReader)
IMPLEMENT_CLASS(TORVOPlaylistFormatCustomWriter)
IMPLEMENT_CLASS(TORVOPlaylistFormatCustomTextWriter)
IMPLEMENT_CLASS(TORVOPlaylistFormatManager)
IMPLEMENT_CLASS(TORVOPlaylistExpander, [](TClassBuilder<TORVOPlaylistExpander>& c) {
    c.Implements<IORVOFileManagerObjectExpander>();
})

// --- Readers -------------------------------------------------------------------

UnicodeString TORVOPlaylistFormatCustomReader::ExpandFileName(std::u16string_view AText)
{
    UnicodeString name(AText);
    // A URL keeps its backslashes, since there they are part of the address; "Music\a.mp3" becomes
    // "Music/a.mp3".
    if (FindPlaylistUnit(name, u'\\', 0) != std::u16string_view::npos && !WideIsURL(name))
        std::replace(name.begin(), name.end(), u'\\', u'/');
    // A reader on a stream has no folder to resolve against, so a relative name is returned still
    // relative.
    if (FFileName.empty())
        return name;
    return ExpandRelativeFileName(FFileName, name);
}

bool TORVOPlaylistFormatCustomReader::ReadCustomData(const UnicodeString&, std::unique_ptr<TMemoryStream>& AValue)
{
    // The base knows no custom data, but it still empties the result so that a caller never goes
    // on with a value from an earlier key.
    AValue.reset();
    return false;
}

bool TORVOPlaylistFormatCustomReader::ReadCustomData(const UnicodeString&, UnicodeString& AValue)
{
    AValue.clear();
    return false;
}

// The pointer returned is borrowed: it belongs to whoever gave the stream, or to AFile, and in
// that case it dies with AFile. Callers therefore declare their file variable outside the block
// that uses the stream.
TStream* TORVOPlaylistFormatCustomReader::OpenInput(std::unique_ptr<TNUXBufferedFileStream>& AFile, bool ARaise)
{
    if (FStream)
        return FStream;
    if (ARaise)
        AFile = OpenBufferedFileForReading(FFileName);
    else if (!TryOpenBufferedFileForReading(FFileName, AFile))
        return nullptr;
    return AFile.get();
}

void TORVOPlaylistFormatCustomReader::LoadDocument(TNUXXMLDocument& ADocument, const TNUXXMLEncoding& ADefaultEncoding)
{
    std::unique_ptr<TNUXBufferedFileStream> file;
    if (TStream* stream = OpenInput(file)) {
        // The check comes before the parser sees anything, so an oversized document costs no
        // memory.
        CheckPlaylistSize(stream);
        ADocument.LoadFromStream(stream, ADefaultEncoding);
    }
}

void TORVOPlaylistFormatCustomReader::WalkDocument(TNUXXMLWalker& AWalker, const TNUXXMLEncoding& ADefaultEncoding)
{
    std::unique_ptr<TNUXBufferedFileStream> file;
    if (TStream* stream = OpenInput(file)) {
        CheckPlaylistSize(stream);
        TNUXXMLDocument::Walk(stream, ADefaultEncoding, AWalker);
    }
}

void CheckPlaylistSize(TStream* AStream)
{
    // Only what lies after the current position counts, because reading starts there; a stream of
    // 300 bytes standing at 100 is measured as 200.
    const Int64 size = AStream->Size() - AStream->Position();
    if (size > MaxPlaylistTextSize)
        throw EReadError(Format(SPlaylistTooLarge, {size, MaxPlaylistTextSize}));
}

// The text is loaded here and not in the constructor because LoadText and GetDefaultEncoding are
// virtual, and a base constructor would not reach a derived class's overrides.
void TORVOPlaylistFormatCustomTextReader::AfterConstruction()
{
    TORVOPlaylistFormatCustomReader::AfterConstruction();
    std::unique_ptr<TNUXBufferedFileStream> file;
    if (TStream* stream = OpenInput(file)) {
        CheckPlaylistSize(stream);
        // An override of LoadText may move the file out to keep it open; otherwise it closes when
        // this method returns.
        LoadText(stream, file);
    }
}

void TORVOPlaylistFormatCustomTextReader::LoadText(TStream* AInput, std::unique_ptr<TNUXBufferedFileStream>&)
{
    StreamReadText(AInput, GetDefaultEncoding(), FData);
}

// The end is rounded down to whole 16-bit units and never lies before the start: from 10 to 15
// there are 5 bytes, 4 of them count, and FEnd is 14.
TPlaylistTextPieces::TPlaylistTextPieces(TStream* AStream, Int64 AStart, Int64 AEnd)
    : FStream(AStream), FPosition(AStart), FEnd(AStart + std::max<Int64>(AEnd - AStart, 0) / 2 * 2)
{
    static_assert(std::endian::native == std::endian::little, "UTF-16LE is read as it is held");
    // Bytes in memory are the text already: one piece where they are.
    auto* memory = dynamic_cast<TCustomMemoryStream*>(AStream);
    // The start has to be even because the memory is indexed in 16-bit units. With AStart 2 and
    // FEnd 10 the view skips one unit and holds four. Clearing FStream is what tells Next that the
    // text is held whole.
    if (memory && FEnd <= memory->Size() && AStart % 2 == 0) {
        FText = std::u16string_view(static_cast<const char16_t*>(memory->Memory()) + AStart / 2, size_t(FEnd - AStart) / 2);
        FStream = nullptr;
    }
}

bool TPlaylistTextPieces::Next(std::u16string_view& APiece)
{
    // The last piece is only consumed now, which keeps its view valid between calls and lets
    // Offset name the start of the piece the caller is holding.
    const size_t given = std::exchange(FGiven, 0);
    FOffset += given;
    if (!FStream) {
        // For a text held whole, the first call gives everything and the second starts at its end,
        // so it gives an empty piece and False. The bound keeps substr from raising when the
        // offset is past the text.
        APiece = FText.substr(std::min(FOffset, FText.size()));
        FGiven = APiece.size();
        return !APiece.empty();
    }
    // What followed the last piece's final break starts this one.
    std::copy(FBuffer.get() + given, FBuffer.get() + FSize, FBuffer.get());
    FSize -= given;
    for (;;) {
        // Both are 0 on the first call, so the buffer is first allocated here, with 32768 units.
        // It doubles only when a line fills it without a break: 65536, then 131072.
        if (FSize == FCapacity) { // one line fills the buffer
            FCapacity = std::max(PlaylistTextPieceUnits, FCapacity * 2);
            auto buffer = std::make_unique_for_overwrite<char16_t[]>(FCapacity);
            std::copy(FBuffer.get(), FBuffer.get() + FSize, buffer.get());
            FBuffer = std::move(buffer);
        }
        // Both bounds are even, so a unit is never split between two reads. After the growth above
        // there is always room, so each pass either reads something or is at the end.
        const Int64 bytes = std::min(Int64(FCapacity - FSize) * 2, FEnd - FPosition);
        if (bytes > 0) {
            // The position is set before every read, so others may move the stream between two
            // calls.
            FStream->SetPosition(FPosition);
            FStream->ReadBuffer(FBuffer.get() + FSize, bytes);
            FPosition += bytes;
            FSize += size_t(bytes) / 2;
        }
        const bool atEnd = FPosition >= FEnd;
        size_t cut = FSize;
        // Before the end, the piece is cut after the last break that is certain. A buffer holding
        // "ab", CR, LF, "cd" gives the first four units and keeps "cd" for the next call. At the
        // end everything left is given, with or without a break.
        if (!atEnd) {
            // A CR at the end may be the first half of a CR LF.
            if (cut > 0 && FBuffer[cut - 1] == u'\r')
                --cut;
            while (cut > 0 && FBuffer[cut - 1] != u'\r' && FBuffer[cut - 1] != u'\n')
                --cut;
        }
        // A cut of 0 before the end means that no complete line is in the full buffer; the loop
        // then enlarges it and reads on.
        if (cut > 0) {
            APiece = std::u16string_view(FBuffer.get(), cut);
            FGiven = cut;
            return true;
        }
        if (atEnd) {
            APiece = {};
            return false;
        }
    }
}

// A lone "-", a "+", a blank or any other character gives the default, not the digits read so far:
// "12 " does not give 12. Digits beyond 64 bits wrap instead of failing, so callers check the
// range themselves.
Int64 ParsePlaylistInteger(std::u16string_view AText, Int64 ADefault)
{
    const bool negative = !AText.empty() && AText[0] == u'-';
    if (negative)
        AText.remove_prefix(1);
    if (AText.empty())
        return ADefault;
    UInt64 value = 0;
    for (char16_t c : AText) {
        // A character below "0" wraps to a huge unsigned value and so fails the same test as one
        // above "9".
        const unsigned digit = unsigned(c) - u'0'; // one compare for both bounds
        if (digit > 9)
            return ADefault;
        value = value * 10 + digit;
    }
    // Negating while still unsigned avoids signed overflow, so the smallest 64-bit value comes out
    // right as well.
    return Int64(negative ? 0 - value : value);
}

bool SamePlaylistXMLName(std::string_view AName, std::string_view AExpected)
{
    // The sizes are compared first because std::equal takes the second range's length on trust.
    // The cast to Byte matters since std::tolower is undefined for negative values, which bytes
    // above 127 can be in a plain char.
    return AName.size() == AExpected.size() &&
           std::equal(AName.begin(), AName.end(), AExpected.begin(),
                      [](char a, char b) { return std::tolower(Byte(a)) == std::tolower(Byte(b)); });
}

Integer PlaylistHexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// --- Writers -------------------------------------------------------------------

UnicodeString TORVOPlaylistFormatCustomWriter::PrepareFileName(const UnicodeString& AFileName) const
{
    if (FSaveAbsolutePaths)
        return AFileName;
    return ExtractRelativeFileName(AFileName, WideExtractFilePath(FFileName));
}

TORVOPlaylistFormatCustomTextWriter::~TORVOPlaylistFormatCustomTextWriter() = default;

void TORVOPlaylistFormatCustomTextWriter::AfterConstruction()
{
    TORVOPlaylistFormatCustomWriter::AfterConstruction();
    // A stream given to the constructor is used from where it stands; only without one is the file
    // created, and then FOwnedStream keeps it open as long as the writer.
    if (!FStream) {
        FOwnedStream = CreateBufferedFileForWriting(FFileName);
        FStream = FOwnedStream.get();
    }
    // The encoding is asked for once and kept, so that the preamble and all later text agree.
    FStreamEncoding = GetEncoding();
    const TBytes preamble = FStreamEncoding ? FStreamEncoding->GetPreamble() : TEncoding::Unicode()->GetPreamble();
    if (!preamble.empty())
        FStream->WriteBuffer(preamble.data(), Int64(preamble.size()));
}

void TORVOPlaylistFormatCustomTextWriter::BeforeDestruction()
{
    // Finish runs here, before the destructors, so that a derived class's WriteTrailer can still
    // be reached. An exception must not escape while the object is being freed.
    try {
        Finish();
    } catch (...) {
        // Finish is the place to hear of write errors.
    }
    TORVOPlaylistFormatCustomWriter::BeforeDestruction();
}

void TORVOPlaylistFormatCustomTextWriter::Finish()
{
    // The flag is set before anything is written, so when the trailer fails, the Finish that runs
    // on freeing does not write it a second time.
    if (std::exchange(FFinished, true))
        return;
    WriteTrailer();
    // A borrowed stream is left for its owner to flush.
    if (FOwnedStream)
        FOwnedStream->Flush();
}

void TORVOPlaylistFormatCustomTextWriter::WriteString(std::u16string_view AText, bool ALineBreak)
{
    static_assert(std::endian::native == std::endian::little, "UTF-16LE is written as it is held");
    // Both cases write the units as they lie in memory, so the line break takes four bytes here
    // and only two below.
    if (!FStreamEncoding || FStreamEncoding->CodePage() == 1200) {
        FStream->WriteBuffer(AText.data(), Int64(AText.size() * sizeof(char16_t)));
        if (ALineBreak)
            FStream->WriteBuffer(u"\r\n", 2 * sizeof(char16_t));
        return;
    }
    const TBytes bytes = FStreamEncoding->GetBytes(AText);
    FStream->WriteBuffer(bytes.data(), Int64(bytes.size()));
    if (ALineBreak)
        FStream->WriteBuffer("\r\n", 2);
}

// The one static instance is shared by all callers and must not be freed. The empty preamble is
// what makes the text writer start without a mark.
TEncoding* PlaylistUTF8WithoutBOM()
{
    class TUTF8WithoutBOMEncoding : public TUTF8Encoding {
    public:
        TBytes GetPreamble() const override { return {}; }
    };
    static TUTF8WithoutBOMEncoding encoding;
    return &encoding;
}

// --- The manager ---------------------------------------------------------------

UnicodeString PlaylistFileExt(std::u16string_view AFileName)
{
    // Stopping at the other separators keeps a dot in a folder name from counting: "/a.b/list"
    // gives nothing, "/a.b/list.xspf" gives ".xspf", and "list.xspf copy" gives nothing because
    // the blank comes last.
    const size_t i = AFileName.find_last_of(u" .\\/:");
    if (i == std::u16string_view::npos || AFileName[i] != u'.')
        return {};
    return UnicodeString(AFileName.substr(i));
}

TORVOPlaylistFormatManager::TORVOPlaylistFormatManager()
    : FExpander(New<TORVOPlaylistExpander>())
{
    FileManagerInstance()->RegisterExtension(FExpander.Get());
}

TORVOPlaylistFormatManager::~TORVOPlaylistFormatManager()
{
    // At shutdown the file manager may already be gone, and asking for its instance then would be
    // wrong; there is nothing left to unregister from.
    if (!FileManagerAssigned())
        return;
    FileManagerInstance()->KnownFormats()->Remove(FFormatHandle);
    FileManagerInstance()->UnregisterExtension(FExpander.Get());
}

void TORVOPlaylistFormatManager::Register(const UnicodeString& AExts, const UnicodeString& ATitle,
                                          const TORVOPlaylistFormatReaderClass* AReaderClass,
                                          const TORVOPlaylistFormatWriterClass* AWriterClass)
{
    // The format goes in first so that the list built below includes it. Growing the vector can
    // move its elements, so a pointer obtained from Find must not be kept across a Register.
    FFormats.push_back({AExts, ATitle, AReaderClass, AWriterClass});
    TORVOFileManagerKnownFormats* known = FileManagerInstance()->KnownFormats();
    // The entry holds a finished extension list, so it is replaced as a whole each time a format
    // is added.
    if (FFormatHandle)
        known->Remove(FFormatHandle);
    FFormatHandle = known->Add(u"Playlists", CreateOpenDialogExtList(), ffcPlaylist);
}

bool TORVOPlaylistFormatManager::Find(std::u16string_view AFileName, const TORVOPlaylistFormatInfo*& AFormatInfo) const
{
    return FindByExt(PlaylistFileExt(AFileName), AFormatInfo);
}

bool TORVOPlaylistFormatManager::FindByExt(std::u16string_view AFileExt,
                                           const TORVOPlaylistFormatInfo*& AFormatInfo) const
{
    // Cleared first, so callers may pass an uninitialised pointer and find nil after a failure.
    AFormatInfo = nullptr;
    if (AFileExt.empty())
        return false;
    for (const TORVOPlaylistFormatInfo& info : FFormats)
        if (WideIsMaskListContainsExt(info.Exts, AFileExt)) {
            AFormatInfo = &info;
            return true;
        }
    return false;
}

bool TORVOPlaylistFormatManager::CanLoad(std::u16string_view AFileName) const
{
    const UnicodeString ext = PlaylistFileExt(AFileName);
    return !ext.empty() && WideIsMaskListContainsExt(CreateOpenDialogExtList(), ext);
}

bool TORVOPlaylistFormatManager::CanSave(std::u16string_view AFileName) const
{
    const TORVOPlaylistFormatInfo* info;
    return Find(AFileName, info) && info->WriterClass;
}

bool TORVOPlaylistFormatManager::CreateReader(const UnicodeString& AFileName,
                                              TORVOPlaylistFormatReaderPtr& AReader) const
{
    const TORVOPlaylistFormatInfo* info;
    if (!Find(AFileName, info) || !info->ReaderClass)
        return false;
    AReader.reset(info->ReaderClass->CreateOnFile(AFileName));
    return true;
}

bool TORVOPlaylistFormatManager::CreateReader(TStream* AStream, std::u16string_view AFileExt,
                                              TORVOPlaylistFormatReaderPtr& AReader) const
{
    const TORVOPlaylistFormatInfo* info;
    if (!FindByExt(AFileExt, info) || !info->ReaderClass)
        return false;
    // The reader only borrows AStream, which has to outlive it.
    AReader.reset(info->ReaderClass->CreateOnStream(AStream));
    return true;
}

bool TORVOPlaylistFormatManager::CreateWriter(const UnicodeString& AFileName,
                                              TORVOPlaylistFormatWriterPtr& AWriter) const
{
    const TORVOPlaylistFormatInfo* info;
    if (!Find(AFileName, info) || !info->WriterClass)
        return false;
    AWriter.reset(info->WriterClass->CreateOnFile(AFileName));
    return true;
}

bool TORVOPlaylistFormatManager::LoadItems(const UnicodeString& AFileName, IORVOPlaylistItemsReceiver* AReceiver) const
{
    TORVOPlaylistFormatReaderPtr reader;
    if (!CreateReader(AFileName, reader))
        return false;
    // ReadContent needs a summary to fill even when only the items are wanted; this one is thrown
    // away.
    TORVOPlaylistSummary summary;
    reader->ReadContent(summary, AReceiver);
    return true;
}

bool TORVOPlaylistFormatManager::LoadItems(TStream* AStream, std::u16string_view AFileExt,
                                           IORVOPlaylistItemsReceiver* AReceiver) const
{
    TORVOPlaylistFormatReaderPtr reader;
    if (!CreateReader(AStream, AFileExt, reader))
        return false;
    TORVOPlaylistSummary summary;
    reader->ReadContent(summary, AReceiver);
    return true;
}

bool TORVOPlaylistFormatManager::LoadSummary(const UnicodeString& AFileName, TORVOPlaylistSummary& ASummary) const
{
    // The reset comes before the lookup, so a file without a reader leaves an empty summary and
    // not the previous file's.
    ASummary.Reset();
    TORVOPlaylistFormatReaderPtr reader;
    if (!CreateReader(AFileName, reader))
        return false;
    reader->ReadContent(ASummary, nullptr);
    return true;
}

UnicodeString TORVOPlaylistFormatManager::CreateOpenDialogExtList() const
{
    // The lists are joined with nothing between them, so each Exts has to end in ";": "*.wax;" and
    // "*.xspf;" give "*.wax;*.xspf;".
    UnicodeString list;
    for (const TORVOPlaylistFormatInfo& info : FFormats)
        if (info.ReaderClass)
            list += info.Exts;
    return list;
}

UnicodeString TORVOPlaylistFormatManager::CreateOpenDialogFilter() const
{
    return u"All Supported|" + CreateOpenDialogExtList();
}

UnicodeString TORVOPlaylistFormatManager::CreateSaveDialogFilter() const
{
    UnicodeString filter;
    for (const TORVOPlaylistFormatInfo& info : FFormats)
        if (info.WriterClass)
            filter += info.Title + u"|" + info.Exts + u"|";
    return filter;
}

namespace {

// Guards the making and freeing of the manager, not its use: the pointer is used after the lock is
// released. The mutex is not recursive, so the manager's constructor and destructor must not call
// PlaylistFormatManager.
std::mutex GPlaylistFormatManagerLock;
TORVOPlaylistFormatManager* GPlaylistFormatManager = nullptr;

} // namespace

TORVOPlaylistFormatManager* PlaylistFormatManager()
{
    std::lock_guard lock(GPlaylistFormatManagerLock);
    if (!GPlaylistFormatManager)
        GPlaylistFormatManager = New<TORVOPlaylistFormatManager>();
    return GPlaylistFormatManager;
}

bool IsPlaylistFile(const UnicodeString& AFileName)
{
    // Only the name is judged; the file need not exist or hold a playlist.
    return !WideIsURL(AFileName) && PlaylistFormatManager()->CanLoad(AFileName);
}

bool IsPlaylistFileList(TNUXStringList* AList)
{
    if (!AList || AList->Count() == 0)
        return false;
    for (Integer i = 0; i < AList->Count(); ++i)
        if (!IsPlaylistFile(AList->Strings(i)))
            return false;
    return true;
}

// --- The expander --------------------------------------------------------------

namespace {

using TPlaylistIdentity = std::pair<UInt64, UInt64>; // device, inode

// The playlists being expanded on this thread, outermost first.
thread_local std::vector<TPlaylistIdentity> GPlaylistChain;

} // namespace

// Feeds each entry back into the file manager with the run's attributes and
// terminate flag; once the run is cancelled the rest is dropped.
class TORVOPlaylistExpandHelper : public TInterfacedObject, public virtual IORVOPlaylistItemsReceiver {
    DECLARE_CLASS(TORVOPlaylistExpandHelper, TInterfacedObject)
public:
    // The flag is held by reference and the attributes by plain pointer, so the helper must not be
    // used after the Expand call that made it; only the receiver is counted.
    TORVOPlaylistExpandHelper(IORVOFileManagerFilesReceiver* AReceiver, TORVOFileManagerExpandAttributes* AAttributes,
                              bool& ATerminated)
        : FAttributes(AAttributes), FReceiver(AReceiver), FTerminated(ATerminated)
    {
    }
    // Groups have no counterpart in a file manager run, so only their items go on.
    void OnGroup(const UnicodeString&, bool) override {}
    void OnItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo, Integer) override
    {
        // Tested for every item because an earlier AddObject may have set it. The reader itself is
        // not stopped; it reads on and its items are ignored.
        if (!FTerminated)
            FileManagerInstance()->AddObject(AFileName, AFileInfo, FReceiver.Get(), FAttributes, FTerminated);
    }

private:
    TORVOFileManagerExpandAttributes* FAttributes;
    TComPtr<IORVOFileManagerFilesReceiver> FReceiver;
    bool& FTerminated;
};

IMPLEMENT_CLASS(TORVOPlaylistExpandHelper, [](TClassBuilder<TORVOPlaylistExpandHelper>& c) {
    c.Implements<IORVOPlaylistItemsReceiver>();
})

bool TORVOPlaylistExpander::Expand(const UnicodeString& AFileName, Cardinal AFileAttrs,
                                   IORVOFileManagerFilesReceiver* AReceiver,
                                   TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated)
{
    // False means that this expander does not handle the object; True means that it is dealt with,
    // even if nothing was added.
    if (!TORVOFileManagerAttrsHelper::IsFile(AFileAttrs))
        return false;
    TORVOPlaylistFormatManager* manager = PlaylistFormatManager();
    const TORVOPlaylistFormatInfo* info;
    if (!manager->Find(AFileName, info) || !info->ReaderClass)
        return false;
    struct stat st {};
    if (stat(StringToUtf8(AFileName).c_str(), &st) != 0)
        return false;
    // Device and inode name the file itself, so a symbolic link or another spelling of the path is
    // recognised as the same playlist.
    const TPlaylistIdentity identity{UInt64(st.st_dev), UInt64(st.st_ino)};
    // Taken care of: a playlist inside itself adds nothing more.
    if (Integer(GPlaylistChain.size()) >= MaxPlaylistNesting ||
        std::find(GPlaylistChain.begin(), GPlaylistChain.end(), identity) != GPlaylistChain.end())
        return true;
    // The chain holds only playlists still open. If A lists B and B lists A, it grows to A, B and
    // the second A adds nothing, while a playlist listed twice side by side is expanded both
    // times.
    GPlaylistChain.push_back(identity);
    TComPtr<IORVOPlaylistItemsReceiver> helper(New<TORVOPlaylistExpandHelper>(AReceiver, AAttributes, ATerminated));
    try {
        manager->LoadItems(AFileName, helper.Get());
    } catch (...) {
        // Without this a playlist that failed to load would count as still being expanded, and
        // this thread would skip it from then on.
        GPlaylistChain.pop_back();
        throw;
    }
    GPlaylistChain.pop_back();
    return true;
}

const TUnit ORVOPlaylistsFormatsUnit{"ORVO.Playlists.Formats", nullptr, [] {
                                         // Taken so that freeing cannot overlap with a first use
                                         // on another thread. Pointers handed out earlier are dead
                                         // afterwards.
                                         std::lock_guard lock(GPlaylistFormatManagerLock);
                                         FreeAndNil(GPlaylistFormatManager);
                                     }};
