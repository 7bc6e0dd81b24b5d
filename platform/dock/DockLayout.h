#pragma once
// A docking layout as data, and its text form.
//
// Every panel and container of a dock site is one node, saved as an INI
// section named after it: panels by their component names, containers by
// "Split.N" and "Tabs.N" (names that no component can have). A node names
// its container ("Site" for the site's one root, "Float" for a floating
// panel), its side there (the edge of a split, its client part or a tab),
// the edge's size, its tab index, and for panels whether they are visible
// and where they float. The same text goes to memory streams and files.
#include <vector>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Geometry.h"

DECLARE_ENUM(TDockNodeKind, dnkPanel, dnkSplit, dnkTabs)
// Where a node lies in its container: one of the four edges of a split, the
// split's client part (the rest), or a page of a tab container.
DECLARE_ENUM(TDockSide, dsLeft, dsTop, dsRight, dsBottom, dsClient, dsTab)

DECLARE_EXCEPTION(EDockLayoutError, Exception);

inline constexpr const char16_t* DockSiteContainer = u"Site";
inline constexpr const char16_t* DockFloatContainer = u"Float";
inline constexpr Integer DockLayoutVersion = 1;
// Sizes and coordinates beyond this are taken for damage.
inline constexpr Integer DockLayoutMaxCoordinate = 100000;

struct TDockLayoutNode {
    UnicodeString Name;
    TDockNodeKind Kind = dnkPanel;
    UnicodeString Container;
    TDockSide Side = dsClient;
    Integer Size = 0;     // an edge's width or height
    Integer TabIndex = 0; // a page's place
    Integer ActiveTab = 0; // tab containers
    bool Visible = true;  // panels
    bool HasFloatRect = false;
    TRect FloatRect;      // screen rectangle of the floating panel
};

struct TDockLayout {
    std::vector<TDockLayoutNode> Nodes;
    const TDockLayoutNode* Find(const UnicodeString& Name) const;
};

// The INI text of a layout.
UnicodeString WriteDockLayout(const TDockLayout& Layout);
// Reads and checks the text: the version, every key's value, that each
// container exists and holds what its kind can hold (a split one client part
// and one edge, tabs only panels at distinct indices), one root at most, and
// no node inside itself. Raises EDockLayoutError naming what is wrong.
TDockLayout ReadDockLayout(const UnicodeString& Text);
