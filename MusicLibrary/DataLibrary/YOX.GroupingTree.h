#pragma once
// The grouping tree: levels of distinct values loaded on demand by a
// grouping-tree data provider, each node standing for the rows that carry its
// value and its ancestors' values. Every node operation runs under the tree's
// re-entrant lock.
#include <vector>

#include "MusicLibrary/DataLibrary/YOX.Core.h"
#include "NUX/Base/NUX.Threading.h"

class TYOXGroupingTree;
class TYOXGroupingTreeNode;

struct TYOXGroupingTreeNodeValue {
    TYOXField* Field = nullptr;
    Variant Value = Null();
    Cardinal ValueHash = 0;

    // The field must be set.
    static TYOXGroupingTreeNodeValue Create(TYOXField* field, const Variant& value, Cardinal hash);
    void Clear() { *this = {}; }
    bool Compare(TYOXField* field, const Variant& value, Cardinal hash) const;
    UnicodeString GetDisplayValue() const { return Field ? Field->GetDisplayValue(Value) : UnicodeString(); }
    UnicodeString ToString() const { return VarToStr(Value); }
};
using TYOXGroupingTreeNodeValues = std::vector<TYOXGroupingTreeNodeValue>;

struct IYOXGroupingTreeDataProviderListener : virtual IUnknown {
    DECLARE_INTERFACE(IYOXGroupingTreeDataProviderListener, IUnknown, "{D2A03894-7DB9-420F-AD34-D7E2995D77DD}")
    virtual void ProviderChanged() = 0;
};

struct IYOXGroupingTreeDataProvider : virtual IUnknown {
    DECLARE_INTERFACE(IYOXGroupingTreeDataProvider, IUnknown, "{D24212A6-9B25-4E70-8973-5DA1FA03EF34}")
    virtual void LoadFromXML(TNUXXMLNode* node) = 0;
    virtual void SaveToXML(TNUXXMLNode* node) = 0;
    virtual void ListenerAdd(IYOXGroupingTreeDataProviderListener* listener) = 0;
    virtual void ListenerRemove(IYOXGroupingTreeDataProviderListener* listener) = 0;
    // The conditions of a node's rows, given its values from the node upwards.
    virtual void AppendFilter(TYOXFieldFilterGroup* group, const TYOXGroupingTreeNodeValues& values,
                              bool excludeSubPaths) = 0;
    virtual bool CanShowAllData() = 0;
    virtual TYOXField* GetAlphabeticIndexField() = 0;
    // Level 0 is the root's children.
    virtual TNUXSortDirection GetSortDirection(Integer level) = 0;
    virtual bool IsEmpty() = 0;
    virtual void PopulateChildren(TYOXGroupingTreeNode* node) = 0;
    virtual bool UsingOneOf(const TYOXFields* fields) = 0;
};

class TYOXGroupingTreeNode : public TObject {
    DECLARE_CLASS(TYOXGroupingTreeNode, TObject)
public:
    TYOXGroupingTreeNode(TYOXGroupingTree* owner, TYOXGroupingTreeNode* parent);
    ~TYOXGroupingTreeNode() override;

    // A child without a value.
    TYOXGroupingTreeNode* Add();
    // Find-or-add by value and delimiter.
    TYOXGroupingTreeNode* Add(TYOXField* field, const Variant& value, char16_t delimiter = u'\\');
    // The node's value, then its ancestors' unless it is standalone.
    void AppendValues(TYOXGroupingTreeNodeValues& values);
    void AppendFilter(TYOXFieldFilterGroup* group, bool excludeSubPaths);
    virtual void Clear();
    // Loads and sorts the children on first need.
    const TNUXObjectList<TYOXGroupingTreeNode>& Children();
    TYOXGroupingTreeNode* Find(TYOXField* field, const Variant& value);
    TYOXGroupingTreeNode* FindByPath(std::u16string_view path);
    // The path FindByPath of the root finds again; "" for the root.
    UnicodeString ToString() const override;
    bool IsRoot() const { return FParent == nullptr; }
    void Enter();
    void Leave();

    // DisplayValue, else the field's text of the value.
    UnicodeString Caption() const;
    bool ChildrenLoaded() const { return FChildren || !FHasChildren; }
    Integer Count() const { return FChildren ? FChildren->Count() : 0; }
    char16_t Delimiter = u'\\';
    UnicodeString DisplayValue;
    bool HasChildren() const { return FChildren ? FChildren->Count() > 0 : FHasChildren; }
    void SetHasChildren(bool value) { FHasChildren = value; }
    bool HasData = false;
    Integer ImageIndex() const;
    void SetImageIndex(Integer value) { FImageIndex = value; }
    Integer Level() const { return FParent ? FParent->Level() + 1 : -1; }
    TYOXGroupingTree* Owner() const { return FOwner; }
    TYOXGroupingTreeNode* Parent() const { return FParent; }
    bool Sorted = false;
    bool Standalone = false;
    TYOXGroupingTreeNodeValue Value;

protected:
    virtual void LoadChildren();
    TNUXObjectList<TYOXGroupingTreeNode>& ChildList();
    void SortChildren();
    // Collapses chains of data-less single folders, from the leaves up.
    void MergeSingleLevels();

    TNUXObjectList<TYOXGroupingTreeNode>* FChildren = nullptr;

private:
    // Find-or-add looks up many children by hash; made once there are enough
    // of them and dropped whenever children go or move. One flat table of the
    // children's hashes (open addressing, at most half full), so a lookup of
    // a row's value reads a slot or two and the one child whose hash matches.
    class TChildIndex {
    public:
        explicit TChildIndex(size_t count);
        void Add(Cardinal hash, TYOXGroupingTreeNode* node);
        template <class Matches>
        TYOXGroupingTreeNode* Find(Cardinal hash, const Matches& matches) const;

    private:
        struct TSlot {
            Cardinal Hash;
            TYOXGroupingTreeNode* Node; // nil: free
        };
        size_t SlotOf(Cardinal hash) const { return size_t((hash * 0x9E3779B1u) >> FShift); }
        void Place(Cardinal hash, TYOXGroupingTreeNode* node);

        std::vector<TSlot> FSlots; // a power of two
        unsigned FShift;           // 32 less the slots' bits
        size_t FUsed = 0;
    };
    TYOXGroupingTreeNode* FindChild(TYOXField* field, const Variant& value, Cardinal hash, char16_t delimiter);
    void FreeChildren();

    std::unique_ptr<TChildIndex> FChildIndex;
    TYOXGroupingTree* FOwner;
    TYOXGroupingTreeNode* FParent;
    bool FHasChildren = false;
    Integer FImageIndex = -1;
};

// The distinct first letters of a node's children, sorted.
class TYOXGroupingTreeAlphabeticIndex : public TObject {
    DECLARE_CLASS(TYOXGroupingTreeAlphabeticIndex, TObject)
public:
    void Build(TYOXGroupingTreeNode* node);
    void Clear() { FLetters.clear(); }
    const std::vector<char16_t>& Letters() const { return FLetters; }

private:
    std::vector<char16_t> FLetters;
};

class TYOXGroupingTreeNodeComparer {
public:
    explicit TYOXGroupingTreeNodeComparer(TNUXSortDirection direction) : FDirection(direction) {}
    // Captions in natural order ignoring case; reversed when descending.
    Integer Compare(TYOXGroupingTreeNode* left, TYOXGroupingTreeNode* right) const;

private:
    TNUXSortDirection FDirection;
};

class TYOXGroupingTree : public TYOXGroupingTreeNode {
    DECLARE_CLASS(TYOXGroupingTree, TYOXGroupingTreeNode)
public:
    TYOXGroupingTree();

    // Clears the root and loads the first level.
    void ReloadData();

    const TComPtr<IYOXGroupingTreeDataProvider>& Provider() const { return FProvider; }
    void SetProvider(TComPtr<IYOXGroupingTreeDataProvider> value) { FProvider = std::move(value); }
    bool CombineSingleLevels = true;
    TYOXGroupingTreeAlphabeticIndex& AlphabeticIndex() { return FAlphabeticIndex; }
    TNUXCriticalSection& Lock() { return FLock; }

protected:
    void LoadChildren() override;

private:
    TComPtr<IYOXGroupingTreeDataProvider> FProvider;
    TYOXGroupingTreeAlphabeticIndex FAlphabeticIndex;
    TNUXCriticalSection FLock;
};

// The base of grouping-tree data providers, counted by its references.
class TYOXGroupingTreeCustomDataProvider : public TNUXInterfacedObject, public virtual IYOXGroupingTreeDataProvider {
    DECLARE_CLASS(TYOXGroupingTreeCustomDataProvider, TNUXInterfacedObject)
public:
    explicit TYOXGroupingTreeCustomDataProvider(TYOXDataProvider* dataProvider) : FDataProvider(dataProvider) {}

    void LoadFromXML(TNUXXMLNode* node) override {}
    void SaveToXML(TNUXXMLNode* node) override {}
    void ListenerAdd(IYOXGroupingTreeDataProviderListener* listener) override { FListeners.Add(listener); }
    void ListenerRemove(IYOXGroupingTreeDataProviderListener* listener) override { FListeners.Remove(listener); }
    TYOXField* GetAlphabeticIndexField() override { return nullptr; }
    TNUXSortDirection GetSortDirection(Integer level) override { return sdAscending; }

    TYOXDataProvider* DataProvider() const { return FDataProvider; }

protected:
    // Tells every listener.
    void Changed();

private:
    TYOXDataProvider* FDataProvider;
    TNUXListenerList FListeners;
};
