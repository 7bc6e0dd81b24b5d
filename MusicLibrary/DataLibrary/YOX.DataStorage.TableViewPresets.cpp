/*
 * Keeps lists of fields paired with summary types, and per-mode column layouts, and moves both
 * between memory and an INI file. A list is edited through Add, Clear or assignment, and each of
 * these ends in Changed, which leads to OnChange. ToText writes the form that ConfigLoad parses,
 * so the two must change together. Layouts pass through as raw bytes that are not interpreted
 * here, and ForEach gives loading and saving the same keys.
 */
#include "MusicLibrary/DataLibrary/YOX.DataStorage.TableViewPresets.h"

IMPLEMENT_CLASS(TYOXDataStorageTableViewGroupDetailsItem)
IMPLEMENT_CLASS(TYOXDataStorageTableViewGroupDetails)
IMPLEMENT_CLASS(TYOXDataStorageTableViewPreset)
IMPLEMENT_CLASS(TYOXDataStorageTableViewPresets)

// --- Items -------------------------------------------------------------------

void TYOXDataStorageTableViewGroupDetailsItem::Assign(const TYOXDataStorageTableViewGroupDetailsItem* source)
{
    FField = source->FField;
    FSummaryType = source->FSummaryType;
}

TYOXDataStorageTableViewGroupDetailsItem* TYOXDataStorageTableViewGroupDetailsItem::Clone() const
{
    // The copy points to the same field object, so it is usable only as long as that field lives.
    return New<TYOXDataStorageTableViewGroupDetailsItem>(FField, FSummaryType);
}

bool TYOXDataStorageTableViewGroupDetailsItem::Equals(const TObject* obj) const
{
    const auto* other = dynamic_cast<const TYOXDataStorageTableViewGroupDetailsItem*>(obj);
    // The cast alone would also accept a subclass, so the class is compared as well. Fields are
    // compared by pointer: two field objects with the same name count as different.
    return other && other->ClassType() == ClassType() && other->FField == FField &&
           other->FSummaryType == FSummaryType;
}

// --- Field lists ---------------------------------------------------------------

void TYOXDataStorageTableViewGroupDetails::Add(TYOXField* field)
{
    // The test has to come first, because the summary type is asked from the field itself.
    if (field)
        Add(field, field->GetGroupSummaryType());
}

void TYOXDataStorageTableViewGroupDetails::Add(TYOXField* field, TYOXFieldGroupSummaryType summaryType)
{
    if (!field)
        return;
    FList.Add(New<TYOXDataStorageTableViewGroupDetailsItem>(field, summaryType));
    Changed({apcStruct});
}

void TYOXDataStorageTableViewGroupDetails::Clear()
{
    FList.Clear();
    Changed({apcStruct});
}

TYOXDataStorageTableViewGroupDetails* TYOXDataStorageTableViewGroupDetails::Clone() const
{
    auto* clone = New<TYOXDataStorageTableViewGroupDetails>();
    // Items are cloned, not shared, so an Assign to an item of one list cannot alter the other.
    // They go straight into FList, so no change is reported, and OnChange is not copied.
    for (const TYOXDataStorageTableViewGroupDetailsItem* item : FList)
        clone->FList.Add(item->Clone());
    return clone;
}

bool TYOXDataStorageTableViewGroupDetails::Equals(const TObject* obj) const
{
    const auto* other = dynamic_cast<const TYOXDataStorageTableViewGroupDetails*>(obj);
    // Equal counts are settled first, so that the loop can index both lists with the same i.
    if (!other || other->ClassType() != ClassType() || other->Count() != Count())
        return false;
    for (Integer i = 0; i < Count(); ++i)
        if (!FList[i]->Equals(other->FList[i]))
            return false;
    return true;
}

void TYOXDataStorageTableViewGroupDetails::DoAssign(TPersistent* source)
{
    const auto* other = dynamic_cast<const TYOXDataStorageTableViewGroupDetails*>(source);
    if (!other) {
        inherited::DoAssign(source);
        return;
    }
    FList.Clear();
    for (const TYOXDataStorageTableViewGroupDetailsItem* item : other->FList)
        FList.Add(item->Clone());
    // One report for the whole replacement, not one per item.
    Changed({apcStruct});
}

UnicodeString TYOXDataStorageTableViewGroupDetails::ToText() const
{
    UnicodeString text;
    for (const TYOXDataStorageTableViewGroupDetailsItem* item : FList) {
        // The summary type must stay within 0 to 9 to fit one digit: 2 becomes "2", giving
        // "2Duration;". A field name must hold no ";", since ConfigLoad splits there.
        text += char16_t(u'0' + Integer(item->SummaryType()));
        text += item->Field()->Name();
        text += u';';
    }
    return text;
}

void TYOXDataStorageTableViewGroupDetails::ConfigLoad(TNUXIniFile* config, std::u16string_view section,
                                                      TYOXDataProvider* dataProvider, std::u16string_view key)
{
    UnicodeString text;
    // Read before anything is cleared. Once this succeeds the old items go, even if no piece of
    // the text proves usable.
    if (!config->ReadStringEx(section, key, text))
        return;
    // Holds back the reports of Clear and of each Add until the whole text is parsed.
    BeginUpdate();
    try {
        Clear();
        // The views point into text, which must stay alive and unchanged during the loop.
        std::u16string_view rest = text;
        while (!rest.empty()) {
            const size_t end = rest.find(u';');
            const std::u16string_view piece = rest.substr(0, end);
            // With "0Artist;2Duration;" the first find gives 7, the piece is "0Artist" and the
            // rest "2Duration;". A last piece without ";" gives npos, and npos + 1 would wrap to 0
            // and repeat the same piece forever, so the rest is emptied instead.
            rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
            // A hand-edited piece that names no field or starts with no digit
            // is dropped like one whose field has gone.
            if (piece.size() < 2 || piece[0] < u'0' || piece[0] > u'9')
                continue;
            // Without a provider no field can be found, so every piece is skipped and the list
            // ends up empty.
            TYOXField* field = dataProvider ? dataProvider->FindField(piece.substr(1)) : nullptr;
            if (!field)
                continue;
            const Integer digit = piece[0] - u'0';
            // A digit above fstSum is no known summary type; the field is kept with its own one.
            Add(field, digit <= Integer(fstSum) ? TYOXFieldGroupSummaryType(digit) : field->GetGroupSummaryType());
        }
    } catch (...) {
        // The bracket is closed on failure too, or the list would stay locked. Items added before
        // the exception remain.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TYOXDataStorageTableViewGroupDetails::ConfigSave(TNUXIniFile* config, std::u16string_view section,
                                                      std::u16string_view key) const
{
    config->WriteString(section, key, ToText());
}

// --- Table-view presets ----------------------------------------------------------

void TYOXDataStorageTableViewPreset::ConfigLoad(TNUXIniFile* config, std::u16string_view section,
                                                std::u16string_view key)
{
    // Emptied on both sides of the read, so neither the previous layout nor part of a failed read
    // survives.
    FLayoutCustom.Clear();
    if (!config->ReadStream(section, key, &FLayoutCustom))
        FLayoutCustom.Clear();
}

void TYOXDataStorageTableViewPreset::ConfigSave(TNUXIniFile* config, std::u16string_view section,
                                                std::u16string_view key)
{
    if (FLayoutCustom.Size() > 0)
        config->WriteStream(section, key, &FLayoutCustom);
    else
        config->DeleteKey(section, key);
}

// Calls proc with a reference to each preset and its full key: "TableView" yields
// "TableView.AlbumThumbnails" first. Being a template defined here, it can be used only within
// this source file.
template <class F>
void TYOXDataStorageTableViewPresets::ForEach(std::u16string_view key, F proc)
{
    const UnicodeString prefix(key);
    proc(FAlbumThumbnails, prefix + u".AlbumThumbnails");
    proc(FGroupDetails, prefix + u".GroupDetails");
    proc(FDefault, prefix + u".Default");
}

void TYOXDataStorageTableViewPresets::ConfigLoad(TNUXIniFile* config, std::u16string_view section,
                                                 std::u16string_view key)
{
    ForEach(key, [&](TYOXDataStorageTableViewPreset& preset, const UnicodeString& presetKey) {
        preset.ConfigLoad(config, section, presetKey);
    });
}

void TYOXDataStorageTableViewPresets::ConfigSave(TNUXIniFile* config, std::u16string_view section,
                                                 std::u16string_view key)
{
    ForEach(key, [&](TYOXDataStorageTableViewPreset& preset, const UnicodeString& presetKey) {
        preset.ConfigSave(config, section, presetKey);
    });
}
