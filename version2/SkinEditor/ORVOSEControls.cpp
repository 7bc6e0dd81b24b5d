/*
 * Gives designable elements their common behaviour: shared properties, saving of placement and
 * pictures, hiding and selection. Alignment and Parent go out to a property sink and come back,
 * matched by name, through ApplyCommonProperty, while a colour makes the trip inside a holder
 * object the element keeps. Optional abilities such as alignment are asked for with Supports, so
 * an element without them passes through the same functions. TORVOSEControl uses these helpers for
 * its own saving and mouse handling.
 */
#include "version2/SkinEditor/ORVOSEControls.h"

#include "platform/rtl/StringUtils.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEControl, [](TClassBuilder<TORVOSEControl>& c) {
    c.Implements<IORVOSESkinObject>();
    c.Implements<IORVOSESaveable>();
    c.Implements<IORVOLayoutMinSize>();
})

Integer SavedAlignCode(Byte AAlignCode)
{
    // The stored numbering differs from the runtime's, so a code may not simply be cast. A code
    // not listed here is stored as 0.
    switch (AAlignCode) {
    case sacCentred:
        return 3;
    case sacRight:
        return 1;
    case sacStretched:
        return 2;
    default:
        return 0;
    }
}

void AddAlignmentProperty(IORVOSEPropertySink* ASink, IORVOSESkinObject* AElement)
{
    TComPtr<IORVOSkinAlignment> alignment;
    // An element without alignment support still gets the property, showing code 0.
    const Integer code = Supports(AElement->GetControl(), alignment) ? Integer(alignment->GetAlignCode()) : 0;
    ASink->AddProperty(New<TORVOSEProperty>(u"Alignment", pkAlignment, code, AElement));
}

void AddParentProperty(IORVOSEPropertySink* ASink, IORVOSESkinObject* AElement)
{
    ASink->AddProperty(New<TORVOSEProperty>(u"Parent", pkParent, AElement->GetControl()->Parent(), AElement));
}

// The result tells whether the name was recognised, not whether anything changed: "Alignment" on
// an element that has none returns true and does nothing.
bool ApplyCommonProperty(TControl* AElement, TORVOSEProperty* AProperty)
{
    if (SameText(AProperty->Name(), u"Alignment")) {
        TComPtr<IORVOSkinAlignment> alignment;
        if (Supports(AElement, alignment))
            alignment->SetAlignCode(Byte(AProperty->Value()));
        return true;
    }
    if (SameText(AProperty->Name(), u"Parent")) {
        // A value that is no windowed control, null included, leaves the element where it is.
        if (auto* container = dynamic_cast<TWinControl*>(AProperty->Object()))
            AElement->SetParent(container);
        return true;
    }
    return false;
}

void WriteCommonPlacement(TControl* AElement, IORVOSESaveHelper* AHelper)
{
    TORVOAlignInfo info;
    info.Bounds = AElement->BoundsRect();
    // Without a parent, ParentBounds keeps its initial value and no parent name is written below.
    if (AElement->Parent())
        info.ParentBounds = AElement->Parent()->BoundsRect();
    TComPtr<IORVOSkinAlignment> alignment;
    if (Supports(AElement, alignment))
        info.Align = SavedAlignCode(alignment->GetAlignCode());
    AHelper->WriteAlignInfo(AElement->Name(), info);
    TComPtr<IORVO2SkinAdapter> adapter;
    if (Supports(AElement, adapter) && adapter->GetLoadPass() == 2 && AElement->Parent())
        AHelper->WriteParent(AElement->Name(), AElement->Parent()->Name());
}

void SaveSkinBitmap(IORVOSESaveHelper* AHelper, const UnicodeString& AName, TDrelvoBitmap32* APicture)
{
    TORVOTexture texture;
    APicture->AssignToBitmap(&texture);
    // Margins and stretch mode are set on the texture separately from the pixels, the stretch mode
    // converted from the picture's drawing mode.
    texture.Margins = APicture->Margins;
    texture.StretchMode = StretchModeOfDrawingMode(APicture->StretchMode);
    AHelper->SaveTexture(AName, &texture, APicture->HasAlpha());
}

void AssignSkinBitmap(TDrelvoBitmap32* ATarget, const TDrelvoBitmap32* ASource)
{
    ATarget->Assign(ASource);
    ATarget->Margins = ASource->Margins;
    ATarget->StretchMode = ASource->StretchMode;
    // The direction in which frames are laid out is in place before the picture is divided into
    // frames.
    ATarget->FrameDirection = ASource->FrameDirection;
    ATarget->SetFrameCount(ASource->FrameCount());
}

void AddColorProperty(IORVOSEPropertySink* ASink, const UnicodeString& AName, TORVOSEColorHolder* AHolder,
                      TColor AColor, IORVOSESkinObject* AElement)
{
    // The property carries the holder, not the colour. The editor changes the holder and
    // PropertyColor reads it back, so the holder must live as long as the property.
    AHolder->Color = AColor;
    ASink->AddProperty(New<TORVOSEProperty>(AName, pkColor, AHolder, AElement));
}

TColor PropertyColor(TORVOSEProperty* AProperty)
{
    auto* holder = dynamic_cast<TORVOSEColorHolder*>(AProperty->Object());
    // A property without a colour holder reads as black.
    return holder ? holder->Color : TColor(0);
}

namespace {
// One setting for the whole program, off at the start.
bool Undocked = false;
} // namespace

bool PlaylistUndocked() { return Undocked; }
void SetPlaylistUndocked(bool AValue) { Undocked = AValue; }

void HideElement(TControl* AElement, TDrelvoBitmap32* APicture, bool AKeepOrigin)
{
    if (APicture)
        APicture->Clear();
    // With AKeepOrigin an element at 40, 25 ends up as 40, 25, 0, 0; otherwise it also moves to
    // the container's corner. Either way IsElementHidden then returns true.
    if (AKeepOrigin)
        AElement->SetBounds(AElement->Left(), AElement->Top(), 0, 0);
    else
        AElement->SetBounds(0, 0, 0, 0);
}

void HideElement(TControl* AElement, TORVOTexture* ATexture)
{
    ATexture->Clear();
    AElement->SetBounds(0, 0, 0, 0);
}

// One empty dimension is enough: 100 x 0 counts as hidden.
bool IsElementHidden(TControl* AElement) { return AElement->Width() <= 0 || AElement->Height() <= 0; }

void SelectElement(TControl* AElement)
{
    TComPtr<IORVOSESkinObject> object;
    // Does nothing without a designer or for a control that is no skin object.
    if (IORVOSEDesigner* designer = ORVOSEDesigner(); designer && Supports(AElement, object))
        designer->SetSelected(object.Get());
}

bool SliderAcceptsMouse(TShiftState AShift)
{
    return AShift.Contains(ssShift) || AShift.Contains(ssAlt) || AShift.Contains(ssCtrl);
}

TORVOSEControl::TORVOSEControl(TComponent* AOwner) : TCustomControl(AOwner) { SetDoubleBuffered(true); }

void TORVOSEControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // The inherited handling comes first, so the press is processed before the selection changes.
    TCustomControl::MouseDown(Button, Shift, X, Y);
    SelectElement(this);
}

} // namespace v2
