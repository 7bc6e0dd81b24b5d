#pragma once
// Playlist files of every kind: the reader and writer bases, the registry of
// formats by extension (dialog filters, the file manager's "Playlists"
// entry) and the expander that turns a playlist file added to anything into
// the entries it lists.
//
// Names read from a playlist are Linux names: "\" becomes "/" unless the
// name is a URL, and relative names resolve against the playlist's folder.
#include <memory>
#include <span>
#include <vector>

#include "Common/Common.PlaylistText.h"
#include "Media/KUB.FileInfo.h"
#include "Media/ORVO.FileManager.Expanders.h"
#include "Media/ORVO.FileManager.Formats.h"
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "Playlists/ORVO.Playlists.Types.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/os/Encoding.h"

class TNUXBufferedFileStream;

// Text playlists are loaded whole; larger files are refused before anything
// is allocated for them.
inline constexpr Int64 MaxPlaylistTextSize = 256 * 1024 * 1024;
inline constexpr const char16_t* SPlaylistTooLarge = u"Playlist of %d bytes is larger than the %d bytes allowed";
// Raises EReadError when the rest of the stream is larger.
void CheckPlaylistSize(TStream* AStream);

struct IORVOPlaylistItemsReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistItemsReceiver, IUnknown, "{F5E9BEA9-617F-4C22-9E79-14BDD06D3A88}")
    // The items that follow belong to this group.
    virtual void OnGroup(const UnicodeString& AName, bool AExpanded) = 0;
    // AFileInfo is nil when the file knows only the name; APlaybackQueueIndex
    // is -1 when it stores no playback order.
    virtual void OnItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo, Integer APlaybackQueueIndex) = 0;
};

// Readers and writers are freed with Free, so that writers finish their text.
struct TORVOPlaylistFormatFree {
    void operator()(TObject* AObject) const { Free(AObject); }
};

class TORVOPlaylistFormatCustomReader : public TObject {
    DECLARE_CLASS(TORVOPlaylistFormatCustomReader, TObject)
public:
    explicit TORVOPlaylistFormatCustomReader(const UnicodeString& AFileName) : FFileName(AFileName) {}
    // Reads the rest of the stream, which lives as long as the reader.
    explicit TORVOPlaylistFormatCustomReader(TStream* AStream) : FStream(AStream) {}

    // "\" becomes "/" in a name that is no URL; a relative name is resolved
    // against the playlist's folder when the reader has a file name.
    virtual UnicodeString ExpandFileName(std::u16string_view AText);
    // Fills the summary; reports groups and items when AReceiver is not nil.
    virtual void ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver) = 0;
    virtual bool ReadCustomData(const UnicodeString& AKeyName, std::unique_ptr<TMemoryStream>& AValue);
    virtual bool ReadCustomData(const UnicodeString& AKeyName, UnicodeString& AValue);

    // Empty for a reader on a stream.
    const UnicodeString& FileName() const { return FFileName; }

protected:
    // The stream given, else the file opened into AFile: nil when it cannot
    // be opened, or the open error raised when ARaise.
    TStream* OpenInput(std::unique_ptr<TNUXBufferedFileStream>& AFile, bool ARaise = false);
    // A document from the input; an input that cannot be opened gives an
    // empty one (or raises as OpenInput), a bad document raises.
    void LoadDocument(TNUXXMLDocument& ADocument, const TNUXXMLEncoding& ADefaultEncoding = {});
    // The same document told to AWalker as it is read (TNUXXMLDocument::Walk).
    void WalkDocument(TNUXXMLWalker& AWalker, const TNUXXMLEncoding& ADefaultEncoding = {});

    UnicodeString FFileName;
    TStream* FStream = nullptr;
};
using TORVOPlaylistFormatReaderPtr = std::unique_ptr<TORVOPlaylistFormatCustomReader, TORVOPlaylistFormatFree>;

// Holds the whole text of the file, read in the encoding its byte-order mark
// names, else in GetDefaultEncoding. A file that cannot be opened reads as
// empty text.
class TORVOPlaylistFormatCustomTextReader : public TORVOPlaylistFormatCustomReader {
    DECLARE_CLASS(TORVOPlaylistFormatCustomTextReader, TORVOPlaylistFormatCustomReader)
public:
    using TORVOPlaylistFormatCustomReader::TORVOPlaylistFormatCustomReader;
    // Loads the text; data above MaxPlaylistTextSize raises EReadError.
    void AfterConstruction() override;

protected:
    virtual TEncoding* GetDefaultEncoding() { return TEncoding::ANSI(); }
    // Reads the rest of AInput into FData. A reader that reads its text in
    // pieces where it uses it keeps AInput instead, and takes AFile over
    // (the file it was opened from; nil for a stream given).
    virtual void LoadText(TStream* AInput, std::unique_ptr<TNUXBufferedFileStream>& AFile);

    UnicodeString FData;
};

// A text in pieces that each end after a line break (the last one at the
// text's end), so that a walk over the lines of a long file never holds all
// of it: the UTF-16LE bytes of a stream from AStart to AEnd, read a piece at
// a time (a line longer than a piece makes a longer one), or a text held
// whole, given as one piece. A memory stream's bytes are that text: they are
// given as one piece where they are.
class TPlaylistTextPieces {
public:
    TPlaylistTextPieces() = default;
    TPlaylistTextPieces(TStream* AStream, Int64 AStart, Int64 AEnd);
    explicit TPlaylistTextPieces(std::u16string_view AText) : FText(AText) {}
    // The next piece, valid until the next call; False (and an empty
    // piece) at the end.
    bool Next(std::u16string_view& APiece);
    // The units of the text before the piece last given.
    size_t Offset() const { return FOffset; }

private:
    TStream* FStream = nullptr;
    Int64 FPosition = 0;
    Int64 FEnd = 0;
    std::u16string_view FText;
    std::unique_ptr<char16_t[]> FBuffer;
    size_t FCapacity = 0;
    size_t FSize = 0;
    size_t FGiven = 0;
    size_t FOffset = 0;
};
// The units a stream's piece is read in.
inline constexpr size_t PlaylistTextPieceUnits = 32768;

// An optional "-" and decimal digits only, kept to 64 bits (callers keep
// their field's width); anything else gives the default.
Int64 ParsePlaylistInteger(std::u16string_view AText, Int64 ADefault);
// Element names that other players write in any letter case.
bool SamePlaylistXMLName(std::string_view AName, std::string_view AExpected);
// 0 to 15 for a hex digit of either case, else -1.
Integer PlaylistHexDigit(char16_t c);

class TORVOPlaylistFormatCustomWriter : public TObject {
    DECLARE_CLASS(TORVOPlaylistFormatCustomWriter, TObject)
public:
    explicit TORVOPlaylistFormatCustomWriter(const UnicodeString& AFileName) : FFileName(AFileName) {}
    explicit TORVOPlaylistFormatCustomWriter(TStream* AStream) : FStream(AStream) {}

    // What a format has no place for is dropped.
    virtual void WriteCustomData(const UnicodeString& AKeyName, TMemoryStream* AValue) {}
    virtual void WriteCustomData(const UnicodeString& AKeyName, const UnicodeString& AValue) {}
    virtual void WriteGroup(const UnicodeString& AName, bool AExpanded) {}
    virtual void WriteItem(TKUBCustomFileInfo* AItem, Integer APlaybackQueueIndex) = 0;
    virtual void WriteSummary(const TORVOPlaylistSummary& ASummary) {}
    // Ends the text and writes it all out; errors pass. Freeing finishes an
    // unfinished writer too, but loses its errors.
    virtual void Finish() {}

    const UnicodeString& FileName() const { return FFileName; }
    bool SaveAbsolutePaths() const { return FSaveAbsolutePaths; }
    void SetSaveAbsolutePaths(bool AValue) { FSaveAbsolutePaths = AValue; }

protected:
    // The name relative to the writer's folder unless SaveAbsolutePaths.
    UnicodeString PrepareFileName(const UnicodeString& AFileName) const;

    UnicodeString FFileName;
    TStream* FStream = nullptr;
    bool FSaveAbsolutePaths = true;
};
using TORVOPlaylistFormatWriterPtr = std::unique_ptr<TORVOPlaylistFormatCustomWriter, TORVOPlaylistFormatFree>;

// Writes to a buffered file it owns (created or truncated) or to a stream it
// borrows, starting with the preamble of GetEncoding.
class TORVOPlaylistFormatCustomTextWriter : public TORVOPlaylistFormatCustomWriter {
    DECLARE_CLASS(TORVOPlaylistFormatCustomTextWriter, TORVOPlaylistFormatCustomWriter)
public:
    using TORVOPlaylistFormatCustomWriter::TORVOPlaylistFormatCustomWriter;
    ~TORVOPlaylistFormatCustomTextWriter() override;
    // Opens the file and writes the preamble.
    void AfterConstruction() override;
    void BeforeDestruction() override;
    // Writes the trailer (WriteTrailer) once and flushes an owned file.
    void Finish() override;

protected:
    // Nil writes raw UTF-16LE after its byte-order mark.
    virtual TEncoding* GetEncoding() { return TEncoding::ANSI(); }
    // Written by Finish before the file is flushed.
    virtual void WriteTrailer() {}
    // The text in the stream's encoding, then CR LF when ALineBreak.
    void WriteString(std::u16string_view AText, bool ALineBreak = true);

private:
    std::unique_ptr<TNUXBufferedFileStream> FOwnedStream;
    TEncoding* FStreamEncoding = nullptr;
    bool FFinished = false;
};

// UTF-8 without a byte-order mark: the plain-text lists that other players
// read, which would otherwise turn what the ANSI code page lacks into "?".
TEncoding* PlaylistUTF8WithoutBOM();

// Class references: the virtual constructors of a reader or writer class.
struct TORVOPlaylistFormatReaderClass {
    TORVOPlaylistFormatCustomReader* (*CreateOnFile)(const UnicodeString& AFileName);
    TORVOPlaylistFormatCustomReader* (*CreateOnStream)(TStream* AStream);
};
struct TORVOPlaylistFormatWriterClass {
    TORVOPlaylistFormatCustomWriter* (*CreateOnFile)(const UnicodeString& AFileName);
    TORVOPlaylistFormatCustomWriter* (*CreateOnStream)(TStream* AStream);
};

template <class T>
const TORVOPlaylistFormatReaderClass* PlaylistReaderClass()
{
    static constexpr TORVOPlaylistFormatReaderClass cls{
        [](const UnicodeString& AFileName) -> TORVOPlaylistFormatCustomReader* { return New<T>(AFileName); },
        [](TStream* AStream) -> TORVOPlaylistFormatCustomReader* { return New<T>(AStream); }};
    return &cls;
}

template <class T>
const TORVOPlaylistFormatWriterClass* PlaylistWriterClass()
{
    static constexpr TORVOPlaylistFormatWriterClass cls{
        [](const UnicodeString& AFileName) -> TORVOPlaylistFormatCustomWriter* { return New<T>(AFileName); },
        [](TStream* AStream) -> TORVOPlaylistFormatCustomWriter* { return New<T>(AStream); }};
    return &cls;
}

struct TORVOPlaylistFormatInfo {
    UnicodeString Exts; // "*.wax;*.asx;*.asf;"
    UnicodeString Title;
    const TORVOPlaylistFormatReaderClass* ReaderClass = nullptr;
    const TORVOPlaylistFormatWriterClass* WriterClass = nullptr;
};

// The extension of a name as playlists see it: from the last " ", ".", "\",
// "/" or ":" when that is the dot; empty otherwise.
UnicodeString PlaylistFileExt(std::u16string_view AFileName);

// The one registry of playlist formats. Filled during start-up, only read
// afterwards; it puts its expander into the file manager's extensions.
class TORVOPlaylistFormatManager : public TObject {
    DECLARE_CLASS(TORVOPlaylistFormatManager, TObject)
public:
    TORVOPlaylistFormatManager();
    ~TORVOPlaylistFormatManager() override;

    // Appends the format and refreshes the file manager's "Playlists" entry.
    void Register(const UnicodeString& AExts, const UnicodeString& ATitle,
                  const TORVOPlaylistFormatReaderClass* AReaderClass,
                  const TORVOPlaylistFormatWriterClass* AWriterClass);
    // The first registered format listing the extension, ignoring case.
    bool Find(std::u16string_view AFileName, const TORVOPlaylistFormatInfo*& AFormatInfo) const;
    bool FindByExt(std::u16string_view AFileExt, const TORVOPlaylistFormatInfo*& AFormatInfo) const;
    bool CanLoad(std::u16string_view AFileName) const;
    bool CanSave(std::u16string_view AFileName) const;
    bool CreateReader(const UnicodeString& AFileName, TORVOPlaylistFormatReaderPtr& AReader) const;
    bool CreateReader(TStream* AStream, std::u16string_view AFileExt, TORVOPlaylistFormatReaderPtr& AReader) const;
    bool CreateWriter(const UnicodeString& AFileName, TORVOPlaylistFormatWriterPtr& AWriter) const;
    // False when no reader exists; a reader's errors pass after it is freed.
    bool LoadItems(const UnicodeString& AFileName, IORVOPlaylistItemsReceiver* AReceiver) const;
    bool LoadItems(TStream* AStream, std::u16string_view AFileExt, IORVOPlaylistItemsReceiver* AReceiver) const;
    // Resets the summary and reads only it.
    bool LoadSummary(const UnicodeString& AFileName, TORVOPlaylistSummary& ASummary) const;

    // The Exts of every readable format, in registration order.
    UnicodeString CreateOpenDialogExtList() const;
    UnicodeString CreateOpenDialogFilter() const;
    // Title "|" Exts "|" of every writable format.
    UnicodeString CreateSaveDialogFilter() const;

    Integer Count() const { return Integer(FFormats.size()); }
    const TORVOPlaylistFormatInfo& Formats(Integer AIndex) const { return FFormats[AIndex]; }

private:
    TORVOFileManagerKnownFormatInfo* FFormatHandle = nullptr;
    std::vector<TORVOPlaylistFormatInfo> FFormats;
    TComPtr<IORVOFileManagerObjectExpander> FExpander;
};

// Made on first use (the file manager must exist); the unit's shutdown frees it.
TORVOPlaylistFormatManager* PlaylistFormatManager();
// No URL is one.
bool IsPlaylistFile(const UnicodeString& AFileName);
// Not empty, and every entry is one.
bool IsPlaylistFileList(TNUXStringList* AList);

// Playlist files in the file manager's expansion. Each entry goes through
// AddObject again (a folder is scanned, a nested playlist expanded) with the
// caller's terminate flag. A playlist already being expanded on this thread
// (by device and inode) is skipped, and nesting stops at
// MaxPlaylistNesting, so lists that name each other end.
inline constexpr Integer MaxPlaylistNesting = 16;

class TORVOPlaylistExpander : public TInterfacedObjectEx, public virtual IORVOFileManagerObjectExpander {
    DECLARE_CLASS(TORVOPlaylistExpander, TInterfacedObjectEx)
public:
    bool Expand(const UnicodeString& AFileName, Cardinal AFileAttrs, IORVOFileManagerFilesReceiver* AReceiver,
                TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated) override;
};

// Frees the format manager at shutdown. Start it after the file manager's
// units and before the codecs' units, which register the formats in the
// order the program lists them.
extern const TUnit ORVOPlaylistsFormatsUnit;
