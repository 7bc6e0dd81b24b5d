#pragma once
// Skin controls: visual items that live in a control container and are
// placed by anchors, 96-DPI margins and a 96-DPI size instead of docking.
// A control paints its background, content and cover layers, hit-tests
// against its skin image and takes mouse, wheel, key, hint and context-menu
// calls from the scene. Its click runs the "Action" pin.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Graphics/NUX.Graphics.Filters.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

class TPYXControl;
class TPYXControls;

// Registers the place info's schema adapter.
extern const TUnit PYXControlsUnit;

struct IPYXControlContainer : virtual IUnknown {
    DECLARE_INTERFACE(IPYXControlContainer, IUnknown, "{2B7335CE-97E2-49C8-9321-BF20E633742A}")
    virtual void ControlAdd(TPYXControl* AControl) = 0;
    // Takes the control out without freeing it.
    virtual void ControlRemove(TPYXControl* AControl) = 0;
    virtual TPYXControls* GetControls() = 0;
};

// A container whose own size follows its controls.
struct IPYXControlContainerWithAutoSize : virtual IUnknown {
    DECLARE_INTERFACE(IPYXControlContainerWithAutoSize, IUnknown, "{08548DE1-17FC-4827-990C-8DD68E76B94D}")
    virtual void ControlPlaceChanged(TPYXControl* AControl) = 0;
};

DECLARE_ENUM(TPYXControlChange, sobEnabled, sobContent, sobParent, sobPlace, sobVisible)
using TPYXControlChanges = TSet<TPYXControlChange>;
DECLARE_ENUM(TPYXControlStyle, ovkAdjustToSkin, ovkSingleton, ovkCopyParentBackground)
using TPYXControlStyles = TSet<TPYXControlStyle>;

// The stored placement of a control, at 96 DPI.
class TPYXPlaceInfo : public TNUXUnknownPersistent {
    DECLARE_CLASS(TPYXPlaceInfo, TNUXUnknownPersistent)
public:
    TPYXPlaceInfo();
    ~TPYXPlaceInfo() override;
    void Assign(TPersistent* ASource) override;

    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors AValue);
    TNUXRect* Margins() const { return FMargins; }
    void SetMargins(TNUXRect* AValue) { FMargins->Assign(AValue); }
    TNUXSize* Size() const { return FSize; }
    void SetSize(TNUXSize* AValue) { FSize->Assign(AValue); }

protected:
    virtual void Changed() {}

private:
    void PartChanged(TObject*) { Changed(); }

    TAnchors FAnchors;
    TNUXRect* FMargins;
    TNUXSize* FSize;
};

// The place info of one control: a change re-places the control.
class TPYXControlPlaceInfo : public TPYXPlaceInfo {
    DECLARE_CLASS(TPYXControlPlaceInfo, TPYXPlaceInfo)
public:
    explicit TPYXControlPlaceInfo(TPYXControl* AControl) : FControl(AControl) {}
    Integer ActualWidth() const;
    Integer ActualHeight() const;

protected:
    void Changed() override;

private:
    TPYXControl* FControl;
};

// "anchors" (four 0/1 flags), "margins" and "Size" as attributes.
class TPYXPlaceInfoSchemaAdapter : public TPYXSchemaClassAdapter {
public:
    TClass AdaptedClass() const override { return TPYXPlaceInfo::StaticClass(); }
    void Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
    void Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema, const UnicodeString& APath) const override;
};

class TPYXPlaceHelper {
public:
    TPYXPlaceHelper() = delete;
    // The control's rectangle inside ARect.
    static TRect AlignControl(const TRect& ARect, TPYXControl* AControl);
    static TRect AlignControl(const TRect& ARect, TPYXPlaceInfo* APlaceInfo, const TPYXConstraints& AConstraints,
                              TNUXScaleFactor* AScaleFactor);
    // The inverse: margins and size that put ASize at APosition.
    static void CalculatePlaceInfo(TPYXPlaceInfo* APlaceInfo, const TRect& AParentBounds, const TPoint& APosition,
                                   const TSize& ASize, const TPYXConstraints& AConstraints,
                                   TNUXScaleFactor* AScaleFactor);
    // Moves a visible control's place info so that it lies inside its parent.
    static void MakeVisible(TPYXControl* AControl);
};

class TPYXControl : public TPYXCustomVisualItem,
                    public virtual IPYXSchemaStoring,
                    public virtual IPYXHandlersMouseWheel,
                    public virtual IPYXHandlersMouseHover,
                    public virtual IPYXHandlersMouse,
                    public virtual IPYXHandlersKeyboard,
                    public virtual IPYXHandlersHint,
                    public virtual IPYXHandlersContextMenu,
                    public virtual IPYXHandlersGestures,
                    public virtual INUXResourceChangeListener {
    DECLARE_CLASS(TPYXControl, TPYXCustomVisualItem)
public:
    explicit TPYXControl(TComponent* AOwner);
    ~TPYXControl() override;
    void BeforeDestruction() override;

    // Visual item.
    TPYXConstraints GetConstraints() override;
    TWinControl* GetContainer() const override;
    TPYXCustomVisualItem* GetParent() const override { return FParent; }
    bool GetRealVisible() const override;
    void MakeRectVisible(const TRect& R, bool ACentered) override;
    void SetVisible(bool AValue) override;
    void BoundsChanged() override;
    void ScaleFactorChanged() override;
    using TPYXCustomVisualItem::ResourceChanged;
    // INUXResourceChangeListener: the control's own colour and font tell it
    // of their changes.
    void ResourceChanged(TNUXResource* AResource) override { ResourceChanged(static_cast<TObject*>(AResource)); }
    void SchemaNotify(Integer AStage) override;
    void BeginUpdate() override;
    void EndUpdate() override;

    // Runs "Action", then OnClick; nothing while designing.
    virtual void Click();
    virtual void Changed(TPYXControlChanges AChanges);
    virtual void DrawComposed(TCanvas* ACanvas);
    virtual void DrawBackground(TCanvas* ACanvas);
    virtual void DrawContent(TCanvas* ACanvas) {}
    // Window messages meant for the control (scrolls of the window or of a
    // drag over it); none is handled here.
    virtual void Dispatch(TMessage& AMessage) {}
    virtual void DrawCover(TCanvas* ACanvas);
    virtual void FocusChanged();
    virtual void LocalizationChanged() { Invalidate(); }
    virtual void SkinLoaded() {}
    virtual void SkinChanged();
    virtual bool HitTest(TPYXHitTestInfo& AHitTest);
    virtual bool HitTestPixel(const TPYXHitTestInfo& AHitTest);
    virtual void SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    virtual void SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    bool HasContextMenu(TMouseButton AButton) override;
    virtual bool HasPopupMenu(TMouseButton AButton);
    virtual TComponent* GetPopupMenuComponent(const TPoint& P) { return this; }
    void ShowContextMenu(TMouseButton AButton, const TPoint& P) override;
    void KeyChar(char16_t& AKey) override {}
    void KeyDown(Word& AKey, TShiftState AShift) override {}
    void WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant) override {}
    void KeyUp(Word& AKey, TShiftState AShift) override {}
    TMouseButtons MouseGetSupportedButtons() override { return {mbLeft, mbRight}; }
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    virtual void MouseEnter();
    virtual void MouseLeave();
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    // One notch.
    virtual void MouseWheel(TShiftState AShift, bool AUp) {}
    virtual bool MouseWheelSupported() { return false; }
    // No gestures.
    void Gesture(const TGestureEventInfo& AEventInfo) override {}
    void GetGestureInfo(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions) override {}
    // The place info's size becomes the skin frame's at 96 DPI.
    virtual void AdjustToSkin();

    // The hint, "@Lng:" references and "\n" expanded.
    void GetHint(UnicodeString& AHint) override;
    void MouseHover(bool AEnter) override { AEnter ? MouseEnter() : MouseLeave(); }
    // Whole notches of 120 from the accumulated delta.
    bool MouseWheel(TShiftState AShift, Integer AWheelDelta, const TPoint& P) override;

    // Gathered while locked and applied once.
    void SetChanges(TPYXControlChanges AChanges);
    void Realign();
    // Into a canvas in layout coordinates.
    void Paint(TCanvas* ACanvas);
    virtual bool CanChangeParent(TPYXCustomVisualItem* ANewValue) const;
    // Raises EInvalidOperation for a refused parent.
    void SetParent(TPYXCustomVisualItem* AValue);
    TRect GetContentRect() const;
    void FlipPoint(Integer& X, Integer& Y, bool AClientRect) const;
    Integer ZOrder() const;
    void SetZOrder(Integer AValue);

    TNUXBlendingMode BlendingMode() const { return FBlendingMode; }
    void SetBlendingMode(TNUXBlendingMode AValue);
    Integer BlendingModeOpacity() const { return FBlendingModeOpacity; }
    // Kept within 0..255.
    void SetBlendingModeOpacity(Integer AValue);
    TNUXResourceColor* Color() const { return FColor; }
    void SetColor(TNUXResourceColor* AValue) { FColor->Assign(AValue); }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor AValue) { FCursor = AValue; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    bool FlipHorizontally() const { return FFlipHorizontally; }
    void SetFlipHorizontally(bool AValue);
    bool FlipVertically() const { return FFlipVertically; }
    void SetFlipVertically(bool AValue);
    TPYXFont* Font() const { return FFont; }
    void SetFont(TPYXFont* AValue) { FFont->Assign(AValue); }
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& AValue) { FHint = AValue; }
    TPYXCustomVisualItem* Parent() const { return FParent; }
    TPYXPlaceInfo* PlaceInfo() const { return FPlaceInfo; }
    void SetPlaceInfo(TPYXPlaceInfo* AValue) { FPlaceInfo->Assign(AValue); }
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* AValue) { SetReference(FPopupMenu, AValue); }
    TPYXTexture* Skin() const { return FSkin; }
    void SetSkin(TPYXTexture* AValue) { FSkin->Assign(AValue); }
    TPYXControlStyles Style() const { return FStyle; }

    TPYXEventHandler* OnClick() const { return FOnClick; }
    void SetOnClick(TPYXEventHandler* AValue) { SetReference(FOnClick, AValue); }
    TPYXEventHandler* OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(TPYXEventHandler* AValue) { SetReference(FOnMouseDown, AValue); }
    TPYXEventHandler* OnMouseEnter() const { return FOnMouseEnter; }
    void SetOnMouseEnter(TPYXEventHandler* AValue) { SetReference(FOnMouseEnter, AValue); }
    TPYXEventHandler* OnMouseLeave() const { return FOnMouseLeave; }
    void SetOnMouseLeave(TPYXEventHandler* AValue) { SetReference(FOnMouseLeave, AValue); }
    TPYXEventHandler* OnMouseMove() const { return FOnMouseMove; }
    void SetOnMouseMove(TPYXEventHandler* AValue) { SetReference(FOnMouseMove, AValue); }
    TPYXEventHandler* OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(TPYXEventHandler* AValue) { SetReference(FOnMouseUp, AValue); }
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    void RegisterPins() override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;
    void UpdateEnabledFromBindings();

    TPYXControlStyles FStyle;

private:
    template <class T>
    void SetReference(T*& AField, T* AValue);
    template <class T>
    void SetInvalidatingValue(T& AField, T AValue);
    void SkinTextureChanged(TObject*) { SkinChanged(); }
    // The handler with the button and the point at 96 DPI.
    void RunMouseHandler(TPYXEventHandler* AHandler, TMouseButton AButton, Integer X, Integer Y);
    // Background, content and cover; through the mask when the skin has one.
    void DrawLayers(TCanvas* ACanvas);
    void DrawMaskedLayers(TCanvas* ACanvas, Integer AMaskFrame);
    // Made at the client size when missing.
    TNUXMaskedLayer* GetMaskedLayer();

    TNUXBlendingMode FBlendingMode = bmNormal;
    Integer FBlendingModeOpacity = 255;
    TPoint FCapturePoint{};
    TPYXControlChanges FChanges;
    TNUXResourceColor* FColor;
    TCursor FCursor = 0;
    bool FDestroying = false;
    bool FEnabled = true;
    bool FFlipHorizontally = false;
    bool FFlipVertically = false;
    TPYXFont* FFont;
    UnicodeString FHint;
    TNUXMaskedLayer* FMaskedLayer = nullptr;
    TPYXCustomVisualItem* FParent = nullptr;
    TPYXPlaceInfo* FPlaceInfo;
    TPopupMenu* FPopupMenu = nullptr;
    TPYXTexture* FSkin;
    Integer FUpdateLock = 0;
    Integer FWheelAccumulator = 0;
    TPYXEventHandler* FOnClick = nullptr;
    TPYXEventHandler* FOnMouseDown = nullptr;
    TPYXEventHandler* FOnMouseEnter = nullptr;
    TPYXEventHandler* FOnMouseLeave = nullptr;
    TPYXEventHandler* FOnMouseMove = nullptr;
    TPYXEventHandler* FOnMouseUp = nullptr;
};

// The controls of one container in z-order: index 0 is drawn first and hit
// last. Singleton controls are only let go, never freed.
class TPYXControls : public TObject {
    DECLARE_CLASS(TPYXControls, TObject)
public:
    ~TPYXControls() override { Clear(); }

    void Add(TPYXControl* AControl) { FItems.push_back(AControl); }
    // False when the control is not in the list.
    bool Extract(TPYXControl* AControl);
    void Move(Integer AFrom, Integer ATo);
    void Clear();
    Integer Count() const { return Integer(FItems.size()); }
    Integer IndexOf(const TPYXControl* AControl) const;
    TPYXControl* GetItem(Integer AIndex) const { return FItems.at(size_t(AIndex)); }

    void Draw(TCanvas* ACanvas);
    // From the last to the first; disabled ones only with htmCheckDisabled.
    bool HitTest(TPYXHitTestInfo& AHitTest);
    bool IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const;
    void LocalizationChanged();
    void Realign();
    void SkinLoaded();
    void UpdateScaleFactor();
    // Controls of a known class, named from "name", loaded from their node.
    void SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema, TPYXCustomVisualItem* AParent);
    void SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema);

private:
    std::vector<TPYXControl*> FItems;
};
