#pragma once
// The style model: every version 3 control draws with colours, fonts,
// margins and textures (framed skin images) of a style object, which
// inherits what it does not set itself from the style of the same kind in a
// style source, up to the default style source built from the resource
// DRELVODEFAULT. A chain of sources that leads back to itself is refused,
// and every inherited read stops after MaxStyleChainDepth steps.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/VclTypes.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Geometry.h"
#include "version3/NUX/NUX.SkinImage.h"

namespace v3 {

// Shutdown frees the default style source.
extern const TUnit NUXStylesUnit;

// How many sources an inherited value is looked for in; a longer chain is
// refused when it is made.
inline constexpr Integer MaxStyleChainDepth = 32;

class TNUXStyle;
class TNUXStyleSource;

struct INUXStyleSource : virtual IUnknown {
    DECLARE_INTERFACE(INUXStyleSource, IUnknown, "{FB7DB752-745B-4052-9EFD-51AAC0924CFB}")
    virtual TNUXStyleSource* GetStyleSource() = 0;
    virtual bool IsDefaultStyleSource() = 0;
};

struct INUXSkinDataListener : virtual IUnknown {
    DECLARE_INTERFACE(INUXSkinDataListener, IUnknown, "{58F9CABB-375F-463C-8449-06F540E2E59D}")
    virtual void SkinDataChanged() = 0;
};

// A value object of a style that inherits from the same object one level up.
class TNUXStylePersistent : public TNUXUnknownPersistent {
    DECLARE_CLASS(TNUXStylePersistent, TNUXUnknownPersistent)
public:
    using TParentGetter = std::function<TNUXStylePersistent*()>;
    using TChangeHandler = std::function<void(TNUXStylePersistent*)>;

    TNUXStylePersistent() = default;
    TNUXStylePersistent(TParentGetter AParent, TChangeHandler AChanged, Integer AIndex = 0)
        : FIndex(AIndex), FParent(std::move(AParent)), FChanged(std::move(AChanged))
    {
    }

    Integer Index() const { return FIndex; }
    virtual void Changed();

protected:
    // The first of this and its ancestors (at most MaxStyleChainDepth) that
    // holds its own value (AOwns) or has no parent; nullptr past the cap.
    template <class T, class F>
    T* Holder(F AOwns)
    {
        TNUXStylePersistent* item = this;
        for (Integer depth = 0; depth < MaxStyleChainDepth; ++depth) {
            T* typed = static_cast<T*>(item);
            if (AOwns(typed))
                return typed;
            TNUXStylePersistent* parent = FParentOf(item);
            if (!parent)
                return typed;
            item = parent;
        }
        return nullptr;
    }

private:
    static TNUXStylePersistent* FParentOf(TNUXStylePersistent* AItem)
    {
        return AItem->FParent ? AItem->FParent() : nullptr;
    }

    Integer FIndex = 0;
    TParentGetter FParent;
    TChangeHandler FChanged;
};

DECLARE_ENUM(TNUXFontAssignedValue, favColor, favName, favHeight, favStyle)
using TNUXFontAssignedValues = TSet<TNUXFontAssignedValue>;

class TNUXFont : public TNUXStylePersistent {
    DECLARE_CLASS(TNUXFont, TNUXStylePersistent)
public:
    // Colour 0, the rest as the class library's default font.
    TNUXFont();
    TNUXFont(TParentGetter AParent, TChangeHandler AChanged, Integer AIndex = 0);

    // From a TNUXFont its effective values, silently, then its assigned
    // values; from a platform font all four through the setters.
    void Assign(TPersistent* ASource) override;
    void AssignTo(TPersistent* ADest) override;
    void Reset() { SetAssignedValues({}); }

    TNUXFontAssignedValues AssignedValues() const { return FAssignedValues; }
    void SetAssignedValues(TNUXFontAssignedValues AValue);
    TColor Color();
    void SetColor(TColor AValue);
    Integer Height();
    void SetHeight(Integer AValue);
    UnicodeString Name();
    void SetName(UnicodeString AValue);
    TFontStyles Style();
    void SetStyle(TFontStyles AValue);

    bool IsColorStored() const { return FAssignedValues.Contains(favColor); }
    bool IsHeightStored() const { return FAssignedValues.Contains(favHeight); }
    bool IsNameStored() const { return FAssignedValues.Contains(favName); }
    bool IsStyleStored() const { return FAssignedValues.Contains(favStyle); }

private:
    TNUXFont* Source(TNUXFontAssignedValue AValue);
    void Assigned(TNUXFontAssignedValue AValue);

    TNUXFontAssignedValues FAssignedValues;
    TColor FColor = 0;
    Integer FHeight;
    UnicodeString FName;
    TFontStyles FStyle;
};

DECLARE_ENUM(TNUXMarginsAssignedValue, mavLeft, mavTop, mavRight, mavBottom)
using TNUXMarginsAssignedValues = TSet<TNUXMarginsAssignedValue>;

class TNUXMargins : public TNUXStylePersistent {
    DECLARE_CLASS(TNUXMargins, TNUXStylePersistent)
public:
    using TNUXStylePersistent::TNUXStylePersistent;

    // The effective sides, then the assigned values.
    void Assign(TPersistent* ASource) override;

    TNUXMarginsAssignedValues AssignedValues() const { return FAssignedValues; }
    void SetAssignedValues(TNUXMarginsAssignedValues AValue);
    // Side 0 left, 1 top, 2 right, 3 bottom.
    Integer GetValue(Integer ASide);
    void SetValue(Integer ASide, Integer AValue);
    bool IsValueStored(Integer ASide) const { return FAssignedValues.Contains(TNUXMarginsAssignedValue(ASide)); }
    TRect MarginsToRect();
    void SetAll(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
    void SetRect(const TRect& R) { SetAll(R.Left, R.Top, R.Right, R.Bottom); }
    // The stored sides, assigning none and telling nobody.
    void InitValues(const TRect& R) { FValues[0] = R.Left, FValues[1] = R.Top, FValues[2] = R.Right, FValues[3] = R.Bottom; }

private:
    TNUXMarginsAssignedValues FAssignedValues;
    Integer FValues[4] = {};
};

// A framed skin image of a style: its own, or its parent style's texture of
// the same index.
class TNUXTexture : public TNUXUnknownPersistent {
    DECLARE_CLASS(TNUXTexture, TNUXUnknownPersistent)
public:
    // Owns an image from the start when the style has no parent.
    TNUXTexture(TNUXStyle* AStyle, Integer AIndex);
    ~TNUXTexture() override;

    void Assign(TPersistent* ASource) override;
    void LoadFromBitmap(TBitmap* ABitmap, const TRect& AMargins = {}, Integer AFrameCount = 1,
                        TNUXSkinImageLayout ALayout = mbslHorizontal, TNUXSkinImageStretch AStretchMode = mbsStretch);

    bool HasParent();
    bool GetAssigned() const { return FImage != nullptr; }
    // False with a parent lets the own image go; true makes an empty one.
    void SetAssigned(bool AValue);
    // The own image, else the parent's (nullptr past the chain's cap).
    TNUXSkinImage* GetActualImage();
    TNUXSkinImage* Image() const { return FImage; }
    Integer Index() const { return FIndex; }

    void Draw(HDC DC, const TRect& R, Integer AFrameIndex, Byte AAlpha = 255);
    // The image's edges only on the sides in ABorders.
    void DrawBorders(HDC DC, const TRect& R, Integer AFrameIndex, TNUXBorders ABorders);
    TRect GetContentOffsets();
    Integer FrameCount();
    Integer FrameWidth();
    Integer FrameHeight();
    TSize GetFrameSize();
    bool HasAlpha();

protected:
    // "Data": a 32-bit length and the image's stream with its original bits.
    void DefineProperties(TFiler* AFiler) override;

private:
    void ImageChanged(TObject*);

    Integer FIndex;
    TNUXStyle* FStyle;
    TNUXSkinImage* FImage = nullptr;
};

class TNUXStyle : public TNUXUnknownPersistent,
                  public INUXStyleSource,
                  public INUXSkinDataListener,
                  public INUXRemoveNotificationListener {
    DECLARE_CLASS(TNUXStyle, TNUXUnknownPersistent)
    NUX3_NONCOUNTED_UNKNOWN
public:
    explicit TNUXStyle(TComponent* AOwner);
    ~TNUXStyle() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void Assign(TPersistent* ASource) override;
    virtual void Reset();

    // Set here, else inherited; 0x20000000 (clDefault) when nowhere set.
    TColor GetColor(Integer AIndex);
    bool IsColorStored(Integer AIndex) const { return FColors.count(AIndex) != 0; }
    // clDefault removes the index, so the colour is inherited again.
    void SetColor(Integer AIndex, TColor AValue);
    // Made on first request.
    TNUXTexture* GetTexture(Integer AIndex);
    void SetTexture(Integer AIndex, TNUXTexture* AValue);

    TNUXStyleSource* StyleSource() const { return FStyleSource; }
    // Raises EInvalidOperation for a source whose chain leads back to the
    // style's own source or is longer than MaxStyleChainDepth.
    void SetStyleSource(TNUXStyleSource* AValue);
    TComponent* Owner() const { return FOwner; }

    // The style of this kind one source up; nullptr for a style of the
    // default source, or of none while the default source is not loaded.
    TNUXStyle* ParentStyle() { return IsDefaultStyleSource() || !GetStyleSource() ? nullptr : GetParentStyle(); }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Changed();

    TNUXStyleSource* GetStyleSource() override;
    bool IsDefaultStyleSource() override;
    void SkinDataChanged() override;
    void RemoveNotification(TComponent* AComponent) override;

    TNotifyEvent OnChanged;

protected:
    // The style of the same kind in GetStyleSource.
    virtual TNUXStyle* GetParentStyle() = 0;
    virtual TNUXTexture* CreateTexture(Integer AIndex) { return New<TNUXTexture>(this, AIndex); }
    virtual void DoAssign(TNUXStyle* ASource);

    // A font or margins that inherit from the same member of the parent
    // style and report their changes to this style.
    template <class T, class S>
    T* NewMember(T* (S::*AMember)() const, Integer AIndex = 0)
    {
        return New<T>([this, AMember]() -> TNUXStylePersistent* {
            auto* parent = static_cast<S*>(ParentStyle());
            return parent ? (parent->*AMember)() : nullptr;
        }, [this](TNUXStylePersistent*) { Changed(); }, AIndex);
    }

private:
    std::map<Integer, TColor> FColors;
    std::map<Integer, std::unique_ptr<TNUXTexture, void (*)(TObject*)>> FTextures;
    TComponent* FOwner;
    TNUXStyleSource* FStyleSource = nullptr;
    Integer FUpdateCount = 1;
    bool FPending = false;
};

// --- The style classes -----------------------------------------------------------------------

class TNUXStyleBevel : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleBevel, TNUXStyle)
public:
    using TNUXStyle::TNUXStyle;

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleButton : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleButton, TNUXStyle)
public:
    using TNUXStyle::TNUXStyle;
    // Frame APart x 5 + AState of Texture.
    virtual void Draw(HDC DC, const TRect& R, Integer AState, Integer APart = 0);
    // 1 hover, 2 pressed, 3 disabled, else normal.
    TColor GetTextColor(Integer AState);
    TRect GetContentOffsets() { return GetTexture(0)->GetContentOffsets(); }

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleCheckBox : public TNUXStyleButton {
    DECLARE_CLASS(TNUXStyleCheckBox, TNUXStyleButton)
public:
    using TNUXStyleButton::TNUXStyleButton;

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleRadioBox : public TNUXStyleCheckBox {
    DECLARE_CLASS(TNUXStyleRadioBox, TNUXStyleCheckBox)
public:
    using TNUXStyleCheckBox::TNUXStyleCheckBox;

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleEditorButton : public TNUXStyleButton {
    DECLARE_CLASS(TNUXStyleEditorButton, TNUXStyleButton)
public:
    using TNUXStyleButton::TNUXStyleButton;

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleEditorButtonSpin : public TNUXStyleButton {
    DECLARE_CLASS(TNUXStyleEditorButtonSpin, TNUXStyleButton)
public:
    using TNUXStyleButton::TNUXStyleButton;

protected:
    TNUXStyle* GetParentStyle() override;
};

DECLARE_ENUM(TNUXStyleCategoryAssignedValue, cavHeaderTextAlignment)
using TNUXStyleCategoryAssignedValues = TSet<TNUXStyleCategoryAssignedValue>;

class TNUXStyleCategory : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleCategory, TNUXStyle)
public:
    explicit TNUXStyleCategory(TComponent* AOwner);
    ~TNUXStyleCategory() override;
    void Reset() override;

    void DrawBorder(HDC DC, const TRect& R);
    void DrawHeader(HDC DC, const TRect& R);
    void DrawHeaderText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText);

    TNUXStyleCategoryAssignedValues AssignedValues() const { return FAssignedValues; }
    void SetAssignedValues(TNUXStyleCategoryAssignedValues AValue);
    TAlignment HeaderTextAlignment();
    void SetHeaderTextAlignment(TAlignment AValue);
    bool IsHeaderTextAlignmentStored() const { return FAssignedValues.Contains(cavHeaderTextAlignment); }
    TNUXFont* HeaderTextFont() const { return FHeaderTextFont; }
    void SetHeaderTextFont(TNUXFont* AValue) { FHeaderTextFont->Assign(AValue); }

protected:
    TNUXStyle* GetParentStyle() override;
    void DoAssign(TNUXStyle* ASource) override;

private:
    TNUXStyleCategoryAssignedValues FAssignedValues;
    TAlignment FHeaderTextAlignment = taLeftJustify;
    TNUXFont* FHeaderTextFont;
};

class TNUXStyleContent : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleContent, TNUXStyle)
public:
    using TNUXStyle::TNUXStyle;
    // ColorBorder1 strips on the chosen sides, ColorBorder2 one pixel inside.
    void DrawBorder(HDC DC, const TRect& R, TNUXBorders ABorders);
    void DrawContent(HDC DC, const TRect& R);

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleEditor : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleEditor, TNUXStyle)
public:
    using TNUXStyle::TNUXStyle;
    TColor GetContentColor(bool AEnabled) { return GetColor(AEnabled ? 1 : 2); }
    TColor GetTextColor(bool AEnabled) { return GetColor(AEnabled ? 3 : 4); }

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleHint : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleHint, TNUXStyle)
public:
    using TNUXStyle::TNUXStyle;
    // The corner radius is 0 on the systems this program runs on: no region.
    HRGN CreateRegion(const TRect&) { return 0; }
    // Gradient ColorContent1 to ColorContent2 in a 1-pixel ColorBorder frame.
    void Draw(HDC DC, const TRect& R);

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleLabel : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleLabel, TNUXStyle)
public:
    using TNUXStyle::TNUXStyle;
    TColor GetTextColor(bool AEnabled) { return GetColor(AEnabled ? 4 : 5); }

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleMenu : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleMenu, TNUXStyle)
public:
    explicit TNUXStyleMenu(TComponent* AOwner);
    ~TNUXStyleMenu() override;
    void Reset() override;

    TNUXMargins* Borders() const { return FBorders; }
    void SetBorders(TNUXMargins* AValue) { FBorders->Assign(AValue); }
    TNUXFont* Font() const { return FFonts[0]; }
    void SetFont(TNUXFont* AValue) { FFonts[0]->Assign(AValue); }
    TNUXFont* FontDisabled() const { return FFonts[1]; }
    void SetFontDisabled(TNUXFont* AValue) { FFonts[1]->Assign(AValue); }
    TNUXFont* FontSelected() const { return FFonts[2]; }
    void SetFontSelected(TNUXFont* AValue) { FFonts[2]->Assign(AValue); }

    // FontDisabled, else FontSelected when selected, else Font; bold for the
    // default item; clear brush.
    void AssignFontParams(TCanvas* ACanvas, bool ASelected, bool ADefault, bool AEnabled);
    // TextureGutter over the gutter, Texture over the rest, frame AState.
    void DrawBackground(TCanvas* ACanvas, const TRect& R, Integer AState);
    void DrawBorder(TCanvas* ACanvas, const TRect& R);
    // Frame 2 + 2 x Radio + State of TextureGutter when it has one, else a
    // glyph in Font's colour.
    void DrawCheckMark(TCanvas* ACanvas, const TRect& R, bool ARadio, Integer AState);
    void DrawSeparator(TCanvas* ACanvas, const TRect& R) { GetTexture(2)->Draw(ACanvas->Handle(), R, 0); }
    void DrawItem(TCanvas* ACanvas, const TRect& R, const UnicodeString& ACaption, TShortCut AShortCut,
                  bool ASelected, bool ADefault, bool AEnabled);
    // Where DrawItem puts the caption and the shortcut of an item at R.
    TRect ItemTextRect(const TRect& R) { return {R.Left + GutterWidth() + 4, R.Top, R.Right - 4, R.Bottom}; }

    Integer GutterWidth() { return GetTexture(1)->FrameWidth(); }
    Integer ItemHeight() { return GetTexture(0)->FrameHeight(); }
    Integer SeparatorHeight() { return GetTexture(2)->FrameHeight(); }

protected:
    TNUXStyle* GetParentStyle() override;
    void DoAssign(TNUXStyle* ASource) override;

private:
    TNUXMargins* FBorders;
    TNUXFont* FFonts[3];
};

class TNUXStyleSlider : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleSlider, TNUXStyle)
public:
    using TNUXStyle::TNUXStyle;
    void Draw(HDC DC, const TRect& R, Integer AState) { GetTexture(0)->Draw(DC, R, AState); }
    void DrawThumb(HDC DC, const TRect& R, Integer AState) { GetTexture(1)->Draw(DC, R, AState); }

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleScrollBar : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleScrollBar, TNUXStyle)
public:
    using TNUXStyle::TNUXStyle;
    void DrawBackground(HDC DC, const TRect& R) { GetTexture(0)->Draw(DC, R, 0); }
    // Only the centre part of the background covers R.
    void DrawBackgroundInner(HDC DC, const TRect& R);
    // APart 1 line up, 2 line down, 3 thumb.
    void DrawPart(HDC DC, const TRect& R, Integer APart, Integer AState, bool AVertical);

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleTable : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleTable, TNUXStyle)
public:
    explicit TNUXStyleTable(TComponent* AOwner);
    ~TNUXStyleTable() override;
    void Reset() override;

    TNUXFont* HeaderFont() const { return FHeaderFont; }
    void SetHeaderFont(TNUXFont* AValue) { FHeaderFont->Assign(AValue); }
    TNUXFont* GroupHeaderFont() const { return FGroupHeaderFont; }
    void SetGroupHeaderFont(TNUXFont* AValue) { FGroupHeaderFont->Assign(AValue); }

    void DrawGroupHeader(HDC DC, const TRect& R, TNUXBorders ABorders);
    void DrawHeader(HDC DC, const TRect& R, TNUXBorders ABorders) { GetTexture(0)->DrawBorders(DC, R, 0, ABorders); }
    void DrawHeaderSortingArrow(HDC DC, const TRect& R, Integer AKind, Integer AState)
    {
        GetTexture(1)->Draw(DC, R, AKind * 2 + AState);
    }
    TColor GetRowColor(Integer AIndex) { return GetColor(AIndex % 2 == 0 ? 5 : 6); }
    TColor GetRowColorSelected(bool AFocused) { return FocusedOr(AFocused, 12, 9); }
    TColor GetRowColorSelectedText(bool AFocused) { return FocusedOr(AFocused, 13, 10); }

protected:
    TNUXStyle* GetParentStyle() override;
    void DoAssign(TNUXStyle* ASource) override;

private:
    TColor FocusedOr(bool AFocused, Integer AFocusedIndex, Integer AIndex);

    TNUXFont* FHeaderFont;
    TNUXFont* FGroupHeaderFont;
};

class TNUXStyleTreeList : public TNUXStyleTable {
    DECLARE_CLASS(TNUXStyleTreeList, TNUXStyleTable)
public:
    using TNUXStyleTable::TNUXStyleTable;

protected:
    TNUXStyle* GetParentStyle() override;
};

DECLARE_ENUM(TNUXTabsStyle, tsTab, tsHeader)

class TNUXStyleTabControl : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleTabControl, TNUXStyle)
public:
    explicit TNUXStyleTabControl(TComponent* AOwner);
    ~TNUXStyleTabControl() override;
    void Reset() override;

    TNUXFont* HeaderFont() const { return FHeaderFont; }
    void SetHeaderFont(TNUXFont* AValue) { FHeaderFont->Assign(AValue); }
    TNUXFont* HeaderFontActive() const { return FHeaderFontActive; }
    void SetHeaderFontActive(TNUXFont* AValue) { FHeaderFontActive->Assign(AValue); }

    void DrawTab(HDC DC, const TRect& R, bool AActive, TNUXTabsStyle ATabsStyle)
    {
        GetTexture(0)->Draw(DC, R, Integer(ATabsStyle) * 2 + (AActive ? 1 : 0));
    }

protected:
    TNUXStyle* GetParentStyle() override;
    void DoAssign(TNUXStyle* ASource) override;

private:
    TNUXFont* FHeaderFont;
    TNUXFont* FHeaderFontActive;
};

class TNUXStyleTree : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleTree, TNUXStyle)
public:
    using TNUXStyle::TNUXStyle;

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleProgress : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleProgress, TNUXStyle)
public:
    using TNUXStyle::TNUXStyle;
    void DrawBackground(HDC DC, const TRect& R, bool AEnabled) { GetTexture(0)->Draw(DC, R, AEnabled ? 0 : 2); }
    void DrawProgress(HDC DC, const TRect& R) { GetTexture(0)->Draw(DC, R, 1); }

protected:
    TNUXStyle* GetParentStyle() override;
};

class TNUXStyleProgressBox : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleProgressBox, TNUXStyle)
public:
    using TNUXStyle::TNUXStyle;

protected:
    TNUXStyle* GetParentStyle() override;
};

// A published colour entry of a style: stored only where the style sets it.
template <class C>
void StyleColorProperty(TClassBuilder<C>& c, const char16_t* AName, Integer AIndex)
{
    c.Property(AName, &TNUXStyle::GetColor, &TNUXStyle::SetColor)
        .Index(AIndex)
        .Type(TColorTypeInfo())
        .Stored(&TNUXStyle::IsColorStored);
}

// --- The style source ------------------------------------------------------------------------

// One style of every kind, each inheriting from the same kind in StyleSource
// (or the default source).
class TNUXStyleSource : public TComponent, public INUXStyleSource, public INUXSkinDataListener {
    DECLARE_CLASS(TNUXStyleSource, TComponent)
public:
    explicit TNUXStyleSource(TComponent* AOwner);
    ~TNUXStyleSource() override;
    void BeforeDestruction() override;

    void Assign(TPersistent* ASource) override;
    void AddListener(INUXSkinDataListener* AListener);
    void RemoveListener(INUXSkinDataListener* AListener);

    TNUXStyleSource* StyleSource() const { return FStyleSource; }
    // Raises EInvalidOperation for a source whose chain leads back here or is
    // longer than MaxStyleChainDepth.
    void SetStyleSource(TNUXStyleSource* AValue);
    // Whether AFrom, following StyleSource, reaches ATarget, or goes on past
    // MaxStyleChainDepth.
    static bool ChainReaches(TNUXStyleSource* AFrom, TNUXStyleSource* ATarget);

    // The class library's component stream (TPF0).
    virtual void LoadFromStream(TStream* AStream);
    virtual void LoadFromFile(const UnicodeString& AFileName);
    void LoadFromResource(HINSTANCE AModule, const UnicodeString& AName);
    virtual void SaveToStream(TStream* AStream);
    // Through a temporary file renamed over the target.
    virtual void SaveToFile(const UnicodeString& AFileName);

    TNUXStyleSource* GetStyleSource() override;
    bool IsDefaultStyleSource() override;
    void SkinDataChanged() override;

    TNUXStyleBevel* StyleBevel() const { return FStyleBevel; }
    TNUXStyleButton* StyleButton() const { return FStyleButton; }
    TNUXStyleCategory* StyleCategory() const { return FStyleCategory; }
    TNUXStyleCheckBox* StyleCheckBox() const { return FStyleCheckBox; }
    TNUXStyleContent* StyleContent() const { return FStyleContent; }
    TNUXStyleEditor* StyleEditor() const { return FStyleEditor; }
    TNUXStyleEditorButton* StyleEditorButton() const { return FStyleEditorButton; }
    TNUXStyleEditorButtonSpin* StyleEditorButtonSpin() const { return FStyleEditorButtonSpin; }
    TNUXStyleHint* StyleHint() const { return FStyleHint; }
    TNUXStyleLabel* StyleLabel() const { return FStyleLabel; }
    TNUXStyleMenu* StylePopup() const { return FStylePopup; }
    TNUXStyleProgress* StyleProgress() const { return FStyleProgress; }
    TNUXStyleProgressBox* StyleProgressBox() const { return FStyleProgressBox; }
    TNUXStyleRadioBox* StyleRadioBox() const { return FStyleRadioBox; }
    TNUXStyleScrollBar* StyleScrollBar() const { return FStyleScrollBar; }
    TNUXStyleSlider* StyleSlider() const { return FStyleSlider; }
    TNUXStyleTable* StyleTable() const { return FStyleTable; }
    TNUXStyleTabControl* StyleTabControl() const { return FStyleTabControl; }
    TNUXStyleTree* StyleTree() const { return FStyleTree; }
    TNUXStyleTreeList* StyleTreeList() const { return FStyleTreeList; }

    // Every style, in the order of the published properties.
    std::vector<TNUXStyle*> Styles() const;
    // Setting a style property assigns into the owned style.
    template <class T, T* (TNUXStyleSource::*Get)() const>
    void AssignStyle(T* AValue)
    {
        (this->*Get)()->Assign(AValue);
    }

protected:
    // A subclass's own kind of menu style, made in the place of the plain one.
    using TNUXStyleMenuFactory = TNUXStyleMenu* (*)(TNUXStyleSource* AOwner);
    TNUXStyleSource(TComponent* AOwner, TNUXStyleMenuFactory ACreateStylePopup);

    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TNUXStyleBevel* FStyleBevel;
    TNUXStyleButton* FStyleButton;
    TNUXStyleCategory* FStyleCategory;
    TNUXStyleCheckBox* FStyleCheckBox;
    TNUXStyleContent* FStyleContent;
    TNUXStyleEditor* FStyleEditor;
    TNUXStyleEditorButton* FStyleEditorButton;
    TNUXStyleEditorButtonSpin* FStyleEditorButtonSpin;
    TNUXStyleHint* FStyleHint;
    TNUXStyleLabel* FStyleLabel;
    TNUXStyleMenu* FStylePopup;
    TNUXStyleProgress* FStyleProgress;
    TNUXStyleProgressBox* FStyleProgressBox;
    TNUXStyleRadioBox* FStyleRadioBox;
    TNUXStyleScrollBar* FStyleScrollBar;
    TNUXStyleSlider* FStyleSlider;
    TNUXStyleTable* FStyleTable;
    TNUXStyleTabControl* FStyleTabControl;
    TNUXStyleTree* FStyleTree;
    TNUXStyleTreeList* FStyleTreeList;
    TNUXStyleSource* FStyleSource = nullptr;
    std::vector<INUXSkinDataListener*> FListeners;
    bool FNotifying = false;
};

// The program's own look, from the resource DRELVODEFAULT on first use.
TNUXStyleSource* DefaultStyleSource();
// RemoveListener on the default source when it exists; never creates it.
bool DefaultStyleSourceRemoveListener(INUXSkinDataListener* AListener);
void NotifySkinDataChanged(TObject* AInstance);

} // namespace v3
