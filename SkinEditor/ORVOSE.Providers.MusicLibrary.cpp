/*
 * Serves a small in-memory table through the music library's provider, selection and storage
 * classes. The provider fills three string tables, binds them to fields and passes its row count
 * to each selection. The selection keeps no cell data: it works out values from the row index,
 * constants or a random generator. The storage creates the provider and sets up grouping by
 * looking fields up by name.
 */
#include "SkinEditor/ORVOSE.Providers.MusicLibrary.h"

#include <random>

#include "MusicLibrary/DataLibrary/YOX.Core.Fields.h"
#include "NUX/Graphics/NUX.MUI.h"

IMPLEMENT_CLASS(TORVOSEMLDataSourceEmulator)
IMPLEMENT_CLASS(TORVOSEMLDataSourceEmulatorDataSelection)
IMPLEMENT_CLASS(TORVOSEMLDataStorage)

namespace {
// Must keep the order of the AddField calls in PopulateFields, because GetValueAsInt32 compares
// these values with a field's Index().
enum : Integer { FieldArtist, FieldAlbum, FieldTitle, FieldMark, FieldFileName, FieldDuration, FieldFileSize, FieldID };
} // namespace

TORVOSEMLDataSourceEmulator::TORVOSEMLDataSourceEmulator()
    : FAlbums(New<TYOXIndexedStrings>()), FArtists(New<TYOXIndexedStrings>()), FTitles(New<TYOXIndexedStrings>())
{
    Fill(FAlbums, u"Album");
    Fill(FArtists, u"Artist");
    Fill(FTitles, u"Title");
}

TORVOSEMLDataSourceEmulator::~TORVOSEMLDataSourceEmulator()
{
    Free(FAlbums);
    Free(FArtists);
    Free(FTitles);
}

void TORVOSEMLDataSourceEmulator::Fill(TYOXIndexedStrings* AStrings, const UnicodeString& AKind)
{
    // Restarted for each table, so three fills leave 58 rows, not 174. Latin letters take numbers
    // 1 to 26; the 32 Cyrillic ones take 27 to 58.
    FMaxRows = 0;
    auto add = [&](char16_t ALetter) {
        ++FMaxRows;
        AStrings->AddWithIndex(FMaxRows, UnicodeString(1, ALetter) + u" " + AKind, Cardinal(FMaxRows));
    };
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter)
        add(letter);
    // This range does not include the letter Yo, which lies outside it in Unicode.
    for (char16_t letter = u'\u0410'; letter <= u'\u042F'; ++letter)
        add(letter);
}

void TORVOSEMLDataSourceEmulator::PopulateFields()
{
    AddField(New<TYOXIndexedStringField>(u"Artist", FArtists));
    AddField(New<TYOXIndexedStringField>(u"Album", FAlbums));
    AddField(New<TYOXIndexedStringField>(u"Title", FTitles));
    AddField(New<TYOXMarkField>(u"Mark"));
    AddField(New<TYOXFileNameField>(u"FileName"));
    AddField(New<TYOXDurationField>(u"Duration"));
    AddField(New<TYOXFileSizeField>(u"FileSize"));
    AddInternalField(New<TYOXIntegerField>(u"ID"));
}

bool TORVOSEMLDataSourceEmulator::CreateSelection(TYOXDataQuery* AQuery, TYOXDataSelection*& ASelection)
{
    // The selection keeps a reference to UsedFields, not a copy, so the query has to outlive it.
    ASelection = New<TORVOSEMLDataSourceEmulatorDataSelection>(AQuery->UsedFields, FMaxRows);
    return true;
}

TYOXDataQuery* TORVOSEMLDataSourceEmulator::CreateQuery(TYOXFilter*, const TYOXFields* AFields)
{
    // The filter stays behind: the demo table has no rows to leave out.
    TYOXDataQuery* query = New<TYOXDataQuery>();
    if (AFields)
        query->UsedFields.Assign(AFields);
    return query;
}

Integer TORVOSEMLDataSourceEmulatorDataSelection::FieldIndex(Integer AColumn) const
{
    // If the query uses Title and Duration, column 1 maps to FieldDuration (5). A column outside
    // the used fields is taken as a field position itself.
    return AColumn >= 0 && AColumn < FUsedFields.Count() ? FUsedFields[AColumn]->Index() : AColumn;
}

Integer TORVOSEMLDataSourceEmulatorDataSelection::GetValueAsInt32(Integer AColumn)
{
    switch (FieldIndex(AColumn)) {
    case FieldMark: {
        // A fresh mark at every read: each refresh shows other marks.
        thread_local std::minstd_rand generator{std::random_device{}()};
        return std::uniform_int_distribution<Integer>(0, 5)(generator);
    }
    case FieldDuration:
        return ORVOSEDemoLibraryDuration;
    case FieldFileSize:
        return ORVOSEDemoLibraryFileSize;
    default:
        // For artist, album and title this is the string's number in its table: row 0 gives 1, the
        // entry for "A". The ID field gets the same number.
        return FRowIndex + 1;
    }
}

// The column is ignored. The text is a constant, so the pointer stays valid after the row changes.
const char16_t* TORVOSEMLDataSourceEmulatorDataSelection::GetValueAsString(Integer, Integer& ALength)
{
    ALength = Integer(std::char_traits<char16_t>::length(ORVOSEDemoLibraryFileName));
    return ORVOSEDemoLibraryFileName;
}

UnicodeString TORVOSEMLDataStorage::GetCaption() { return ReadLocalizedMessage(34); }

void TORVOSEMLDataStorage::CreateBuiltInGroupingTreePresets()
{
    // The names must match those given in PopulateFields.
    GroupingTreePresets()->Add({DataProvider()->FindField(u"Artist"), DataProvider()->FindField(u"Album")},
                               u"Default", {gpaBuiltIn});
}

void TORVOSEMLDataStorage::InitializeTableFields()
{
    TableFieldsForGroupDetails()->Add(DataProvider()->FindField(u"Artist"));
    TableFieldsForGroupDetails()->Add(DataProvider()->FindField(u"Album"));
    TableFieldsForGrouping()->Add(DataProvider()->FindField(u"Artist"));
}
