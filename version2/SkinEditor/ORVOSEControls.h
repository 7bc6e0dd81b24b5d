#pragma once
// What every designable element shares: the Alignment and Parent properties,
// the common placement and the 32-bit pictures it writes when the skin is
// saved, hiding, selection by a press, and TORVOSEControl, the base of the
// elements that have no runtime counterpart.
#include "version2/SkinEditor/ORVOLayout.h"
#include "version2/SkinEditor/ORVOSEProperties.h"
#include "version2/SkinEditor/ORVOSEDesignHelper.h"
#include "version2/SkinEditor/ORVOSESaveHelper.h"

namespace v2 {

// A runtime align code (the order of the Alignment property's list) as
// "Align" stores it: ByLeft 0, ByRight 1, ByLeftRight 2, ByCenter 3.
Integer SavedAlignCode(Byte AAlignCode);

// The element's "Alignment" (kind 1) and "Parent" (kind 8) properties.
void AddAlignmentProperty(IORVOSEPropertySink* ASink, IORVOSESkinObject* AElement);
void AddParentProperty(IORVOSEPropertySink* ASink, IORVOSESkinObject* AElement);
// "Alignment" and "Parent" taken into the element; false for other names.
bool ApplyCommonProperty(TControl* AElement, TORVOSEProperty* AProperty);

// Bounds, ParentBounds and Align; [Parents] only for elements of pass 2.
void WriteCommonPlacement(TControl* AElement, IORVOSESaveHelper* AHelper);
// Through a texture of the picture's pixels, margins and stretch mode; the
// alpha channel is kept only when it carries information.
void SaveSkinBitmap(IORVOSESaveHelper* AHelper, const UnicodeString& AName, TDrelvoBitmap32* APicture);

// A colour property edited in AHolder, which the element keeps; the holder
// starts from AColor.
void AddColorProperty(IORVOSEPropertySink* ASink, const UnicodeString& AName, TORVOSEColorHolder* AHolder,
                      TColor AColor, IORVOSESkinObject* AElement);
// The edited colour of a colour property.
TColor PropertyColor(TORVOSEProperty* AProperty);

// The editor's Undock Playlist view option: the playlist frame's own
// buttons show in the tree only while it is on.
bool PlaylistUndocked();
void SetPlaylistUndocked(bool AValue);

// Pixels with their sizing: margins, drawing mode and frames.
void AssignSkinBitmap(TDrelvoBitmap32* ATarget, const TDrelvoBitmap32* ASource);

// Empties the picture and the bounds; AKeepOrigin keeps left and top.
void HideElement(TControl* AElement, TDrelvoBitmap32* APicture, bool AKeepOrigin);
// Empties the texture and the bounds.
void HideElement(TControl* AElement, TORVOTexture* ATexture);
bool IsElementHidden(TControl* AElement);

// The element becomes the designer's selection.
void SelectElement(TControl* AElement);
// A slider's thumb follows the mouse only with Shift, Alt or Ctrl held; a
// plain drag moves the element.
bool SliderAcceptsMouse(TShiftState AShift);

// A runtime element as the designer shows it: selected by a press after the
// runtime's own handling, its selection frame drawn over its painting.
template <class TBase>
class TORVOSEElement : public TBase,
                       public virtual IORVOSESkinObject,
                       public virtual IORVOSESaveable,
                       public virtual IORVOSEHideable {
public:
    using TBase::TBase;

    TControl* GetControl() override { return this; }
    void Invalidate() override { TBase::Invalidate(); }
    bool IsHidden() override { return IsElementHidden(this); }

protected:
    void Paint() override
    {
        TBase::Paint();
        TORVOSEDesignHelper::DrawSelection(this->Canvas(), this->ClientRect(), this);
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override
    {
        TBase::MouseDown(Button, Shift, X, Y);
        SelectElement(this);
    }
};

class TORVOSEControl : public TCustomControl,
                       public virtual IORVOSESkinObject,
                       public virtual IORVOSESaveable,
                       public virtual IORVOLayoutMinSize {
    DECLARE_CLASS(TORVOSEControl, TCustomControl)
public:
    explicit TORVOSEControl(TComponent* AOwner);

    void GetMinSize(Integer& AWidth, Integer& AHeight) override { AWidth = AHeight = 0; }
    void AssignParameters(TControl*) override {}
    void GetProperties(IORVOSEPropertySink*) override {}
    void ApplyProperty(TORVOSEProperty*) override {}
    void Save(IORVOSESaveHelper* AHelper) override { WriteCommonPlacement(this, AHelper); }

    TControl* GetControl() override { return this; }
    void Invalidate() override { TCustomControl::Invalidate(); }

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

} // namespace v2
