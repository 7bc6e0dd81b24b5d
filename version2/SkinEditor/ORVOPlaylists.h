#pragma once
// Playlist files of six formats (.plc, .m3u, .m3u8, .pls, .asx, .xspf) read
// into and written from playlist entries, and the registry of the formats by
// extension.
//
// A reader is opened with OpenPlaylist<T>: it loads the file and fills the
// header; the caller then reads GetEntryCount entries. A writer is made with
// CreatePlaylist<T> and collects the file in memory; Close (or freeing it)
// saves it through a temporary file, so a failed save leaves the old file.
//
// Entry paths are native: "/" starts an absolute path, "\" stored by other
// systems becomes "/", a "file://" URL is its path, and a relative path
// belongs to the playlist's folder.
#include <vector>

#include "version2/SkinEditor/ORVOPlayerTypes.h"
#include "version2/Toolkit/MyXML.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace v2 {

struct TORVOPlaylistHeader {
    UnicodeString Name;
    Integer Number = -1;
};

class TORVOCustomPls : public TObject {
    DECLARE_CLASS(TORVOCustomPls, TObject)
public:
    // Saves a writer that was not closed; a failure is not reported here.
    void BeforeDestruction() override;

    const UnicodeString& FileName() const { return FFileName; }
    bool Writing() const { return FWriting; }
    bool AbsolutePaths() const { return FAbsolutePaths; }

    virtual Integer GetEntryCount() = 0;
    virtual bool ReadEntry(TORVOPlaylistEntry* AEntry) = 0;
    virtual bool WriteEntry(TORVOPlaylistEntry* AEntry) = 0;
    // Finishes and saves a writer once; false when it could not be saved.
    virtual bool Close();

    // The reader's header starts as the file's name and -1.
    void OpenForReading(const UnicodeString& AFileName, TORVOPlaylistHeader& AHeader);
    void OpenForWriting(const UnicodeString& AFileName, const TORVOPlaylistHeader& AHeader, bool AAbsolutePaths);

protected:
    virtual void Load(TORVOPlaylistHeader& AHeader) = 0;
    virtual void BeginWrite(const TORVOPlaylistHeader& AHeader) = 0;
    // Before the bytes are saved.
    virtual void FinishWrite() {}
    // True for the formats that do not tell of a failed save.
    virtual bool SilentSave() const { return true; }

    // A stored entry path as a native path.
    UnicodeString ResolvePath(const UnicodeString& APath) const;
    // The entry's path as the writer stores it.
    UnicodeString StoredPath(const TORVOPlaylistEntry* AEntry) const;
    void Write(std::u16string_view AText, TTextEncoding AEncoding);
    void WriteBytes(std::string_view ABytes) { FOutput += ABytes; }

private:
    UnicodeString FFileName;
    bool FWriting = false;
    bool FAbsolutePaths = false;
    bool FClosed = false;
    std::string FOutput;
};

// Line-based formats.
class TORVOCustomPlsFile : public TORVOCustomPls {
    DECLARE_CLASS(TORVOCustomPlsFile, TORVOCustomPls)
public:
    virtual void LoadList(const UnicodeString& AFileName);

protected:
    TORVOStringListW FLines;
    Integer FPosition = 0;
};

class TORVOPLCFile : public TORVOCustomPlsFile {
    DECLARE_CLASS(TORVOPLCFile, TORVOCustomPlsFile)
public:
    Integer GetEntryCount() override { return FLines.Count(); }
    bool ReadEntry(TORVOPlaylistEntry* AEntry) override;
    bool WriteEntry(TORVOPlaylistEntry* AEntry) override;

protected:
    void Load(TORVOPlaylistHeader& AHeader) override;
    void BeginWrite(const TORVOPlaylistHeader& AHeader) override;
};

class TORVOM3UFile : public TORVOCustomPlsFile {
    DECLARE_CLASS(TORVOM3UFile, TORVOCustomPlsFile)
public:
    Integer GetEntryCount() override { return Integer(FRecords.size()); }
    bool ReadEntry(TORVOPlaylistEntry* AEntry) override;
    bool WriteEntry(TORVOPlaylistEntry* AEntry) override;
    virtual TTextEncoding GetEncoding() const { return teAnsi; }

protected:
    void Load(TORVOPlaylistHeader& AHeader) override;
    void BeginWrite(const TORVOPlaylistHeader& AHeader) override;

private:
    struct TRecord {
        UnicodeString Path, Info;
    };
    std::vector<TRecord> FRecords;
};

class TORVOM3U8File : public TORVOM3UFile {
    DECLARE_CLASS(TORVOM3U8File, TORVOM3UFile)
public:
    // The bytes as UTF-8 after an optional EF BB BF.
    void LoadList(const UnicodeString& AFileName) override;
    TTextEncoding GetEncoding() const override { return teUTF8; }
};

class TORVOPLSFile : public TORVOCustomPls {
    DECLARE_CLASS(TORVOPLSFile, TORVOCustomPls)
public:
    ~TORVOPLSFile() override;
    // NumberOfEntries, at most the lines the section holds.
    Integer GetEntryCount() override { return FEntryCount; }
    bool ReadEntry(TORVOPlaylistEntry* AEntry) override;
    bool WriteEntry(TORVOPlaylistEntry* AEntry) override;

protected:
    void Load(TORVOPlaylistHeader& AHeader) override;
    void BeginWrite(const TORVOPlaylistHeader& AHeader) override;
    void FinishWrite() override;
    bool SilentSave() const override { return false; }

private:
    TORVOIniFileW* FIni = nullptr;
    Integer FEntryCount = 0;
    Integer FCounter = 0;
};

// Reading only.
class TORVOASXFile : public TORVOCustomPlsFile {
    DECLARE_CLASS(TORVOASXFile, TORVOCustomPlsFile)
public:
    void LoadList(const UnicodeString& AFileName) override;
    Integer GetEntryCount() override { return FLines.Count(); }
    bool ReadEntry(TORVOPlaylistEntry* AEntry) override;
    bool WriteEntry(TORVOPlaylistEntry*) override { return false; }

protected:
    void Load(TORVOPlaylistHeader& AHeader) override;
    void BeginWrite(const TORVOPlaylistHeader&) override {}
};

// Reading only; ReadEntry answers false when no track is left.
class TORVO2XSPFPlaylist : public TORVOCustomPls {
    DECLARE_CLASS(TORVO2XSPFPlaylist, TORVOCustomPls)
public:
    Integer GetEntryCount() override { return FTrackList ? FTrackList->GetCount() : 0; }
    bool ReadEntry(TORVOPlaylistEntry* AEntry) override;
    bool WriteEntry(TORVOPlaylistEntry*) override { return false; }

protected:
    void Load(TORVOPlaylistHeader& AHeader) override;
    void BeginWrite(const TORVOPlaylistHeader&) override {}

private:
    TMyXMLDocument FDocument;
    UnicodeString FBase;
    TMyXMLNode* FTrackList = nullptr;
    Integer FPosition = 0;
};

template <class T>
T* OpenPlaylist(const UnicodeString& AFileName, TORVOPlaylistHeader& AHeader)
{
    T* playlist = New<T>();
    playlist->OpenForReading(AFileName, AHeader);
    return playlist;
}

template <class T>
T* CreatePlaylist(const UnicodeString& AFileName, const TORVOPlaylistHeader& AHeader, bool AAbsolutePaths)
{
    T* playlist = New<T>();
    playlist->OpenForWriting(AFileName, AHeader, AAbsolutePaths);
    return playlist;
}

// What the registry knows of a format: how to open it for reading.
using TORVOPlsOpener = TORVOCustomPls* (*)(const UnicodeString& AFileName, TORVOPlaylistHeader& AHeader);

class TORVOPlaylistManager : public TObject {
    DECLARE_CLASS(TORVOPlaylistManager, TObject)
public:
    // .plc, .m3u, .m3u8, .asx and .pls.
    TORVOPlaylistManager();

    struct TFormat {
        UnicodeString Extension; // lower case, with the dot
        TORVOPlsOpener Open;
    };
    void RegisterFormat(const UnicodeString& AExtension, TORVOPlsOpener AOpen);
    template <class T>
    void RegisterFormat(const UnicodeString& AExtension)
    {
        RegisterFormat(AExtension, [](const UnicodeString& AFileName, TORVOPlaylistHeader& AHeader) -> TORVOCustomPls* {
            return OpenPlaylist<T>(AFileName, AHeader);
        });
    }
    const std::vector<TFormat>& Formats() const { return FFormats; }

private:
    std::vector<TFormat> FFormats;
};

// The program's registry (with .xspf), made by ORVOPlaylistsUnit.
TORVOPlaylistManager* PlaylistManager();

// The registry and the virtual files manager, from start to end.
extern const TUnit ORVOPlaylistsUnit;

} // namespace v2
