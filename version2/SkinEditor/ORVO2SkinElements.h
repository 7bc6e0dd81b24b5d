#pragma once
// The bases of the preview's elements: windowless ones drawn from a 32-bit
// skin picture (TORVO2SkinCustomObject), windowed ones drawn from a texture
// (TORVO2SkinCustomControl) and windowed containers (TORVO2SkinCustomContainer);
// their loading from the package settings in passes, the horizontal
// placement rule, the alpha hit test, the two 50-ms animation timers and the
// options every element shares.
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "version2/SkinEditor/ORVOSkinPackageInfo.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"
#include "version2/SkinEditor/ORVOSkinTexture.h"
#include "version2/Toolkit/DrelvoCtrls.h"

namespace v2 {

// Frees the two time managers and the shared options at program end.
extern const TUnit ORVO2SkinElementsUnit;

// Containers load in pass 1, the elements they hold in pass 2.
struct IORVO2SkinAdapter : virtual IUnknown {
    DECLARE_INTERFACE(IORVO2SkinAdapter, IUnknown, "{4F52564F-3253-6B69-6E41-646170746572}")
    virtual Integer GetLoadPass() = 0;
    virtual void LoadFromSkin(IORVOSkinPackageInfo* ASettings) = 0;
    virtual void AttachParent(TWinControl* AParent) = 0;
};

// Alignment codes: how an element follows its parent's width.
enum : Byte { sacNone = 0, sacCentred = 1, sacRight = 2, sacStretched = 3 };

struct TORVOAlignRemainder {
    Integer Value[2]{};
};

struct IORVOSkinAlignment : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSkinAlignment, IUnknown, "{FBE5BEB2-6EE5-4A9B-AF3A-1FA0AE4523D3}")
    virtual Byte GetAlignCode() = 0;
    virtual void SetAlignCode(Byte ACode) = 0;
    virtual TORVOAlignRemainder GetRemainder() = 0;
    virtual void SetRemainder(const TORVOAlignRemainder& ARemainder) = 0;
};

// A client of a time manager; false when it left the list during its tick.
struct IORVOTimerClient {
    virtual bool Tick() = 0;

protected:
    ~IORVOTimerClient() = default;
};

// A second copy of an element placed elsewhere in the skin, mirroring its
// source.
struct IORVO2SkinClone : virtual IUnknown {
    DECLARE_INTERFACE(IORVO2SkinClone, IUnknown, "{494F5256-4F32-536B-696E-436C6F6E6545}")
    virtual TControl* GetSource() = 0;
    // Nil for a clone.
    virtual TControl* MakeClone(const UnicodeString& AName, TWinControl* AParent) = 0;
    virtual bool IsClone() = 0;
    virtual void CopyTo(TControl* AControl) = 0;
    virtual void SyncFromSource(TControl* ASource) = 0;
};

// Clones: every clone of ASource in the virtual objects list, last first,
// syncs from it (nothing when ASource is a clone itself).
void TellClones(TControl* ASource);
// What every clone takes from its source: Enabled, the click and mouse
// handlers, the popup menu, the cursor, the tag and the action.
void CopyElementBasics(TControl* ASource, TControl* ATarget);
// The name given; a name that is no identifier or is taken raises, the
// component freed.
void NameOrFree(TComponent* AComponent, const UnicodeString& AName);
// A new element of AClass with the source's owner and the name; the caller
// makes it a clone, sets its parent and copies into it.
TControl* NewClone(TControl* ASource, TClass AClass, const UnicodeString& AName);
// A destroyed clone leaves its owner's components and the virtual objects.
void ForgetClone(TComponent* AClone);

// A 50-ms timer walking its clients; off while it has none.
class TORVOTimeManager : public TTimer {
    DECLARE_CLASS(TORVOTimeManager, TTimer)
public:
    TORVOTimeManager();

    void Register(IORVOTimerClient* AClient);
    void Unregister(IORVOTimerClient* AClient);
    bool IsRegistered(IORVOTimerClient* AClient) const;

private:
    void TimerEvent(TObject* ASender);

    std::vector<IORVOTimerClient*> FClients;
    bool FBusy = false;
};

// Running text.
TORVOTimeManager* TextTimer();
// Button fading and the sliders' wheel hint.
TORVOTimeManager* EffectsTimer();

class TORVOSharedOptions : public TObject {
    DECLARE_CLASS(TORVOSharedOptions, TObject)
public:
    Integer SeekStep = 0;
    bool FadeButtons = false;
    bool FadeTextEdges = false;
};
TORVOSharedOptions* SharedOptions();

// On at start; the editor's main window turns it off.
bool AlphaHitTest();
void SetAlphaHitTest(bool AValue);

// What elements draw in design state: a grey frame with a white inside.
void DrawDesignPlaceholder(HDC DC, const TRect& R);

// The alignment code of a saved "Align" number: 1 right, 2 stretched when
// the element may stretch (else centred), 3 centred, others none.
Byte AlignCodeOf(Integer ASavedAlign, bool ACanStretch);
// The saved bounds moved (or widened) by how much wider the parent is than
// when saved; only horizontal positions change.
TRect PlacedBounds(const TORVOAlignInfo& AInfo, Byte ACode, const TRect& AParentBounds);

// The alignment an element keeps for its container's resizing.
class TORVOSkinAlignedElement : public virtual IORVOSkinAlignment {
public:
    Byte GetAlignCode() override { return FAlignCode; }
    void SetAlignCode(Byte ACode) override { FAlignCode = ACode; }
    TORVOAlignRemainder GetRemainder() override { return FRemainder; }
    void SetRemainder(const TORVOAlignRemainder& ARemainder) override { FRemainder = ARemainder; }

protected:
    // Reads the saved alignment and places the element by it.
    void PlaceFromSkin(TControl* AElement, IORVOSkinPackageInfo* ASettings, bool ACanStretch);

private:
    Byte FAlignCode = sacNone;
    TORVOAlignRemainder FRemainder;
};

// A windowed control whose cursor comes back when the mouse leaves.
class TORVOCustomDragControl : public TCustomControl {
    DECLARE_CLASS(TORVOCustomDragControl, TCustomControl)
public:
    explicit TORVOCustomDragControl(TComponent* AOwner) : TCustomControl(AOwner) {}

    // Kept for the stored forms; it has no effect.
    bool DragOwner() const { return FDragOwner; }
    void SetDragOwner(bool AValue) { FDragOwner = AValue; }
    void Loaded() override;

protected:
    void CMMouseLeave(TMessage& Message) override;

private:
    bool FDragOwner = true;
    TCursor FLoadedCursor = crDefault;
};

class TORVO2SkinCustomObject : public TDrelvoCustomControl,
                               public virtual IORVO2SkinAdapter,
                               public TORVOSkinAlignedElement {
    DECLARE_CLASS(TORVO2SkinCustomObject, TDrelvoCustomControl)
public:
    explicit TORVO2SkinCustomObject(TComponent* AOwner);
    ~TORVO2SkinCustomObject() override;

    TORVOSkinBmp32* Image() const { return FImage; }
    bool AutoSizeToImage() const { return FAutoSizeToImage; }
    void SetAutoSizeToImage(bool AValue) { FAutoSizeToImage = AValue; }
    bool IsTransparent() override { return true; }
    void GetHintText(UnicodeString& AText) override;
    // The rectangle and the alpha hit test.
    bool IsMouseAtControl() override;

    // Width and height of frame 0; left and top stay.
    virtual void AdjustSizeToImage();
    virtual void ImageChanged();
    virtual bool CanStretch() { return false; }
    Integer GetLoadPass() override { return 2; }
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void AttachParent(TWinControl* AParent) override;

protected:
    bool IsDesigning() const { return ComponentState().Contains(csDesigning); }
    void CMHitTest(TMessage& Message) override;

private:
    void ImageChange(TDrelvoBitmap32*) { ImageChanged(); }

    TORVOSkinBmp32* FImage;
    bool FAutoSizeToImage = false;
};

class TORVO2SkinCustomControl : public TORVOCustomDragControl,
                                public virtual IORVO2SkinAdapter,
                                public TORVOSkinAlignedElement {
    DECLARE_CLASS(TORVO2SkinCustomControl, TORVOCustomDragControl)
public:
    explicit TORVO2SkinCustomControl(TComponent* AOwner);
    ~TORVO2SkinCustomControl() override;

    TORVOTexture* Texture() const { return FTexture; }

    virtual void ImageChanged() {}
    // The element's own painting and its windowless children.
    virtual void PaintTo(HDC DC);
    Integer GetLoadPass() override { return 2; }
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void AttachParent(TWinControl* AParent) override;

protected:
    bool IsDesigning() const { return ComponentState().Contains(csDesigning); }
    void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }
    void WMPaint(TMessage& Message) override;

private:
    void TextureChange(TObject*) { ImageChanged(); }

    TORVOTexture* FTexture;
};

class TORVO2SkinCustomContainer : public TORVO2SkinCustomControl {
    DECLARE_CLASS(TORVO2SkinCustomContainer, TORVO2SkinCustomControl)
public:
    explicit TORVO2SkinCustomContainer(TComponent* AOwner);
    ~TORVO2SkinCustomContainer() override;

    TORVOSkinAlignHelper* AlignHelper() const { return FAlignHelper; }
    Integer GetLoadPass() override { return 1; }
    // Takes the texture's size.
    void ImageChanged() override;
    // Buffered, the windowless children on top, the one under the mouse last.
    void PaintTo(HDC DC) override;
    // Anchored children follow a change of width.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

protected:
    void WMPaint(TMessage& Message) override;
    void WMPrintClient(TMessage& Message) override;
    void WMWindowPosChanged(TMessage& Message) override;

private:
    TControl* ChildUnderMouse() const;

    TORVOSkinAlignHelper* FAlignHelper;
};

} // namespace v2
