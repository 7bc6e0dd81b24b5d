#pragma once
// The layout tree of a scene. Items dock to the top, bottom, left or right of
// their parent's free area, or share what is left as client items; each item
// computes its minimal and maximal size from its children and its own
// settings, and the root's become the scene window's size constraints.
// Constraints are cached per item and bounds set again only where they
// changed, so a change deep in the tree re-lays out the changed chain only.
#include <functional>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Scene.Surface.h"

namespace v3 {

DECLARE_ENUM(TPYXLayoutAlignment, laTop, laBottom, laLeft, laRight, laClient)
DECLARE_ENUM(TPYXLayoutChange, lcContent, lcSize, lcStruct)
using TPYXLayoutChanges = TSet<TPYXLayoutChange>;
DECLARE_ENUM(TPYXLayoutItemState, lisConstraints, lisCalculated, lisForceSize, lisLoading)
using TPYXLayoutItemStates = TSet<TPYXLayoutItemState>;

class TPYXLayout;

// Filled by whoever routes the input and passed down the layout.
struct TPYXHitTestInfo {
    Byte IncludeDisabled = 0;
    // The query serves a hint or hover.
    Byte ForHint = 0;
    // The last control or item hit.
    TObject* HitObject = nullptr;
    // Scene client coordinates.
    TPoint Point{-1, -1};
};

class TPYXLayoutCustomItem : public TPYXComponent {
    DECLARE_CLASS(TPYXLayoutCustomItem, TPYXComponent)
public:
    // Items have no owner component: the parent frees its children.
    explicit TPYXLayoutCustomItem(TComponent* AOwner = nullptr);
    void AfterConstruction() override;
    void BeforeDestruction() override;
    ~TPYXLayoutCustomItem() override;

    virtual TWinControl* GetScene();
    virtual TPYXLayout* GetLayout();
    virtual void Changed(TPYXLayoutChanges AChanges);
    virtual void SetDefaults();
    virtual bool CanStoreSize();
    virtual TSize GetSizeMaximal() { return FSizeMaximal; }
    virtual TSize GetSizeMinimal() { return FSizeMinimal; }
    virtual bool IsSizeMinimalStored() { return GetSizeMinimal() != TSize{}; }
    virtual void CalculateConstraints(TPYXConstraints& AConstraints);
    virtual void ApplyMaxConstraints(TPYXConstraints& AConstraints);
    virtual void ApplyMinConstraints(TPYXConstraints& AConstraints);
    virtual void StoreSize();
    virtual void BoundsChanged();
    virtual void ResetStoredSize();
    virtual void VisibleChanged();
    // Pass 0 paints item textures, pass 1 controls and docked forms.
    // Version 4's items paint in one pass and know an opaque cover: their virtuals differ.
    virtual void DrawContent(TCanvas* ACanvas, Integer APass);
    virtual bool HasHitContent() { return false; }
    virtual bool HitTestContent(const TPoint& APoint);
    virtual bool HitTestChildren(TPYXHitTestInfo& AInfo);
    virtual void ConfigLoad(TNUXIniFile* AIni, const UnicodeString& ASection) {}
    virtual void ConfigSave(TNUXIniFile* AIni, const UnicodeString& ASection) {}
    virtual void SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    virtual void SchemaLoadProperties(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    virtual void SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    virtual void SchemaSaveProperties(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    // Into or out of Items, never freeing.
    virtual void AddItem(TPYXLayoutCustomItem* AItem);
    virtual void RemoveItem(TPYXLayoutCustomItem* AItem);
    virtual void ChildVisibleChanged(TPYXLayoutCustomItem* AChild) {}
    virtual void CheckChildVisible(TPYXLayoutCustomItem* AChild, bool& AVisible) {}
    virtual bool IsParentOf(TPYXLayoutCustomItem* AItem, bool ARecursive);
    virtual void ResetCalculated();
    virtual bool HitTest(TPYXHitTestInfo& AInfo);
    virtual void InvalidateRect(const TRect& R, bool AUpdateNow);

    // Nothing for the current parent, Self or one of Self's descendants.
    void SetParent(TPYXLayoutCustomItem* AItem);
    TPYXLayoutCustomItem* Parent() const { return FParent; }
    // Self, else the children depth first; the name ignoring case.
    bool FindItem(const UnicodeString& AName, TPYXLayoutCustomItem*& AItem);
    Integer Count() const;
    TPYXLayoutCustomItem* GetItem(Integer AIndex) const;

    const TPYXConstraints& GetConstraints();
    // ARect less the alignment margins.
    void SetBounds(const TRect& ARect);
    const TRect& Bounds() const { return FBounds; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    bool IsReallyVisible() const;
    void PaintItem(TCanvas* ACanvas, Integer APass);
    void Invalidate() { InvalidateRect(FBounds, false); }

    // Children first, then the item's own section Prefix + "." + Name.
    void ConfigLoadTree(TNUXIniFile* AIni, const UnicodeString& APrefix);
    void ConfigSaveTree(TNUXIniFile* AIni, const UnicodeString& APrefix);

    TPYXLayoutAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPYXLayoutAlignment AValue);
    Integer AlignmentLevel() const { return FAlignmentLevel; }
    void SetAlignmentLevel(Integer AValue);
    TRect AlignmentMargins() const { return FAlignmentMargins; }
    void SetAlignmentMargins(TRect AValue);
    bool AllowResizeByHeight() const { return FAllowResizeByHeight; }
    void SetAllowResizeByHeight(bool AValue);
    bool AllowResizeByWidth() const { return FAllowResizeByWidth; }
    void SetAllowResizeByWidth(bool AValue);
    bool AutoHide() const { return FAutoHide; }
    void SetAutoHide(bool AValue);
    Integer AutoHideParentSizeThreshold() const { return FAutoHideParentSizeThreshold; }
    // Negative values become 0.
    void SetAutoHideParentSizeThreshold(Integer AValue);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue);
    bool ClipChildrens() const { return FClipChildrens; }
    void SetClipChildrens(bool AValue) { FClipChildrens = AValue; }
    TSize SizeMaximal() const { return FSizeMaximal; }
    void SetSizeMaximal(TSize AValue);
    TSize SizeMinimal() const { return FSizeMinimal; }
    void SetSizeMinimal(TSize AValue);
    const TSize& StoredSize() const { return FStoredSize; }
    void SetStoredSize(const TSize& AValue) { FStoredSize = AValue; }
    TPYXLayoutItemStates State() const { return FState; }
    // The index in the parent's Items, -1 without parent.
    Integer ZOrder() const;
    // Both indexes valid, else nothing.
    void SetZOrder(Integer AValue);

protected:
    friend class TPYXLayoutAlignHelper;
    friend class TPYXLayoutCalculator;
    // Normalizes the levels.
    void Loaded() override;
    void IncludeState(TPYXLayoutItemState AState) { FState.Include(AState); }
    void ExcludeState(TPYXLayoutItemState AState) { FState.Exclude(AState); }
    bool IsDestroying() const { return FDestroying; }
    void SetAlignmentField(TPYXLayoutAlignment AValue) { FAlignment = AValue; }

private:
    void ItemsChanged();
    template <class F>
    void InUpdateLock(F AWork);

    TPYXLayoutAlignment FAlignment = laTop;
    Integer FAlignmentLevel = 0;
    TRect FAlignmentMargins{};
    bool FAllowResizeByHeight = true;
    bool FAllowResizeByWidth = true;
    bool FAutoHide = false;
    Integer FAutoHideParentSizeThreshold = 0;
    bool FAutoSize = true;
    bool FClipChildrens = true;
    TPYXConstraints FConstraints;
    TPYXLayoutCustomItem* FParent = nullptr;
    TNUXObjectList* FItems = nullptr;
    TRect FBounds{};
    TSize FSizeMaximal{};
    TSize FSizeMinimal{};
    TSize FStoredSize{};
    TPYXLayoutItemStates FState;
    bool FVisible = true;
    bool FDestroying = false;
};

// The base of every item a skin stores: publishes the docking settings.
class TPYXLayoutItem : public TPYXLayoutCustomItem {
    DECLARE_CLASS(TPYXLayoutItem, TPYXLayoutCustomItem)
public:
    using TPYXLayoutCustomItem::TPYXLayoutCustomItem;
};

// The root of one scene's layout.
class TPYXLayout : public TPYXLayoutCustomItem {
    DECLARE_CLASS(TPYXLayout, TPYXLayoutCustomItem)
public:
    explicit TPYXLayout(TWinControl* AScene);

    TWinControl* GetScene() override { return FScene; }
    TPYXLayout* GetLayout() override { return this; }
    void Changed(TPYXLayoutChanges AChanges) override;
    void SetDefaults() override;
    void ResetCalculated() override;
    // The first window from the scene up that is an IPYXScene, else the
    // scene window's own region; nothing before the window has a handle.
    void InvalidateRect(const TRect& R, bool AUpdateNow) override;
    void SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    // The root writes neither a class nor its own properties.
    void SchemaSaveProperties(TNUXXMLNode* ANode, TPYXSchema* ASchema) override {}

    virtual void BeginUpdate() { ++FUpdateCount; }
    virtual void EndUpdate();
    Integer UpdateCount() const { return FUpdateCount; }

    // Kept within the root's minimal and maximal size, top-left fixed;
    // nothing while updating.
    void Realign(const TRect& AClientRect);
    // Only once calculated: item textures, then controls and docked forms.
    void Paint(TCanvas* ACanvas);
    // The document stored under the scene's name (".xml").
    void LoadFromResources(TPYXSchema* ASchema);
    void SaveToResources(TPYXSchema* ASchema);

    // Set by the scene; runs once a change is complete outside updates.
    std::function<void(TPYXLayout*)> OnChanged;

private:
    void CheckChanged();

    TWinControl* FScene;
    bool FChangedPending = false;
    Integer FUpdateCount = 0;
};

// A window whose content is a layout (a scene).
struct IPYXLayout : virtual IUnknown {
    DECLARE_INTERFACE(IPYXLayout, IUnknown, "{3D733A11-D942-4A07-B42D-548A2163AE9B}")
    virtual TPYXLayout* GetLayout() = 0;
};

// The order of siblings that share an alignment.
class TPYXLayoutAlignHelper {
public:
    TPYXLayoutAlignHelper() = delete;
    // AParent's children of that alignment by level; equal levels keep the
    // list order.
    static std::vector<TPYXLayoutCustomItem*> Collect(TPYXLayoutCustomItem* AParent, TPYXLayoutAlignment AAlignment,
                                                      bool AVisibleOnly);
    // Levels 0, 1, 2, ... on every side.
    static void Normalize(TPYXLayoutCustomItem* AItem);
    // Moves the item among its siblings of the same side.
    static void SetLevel(TPYXLayoutCustomItem* AItem, Integer AValue);
};

class TPYXLayoutCalculator {
public:
    TPYXLayoutCalculator() = delete;
    // Docks and distributes AItem's children inside ARect.
    static void Calculate(TPYXLayoutCustomItem* AItem, const TRect& ARect);
    static bool IsCalculating();
};

// Registers the item classes for the schema.
extern const TUnit PYXLayoutUnit;

} // namespace v3
