// The stored form of filters: "group" and "item" elements with the texts of
// the operation tables; reading takes defaults for what is missing.
#include "MusicLibrary/DataLibrary/YOX.Core.h"

#include "platform/rtl/Format.h"

namespace {
// Indexed by the enumeration value, so the order must follow TYOXFieldFilterOperation. The texts
// are also the stored form: changing one makes filters saved earlier fall back to the default
// operation.
constexpr const char16_t* FieldFilterOperationTexts[] = {u"=",  u"<>", u"BETWEEN",  u"<",     u"<=",
                                                         u">",  u">=", u"CONTAINS", u"BEGINS", u"ENDS"};
// The same rule holds here: the position is the enumeration value and the text is what gets
// stored.
constexpr const char16_t* GroupOperationTexts[] = {u"OR", u"AND", u"NOT OR", u"NOT AND"};
constexpr const char16_t* SortDirectionTexts[] = {u"Default", u"Ascending", u"Descending"};

// The match is exact, including case: "and" is not "AND" and gives the default. The position found
// is cast straight to the enumeration.
template <class E, size_t N>
E EnumFromText(const char16_t* const (&texts)[N], std::u16string_view text, E def)
{
    for (size_t i = 0; i < N; ++i)
        if (text == texts[i])
            return E(i);
    return def;
}

// A stored Cardinal; 0 when missing or out of range.
Cardinal ReadCardinal(const TNUXXMLAttributes* attributes, std::string_view name)
{
    // Read as Int64 so that bad values can be seen before narrowing: -1 gives 0 instead of
    // wrapping to 4294967295, and 4294967296 gives 0 as well.
    Int64 value = attributes->GetValueAsInt64(name, 0);
    return value >= 0 && value <= Int64(UINT32_MAX) ? Cardinal(value) : 0;
}
} // namespace

UnicodeString YOXFieldFilterOperationToText(TYOXFieldFilterOperation value)
{
    return FieldFilterOperationTexts[value];
}

UnicodeString YOXFieldFilterGroupOperationToText(TYOXFieldFilterGroupOperation value)
{
    return GroupOperationTexts[value];
}

UnicodeString YOXSortDirectionToText(TNUXSortDirection value) { return SortDirectionTexts[value]; }

TNUXSortDirection YOXSortDirectionFromText(std::u16string_view text, TNUXSortDirection def)
{
    return EnumFromText(SortDirectionTexts, text, def);
}

// --- Load and save brackets ------------------------------------------------

void TYOXCustomFieldFilter::Load(TNUXXMLNode* node)
{
    // The bracket joins the changes made while loading. It has to be closed on an exception too,
    // or the filter would stay locked; what was loaded before the exception remains.
    BeginUpdate();
    try {
        LoadCore(node);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TYOXCustomFieldFilter::Save(TNUXXMLNode* parent)
{
    BeginUpdate();
    try {
        SaveCore(parent);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TYOXField* TYOXCustomFieldFilter::FindFieldOrRaise(const UnicodeString& name) const
{
    // Without a data provider no name can be resolved, so this raises as well.
    TYOXField* field = FDataProvider ? FDataProvider->FindField(name) : nullptr;
    if (!field)
        throw EInvalidOperation(Format(SYOXFieldNotFound, {name}));
    return field;
}

// --- Items -----------------------------------------------------------------

void TYOXFieldFilter::LoadCore(TNUXXMLNode* node)
{
    const TNUXXMLAttributes* attributes = node->Attributes();
    // The field comes first, so an unknown name raises before anything in the item has changed.
    SetField(FindFieldOrRaise(attributes->GetValue("fieldName")));
    SetOperation(EnumFromText(FieldFilterOperationTexts, attributes->GetValue("operation"), ffoEquals));
    Value = attributes->GetValueAsVariant("Value");
    // Has to come after Value, which is assigned directly: SetValue2 recalculates the state
    // derived from both values.
    SetValue2(attributes->GetValueAsVariant("Value2"));
}

void TYOXFieldFilter::SaveCore(TNUXXMLNode* parent)
{
    TNUXXMLNode* node = parent->Add("item");
    TNUXXMLAttributes* attributes = node->Attributes();
    attributes->SetValue("fieldName", FField ? FField->Name() : UnicodeString());
    attributes->SetValue("operation", YOXFieldFilterOperationToText(FOperation));
    attributes->SetValueAsVariant("Value", Value);
    if (!FValue2.IsNull())
        attributes->SetValueAsVariant("Value2", FValue2);
}

// --- Groups ----------------------------------------------------------------

void TYOXFieldFilterGroup::LoadCore(TNUXXMLNode* node) { LoadGroup(node, 1); }

// Replaces the content of this group with that of the node and calls itself for nested groups. The
// depth starts at 1, and the limit is tested before the old children are deleted.
void TYOXFieldFilterGroup::LoadGroup(TNUXXMLNode* node, Integer depth)
{
    // A tree made in memory may be deeper than any the readers accept.
    if (depth > NUXXMLMaxDepth)
        throw ENUXXMLDocument(detail::XMLNestingMessage());
    DeleteAll();
    // A missing or unknown operation reads as AND.
    Operation = EnumFromText(GroupOperationTexts, node->Attributes()->GetValue("operation"), fgoAND);
    for (Integer i = 0; i < node->Count(); ++i) {
        // Elements with other names are skipped. The children are loaded by the inner methods
        // rather than by Load, which would start the depth count again for each nested group.
        TNUXXMLNode* child = node->Nodes(i);
        if (child->NodeName() == "item")
            static_cast<TYOXCustomFieldFilter*>(Add())->LoadCore(child);
        else if (child->NodeName() == "group")
            AddGroup()->LoadGroup(child, depth + 1);
    }
}

void TYOXFieldFilterGroup::SaveCore(TNUXXMLNode* parent) { SaveGroup(parent->Add("group")); }

void TYOXFieldFilterGroup::SaveGroup(TNUXXMLNode* node)
{
    node->Attributes()->SetValue("operation", YOXFieldFilterGroupOperationToText(Operation));
    // Each child adds its own element below the node, in list order, which is also the order in
    // which they are read back.
    for (TYOXCustomFieldFilter* filter : FFilters)
        filter->SaveCore(node);
}

void TYOXFieldFilterRootGroup::LoadCore(TNUXXMLNode* node)
{
    // Without a group element the filter stays as it was; nothing is cleared.
    TNUXXMLNode* group = node->FindNode("group");
    if (!group)
        return;
    const TNUXXMLAttributes* attributes = group->Attributes();
    // Unlike the field of an item, an unknown sort field is no error: the filter is then left
    // without one.
    SetSortByField(DataProvider() ? DataProvider()->FindField(attributes->GetValue("sortBy")) : nullptr);
    SetSortDirection(YOXSortDirectionFromText(attributes->GetValue("sortDirection"), sdAscending));
    SetLimit(ReadCardinal(attributes, "limit"));
    SetStart(ReadCardinal(attributes, "start"));
    LoadGroup(group, 1);
}

void TYOXFieldFilterRootGroup::SaveCore(TNUXXMLNode* parent)
{
    TNUXXMLNode* node = parent->Add("group");
    TNUXXMLAttributes* attributes = node->Attributes();
    attributes->SetValue("operation", YOXFieldFilterGroupOperationToText(Operation));
    // A zero is left out, and reading takes a missing number as zero, so the value survives the
    // round trip.
    if (FLimit != 0)
        attributes->SetValueAsInt64("limit", FLimit);
    if (FStart != 0)
        attributes->SetValueAsInt64("start", FStart);
    // The direction is stored only together with a field. Without one, loading sets the direction
    // to ascending.
    if (FSortByField) {
        attributes->SetValue("sortBy", FSortByField->Name());
        attributes->SetValue("sortDirection", YOXSortDirectionToText(FSortDirection));
    }
    SaveGroup(node);
}
