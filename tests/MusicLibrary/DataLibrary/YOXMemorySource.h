/*
 * The provider keeps a table of variants, one row per record and one cell per field, placed by the
 * field's index. Each query gets a new selection that walks this table from its first row and
 * translates the query's columns into field indexes. The selection refers to the table instead of
 * copying it, so rows must stay unchanged while one is in use. Fields have to be registered before
 * rows are added, because their count sets the width of a row.
 */
#pragma once
// A data provider over rows held in memory, for the data core's tests, fuzz
// target and benchmark: the fields are registered by a set-up callback and
// the selection reads the cells of the used fields. It ignores the query's
// filter, as a source may.
#include <functional>
#include <vector>

#include "MusicLibrary/DataLibrary/YOX.Core.Fields.h"

// An indexed-string field whose cells may hold several indexes.
class TYOXTestMultiValueField : public TYOXIndexedStringField {
public:
    TYOXTestMultiValueField(const UnicodeString& name, TYOXIndexedStrings* strings)
        : TYOXIndexedStringField(name, strings)
    {
        FAttributes.Include(dfaMultiValues);
    }
    // The cell becomes an array of indexes instead of the single index of a plain indexed string.
    void FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell) override
    {
        cell = selection->GetValueAsVariantArray(column);
    }
    // Several indexes make no single number, so the field reports none and leaves the output
    // argument untouched.
    TYOXNumberCell FetchNumber(TYOXDataSelection*, Integer, Double&) override { return TYOXNumberCell::ncNone; }
};

// A mark the storage always needs.
class TYOXTestRequiredField : public TYOXMarkField {
public:
    explicit TYOXTestRequiredField(const UnicodeString& name) : TYOXMarkField(name) { FAttributes.Include(dfaRequired); }
};

// A text nobody groups by.
class TYOXTestCommentField : public TYOXStringField {
public:
    explicit TYOXTestCommentField(const UnicodeString& name) : TYOXStringField(name) { FAttributes.Exclude(dfaCanGroup); }
};

class TYOXMemorySelection : public TYOXDataSelection {
public:
    // Rows and used fields are kept by reference, so both must outlive the selection; only the
    // page flag is copied.
    TYOXMemorySelection(const std::vector<std::vector<Variant>>& rows, const TYOXFields& used, bool nextPage)
        : FRows(rows), FUsed(used), FNextPage(nextPage)
    {
    }
    Double GetValueAsFloat(Integer column) override { return Number(column).AsDouble(); }
    Int64 GetValueAsInt64(Integer column) override { return Number(column).AsInt64(); }
    Integer GetValueAsInt32(Integer column) override { return Number(column).AsInteger(); }
    // The pointer leads into FText, which the next call overwrites: a caller reading two text
    // columns must copy the first before asking for the second.
    const char16_t* GetValueAsString(Integer column, Integer& length) override
    {
        FText = VarToStr(Cell(column));
        length = Integer(FText.size());
        return FText.data();
    }
    using TYOXDataSelection::GetValueAsString;
    // Tells whether the table has rows at all, not whether the current row is valid; it stays true
    // after NextRow has returned false.
    bool HasData() override { return !FRows.empty(); }
    bool HasNextPage() override { return FNextPage; }
    // The selection starts on row 0, so this is called after a row is read: with three rows it
    // returns true, true, false. After false no cell may be read, as FRow is past the end.
    bool NextRow() override { return ++FRow < FRows.size(); }

private:
    // A column counts within the used fields, not within the row: if Title (index 2) and Year
    // (index 3) are used, column 1 reads cell 3.
    const Variant& Cell(Integer column) const { return FRows[FRow][size_t(FUsed[column]->Index())]; }
    const Variant& Number(Integer column) const
    {
        // Static because a reference to it is returned; a local would be gone by then. Null cells
        // thus read as 0 in all three number getters.
        static const Variant zero(0);
        const Variant& cell = Cell(column);
        return cell.IsNull() ? zero : cell;
    }

    const std::vector<std::vector<Variant>>& FRows;
    const TYOXFields& FUsed;
    bool FNextPage;
    size_t FRow = 0;
    UnicodeString FText;
};

class TYOXMemoryProvider : public TYOXDataProvider {
public:
    using TSetup = std::function<void(TYOXMemoryProvider* provider)>;
    // The callback is only stored here and runs in PopulateFields, so whatever it captures must
    // still be alive then.
    explicit TYOXMemoryProvider(TSetup setup) : FSetup(std::move(setup)) {}

    // A row with a cell per field, Empty where not given.
    void AddRow(std::vector<Variant> cells)
    {
        // Pads and also cuts: with three fields, a row of one cell gains two and a row of four
        // loses its last.
        cells.resize(size_t(FieldCount()));
        Rows.push_back(std::move(cells));
    }

    // A row put here directly skips the resizing of AddRow and must be wide enough itself, since
    // cells are read without a bounds check.
    std::vector<std::vector<Variant>> Rows;
    UnicodeString Message;
    // Makes each selection announce a further page. As the filter is ignored, the next query
    // serves the same rows again.
    bool NextPage = false;
    bool Fails = false;                  // CreateSelection raises
    std::vector<TYOXField*> LastUsedFields; // of the last query

protected:
    void PopulateFields() override { FSetup(this); }
    bool CreateSelection(TYOXDataQuery* query, TYOXDataSelection*& selection) override
    {
        // Raised before anything is written, so LastUsedFields still shows the query before and
        // the selection stays unset.
        if (Fails)
            throw EInvalidOperation(u"source failed");
        // Copied, so a test can look at the fields after the query is gone.
        LastUsedFields.assign(query->UsedFields.begin(), query->UsedFields.end());
        selection = New<TYOXMemorySelection>(Rows, query->UsedFields, NextPage);
        selection->MessageText = Message;
        return true;
    }

private:
    TSetup FSetup;
};

// A provider with one field of every kind, as a music library's storage has.
struct TYOXTestLibrary {
    // The fields point to these lists. The destructor frees the provider in its body, before the
    // members are destroyed, so no field outlives its strings.
    TYOXIndexedStrings Artists, Albums, Genres;
    TYOXMemoryProvider* Provider;
    TYOXField *Artist, *Album, *Title, *Year, *Duration, *Size, *Path, *Added, *Genre, *Rating, *Score, *Comment, *Id;

    TYOXTestLibrary()
    {
        // The order of registration gives the fields their indexes, and so the order of the cells
        // passed to AddRow: Artist, Album, Title and so on. The field pointers below are unset
        // until this has run.
        Provider = New<TYOXMemoryProvider>([this](TYOXMemoryProvider* p) {
            p->AddField(Artist = New<TYOXIndexedStringField>(u"Artist", &Artists));
            p->AddField(Album = New<TYOXIndexedStringField>(u"Album", &Albums));
            p->AddField(Title = New<TYOXStringField>(u"Title"));
            p->AddField(Year = New<TYOXIntegerField>(u"Year"));
            p->AddField(Duration = New<TYOXDurationField>(u"Duration"));
            p->AddField(Size = New<TYOXFileSizeField>(u"Size"));
            p->AddField(Path = New<TYOXFileNameField>(u"Path"));
            p->AddField(Added = New<TYOXDateTimeField>(u"Added"));
            p->AddField(Genre = New<TYOXTestMultiValueField>(u"Genre", &Genres));
            p->AddField(Rating = New<TYOXTestRequiredField>(u"Rating"));
            p->AddField(Score = New<TYOXDoubleField>(u"Score"));
            p->AddField(Comment = New<TYOXTestCommentField>(u"Comment"));
            p->AddInternalField(Id = New<TYOXInt64Field>(u"Id"));
        });
    }
    ~TYOXTestLibrary() { Free(Provider); }
    // A copy would free the same provider twice, and the callback would still write to the first
    // object's members.
    TYOXTestLibrary(const TYOXTestLibrary&) = delete;
    TYOXTestLibrary& operator=(const TYOXTestLibrary&) = delete;
};
