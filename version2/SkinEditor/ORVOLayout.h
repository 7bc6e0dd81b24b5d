#pragma once
// The layout of a resizable skin window: a tree of items, each docked to one
// side of what its parent has left, that gives the window its smallest size
// and places the controls bound to the items. Stored as "MainLayout.xml" and
// "PlaylistLayout.xml" in the package.
#include <map>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Persistent.h"
#include "platform/vcl/Controls.h"
#include "version2/Toolkit/MyXML.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace v2 {

struct IORVOLayoutControl : virtual IUnknown {
    DECLARE_INTERFACE(IORVOLayoutControl, IUnknown, "{6ADB9905-A5D7-4585-A8F1-67D38D515E64}")
    virtual TControl* FindControl(const UnicodeString& AName) = 0;
    // Extra room left, top, right and bottom around the layout.
    virtual void GetPadding(TRect& APadding) = 0;
    virtual void GetBoundsRect(TRect& ARect) = 0;
    virtual TControl* GetHost() = 0;
    virtual void AdjustClientRect(TRect& ARect) = 0;
    virtual void AfterRealign() = 0;
    virtual void SetBoundsRect(const TRect& ARect) = 0;
    virtual void SetMinSize(const TSize& ASize) = 0;
};

// Controls that know their own smallest size.
struct IORVOLayoutMinSize : virtual IUnknown {
    DECLARE_INTERFACE(IORVOLayoutMinSize, IUnknown, "{90C71E1D-B8EA-4634-9430-C76357236846}")
    virtual void GetMinSize(Integer& AWidth, Integer& AHeight) = 0;
};

enum TORVOLayoutAlign : Byte { laTop, laBottom, laLeft, laRight, laClient };

// Flags: the item grows horizontally, vertically.
inline constexpr Byte lfResizeW = 1;
inline constexpr Byte lfResizeH = 2;

class TORVOLayoutBox;
class TORVOLayoutItem;

struct TORVOLayoutGrowing {
    Integer Horizontal = 0, Vertical = 0;
};

// The tree and the placement; what an item measures comes from below.
class TORVOLayoutCustomItem : public TORVOUnknownObject {
    DECLARE_CLASS(TORVOLayoutCustomItem, TORVOUnknownObject)
public:
    TORVOLayoutCustomItem(TORVOLayoutBox* ABox, TORVOLayoutCustomItem* AParent);
    ~TORVOLayoutCustomItem() override;

    TORVOLayoutBox* Box() const { return FBox; }
    TORVOLayoutCustomItem* Parent() const { return FParent; }
    TORVOLayoutAlign Align() const { return FAlign; }
    Integer Level() const { return FLevel; }
    Byte Flags() const { return FFlags; }
    TRect Rect{};

    Integer GetCount() const { return Integer(FChildren.size()); }
    TORVOLayoutCustomItem* GetChild(Integer AIndex) const { return FChildren[size_t(AIndex)]; }

    void SetAlign(TORVOLayoutAlign AValue);
    void SetLevel(Integer AValue);
    // A client item always grows both ways.
    void SetFlags(Byte AValue);
    TORVOLayoutCustomItem* AddChild(TORVOLayoutAlign AAlign);
    // Refused for the root, a missing parent, the item itself and its own
    // descendants.
    bool MoveTo(TORVOLayoutCustomItem* ANewParent);
    // The item leaves its parent and is freed.
    void RemoveFromParent();
    void Clear();
    TORVOLayoutGrowing CountGrowing() const;

    // The deepest item under the point, the children first.
    virtual TORVOLayoutCustomItem* HitTest(const TPoint& APoint);
    // Takes the item's slice of ARemaining and arranges its children in it.
    virtual void Place(TRect& ARemaining, Integer AExtraWidth, Integer AExtraHeight);
    virtual void Arrange() {}
    // Drops the cached sizes here and below and asks for a realign.
    virtual void Changed();
    // Moves the child to that place among the siblings of its alignment and
    // numbers them again from 0.
    virtual void SetChildLevel(TORVOLayoutCustomItem* AChild, Integer ALevel);
    virtual TSize GetMinSize() = 0;
    virtual bool IsVisible() { return true; }
    virtual TSize GetCachedMinSize() = 0;
    virtual void DropCachedSizes();

protected:
    void SortChildren();
    bool IsAncestorOf(const TORVOLayoutCustomItem* AItem) const;
    void ApplyFlags(Byte AValue);

    std::vector<TORVOLayoutCustomItem*> FChildren;

private:
    TORVOLayoutBox* FBox;
    TORVOLayoutCustomItem* FParent;
    TORVOLayoutAlign FAlign = laTop;
    Integer FLevel = 0;
    Byte FFlags = 0;
};

class TORVOLayoutItem : public TORVOLayoutCustomItem {
    DECLARE_CLASS(TORVOLayoutItem, TORVOLayoutCustomItem)
public:
    TORVOLayoutItem(TORVOLayoutBox* ABox, TORVOLayoutCustomItem* AParent)
        : TORVOLayoutCustomItem(ABox, AParent)
    {
    }
    // Gives the control its window procedure back.
    ~TORVOLayoutItem() override;

    TControl* Control() const { return FControl; }
    // Unbinds the previous control first.
    void SetControl(TControl* AControl);
    // The bound control's current name, else the name as loaded.
    UnicodeString GetControlName() const;
    // Unhooks and forgets a control that is being freed.
    void ReleaseControl();
    UnicodeString ControlName;
    TSize SavedSize{};

    void Arrange() override;
    TSize GetMinSize() override;
    bool IsVisible() override;
    TSize GetCachedMinSize() override;
    void DropCachedSizes() override;
    // A failing control raises an Exception naming its class and name.
    virtual TSize GetControlSize();

private:
    void Unhook();
    void HookedWndProc(TMessage& AMessage);

    TControl* FControl = nullptr;
    TWndMethod FSavedWndProc;
    bool FHooked = false;
    TSize FCachedMinSize{};
    bool FCachedValid = false;
};

using TORVOLayoutItemMaker = TORVOLayoutCustomItem* (*)(TORVOLayoutBox* ABox, TORVOLayoutCustomItem* AParent);

class TORVOLayoutBox : public TPersistent {
    DECLARE_CLASS(TORVOLayoutBox, TPersistent)
public:
    // Without a maker the items are TORVOLayoutItems.
    explicit TORVOLayoutBox(IORVOLayoutControl* AHost, TORVOLayoutItemMaker AItemMaker = nullptr);
    ~TORVOLayoutBox() override;

    IORVOLayoutControl* Host() const { return FHost; }
    TORVOLayoutCustomItem* Root() const { return FRoot; }
    bool Enabled = false;
    Integer UpdateCount() const { return FUpdateCount; }
    const std::vector<TControl*>& PendingControls() const { return FPendingControls; }

    virtual TSize GetMinSize();
    virtual bool CanRealign() const;
    virtual TORVOLayoutCustomItem* CreateItem(TORVOLayoutCustomItem* AParent);
    virtual TRect CalcBounds(const TSize& AMinimum, Byte AGrowing);
    virtual void PlaceItems(const TRect& ABounds);
    // The minimum (with the saved sizes of controls just shown), the
    // constraint (without them) and the growth flags.
    virtual void GetSizes(TSize& AMinimum, TSize& AConstraint, Byte& AGrowing);
    virtual void BeginUpdate();
    // Realigns when the count is back at 0.
    virtual void EndUpdate();
    virtual void Realign();

    void LoadFromXML(TMyXMLDocument* ADocument);
    void SaveToXML(TMyXMLDocument* ADocument);
    TORVOLayoutCustomItem* ItemAt(Integer X, Integer Y);
    // Replaces the list and realigns.
    void SetPendingControl(TControl* AControl);
    bool IsPending(TControl* AControl) const;

    // Items tell the box which controls they watch, so that a control
    // freed first is unbound.
    void Watch(TControl* AControl);
    void Unwatch(TControl* AControl);

private:
    void ControlFreed(TControl* AControl);
    void LoadItems(TORVOLayoutCustomItem* AParent, TMyXMLNode* ANode);
    void SaveItems(TORVOLayoutCustomItem* AItem, TMyXMLNode* ANode, TMyXMLDocument* ADocument);

    IORVOLayoutControl* FHost;
    TORVOLayoutItemMaker FItemMaker;
    TORVOLayoutCustomItem* FRoot;
    Integer FUpdateCount = 0;
    std::vector<TControl*> FPendingControls;
    TComponent* FWatcher;
    std::map<TControl*, Integer> FWatched; // how many items bind each control
};

UnicodeString LayoutAlignName(TORVOLayoutAlign AAlign);
// Any name but the five (ignoring case) is client.
TORVOLayoutAlign LayoutAlignFromName(std::u16string_view AName);

} // namespace v2
