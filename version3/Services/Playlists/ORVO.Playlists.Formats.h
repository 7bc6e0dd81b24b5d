#pragma once
// Playlist files without knowing any one format: the reader and writer
// bases, the receiver a reader reports to, the registry of formats chosen by
// extension, and the expander through which the file manager adds a
// playlist file's entries in its place.
//
// Names are Linux names: "\" of a read name becomes "/", a name not starting
// with "/" resolves against the playlist's folder, and relative writing
// takes only a leading base that ends at a delimiter.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/Services/Files/KUB.FileInfo.h"
#include "version3/Services/Files/ORVO.FileManager.KnownFormats.h"

namespace v3 {

// A playlist file larger than this is refused (EReadError) before it is read.
inline constexpr Int64 MaxPlaylistFileSize = Int64(64) << 20;
inline constexpr const char16_t* SPlaylistFileTooLarge = u"The playlist file has %d bytes; at most %d are read";

// Load flags.
inline constexpr Integer PlaylistLoadFileInfo = 1;   // entries carry the information the file holds
inline constexpr Integer PlaylistLoadCustomData = 2; // playlist properties are reported
inline constexpr Integer PlaylistLoadContent = 4;    // entries and groups are reported
inline constexpr Integer PlaylistLoadAll = 7;

// The playlist properties a file may hold, by their custom-data index.
enum TORVOPlaylistCustomData : Integer {
    pcdName, pcdCursor, pcdReadOnly, pcdSummary, pcdFlags, pcdPreimage, pcdFormatGroup, pcdFormatLine1,
    pcdFormatLine2, pcdSortBy, pcdID
};
inline constexpr Integer PlaylistCustomDataCount = 11;

struct IORVOPlaylistReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistReceiver, IUnknown, "{3AA113E9-E162-4E30-863A-93CAE30FBB95}")
    virtual void OnGroup(const UnicodeString& AName, bool AExpanded) = 0;
    // AFileInfo: nil when the file holds only the name. APlaybackIndex: -1
    // when the format keeps no playback order.
    virtual void OnItem(const UnicodeString& AFileName, Integer APlaybackIndex, IKUBFileInfo* AFileInfo) = 0;
    virtual void OnCustomData(Integer AIndex, const UnicodeString& AValue) = 0;
};

// Lives for one load.
class TORVOCustomPlaylistFormatReader : public TObject {
    DECLARE_CLASS(TORVOCustomPlaylistFormatReader, TObject)
public:
    bool ReadFileInfo = false;
    bool ReadCustomData = false;
    bool ReadContent = false;
    UnicodeString FileName;
    TComPtr<IORVOPlaylistReceiver> Receiver;

    // An entry's name made absolute against the playlist file.
    virtual UnicodeString ExpandFileName(const UnicodeString& AName);
    virtual bool SupportsCustomData() { return false; }
    // teNone: the signature decides, else ANSI.
    virtual TNUXTextEncoding GetDefaultEncoding() { return teNone; }
    // The whole decoded text; formats that read text override it.
    virtual void ParseText(std::u16string_view AText) {}
    // The rest of the stream as text, then ParseText. A stream of more than
    // MaxPlaylistFileSize bytes raises EReadError.
    virtual void LoadFromStream(TStream* AStream);
    // Content is asked for, or properties that the format holds.
    bool HasSomethingToRead() { return ReadContent || (ReadCustomData && SupportsCustomData()); }
    // Opens FileName when there is something to read; a file that cannot be
    // opened, or that is no regular file, reads as nothing.
    virtual void Load();

protected:
    // Raises EReadError when the rest of the stream is larger than the cap.
    static void CheckPlaylistSize(TStream* AStream);
    // The text from the position, at most AMaxBytes (0: all of it).
    UnicodeString ReadText(TStream* AStream, Int64 AMaxBytes = 0);
    void DoItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo, Integer APlaybackIndex);
    void DoCustomData(Integer AIndex, const UnicodeString& AValue);
};

// Collects the text and writes it out with Save. Writers of formats without
// custom data or groups ignore those calls.
class TORVOCustomPlaylistFormatWriter : public TObject {
    DECLARE_CLASS(TORVOCustomPlaylistFormatWriter, TObject)
public:
    TORVOCustomPlaylistFormatWriter(const UnicodeString& AFileName, bool AAbsolutePaths)
        : FFileName(AFileName), FAbsolutePaths(AAbsolutePaths) {}

    virtual TNUXTextEncoding GetEncoding() { return teAnsi; }
    // AText, then CR LF.
    virtual void WriteLine(std::u16string_view AText);
    virtual void WriteGroup(const UnicodeString& AName, bool AExpanded) {}
    virtual void WriteItem(TKUBCustomFileInfo* AItem, Integer APlaybackIndex) = 0;
    virtual void WriteCustomData(Integer AIndex, const UnicodeString& AValue) {}
    void WriteCustomData(Integer AIndex, Integer AValue);

    // Ends the text (WriteTrailer, once) and writes the file through a
    // temporary file in its folder renamed over it. False when it cannot be
    // opened or written; the old file is then untouched.
    bool Save();
    // The file's bytes: the signature of the encoding, then the text.
    AnsiString GetBytes();

    const UnicodeString& FileName() const { return FFileName; }
    bool AbsolutePaths() const { return FAbsolutePaths; }

protected:
    // The name itself with AbsolutePaths, else relative to the file's folder.
    UnicodeString MakeFileName(const UnicodeString& AName) const;
    void AppendFileName(const UnicodeString& AName, UnicodeString& AText) const;
    // A line made in place in the text, without a copy of its parts: what is
    // appended to the text that BeginLine gives until EndSingleLine is the
    // line, whose own CR and LF become spaces, as PlaylistSingleLine makes them.
    UnicodeString& BeginLine();
    void EndSingleLine();
    // The same for a line whose parts were made single-line as they came.
    void EndLine() { FText.append(u"\r\n"); }
    // Written once, before the file is.
    virtual void WriteTrailer() {}
    // A text in ANSI that the page cannot hold is written as UTF-8 instead;
    // true when that UTF-8 gets its signature (for readers that need one).
    virtual bool MarksUTF8Fallback() { return false; }

private:
    UnicodeString FFileName;
    bool FAbsolutePaths;
    bool FFinished = false;
    UnicodeString FText;
    size_t FLineStart = 0;
};

// An optional "-" and decimal digits within 64 bits; anything else is false.
bool TryParsePlaylistInteger(std::u16string_view AText, Int64& AValue);
// CR and LF as blanks, for a text on a line of its own.
UnicodeString PlaylistSingleLine(UnicodeString AText);
// Durations of the text formats: seconds to milliseconds, kept within the
// record's range (a negative count is 0).
Cardinal PlaylistSecondsToDuration(Int64 ASeconds);

// Readers and writers are freed with Free.
struct TORVOPlaylistFormatFree {
    void operator()(TObject* AObject) const { Free(AObject); }
};
using TORVOPlaylistFormatReaderPtr = std::unique_ptr<TORVOCustomPlaylistFormatReader, TORVOPlaylistFormatFree>;
using TORVOPlaylistFormatWriterPtr = std::unique_ptr<TORVOCustomPlaylistFormatWriter, TORVOPlaylistFormatFree>;

// Class references: what the registry creates.
using TORVOPlaylistFormatReaderClass = TORVOCustomPlaylistFormatReader* (*)();
using TORVOPlaylistFormatWriterClass = TORVOCustomPlaylistFormatWriter* (*)(const UnicodeString& AFileName,
                                                                           bool AAbsolutePaths);
template <class T>
TORVOCustomPlaylistFormatReader* PlaylistReaderClass()
{
    return New<T>();
}
template <class T>
TORVOCustomPlaylistFormatWriter* PlaylistWriterClass(const UnicodeString& AFileName, bool AAbsolutePaths)
{
    return New<T>(AFileName, AAbsolutePaths);
}

struct TORVOPlaylistFormatInfo {
    UnicodeString Mask; // "*.wax;*.asx;*.asf;"
    UnicodeString Description;
    TORVOPlaylistFormatReaderClass ReaderClass = nullptr;
    TORVOPlaylistFormatWriterClass WriterClass = nullptr;
};

// Filled by the formats' start-up routines, only read afterwards (also from
// workers).
class TORVOPlaylistFormatsManager : public TObject {
    DECLARE_CLASS(TORVOPlaylistFormatsManager, TObject)
public:
    // Registers the playlist expander with the file manager.
    TORVOPlaylistFormatsManager();
    // Takes the known-format entry and the expander out of the file manager.
    ~TORVOPlaylistFormatsManager() override;

    void Register(const UnicodeString& AMask, const UnicodeString& ADescription,
                  TORVOPlaylistFormatWriterClass AWriterClass, TORVOPlaylistFormatReaderClass AReaderClass);
    // Replaces the file manager's entry "-" (category ffcPlaylist) by one
    // with the masks of every readable format.
    void UpdateKnownFormats();
    UnicodeString GetMasks() const;
    // By the last extension (after the last "." that no blank, ".", "\", "/"
    // or ":" follows), ignoring case; the first registered match wins.
    bool FindFormat(std::u16string_view AFileName, const TORVOPlaylistFormatInfo*& AInfo) const;
    bool CreateReader(const UnicodeString& AFileName, TORVOPlaylistFormatReaderPtr& AReader) const;
    bool CreateWriter(const UnicodeString& AFileName, bool AAbsolutePaths,
                      TORVOPlaylistFormatWriterPtr& AWriter) const;
    // True when a reader exists, whether or not the file could be read; a
    // reader's errors (a file above the cap, bad XML) pass.
    bool Load(const UnicodeString& AFileName, IORVOPlaylistReceiver* AReceiver, Integer AFlags) const;
    // The same on a stream; AFileName picks the format and is the base of
    // relative names.
    bool LoadFromStream(TStream* AStream, const UnicodeString& AFileName, IORVOPlaylistReceiver* AReceiver,
                        Integer AFlags) const;

    Integer GetCount() const { return Integer(FFormats.size()); }
    const TORVOPlaylistFormatInfo& GetItem(Integer AIndex) const { return FFormats.at(size_t(AIndex)); }

private:
    void PrepareReader(TORVOCustomPlaylistFormatReader* AReader, const UnicodeString& AFileName,
                       IORVOPlaylistReceiver* AReceiver, Integer AFlags) const;

    std::vector<TORVOPlaylistFormatInfo> FFormats;
    TORVOFileManagerKnownFormatInfo* FKnownFormat = nullptr;
    TComPtr<IUnknown> FExpander;
};

// Made on first use, after the file manager; the unit's shutdown frees it.
TORVOPlaylistFormatsManager* PlaylistFormats();

// Opens a playlist file added like any other file and adds its entries in
// its place, each through the file manager again (so folders, playlists and
// containers among them are expanded). A playlist already being expanded on
// this thread (by device and inode) is passed over and nesting stops at
// MaxPlaylistNesting, so playlists that list each other end.
inline constexpr Integer MaxPlaylistNesting = 16;

class TORVOPlaylistExpander : public TNUXInterfacedObject, public virtual IORVOFileManagerObjectExpander {
    DECLARE_CLASS(TORVOPlaylistExpander, TNUXInterfacedObject)
public:
    bool Expand(const UnicodeString& AFileName, Integer AAttributes, bool& ATerminated,
                TORVOFileManagerExpandAttributes* AExpandAttributes,
                IORVOFileManagerFilesReceiver* AReceiver) override;
};

// Frees the manager. Start it after ORVOFileManagerUnit and before the
// formats' units, which register in the order the program lists them.
extern const TUnit ORVOPlaylistsFormatsUnit;

} // namespace v3
