/*
 * Keeps grouped values as a tree whose levels are fetched from a provider when they are first
 * asked for. Children() is the gate: it makes the list, has LoadChildren call the provider, then
 * sorts; the searches go through it, so a search may load levels. Providers fill a node through
 * Add, which joins equal values into one child by a scan or, with many children, a hash table. The
 * root is the tree itself, and its load also merges single folders and collects first letters. All
 * nodes use the root's lock and provider.
 */
#include "MusicLibrary/DataLibrary/YOX.GroupingTree.h"

#include <algorithm>
#include <mutex>

#include "platform/os/Locale.h"

IMPLEMENT_CLASS(TYOXGroupingTreeNode)
IMPLEMENT_CLASS(TYOXGroupingTreeAlphabeticIndex)
IMPLEMENT_CLASS(TYOXGroupingTree)
IMPLEMENT_CLASS(TYOXGroupingTreeCustomDataProvider,
                [](TClassBuilder<TYOXGroupingTreeCustomDataProvider>& c) {
                    c.Implements<IYOXGroupingTreeDataProvider>();
                })

namespace {
using TNodeLock = std::lock_guard<TNUXCriticalSection>;
constexpr Integer NodeChildrenCapacity = 128;
constexpr Integer NodeChildIndexThreshold = 32;

// Values that CompareValues takes as equal must hash alike, or FindChild misses them and Add makes
// a duplicate child.
Cardinal NodeValueHash(TYOXField* field, const Variant& value)
{
    return field->GetValueHash(value) ^ field->IdentityHash();
}

// The value text and delimiter that a path holds for the node.
UnicodeString NodePathStep(const TYOXGroupingTreeNode* node)
{
    return node->Value.ToString() + node->Delimiter;
}
} // namespace

// --- TYOXGroupingTreeNodeValue ---------------------------------------------

TYOXGroupingTreeNodeValue TYOXGroupingTreeNodeValue::Create(TYOXField* field, const Variant& value, Cardinal hash)
{
    if (!field)
        throw EAssertionFailed(u"A grouping-tree value needs a field");
    return {field, value, hash};
}

bool TYOXGroupingTreeNodeValue::Compare(TYOXField* field, const Variant& value, Cardinal hash) const
{
    return ValueHash == hash && Field == field && field->CompareValues(Value, value);
}

// --- The child index ------------------------------------------------------

TYOXGroupingTreeNode::TChildIndex::TChildIndex(size_t count)
{
    // The first power of two, from 16 up, that is at least twice the count: 128 children give 256
    // slots, so FShift is 24 and the top 8 bits of the product pick the slot.
    unsigned bits = 4;
    while ((size_t(1) << bits) < count * 2)
        ++bits;
    FSlots.assign(size_t(1) << bits, TSlot{0, nullptr});
    FShift = 32 - bits;
}

// Walks on from the hash's own slot to the first free one, wrapping at the end. Add grows the
// table beforehand, so there is a free slot to stop at.
void TYOXGroupingTreeNode::TChildIndex::Place(Cardinal hash, TYOXGroupingTreeNode* node)
{
    const size_t mask = FSlots.size() - 1;
    size_t i = SlotOf(hash);
    while (FSlots[i].Node)
        i = (i + 1) & mask;
    FSlots[i] = {hash, node};
}

void TYOXGroupingTreeNode::TChildIndex::Add(Cardinal hash, TYOXGroupingTreeNode* node)
{
    // 256 slots hold 128 nodes and the 129th doubles them. FShift drops by one before the nodes
    // are placed again, since SlotOf must yield numbers for the larger table.
    if ((FUsed + 1) * 2 > FSlots.size()) {
        std::vector<TSlot> old(FSlots.size() * 2, TSlot{0, nullptr});
        old.swap(FSlots);
        --FShift;
        for (const TSlot& slot : old)
            if (slot.Node)
                Place(slot.Hash, slot.Node);
    }
    Place(hash, node);
    ++FUsed;
}

// A free slot ends the search. That holds because nodes are not taken out singly; the whole table
// is dropped instead.
template <class Matches>
TYOXGroupingTreeNode* TYOXGroupingTreeNode::TChildIndex::Find(Cardinal hash, const Matches& matches) const
{
    const size_t mask = FSlots.size() - 1;
    for (size_t i = SlotOf(hash); FSlots[i].Node; i = (i + 1) & mask)
        if (FSlots[i].Hash == hash && matches(FSlots[i].Node))
            return FSlots[i].Node;
    return nullptr;
}

// --- TYOXGroupingTreeNode --------------------------------------------------

TYOXGroupingTreeNode::TYOXGroupingTreeNode(TYOXGroupingTree* owner, TYOXGroupingTreeNode* parent)
    : FOwner(owner), FParent(parent)
{
}

TYOXGroupingTreeNode::~TYOXGroupingTreeNode() { FreeAndNil(FChildren); }

// The index holds bare pointers to the nodes, so it goes first. A nil list lets Children() load
// again.
void TYOXGroupingTreeNode::FreeChildren()
{
    FChildIndex.reset();
    FreeAndNil(FChildren);
}

void TYOXGroupingTreeNode::Enter() { FOwner->Lock().Enter(); }

void TYOXGroupingTreeNode::Leave() { FOwner->Lock().Leave(); }

TNUXObjectList<TYOXGroupingTreeNode>& TYOXGroupingTreeNode::ChildList()
{
    if (!FChildren) {
        FChildren = New<TNUXObjectList<TYOXGroupingTreeNode>>(true);
        FChildren->SetCapacity(NodeChildrenCapacity);
    }
    return *FChildren;
}

TYOXGroupingTreeNode* TYOXGroupingTreeNode::Add()
{
    TNodeLock lock(FOwner->Lock());
    auto* node = New<TYOXGroupingTreeNode>(FOwner, this);
    // A list that exists counts as loaded, so Children() will not ask the provider about a node
    // that was filled this way.
    ChildList().Add(node);
    Sorted = false;
    return node;
}

TYOXGroupingTreeNode* TYOXGroupingTreeNode::Add(TYOXField* field, const Variant& value, char16_t delimiter)
{
    TNodeLock lock(FOwner->Lock());
    Cardinal hash = NodeValueHash(field, value);
    Sorted = false;
    if (TYOXGroupingTreeNode* child = FindChild(field, value, hash, delimiter))
        return child;
    auto* node = New<TYOXGroupingTreeNode>(FOwner, this);
    node->Value = TYOXGroupingTreeNodeValue::Create(field, value, hash);
    node->Delimiter = delimiter;
    ChildList().Add(node);
    // FindChild may just have built the table from the children before this one.
    if (FChildIndex)
        FChildIndex->Add(hash, node);
    return node;
}

TYOXGroupingTreeNode* TYOXGroupingTreeNode::FindChild(TYOXField* field, const Variant& value, Cardinal hash,
                                                      char16_t delimiter)
{
    auto matches = [&](TYOXGroupingTreeNode* child) {
        return child->Value.Compare(field, value, hash) && child->Delimiter == delimiter;
    };
    // Built when a lookup meets 32 or more children, then kept up by Add. Children without a field
    // can't match a value and are left out.
    if (!FChildIndex && ChildList().Count() >= NodeChildIndexThreshold) {
        FChildIndex = std::make_unique<TChildIndex>(size_t(NodeChildrenCapacity));
        for (TYOXGroupingTreeNode* child : *FChildren)
            if (child->Value.Field)
                FChildIndex->Add(child->Value.ValueHash, child);
    }
    if (FChildIndex) // children of equal values are one node, so any match is the one
        return FChildIndex->Find(hash, matches);
    for (TYOXGroupingTreeNode* child : ChildList())
        if (matches(child))
            return child;
    return nullptr;
}

// Goes from the node upwards: Queen below Rock gives Queen, then Rock. A standalone node stops
// after its own value, and the root adds nothing.
void TYOXGroupingTreeNode::AppendValues(TYOXGroupingTreeNodeValues& values)
{
    TNodeLock lock(FOwner->Lock());
    if (IsRoot())
        return;
    values.push_back(Value);
    if (FParent && !Standalone)
        FParent->AppendValues(values);
}

void TYOXGroupingTreeNode::AppendFilter(TYOXFieldFilterGroup* group, bool excludeSubPaths)
{
    TNodeLock lock(FOwner->Lock());
    if (!FOwner->Provider())
        return;
    TYOXGroupingTreeNodeValues values;
    AppendValues(values);
    FOwner->Provider()->AppendFilter(group, values, excludeSubPaths);
}

// Standalone, the has-children flag and the image index stay as they are, so a flagged node loads
// its children again when they are next asked for.
void TYOXGroupingTreeNode::Clear()
{
    TNodeLock lock(FOwner->Lock());
    Value.Clear();
    Sorted = false;
    HasData = false;
    DisplayValue.clear();
    Delimiter = u'\\';
    FreeChildren();
}

const TNUXObjectList<TYOXGroupingTreeNode>& TYOXGroupingTreeNode::Children()
{
    TNodeLock lock(FOwner->Lock());
    if (!FChildren) {
        // Made before the load, so a nested call, such as the one from the alphabetic index, finds
        // the list and does not load again. After a failed load the list stays too, and there is
        // no second try until Clear.
        ChildList();
        if (IsRoot() || FHasChildren)
            LoadChildren();
    }
    if (!Sorted) {
        Sorted = true;
        SortChildren();
    }
    return ChildList();
}

void TYOXGroupingTreeNode::LoadChildren()
{
    try {
        if (FOwner->Provider())
            FOwner->Provider()->PopulateChildren(this);
    } catch (const std::exception&) {
        // The node keeps what arrived.
    }
}

void TYOXGroupingTreeNode::SortChildren()
{
    if (!FChildren || !FOwner->Provider())
        return;
    // The root's Level is -1 and the provider counts its children as level 0. With sdDefault the
    // provider's own order stands.
    TNUXSortDirection direction = FOwner->Provider()->GetSortDirection(Level() + 1);
    if (direction == sdDefault)
        return;
    TYOXGroupingTreeNodeComparer comparer(direction);
    FChildren->Sort([&](TYOXGroupingTreeNode* const& a, TYOXGroupingTreeNode* const& b) {
        return comparer.Compare(a, b);
    });
}

TYOXGroupingTreeNode* TYOXGroupingTreeNode::Find(TYOXField* field, const Variant& value)
{
    TNodeLock lock(FOwner->Lock());
    if (field->GetFieldType() == TYOXFieldType::ftFileName) {
        UnicodeString path = TYOXFileNames::FolderPart(VarToStr(value));
        for (TYOXGroupingTreeNode* child : Children()) {
            UnicodeString step = NodePathStep(child);
            if (TYOXFileNames::StartsWith(path, step))
                return step.size() < path.size() ? child->Find(field, path) : child;
        }
        return nullptr;
    }
    for (TYOXGroupingTreeNode* child : Children())
        if (child->Value.Field && child->Value.Field->CompareValues(value, child->Value.Value))
            return child;
    return nullptr;
}

TYOXGroupingTreeNode* TYOXGroupingTreeNode::FindByPath(std::u16string_view path)
{
    TNodeLock lock(FOwner->Lock());
    for (TYOXGroupingTreeNode* child : Children()) {
        UnicodeString step = NodePathStep(child);
        if (TYOXFileNames::StartsWith(path, step)) {
            std::u16string_view rest = path.substr(step.size());
            return rest.empty() ? child : child->FindByPath(rest);
        }
    }
    return nullptr;
}

UnicodeString TYOXGroupingTreeNode::ToString() const
{
    if (IsRoot())
        return {};
    return FParent->ToString() + NodePathStep(this);
}

UnicodeString TYOXGroupingTreeNode::Caption() const
{
    return DisplayValue.empty() ? Value.GetDisplayValue() : DisplayValue;
}

Integer TYOXGroupingTreeNode::ImageIndex() const
{
    if (FImageIndex >= 0)
        return FImageIndex;
    return Value.Field ? Value.Field->ImageIndex() : 0;
}

// Children merge before their parent, so a chain collapses in one run: with A over B over C, B
// takes C's value and then A takes it from B. Levels that are not loaded yet are skipped.
void TYOXGroupingTreeNode::MergeSingleLevels()
{
    if (!FChildren)
        return;
    Sorted = false;
    for (TYOXGroupingTreeNode* child : *FChildren)
        child->MergeSingleLevels();
    if (HasData || IsRoot() || FChildren->Count() != 1)
        return;
    FChildIndex.reset();
    TYOXGroupingTreeNode* child = FChildren->First();
    TYOXField* field = Value.Field;
    if (child->Value.Field != field || !field || field->GetFieldType() != TYOXFieldType::ftFileName)
        return;
    Value = child->Value;
    DisplayValue = Caption() + Delimiter + child->Caption();
    if (child->HasChildren()) {
        child->Children(); // loads them when the child only has the flag
        // The list gives up ownership so that Clear empties it without freeing the grandchildren,
        // which now belong to this node.
        child->FChildren->SetOwnsObjects(false);
        for (TYOXGroupingTreeNode* grandChild : *child->FChildren) {
            grandChild->FParent = this;
            FChildren->Add(grandChild);
        }
        child->FChildren->Clear();
    }
    FChildren->Remove(child);
    if (FChildren->Count() == 0)
        FreeChildren();
    HasData = true;
}

// --- Alphabetic index, comparer --------------------------------------------

void TYOXGroupingTreeAlphabeticIndex::Build(TYOXGroupingTreeNode* node)
{
    FLetters.clear();
    FLetters.reserve(26);
    for (TYOXGroupingTreeNode* child : node->Children()) {
        UnicodeString caption = child->Caption();
        // Empty captions and those starting with punctuation share the entry '!', which sorts
        // ahead of digits and letters. Thus abba, Air and an empty caption give ! and A.
        char16_t letter = caption.empty() || TYOXAlphabeticIndex::IsPunctuation(caption[0]) ? u'!' : CharUpper(caption[0]);
        if (std::find(FLetters.begin(), FLetters.end(), letter) == FLetters.end())
            FLetters.push_back(letter);
    }
    std::sort(FLetters.begin(), FLetters.end());
}

Integer TYOXGroupingTreeNodeComparer::Compare(TYOXGroupingTreeNode* left, TYOXGroupingTreeNode* right) const
{
    Integer result = WideCompareLogical(left->Caption(), right->Caption(), true);
    return FDirection == sdDescending ? -result : result;
}

// --- TYOXGroupingTree ------------------------------------------------------

TYOXGroupingTree::TYOXGroupingTree() : TYOXGroupingTreeNode(this, nullptr), FLock(this, u"GroupingTree") {}

void TYOXGroupingTree::ReloadData()
{
    // Held over both steps so that no other thread meets the emptied tree in between. Clear and
    // Children enter the same lock again.
    TNodeLock lock(FLock);
    Clear();
    Children();
}

void TYOXGroupingTree::LoadChildren()
{
    try {
        if (FProvider) {
            FProvider->PopulateChildren(this);
            // Merging changes captions, so it comes before the letters are collected. If the
            // provider throws, it is skipped, and the letters are built from what arrived.
            if (CombineSingleLevels)
                MergeSingleLevels();
        }
    } catch (const std::exception&) {
        // The tree keeps what arrived.
    }
    FAlphabeticIndex.Build(this);
}

// --- TYOXGroupingTreeCustomDataProvider ------------------------------------

void TYOXGroupingTreeCustomDataProvider::Changed()
{
    FListeners.Enum<IYOXGroupingTreeDataProviderListener>(
        [](IYOXGroupingTreeDataProviderListener* listener) { listener->ProviderChanged(); });
}
