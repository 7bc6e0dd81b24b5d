/*
 * Gives the push button and the switch their design-time behaviour. GetProperties lists what can
 * be edited, and ApplyProperty takes a changed property back, matched by its name. Save writes
 * placement and picture under the control's name, while AssignParameters and MakeClone carry the
 * look over to another control. The pictures are handed out as live objects, so a changed "Skin"
 * needs no branch of its own, just a repaint.
 */
#include "version2/SkinEditor/ORVOSEElementsButtons.h"

#include "platform/rtl/Geometry.h"
#include "platform/rtl/StringUtils.h"

namespace v2 {

// Builds the registration lambda of one class: three shared interfaces, then optional extra
// statements. An extra is pasted in as it stands, so it brings its own semicolon.
#define DESIGNABLE_BUTTON(Class, ...)                     \
    [](TClassBuilder<Class>& c) {                         \
        c.Implements<IORVOSESkinObject>();                \
        c.Implements<IORVOSESaveable>();                  \
        c.Implements<IORVOSEHideable>();                  \
        __VA_ARGS__                                       \
    }
IMPLEMENT_CLASS(TORVOSEBtnEx, DESIGNABLE_BUTTON(TORVOSEBtnEx, c.Implements<IORVOSETreeItem>();))
IMPLEMENT_CLASS(TORVOSESwitch, DESIGNABLE_BUTTON(TORVOSESwitch))
#undef DESIGNABLE_BUTTON

namespace {

// The placement a designer's clone starts from.
void PlaceClone(TControl* AClone, TControl* ASource)
{
    // Same size, shifted so that the clone does not cover its source exactly: a source at (10, 20)
    // gives a clone at (14, 24).
    AClone->SetBoundsRect(RectOffset(ASource->BoundsRect(), 4, 4));
}

} // namespace

// --- Push button ---------------------------------------------------------------------------

void TORVOSEBtnEx::AssignParameters(TControl* ASource)
{
    // A source of another class, or nil, fails the cast and leaves this button as it was.
    auto* source = dynamic_cast<TORVOSEBtnEx*>(ASource);
    if (!source)
        return;
    SetAlignCode(source->GetAlignCode());
    Image()->Assign(source->Image());
    SetGroupCount(source->GroupCount());
    Invalidate();
}

void TORVOSEBtnEx::GetProperties(IORVOSEPropertySink* ASink)
{
    AddAlignmentProperty(ASink, this);
    ASink->AddProperty(New<TORVOSEProperty>(u"ElementCount", pkInteger, GroupCount(), this));
    ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", Image(), 0, this));
    if (!FrameButton)
        AddParentProperty(ASink, this);
}

void TORVOSEBtnEx::ApplyProperty(TORVOSEProperty* AProperty)
{
    // ApplyCommonProperty returns true for a property it has handled, and the name is then not
    // compared. The name must stay the one used in GetProperties, though SameText ignores case.
    if (!ApplyCommonProperty(this, AProperty) && SameText(AProperty->Name(), u"ElementCount"))
        SetGroupCount(AProperty->Value());
    Invalidate();
}

void TORVOSEBtnEx::Save(IORVOSESaveHelper* AHelper)
{
    WriteCommonPlacement(this, AHelper);
    SaveSkinBitmap(AHelper, Name(), Image());
    AHelper->WriteInteger(Name(), u"SkinFrames", Image()->FrameCount());
}

bool TORVOSEBtnEx::ShowInTree() { return !FrameButton || PlaylistUndocked(); }

TControl* TORVOSEBtnEx::MakeClone(const UnicodeString& AName, TWinControl* AParent)
{
    // The cast relies on GetCloneClass, which names this very class. The inherited MakeClone may
    // return nil, hence the test before anything is copied.
    auto* clone = static_cast<TORVOSEBtnEx*>(TORVOSEElement::MakeClone(AName, AParent));
    if (clone) {
        clone->Image()->Assign(Image());
        clone->SetGroupCount(GroupCount());
        PlaceClone(clone, this);
    }
    return clone;
}

// --- Switch --------------------------------------------------------------------------------

void TORVOSESwitch::AssignParameters(TControl* ASource)
{
    auto* source = dynamic_cast<TORVOSESwitch*>(ASource);
    if (!source)
        return;
    SetAlignCode(source->GetAlignCode());
    Image()->Assign(source->Image());
    Invalidate();
}

void TORVOSESwitch::GetProperties(IORVOSEPropertySink* ASink)
{
    AddParentProperty(ASink, this);
    AddAlignmentProperty(ASink, this);
    ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", Image(), 0, this));
}

void TORVOSESwitch::ApplyProperty(TORVOSEProperty* AProperty)
{
    ApplyCommonProperty(this, AProperty);
    Invalidate();
}

void TORVOSESwitch::Save(IORVOSESaveHelper* AHelper)
{
    WriteCommonPlacement(this, AHelper);
    SaveSkinBitmap(AHelper, Name(), Image());
}

TControl* TORVOSESwitch::MakeClone(const UnicodeString& AName, TWinControl* AParent)
{
    TControl* clone = TORVOSEElement::MakeClone(AName, AParent);
    if (clone) {
        static_cast<TORVOSESwitch*>(clone)->Image()->Assign(Image());
        PlaceClone(clone, this);
    }
    return clone;
}

} // namespace v2
