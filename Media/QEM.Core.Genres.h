#pragma once
// The numbered genres of the old tag formats and a user-extendable list of
// further genre names kept in a text file.
#include <memory>

#include "Common/Common.Genres.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "platform/classes/Units.h"

inline constexpr Integer QEMGenreCount = StandardGenreCount;

// Empty outside 0..147.
UnicodeString GenreNameByIndex(Integer AIndex);
// The first standard name equal ignoring case; -1 when none.
Integer GenreIndexByName(std::u16string_view AName);

class TQEMCustomValues : public TObject {
    DECLARE_CLASS(TQEMCustomValues, TObject)
public:
    TQEMCustomValues();
    ~TQEMCustomValues() override;
    // Loads the list (the defaults when the file cannot be read) and drops
    // the predefined entries.
    void Initialize(const UnicodeString& AFileName);
    // Appends a new, not predefined value, keeps the list in logical order and
    // saves it when a file is known.
    void CheckAdd(const UnicodeString& AValue);
    UnicodeString GetValue(Integer AIndex) const { return FValues->Strings(AIndex); }
    Integer Count() const { return FValues->Count(); }

protected:
    virtual bool IsPredefined(const UnicodeString& AValue) const { return false; }
    virtual void PopulateDefaults(TNUXStringList* AList) = 0;

private:
    UnicodeString FFileName;
    TNUXStringList* FValues;
};

class TQEMCustomGenres : public TQEMCustomValues {
    DECLARE_CLASS(TQEMCustomGenres, TQEMCustomValues)
protected:
    bool IsPredefined(const UnicodeString& AValue) const override { return GenreIndexByName(AValue) >= 0; }
    void PopulateDefaults(TNUXStringList* AList) override;
};

// The process's list; created at start-up, freed at shutdown.
TQEMCustomGenres* CustomGenres();
extern const TUnit QEMCoreGenresUnit;
