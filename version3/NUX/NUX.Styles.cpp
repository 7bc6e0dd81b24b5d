// The style model, the style classes and the style sources.
#include "version3/NUX/NUX.Styles.h"

#include <algorithm>

#include "platform/classes/Reader.h"
#include "platform/classes/Resources.h"
#include "platform/classes/SavedStream.h"
#include "platform/classes/TypeInfo.h"
#include "platform/classes/Writer.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlus.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Cursors.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.Geometry.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

namespace {

// Resolves the look of controls by inheritance: a style keeps just the colours, textures, fonts
// and margins set on it and asks a parent style for the rest. The parent is the matching style of
// the style source in force, which is the style's own, its owner's or the shared default loaded
// from a resource. Changes run the other way: a style reports to its owner, and an owning source
// passes the news to its listeners, which are styles and further sources. Chains of sources must
// not loop, so setters refuse loops and lookups stop at MaxStyleChainDepth.
TNUXStyleSource* DefaultSource = nullptr;

// Runs as the unit's finalization. The pointer ends up null, which is what
// DefaultStyleSourceRemoveListener tests when a listener leaves after this point.
void FinalizeStyles()
{
    FreeAndNil(DefaultSource);
}

// One accessor pair serves all texture properties; the index tells them apart. That index is also
// the key in FTextures and the literal passed to GetTexture by the drawing code, so a number
// changed here must change there too.
template <class C>
void TextureProperty(TClassBuilder<C>& c, const char16_t* AName, Integer AIndex)
{
    c.Property(AName, &TNUXStyle::GetTexture, &TNUXStyle::SetTexture).Index(AIndex);
}

template <class C>
void ButtonColors(TClassBuilder<C>& c)
{
    // Indexes 0 to 3 are the states TNUXStyleButton::GetTextColor passes on as colour indexes, so
    // their order is fixed by that method.
    StyleColorProperty(c, u"TextColor", 0);
    StyleColorProperty(c, u"TextColorHover", 1);
    StyleColorProperty(c, u"TextColorPressed", 2);
    StyleColorProperty(c, u"TextColorDisabled", 3);
    TextureProperty(c, u"Texture", 0);
}

template <class C>
void TableProperties(TClassBuilder<C>& c)
{
    // The position in this array is the colour index. DrawGroupHeader reads 1 and 2, for instance,
    // so a name inserted in the middle would shift the colours of the names after it; new ones
    // belong at the end.
    const char16_t* colors[] = {u"ColorCell", u"ColorGroupHeader", u"ColorGroupHeaderBorder", u"ColorIncSearch",
                                u"ColorIncSearchText", u"ColorRow1", u"ColorRow2", u"ColorRowHovered",
                                u"ColorRowHoveredText", u"ColorRowSelected", u"ColorRowSelectedText",
                                u"ColorSelectionRect", u"ColorRowSelectedFocused", u"ColorRowSelectedTextFocused"};
    for (Integer i = 0; i < Integer(std::size(colors)); ++i)
        StyleColorProperty(c, colors[i], i);
    TextureProperty(c, u"Header", 0);
    TextureProperty(c, u"HeaderSortingArrow", 1);
    c.Property(u"HeaderFont", &TNUXStyleTable::HeaderFont, &TNUXStyleTable::SetHeaderFont);
    c.Property(u"GroupHeaderFont", &TNUXStyleTable::GroupHeaderFont, &TNUXStyleTable::SetGroupHeaderFont);
}

} // namespace

// Ties FinalizeStyles to the unit's shutdown; there is no initialization routine because the
// default source is created on first use.
const TUnit NUXStylesUnit{"v3.NUX.Styles", nullptr, &FinalizeStyles};

IMPLEMENT_CLASS(TNUXStylePersistent)
IMPLEMENT_CLASS(TNUXFont, [](TClassBuilder<TNUXFont>& c) {
    c.Property(u"AssignedValues", &TNUXFont::AssignedValues, &TNUXFont::SetAssignedValues).Default(TNUXFontAssignedValues{});
    // The stored predicate decides, when the font is streamed, whether the value is written. That
    // way a value that is merely inherited need not be frozen into the file.
    c.Property(u"Color", &TNUXFont::Color, &TNUXFont::SetColor).Type(TColorTypeInfo()).Stored(&TNUXFont::IsColorStored);
    c.Property(u"Height", &TNUXFont::Height, &TNUXFont::SetHeight).Stored(&TNUXFont::IsHeightStored);
    c.Property(u"Name", &TNUXFont::Name, &TNUXFont::SetName).Stored(&TNUXFont::IsNameStored);
    c.Property(u"Style", &TNUXFont::Style, &TNUXFont::SetStyle).Stored(&TNUXFont::IsStyleStored);
})
IMPLEMENT_CLASS(TNUXMargins, [](TClassBuilder<TNUXMargins>& c) {
    c.Property(u"AssignedValues", &TNUXMargins::AssignedValues, &TNUXMargins::SetAssignedValues)
        .Default(TNUXMarginsAssignedValues{});
    const char16_t* sides[] = {u"Bottom", u"Left", u"Right", u"Top"};
    // Maps the alphabetical names to side numbers: 0 left, 1 top, 2 right, 3 bottom. MarginsToRect
    // and SetAll use the same numbering, so "Bottom" at position 0 must carry index 3.
    const Integer indexes[] = {3, 0, 2, 1};
    for (Integer i = 0; i < 4; ++i)
        c.Property(sides[i], &TNUXMargins::GetValue, &TNUXMargins::SetValue)
            .Index(indexes[i])
            .Stored(&TNUXMargins::IsValueStored);
})
IMPLEMENT_CLASS(TNUXTexture)
IMPLEMENT_CLASS(TNUXStyle, [](TClassBuilder<TNUXStyle>& c) {
    // Supports() finds a style through these interfaces; NotifySkinDataChanged and the owner
    // lookup in GetStyleSource depend on such registrations.
    c.Implements<INUXStyleSource, INUXSkinDataListener, INUXRemoveNotificationListener>();
    c.Property(u"StyleSource", &TNUXStyle::StyleSource, &TNUXStyle::SetStyleSource);
})
IMPLEMENT_CLASS(TNUXStyleBevel, [](TClassBuilder<TNUXStyleBevel>& c) {
    StyleColorProperty(c, u"ColorBorder1", 0);
    StyleColorProperty(c, u"ColorBorder2", 1);
})
IMPLEMENT_CLASS(TNUXStyleButton, [](TClassBuilder<TNUXStyleButton>& c) { ButtonColors(c); })
IMPLEMENT_CLASS(TNUXStyleCheckBox)
IMPLEMENT_CLASS(TNUXStyleRadioBox)
IMPLEMENT_CLASS(TNUXStyleEditorButton)
IMPLEMENT_CLASS(TNUXStyleEditorButtonSpin)
IMPLEMENT_CLASS(TNUXStyleCategory, [](TClassBuilder<TNUXStyleCategory>& c) {
    c.Property(u"AssignedValues", &TNUXStyleCategory::AssignedValues, &TNUXStyleCategory::SetAssignedValues)
        .Default(TNUXStyleCategoryAssignedValues{});
    // The drawing methods read these by position: 0 and 1 for the border lines, 2 and 3 for the
    // content gradient, 4 and 5 for the header gradient.
    const char16_t* colors[] = {u"ColorBorder1",  u"ColorBorder2",        u"ColorContent1",
                                u"ColorContent2", u"HeaderColorContent1", u"HeaderColorContent2"};
    for (Integer i = 0; i < 6; ++i)
        StyleColorProperty(c, colors[i], i);
    c.Property(u"HeaderTextAlignment", &TNUXStyleCategory::HeaderTextAlignment,
               &TNUXStyleCategory::SetHeaderTextAlignment)
        .Stored(&TNUXStyleCategory::IsHeaderTextAlignmentStored);
    c.Property(u"HeaderTextFont", &TNUXStyleCategory::HeaderTextFont, &TNUXStyleCategory::SetHeaderTextFont);
})
IMPLEMENT_CLASS(TNUXStyleContent, [](TClassBuilder<TNUXStyleContent>& c) {
    // DrawBorder reads indexes 0 and 1 and DrawContent reads 2 and 3, so these four must keep
    // their places.
    const char16_t* colors[] = {u"ColorBorder1", u"ColorBorder2", u"ColorContent1",    u"ColorContent2",
                                u"ColorGroupHeaderText", u"ColorText", u"ColorTextDisabled"};
    for (Integer i = 0; i < 7; ++i)
        StyleColorProperty(c, colors[i], i);
})
IMPLEMENT_CLASS(TNUXStyleEditor, [](TClassBuilder<TNUXStyleEditor>& c) {
    const char16_t* colors[] = {u"ColorBorder", u"ColorContent", u"ColorContentDisabled", u"ColorText",
                                u"ColorTextDisabled"};
    for (Integer i = 0; i < 5; ++i)
        StyleColorProperty(c, colors[i], i);
})
IMPLEMENT_CLASS(TNUXStyleHint, [](TClassBuilder<TNUXStyleHint>& c) {
    const char16_t* colors[] = {u"ColorBorder", u"ColorContent1", u"ColorContent2", u"ColorText"};
    for (Integer i = 0; i < 4; ++i)
        StyleColorProperty(c, colors[i], i);
})
IMPLEMENT_CLASS(TNUXStyleLabel, [](TClassBuilder<TNUXStyleLabel>& c) {
    const char16_t* colors[] = {u"ColorHyperText", u"ColorLine1", u"ColorLine2",
                                u"ColorShadow",    u"ColorText",  u"ColorTextDisabled"};
    for (Integer i = 0; i < 6; ++i)
        StyleColorProperty(c, colors[i], i);
})
IMPLEMENT_CLASS(TNUXStyleMenu, [](TClassBuilder<TNUXStyleMenu>& c) {
    StyleColorProperty(c, u"ColorBorder1", 0);
    StyleColorProperty(c, u"ColorBorder2", 1);
    // DrawBackground paints the item with texture 0 and its gutter with texture 1; DrawCheckMark
    // looks for its mark frames in texture 1 as well.
    TextureProperty(c, u"Texture", 0);
    TextureProperty(c, u"TextureGutter", 1);
    TextureProperty(c, u"TextureSeparator", 2);
    c.Property(u"Borders", &TNUXStyleMenu::Borders, &TNUXStyleMenu::SetBorders);
    c.Property(u"Font", &TNUXStyleMenu::Font, &TNUXStyleMenu::SetFont);
    c.Property(u"FontDisabled", &TNUXStyleMenu::FontDisabled, &TNUXStyleMenu::SetFontDisabled);
    c.Property(u"FontSelected", &TNUXStyleMenu::FontSelected, &TNUXStyleMenu::SetFontSelected);
})
IMPLEMENT_CLASS(TNUXStyleSlider, [](TClassBuilder<TNUXStyleSlider>& c) {
    StyleColorProperty(c, u"ColorMark", 0);
    StyleColorProperty(c, u"ColorMarkDisabled", 1);
    TextureProperty(c, u"Texture", 0);
    TextureProperty(c, u"TextureThumb", 1);
})
IMPLEMENT_CLASS(TNUXStyleScrollBar, [](TClassBuilder<TNUXStyleScrollBar>& c) {
    // DrawBackgroundInner uses texture 0, while DrawPart takes the thumb from 1 and both buttons
    // from 2.
    TextureProperty(c, u"TextureBackground", 0);
    TextureProperty(c, u"TextureThumb", 1);
    TextureProperty(c, u"TextureButtons", 2);
})
IMPLEMENT_CLASS(TNUXStyleTable, [](TClassBuilder<TNUXStyleTable>& c) { TableProperties(c); })
IMPLEMENT_CLASS(TNUXStyleTreeList, [](TClassBuilder<TNUXStyleTreeList>& c) {
    // The numbering starts at 2 because TableProperties already gives out 0 and 1 for the header
    // and its sorting arrow.
    TextureProperty(c, u"ButtonExpandGroup", 2);
    TextureProperty(c, u"ButtonExpandNode", 3);
})
IMPLEMENT_CLASS(TNUXStyleTabControl, [](TClassBuilder<TNUXStyleTabControl>& c) {
    StyleColorProperty(c, u"ColorBorder", 0);
    StyleColorProperty(c, u"ColorContent", 1);
    TextureProperty(c, u"HeaderTexture", 0);
    c.Property(u"HeaderFont", &TNUXStyleTabControl::HeaderFont, &TNUXStyleTabControl::SetHeaderFont);
    c.Property(u"HeaderFontActive", &TNUXStyleTabControl::HeaderFontActive,
               &TNUXStyleTabControl::SetHeaderFontActive);
})
IMPLEMENT_CLASS(TNUXStyleTree, [](TClassBuilder<TNUXStyleTree>& c) {
    StyleColorProperty(c, u"ColorSelection", 0);
    StyleColorProperty(c, u"ColorTreeLine", 1);
    TextureProperty(c, u"ButtonAddSubNode", 0);
    TextureProperty(c, u"ButtonExpand", 1);
})
IMPLEMENT_CLASS(TNUXStyleProgress, [](TClassBuilder<TNUXStyleProgress>& c) { TextureProperty(c, u"Texture", 0); })
IMPLEMENT_CLASS(TNUXStyleProgressBox, [](TClassBuilder<TNUXStyleProgressBox>& c) {
    const char16_t* colors[] = {u"ColorBorder1", u"ColorBorder2", u"ColorContent", u"ColorCover", u"ColorText"};
    for (Integer i = 0; i < 5; ++i)
        StyleColorProperty(c, colors[i], i);
})

// --- TNUXStylePersistent ---------------------------------------------------------------------

void TNUXStylePersistent::Changed()
{
    // The handler is optional: a font made with the default constructor has none and changes
    // silently.
    if (FChanged)
        FChanged(this);
}

// --- TNUXFont --------------------------------------------------------------------------------

TNUXFont::TNUXFont() : TNUXFont({}, {}) {}

// Takes name, height and style from a fresh TFont, so that a font with nothing assigned anywhere
// in its chain still gives usable values. AParent leads to the font inherited from, and AChanged
// is told of changes.
TNUXFont::TNUXFont(TParentGetter AParent, TChangeHandler AChanged, Integer AIndex)
    : TNUXStylePersistent(std::move(AParent), std::move(AChanged), AIndex)
{
    TFont defaults;
    FName = defaults.Name();
    FHeight = defaults.Height();
    FStyle = defaults.Style();
}

// Finds the font that supplies one value: the holder whose assigned set contains AValue, or this
// font when there is none. Each value is looked up separately, so the name may come from one level
// and the colour from another.
TNUXFont* TNUXFont::Source(TNUXFontAssignedValue AValue)
{
    TNUXFont* holder = Holder<TNUXFont>([AValue](TNUXFont* AFont) { return AFont->FAssignedValues.Contains(AValue); });
    return holder ? holder : this;
}

TColor TNUXFont::Color()
{
    return Source(favColor)->FColor;
}

Integer TNUXFont::Height()
{
    return Source(favHeight)->FHeight;
}

UnicodeString TNUXFont::Name()
{
    return Source(favName)->FName;
}

TFontStyles TNUXFont::Style()
{
    return Source(favStyle)->FStyle;
}

// Marks a value as this font's own and reports it even if the stored value stays the same, since
// what is shown may switch from the inherited value to the stored one.
void TNUXFont::Assigned(TNUXFontAssignedValue AValue)
{
    if (!FAssignedValues.Contains(AValue)) {
        FAssignedValues.Include(AValue);
        Changed();
    }
}

// Taking a value out of the set makes it inherited again; the stored field is kept but no longer
// consulted while another font in the chain holds that value.
void TNUXFont::SetAssignedValues(TNUXFontAssignedValues AValue)
{
    if (AValue == FAssignedValues)
        return;
    FAssignedValues = AValue;
    Changed();
}

// Marking comes before the comparison. If the stored colour already equals AValue while an
// inherited one is shown, the comparison finds no difference and the report from Assigned() is the
// one that counts. A new colour on an inherited value reports twice.
void TNUXFont::SetColor(TColor AValue)
{
    Assigned(favColor);
    if (AValue != FColor) {
        FColor = AValue;
        Changed();
    }
}

void TNUXFont::SetHeight(Integer AValue)
{
    Assigned(favHeight);
    if (AValue != FHeight) {
        FHeight = AValue;
        Changed();
    }
}

void TNUXFont::SetName(UnicodeString AValue)
{
    Assigned(favName);
    if (AValue != FName) {
        FName = std::move(AValue);
        Changed();
    }
}

void TNUXFont::SetStyle(TFontStyles AValue)
{
    Assigned(favStyle);
    if (AValue != FStyle) {
        FStyle = AValue;
        Changed();
    }
}

void TNUXFont::Assign(TPersistent* ASource)
{
    if (auto* font = dynamic_cast<TNUXFont*>(ASource)) {
        // Reads the source through its getters, so inherited values arrive resolved. Copying its
        // assigned set last keeps them inherited here too, and any report this causes goes out
        // with the new values already in place.
        FName = font->Name();
        FColor = font->Color();
        FStyle = font->Style();
        FHeight = font->Height();
        SetAssignedValues(font->AssignedValues());
    } else if (auto* platformFont = dynamic_cast<TFont*>(ASource)) {
        // A platform font has no notion of inheritance, so its values go through the setters and
        // all four become assigned.
        SetColor(platformFont->Color());
        SetHeight(platformFont->Height());
        SetName(platformFont->Name());
        SetStyle(platformFont->Style());
    } else {
        inherited::Assign(ASource);
    }
}

// Writes the resolved values, inherited ones included, into a platform font. The drawing code
// relies on this to load a canvas font; other destinations go to the base class.
void TNUXFont::AssignTo(TPersistent* ADest)
{
    auto* font = dynamic_cast<TFont*>(ADest);
    if (!font) {
        inherited::AssignTo(ADest);
        return;
    }
    font->SetColor(Color());
    font->SetHeight(Height());
    font->SetStyle(Style());
    font->SetName(Name());
}

// --- TNUXMargins -----------------------------------------------------------------------------

void TNUXMargins::SetAssignedValues(TNUXMarginsAssignedValues AValue)
{
    if (AValue == FAssignedValues)
        return;
    FAssignedValues = AValue;
    Changed();
}

// Each side is resolved by itself: the nearest margins with that side assigned supply it,
// otherwise this object's stored number. ASide indexes FValues directly and so must be 0 to 3.
Integer TNUXMargins::GetValue(Integer ASide)
{
    const auto side = TNUXMarginsAssignedValue(ASide);
    TNUXMargins* holder = Holder<TNUXMargins>([side](TNUXMargins* AMargins) { return AMargins->FAssignedValues.Contains(side); });
    return (holder ? holder : this)->FValues[ASide];
}

void TNUXMargins::SetValue(Integer ASide, Integer AValue)
{
    // An inherited side set to its own stored value still changes what is
    // shown: the change counts against the value shown before.
    const Integer shown = GetValue(ASide);
    // The shown value has to be read before this line, because afterwards GetValue would return
    // this object's own number.
    FAssignedValues.Include(TNUXMarginsAssignedValue(ASide));
    // Suppose 4 is inherited and 2 is stored. Setting 2 differs from what was shown and is
    // reported; setting 4 matches what was shown but must still replace the stored 2, which the
    // second test ensures. If both already match, the side is merely marked and nothing visible
    // changes.
    if (AValue != shown || AValue != FValues[ASide]) {
        FValues[ASide] = AValue;
        Changed();
    }
}

TRect TNUXMargins::MarginsToRect()
{
    return {GetValue(0), GetValue(1), GetValue(2), GetValue(3)};
}

// Marks all four sides as assigned, even those given the number they already inherit. Sides are
// set one by one, so up to four reports can follow.
void TNUXMargins::SetAll(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
{
    SetValue(0, ALeft);
    SetValue(1, ATop);
    SetValue(2, ARight);
    SetValue(3, ABottom);
}

void TNUXMargins::Assign(TPersistent* ASource)
{
    auto* margins = dynamic_cast<TNUXMargins*>(ASource);
    if (!margins) {
        inherited::Assign(ASource);
        return;
    }
    // The numbers go in first because setting a side marks it as assigned; the source's set then
    // replaces those marks. In the opposite order, sides the source inherits would end up fixed
    // here.
    SetRect(margins->MarginsToRect());
    SetAssignedValues(margins->AssignedValues());
}

// --- TNUXTexture -----------------------------------------------------------------------------

TNUXTexture::TNUXTexture(TNUXStyle* AStyle, Integer AIndex) : FIndex(AIndex), FStyle(AStyle)
{
    // A texture with nothing to inherit from, either without a style or in the default source,
    // gets an image of its own at once. Others start without one and show the inherited image.
    SetAssigned(!HasParent());
}

TNUXTexture::~TNUXTexture()
{
    Free(FImage);
}

// The default source ends the inheritance chain, so textures of its styles count as having no
// parent.
bool TNUXTexture::HasParent()
{
    return FStyle && !FStyle->IsDefaultStyleSource();
}

void TNUXTexture::ImageChanged(TObject*)
{
    if (FStyle)
        FStyle->Changed();
}

// Switches between owning an image and inheriting one. Dropping the image needs a parent to fall
// back on; a texture without a parent keeps its image when asked to let go.
void TNUXTexture::SetAssigned(bool AValue)
{
    if (AValue == GetAssigned())
        return;
    if (!AValue && HasParent()) {
        FreeAndNil(FImage);
    } else if (!FImage) {
        // The image reports its own later changes through ImageChanged, which passes them to the
        // style.
        FImage = New<TNUXSkinImage>(iafOriginal, TNotifyEvent(this, &TNUXTexture::ImageChanged));
        FImage->SetStretchMode(mbsStretch);
    }
    ImageChanged(nullptr);
}

// Returns the image to draw: its own or the first one found up the chain, or null when the chain
// ends or is too deep. Callers must allow for null and do not own the result.
TNUXSkinImage* TNUXTexture::GetActualImage()
{
    TNUXTexture* texture = this;
    for (Integer depth = 0; depth < MaxStyleChainDepth; ++depth) {
        if (texture->FImage)
            return texture->FImage;
        TNUXStyle* parent = texture->FStyle ? texture->FStyle->ParentStyle() : nullptr;
        if (!parent)
            return nullptr;
        // GetTexture creates the parent's entry if it is not there yet, so a mere lookup can add
        // to the parent's map. In the default source a texture made this way owns an image, and
        // the walk ends on it.
        texture = parent->GetTexture(FIndex);
    }
    return nullptr;
}

void TNUXTexture::Assign(TPersistent* ASource)
{
    if (auto* texture = dynamic_cast<TNUXTexture*>(ASource)) {
        // A source that inherits makes this texture inherit as well, if it has a parent. If it has
        // none it keeps an image, and the source's resolved image is copied into it below.
        SetAssigned(texture->GetAssigned());
        // The source may resolve to this very image, when it inherits from this texture, and
        // copying an image onto itself is avoided.
        if (FImage)
            if (TNUXSkinImage* image = texture->GetActualImage(); image && image != FImage)
                FImage->Assign(image);
    } else if (auto* image = dynamic_cast<TNUXSkinImage*>(ASource)) {
        SetAssigned(true);
        FImage->Assign(image);
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(ASource)) {
        LoadFromBitmap(bitmap);
    } else if (!ASource) {
        // Assigning null gives an owned but empty image. That differs from inheriting: the lookup
        // stops at the empty image and does not go on to the parent.
        SetAssigned(true);
        FImage->Clear();
    } else {
        inherited::Assign(ASource);
    }
}

void TNUXTexture::LoadFromBitmap(TBitmap* ABitmap, const TRect& AMargins, Integer AFrameCount,
                                 TNUXSkinImageLayout ALayout, TNUXSkinImageStretch AStretchMode)
{
    // Ensures FImage exists before it is used; an inheriting texture has none.
    SetAssigned(true);
    FImage->BeginUpdate();
    FImage->LoadFromBitmap(ABitmap);
    FImage->SetLayout(ALayout);
    FImage->SetStretchMode(AStretchMode);
    FImage->SetFrameCount(AFrameCount);
    FImage->SetMargins(AMargins);
    FImage->EndUpdate();
}

void TNUXTexture::DefineProperties(TFiler* AFiler)
{
    // The image travels as one binary property. The last argument keeps the writer from running
    // without an image, which it uses unchecked, while the reader first creates one.
    AFiler->DefineBinaryProperty(
        u"Data",
        [this](TStream* AStream) {
            SetAssigned(true);
            FImage->LoadFromStream(AStream);
        },
        [this](TStream* AStream) { FImage->SaveToStream(AStream, 2); }, FImage != nullptr);
}

void TNUXTexture::Draw(HDC DC, const TRect& R, Integer AFrameIndex, Byte AAlpha)
{
    if (TNUXSkinImage* image = GetActualImage())
        image->Draw(DC, R, AFrameIndex, AAlpha);
}

// Draws a frame without the borders missing from ABorders. The target is adjusted by the image's
// margins on the omitted sides, and clipping to R keeps the result inside the area.
void TNUXTexture::DrawBorders(HDC DC, const TRect& R, Integer AFrameIndex, TNUXBorders ABorders)
{
    TNUXSkinImage* image = GetActualImage();
    if (!image)
        return;
    const TNUXBorders all{TNUXBorder(0), TNUXBorder(1), TNUXBorder(2), TNUXBorder(3)};
    // With all borders wanted, or no margins to hide, a plain opaque draw gives the result without
    // touching the clip region.
    if (ABorders == all || image->Margins() == TRect{}) {
        image->Draw(DC, R, AFrameIndex, 255);
        return;
    }
    // Saving and restoring the DC undoes the clip; otherwise later drawing on the same DC would
    // stay confined to R.
    const int saved = SaveDC(DC);
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    image->Draw(DC, RectAdjustByBorders(R, image->Margins(), all - ABorders, false), AFrameIndex, 255);
    RestoreDC(DC, saved);
}

TRect TNUXTexture::GetContentOffsets()
{
    TNUXSkinImage* image = GetActualImage();
    return image ? image->ContentOffsets() : TRect{};
}

// Zero means no image was found. DrawCheckMark depends on this, as 0 fails its frame test and
// leads to the mark drawn by hand.
Integer TNUXTexture::FrameCount()
{
    TNUXSkinImage* image = GetActualImage();
    return image ? image->FrameCount() : 0;
}

Integer TNUXTexture::FrameWidth()
{
    TNUXSkinImage* image = GetActualImage();
    return image ? image->GetFrameWidth() : 0;
}

Integer TNUXTexture::FrameHeight()
{
    TNUXSkinImage* image = GetActualImage();
    return image ? image->GetFrameHeight() : 0;
}

TSize TNUXTexture::GetFrameSize()
{
    TNUXSkinImage* image = GetActualImage();
    return image ? image->GetFrameSize() : TSize{};
}

bool TNUXTexture::HasAlpha()
{
    TNUXSkinImage* image = GetActualImage();
    return image && image->GetHasAlpha();
}

// --- TNUXStyle -------------------------------------------------------------------------------

TNUXStyle::TNUXStyle(TComponent* AOwner) : FOwner(AOwner) {}

TNUXStyle::~TNUXStyle() = default;

void TNUXStyle::AfterConstruction()
{
    inherited::AfterConstruction();
    // Clearing the pending flag as well matters: a leftover one would make the first BeginUpdate
    // and EndUpdate pair report a change that never took place.
    FUpdateCount = 0; // construction reports nothing
    FPending = false;
}

void TNUXStyle::BeforeDestruction()
{
    // There is deliberately no matching EndUpdate. Clearing the source calls Changed(), and the
    // open update keeps that from reaching the owner or OnChanged while the style is going away.
    BeginUpdate();
    SetStyleSource(nullptr);
    inherited::BeforeDestruction();
}

// Brackets the copy in an update, so the many setters behind DoAssign lead to one report at the
// end. The count is restored on failure too, or the style would stay silent from then on.
void TNUXStyle::Assign(TPersistent* ASource)
{
    BeginUpdate();
    try {
        DoAssign(dynamic_cast<TNUXStyle*>(ASource));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Copies the source and the values set on ASource itself; what it inherits stays inherited.
// Derived classes copy their fonts and margins first and then call this. A null ASource, which is
// what Assign passes for something that is no style, changes nothing.
void TNUXStyle::DoAssign(TNUXStyle* ASource)
{
    if (!ASource)
        return;
    SetStyleSource(ASource->StyleSource());
    // Destroys the textures, so pointers obtained earlier from GetTexture are invalid afterwards.
    // Reset() does the same.
    FTextures.clear();
    for (const auto& [index, texture] : ASource->FTextures)
        SetTexture(index, texture.get());
    FColors.clear();
    for (const auto& [index, color] : ASource->FColors)
        SetColor(index, color);
    Changed();
}

// Forgets the style's own colours and textures, so both are inherited again. The chosen style
// source stays.
void TNUXStyle::Reset()
{
    FColors.clear();
    FTextures.clear();
    Changed();
}

// Returns the first colour set for the index on the way up the parents. clDefault is never stored,
// so getting it back means no style in the chain has set that colour.
TColor TNUXStyle::GetColor(Integer AIndex)
{
    TNUXStyle* style = this;
    for (Integer depth = 0; style && depth < MaxStyleChainDepth; ++depth) {
        if (const auto it = style->FColors.find(AIndex); it != style->FColors.end())
            return it->second;
        style = style->ParentStyle();
    }
    return clDefault;
}

void TNUXStyle::SetColor(Integer AIndex, TColor AValue)
{
    const auto it = FColors.find(AIndex);
    if (it != FColors.end() && it->second == AValue)
        return;
    // clDefault means "inherit". Setting it on an index that held red erases the entry, and the
    // next GetColor reads the parent's colour.
    if (AValue == clDefault)
        FColors.erase(AIndex);
    else
        FColors[AIndex] = AValue;
    Changed();
}

// Creates the texture on first request and keeps it in the map, which owns it. The pointer stays
// good until Reset() or DoAssign() clears the map.
TNUXTexture* TNUXStyle::GetTexture(Integer AIndex)
{
    auto it = FTextures.find(AIndex);
    if (it == FTextures.end())
        it = FTextures.emplace(AIndex, std::unique_ptr<TNUXTexture, void (*)(TObject*)>(CreateTexture(AIndex), &Free))
                 .first;
    return it->second.get();
}

// Copies the contents and does not take over AValue, which remains the caller's.
void TNUXStyle::SetTexture(Integer AIndex, TNUXTexture* AValue)
{
    GetTexture(AIndex)->Assign(AValue);
}

void TNUXStyle::SetStyleSource(TNUXStyleSource* AValue)
{
    if (AValue == FStyleSource)
        return;
    // Checked before anything is altered, so a refused source leaves the old link intact. An owner
    // that is not a style source gives a null target, and then just the length of the chain can
    // cause a refusal.
    if (AValue && TNUXStyleSource::ChainReaches(AValue, dynamic_cast<TNUXStyleSource*>(FOwner)))
        throw EInvalidOperation(u"A style cannot inherit from a style source that leads back to its own");
    // Two registrations go with a source: one for its changes and one for its removal. Both must
    // be undone on the old source before the pointer is replaced, or the old source would go on
    // calling this style.
    if (FStyleSource) {
        FStyleSource->RemoveListener(this);
        RemoveNotificator()->RemoveListener(FStyleSource, this);
    }
    FStyleSource = AValue;
    if (AValue) {
        AValue->AddListener(this);
        RemoveNotificator()->AddListener(AValue, this);
    }
    Changed();
}

// Picks the source to inherit from in order: the style's own, the one its owner names, then the
// default. A style owned by a TNUXStyleSource therefore inherits from that source's parent and not
// from the source it belongs to.
TNUXStyleSource* TNUXStyle::GetStyleSource()
{
    if (FStyleSource)
        return FStyleSource;
    TComPtr<INUXStyleSource> owner;
    if (FOwner && Supports(static_cast<TObject*>(FOwner), owner))
        return owner->GetStyleSource();
    return DefaultStyleSource();
}

// True for a style owned by the default source. Textures use it to tell that there is nothing
// further to inherit.
bool TNUXStyle::IsDefaultStyleSource()
{
    TComPtr<INUXStyleSource> owner;
    return FOwner && Supports(static_cast<TObject*>(FOwner), owner) && owner->IsDefaultStyleSource();
}

void TNUXStyle::EndUpdate()
{
    // Just the outermost EndUpdate reports, and then once if anything changed. With two nested
    // updates the inner call brings the count from 2 to 1 and stays quiet. A surplus call is
    // ignored.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FPending)
        Changed();
}

// The single way for setters to report. During an update the change is merely noted for EndUpdate.
void TNUXStyle::Changed()
{
    FPending = true;
    if (FUpdateCount != 0)
        return;
    FPending = false;
    SkinDataChanged();
}

// Tells the owner before OnChanged. A style source also calls this directly when it changes, so
// news from a parent travels on through this style's owner.
void TNUXStyle::SkinDataChanged()
{
    NotifySkinDataChanged(FOwner);
    if (OnChanged)
        OnChanged(this);
}

// SetStyleSource still calls RemoveListener on the departing source, so this has to arrive while
// that object is alive.
void TNUXStyle::RemoveNotification(TComponent* AComponent)
{
    if (AComponent && AComponent == FStyleSource)
        SetStyleSource(nullptr);
}

// --- The style classes -----------------------------------------------------------------------

TNUXStyle* TNUXStyleBevel::GetParentStyle() { return GetStyleSource()->StyleBevel(); }
// Each of these methods returns the style of the same kind from the source in force. Keeping to
// the same kind matters because indexes are interpreted per class and HeaderTextAlignment casts
// its parents without a check.
TNUXStyle* TNUXStyleButton::GetParentStyle() { return GetStyleSource()->StyleButton(); }
TNUXStyle* TNUXStyleCheckBox::GetParentStyle() { return GetStyleSource()->StyleCheckBox(); }
TNUXStyle* TNUXStyleRadioBox::GetParentStyle() { return GetStyleSource()->StyleRadioBox(); }
TNUXStyle* TNUXStyleEditorButton::GetParentStyle() { return GetStyleSource()->StyleEditorButton(); }
TNUXStyle* TNUXStyleEditorButtonSpin::GetParentStyle() { return GetStyleSource()->StyleEditorButtonSpin(); }
TNUXStyle* TNUXStyleCategory::GetParentStyle() { return GetStyleSource()->StyleCategory(); }
TNUXStyle* TNUXStyleContent::GetParentStyle() { return GetStyleSource()->StyleContent(); }
TNUXStyle* TNUXStyleEditor::GetParentStyle() { return GetStyleSource()->StyleEditor(); }
TNUXStyle* TNUXStyleHint::GetParentStyle() { return GetStyleSource()->StyleHint(); }
TNUXStyle* TNUXStyleLabel::GetParentStyle() { return GetStyleSource()->StyleLabel(); }
// The menu style is published by the source as StylePopup, hence the different name.
TNUXStyle* TNUXStyleMenu::GetParentStyle() { return GetStyleSource()->StylePopup(); }
TNUXStyle* TNUXStyleSlider::GetParentStyle() { return GetStyleSource()->StyleSlider(); }
TNUXStyle* TNUXStyleScrollBar::GetParentStyle() { return GetStyleSource()->StyleScrollBar(); }
TNUXStyle* TNUXStyleTable::GetParentStyle() { return GetStyleSource()->StyleTable(); }
TNUXStyle* TNUXStyleTreeList::GetParentStyle() { return GetStyleSource()->StyleTreeList(); }
TNUXStyle* TNUXStyleTabControl::GetParentStyle() { return GetStyleSource()->StyleTabControl(); }
TNUXStyle* TNUXStyleTree::GetParentStyle() { return GetStyleSource()->StyleTree(); }
TNUXStyle* TNUXStyleProgress::GetParentStyle() { return GetStyleSource()->StyleProgress(); }
TNUXStyle* TNUXStyleProgressBox::GetParentStyle() { return GetStyleSource()->StyleProgressBox(); }

void TNUXStyleButton::Draw(HDC DC, const TRect& R, Integer AState, Integer APart)
{
    // The texture holds five frames for each part. Part 1 in state 2 uses frame 7, so AState must
    // stay within 0 to 4 to avoid running into the next part.
    GetTexture(0)->Draw(DC, R, APart * 5 + AState);
}

TColor TNUXStyleButton::GetTextColor(Integer AState)
{
    // Hover, pressed and disabled have colours of their own; the remaining states, such as 4, use
    // the normal text colour at index 0.
    return GetColor(AState >= 1 && AState <= 3 ? AState : 0);
}

TNUXStyleCategory::TNUXStyleCategory(TComponent* AOwner)
    : TNUXStyle(AOwner), FHeaderTextFont(NewMember(&TNUXStyleCategory::HeaderTextFont))
{
}

TNUXStyleCategory::~TNUXStyleCategory()
{
    Free(FHeaderTextFont);
}

// With an empty assigned set the alignment is inherited again; the stored one stays in the field
// but gives way to the parent's.
void TNUXStyleCategory::Reset()
{
    SetAssignedValues({});
    FHeaderTextFont->Reset();
    TNUXStyle::Reset();
}

void TNUXStyleCategory::DoAssign(TNUXStyle* ASource)
{
    if (auto* category = dynamic_cast<TNUXStyleCategory*>(ASource)) {
        // The resolved alignment is stored directly without a report, since the base DoAssign
        // called below ends in Changed().
        FHeaderTextAlignment = category->HeaderTextAlignment();
        SetAssignedValues(category->AssignedValues());
        FHeaderTextFont->Assign(category->HeaderTextFont());
    }
    TNUXStyle::DoAssign(ASource);
}

void TNUXStyleCategory::SetAssignedValues(TNUXStyleCategoryAssignedValues AValue)
{
    if (AValue == FAssignedValues)
        return;
    FAssignedValues = AValue;
    Changed();
}

// Walks up to the first category with its own alignment. If none has one, the field of the last
// category in the chain counts, and if the chain is too long, this style's own.
TAlignment TNUXStyleCategory::HeaderTextAlignment()
{
    TNUXStyle* style = this;
    for (Integer depth = 0; style && depth < MaxStyleChainDepth; ++depth) {
        auto* category = static_cast<TNUXStyleCategory*>(style);
        if (category->IsHeaderTextAlignmentStored())
            return category->FHeaderTextAlignment;
        TNUXStyle* parent = category->ParentStyle();
        if (!parent)
            return category->FHeaderTextAlignment;
        style = parent;
    }
    return FHeaderTextAlignment;
}

void TNUXStyleCategory::SetHeaderTextAlignment(TAlignment AValue)
{
    // Marked before the comparison, so that choosing the value already stored still ends the
    // inheritance and is reported.
    SetAssignedValues(FAssignedValues | TNUXStyleCategoryAssignedValues{cavHeaderTextAlignment});
    if (AValue != FHeaderTextAlignment) {
        FHeaderTextAlignment = AValue;
        Changed();
    }
}

void TNUXStyleCategory::DrawBorder(HDC DC, const TRect& R)
{
    // The gradient covers all of R, so it must come before the border lines. Border 1 is left out
    // of the set.
    FillRectGradient(DC, R, GetColor(2), GetColor(3));
    FillRectBordersDouble(DC, R, GetColor(0), GetColor(1), TNUXBorders{TNUXBorder(0), TNUXBorder(2), TNUXBorder(3)});
}

void TNUXStyleCategory::DrawHeader(HDC DC, const TRect& R)
{
    FillRectGradient(DC, R, GetColor(4), GetColor(5));
    FrameRectWithColor(DC, R, GetColor(0));
}

void TNUXStyleCategory::DrawHeaderText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText)
{
    // A clear brush keeps the text output from painting over the header background.
    ACanvas->Brush()->SetStyle(bsClear);
    FHeaderTextFont->AssignTo(ACanvas->Font());
    // The text is inset by 4 pixels on the left and right: for a header from 0 to 100 it lies
    // between 4 and 96.
    WideTextOut(ACanvas->Handle(), AText, {R.Left + 4, R.Top, R.Right - 4, R.Bottom}, HeaderTextAlignment(),
                taVerticalCenter, false);
}

// Draws two nested one-pixel lines, colour 0 on the edge and colour 1 one pixel further in, both
// on the same sides.
void TNUXStyleContent::DrawBorder(HDC DC, const TRect& R, TNUXBorders ABorders)
{
    FillRectBorders(DC, R, GetColor(0), ABorders, 1);
    FillRectBorders(DC, RectInflate(R, -1, -1), GetColor(1), ABorders, 1);
}

void TNUXStyleContent::DrawContent(HDC DC, const TRect& R)
{
    FillRectGradient(DC, R, GetColor(2), GetColor(3));
}

void TNUXStyleHint::Draw(HDC DC, const TRect& R)
{
    FillRectGradient(DC, R, GetColor(1), GetColor(2));
    FrameRectWithColor(DC, R, GetColor(0));
}

// The index given to each font matches its place in FFonts: 0 normal, 1 disabled, 2 selected.
// DoAssign pairs the fonts by this place, so the order must not change in one spot alone.
TNUXStyleMenu::TNUXStyleMenu(TComponent* AOwner)
    : TNUXStyle(AOwner), FBorders(NewMember(&TNUXStyleMenu::Borders)),
      FFonts{NewMember(&TNUXStyleMenu::Font, 0), NewMember(&TNUXStyleMenu::FontDisabled, 1),
             NewMember(&TNUXStyleMenu::FontSelected, 2)}
{
    FBorders->InitValues({2, 2, 2, 2});
}

TNUXStyleMenu::~TNUXStyleMenu()
{
    Free(FBorders);
    for (TNUXFont* font : FFonts)
        Free(font);
}

// The borders and all three fonts go back to inheriting before the base class drops the colours
// and textures.
void TNUXStyleMenu::Reset()
{
    FBorders->SetAssignedValues({});
    for (TNUXFont* font : FFonts)
        font->Reset();
    TNUXStyle::Reset();
}

void TNUXStyleMenu::DoAssign(TNUXStyle* ASource)
{
    if (auto* menu = dynamic_cast<TNUXStyleMenu*>(ASource)) {
        FBorders->Assign(menu->Borders());
        for (Integer i = 0; i < 3; ++i)
            FFonts[i]->Assign(menu->FFonts[i]);
    }
    TNUXStyle::DoAssign(ASource);
}

void TNUXStyleMenu::AssignFontParams(TCanvas* ACanvas, bool ASelected, bool ADefault, bool AEnabled)
{
    // Disabled wins over selected: a selected item that is disabled gets the disabled font.
    TNUXFont* font = !AEnabled ? FontDisabled() : ASelected ? FontSelected() : Font();
    font->AssignTo(ACanvas->Font());
    // Bold is added after AssignTo, which overwrites the canvas font's style and would otherwise
    // remove it.
    if (ADefault)
        ACanvas->Font()->SetStyle(ACanvas->Font()->Style() | TFontStyles{fsBold});
    ACanvas->Brush()->SetStyle(bsClear);
}

void TNUXStyleMenu::DrawBackground(TCanvas* ACanvas, const TRect& R, Integer AState)
{
    // Splits the item at the gutter's right edge. With R.Left at 10 and a gutter of 24, texture 1
    // covers 10 to 34 and texture 0 the rest, both in the same state frame.
    const Integer gutter = R.Left + GutterWidth();
    GetTexture(1)->Draw(ACanvas->Handle(), {R.Left, R.Top, gutter, R.Bottom}, AState);
    GetTexture(0)->Draw(ACanvas->Handle(), {gutter, R.Top, R.Right, R.Bottom}, AState);
}

void TNUXStyleMenu::DrawBorder(TCanvas* ACanvas, const TRect& R)
{
    // Without a second border colour the fill takes the first, so fill and frame merge. The fill
    // covers the whole rectangle, and anything inside has to be drawn afterwards.
    const TColor fill = GetColor(1) == clNone ? GetColor(0) : GetColor(1);
    FillRectWithColor(ACanvas->Handle(), R, fill);
    FrameRectWithColor(ACanvas->Handle(), R, GetColor(0));
}

void TNUXStyleMenu::DrawCheckMark(TCanvas* ACanvas, const TRect& R, bool ARadio, Integer AState)
{
    // Mark frames follow the first two gutter frames: check marks start at 2 and radio marks at 4.
    // A radio mark in state 1 is frame 5, which needs a texture of at least six frames; with fewer
    // the mark is drawn by hand below.
    const Integer frame = 2 + 2 * (ARadio ? 1 : 0) + AState;
    TNUXTexture* gutter = GetTexture(1);
    if (gutter->FrameCount() > frame) {
        gutter->Draw(ACanvas->Handle(), {R.Left, R.Top, R.Left + GutterWidth(), R.Bottom}, frame);
        return;
    }
    const Integer x = (GutterWidth() + R.Left - 14) / 2, y = (R.Top + R.Bottom - 14) / 2;
    const COLORREF rgb = ColorToRGB(Font()->Color());
    // COLORREF keeps red in the low byte, while GDI+ expects it above green and blue, with alpha
    // on top. RGB(255, 128, 0) is 0x000080FF as a COLORREF and becomes 0xFFFF8000 here, fully
    // opaque.
    const ARGB color = 0xFF000000u | Cardinal(GetRValue(rgb)) << 16 | Cardinal(GetGValue(rgb)) << 8 | GetBValue(rgb);
    GpGraphics* graphics = nullptr;
    GpSolidFill* brush = nullptr;
    // On failure there is no graphics object or brush to release yet, so the mark is simply left
    // out.
    if (GdipCreateFromHDC(ACanvas->Handle(), &graphics) != Ok)
        return;
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    GdipCreateSolidFill(color, &brush);
    if (ARadio) {
        GdipFillEllipseI(graphics, brush, x + 3, y + 3, 7, 7);
    } else {
        // Builds the tick from columns one pixel wide and four high. Three step down from offsets
        // (3, 5) to (5, 7), then five climb from (6, 7) to (10, 3).
        for (Integer i = 0; i < 3; ++i)
            GdipFillRectangle(graphics, brush, REAL(x + 3 + i), REAL(y + 5 + i), 1, 4);
        for (Integer i = 0; i < 5; ++i)
            GdipFillRectangle(graphics, brush, REAL(x + 6 + i), REAL(y + 7 - i), 1, 4);
    }
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
}

// Draws the caption on the left and the shortcut on the right of the same rectangle. The width is
// not divided between them, so a long caption can reach under the shortcut. A shortcut of 0 means
// none.
void TNUXStyleMenu::DrawItem(TCanvas* ACanvas, const TRect& R, const UnicodeString& ACaption, TShortCut AShortCut,
                             bool ASelected, bool ADefault, bool AEnabled)
{
    const TRect text = ItemTextRect(R);
    // Must precede the text output, which uses the font and the clear brush set here.
    AssignFontParams(ACanvas, ASelected, ADefault, AEnabled);
    constexpr UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOCLIP | DT_HIDEPREFIX;
    WideDrawText(ACanvas->Handle(), ACaption, text, flags);
    if (AShortCut != 0)
        WideDrawText(ACanvas->Handle(), ShortCutToText(AShortCut), text, flags | DT_RIGHT);
}

void TNUXStyleScrollBar::DrawBackgroundInner(HDC DC, const TRect& R)
{
    // An empty border set asks DrawBorders to leave the margins of frame 0 out on all sides, so
    // just the inner part of the background shows.
    if (!IsEmptyRect(R))
        GetTexture(0)->DrawBorders(DC, R, 0, {});
}

// Picks frames from strips with four states per part. The button texture runs horizontal part 1,
// horizontal part 2, then the same for vertical: part 2, vertical, state 1 is frame 13. In the
// thumb texture, vertical state 2 is frame 6. AState must be 0 to 3, and other parts draw nothing.
void TNUXStyleScrollBar::DrawPart(HDC DC, const TRect& R, Integer APart, Integer AState, bool AVertical)
{
    const Integer v = AVertical ? 1 : 0;
    switch (APart) {
    case 1: GetTexture(2)->Draw(DC, R, v * 8 + AState); break;
    case 2: GetTexture(2)->Draw(DC, R, v * 8 + 4 + AState); break;
    case 3: GetTexture(1)->Draw(DC, R, v * 4 + AState); break;
    default: break;
    }
}

TNUXStyleTable::TNUXStyleTable(TComponent* AOwner)
    : TNUXStyle(AOwner), FHeaderFont(NewMember(&TNUXStyleTable::HeaderFont)),
      FGroupHeaderFont(NewMember(&TNUXStyleTable::GroupHeaderFont))
{
}

TNUXStyleTable::~TNUXStyleTable()
{
    Free(FHeaderFont);
    Free(FGroupHeaderFont);
}

// The fonts are members outside the colour and texture maps, so the base Reset would not reach
// them.
void TNUXStyleTable::Reset()
{
    FHeaderFont->Reset();
    FGroupHeaderFont->Reset();
    TNUXStyle::Reset();
}

void TNUXStyleTable::DoAssign(TNUXStyle* ASource)
{
    if (auto* table = dynamic_cast<TNUXStyleTable*>(ASource)) {
        FHeaderFont->Assign(table->HeaderFont());
        FGroupHeaderFont->Assign(table->GroupHeaderFont());
    }
    TNUXStyle::DoAssign(ASource);
}

void TNUXStyleTable::DrawGroupHeader(HDC DC, const TRect& R, TNUXBorders ABorders)
{
    // The fill comes first, as it would cover the border lines.
    FillRectWithColor(DC, R, GetColor(1));
    FillRectBorders(DC, R, GetColor(2), ABorders, 1);
}

// Uses the focused colour if some style in the chain defines it. clDefault shows that none does,
// and the ordinary colour then serves for focused rows too.
TColor TNUXStyleTable::FocusedOr(bool AFocused, Integer AFocusedIndex, Integer AIndex)
{
    if (AFocused)
        if (const TColor color = GetColor(AFocusedIndex); color != clDefault)
            return color;
    return GetColor(AIndex);
}

TNUXStyleTabControl::TNUXStyleTabControl(TComponent* AOwner)
    : TNUXStyle(AOwner), FHeaderFont(NewMember(&TNUXStyleTabControl::HeaderFont)),
      FHeaderFontActive(NewMember(&TNUXStyleTabControl::HeaderFontActive))
{
}

TNUXStyleTabControl::~TNUXStyleTabControl()
{
    Free(FHeaderFont);
    Free(FHeaderFontActive);
}

void TNUXStyleTabControl::Reset()
{
    FHeaderFont->Reset();
    FHeaderFontActive->Reset();
    TNUXStyle::Reset();
}

// Copies the two fonts if ASource is a tab style and leaves the rest to the base, which also sends
// the closing report.
void TNUXStyleTabControl::DoAssign(TNUXStyle* ASource)
{
    if (auto* tabs = dynamic_cast<TNUXStyleTabControl*>(ASource)) {
        FHeaderFont->Assign(tabs->HeaderFont());
        FHeaderFontActive->Assign(tabs->HeaderFontActive());
    }
    TNUXStyle::DoAssign(ASource);
}

// --- TNUXStyleSource -------------------------------------------------------------------------

IMPLEMENT_CLASS(TNUXStyleSource, [](TClassBuilder<TNUXStyleSource>& c) {
    using S = TNUXStyleSource;
    // Lets styles and other sources reach this component through Supports(), both to ask for the
    // inherited source and to deliver changes.
    c.Implements<INUXStyleSource, INUXSkinDataListener>();
    // The template arguments must name the same class and getter as the property they belong to.
    // The property names are part of the stored format, so renaming one affects style files and
    // the default resource.
    c.Property(u"StyleBevel", &S::StyleBevel, &S::AssignStyle<TNUXStyleBevel, &S::StyleBevel>);
    c.Property(u"StyleButton", &S::StyleButton, &S::AssignStyle<TNUXStyleButton, &S::StyleButton>);
    c.Property(u"StyleCategory", &S::StyleCategory, &S::AssignStyle<TNUXStyleCategory, &S::StyleCategory>);
    c.Property(u"StyleCheckBox", &S::StyleCheckBox, &S::AssignStyle<TNUXStyleCheckBox, &S::StyleCheckBox>);
    c.Property(u"StyleContent", &S::StyleContent, &S::AssignStyle<TNUXStyleContent, &S::StyleContent>);
    c.Property(u"StyleEditor", &S::StyleEditor, &S::AssignStyle<TNUXStyleEditor, &S::StyleEditor>);
    c.Property(u"StyleEditorButton", &S::StyleEditorButton,
               &S::AssignStyle<TNUXStyleEditorButton, &S::StyleEditorButton>);
    c.Property(u"StyleEditorButtonSpin", &S::StyleEditorButtonSpin,
               &S::AssignStyle<TNUXStyleEditorButtonSpin, &S::StyleEditorButtonSpin>);
    c.Property(u"StyleHint", &S::StyleHint, &S::AssignStyle<TNUXStyleHint, &S::StyleHint>);
    c.Property(u"StyleLabel", &S::StyleLabel, &S::AssignStyle<TNUXStyleLabel, &S::StyleLabel>);
    c.Property(u"StylePopup", &S::StylePopup, &S::AssignStyle<TNUXStyleMenu, &S::StylePopup>);
    c.Property(u"StyleProgress", &S::StyleProgress, &S::AssignStyle<TNUXStyleProgress, &S::StyleProgress>);
    c.Property(u"StyleProgressBox", &S::StyleProgressBox,
               &S::AssignStyle<TNUXStyleProgressBox, &S::StyleProgressBox>);
    c.Property(u"StyleRadioBox", &S::StyleRadioBox, &S::AssignStyle<TNUXStyleRadioBox, &S::StyleRadioBox>);
    c.Property(u"StyleScrollBar", &S::StyleScrollBar, &S::AssignStyle<TNUXStyleScrollBar, &S::StyleScrollBar>);
    c.Property(u"StyleSlider", &S::StyleSlider, &S::AssignStyle<TNUXStyleSlider, &S::StyleSlider>);
    c.Property(u"StyleSource", &S::StyleSource, &S::SetStyleSource);
    c.Property(u"StyleTabControl", &S::StyleTabControl, &S::AssignStyle<TNUXStyleTabControl, &S::StyleTabControl>);
    c.Property(u"StyleTable", &S::StyleTable, &S::AssignStyle<TNUXStyleTable, &S::StyleTable>);
    c.Property(u"StyleTree", &S::StyleTree, &S::AssignStyle<TNUXStyleTree, &S::StyleTree>);
    c.Property(u"StyleTreeList", &S::StyleTreeList, &S::AssignStyle<TNUXStyleTreeList, &S::StyleTreeList>);
})

TNUXStyleSource::TNUXStyleSource(TComponent* AOwner)
    : TNUXStyleSource(AOwner, [](TNUXStyleSource* AOwner) { return New<TNUXStyleMenu>(AOwner); })
{
}

// Creates one style of each kind with this source as owner, which is how their changes come back
// here. Just the popup style comes from a factory, so a caller can supply a derived menu class.
// The factory runs while the source is still under construction and should do no more than keep
// the pointer.
TNUXStyleSource::TNUXStyleSource(TComponent* AOwner, TNUXStyleMenuFactory ACreateStylePopup)
    : TComponent(AOwner), FStyleBevel(New<TNUXStyleBevel>(this)), FStyleButton(New<TNUXStyleButton>(this)),
      FStyleCategory(New<TNUXStyleCategory>(this)), FStyleCheckBox(New<TNUXStyleCheckBox>(this)),
      FStyleContent(New<TNUXStyleContent>(this)), FStyleEditor(New<TNUXStyleEditor>(this)),
      FStyleEditorButton(New<TNUXStyleEditorButton>(this)),
      FStyleEditorButtonSpin(New<TNUXStyleEditorButtonSpin>(this)), FStyleHint(New<TNUXStyleHint>(this)),
      FStyleLabel(New<TNUXStyleLabel>(this)), FStylePopup(ACreateStylePopup(this)),
      FStyleProgress(New<TNUXStyleProgress>(this)), FStyleProgressBox(New<TNUXStyleProgressBox>(this)),
      FStyleRadioBox(New<TNUXStyleRadioBox>(this)), FStyleScrollBar(New<TNUXStyleScrollBar>(this)),
      FStyleSlider(New<TNUXStyleSlider>(this)), FStyleTable(New<TNUXStyleTable>(this)),
      FStyleTabControl(New<TNUXStyleTabControl>(this)), FStyleTree(New<TNUXStyleTree>(this)),
      FStyleTreeList(New<TNUXStyleTreeList>(this))
{
}

// The one list of styles used for copying, freeing and detaching. A new style must be added here,
// or it would be leaked and skipped by Assign.
std::vector<TNUXStyle*> TNUXStyleSource::Styles() const
{
    return {FStyleBevel,      FStyleButton,          FStyleCategory,  FStyleCheckBox,   FStyleContent,
            FStyleEditor,     FStyleEditorButton,    FStyleEditorButtonSpin, FStyleHint, FStyleLabel,
            FStylePopup,      FStyleProgress,        FStyleProgressBox, FStyleRadioBox, FStyleScrollBar,
            FStyleSlider,     FStyleTabControl,      FStyleTable,     FStyleTree,       FStyleTreeList};
}

void TNUXStyleSource::BeforeDestruction()
{
    // Leaves the parent's listener list while this object is still whole, so the parent cannot
    // call a source that no longer exists.
    SetStyleSource(nullptr);
    inherited::BeforeDestruction();
}

TNUXStyleSource::~TNUXStyleSource()
{
    // The source owns its styles and releases them here.
    for (TNUXStyle* style : Styles())
        Free(style);
}

void TNUXStyleSource::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TNUXStyleSource*>(ASource);
    if (!source) {
        inherited::Assign(ASource);
        return;
    }
    // Both lists come from the same method, so equal positions hold the same kind of style.
    const std::vector<TNUXStyle*> mine = Styles(), theirs = source->Styles();
    for (size_t i = 0; i < mine.size(); ++i)
        mine[i]->Assign(theirs[i]);
    SetStyleSource(source->StyleSource());
}

// Keeps a plain pointer without owning it, so a listener must remove itself before it dies. One
// added twice is called twice.
void TNUXStyleSource::AddListener(INUXSkinDataListener* AListener)
{
    FListeners.push_back(AListener);
}

// Removes one registration per call; an unknown listener is ignored.
void TNUXStyleSource::RemoveListener(INUXSkinDataListener* AListener)
{
    const auto it = std::find(FListeners.begin(), FListeners.end(), AListener);
    if (it != FListeners.end())
        FListeners.erase(it);
}

void TNUXStyleSource::SkinDataChanged()
{
    // A change that comes round again through a loop of sources ends here.
    if (FNotifying)
        return;
    // Has to be cleared on the exception path as well, or the source would never report again.
    FNotifying = true;
    try {
        // A listener may leave while the change goes round.
        const std::vector<INUXSkinDataListener*> listeners = FListeners;
        // Goes through a copy, because a callback may add or remove listeners and so invalidate
        // iterators of the real list. Looking each one up again first skips those that have left
        // meanwhile; newcomers wait for the next change.
        for (INUXSkinDataListener* listener : listeners)
            if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end())
                listener->SkinDataChanged();
    } catch (...) {
        FNotifying = false;
        throw;
    }
    FNotifying = false;
}

// Follows the links set explicitly, not the fallback to the default source. A chain longer than
// MaxStyleChainDepth also counts as reaching the target, so the walk ends even in a loop and
// overlong chains are refused.
bool TNUXStyleSource::ChainReaches(TNUXStyleSource* AFrom, TNUXStyleSource* ATarget)
{
    Integer depth = 0;
    for (TNUXStyleSource* source = AFrom; source; source = source->FStyleSource)
        if (source == ATarget || ++depth > MaxStyleChainDepth)
            return true;
    return false;
}

void TNUXStyleSource::SetStyleSource(TNUXStyleSource* AValue)
{
    if (AValue == FStyleSource)
        return;
    // Also rejects the source itself: with AValue equal to this, the walk matches on its first
    // step. The test comes before any change, so a refusal leaves the old link in place.
    if (AValue && ChainReaches(AValue, this))
        throw EInvalidOperation(u"A style source cannot inherit from a source that leads back to it");
    // The old source must lose both the listener and the free notification before the new one gets
    // them.
    if (FStyleSource) {
        FStyleSource->RemoveListener(this);
        FStyleSource->RemoveFreeNotification(this);
    }
    FStyleSource = AValue;
    if (AValue) {
        AValue->FreeNotification(this);
        AValue->AddListener(this);
    }
    // Everything inherited may look different now, so dependants are told even though no value of
    // this source has changed.
    SkinDataChanged();
}

void TNUXStyleSource::Notification(TComponent* AComponent, TOperation AOperation)
{
    inherited::Notification(AComponent, AOperation);
    if (AOperation != opRemove)
        return;
    // Cleared directly, so that this source falls back to the default when next asked.
    if (AComponent == FStyleSource)
        FStyleSource = nullptr;
    // Styles can have a source of their own, independent of this component's, so each is checked.
    for (TNUXStyle* style : Styles())
        if (style->StyleSource() == AComponent)
            style->SetStyleSource(nullptr);
}

// Never null unless loading the default fails, in which case the exception passes through. For the
// default source without a parent the answer is the source itself, so chain walks need
// IsDefaultStyleSource to find the end.
TNUXStyleSource* TNUXStyleSource::GetStyleSource()
{
    return FStyleSource ? FStyleSource : DefaultStyleSource();
}

bool TNUXStyleSource::IsDefaultStyleSource()
{
    return this == DefaultSource;
}

// Reads published properties into this existing component; properties the stream does not mention
// are not reset beforehand.
void TNUXStyleSource::LoadFromStream(TStream* AStream)
{
    ReadComponentFromStream(AStream, this);
}

void TNUXStyleSource::LoadFromFile(const UnicodeString& AFileName)
{
    std::unique_ptr<TNUXFileStream> stream{OpenFileForRead(AFileName)};
    LoadFromStream(stream.get());
}

void TNUXStyleSource::LoadFromResource(HINSTANCE AModule, const UnicodeString& AName)
{
    TResourceStream stream(AModule, AName, RT_RCDATA);
    LoadFromStream(&stream);
}

void TNUXStyleSource::SaveToStream(TStream* AStream)
{
    WriteComponentToStream(AStream, this);
}

void TNUXStyleSource::SaveToFile(const UnicodeString& AFileName)
{
    // Everything is streamed into memory first, so an error while writing the component occurs
    // before the target file is touched.
    TMemoryStream data;
    SaveToStream(&data);
    SaveStreamAtomically(AFileName, data);
}

namespace {

// The class library's screen cursors become the system's, and -25 the
// program's "CR_REMOVE". The drag cursor of the system's OLE library does not
// exist here, so crDrag stays; a cursor that does not load leaves its entry.
void InstallScreenCursors()
{
    // Without a screen object there is nothing to install into. DefaultStyleSource calls this once
    // per creation and does not try again later.
    if (!Screen)
        return;
    static constexpr std::pair<Integer, UINT_PTR> systemCursors[] = {
        {-18, IDC_NO},      {-19, IDC_APPSTARTING}, {-21, IDC_HAND},   {-11, IDC_WAIT},   {-22, IDC_SIZEALL},
        {-6, IDC_SIZENESW}, {-7, IDC_SIZENS},       {-8, IDC_SIZENWSE}, {-9, IDC_SIZEWE}, {-13, IDC_NO}};
    for (const auto& [index, id] : systemCursors)
        if (HCURSOR cursor = LoadCursor(0, id))
            Screen->SetCursors(index, cursor);
    if (HCURSOR cursor = LoadCursor(HInstance, u"CR_REMOVE"))
        Screen->SetCursors(-25, cursor);
}

} // namespace

// Creates the shared source on first use and keeps ownership, so callers must not free it. Later
// calls return the same object until the unit is finalized.
TNUXStyleSource* DefaultStyleSource()
{
    if (!DefaultSource) {
        // Known as the default before it loads, so that its textures own
        // their images from the start.
        DefaultSource = New<TNUXStyleSource>(nullptr);
        try {
            DefaultSource->LoadFromResource(HInstance, u"DRELVODEFAULT");
        } catch (...) {
            // A half-loaded source is not kept: the pointer goes back to null, so the next call
            // starts afresh, and the caller sees the error.
            FreeAndNil(DefaultSource);
            throw;
        }
        InstallScreenCursors();
    }
    return DefaultSource;
}

// Does not go through DefaultStyleSource(), which would create and load a source just to remove a
// listener from it. The result tells whether a default existed, not whether the listener was
// registered.
bool DefaultStyleSourceRemoveListener(INUXSkinDataListener* AListener)
{
    if (!DefaultSource)
        return false;
    DefaultSource->RemoveListener(AListener);
    return true;
}

// Accepts null and objects that do not listen, so a style can report to its owner without knowing
// what the owner is.
void NotifySkinDataChanged(TObject* AInstance)
{
    TComPtr<INUXSkinDataListener> listener;
    if (AInstance && Supports(AInstance, listener))
        listener->SkinDataChanged();
}

} // namespace v3
