/*
 * Maps genre numbers to names and back through the shared standard table, and keeps a list of
 * extra names that the table does not hold. Initialize fills the list from a file or the defaults
 * and removes standard names; CheckAdd later puts in one name and writes the list back. The unit's
 * start-up function builds the single genre list but does not call Initialize, so the list stays
 * empty until someone does.
 */
#include "Media/QEM.Core.Genres.h"

#include "NUX/Base/NUX.Utils.Strings.h"

IMPLEMENT_CLASS(TQEMCustomValues)
IMPLEMENT_CLASS(TQEMCustomGenres)

namespace {

constexpr const char16_t* DefaultCustomGenres[] = {
    u"Atmospheric", u"Chillout", u"Dark Ambient", u"Dark Folk", u"Doom Metal", u"Downtempo", u"Dream Pop",
    u"Drone", u"Dub", u"Experimental", u"Gothic Metal", u"IDM", u"Krautrock", u"Lounge", u"Mainstream",
    u"Martial", u"Neoclassical", u"Neofolk", u"Piano", u"Pop-Rock", u"Post-Rock", u"Post-Punk",
    u"Rockablliy", u"Romantic", u"Russian", u"Russian Rock", u"Shoegaze", u"Soft Rock", u"Space Rock",
    u"Surf Rock", u"Symphonic Metal", u"Witch House", u"World Music"};

TQEMCustomGenres* GCustomGenres = nullptr;

} // namespace

UnicodeString GenreNameByIndex(Integer AIndex)
{
    const char16_t* name = StandardGenreName(AIndex, gsRevised);
    return name ? UnicodeString(name) : UnicodeString();
}

Integer GenreIndexByName(std::u16string_view AName)
{
    for (Integer i = 0; i < QEMGenreCount; ++i)
        if (WideSameText(AName, StandardGenreName(i, gsRevised)))
            return i;
    return -1;
}

TQEMCustomValues::TQEMCustomValues() : FValues(New<TNUXStringList>())
{
    FValues->SetIgnoryCase(false);
}

TQEMCustomValues::~TQEMCustomValues()
{
    Free(FValues);
}

void TQEMCustomValues::Initialize(const UnicodeString& AFileName)
{
    FFileName = AFileName;
    if (!FValues->LoadFromFile(AFileName)) {
        FValues->Clear();
        PopulateDefaults(FValues);
    }
    // Backwards, because a deletion moves the later entries down by one; counting up would skip
    // the entry after each deleted one.
    for (Integer i = FValues->Count() - 1; i >= 0; --i)
        if (IsPredefined(FValues->Strings(i)))
            FValues->Delete(i);
}

void TQEMCustomValues::CheckAdd(const UnicodeString& AValue)
{
    if (AValue.empty() || FValues->IndexOf(AValue) >= 0 || IsPredefined(AValue))
        return;
    FValues->Add(AValue);
    FValues->SortLogical();
    // Until Initialize has stored a file name, new values live in memory alone.
    if (!FFileName.empty())
        FValues->SaveToFile(FFileName);
}

void TQEMCustomGenres::PopulateDefaults(TNUXStringList* AList)
{
    for (const char16_t* name : DefaultCustomGenres)
        AList->Add(name);
}

TQEMCustomGenres* CustomGenres()
{
    return GCustomGenres;
}

const TUnit QEMCoreGenresUnit = {
    "QEM.Core.Genres", [] { GCustomGenres = New<TQEMCustomGenres>(); }, [] { FreeAndNil(GCustomGenres); }};
