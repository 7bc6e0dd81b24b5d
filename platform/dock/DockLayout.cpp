// The INI form of docking layouts.
#include "platform/dock/DockLayout.h"

#include <array>
#include <map>
#include <set>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

namespace {

// Turns a docking layout into INI text and back, refusing text whose nodes do not form a proper
// tree. Reading splits the text into sections of raw keys, makes a typed node of each section
// after the first, and then checks the nodes against one another. Writing makes no checks and
// leaves out keys that mean nothing for a node, which reading then fills with defaults. The name
// tables serve both directions and are indexed by the enum values, so their order must match the
// enums.
constexpr std::array<const char16_t*, 3> KindNames = {u"Panel", u"Split", u"Tabs"};
constexpr std::array<const char16_t*, 6> SideNames = {u"Left", u"Top", u"Right", u"Bottom", u"Client", u"Tab"};
constexpr const char16_t* LayoutSection = u"Layout";

[[noreturn]] void LayoutError(const UnicodeString& Text)
{
    throw EDockLayoutError(u"Invalid docking layout: " + Text);
}

// Returns the position of the name, which ReadNode casts straight to the enum, or -1 when nothing
// matches. "tabs" gives 2 among KindNames, which is dnkTabs.
template <size_t N>
Integer NameIndex(const std::array<const char16_t*, N>& Names, const UnicodeString& Value)
{
    for (size_t i = 0; i < N; ++i)
        if (SameText(Value, Names[i]))
            return Integer(i);
    return -1;
}

UnicodeString RectText(const TRect& R)
{
    return IntToStr(R.Left) + u"," + IntToStr(R.Top) + u"," + IntToStr(R.Right) + u"," + IntToStr(R.Bottom);
}

bool CoordinateInRange(Integer Value)
{
    return Value >= -DockLayoutMaxCoordinate && Value <= DockLayoutMaxCoordinate;
}

// One section's keys as read, looked up by name.
struct TLayoutSection {
    UnicodeString Name;
    std::map<UnicodeString, UnicodeString> Keys; // upper-cased names

    // Gives nil for a missing key but an empty string for a key with nothing after its equals
    // sign, so callers can tell the two apart.
    const UnicodeString* Value(const char16_t* Key) const
    {
        auto it = Keys.find(UpperCase(Key));
        return it == Keys.end() ? nullptr : &it->second;
    }
    // A missing key gives Default, which is not held against the range. A value that is present
    // but unreadable or out of range raises instead of being clamped, so Visible=2 is refused.
    Integer Int(const char16_t* Key, Integer Default, Integer Min, Integer Max) const
    {
        const UnicodeString* v = Value(Key);
        if (!v)
            return Default;
        Integer n = 0;
        if (!TryStrToInt(*v, n) || n < Min || n > Max)
            LayoutError(u"[" + Name + u"] " + Key + u"=" + *v);
        return n;
    }
};

std::vector<TLayoutSection> ParseSections(const UnicodeString& Text)
{
    std::vector<TLayoutSection> sections;
    size_t start = 0;
    Integer lineNo = 0;
    // The end of the text counts as a line start too. For "a\n" the second pass begins at 2, finds
    // an empty line and moves start to 3, which ends the loop.
    while (start <= Text.size()) {
        size_t end = Text.find(u'\n', start);
        if (end == UnicodeString::npos)
            end = Text.size();
        const UnicodeString line = Trim(std::u16string_view(Text).substr(start, end - start));
        start = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == u';')
            continue;
        if (line.front() == u'[') {
            // A name of blanks alone would be written back as "[]".
            UnicodeString name = line.back() == u']' ? Trim(std::u16string_view(line).substr(1, line.size() - 2)) : u"";
            if (name.empty())
                LayoutError(u"line " + IntToStr(lineNo));
            sections.push_back({std::move(name), {}});
            continue;
        }
        const size_t eq = line.find(u'=');
        if (eq == UnicodeString::npos || eq == 0 || sections.empty())
            LayoutError(u"line " + IntToStr(lineNo));
        const UnicodeString key = UpperCase(Trim(std::u16string_view(line).substr(0, eq)));
        // emplace leaves an existing key alone and reports false, so a key repeated within a
        // section, in whatever case, raises instead of one value quietly winning.
        if (!sections.back().Keys.emplace(key, Trim(std::u16string_view(line).substr(eq + 1))).second)
            LayoutError(u"line " + IntToStr(lineNo) + u" repeats a key");
    }
    return sections;
}

// Builds a node from its section alone; whether the container exists and may hold the node is left
// to CheckContainers. Kind and Container are required, the other keys have defaults, and unknown
// keys are ignored.
TDockLayoutNode ReadNode(const TLayoutSection& S)
{
    TDockLayoutNode node;
    node.Name = S.Name;
    const UnicodeString* kind = S.Value(u"Kind");
    const UnicodeString* container = S.Value(u"Container");
    if (!kind || !container)
        LayoutError(u"[" + S.Name + u"] lacks Kind or Container");
    const Integer k = NameIndex(KindNames, *kind);
    if (k < 0)
        LayoutError(u"[" + S.Name + u"] Kind=" + *kind);
    node.Kind = TDockNodeKind(k);
    node.Container = *container;
    if (const UnicodeString* side = S.Value(u"Side")) {
        const Integer i = NameIndex(SideNames, *side);
        if (i < 0)
            LayoutError(u"[" + S.Name + u"] Side=" + *side);
        node.Side = TDockSide(i);
    }
    node.Size = S.Int(u"Size", 0, 0, DockLayoutMaxCoordinate);
    // Refusing negative indices here matters later: CheckContainers looks at the largest index to
    // find gaps, and TDockSite::Build uses the index as a subscript.
    node.TabIndex = S.Int(u"TabIndex", 0, 0, 1000);
    node.ActiveTab = S.Int(u"ActiveTab", 0, 0, 1000);
    node.Visible = S.Int(u"Visible", 1, 0, 1) != 0;
    if (const UnicodeString* rect = S.Value(u"FloatRect")) {
        std::array<Integer, 4> v{};
        size_t from = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            size_t comma = rect->find(u',', from);
            // A comma must follow the first three numbers and not the fourth. "10,20,30" fails at
            // i = 2, where no comma is left, and "1,2,3,4,5" fails at i = 3, where one still is.
            if ((comma == UnicodeString::npos) != (i == v.size() - 1))
                LayoutError(u"[" + S.Name + u"] FloatRect=" + *rect);
            if (comma == UnicodeString::npos)
                comma = rect->size();
            if (!TryStrToInt(Trim(std::u16string_view(*rect).substr(from, comma - from)), v[i]) || !CoordinateInRange(v[i]))
                LayoutError(u"[" + S.Name + u"] FloatRect=" + *rect);
            from = comma + 1;
        }
        node.FloatRect = {v[0], v[1], v[2], v[3]};
        if (node.FloatRect.Width() <= 0 || node.FloatRect.Height() <= 0)
            LayoutError(u"[" + S.Name + u"] FloatRect=" + *rect);
        node.HasFloatRect = true;
    }
    return node;
}

// What the containers hold: a split one client part and one edge, tabs only
// panels at distinct places; a floating node is a panel with a rectangle.
void CheckContainers(const TDockLayout& Layout)
{
    std::map<UnicodeString, const TDockLayoutNode*> byName;
    for (const TDockLayoutNode& n : Layout.Nodes)
        if (!byName.emplace(UpperCase(n.Name), &n).second)
            LayoutError(u"[" + n.Name + u"] appears twice");
    Integer roots = 0;
    std::map<const TDockLayoutNode*, std::vector<const TDockLayoutNode*>> children;
    for (const TDockLayoutNode& n : Layout.Nodes) {
        if (SameText(n.Container, DockSiteContainer)) {
            ++roots;
            continue;
        }
        if (SameText(n.Container, DockFloatContainer)) {
            if (n.Kind != dnkPanel || !n.HasFloatRect)
                LayoutError(u"[" + n.Name + u"] floats without being a panel with a FloatRect");
            continue;
        }
        auto it = byName.find(UpperCase(n.Container));
        if (it == byName.end() || it->second->Kind == dnkPanel)
            LayoutError(u"[" + n.Name + u"] Container=" + n.Container);
        children[it->second].push_back(&n);
    }
    if (roots > 1)
        LayoutError(u"more than one node lies on the site");
    for (const TDockLayoutNode& n : Layout.Nodes) {
        if (n.Kind == dnkPanel)
            continue;
        // Indexing the map creates an empty list for a container that no node names, so an empty
        // split or tab node fails the checks below as well.
        const auto& list = children[&n];
        if (n.Kind == dnkSplit) {
            Integer clients = 0, edges = 0;
            for (const TDockLayoutNode* c : list) {
                // A comparison adds 1 or 0. The edge test relies on the four edges coming first in
                // TDockSide, so a part marked Tab counts as neither and fails the split.
                clients += c->Side == dsClient;
                edges += c->Side <= dsBottom;
            }
            if (list.size() != 2 || clients != 1 || edges != 1)
                LayoutError(u"[" + n.Name + u"] needs one client part and one edge");
        } else {
            std::set<Integer> places;
            for (const TDockLayoutNode* c : list)
                if (c->Kind != dnkPanel || c->Side != dsTab || !places.insert(c->TabIndex).second)
                    LayoutError(u"[" + n.Name + u"] holds [" + c->Name + u"] as no tab can be");
            // The indices are distinct and not negative, so they have no holes when the largest is
            // the count less one. 0, 1, 2 passes, while 0, 1, 3 has a largest of 3 against 2 and
            // fails.
            if (list.empty() || *places.rbegin() != Integer(list.size()) - 1)
                LayoutError(u"[" + n.Name + u"] has gaps in its tabs");
        }
    }
    // Every chain of containers ends on the site or floats: none holds itself.
    for (const TDockLayoutNode& n : Layout.Nodes) {
        const TDockLayoutNode* at = &n;
        // A chain without a loop meets a node at most once, so more steps than nodes prove a loop.
        // With just Split.1 and Split.2 inside each other, step 3 raises.
        for (size_t steps = 0; at; ++steps) {
            if (steps > Layout.Nodes.size())
                LayoutError(u"[" + n.Name + u"] lies inside itself");
            auto it = byName.find(UpperCase(at->Container));
            at = it == byName.end() ? nullptr : it->second;
        }
    }
}

} // namespace

const TDockLayoutNode* TDockLayout::Find(const UnicodeString& Name) const
{
    for (const TDockLayoutNode& n : Nodes)
        if (SameText(n.Name, Name))
            return &n;
    return nullptr;
}

UnicodeString WriteDockLayout(const TDockLayout& Layout)
{
    UnicodeString text = u"[" + UnicodeString(LayoutSection) + u"]\nVersion=" + IntToStr(DockLayoutVersion) + u"\n";
    for (const TDockLayoutNode& n : Layout.Nodes) {
        text += u"\n[" + n.Name + u"]\nKind=" + KindNames[n.Kind] + u"\nContainer=" + n.Container + u"\nSide=" +
                SideNames[n.Side] + u"\n";
        // The four edges come first in TDockSide. Other sides have no size of their own, and
        // reading gives them 0.
        if (n.Side <= dsBottom)
            text += u"Size=" + IntToStr(n.Size) + u"\n";
        if (n.Side == dsTab)
            text += u"TabIndex=" + IntToStr(n.TabIndex) + u"\n";
        if (n.Kind == dnkTabs)
            text += u"ActiveTab=" + IntToStr(n.ActiveTab) + u"\n";
        if (n.Kind == dnkPanel)
            text += UnicodeString(u"Visible=") + (n.Visible ? u"1" : u"0") + u"\n";
        if (n.HasFloatRect)
            text += u"FloatRect=" + RectText(n.FloatRect) + u"\n";
    }
    return text;
}

TDockLayout ReadDockLayout(const UnicodeString& Text)
{
    const std::vector<TLayoutSection> sections = ParseSections(Text);
    if (sections.empty() || !SameText(sections[0].Name, LayoutSection))
        LayoutError(u"no [Layout] section first");
    // A missing Version reads as 0 and so fails here like a wrong one.
    if (sections[0].Int(u"Version", 0, 0, 1000) != DockLayoutVersion)
        LayoutError(u"unknown version");
    TDockLayout layout;
    for (size_t i = 1; i < sections.size(); ++i)
        layout.Nodes.push_back(ReadNode(sections[i]));
    // This needs the whole list, as a node may name a container that is listed after it.
    CheckContainers(layout);
    return layout;
}
