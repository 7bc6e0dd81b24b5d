#pragma once
// The preview's music library has no database: its storage makes a fixed
// demo table of 58 tracks, one per letter (A to Z, then the Cyrillic
// capitals), so the skin's music-library controls show believable content.
#include "MusicLibrary/ORVO.MusicLibrary.Types.h"

inline constexpr Integer ORVOSEDemoLibraryRows = 58;
inline constexpr Integer ORVOSEDemoLibraryDuration = 327;      // seconds
inline constexpr Integer ORVOSEDemoLibraryFileSize = 3357696;  // bytes
inline constexpr const char16_t* ORVOSEDemoLibraryFileName = u"C:\\Test\\Music.mp3";

// The query's filter is not applied: every fetch gives all the rows.
class TORVOSEMLDataSourceEmulator : public TYOXDataProvider {
    DECLARE_CLASS(TORVOSEMLDataSourceEmulator, TYOXDataProvider)
public:
    TORVOSEMLDataSourceEmulator();
    ~TORVOSEMLDataSourceEmulator() override;

    Integer MaxRows() const { return FMaxRows; }
    TYOXIndexedStrings* Artists() const { return FArtists; }

protected:
    void PopulateFields() override;
    bool CreateSelection(TYOXDataQuery* AQuery, TYOXDataSelection*& ASelection) override;
    TYOXDataQuery* CreateQuery(TYOXFilter* AFilter, const TYOXFields* AFields) override;

private:
    // Letter + " " + the kind word, under the row number as index and hash.
    void Fill(TYOXIndexedStrings* AStrings, const UnicodeString& AKind);

    TYOXIndexedStrings* FAlbums;
    TYOXIndexedStrings* FArtists;
    TYOXIndexedStrings* FTitles;
    Integer FMaxRows = 0;
};

// Row r (from 0) holds string number r + 1 of each table; marks are random.
class TORVOSEMLDataSourceEmulatorDataSelection : public TYOXDataSelection {
    DECLARE_CLASS(TORVOSEMLDataSourceEmulatorDataSelection, TYOXDataSelection)
public:
    TORVOSEMLDataSourceEmulatorDataSelection(const TYOXFields& AUsedFields, Integer AMaxRows)
        : FUsedFields(AUsedFields), FMaxRows(AMaxRows)
    {
    }

    Double GetValueAsFloat(Integer AColumn) override { return GetValueAsInt32(AColumn); }
    Int64 GetValueAsInt64(Integer AColumn) override { return GetValueAsInt32(AColumn); }
    Integer GetValueAsInt32(Integer AColumn) override;
    const char16_t* GetValueAsString(Integer AColumn, Integer& ALength) override;
    using TYOXDataSelection::GetValueAsString;
    bool HasData() override { return true; }
    bool NextRow() override { return ++FRowIndex < FMaxRows; }

private:
    // The position of the column's field in the source's field list.
    Integer FieldIndex(Integer AColumn) const;

    const TYOXFields& FUsedFields;
    Integer FMaxRows;
    Integer FRowIndex = 0;
};

class TORVOSEMLDataStorage : public TORVOMLCustomDataStorage {
    DECLARE_CLASS(TORVOSEMLDataStorage, TORVOMLCustomDataStorage)
public:
    using TORVOMLCustomDataStorage::TORVOMLCustomDataStorage;
    // Message 34 of the language file.
    UnicodeString GetCaption() override;

protected:
    TYOXDataProvider* CreateDataProvider() override { return New<TORVOSEMLDataSourceEmulator>(); }
    // "Default": by artist, then album.
    void CreateBuiltInGroupingTreePresets() override;
    // Group details by artist and album, the table grouped by artist.
    void InitializeTableFields() override;
};
