/*
 * Sorts the nodes of a tree list, one child list at a time, and gathers the top-level nodes into
 * groups. SortChildren drives a full pass: it sorts the lists, assigns groups, orders the groups
 * and then lays the top level out group by group. For each list SortList numbers the nodes, reads
 * the sort columns' values into a TSortContext and hands the items to the multithreaded sorter,
 * whose callback leads back to Compare. FContext shares those values with the comparison methods
 * only while one list is being sorted; at other times they ask the nodes directly.
 */
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Sorter.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "NUX/Base/NUX.Threading.Sorting.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"

IMPLEMENT_CLASS(TNUXTreeListSubClassSortByList)
IMPLEMENT_CLASS(TNUXTreeListSubClassSorter)

// --- Integer texts ------------------------------------------------------------------------

Integer TreeListStrToInt(std::u16string_view S)
{
    // Leading spaces and tabs are skipped, then one sign, then one hexadecimal prefix. "$1F",
    // "x1F" and "0x1F" all give 31; a text without digits gives 0.
    size_t i = 0, n = S.size();
    while (i < n && (S[i] == u' ' || S[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (S[i] == u'-' || S[i] == u'+'))
        negative = S[i++] == u'-';
    bool hex = false;
    if (i < n && (S[i] == u'$' || S[i] == u'x' || S[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && S[i] == u'0' && (S[i + 1] == u'x' || S[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Decimal numbers may reach 2^31 when negative; hexadecimal ones fill 32 bits.
    const UInt64 limit = hex ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
    UInt64 value = 0;
    for (; i < n; ++i) {
        char16_t c = S[i];
        Integer digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        // The sum is formed in 64 bits, so it can't wrap before the limit test. Reading stops
        // ahead of the digit that would pass the limit: "2147483648" has 214748364 after nine
        // digits, the tenth would exceed 0x7FFFFFFF, and 214748364 is returned.
        UInt64 next = value * (hex ? 16 : 10) + UInt64(digit);
        if (next > limit)
            break;
        value = next;
    }
    // A text read only in part counts its digits without the sign.
    if (i == n && negative)
        return Integer(Cardinal(0u - Cardinal(value)));
    // Going through Cardinal lets hexadecimal texts use the sign bit: "$FFFFFFFF" gives -1.
    return Integer(Cardinal(value));
}

// --- TNUXTreeListSubClassSortByList ------------------------------------------------------

void TNUXTreeListSubClassSortByList::Notify(TNUXTreeListColumn* const& Item, TListNotification Action)
{
    inherited::Notify(Item, Action);
    // Extracted columns are being deleted: they are left alone.
    if (Action == lnDeleted && Item)
        Item->SetSortDirection(sdAscending);
}

// --- Sort context ---------------------------------------------------------------------------

namespace {
// One entry to sort. It carries its sorter because the comparison callback is a plain function
// that receives nothing but the two items.
struct TSortItem {
    TNUXTreeListNode* Node;
    TNUXTreeListSubClassSorter* Sorter;
};

Integer CompareSortItems(void* AItem1, void* AItem2)
{
    auto* left = static_cast<TSortItem*>(AItem1);
    auto* right = static_cast<TSortItem*>(AItem2);
    return left->Sorter->Compare(left->Node, right->Node);
}

// Compares with < alone rather than by subtracting, which could overflow for integers far apart.
template <class T>
Integer CompareValues(const T& ALeft, const T& ARight)
{
    return ALeft < ARight ? -1 : ARight < ALeft ? 1 : 0;
}

// Chooses the comparison for a column's mode; a mode other than integer or smart ends in the plain
// text comparison. Integer mode parses both texts on each call, which the context avoids by
// keeping parsed numbers.
Integer CompareTexts(std::u16string_view ALeft, std::u16string_view ARight, TNUXTreeListCompareMode AMode)
{
    switch (AMode) {
    case tlcmInteger:
        return CompareValues(TreeListStrToInt(ALeft), TreeListStrToInt(ARight));
    case tlcmSmart:
        return WideCompareLogical(ALeft, ARight, true);
    default:
        return WideCompare(ALeft, ARight, false);
    }
}
} // namespace

// The values of the sort columns for the nodes of one list, read on the
// main thread before the comparison runs on the pool; entry i belongs to the
// node whose SortData is i.
struct TNUXTreeListSubClassSorter::TSortContext {
    // A sort column's settings as they were when the list was read, so that comparisons needn't
    // look up the index again.
    struct TColumn {
        TNUXTreeListColumn* Column;
        Integer Index;
        TNUXSortDirection Direction;
        TNUXTreeListCompareMode Mode;
    };

    // The sort works on pointers to these entries, so the vector must not grow once the pointers
    // have been taken.
    std::vector<TSortItem> Items;
    std::vector<TColumn> Columns;
    // Items.size() x Columns.size(), row by row.
    std::vector<std::u16string_view> Texts;
    // Same layout as Texts, but filled just for columns in integer mode; the slots of other
    // columns stay 0 and must not be compared.
    std::vector<Integer> Numbers;
    std::vector<UnicodeString> OwnedTexts;

    const TColumn* FindColumn(TNUXTreeListColumn* AColumn) const
    {
        for (const TColumn& column : Columns)
            if (column.Column == AColumn)
                return &column;
        return nullptr;
    }
    // The slot of a column read with this direction and mode; -1 when not read.
    Integer FindSlot(Integer AIndex, TNUXSortDirection ADirection, TNUXTreeListCompareMode AMode) const
    {
        // The mode has to match as well as the index, since Numbers holds parsed values for
        // integer columns only.
        for (size_t k = 0; k < Columns.size(); ++k)
            if (Columns[k].Index == AIndex && Columns[k].Direction == ADirection && Columns[k].Mode == AMode)
                return Integer(k);
        return -1;
    }
    // The node's row; -1 for a node of another list.
    Integer RowOf(TNUXTreeListNode* ANode) const
    {
        // SortData alone proves nothing: a node of another list may carry the same number from its
        // own sort. The entry at that position must therefore be this very node.
        Integer row = ANode->SortData();
        return row >= 0 && size_t(row) < Items.size() && Items[size_t(row)].Node == ANode ? row : -1;
    }

    void Read(const TNUXTreeListColumnList* ASortBy)
    {
        for (TNUXTreeListColumn* column : *ASortBy)
            Columns.push_back({column, column->Index(), column->SortDirection(), column->CompareMode()});
        size_t columns = Columns.size(), rows = Items.size();
        Texts.resize(rows * columns);
        Numbers.resize(rows * columns);
        // Reserved once, so the views into copies stay valid.
        OwnedTexts.reserve(rows * columns);
        for (size_t row = 0; row < rows; ++row) {
            TNUXTreeListNode* node = Items[row].Node;
            // Plain string nodes lend their stored texts; other classes may
            // compute values, so theirs are copied.
            auto* stringNode = node->ClassType() == TNUXTreeListStringNode::StaticClass()
                                   ? static_cast<TNUXTreeListStringNode*>(node)
                                   : nullptr;
            for (size_t k = 0; k < columns; ++k) {
                std::u16string_view text;
                if (stringNode)
                    text = stringNode->ValueRef(Columns[k].Index);
                else
                    text = OwnedTexts.emplace_back(node->GetValue(Columns[k].Index));
                Texts[row * columns + k] = text;
                if (Columns[k].Mode == tlcmInteger)
                    Numbers[row * columns + k] = TreeListStrToInt(text);
            }
        }
    }
};

// --- TNUXTreeListSubClassSorter -------------------------------------------------------------

TNUXTreeListSubClassSorter::TNUXTreeListSubClassSorter(TNUXTreeListSubClass* ASubClass)
    : FGroupBy(New<TNUXTreeListColumnList>()), FSortBy(New<TNUXTreeListSubClassSortByList>()), FSubClass(ASubClass)
{
}

// Frees the two column lists created by the constructor; the tree list itself is not freed here.
TNUXTreeListSubClassSorter::~TNUXTreeListSubClassSorter()
{
    Free(FSortBy);
    Free(FGroupBy);
}

// A compare handler is enough to require sorting, even with no sort column chosen.
bool TNUXTreeListSubClassSorter::IsSortingRequired()
{
    return FSubClass->OnCompare().Assigned() || FSortBy->Count() > 0;
}

// Decides in stages, each consulted only while the result is still 0: group captions, then the
// compare handler or, without one, the sort columns in list order, and last the position before
// the sort. That last stage keeps equal nodes in their earlier order, whatever way the sorter
// splits the work: nodes with SortData 4 and 9 that tie everywhere give -1.
Integer TNUXTreeListSubClassSorter::Compare(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight)
{
    Integer result = FConsiderGroupNames ? CompareByGroup(ALeft, ARight) : 0;
    if (result == 0) {
        if (const TNUXTreeListNodeCompareEvent& compare = FSubClass->OnCompare()) {
            compare(FSubClass, ALeft, ARight, result);
        } else
            for (TNUXTreeListColumn* column : *FSortBy) {
                result = CompareByColumn(ALeft, ARight, column);
                if (result != 0)
                    break;
            }
    }
    if (result == 0)
        result = CompareValues(ALeft->SortData(), ARight->SortData());
    return result;
}

// An index of -1 asks whether there is grouping by any column. With a group handler the answer is
// true for every index, valid or not, because the handler takes the place of the columns.
bool TNUXTreeListSubClassSorter::IsGrouppedByColumn(Integer AColumnIndex)
{
    if (FSubClass->OnGetNodeGroup().Assigned())
        return true;
    if (FGroupBy->Count() == 0)
        return false;
    if (AColumnIndex == -1)
        return true;
    TNUXTreeListColumns* columns = FSubClass->Columns();
    return columns->IsValid(AColumnIndex) && FGroupBy->Contains(columns->Items(AColumnIndex));
}

// Follows the same pattern as IsGrouppedByColumn, with the compare handler and the sort columns:
// -1 asks about any column.
bool TNUXTreeListSubClassSorter::IsSortedByColumn(Integer AColumnIndex)
{
    if (FSubClass->OnCompare().Assigned())
        return true;
    if (FSortBy->Count() == 0)
        return false;
    if (AColumnIndex == -1)
        return true;
    TNUXTreeListColumns* columns = FSubClass->Columns();
    return columns->IsValid(AColumnIndex) && FSortBy->Contains(columns->Items(AColumnIndex));
}

Integer TNUXTreeListSubClassSorter::CompareByColumn(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight,
                                                    TNUXTreeListColumn* AColumn)
{
    // The collection index is a search; the context has it already.
    const TSortContext::TColumn* read = FContext ? FContext->FindColumn(AColumn) : nullptr;
    return CompareByColumn(ALeft, ARight, AColumn->SortDirection(), AColumn->CompareMode(),
                           read ? read->Index : AColumn->Index());
}

Integer TNUXTreeListSubClassSorter::CompareByColumn(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight,
                                                    TNUXSortDirection ADirection, TNUXTreeListCompareMode ACompareMode,
                                                    Integer AColumnIndex)
{
    Integer result;
    Integer slot = FContext ? FContext->FindSlot(AColumnIndex, ADirection, ACompareMode) : -1;
    // Each lookup depends on the one before it, so rightRow is 0 or more only if the column was
    // read and both nodes belong to the list being sorted. One test then covers all three
    // conditions.
    Integer leftRow = slot >= 0 ? FContext->RowOf(ALeft) : -1;
    Integer rightRow = leftRow >= 0 ? FContext->RowOf(ARight) : -1;
    if (rightRow >= 0) {
        size_t columns = FContext->Columns.size();
        // Row times column count plus slot: with 3 columns, row 2 and slot 1 lie at 2 * 3 + 1 = 7.
        size_t left = size_t(leftRow) * columns + size_t(slot), right = size_t(rightRow) * columns + size_t(slot);
        result = ACompareMode == tlcmInteger
                     ? CompareValues(FContext->Numbers[left], FContext->Numbers[right])
                     : CompareTexts(FContext->Texts[left], FContext->Texts[right], ACompareMode);
    } else
        result = CompareTexts(ALeft->GetValue(AColumnIndex), ARight->GetValue(AColumnIndex), ACompareMode);
    // Direction is applied here and nowhere else, so a descending column reverses neither the
    // group order nor the earlier order of equal nodes.
    return ADirection == sdDescending ? -result : result;
}

// Nodes without a group come before those with one. Two nodes of the same group tie, which leaves
// the decision to the later stages of Compare.
Integer TNUXTreeListSubClassSorter::CompareByGroup(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight)
{
    TNUXTreeListGroup* left = ALeft->Group();
    TNUXTreeListGroup* right = ARight->Group();
    if (left == right)
        return 0;
    if (!left)
        return -1;
    if (!right)
        return 1;
    return WideCompare(left->Caption(), right->Caption(), false);
}

bool TNUXTreeListSubClassSorter::IsGroupingActive()
{
    return FSubClass->OptionsBehavior()->Groups() &&
           (FSubClass->OnGetNodeGroup().Assigned() || FGroupBy->Count() > 0);
}

// The handler, when assigned, names the group alone and the grouping columns are ignored.
// Otherwise the column values are joined in grouping order, so "Red" and "Large" give "Red /
// Large". An empty value still gets its separator.
UnicodeString TNUXTreeListSubClassSorter::GetNodeGroupName(TNUXTreeListNode* ANode)
{
    UnicodeString name;
    if (const TNUXTreeListGetNodeGroupEvent& handler = FSubClass->OnGetNodeGroup()) {
        handler(FSubClass, ANode, name);
        return name;
    }
    for (Integer i = 0; i < FGroupBy->Count(); ++i) {
        if (i > 0)
            name += u" / ";
        name += ANode->GetValue(FGroupBy->Items(i)->Index());
    }
    return name;
}

// Runs a whole sorting pass, and with ARegroup also renews the groups when nothing needs sorting.
// The steps build on each other: groups must exist before captions can be compared, and the nodes
// must be in their final order before the groups are ordered by their first node.
void TNUXTreeListSubClassSorter::SortChildren(bool ARegroup)
{
    TNUXTreeListNode* root = FSubClass->RootNode();
    if (!root->ChildrenLoaded())
        return;
    bool groupingActive = IsGroupingActive();
    bool sortingRequired = IsSortingRequired();
    // Without sorting, a pass is worthwhile only for regrouping. Groups left in the list count
    // too, so that a pass after grouping was switched off still detaches the nodes from them.
    if (!sortingRequired && !(ARegroup && (groupingActive || FSubClass->GroupList()->Count() > 0)))
        return;
    // Compare reads this flag, so it has to be set before the first list is sorted.
    FConsiderGroupNames = groupingActive && FSubClass->OptionsBehavior()->SortingConsiderGroupNames();
    FSubClass->DoSorting();
    try {
        detail::TreeListUpdate(FSubClass, [&] {
            FSubClass->GroupList()->ClearLinks();
            if (FConsiderGroupNames)
                AssignGroups(true);
            // A pass without sort columns keeps every order but the group
            // order of the top level.
            bool multiThreading = FSubClass->OptionsBehavior()->SortingUseMultithreading();
            if (sortingRequired) {
                // Walks the tree with a stack of lists instead of recursion, so deep trees don't
                // use up the call stack. The order of the lists doesn't matter, as each is sorted
                // on its own.
                std::vector<TNUXTreeListNodeList*> lists{root->SubNodes()};
                while (!lists.empty()) {
                    TNUXTreeListNodeList* list = lists.back();
                    lists.pop_back();
                    SortList(list, multiThreading);
                    for (TNUXTreeListNode* node : *list)
                        if (node->SubNodes() && node->SubNodes()->Count() > 0)
                            lists.push_back(node->SubNodes());
                }
            } else if (FConsiderGroupNames)
                SortList(root->SubNodes(), multiThreading);
            // Runs again after the sort even if groups were assigned above, so that nodes join
            // their groups in the new order. With grouping inactive it only takes the nodes out of
            // their groups.
            AssignGroups(groupingActive);
            SortGroups();
            if (groupingActive)
                ApplyGroupOrder();
            FSubClass->Changed(tlcStruct);
        });
    } catch (...) {
        // DoSorted must follow DoSorting on the failing path too, before the exception travels on.
        FSubClass->DoSorted();
        throw;
    }
    FSubClass->DoSorted();
}

// Lays the top level out again from the present groups and their links, without comparing nodes or
// assigning groups.
void TNUXTreeListSubClassSorter::RebuildOrderFromGroups()
{
    TNUXTreeListNode* root = FSubClass->RootNode();
    if (root->SubNodes() && root->SubNodes()->Count() > 0 && IsGroupingActive())
        ApplyGroupOrder();
}

// Sorts one child list in place; lists with fewer than two nodes are left untouched.
void TNUXTreeListSubClassSorter::SortList(TNUXTreeListNodeList* AList, bool AMultiThreading)
{
    Integer count = AList->Count();
    if (count < 2)
        return;
    TSortContext context;
    context.Items.reserve(size_t(count));
    for (Integer i = 0; i < count; ++i) {
        TNUXTreeListNode* node = AList->Items(i);
        // The number serves twice: as the node's row in the context and as the tie-breaker at the
        // end of Compare. It must be set before the sort starts and stay unchanged during it.
        node->SetSortData(i);
        context.Items.push_back({node, this});
    }
    // A compare handler replaces the sort columns, so their values would be read for nothing.
    if (!FSubClass->OnCompare().Assigned())
        context.Read(FSortBy);
    std::vector<void*> order(static_cast<size_t>(count));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = &context.Items[i];
    // FContext points to a local variable, so it is cleared on both the normal and the failing
    // path; otherwise later comparisons would read a destroyed context.
    FContext = &context;
    try {
        TNUXMultiThreadListSorter::Sort(order.data(), count, AMultiThreading, &CompareSortItems);
    } catch (...) {
        FContext = nullptr;
        throw;
    }
    FContext = nullptr;
    // The items change places only: nothing is added or removed.
    void** items = AList->List();
    for (size_t i = 0; i < order.size(); ++i)
        items[i] = static_cast<TSortItem*>(order[i])->Node;
}

// Gives each top-level node the group for its caption, or no group when AGroupingActive is false.
// Nodes on deeper levels are not touched.
void TNUXTreeListSubClassSorter::AssignGroups(bool AGroupingActive)
{
    TNUXTreeListGroups* groups = FSubClass->GroupList();
    TNUXTreeListNodeList* children = FSubClass->RootNode()->SubNodes();
    // Captions met in this pass, so most nodes skip the group list's search.
    std::unordered_multimap<Integer, TNUXTreeListGroup*> known;
    for (Integer i = 0; children && i < children->Count(); ++i) {
        TNUXTreeListNode* node = children->Items(i);
        node->SetGroup(nullptr);
        if (!AGroupingActive)
            continue;
        UnicodeString name = GetNodeGroupName(node);
        Integer hash = TNUXTreeListGroups::CaptionHashOf(name);
        TNUXTreeListGroup* group = nullptr;
        // Different captions can share a hash, so the texts decide among the candidates.
        auto [first, last] = known.equal_range(hash);
        for (auto it = first; it != last && !group; ++it)
            if (WideSameText(it->second->Caption(), name))
                group = it->second;
        if (!group) {
            group = groups->Add(name);
            known.emplace(hash, group);
        }
        node->SetGroup(group);
    }
}

// Orders the groups by where their first node stands on the top level, so groups follow the sort
// order of the nodes. If the nodes belong to B, A, B in turn, B has key 0 and A has key 1, and B
// comes first.
void TNUXTreeListSubClassSorter::SortGroups()
{
    TNUXTreeListGroups* groups = FSubClass->GroupList();
    if (groups->Count() < 2)
        return;
    // The position of each group's first node, from one walk over the top level.
    std::unordered_map<TNUXTreeListGroup*, Integer> first;
    TNUXTreeListNodeList* children = FSubClass->RootNode()->SubNodes();
    // emplace leaves an existing entry alone, so later nodes of a group don't replace its first
    // position.
    for (Integer i = 0; children && i < children->Count(); ++i)
        if (TNUXTreeListGroup* group = children->Items(i)->Group())
            first.emplace(group, i);
    auto key = [&first](TNUXTreeListGroup* group) {
        auto it = first.find(group);
        // A group with no top-level node gets the largest key and goes to the end.
        return it != first.end() ? it->second : INT_MAX;
    };
    groups->Sort([&key](TNUXTreeListGroup* const& left, TNUXTreeListGroup* const& right) {
        return CompareValues(key(left), key(right));
    });
}

// Rewrites the top level so that the nodes of a group stand together, in the order of the group
// list and of each group's links. With n1 and n3 linked to A and n2 to B, n1, n2, n3 becomes n1,
// n3, n2.
void TNUXTreeListSubClassSorter::ApplyGroupOrder()
{
    TNUXTreeListNode* root = FSubClass->RootNode();
    TNUXTreeListNodeList* children = root->SubNodes();
    std::vector<TNUXTreeListNode*> order;
    order.reserve(size_t(children->Count()));
    // Keeps a node that is met twice from taking two places, and tells the second loop which
    // children are still missing.
    std::unordered_set<TNUXTreeListNode*> placed;
    for (TNUXTreeListGroup* group : *FSubClass->GroupList())
        for (TNUXTreeListNode* node : *group->Links())
            if (node->Parent() == root && node->Group() == group && placed.insert(node).second)
                order.push_back(node);
    // Children not reached through a group's links follow at the end in their present order, so
    // none is lost when the list is overwritten.
    for (TNUXTreeListNode* node : *children)
        if (!placed.count(node))
            order.push_back(node);
    void** items = children->List();
    for (size_t i = 0; i < order.size(); ++i)
        items[i] = order[i];
}
