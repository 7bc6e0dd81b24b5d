#pragma once
// Visual items and the layout tree of a skin form. Every item holds its
// bounds in the coordinates of the hosting window's content. Layout items
// dock to the sides of their parent or share its client area: constraints
// are computed bottom-up and cached, rectangles are handed out top-down.
// Every size a skin stores is at 96 DPI and scaled by the item's factor.
#include <vector>

#include "NUX/Base/NUX.Geometry.h"
#include "SkinEngine/Base/PYX.Classes.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"

class TNUXIniFile;
class TPYXLayout;
class TPYXLayoutCustomItem;

// Registers the layout item classes for skin documents.
extern const TUnit PYXLayoutUnit;

DECLARE_ENUM(TPYXLayoutAlignment, laTop, laBottom, laLeft, laRight, laClient)
DECLARE_ENUM(TPYXLayoutDirection, ldDefault, ldHorizontal, ldVertical)
DECLARE_ENUM(TPYXLayoutItemStates, lisConstraints, lisCalculated, lisForceSize, lisLoading, lisRestoring)
using TPYXLayoutItemState = TSet<TPYXLayoutItemStates>;
DECLARE_ENUM(TPYXLayoutChange, lcContent, lcSize, lcStruct)
using TPYXLayoutChanges = TSet<TPYXLayoutChange>;
DECLARE_ENUM(TPYXSurfaceDrawingPass, dpBackground, dpContent)
DECLARE_ENUM(TPYXHitTestModes, htmCheckDisabled, htmCheckForHint)
using TPYXHitTestMode = TSet<TPYXHitTestModes>;

struct TPYXHitTestInfo {
    TObject* HitObject = nullptr;
    TPoint HitPoint{};
    TPYXHitTestMode Mode;
};

// Holds an item's update lock for a scope.
class TPYXUpdateLockScope {
public:
    explicit TPYXUpdateLockScope(INUXUpdateLock* AItem) : FItem(AItem) { FItem->BeginUpdate(); }
    ~TPYXUpdateLockScope() { FItem->EndUpdate(); }
    TPYXUpdateLockScope(const TPYXUpdateLockScope&) = delete;
    TPYXUpdateLockScope& operator=(const TPYXUpdateLockScope&) = delete;

private:
    INUXUpdateLock* FItem;
};

// Bits of DoResize's changes.
inline constexpr Integer PYXResizeWidth = 1;
inline constexpr Integer PYXResizeHeight = 2;

class TPYXCustomVisualItem : public TPYXComponent,
                             public virtual IPYXSchemaNotify,
                             public virtual IPYXCoordsConverter,
                             public virtual INUXUpdateLock,
                             public virtual INUXScaleFactor,
                             public virtual INUXResourceProvider {
    DECLARE_CLASS(TPYXCustomVisualItem, TPYXComponent)
public:
    explicit TPYXCustomVisualItem(TComponent* AOwner);
    ~TPYXCustomVisualItem() override;
    void BeforeDestruction() override;

    // Climbs to the window while the item and its parent are visible; an
    // empty rectangle only goes when AUpdateNow asks for painting now.
    virtual void InvalidateRect(const TRect& R, bool AUpdateNow);
    virtual TRect GetBoundsRectForChildren() { return FBoundsRect; }
    virtual TPYXConstraints GetConstraints() = 0;
    virtual TWinControl* GetContainer() const = 0;
    virtual TPYXCustomVisualItem* GetParent() const = 0;
    virtual bool GetRealVisible() const = 0;
    virtual void MakeRectVisible(const TRect& R, bool ACentered);
    virtual void SetBoundsRect(const TRect& R);
    virtual void SetVisible(bool AValue) = 0;
    virtual void BoundsChanged();
    virtual void ResourceChanged(TObject* AResource) { Invalidate(); }
    virtual void ScaleFactorChanged() = 0;
    // Stage 0 locks and clears the links, stage 1 unlocks.
    void SchemaNotify(Integer AStage) override;
    // AChanges: PYXResizeWidth, PYXResizeHeight.
    virtual void DoResize(Integer AChanges);
    virtual bool IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const { return false; }

    void Invalidate(bool AUpdateNow = false) { InvalidateRect(FBoundsRect, AUpdateNow); }
    void Invalidate(const TRect& AClientRect, bool AUpdateNow);
    // Through the window's content mapping; unchanged without a window.
    TPoint ClientToScreen(const TPoint& P);
    TRect ClientToScreen(const TRect& R);
    TPoint ScreenToClient(const TPoint& P);
    TPoint ContentToScreen(const TPoint& APoint) override { return ClientToScreen(APoint); }
    TPoint ScreenToContent(const TPoint& APoint) override { return ScreenToClient(APoint); }
    // The parent's factor; nothing without parent.
    void UpdateScaleFactor();
    TNUXScaleFactor* GetScaleFactor() override { return FScaleFactor; }
    // From the running skin's theme: an item's colours, fonts and textures
    // link to its resources by ID.
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override;
    TComponent* GetParentComponent() const override;
    bool HasParent() const override { return GetParentComponent() != nullptr; }
    // Where the two meet, or nil.
    static TPYXCustomVisualItem* FindCommonParent(TPYXCustomVisualItem* AItem1, TPYXCustomVisualItem* AItem2);

    const TRect& BoundsRect() const { return FBoundsRect; }
    TRect ClientRect() const { return TRect{0, 0, Width(), Height()}; }
    TRect ClientRectOnScreen() { return ClientToScreen(ClientRect()); }
    bool Visible() const { return FVisible; }
    TNUXScaleFactor* ScaleFactor() const { return FScaleFactor; }
    Integer Left() const { return FBoundsRect.Left; }
    Integer Top() const { return FBoundsRect.Top; }
    Integer Width() const { return FBoundsRect.Right - FBoundsRect.Left; }
    Integer Height() const { return FBoundsRect.Bottom - FBoundsRect.Top; }
    Integer ActualWidth() const { return FScaleFactor->Revert(Width()); }
    Integer ActualHeight() const { return FScaleFactor->Revert(Height()); }
    TPYXEventHandler* OnResize() const { return FOnResize; }
    void SetOnResize(TPYXEventHandler* AValue);

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

    TRect FBoundsRect{};
    bool FVisible = true;

private:
    void ScaleFactorChangeHandler(TObject* ASender);

    TNUXScaleFactor* FScaleFactor;
    TPYXEventHandler* FOnResize = nullptr;
};

class TPYXLayoutCalculator;

class TPYXLayoutCustomItem : public TPYXCustomVisualItem, public virtual IPYXSchemaStoring {
    DECLARE_CLASS(TPYXLayoutCustomItem, TPYXCustomVisualItem)
public:
    explicit TPYXLayoutCustomItem(TComponent* AOwner = nullptr);
    ~TPYXLayoutCustomItem() override;
    void BeforeDestruction() override;

    // Visual item.
    TPYXConstraints GetConstraints() override;
    TWinControl* GetContainer() const override;
    TPYXCustomVisualItem* GetParent() const override { return FParent; }
    bool GetRealVisible() const override;
    void SetBoundsRect(const TRect& R) override;
    void SetVisible(bool AValue) override;
    void ScaleFactorChanged() override;
    void ResourceChanged(TObject* AResource) override;
    void DoResize(Integer AChanges) override;
    bool IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void SetName(const TComponentName& AValue) override;

    virtual void Changed(TPYXLayoutChanges AChanges);
    virtual TPYXLayout* GetRoot() const;
    virtual void ResetDefaults();
    virtual bool CanAutoHide() { return true; }
    virtual void CalculateChildren();
    virtual void CalculateConstraints(TPYXConstraints& C);
    virtual void CalculateChildrenConstraints(TPYXConstraints& C);
    virtual void ApplySizeMaximal(TPYXConstraints& C);
    virtual void ApplySizeMinimal(TPYXConstraints& C);
    virtual const TPYXLayoutCalculator& GetCalculator() const;
    virtual bool SizeRestoringLocked() const;
    virtual void StoreSize();
    virtual void LocalizationChanged();
    virtual void SkinLoaded();
    virtual void VisibleChanged();
    virtual void DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass);
    // Whether the background pass gives each pixel of R an opaque first coat
    // and paints nothing outside the item's bounds: what R held before cannot
    // show. False when that is not known.
    // Version 3's items paint in two passes and know no opaque cover: their virtuals differ.
    virtual bool CoversOpaquely(const TRect& R);
    virtual bool HitTestSelf() { return false; }
    virtual bool HitTestPoint(const TPoint& P);
    virtual bool HitTestChildren(TPYXHitTestInfo& AHitTest);
    virtual void DoConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection) {}
    virtual void DoConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) {}
    virtual void LayoutLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    virtual void LayoutLoadProperties(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    virtual void LayoutSave(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    virtual void LayoutSaveProperties(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    virtual void AddItem(TPYXLayoutCustomItem* AItem);
    // Takes the child out without freeing it.
    virtual void RemoveItem(TPYXLayoutCustomItem* AItem);
    virtual void ItemNameChanged(TPYXLayoutCustomItem* AItem) {}
    virtual void ChangeItemZOrder(TPYXLayoutCustomItem* AItem, Integer ANewIndex);
    virtual void ItemVisibleChanged(TPYXLayoutCustomItem* AItem) {}
    virtual void ItemVisibleChanging(TPYXLayoutCustomItem* AItem, bool& AVisible) {}
    // Not the present parent, the item itself or one of its descendants.
    virtual bool CanChangeParent(TPYXLayoutCustomItem* ANewValue) const;
    virtual void Refresh();
    // Records the item as hit object when P is inside; true when it or a
    // child counts as hit.
    virtual bool HitTest(TPYXHitTestInfo& AHitTest);

    // Depth-first, the item itself first, names ignoring case.
    bool Find(const UnicodeString& AName, TPYXLayoutCustomItem*& AItem);
    void Clear();
    void Draw(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass);
    // Both passes without clipping, the item's top-left at P.
    void DrawTo(TCanvas* ACanvas, const TPoint& P);
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);
    // Raises the item's minimum once, until its next placement.
    void ForceSize(const TSize& ASize);
    void ClearStoredSizes();

    Integer Count() const { return Integer(FSubItems.size()); }
    TPYXLayoutCustomItem* GetItem(Integer AIndex) const { return FSubItems.at(size_t(AIndex)); }
    TPYXLayoutCustomItem* Parent() const { return FParent; }
    // Ignored when refused.
    void SetParent(TPYXLayoutCustomItem* AValue);
    TPYXLayout* Root() const { return GetRoot(); }
    Integer ZOrder() const;
    void SetZOrder(Integer AValue);

    TPYXLayoutAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPYXLayoutAlignment AValue);
    Integer AlignmentLevel() const { return FAlignmentLevel; }
    void SetAlignmentLevel(Integer AValue);
    // Only stores the level; ChangeLevel and the renumbering use it.
    void StoreAlignmentLevel(Integer AValue) { FAlignmentLevel = AValue; }
    TNUXRect* AlignmentMargins() const { return FAlignmentMargins; }
    void SetAlignmentMargins(TNUXRect* AValue) { FAlignmentMargins->Assign(AValue); }
    TRect ScaledAlignmentMargins() const { return ScaleFactor()->Apply(FAlignmentMargins->Value()); }
    bool AllowResizeByHeight() const { return FAllowResizeByHeight; }
    void SetAllowResizeByHeight(bool AValue) { SetSizeFlag(FAllowResizeByHeight, AValue); }
    bool AllowResizeByWidth() const { return FAllowResizeByWidth; }
    void SetAllowResizeByWidth(bool AValue) { SetSizeFlag(FAllowResizeByWidth, AValue); }
    bool AutoHide() const { return FAutoHide; }
    void SetAutoHide(bool AValue) { SetSizeFlag(FAutoHide, AValue); }
    Integer AutoHideParentSizeThreshold() const { return FAutoHideParentSizeThreshold; }
    void SetAutoHideParentSizeThreshold(Integer AValue);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue) { SetSizeFlag(FAutoSize, AValue); }
    bool ClipChildren() const { return FClipChildren; }
    void SetClipChildren(bool AValue) { FClipChildren = AValue; }
    bool KeepAspectRatioOnResize() const { return FKeepAspectRatioOnResize; }
    void SetKeepAspectRatioOnResize(bool AValue) { SetSizeFlag(FKeepAspectRatioOnResize, AValue); }
    TPYXLayoutDirection LayoutDirection() const { return FLayoutDirection; }
    void SetLayoutDirection(TPYXLayoutDirection AValue);
    TNUXSize* SizeMaximal() const { return FSizeMaximal; }
    void SetSizeMaximal(TNUXSize* AValue) { FSizeMaximal->Assign(AValue); }
    TNUXSize* SizeMinimal() const { return FSizeMinimal; }
    void SetSizeMinimal(TNUXSize* AValue) { FSizeMinimal->Assign(AValue); }
    const TSize& SizeStored() const { return FSizeStored; }
    void SetSizeStored(const TSize& AValue) { FSizeStored = AValue; }
    TPYXLayoutItemState State() const { return FState; }

protected:
    // The renumbering after a subtree was loaded.
    void Loaded() override;
    // Whether the visible children, in their drawing order, cover R opaquely:
    // each child that draws where no sibling before it covered gives all of
    // its part of R an opaque first coat, and together they leave none of R.
    bool ChildrenCoverOpaquely(const TRect& R);

    TPYXLayoutItemState FState;
    TSize FSizeForced{};

private:
    void SetSizeFlag(bool& AField, bool AValue);
    void SizeObjectChanged(TObject* ASender);
    void ItemsChanged();
    // SizeMinimal's width over height; false when either is 0.
    bool AspectRatio(double& ARatio) const;

    TPYXLayoutAlignment FAlignment = laTop;
    Integer FAlignmentLevel = 0;
    TNUXRect* FAlignmentMargins;
    bool FAllowResizeByHeight = true;
    bool FAllowResizeByWidth = true;
    bool FAutoHide = false;
    Integer FAutoHideParentSizeThreshold = 0;
    bool FAutoSize = true;
    bool FClipChildren = true;
    TPYXConstraints FConstraints;
    bool FKeepAspectRatioOnResize = false;
    TPYXLayoutDirection FLayoutDirection = ldDefault;
    TPYXLayoutCustomItem* FParent = nullptr;
    TNUXSize* FSizeMaximal;
    TNUXSize* FSizeMinimal;
    std::vector<TPYXLayoutCustomItem*> FSubItems; // owned
    TSize FSizeStored{};
};

class TPYXLayoutItem : public TPYXLayoutCustomItem {
    DECLARE_CLASS(TPYXLayoutItem, TPYXLayoutCustomItem)
public:
    using TPYXLayoutCustomItem::TPYXLayoutCustomItem;
};

// A layout item with a background colour and texture; its "State" pin picks
// the texture's frame and "Visibility" shows and hides it.
class TPYXLayoutTexture : public TPYXLayoutItem, public virtual INUXResourceChangeListener {
    DECLARE_CLASS(TPYXLayoutTexture, TPYXLayoutItem)
public:
    explicit TPYXLayoutTexture(TComponent* AOwner = nullptr);
    ~TPYXLayoutTexture() override;

    void BoundsChanged() override;
    using TPYXLayoutItem::ResourceChanged;
    // INUXResourceChangeListener: the colour tells the item of its changes
    // (the texture through its own event).
    void ResourceChanged(TNUXResource* AResource) override;
    void ScaleFactorChanged() override;
    void DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass) override;
    // An opaque colour fills the bounds first; without a colour or texture
    // the children decide.
    bool CoversOpaquely(const TRect& R) override;
    // A bound visibility wins over auto-hiding.
    bool CanAutoHide() override;
    bool HitTestSelf() override { return FTexture->HitTestMask() != ihtmOpaque; }
    bool HitTestPoint(const TPoint& P) override;

    TNUXResourceColor* Color() const { return FColor; }
    void SetColor(TNUXResourceColor* AValue) { FColor->Assign(AValue); }
    TPYXTexture* Texture() const { return FTexture; }
    void SetTexture(TPYXTexture* AValue) { FTexture->Assign(AValue); }
    Integer TextureDrawingState() const { return FTextureDrawingState; }
    void SetTextureDrawingState(Integer AValue);

protected:
    void RegisterPins() override;

private:
    void TextureChanged(TObject* ASender);
    // The frame size at 96 DPI.
    TSize FrameSize96() const;

    TNUXResourceColor* FColor;
    TPYXTexture* FTexture;
    Integer FTextureDrawingState = 0;
};

using TPYXLayoutChangeEvent = TEvent<void(TObject* ASender, TPYXLayoutChanges AChanges)>;

// The root of a form's layout tree, owned by the form's window. Changes made
// under one update lock reach OnChanged once, as one set.
class TPYXLayout : public TPYXLayoutCustomItem {
    DECLARE_CLASS(TPYXLayout, TPYXLayoutCustomItem)
public:
    explicit TPYXLayout(TWinControl* AContainer);

    void Changed(TPYXLayoutChanges AChanges) override;
    TPYXLayout* GetRoot() const override { return const_cast<TPYXLayout*>(this); }
    void ResetDefaults() override;
    TWinControl* GetContainer() const override { return FContainer; }
    TComponent* GetParentComponent() const override { return FContainer; }
    bool CanChangeParent(TPYXLayoutCustomItem*) const override { return false; }
    void InvalidateRect(const TRect& R, bool AUpdateNow) override;
    void LayoutLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void LayoutLoadProperties(TNUXXMLNode*, TPYXSchema*) override {}
    void LayoutSaveProperties(TNUXXMLNode*, TPYXSchema*) override {}
    void BeginUpdate() override { ++FUpdateCount; }
    void EndUpdate() override;
    void Refresh() override;

    // Nothing before the first placement: every background, then the content.
    void Paint(TCanvas* ACanvas);
    // Nothing is painted before the first placement.
    bool CoversOpaquely(const TRect& R) override;
    // Fitted into the root's constraints; ignored while locked.
    void Resize(const TRect& R);
    // The document named after the window, with ".xml".
    void LoadFromSkin(TPYXSchema* ASchema);
    void SaveToSkin(TPYXSchema* ASchema);

    TWinControl* Container() const { return FContainer; }
    Integer UpdateLockCount() const { return FUpdateCount; }
    TPYXLayoutChangeEvent OnChanged;

private:
    void Flush();

    TPYXLayoutChanges FChanges;
    TWinControl* FContainer;
    // The container's, once found: it outlives the layout it owns.
    IPYXRenderer* FRenderer = nullptr;
    Integer FUpdateCount = 0;
};

// A window that hosts a layout tree.
struct IPYXLayout : virtual IUnknown {
    DECLARE_INTERFACE(IPYXLayout, IUnknown, "{5C0F3A61-8E2B-4D7A-9B14-2A6E9D3C7F40}")
    virtual TPYXLayout* GetLayout() = 0;
};

using TPYXLayoutItemList = std::vector<TPYXLayoutCustomItem*>;

// Alignment levels order the siblings of one alignment.
class TPYXLayoutAlignHelper {
public:
    TPYXLayoutAlignHelper() = delete;
    // Appends AItem's children of that alignment ordered by level; equal
    // levels keep child order.
    static void Populate(TPYXLayoutItemList& AList, TPYXLayoutCustomItem* AItem, TPYXLayoutAlignment AAlignment,
                         bool ASkipHidden);
    static void ChangeLevel(TPYXLayoutCustomItem* ALayoutItem, Integer ANewLevel);
    // Levels 0, 1, 2 ... per alignment.
    static void UpdateLevelIndexes(TPYXLayoutCustomItem* ALayoutItem);
};

// Places the children of an item; stateless, so one instance serves all.
class TPYXLayoutCalculator {
public:
    virtual ~TPYXLayoutCalculator() = default;
    static const TPYXLayoutCalculator& Default();

    // Nothing for an item without children.
    void Calculate(TPYXLayoutCustomItem* AItem, TRect R) const;
    static TPYXLayoutDirection GetLayoutDirection(const TPYXLayoutCustomItem* AItem);
    // Process-wide: hidden and shown items keep their sizes while locked.
    static void LockSizeRestoring(bool AValue);
    static bool IsSizeRestoringLocked();

protected:
    virtual void CalculateCore(TPYXLayoutCustomItem* AItem, TRect& R) const;
    virtual void CalculateClientItems(TPYXLayoutCustomItem* AItem, const TPYXLayoutItemList& AList, TRect& R) const;
    virtual void PlaceSideItem(TPYXLayoutCustomItem* AItem, Integer AWidth, TRect& R, Integer AHeight) const;
};
