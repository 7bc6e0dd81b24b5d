/*
 * Holds one editable value of a skin object, and the registry of dialogs that edit colours, fonts
 * and pictures. A change goes through SetValue or SetObject, which only store it and report
 * whether it differs; the caller then runs Apply, which hands the property to its host and has the
 * host redrawn. Texture properties work on their own copy of the sizing and write it to the
 * picture just before the host is told. HasDialogEditor asks the registry, so a dialog kind counts
 * as editable only while an editor is registered for it.
 */
#include "version2/SkinEditor/ORVOSEProperties.h"

#include <algorithm>

#include "platform/rtl/NumberText.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEColorHolder)
IMPLEMENT_CLASS(TORVOSEProperty)
IMPLEMENT_CLASS(TORVOSEComboProperty)
IMPLEMENT_CLASS(TORVOSETextureProperty)
IMPLEMENT_CLASS(TORVOSEPropertyEditors)

std::vector<UnicodeString> PropertyKindTexts(TORVOSEPropertyKind AKind)
{
    // The position of a text is the stored value, so the order must not change. The two alignment
    // lists differ on purpose of the values they serve: 1 is ByCenter for pkAlignment but ByRight
    // for pkTextAlign.
    switch (AKind) {
    case pkAlignment:
        return {u"ByLeft", u"ByCenter", u"ByRight", u"ByLeftRight"};
    case pkBoolean:
        return {u"False", u"True"};
    case pkTextAlign:
        return {u"ByLeft", u"ByRight", u"ByCenter"};
    case pkStyle:
        return {u"Horizontal", u"Horizontal (Inverse)", u"Vertical"};
    default:
        return {};
    }
}

Integer PropertyIntegerOf(const UnicodeString& AText) { return StrToIntDef(AText, 0); }

// --- Property ----------------------------------------------------------------------------

TORVOSEProperty::TORVOSEProperty(const UnicodeString& AName, TORVOSEPropertyKind AKind, Integer AValue,
                                 IORVOSESkinObject* AHost)
    : FName(AName), FKind(AKind), FValue(AValue), FHost(AHost)
{
}

TORVOSEProperty::TORVOSEProperty(const UnicodeString& AName, TORVOSEPropertyKind AKind, TObject* AObject,
                                 IORVOSESkinObject* AHost)
    : FName(AName), FKind(AKind), FObject(AObject), FHost(AHost)
{
}

// Does not call Apply; the result tells the caller whether that is needed.
bool TORVOSEProperty::SetValue(Integer AValue)
{
    if (AValue == FValue)
        return false;
    FValue = AValue;
    return true;
}

bool TORVOSEProperty::SetObject(TObject* AObject)
{
    if (AObject == FObject)
        return false;
    FObject = AObject;
    return true;
}

UnicodeString TORVOSEProperty::GetDisplayText()
{
    switch (FKind) {
    case pkInteger:
        return IntToStr(FValue);
    case pkColor:
        return u"(TColor)";
    case pkFont:
        return u"(TFont)";
    case pkTexture:
        return u"(TSkinImage)";
    case pkParent: {
        // A null object, or one that is not a component, shows as an empty text.
        auto* container = dynamic_cast<TComponent*>(FObject);
        return container ? container->Name() : UnicodeString();
    }
    // A value outside the kind's list gives an empty text, such as 3 for pkTextAlign, whose
    // indexes end at 2.
    default: {
        const std::vector<UnicodeString> texts = PropertyKindTexts(FKind);
        return FValue >= 0 && FValue < Integer(texts.size()) ? texts[size_t(FValue)] : UnicodeString();
    }
    }
}

bool TORVOSEProperty::HasDialogEditor()
{
    return (FKind == pkColor || FKind == pkFont || FKind == pkTexture) && PropertyEditors()->Find(FKind);
}

void TORVOSEProperty::Apply()
{
    if (!FHost)
        return;
    // The host must take the value before it is invalidated, so that the redraw shows the new
    // state. A property without a host stops above.
    FHost->ApplyProperty(this);
    FHost->Invalidate();
}

void TORVOSEComboProperty::AfterConstruction()
{
    TORVOSEProperty::AfterConstruction();
    // Items() is null until this has run, so entries can be added only once construction is
    // complete.
    FItems.reset(New<TORVOStringListW>());
}

UnicodeString TORVOSEComboProperty::GetDisplayText()
{
    return Value() >= 0 && Value() < FItems->Count() ? FItems->GetString(Value()) : UnicodeString();
}

// --- Texture property ------------------------------------------------------------------

Byte StretchModeOfDrawingMode(Byte ADrawingMode) { return ADrawingMode <= 1 ? 0 : Byte(ADrawingMode - 1); }

Byte DrawingModeOfStretchMode(Byte AStretchMode) { return Byte(std::min<Integer>(AStretchMode, 2) + 1); }

TORVOSETextureProperty::TORVOSETextureProperty(const UnicodeString& AName, TORVOTexture* ATexture, Byte AOptions,
                                               IORVOSESkinObject* AHost)
    : TORVOSEProperty(AName, pkTexture, ATexture, AHost), FTexture(ATexture), FOptions(AOptions)
{
    Margins = ATexture->Margins;
    StretchMode = ATexture->StretchMode;
    TileSpans = ATexture->TileSpans();
}

// Exactly one of FBitmap and FTexture is set, depending on the constructor, and Apply branches on
// that. The picture must not be null. Options 7 become 5 here, as the tile bit is cleared.
TORVOSETextureProperty::TORVOSETextureProperty(const UnicodeString& AName, TORVOSkinBmp32* ABitmap, Byte AOptions,
                                               IORVOSESkinObject* AHost)
    : TORVOSEProperty(AName, pkTexture, ABitmap, AHost), FBitmap(ABitmap), FOptions(Byte(AOptions & ~tpoTileParams))
{
    Margins = ABitmap->Margins;
    StretchMode = StretchModeOfDrawingMode(ABitmap->StretchMode);
}

void TORVOSETextureProperty::Apply()
{
    // The sizing is written first, so the host already sees the updated picture in ApplyProperty.
    // A bitmap without tpoViewParams gets mode 0 whatever StretchMode holds.
    if (FBitmap) {
        FBitmap->Margins = Margins;
        FBitmap->StretchMode = (FOptions & tpoViewParams) ? DrawingModeOfStretchMode(StretchMode) : 0;
    } else if (FTexture) {
        FTexture->TileLeft = TileSpans.TileLeft;
        FTexture->TileLeftWidth = TileSpans.TileLeftWidth;
        FTexture->TileRight = TileSpans.TileRight;
        FTexture->TileRightWidth = TileSpans.TileRightWidth;
        FTexture->Margins = Margins;
        FTexture->StretchMode = StretchMode;
    }
    TORVOSEProperty::Apply();
}

// --- Editor registry -------------------------------------------------------------------

void TORVOSEPropertyEditors::Register(TORVOSEPropertyKind AKind, TORVOSEPropertyEditorProc AEditor)
{
    // Dropping the old entry first keeps at most one editor per kind, which lets Find stop at its
    // first match.
    Unregister(AKind);
    FItems.push_back({AKind, std::move(AEditor)});
}

void TORVOSEPropertyEditors::Unregister(TORVOSEPropertyKind AKind)
{
    std::erase_if(FItems, [AKind](const TORVOSEPropertyEditorInfo& AInfo) { return AInfo.Kind == AKind; });
}

const TORVOSEPropertyEditorInfo* TORVOSEPropertyEditors::Find(TORVOSEPropertyKind AKind) const
{
    // The returned pointer points into FItems and is valid only until the next Register or
    // Unregister.
    for (const TORVOSEPropertyEditorInfo& info : FItems)
        if (info.Kind == AKind)
            return &info;
    return nullptr;
}

bool TORVOSEPropertyEditors::Edit(TORVOSEProperty* AProperty) const
{
    const TORVOSEPropertyEditorInfo* info = Find(AProperty->Kind());
    // The editor runs from inside its FItems entry, so it must not change the registry while it is
    // open.
    return info && info->Editor && info->Editor(AProperty);
}

} // namespace v2
