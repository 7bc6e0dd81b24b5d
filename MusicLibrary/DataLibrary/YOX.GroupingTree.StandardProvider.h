#pragma once
// The grouping-tree data provider of every grouping preset: levels of fields
// with sort directions and an optional filter all nodes' rows pass. Per field
// kind a helper turns values into nodes, captions and filter conditions.
#include "MusicLibrary/DataLibrary/YOX.Core.Fields.h"
#include "MusicLibrary/DataLibrary/YOX.GroupingTree.h"
#include "NUX/Base/NUX.Classes.Maps.h"

// Plain values: one node per distinct value.
class TYOXGroupingTreeDataStandardProviderFieldHelper : public TObject {
    DECLARE_CLASS(TYOXGroupingTreeDataStandardProviderFieldHelper, TObject)
public:
    // `node` is the node being filled; nil when only building conditions.
    TYOXGroupingTreeDataStandardProviderFieldHelper(TYOXField* field, TYOXGroupingTreeNode* node)
        : Field(field), Node(node)
    {
    }
    virtual void Add(const Variant& value);
    virtual void AppendFilter(TYOXFieldFilterGroup* group, const Variant& value, bool excludeSubPaths);
    virtual UnicodeString GetDisplayValue(const Variant& value);

    TYOXField* Field;
    TYOXGroupingTreeNode* Node;
    bool HasChildren = false;

private:
    // The children of the small non-negative Integers met (indexed texts,
    // ranges, years), by the value: the node is filled from every row, most
    // of them a value met before, which then costs one read here.
    std::vector<TYOXGroupingTreeNode*> FChildOfInteger;
};

// Labelled ranges of values, each up to its bound.
class TYOXGroupingTreeDataStandardProviderRangedFieldHelper : public TYOXGroupingTreeDataStandardProviderFieldHelper {
    DECLARE_CLASS(TYOXGroupingTreeDataStandardProviderRangedFieldHelper,
                  TYOXGroupingTreeDataStandardProviderFieldHelper)
public:
    struct TRange {
        UnicodeString Label;
        Variant Bound;
    };
    using TYOXGroupingTreeDataStandardProviderFieldHelper::TYOXGroupingTreeDataStandardProviderFieldHelper;
    void Add(const Variant& value) override;
    // A range holds the values above the previous bound up to its own.
    void AppendFilter(TYOXFieldFilterGroup* group, const Variant& value, bool excludeSubPaths) override;
    UnicodeString GetDisplayValue(const Variant& value) override;
    // The first range whose bound is at least the value, else the last.
    Integer RangeOf(const Variant& value) const;
    const std::vector<TRange>& Ranges() const { return FRanges; }

protected:
    std::vector<TRange> FRanges;
};

class TYOXGroupingTreeDataStandardProviderDurationFieldHelper
    : public TYOXGroupingTreeDataStandardProviderRangedFieldHelper {
    DECLARE_CLASS(TYOXGroupingTreeDataStandardProviderDurationFieldHelper,
                  TYOXGroupingTreeDataStandardProviderRangedFieldHelper)
public:
    TYOXGroupingTreeDataStandardProviderDurationFieldHelper(TYOXField* field, TYOXGroupingTreeNode* node);
};

class TYOXGroupingTreeDataStandardProviderFileSizeFieldHelper
    : public TYOXGroupingTreeDataStandardProviderRangedFieldHelper {
    DECLARE_CLASS(TYOXGroupingTreeDataStandardProviderFileSizeFieldHelper,
                  TYOXGroupingTreeDataStandardProviderRangedFieldHelper)
public:
    TYOXGroupingTreeDataStandardProviderFileSizeFieldHelper(TYOXField* field, TYOXGroupingTreeNode* node);
};

// Whole days of a date-time.
class TYOXGroupingTreeDataStandardProviderDateTimeFieldHelper : public TYOXGroupingTreeDataStandardProviderFieldHelper {
    DECLARE_CLASS(TYOXGroupingTreeDataStandardProviderDateTimeFieldHelper,
                  TYOXGroupingTreeDataStandardProviderFieldHelper)
public:
    using TYOXGroupingTreeDataStandardProviderFieldHelper::TYOXGroupingTreeDataStandardProviderFieldHelper;
    void Add(const Variant& value) override;
    void AppendFilter(TYOXFieldFilterGroup* group, const Variant& value, bool excludeSubPaths) override;
    UnicodeString GetDisplayValue(const Variant& value) override;
};

// The folders of file names, nested inside one level.
class TYOXGroupingTreeDataStandardProviderFileNameFieldHelper : public TYOXGroupingTreeDataStandardProviderFieldHelper {
    DECLARE_CLASS(TYOXGroupingTreeDataStandardProviderFileNameFieldHelper,
                  TYOXGroupingTreeDataStandardProviderFieldHelper)
public:
    using TYOXGroupingTreeDataStandardProviderFieldHelper::TYOXGroupingTreeDataStandardProviderFieldHelper;
    void Add(const Variant& value) override;
    void AppendFilter(TYOXFieldFilterGroup* group, const Variant& value, bool excludeSubPaths) override;
    UnicodeString GetDisplayValue(const Variant& value) override { return VarToStr(value); }

private:
    TNUXStringHashSet FHandledFolders{false};
};

struct TYOXGroupingTreeDataStandardProviderFieldHelpers {
    enum TKind { hkPlain, hkDuration, hkFileSize, hkDateTime, hkFileName };
    // By the field's class or its nearest registered ancestor.
    static TKind Get(TYOXField* field);
    static std::unique_ptr<TYOXGroupingTreeDataStandardProviderFieldHelper> Create(TYOXField* field,
                                                                                  TYOXGroupingTreeNode* node);
    static void AppendFilter(TYOXFieldFilterGroup* group, const TYOXGroupingTreeNodeValue& value,
                             bool excludeSubPaths);
};

class TYOXGroupingTreeDataStandardProvider : public TYOXGroupingTreeCustomDataProvider {
    DECLARE_CLASS(TYOXGroupingTreeDataStandardProvider, TYOXGroupingTreeCustomDataProvider)
public:
    explicit TYOXGroupingTreeDataStandardProvider(TYOXDataProvider* dataProvider);
    ~TYOXGroupingTreeDataStandardProvider() override;

    void LoadFromXML(TNUXXMLNode* node) override;
    void SaveToXML(TNUXXMLNode* node) override;
    void AppendFilter(TYOXFieldFilterGroup* group, const TYOXGroupingTreeNodeValues& values,
                      bool excludeSubPaths) override;
    bool CanShowAllData() override { return true; }
    TYOXField* GetAlphabeticIndexField() override;
    // Beyond the last level the last level's; sdDefault without levels.
    TNUXSortDirection GetSortDirection(Integer level) override;
    bool IsEmpty() override;
    void PopulateChildren(TYOXGroupingTreeNode* node) override;
    bool UsingOneOf(const TYOXFields* fields) override;

    // A nil field is ignored.
    void Add(TYOXField* field, TNUXSortDirection direction);
    void Clear();
    Integer LevelCount() const { return FLevels.Count(); }
    TYOXField* LevelField(Integer index) const { return FLevels[index]; }
    TNUXSortDirection LevelSortDirection(Integer index) const { return FDirections.at(size_t(index)); }
    TYOXFieldFilterGroup* Filter() const { return FFilter; }

private:
    void FilterChanged(TObject* sender) { Changed(); }

    TYOXFieldFilterGroup* FFilter;
    TYOXFields FLevels;
    std::vector<TNUXSortDirection> FDirections;
};
