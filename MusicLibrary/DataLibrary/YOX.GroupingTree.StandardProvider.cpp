/*
 * Fills a grouping tree with the values found in the data and turns its nodes back into filter
 * conditions. PopulateChildren chooses the field for a node's children, creates the helper for
 * that field's class and hands it the value of each row that passes the node's conditions. A
 * helper's Add and AppendFilter are two sides of one mapping: what Add stores as the node's value
 * is what AppendFilter later receives, be it a plain value, a range index, a whole day or a folder
 * path. The provider keeps the levels' fields and sort directions in two parallel lists, and
 * changes to these or to the filter are announced through Changed.
 */
#include "MusicLibrary/DataLibrary/YOX.GroupingTree.StandardProvider.h"

#include <cmath>
#include <limits>

#include "NUX/Base/NUX.Threading.Pool.h"
#include "platform/rtl/DateTime.h"

IMPLEMENT_CLASS(TYOXGroupingTreeDataStandardProviderFieldHelper)
IMPLEMENT_CLASS(TYOXGroupingTreeDataStandardProviderRangedFieldHelper)
IMPLEMENT_CLASS(TYOXGroupingTreeDataStandardProviderDurationFieldHelper)
IMPLEMENT_CLASS(TYOXGroupingTreeDataStandardProviderFileSizeFieldHelper)
IMPLEMENT_CLASS(TYOXGroupingTreeDataStandardProviderDateTimeFieldHelper)
IMPLEMENT_CLASS(TYOXGroupingTreeDataStandardProviderFileNameFieldHelper)
IMPLEMENT_CLASS(TYOXGroupingTreeDataStandardProvider)

namespace {
using THelpers = TYOXGroupingTreeDataStandardProviderFieldHelpers;

// Integers up to this many have a slot of their own in a helper's memo.
constexpr Integer YOXRememberedIntegers = 1 << 16;

// A comparison that gives neither equal nor less, as for values without an order, counts as false,
// so RangeOf goes on to the next bound.
bool IsAtMost(const Variant& value, const Variant& bound)
{
    TVariantRelationship r = VarCompareValue(value, bound);
    return r == vrEqual || r == vrLessThan;
}
} // namespace

// --- Plain values ----------------------------------------------------------

void TYOXGroupingTreeDataStandardProviderFieldHelper::Add(const Variant& value)
{
    // Other kinds of value get -1, which fails the range test below, so they go to Node->Add for
    // every row. The slot made from -1 is never used, as remembered is tested first.
    const Integer integer = value.VarType() == varInteger ? value.AsInteger() : -1;
    const bool remembered = integer >= 0 && integer < YOXRememberedIntegers;
    const size_t slot = size_t(integer);
    if (remembered && slot < FChildOfInteger.size() && FChildOfInteger[slot])
        return; // that value's child is made
    TYOXGroupingTreeNode* child = Node->Add(Field, value, u'\\');
    if (remembered) {
        // The memo grows to the highest value met: 2024 as the first value makes 2025 slots, all
        // nil but the last. A nil slot means that the value was not met yet.
        if (slot >= FChildOfInteger.size())
            FChildOfInteger.resize(slot + 1);
        FChildOfInteger[slot] = child;
    }
    if (child->HasData)
        return; // an earlier row's value: its caption is made
    child->DisplayValue = GetDisplayValue(value);
    // HasChildren must be set before the first row arrives, as a child's caption and flags are
    // made only once.
    child->SetHasChildren(HasChildren);
    child->HasData = true;
}

// excludeSubPaths has no effect on plain values, ranges or days; only the file-name helper reads
// it.
void TYOXGroupingTreeDataStandardProviderFieldHelper::AppendFilter(TYOXFieldFilterGroup* group, const Variant& value,
                                                                   bool excludeSubPaths)
{
    group->Add(Field, value, ffoEquals, Null());
}

UnicodeString TYOXGroupingTreeDataStandardProviderFieldHelper::GetDisplayValue(const Variant& value)
{
    return Field->GetDisplayValue(value);
}

// --- Ranges ----------------------------------------------------------------

Integer TYOXGroupingTreeDataStandardProviderRangedFieldHelper::RangeOf(const Variant& value) const
{
    // Relies on the bounds standing in rising order, as the first match wins. With the duration
    // ranges 600 passes over 59 and stops at index 1, while 601 goes on to index 2.
    for (size_t i = 0; i < FRanges.size(); ++i)
        if (IsAtMost(value, FRanges[i].Bound))
            return Integer(i);
    return Integer(FRanges.size()) - 1;
}

void TYOXGroupingTreeDataStandardProviderRangedFieldHelper::Add(const Variant& value)
{
    // The node's value is the index of the range, not the row's value. Being a small integer it
    // uses the memo of the inherited Add, which also calls this class's GetDisplayValue with the
    // index to get the label.
    TYOXGroupingTreeDataStandardProviderFieldHelper::Add(RangeOf(value));
}

void TYOXGroupingTreeDataStandardProviderRangedFieldHelper::AppendFilter(TYOXFieldFilterGroup* group,
                                                                         const Variant& value, bool excludeSubPaths)
{
    // Matches RangeOf, so a bound value is counted and selected in one
    // range only, and values beyond the last bound still in the last.
    Integer index = value.AsInteger();
    Integer last = Integer(FRanges.size()) - 1;
    // The first range has no lower limit, so it takes one condition and index - 1 is not read
    // below.
    if (index <= 0) {
        group->Add(Field, FRanges[0].Bound, ffoLessThanOrEquals);
        return;
    }
    index = std::min(index, last);
    // The last range is open upwards, so its own bound never appears in a condition. For durations
    // index 4 becomes "above 3600".
    if (index == last) {
        group->Add(Field, FRanges[size_t(index - 1)].Bound, ffoGreaterThan);
        return;
    }
    // A group of its own joins the two limits with AND whatever operation the caller's group has.
    // Duration index 1 becomes above 59 and at most 600.
    TYOXFieldFilterGroup* range = group->AddGroup();
    range->Operation = fgoAND;
    range->Add(Field, FRanges[size_t(index - 1)].Bound, ffoGreaterThan);
    range->Add(Field, FRanges[size_t(index)].Bound, ffoLessThanOrEquals);
}

UnicodeString TYOXGroupingTreeDataStandardProviderRangedFieldHelper::GetDisplayValue(const Variant& value)
{
    Integer index = value.AsInteger();
    return index >= 0 && index < Integer(FRanges.size()) ? FRanges[size_t(index)].Label : UnicodeString();
}

TYOXGroupingTreeDataStandardProviderDurationFieldHelper::TYOXGroupingTreeDataStandardProviderDurationFieldHelper(
    TYOXField* field, TYOXGroupingTreeNode* node)
    : TYOXGroupingTreeDataStandardProviderRangedFieldHelper(field, node)
{
    // The bounds are seconds and belong to their own range. The first is 59 and not 60, so a track
    // of exactly 60 seconds opens the second range, whereas 600 still counts as "1 - 10 min".
    FRanges = {{u"   <  1 min", 59},
               {u" 1 - 10 min", 600},
               {u"10 - 30 min", 1800},
               {u"30 - 60 min", 3600},
               {u"   > 60 min", Cardinal(4294967295U)}};
}

TYOXGroupingTreeDataStandardProviderFileSizeFieldHelper::TYOXGroupingTreeDataStandardProviderFileSizeFieldHelper(
    TYOXField* field, TYOXGroupingTreeNode* node)
    : TYOXGroupingTreeDataStandardProviderRangedFieldHelper(field, node)
{
    // Bytes, with 1 MB as 1024 * 1024: 3 * 1048576 = 3145728. A file of exactly that size is in
    // the first range, one byte more puts it in the second.
    FRanges = {{u"   <= 3 MB", 3145728},
               {u" 3 - 10 MB", 10485760},
               {u"10 - 50 MB", 52428800},
               {u"50 - 100 MB", 104857600},
               {u"   > 100 MB", std::numeric_limits<UInt64>::max()}};
}

// --- Days ------------------------------------------------------------------

void TYOXGroupingTreeDataStandardProviderDateTimeFieldHelper::Add(const Variant& value)
{
    // Cuts the time of day off toward zero: 45000.75 gives 45000 and -2.75 gives -2. Null and
    // empty values share day 0 with the values between -1 and 1.
    Double day = value.IsNull() || value.IsEmpty() ? 0 : std::trunc(value.AsDouble());
    TYOXGroupingTreeDataStandardProviderFieldHelper::Add(day);
}

void TYOXGroupingTreeDataStandardProviderDateTimeFieldHelper::AppendFilter(TYOXFieldFilterGroup* group,
                                                                           const Variant& value, bool excludeSubPaths)
{
    // The values whose whole days (toward zero) are the node's: before
    // 1899-12-30 a day runs from -d down to -(d + 1), and day 0 both ways.
    Double day = value.AsDouble();
    TYOXFieldFilterGroup* range = group->AddGroup();
    range->Operation = fgoAND;
    // Day 45000 selects from 45000 up to but not including 45001.
    if (day > 0) {
        range->Add(Field, day, ffoGreaterThanOrEquals);
        range->Add(Field, day + 1, ffoLessThan);
    } else if (day < 0) {
        // Day -2 selects above -3 up to and including -2, which takes in -2.75 but leaves -3 to
        // its own node.
        range->Add(Field, day - 1, ffoGreaterThan);
        range->Add(Field, day, ffoLessThanOrEquals);
    } else {
        range->Add(Field, -1.0, ffoGreaterThan);
        range->Add(Field, 1.0, ffoLessThan);
    }
}

UnicodeString TYOXGroupingTreeDataStandardProviderDateTimeFieldHelper::GetDisplayValue(const Variant& value)
{
    Double day = value.IsNull() || value.IsEmpty() ? 0 : value.AsDouble();
    // Day 0, where rows without a date are gathered, gets an empty caption instead of 1899.12.30.
    if (std::fabs(day) <= 1E-12)
        return {};
    Word year, month, dayOfMonth;
    DecodeDate(day, year, month, dayOfMonth);
    auto two = [](Word v) { return (v < 10 ? u"0" : u"") + IntToStr(v); };
    UnicodeString text = IntToStr(year);
    // Pads the year to four digits, as two does for month and day to two, so that captions have
    // equal widths: 7 March 2024 reads 2024.03.07.
    text.insert(0, text.size() < 4 ? 4 - text.size() : 0, u'0');
    return text + u'.' + two(month) + u'.' + two(dayOfMonth);
}

// --- Folders ---------------------------------------------------------------

void TYOXGroupingTreeDataStandardProviderFileNameFieldHelper::Add(const Variant& value)
{
    UnicodeString text = VarToStr(value);
    size_t folderLength = TYOXFileNames::FolderPart(text).size();
    // Files of one folder would make the same nodes again, so only the first of them goes through
    // the loop.
    if (!FHandledFolders.Include(text.data(), Integer(folderLength)))
        return;
    TYOXGroupingTreeNode* node = Node;
    size_t cut = Node->IsRoot() ? 0 : Node->Value.ToString().size();
    for (size_t i = cut; i < folderLength; ++i) {
        char16_t c = text[i];
        if (!TYOXFileNames::IsDelimiter(c))
            continue;
        // For "//server/share/" the pair at the start is stepped over without moving cut, so the
        // first segment is "//server" with its prefix.
        if (i + 1 < text.size() && text[i + 1] == c) { // a doubled delimiter stays in the segment
            ++i;
            continue;
        }
        // A delimiter at the very start of a segment makes no node. With the folder part
        // "/music/rock/" the one at 0 only moves cut to 1; the one at 6 gives the path "/music"
        // with caption "music", the one at 11 the path "/music/rock" with caption "rock" beneath
        // it.
        if (i > cut) {
            node = node->Add(Field, text.substr(0, i), c);
            node->DisplayValue = text.substr(cut, i - cut);
            node->Standalone = true;
        }
        cut = i + 1;
    }
    node->SetHasChildren(node->Parent() == Node);
    node->HasData = true;
}

void TYOXGroupingTreeDataStandardProviderFileNameFieldHelper::AppendFilter(TYOXFieldFilterGroup* group,
                                                                           const Variant& value, bool excludeSubPaths)
{
    UnicodeString folder = VarToStr(value);
    size_t last = folder.find_last_of(u'/');
    if (last != UnicodeString::npos && last + 1 != folder.size())
        folder += folder[last];
    group->Add(Field, folder, ffoBeginsWith, excludeSubPaths ? 1 : 0);
}

// --- The helpers by field class --------------------------------------------

THelpers::TKind THelpers::Get(TYOXField* field)
{
    static const std::pair<TClass, TKind> map[] = {
        {TYOXDurationField::StaticClass(), hkDuration},
        {TYOXFileSizeField::StaticClass(), hkFileSize},
        {TYOXDateTimeField::StaticClass(), hkDateTime},
        {TYOXFileNameField::StaticClass(), hkFileName},
    };
    // The outer loop climbs the ancestors and the inner one tries the whole map, so the nearest
    // class wins whatever the order of the entries.
    for (TClass c = field->ClassType(); c; c = c->Parent)
        for (const auto& [fieldClass, kind] : map)
            if (c == fieldClass)
                return kind;
    return hkPlain;
}

std::unique_ptr<TYOXGroupingTreeDataStandardProviderFieldHelper> THelpers::Create(TYOXField* field,
                                                                                 TYOXGroupingTreeNode* node)
{
    switch (Get(field)) {
    case hkDuration: return std::make_unique<TYOXGroupingTreeDataStandardProviderDurationFieldHelper>(field, node);
    case hkFileSize: return std::make_unique<TYOXGroupingTreeDataStandardProviderFileSizeFieldHelper>(field, node);
    case hkDateTime: return std::make_unique<TYOXGroupingTreeDataStandardProviderDateTimeFieldHelper>(field, node);
    case hkFileName: return std::make_unique<TYOXGroupingTreeDataStandardProviderFileNameFieldHelper>(field, node);
    case hkPlain: break;
    }
    return std::make_unique<TYOXGroupingTreeDataStandardProviderFieldHelper>(field, node);
}

void THelpers::AppendFilter(TYOXFieldFilterGroup* group, const TYOXGroupingTreeNodeValue& value, bool excludeSubPaths)
{
    // Made without a node, so no AppendFilter of a helper may touch Node.
    Create(value.Field, nullptr)->AppendFilter(group, value.Value, excludeSubPaths);
}

// --- TYOXGroupingTreeDataStandardProvider ----------------------------------

TYOXGroupingTreeDataStandardProvider::TYOXGroupingTreeDataStandardProvider(TYOXDataProvider* dataProvider)
    : TYOXGroupingTreeCustomDataProvider(dataProvider), FFilter(New<TYOXFieldFilterGroup>(dataProvider))
{
    FFilter->OnChanged = TNotifyEvent(this, &TYOXGroupingTreeDataStandardProvider::FilterChanged);
}

TYOXGroupingTreeDataStandardProvider::~TYOXGroupingTreeDataStandardProvider() { Free(FFilter); }

void TYOXGroupingTreeDataStandardProvider::Add(TYOXField* field, TNUXSortDirection direction)
{
    if (!field)
        return;
    // Both lists must have grown before Changed, as the same index is used for a level's field and
    // its direction.
    FLevels.Add(field);
    FDirections.push_back(direction);
    Changed();
}

void TYOXGroupingTreeDataStandardProvider::Clear()
{
    FLevels.Clear();
    FDirections.clear();
    Changed();
}

void TYOXGroupingTreeDataStandardProvider::LoadFromXML(TNUXXMLNode* node)
{
    // Replaces the whole state. Clear and each Add call Changed, so a preset of three levels
    // announces at least four changes.
    Clear();
    FFilter->DeleteAll();
    if (TNUXXMLNode* fields = node->FindNode("fields"))
        for (Integer i = 0; i < fields->Count(); ++i) {
            TNUXXMLNode* level = fields->Nodes(i);
            TYOXField* field = DataProvider()->FindField(level->NodeValue());
            // A field that is unknown or can't be grouped by is left out, and the levels after it
            // move up.
            if (field && field->Attributes().Contains(dfaCanGroup))
                Add(field, YOXSortDirectionFromText(level->Attributes()->GetValue("sortDirection"), sdAscending));
        }
    TNUXXMLNode* filter = node->FindNode("filter");
    if (filter && filter->Count() > 0)
        FFilter->Load(filter->Nodes(0));
}

void TYOXGroupingTreeDataStandardProvider::SaveToXML(TNUXXMLNode* node)
{
    if (LevelCount() > 0) {
        TNUXXMLNode* fields = node->Add("fields");
        for (Integer i = 0; i < LevelCount(); ++i) {
            TNUXXMLNode* level = fields->Add("field");
            level->SetNodeValue(FLevels[i]->Name());
            level->Attributes()->SetValue("sortDirection", YOXSortDirectionToText(FDirections[size_t(i)]));
        }
    }
    if (!FFilter->IsEmpty())
        FFilter->Save(node->Add("filter"));
}

void TYOXGroupingTreeDataStandardProvider::AppendFilter(TYOXFieldFilterGroup* group,
                                                        const TYOXGroupingTreeNodeValues& values, bool excludeSubPaths)
{
    // Returns before a group is made, so the caller's group gets no empty one.
    if (FFilter->IsEmpty() && values.empty())
        return;
    TYOXFieldFilterGroup* conditions = group->AddGroup();
    conditions->Operation = fgoAND;
    // The filter is copied into a nested group so that its own operation stays apart from the AND
    // around it: a filter "A or B" on a node C gives (A or B) and C.
    if (!FFilter->IsEmpty())
        conditions->AddGroup()->Assign(FFilter);
    for (const TYOXGroupingTreeNodeValue& value : values)
        THelpers::AppendFilter(conditions, value, excludeSubPaths);
}

TYOXField* TYOXGroupingTreeDataStandardProvider::GetAlphabeticIndexField()
{
    if (LevelCount() == 0)
        return nullptr;
    THelpers::TKind kind = THelpers::Get(FLevels[0]);
    // The nodes of these two kinds hold range indexes, which have no first letter to index by.
    return kind == THelpers::hkDuration || kind == THelpers::hkFileSize ? nullptr : FLevels[0];
}

TNUXSortDirection TYOXGroupingTreeDataStandardProvider::GetSortDirection(Integer level)
{
    if (FDirections.empty()) // a filter without levels: nothing to sort
        return sdDefault;
    // Folders nest deeper than the list of levels, so a level may lie beyond it: with two levels,
    // 5 is read as 1. The check above also keeps the upper limit from being -1.
    return FDirections[size_t(std::clamp(level, 0, LevelCount() - 1))];
}

bool TYOXGroupingTreeDataStandardProvider::IsEmpty() { return LevelCount() == 0 && FFilter->IsEmpty(); }

bool TYOXGroupingTreeDataStandardProvider::UsingOneOf(const TYOXFields* fields) { return FLevels.ContainsOneOf(fields); }

void TYOXGroupingTreeDataStandardProvider::PopulateChildren(TYOXGroupingTreeNode* node)
{
    try {
        TYOXField* field;
        // A folder node is filled from its own field again, which gives its subfolders; other
        // nodes go on to the next level. The root and nodes without a field are tested first, so
        // that GetFieldType is not called on nil.
        if (node->IsRoot() || !node->Value.Field || node->Value.Field->GetFieldType() != TYOXFieldType::ftFileName) {
            Integer level = node->Level() + 1;
            if (level >= LevelCount())
                return;
            field = FLevels[level];
        } else
            field = node->Value.Field;
        TYOXFilter filter(DataProvider());
        auto helper = THelpers::Create(field, node);
        // With three levels the children of the first two can be expanded further and those of the
        // third can't.
        helper->HasChildren = FLevels.IndexOf(field) < LevelCount() - 1;
        // Restricts the rows to those of this node. Subpaths stay included, as the rows in deeper
        // folders are what the subfolder nodes are made from.
        node->AppendFilter(&filter, false);
        // Asked after every row: the dispatcher is looked up once.
        TNUXTaskDispatcher* dispatcher = TaskDispatcher();
        DataProvider()->PopulateFieldValues(
            field, &filter, [&](const Variant& value) { helper->Add(value); },
            [dispatcher] { return dispatcher->IsCurrentTaskCanceled(); });
    } catch (const std::exception&) {
        // The node keeps the children added so far.
    }
}
