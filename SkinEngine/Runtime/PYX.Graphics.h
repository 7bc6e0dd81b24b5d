#pragma once
// The skin's own style values: a font resource with a text shadow and a
// texture resource whose image set also names a cover frame, a hit-test mask
// frame and a mask mode; a set of fonts by number, option objects that
// report changes, the paper-slide transition settings and the routines skin
// controls draw text and cached textures with.
#include <map>

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.Graphics.Text32.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEngine/Document/PYX.Schema.Adapters.h"
#include "platform/classes/Units.h"

// Start-up makes SharedTextFont, registers the font and texture adapters and
// the two resource classes; shutdown unregisters the classes and frees the
// font.
extern const TUnit PYXGraphicsUnit;

class TPYXFont;

// The first five share the bit positions of the font resource's own flags.
DECLARE_ENUM(TPYXFontAssignedValue, afavName, afavColor, afavSize, afavQuality, afavStyle, afavShadow)
using TPYXFontAssignedValues = TSet<TPYXFontAssignedValue>;

class TPYXFontShadow : public TNUXFontShadow {
    DECLARE_CLASS(TPYXFontShadow, TNUXFontShadow)
public:
    explicit TPYXFontShadow(TPYXFont* AOwner = nullptr);
    TPYXFont* Owner() const { return FOwner; }
    // Holding values of its own keeps the values it has; giving them up
    // resets them.
    void SetOwnValues(bool AValue);

protected:
    // The master font's shadow while this one holds no values of its own.
    bool GetMasterShadow(TNUXFontShadow*& AShadow) override;

private:
    TPYXFont* FOwner;
    bool FReadingOwn = false;
};

class TPYXFont : public TNUXResourceFont {
    DECLARE_CLASS(TPYXFont, TNUXResourceFont)
public:
    explicit TPYXFont(TPersistent* AOwner) : TNUXResourceFont(AOwner) {}
    ~TPYXFont() override;

    // A TNUXFont also gets the alpha colour and the shadow, scaled from 96
    // DPI to TargetDPI.
    void AssignTo(TPersistent* Dest) override;
    void AssignToTextFont(TNUXFont* AFont);
    void DrawPreview(TCanvas* ACanvas, const TRect& R) override;
    UnicodeString TypeName() const override { return u"FontEx"; }
    // A shadow with values of its own counts as a value of the font.
    bool IsDefault() override;
    bool IsValueStored() override;

    // The shadow's margins at TargetDPI.
    TRect GetTextExtends();
    // One line of the text plus the shadow's margins.
    TSize MeasureSize(std::u16string_view AText);
    TSize MeasureTextExtent(std::u16string_view AText);
    bool IsTextTruncated(const UnicodeString& AText, const TRect& R);

    static TPYXFontAssignedValues Convert(TNUXResourceFontAssignedValues AValue);
    static TNUXResourceFontAssignedValues Convert(TPYXFontAssignedValues AValue);

    // afavShadow while the shadow holds its own values.
    TPYXFontAssignedValues AssignedValuesEx() const;
    void SetAssignedValuesEx(TPYXFontAssignedValues AValue);
    // Made at first use: until then the font reads as one whose shadow has
    // no values of its own.
    TPYXFontShadow* Shadow() const;
    bool ShadowOverriden() const;
    // What the shadow reads as, without making it: until made, its
    // master's or the defaults.
    TNUXFontShadow* ShadowValues() const;
    void SetShadow(TPYXFontShadow* AValue) { Shadow()->Assign(AValue); }

    TNotifyEvent OnChange;

protected:
    // The shadow too, when the font has no master or a shadow of its own.
    void DoApplyColorSchema(const TNUXColorSchema& Schema) override;
    void DoAssignValue(TNUXResource* Source) override;
    void DoChanged(TNUXPersistentChanges changes) override;
    bool DoEqualsValues(TNUXResource* Other) override;
    void DoReset() override;

private:
    void ShadowChanged(TObject* Sender) { Changed({apcStruct}); }

    // Most fonts of a skin never set a shadow of their own.
    mutable TPYXFontShadow* FShadow = nullptr;
};

// Something owned that reports its changes to a handler; a change of a style
// resource it listens to counts as its own.
class TPYXOptionsPersistent : public TNUXUnknownPersistent, public virtual INUXResourceChangeListener {
    DECLARE_CLASS(TPYXOptionsPersistent, TNUXUnknownPersistent)
public:
    explicit TPYXOptionsPersistent(TPersistent* AOwner = nullptr, TNotifyEvent AChangeHandler = {})
        : FChangeHandler(AChangeHandler), FOwner(AOwner)
    {
    }
    virtual void Changed();
    void ResourceChanged(TNUXResource* AResource) override { Changed(); }

    TPersistent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }

protected:
    TNotifyEvent FChangeHandler;
    TPersistent* FOwner;
};

// Fonts by number, made on first request.
class TPYXFonts : public TPYXOptionsPersistent {
    DECLARE_CLASS(TPYXFonts, TPYXOptionsPersistent)
public:
    using TPYXOptionsPersistent::TPYXOptionsPersistent;
    ~TPYXFonts() override;

    // From another font list only: its indices and values.
    void Assign(TPersistent* Source) override;
    void Changed() override;
    void Reset();

    Integer Count() const { return Integer(FFonts.size()); }
    TPYXFont* GetFont(Integer AIndex);
    void SetFont(Integer AIndex, TPYXFont* AFont) { GetFont(AIndex)->Assign(AFont); }
    // The font whose "Long text for measuring" is widest or tallest; nil
    // without fonts. Kept until the next change.
    TPYXFont* MaxFont();

protected:
    virtual TPYXFont* CreateFont(Integer AIndex);

private:
    void Clear();
    void FontChanged(TObject*) { Changed(); }

    std::map<Integer, TPYXFont*> FFonts;
    TPYXFont* FMaxFont = nullptr;
    bool FMaxFontValid = false;
};

DECLARE_ENUM(TPYXTextureImageSetMaskMode, tmmApplyToAll, tmmApplyToContent)

class TPYXTextureImageSet : public TNUXSkinImageSet {
    DECLARE_CLASS(TPYXTextureImageSet, TNUXSkinImageSet)
public:
    TPYXTextureImageSet() = default;
    bool Equals(TObject* obj) override;

    // -1: none.
    Integer CoverFrameIndex() const { return FCoverFrameIndex; }
    void SetCoverFrameIndex(Integer AValue);
    Integer MaskFrameIndex() const { return FMaskFrameIndex; }
    void SetMaskFrameIndex(Integer AValue);
    TPYXTextureImageSetMaskMode MaskMode() const { return FMaskMode; }
    void SetMaskMode(TPYXTextureImageSetMaskMode AValue);

protected:
    void DoAssign(TPersistent* source) override;

private:
    Integer FCoverFrameIndex = -1;
    Integer FMaskFrameIndex = -1;
    TPYXTextureImageSetMaskMode FMaskMode = tmmApplyToAll;
};

DECLARE_ENUM(TPYXTextureCapability, ataMask, ataCover, ataHitTest, ataContentOffsets)
using TPYXTextureCapabilities = TSet<TPYXTextureCapability>;

class TPYXTexture : public TNUXResourceTexture {
    DECLARE_CLASS(TPYXTexture, TNUXResourceTexture)
public:
    explicit TPYXTexture(TPersistent* AOwner, TNotifyEvent AChangeEvent = {});
    UnicodeString TypeName() const override { return u"TextureEx"; }

    // Which of the image set's settings the texture's place uses: all four for
    // an item of a resource collection, else what its owner gives it.
    TPYXTextureCapabilities Capabilities() const { return FCapabilities; }
    void SetCapabilities(TPYXTextureCapabilities AValue) { FCapabilities = AValue; }
    // The shown image set's (own or the master's); defaults without one.
    Integer CoverFrameIndex() const;
    Integer MaskFrameIndex() const;
    TPYXTextureImageSetMaskMode MaskMode() const;
    // The shown image set; a master of another texture class may give a plain one.
    TPYXTextureImageSet* ImageSetEx() const { return dynamic_cast<TPYXTextureImageSet*>(ImageSet()); }

    TNotifyEvent OnChange;

protected:
    TNUXSkinImageSet* CreateImageSet() override { return New<TPYXTextureImageSet>(); }
    void DoChanged(TNUXPersistentChanges changes) override;
    bool DoEqualsValues(TNUXResource* Other) override;

private:
    TPYXTextureCapabilities FCapabilities;
};

class TPYXCacheLayer : public TNUXCacheLayer {
    DECLARE_CLASS(TPYXCacheLayer, TNUXCacheLayer)
public:
    using TNUXCacheLayer::TNUXCacheLayer;
    Integer CachedFrameIndex = -1;
};

class TPYXPaperSlideAnimationOptions : public TPersistent {
    DECLARE_CLASS(TPYXPaperSlideAnimationOptions, TPersistent)
public:
    TPYXPaperSlideAnimationOptions() = default;
    void Assign(TPersistent* Source) override;
    // Owned by the caller.
    TNUXBitmapPaperSlideAnimation* CreateAnimation(INUXAnimateControl* AControl, Cardinal ADuration,
                                                   bool ABackward, TNUXAnimationTransitionMode ATransitionMode);

    TNUXBitmapSlideAnimationMode Direction() const { return FDirection; }
    void SetDirection(TNUXBitmapSlideAnimationMode AValue) { FDirection = AValue; }
    // Kept within -200..200.
    Integer BackgroundOffsetInPercents() const { return FBackgroundOffsetInPercents; }
    void SetBackgroundOffsetInPercents(Integer AValue);
    Byte BackgroundOpacity() const { return FBackgroundOpacity; }
    void SetBackgroundOpacity(Byte AValue) { FBackgroundOpacity = AValue; }
    Byte ForegroundOpacity() const { return FForegroundOpacity; }
    void SetForegroundOpacity(Byte AValue) { FForegroundOpacity = AValue; }

private:
    TNUXBitmapSlideAnimationMode FDirection = samLeftToRight;
    Integer FBackgroundOffsetInPercents = 0;
    Byte FBackgroundOpacity = 255;
    Byte FForegroundOpacity = 255;
};

// All skin text goes through this one font, so only from the main thread.
TNUXFont* SharedTextFont();

void DrawSkinText(HDC DC, const TRect& R, const UnicodeString& AText, bool AEndEllipsis,
                  TVerticalAlignment AVertAlign, TAlignment AHorzAlign, TPYXFont* AFont);
// In AColor in place of the font's colour.
void DrawSkinText(HDC DC, const TRect& R, const UnicodeString& AText, bool AEndEllipsis,
                  TVerticalAlignment AVertAlign, TAlignment AHorzAlign, TPYXFont* AFont, TAlphaColor AColor);
// The running line: drawn from ATextOffset and again ADuplicateOffset further.
void DrawSkinText(HDC DC, const TRect& R, const UnicodeString& AText, TPYXFont* AFont, const TPoint& ATextOffset,
                  Integer ADuplicateOffset);
// At R's corner, moved by the shadow's margins.
void DrawSkinText(HDC DC, const TRect& R, const UnicodeString& AText, TPYXFont* AFont);

// The frame drawn once into a layer of R's size and blended from there until
// the size or the frame changes; the layer is made on first use.
void DrawCachedTexture(HDC DC, const TRect& R, TNUXResourceTexture* ATexture, TPYXCacheLayer*& ALayer,
                       Integer AFrameIndex);

// With alpha, defaulting to the colour.
TNUXResourceColor* CreateColorResource(TClass AResourceClass, TPersistent* AOwner, TAlphaColor ADefault);
// Without alpha, defaulting to the opaque colour.
TNUXResourceColor* CreateGdiColorResource(TClass AResourceClass, TPersistent* AOwner, TColor ADefault);

// Before 420.0 the colour's alpha and the shadow are attributes of the node.
class TPYXFontSchemaAdapter : public TPYXSchemaResourceFontAdapter {
public:
    TClass AdaptedClass() const override;
    void LoadOldFormat(TNUXResource* AResource, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
};

// The image set's cover and mask frames and mask mode as attributes.
class TPYXTextureSchemaAdapter : public TPYXSchemaResourceTextureAdapter {
public:
    TClass AdaptedClass() const override;
    void LoadTextureImage(TNUXResourceTexture* ATexture, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
    void SaveTextureImage(TNUXResourceTexture* ATexture, TNUXXMLNode* ANode, TPYXSchema* ASchema,
                          const UnicodeString& APath) const override;
};
