#pragma once
// Style resources: named, linkable visual values (colour, font, margins,
// integer, texture, glyph) through which controls draw. A resource with an ID
// shows the value of the resource of that ID and class that its owner
// supplies (its master); one without shows its own value. Every change goes
// to the resource's listeners and to its owner.
//
// The resource collection holds resources as named items, answers link
// requests (own items, then the master collection, then the default
// collection) and is saved as a component stream. The default collection is
// loaded from the built-in style data on first use.
#include <functional>
#include <unordered_map>
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Strings.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"

// Start-up registers the resource kinds Color, Font, Margins, Texture and
// Integer and the alpha-colour names of streams; shutdown unregisters them
// and frees the default collection.
extern const TUnit NUXUIResourcesUnit;

class TNUXResource;
class TNUXResourceCollection;
class TNUXStyle;

inline constexpr const char16_t* SNUXInvalidResource = u"The %s is not valid resource";
inline constexpr const char16_t* SNUXUnknownResource = u"The \"%s\" is unknown resource";

// The type of alpha-colour properties: integers in streams, read also from
// "x" + AARRGGBB and the "cla" colour names.
const TTypeInfo* AlphaColorTypeInfo();
// "claDimgray" = FF696969, "claNull" = 00000000, "x80FF0000"; false for
// anything else.
bool IdentToAlphaColor(std::u16string_view AIdent, TAlphaColor& AColor);

// --- Interfaces ----------------------------------------------------------------

struct INUXResourceChangeListener : virtual IUnknown {
    DECLARE_INTERFACE(INUXResourceChangeListener, IUnknown, "{E900311C-EE69-4872-B0BF-D47AFD95E921}")
    // nil: anything may have changed.
    virtual void ResourceChanged(TNUXResource* AResource) = 0;
};

struct INUXResourceChangeNotifier : virtual IUnknown {
    DECLARE_INTERFACE(INUXResourceChangeNotifier, IUnknown, "{C5CFCFAD-E2AC-4B20-92D6-FEED67EC0E8C}")
    virtual void ListenerAdd(INUXResourceChangeListener* AListener) = 0;
    virtual void ListenerRemove(INUXResourceChangeListener* AListener) = 0;
};

struct INUXResourceProvider : virtual IUnknown {
    DECLARE_INTERFACE(INUXResourceProvider, IUnknown, "{FCF94829-A28E-42EF-B3DF-248E75CCAFD2}")
    // The resource of that ID whose class inherits from AResourceClass, never
    // ASender itself; nil when there is none.
    virtual TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) = 0;
};

struct INUXResourceCollection : virtual IUnknown {
    DECLARE_INTERFACE(INUXResourceCollection, IUnknown, "{11D04352-5517-4D2B-8007-D76A9E86C18C}")
    virtual TNUXResourceCollection* GetCollection() = 0;
};

struct INUXResourceCollectionSetter : virtual IUnknown {
    DECLARE_INTERFACE(INUXResourceCollectionSetter, IUnknown, "{080907E7-C8E6-4E25-ACB2-9250BFF2E7AD}")
    virtual void SetCollection(TNUXResourceCollection* AValue) = 0;
};

using TNUXResourceEnumProc = std::function<void(TNUXResource* AResource)>;

namespace detail {
// fn inside one update bracket of p, closed on errors too.
template <class P, class F>
void InUpdate(P* p, F&& fn)
{
    p->BeginUpdate();
    try {
        fn();
    } catch (...) {
        p->EndUpdate();
        throw;
    }
    p->EndUpdate();
}
} // namespace detail

// --- Listener list and class registry ---------------------------------------------

class TNUXResourceListenerList : public TNUXListenerList {
    DECLARE_CLASS(TNUXResourceListenerList, TNUXListenerList)
public:
    // Every listener in list order; a listener may remove itself meanwhile.
    void ResourceChanged(TNUXResource* AResource);
};

class TNUXResourceClassRepository {
public:
    TNUXResourceClassRepository() = delete;
    // Also registers the class for streams (RegisterClass).
    static void Register(TClass AClass);
    static void Unregister(TClass AClass);
    // In registration order.
    static void Enum(const std::function<void(TClass AClass)>& AProc);
};

// Every TNUXResource among the published object properties of the object,
// walking into nested persistents but not into components.
void EnumObjectResources(TObject* AObject, const TNUXResourceEnumProc& AProc);

// --- TNUXResource ------------------------------------------------------------------

class TNUXResource : public TNUXLockablePersistent,
                     public virtual INUXResourceChangeNotifier,
                     public virtual INUXResourceChangeListener,
                     public virtual INUXObjectRemoveNotify,
                     public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TNUXResource, TNUXLockablePersistent)
public:
    explicit TNUXResource(TPersistent* AOwner);
    ~TNUXResource() override;
    // Initializes the value and resolves the link without reporting a change,
    // then joins the owner's listeners when the owner has them.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Not nil, exactly the same class, and the same effective value.
    bool EqualsValues(TNUXResource* AResource);
    virtual void DrawPreview(TCanvas* ACanvas, const TRect& R);
    virtual void InitailizeDefaults(const UnicodeString& DefaultID);
    virtual bool IsDefault();
    void Reset();
    // "ID - value", or whichever part is not empty.
    UnicodeString ToString() const override;
    // The class name without "TNUXResource".
    virtual UnicodeString TypeName() const;

    void ListenerAdd(INUXResourceChangeListener* AListener) override;
    void ListenerRemove(INUXResourceChangeListener* AListener) override;
    void ResourceChanged(TNUXResource* AResource) override;
    void Removing(TObject* AObject) override;

    const UnicodeString& ID() const { return FID; }
    virtual void SetID(const UnicodeString& Value);
    const UnicodeString& IDDefault() const { return FIDDefault; }
    TNUXResource* Master() const { return FMaster; }
    TPersistent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }
    Integer TargetDPI() const { return FTargetDPI; }
    // Never below 80.
    void SetTargetDPI(Integer Value);

    virtual bool IsIDStored();
    virtual bool IsValueStored();

protected:
    void DoAssign(TPersistent* source) override;
    void DoChanged(TNUXPersistentChanges changes) override;

    virtual void DoAssignValue(TNUXResource* Source) = 0;
    virtual void DoReset();
    virtual bool DoEqualsValues(TNUXResource* Other) = 0;
    virtual void DoInitialize();
    virtual UnicodeString GetValueAsString() const;
    virtual void UpdateMaster();
    // Sets the default identifier; the ID follows while it is still the default.
    void SetIDDefault(const UnicodeString& DefaultID);
    void SetMaster(TNUXResource* AValue);

    UnicodeString FID;
    UnicodeString FIDDefault;
    // Made at the first listener: most resources of a skin never get one.
    TNUXResourceListenerList* FListeners = nullptr;
    TNUXResource* FMaster = nullptr;
    TPersistent* FOwner;
    Integer FTargetDPI = 96;
    // Between construction and destruction, when listeners are taken.
    bool FListening = false;
    // Joined the owner's listeners at construction: most owners (controls)
    // have none, and asking again at destruction is a wasted query.
    bool FListensToOwner = false;
};

// The value kinds: colour, margins and integer.
template <class T>
class TNUXResourceSimple : public TNUXResource {
public:
    using TNUXResource::TNUXResource;
    using TNUXResource::InitailizeDefaults;

    // The master's value when linked; else the default while the own value
    // is the empty one.
    T Value() const
    {
        if (FMaster)
            return static_cast<const TNUXResourceSimple*>(FMaster)->Value();
        return IsEqual(FValue, GetEmptyValue()) ? FValueDefault : FValue;
    }
    // Unlinks the resource.
    void SetValue(const T& AValue)
    {
        detail::InUpdate(this, [&] {
            FValue = AValue;
            SetID(UnicodeString());
            Changed({apcStruct});
        });
    }
    const T& ValueDefault() const { return FValueDefault; }

    bool IsDefault() override { return FID == FIDDefault && !IsValueStored(); }
    bool IsValueStored() override
    {
        return !FMaster && !IsEqual(FValue, GetEmptyValue()) && !IsEqual(FValue, FValueDefault);
    }
    void InitailizeDefaults(const UnicodeString& DefaultID) override
    {
        InitailizeDefaults(DefaultID, GetEmptyValue());
    }
    virtual bool IsEqual(const T& A, const T& B) const = 0;
    virtual T GetEmptyValue() const = 0;
    virtual void InitailizeDefaults(const UnicodeString& DefaultID, const T& DefaultValue)
    {
        SetID(DefaultID);
        SetIDDefault(DefaultID);
        if (IsEqual(FValue, FValueDefault))
            FValue = DefaultValue;
        FValueDefault = DefaultValue;
    }

protected:
    void DoAssignValue(TNUXResource* Source) override
    {
        SetValue(static_cast<TNUXResourceSimple*>(Source)->Value());
    }
    bool DoEqualsValues(TNUXResource* Other) override
    {
        return IsEqual(Value(), static_cast<TNUXResourceSimple*>(Other)->Value());
    }
    void DoReset() override
    {
        SetValue(GetEmptyValue());
        TNUXResource::DoReset();
    }
    void DoInitialize() override
    {
        FValueDefault = GetEmptyValue();
        TNUXResource::DoInitialize();
    }

    T FValue{};
    T FValueDefault{};
};

class TNUXResourceColor : public TNUXResourceSimple<TAlphaColor>, public virtual INUXColorSchema {
    DECLARE_CLASS(TNUXResourceColor, TNUXResourceSimple<TAlphaColor>)
public:
    explicit TNUXResourceColor(TPersistent* AOwner) : TNUXResourceSimple(AOwner) {}
    using TNUXResourceSimple::InitailizeDefaults;

    // Default as the value, alpha support as given.
    void InitailizeDefaults(const UnicodeString& DefaultID, bool AIsAlphaSupported);
    // Opaque; no alpha support.
    void InitailizeDefaults(const UnicodeString& DefaultID, TColor DefaultValue);
    void InitailizeDefaults(const UnicodeString& DefaultID, const TAlphaColor& DefaultValue) override;
    void ApplyColorSchema(const TNUXColorSchema& AValue) override;
    void DrawPreview(TCanvas* ACanvas, const TRect& R) override;

    bool IsEqual(const TAlphaColor& A, const TAlphaColor& B) const override { return A == B; }
    TAlphaColor GetEmptyValue() const override { return TAlphaColorDefault; }

    bool AllowColoration() const;
    // Writes the current effective value back, which unlinks the resource.
    void SetAllowColoration(bool Value);
    TColor AsColor() const { return AlphaColorToColor(Value()); }
    // Opaque.
    void SetAsColor(TColor Value);
    bool IsAlphaSupported() const { return FIsAlphaSupported; }

    bool IsAllowColorationStored() const { return !FMaster && !FAllowColoration; }

protected:
    void DoAssignValue(TNUXResource* Source) override;
    bool DoEqualsValues(TNUXResource* Other) override;
    void DoInitialize() override;
    void DoReset() override;
    UnicodeString GetValueAsString() const override;

private:
    bool FAllowColoration = true;
    bool FIsAlphaSupported = true;
};

class TNUXResourceMargins : public TNUXResourceSimple<TRect> {
    DECLARE_CLASS(TNUXResourceMargins, TNUXResourceSimple<TRect>)
public:
    explicit TNUXResourceMargins(TPersistent* AOwner) : TNUXResourceSimple(AOwner) {}

    bool IsEqual(const TRect& A, const TRect& B) const override { return A == B; }
    TRect GetEmptyValue() const override { return {}; }

    // The common value of the four sides, else 0.
    Integer All() const;
    void SetAll(Integer Value);
    // 0 left, 1 top, 2 right, 3 bottom; written values are at least 0.
    Integer GetSide(Integer Index) const;
    void SetSide(Integer Index, Integer Value);
    Integer Left() const { return Value().Left; }
    Integer Top() const { return Value().Top; }
    Integer Right() const { return Value().Right; }
    Integer Bottom() const { return Value().Bottom; }

protected:
    UnicodeString GetValueAsString() const override;
};

class TNUXResourceInteger : public TNUXResourceSimple<Integer> {
    DECLARE_CLASS(TNUXResourceInteger, TNUXResourceSimple<Integer>)
public:
    explicit TNUXResourceInteger(TPersistent* AOwner) : TNUXResourceSimple(AOwner) {}

    bool IsEqual(const Integer& A, const Integer& B) const override { return A == B; }
    Integer GetEmptyValue() const override { return 0; }

protected:
    UnicodeString GetValueAsString() const override;
};

// --- Font ------------------------------------------------------------------------------

DECLARE_ENUM(TNUXResourceFontAssignedValue, rfavName, rfavColor, rfavHeight, rfavQuality, rfavStyle)
using TNUXResourceFontAssignedValues = TSet<TNUXResourceFontAssignedValue>;

// A font description; each of its five values is its own when its flag is
// in AssignedValues (or there is no master), else the master's.
class TNUXResourceFont : public TNUXResource, public virtual INUXColorSchema {
    DECLARE_CLASS(TNUXResourceFont, TNUXResource)
public:
    explicit TNUXResourceFont(TPersistent* AOwner) : TNUXResource(AOwner) {}

    // A platform font sets all five values; another font resource its link
    // and value; anything else is ignored.
    void Assign(TPersistent* Source) override;
    // Platform fonts only, at TargetDPI.
    void AssignTo(TPersistent* Dest) override;
    void AssignToFont(TFont* AFont);
    void ApplyColorSchema(const TNUXColorSchema& AValue) override;
    void DrawPreview(TCanvas* ACanvas, const TRect& R) override;
    bool IsDefault() override;
    bool IsValueStored() override;
    void DefineProperties(TFiler* Filer) override;

    bool AllowColoration() const { return FAllowColoration; }
    void SetAllowColoration(bool Value);
    TNUXResourceFontAssignedValues AssignedValues() const { return FAssignedValues; }
    // Values whose flags go are reset.
    void SetAssignedValues(TNUXResourceFontAssignedValues Value);
    TAlphaColor Color() const;
    void SetColor(TAlphaColor Value);
    TColor AsColor() const { return AlphaColorToColor(Color()); }
    // Pixels at 96 DPI, negative as platform font heights.
    Integer Height() const;
    void SetHeight(Integer Value);
    UnicodeString Name() const;
    void SetName(const UnicodeString& Value);
    TFontQuality Quality() const;
    void SetQuality(TFontQuality Value);
    TFontStyles Style() const;
    void SetStyle(TFontStyles Value);
    // Points: -MulDiv(Height, 72, 96).
    Integer Size() const;
    void SetSize(Integer Value);

    bool IsColorStored() const;
    bool IsHeightStored() const;
    bool IsNameStored() const;
    bool IsQualityStored() const;
    bool IsStyleStored() const;

protected:
    void DoAssignValue(TNUXResource* Source) override;
    bool DoEqualsValues(TNUXResource* Other) override;
    void DoReset() override;
    UnicodeString GetValueAsString() const override;
    virtual void DoApplyColorSchema(const TNUXColorSchema& Schema);

private:
    const TNUXResourceFont* MasterFont() const { return static_cast<const TNUXResourceFont*>(FMaster); }
    bool IsOwn(TNUXResourceFontAssignedValue AValue) const { return !FMaster || FAssignedValues.Contains(AValue); }
    bool IsStored(TNUXResourceFontAssignedValue AValue, bool ADiffersFromDefault) const;
    void ResetValue(TNUXResourceFontAssignedValue AValue);
    template <class V>
    void SetOwnValue(TNUXResourceFontAssignedValue AFlag, V& AField, const V& AValue,
                     V (TNUXResourceFont::*AGetter)() const);

    bool FAllowColoration = true;
    TNUXResourceFontAssignedValues FAssignedValues;
    TAlphaColor FColor = TAlphaColorDefault;
    Integer FHeight = -11;
    UnicodeString FName;
    TFontQuality FQuality = fqDefault;
    TFontStyles FStyle;
};

// --- Texture and glyph ---------------------------------------------------------------

// An image set with one framed skin image per DPI; draws the image that fits
// TargetDPI. A linked texture owns no image set and shows its master's.
class TNUXResourceTexture : public TNUXResource, public virtual INUXColorSchema {
    DECLARE_CLASS(TNUXResourceTexture, TNUXResource)
public:
    explicit TNUXResourceTexture(TPersistent* AOwner);
    ~TNUXResourceTexture() override;
    void BeforeDestruction() override;
    using TNUXResource::InitailizeDefaults;

    void Draw(HDC DC, const TRect& R, Integer AFrameIndex = 0, Byte AAlpha = 255);
    // Edges not in ABorders are drawn outside R and clipped away.
    void Draw(HDC DC, const TRect& R, Integer AFrameIndex, TNUXBorders ABorders);
    void DrawClipped(HDC DC, const TRect& AClipRect, const TRect& R, Integer AFrameIndex, Byte AAlpha);
    bool HasFrame(Integer AIndex) const { return AIndex >= 0 && AIndex < FrameCount(); }
    bool HitTest(const TRect& ABounds, Integer X, Integer Y);
    // Overridden, with an empty image set.
    void Clear();
    // Owns a private copy of what it shows.
    void MakeUnique();

    // The default identifier plus a built-in image from a bitmap resource.
    void InitailizeDefaults(const UnicodeString& DefaultID, HINSTANCE AInstance, const UnicodeString& AName,
                            const TRect& AMargins, const TRect& AContentOffsets, Integer AFrameCount,
                            TNUXSkinImageLayout ALayout, TNUXStretchMode AStretchMode);
    void ImportFromImage(TBitmap* AImage, Integer DPI);
    void ImportFromImageFile(const UnicodeString& AFileName, Integer DPI);
    void ImportFromImageStream(TStream* AStream, Integer DPI);

    // Another texture: link and (when unlinked) image set; anything else
    // overrides the texture and goes to its image set (nil clears it).
    void Assign(TPersistent* Source) override;
    void ApplyColorSchema(const TNUXColorSchema& AValue) override;
    bool IsDefault() override;
    bool IsValueStored() override;
    void DefineProperties(TFiler* Filer) override;

    // Scaled by ImageScaleFactor.
    TRect ContentOffsets() const;
    TRect Margins() const;
    TSize FrameSize() const;
    Integer FrameWidth() const;
    Integer FrameHeight() const;
    // The image's own.
    bool Empty() const { return !FImage || FImage->Empty(); }
    bool HasAlpha() const { return FImage && FImage->HasAlpha(); }
    Integer FrameCount() const { return FImage ? FImage->FrameCount() : 0; }
    TNUXSkinImageHitTestMode HitTestMask() const { return FImage ? FImage->HitTestMask() : ihtmOpaque; }
    Integer HitTestMaskFrameIndex() const { return FImage ? FImage->HitTestMaskFrameIndex() : 0; }
    TNUXStretchMode StretchMode() const { return FImage ? FImage->StretchMode() : isStretch; }

    bool ActualScalable() const;
    TNUXSkinImageSetImage* Image() const { return FImage; }
    TNUXScaleFactor* ImageScaleFactor() const { return FImageScaleFactor; }
    // The own set when unlinked, else the master's.
    TNUXSkinImageSet* ImageSet() const;
    // True when not linked.
    bool Overriden() const { return FMaster == nullptr; }
    void SetOverriden(bool Value);
    TNUXBoolean Scalable() const { return FScalable; }
    void SetScalable(TNUXBoolean Value);

protected:
    void DoAssignValue(TNUXResource* Source) override;
    bool DoEqualsValues(TNUXResource* Other) override;
    void DoInitialize() override;
    UnicodeString GetValueAsString() const override;
    void UpdateMaster() override;
    virtual TNUXSkinImageSet* CreateImageSet();

    void SetImage(TNUXSkinImageSetImage* AImage);

private:
    void FreeImageSet();
    void ImageSetChanged(TObject* Sender);
    void ScaleFactorChanged(TObject* Sender) { Changed({apcStruct}); }
    void UpdateImageScaleFactor();
    const TNUXResourceTexture* MasterTexture() const { return static_cast<const TNUXResourceTexture*>(FMaster); }

    TNUXSkinImageSetImage* FImage = nullptr;
    TNUXScaleFactor* FImageScaleFactor = nullptr;
    TNUXSkinImageSet* FImageSet = nullptr;
    TNUXBoolean FScalable = nuxDefault;
};

class TNUXGlyph : public TNUXResourceTexture {
    DECLARE_CLASS(TNUXGlyph, TNUXResourceTexture)
public:
    explicit TNUXGlyph(TPersistent* AOwner) : TNUXResourceTexture(AOwner) {}
    using TNUXResourceTexture::Draw;

    // Frame FrameIndex, greyed when disabled, blended with AAlpha.
    void Draw(HDC DC, const TRect& R, bool AEnabled, Byte AAlpha);
    UnicodeString TypeName() const override { return u"TNUXGlyph"; }

    Integer FrameIndex() const { return FFrameIndex; }
    // Kept within the image's frames.
    void SetFrameIndex(Integer Value);

protected:
    void DoChanged(TNUXPersistentChanges changes) override;

private:
    Integer FFrameIndex = 0;
};

// --- Resource collection ---------------------------------------------------------------

class TNUXResourceCollectionItem;
class TNUXResourceCollectionItems;

class TNUXResourceCollectionItem : public TNUXCollectionItem,
                                   public virtual INUXResourceChangeListener,
                                   public virtual INUXResourceCollection,
                                   public virtual INUXResourceProvider {
    DECLARE_CLASS(TNUXResourceCollectionItem, TNUXCollectionItem)
public:
    explicit TNUXResourceCollectionItem(TCollection* ACollection) : TNUXCollectionItem(ACollection) {}
    ~TNUXResourceCollectionItem() override;

    // From another item: class name, resource, description and ID.
    void Assign(TPersistent* Source) override;
    // "<empty>", or "TypeName - description or ID".
    UnicodeString GetDisplayName() const override;

    void ResourceChanged(TNUXResource* AResource) override;
    TNUXResourceCollection* GetCollection() override;
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override;

    const UnicodeString& Description() const { return FDescription; }
    void SetDescription(const UnicodeString& Value) { FDescription = Value; }
    const UnicodeString& ID() const { return FID; }
    void SetID(const UnicodeString& Value);
    TNUXResource* Resource() const { return FResource; }
    // Assigns into the owned resource.
    void SetResource(TNUXResource* Value);
    UnicodeString ResourceClassName() const;
    // A resource class by full name or by the part after "TNUXResource"; an
    // empty name leaves the item without resource.
    void SetResourceClassName(const UnicodeString& Value);

private:
    TNUXResourceCollectionItems* Items() const;

    UnicodeString FDescription;
    UnicodeString FID;
    TNUXResource* FResource = nullptr;
};

class TNUXResourceCollectionItems : public TNUXCollection {
    DECLARE_CLASS(TNUXResourceCollectionItems, TNUXCollection)
public:
    // Answers true to stop.
    using TEnumProc = std::function<bool(TNUXResourceCollectionItem* AItem)>;

    explicit TNUXResourceCollectionItems(TNUXResourceCollection* AOwner);
    using TNUXCollection::Add;

    // The resource of the first item of that ID and class, else of a new one.
    TNUXResource* Add(const UnicodeString& ID, TClass AClass);
    // Copies of the resources, each under its default identifier.
    void Add(TNUXResourceCollectionItems* AItems);
    void Add(TNUXStyle* AStyle);
    TNUXResourceColor* AddColor(const UnicodeString& ID, TColor AColor);
    TNUXResourceMargins* AddMargins(const UnicodeString& ID, const TRect& AValue);
    TNUXResourceTexture* AddTexture(const UnicodeString& ID, TNUXSkinImageSet* ASkinImage);
    TNUXResourceTexture* AddTexture(const UnicodeString& ID, HINSTANCE AResInstance, const UnicodeString& AResName,
                                    const TRect& AMargins, const TRect& AContentOffsets, Integer AFrameCount,
                                    TNUXSkinImageLayout ALayout, TNUXStretchMode AStretchMode);
    // Empty ID: the resource's default identifier.
    TNUXResource* AddResource(TNUXResource* AResource, const UnicodeString& ID);
    // An item that only links to MasterID.
    TNUXResource* AddRemap(const UnicodeString& ID, const UnicodeString& MasterID, TClass AClass);

    void EnumResources(const TNUXResourceEnumProc& AProc);
    void EnumResources(TClass AResourceClass, const TEnumProc& AProc);

    // The first item of that ID, or nil.
    TNUXResourceCollectionItem* GetResource(const UnicodeString& ID);
    // The resource of the first item of that ID whose class fits, or nil.
    TNUXResource* GetResource(const UnicodeString& ID, TClass AResourceClass);
    TNUXResourceCollectionItem* GetItem(Integer Index) const
    {
        return static_cast<TNUXResourceCollectionItem*>(Items(Index));
    }

    TNUXResourceCollection* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override;

protected:
    void DoUpdate(TCollectionItem* Item) override;
    void Update(TCollectionItem* Item) override;
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

private:
    friend class TNUXResourceCollectionItem;
    // Item positions by ID, built on the first lookup after a change.
    const std::vector<Integer>* Find(const UnicodeString& ID);
    void InvalidateIndex() { FIndexValid = false; }

    TNUXResourceCollection* FOwner;
    std::unordered_map<UnicodeString, std::vector<Integer>> FIndex;
    bool FIndexValid = false;
};

class TNUXResourceCollection : public TNUXComponent,
                               public virtual INUXResourceProvider,
                               public virtual INUXResourceChangeNotifier,
                               public virtual INUXResourceChangeListener {
    DECLARE_CLASS(TNUXResourceCollection, TNUXComponent)
public:
    explicit TNUXResourceCollection(TComponent* AOwner);
    ~TNUXResourceCollection() override;
    void BeforeDestruction() override;

    // Own items, then the master collection, else the default collection.
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override;
    void ListenerAdd(INUXResourceChangeListener* AListener) override;
    void ListenerRemove(INUXResourceChangeListener* AListener) override;
    // Resolves every link again and tells the listeners (with nil).
    void ResourceChanged(TNUXResource* AResource) override;

    void EnumResources(const TNUXResourceEnumProc& AProc);
    void EnumResources(TClass AResourceClass, const TNUXResourceCollectionItems::TEnumProc& AProc);
    // IDs with their resources as objects, in logical order.
    void EnumResources(TClass AResourceClass, TNUXStringList* AList);
    void EnumResources(TClass AResourceClass, TStrings* AList);

    // Loading replaces every item; listeners stay.
    void LoadFromFile(const UnicodeString& AFileName);
    void LoadFromResource(HINSTANCE AInstance, const UnicodeString& AName);
    void LoadFromStream(TStream* AStream);
    void SaveToFile(const UnicodeString& AFileName);
    void SaveToStream(TStream* AStream);

    TNUXResourceCollectionItems* Items() const { return FItems; }
    void SetItems(TNUXResourceCollectionItems* Value) { FItems->Assign(Value); }
    TNUXResourceCollection* MasterCollection() const { return FMasterCollection; }
    void SetMasterCollection(TNUXResourceCollection* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TNUXResourceCollection* FMasterCollection = nullptr;
    TNUXResourceCollectionItems* FItems = nullptr;
    TNUXResourceListenerList* FListeners = nullptr;
};

// Created and loaded from "NUXDEFAULTSKIN" on the first call.
TNUXResourceCollection* DefaultResourceCollection();
// The default collection when it exists, else nil; creates nothing.
TNUXResourceCollection* DefaultResourceCollectionIfExists();
// Nothing when the default collection is gone.
void DefaultResourceCollectionListenerRemove(INUXResourceChangeListener* AListener);

namespace detail {
// The unit's shutdown.
void FreeDefaultResourceCollection();
} // namespace detail
