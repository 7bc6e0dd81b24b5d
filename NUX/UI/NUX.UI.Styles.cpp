// Styles and the content style.
#include "NUX/UI/NUX.UI.Styles.h"

IMPLEMENT_CLASS(TNUXStyle, [](TClassBuilder<TNUXStyle>& c) {
    c.Property(u"Collection", &TNUXStyle::Collection, &TNUXStyle::SetCollection);
    c.Property(u"Owner", &TNUXStyle::Owner).Public();
    c.Property(u"TargetDPI", &TNUXStyle::TargetDPI, &TNUXStyle::SetTargetDPI).Public();
    c.Implements<INUXResourceProvider, INUXResourceCollectionSetter, INUXResourceCollection,
                 INUXResourceChangeListener, INUXObjectRemoveNotify>();
})

TNUXStyle::TNUXStyle(TPersistent* AOwner)
    : FColors(this), FFonts(this), FIntegers(this), FMargins(this), FTextures(this), FOwner(AOwner)
{
}

// The resources are freed here, while all five maps are still members in good order, so a resource
// that calls back into the style as it goes finds live maps. The maps' own destructors then have
// nothing left to free.
TNUXStyle::~TNUXStyle()
{
    FIntegers.Clear();
    FTextures.Clear();
    FMargins.Clear();
    FColors.Clear();
    FFonts.Clear();
}

void TNUXStyle::AfterConstruction()
{
    inherited::AfterConstruction();
    // Every style listens to the default collection, even one that later gets its own.
    DefaultResourceCollection()->ListenerAdd(this);
    BeginUpdate();
    try {
        // Called from here and not from the constructor, where the virtual call would reach only
        // the empty base version. Both ways out close the bracket, so an override that throws does
        // not leave the style locked.
        InitializeResources();
    } catch (...) {
        CancelUpdate();
        throw;
    }
    CancelUpdate();
}

void TNUXStyle::BeforeDestruction()
{
    // This bracket has no matching end: changes raised during the teardown stay held back from the
    // owner.
    BeginUpdate();
    DefaultResourceCollectionListenerRemove(this);
    if (FCollection) {
        FCollection->ListenerRemove(this);
        TNUXObjectLinks::UnbindFreeNotify(this);
        FCollection = nullptr;
    }
    inherited::BeforeDestruction();
}

void TNUXStyle::Reset()
{
    detail::InUpdate(this, [this] { DoReset(); });
}

void TNUXStyle::EnumResources(const TNUXResourceEnumProc& AEnumProc)
{
    FColors.EnumResources(AEnumProc);
    FFonts.EnumResources(AEnumProc);
    FIntegers.EnumResources(AEnumProc);
    FMargins.EnumResources(AEnumProc);
    FTextures.EnumResources(AEnumProc);
}

TObject* TNUXStyle::GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender)
{
    TNUXResourceCollection* collection = FCollection ? FCollection : DefaultResourceCollectionIfExists();
    return collection ? collection->GetResource(ID, AResourceClass, ASender) : nullptr;
}

void TNUXStyle::ResourceChanged(TNUXResource* AResource)
{
    // The maps make the style the owner of its resources, so this branch is a report from below
    // and goes up to the owner through DoChanged. Any other resource, or null for an unspecified
    // change, comes from outside and is passed down to the maps; the reports the resources send
    // back then end in one notification.
    if (AResource && AResource->Owner() == this) {
        Changed({apcStruct});
        return;
    }
    detail::InUpdate(this, [&] { DoResourceChanged(AResource); });
}

void TNUXStyle::Removing(TObject* AObject)
{
    // Only the pointer is dropped, as the collection is itself being removed. The null call then
    // makes the resources look up their links again, now through the default collection.
    if (!FCollection || AObject != FCollection)
        return;
    FCollection = nullptr;
    ResourceChanged(nullptr);
}

void TNUXStyle::SetCollection(TNUXResourceCollection* Value)
{
    if (FCollection == Value)
        return;
    if (FCollection) {
        FCollection->ListenerRemove(this);
        TNUXObjectLinks::UnbindFreeNotify(this);
    }
    // The new pointer must be in place before ResourceChanged runs, because GetResource reads
    // FCollection when the resources resolve their links.
    FCollection = Value;
    if (FCollection) {
        FCollection->ListenerAdd(this);
        TNUXObjectLinks::BindFreeNotify(FCollection, this);
    }
    ResourceChanged(nullptr);
}

void TNUXStyle::SetTargetDPI(Integer Value)
{
    if (FTargetDPI == Value)
        return;
    detail::InUpdate(this, [&] {
        FTargetDPI = Value;
        DoSetTargetDPI(Value);
    });
}

void TNUXStyle::DoAssign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXStyle*>(Source);
    if (!source) {
        inherited::DoAssign(Source);
        return;
    }
    // The collection comes first, so the links copied below resolve against the same collection as
    // in the source.
    SetCollection(source->FCollection);
    FColors.Assign(source->FColors);
    FFonts.Assign(source->FFonts);
    FIntegers.Assign(source->FIntegers);
    FMargins.Assign(source->FMargins);
    FTextures.Assign(source->FTextures);
    // The source's DPI is not taken over: a style at 144 assigned from one at 96 stays at 144, and
    // this pass puts 144 on the copied resources.
    DoSetTargetDPI(FTargetDPI);
    Changed({apcStruct});
}

void TNUXStyle::DoChanged(TNUXPersistentChanges changes)
{
    // What the owner changes while it reacts is not reported back to it.
    BeginUpdate();
    try {
        TComPtr<INUXResourceChangeListener> listener;
        // An owner without the listener interface is skipped. The null argument means that the
        // owner does not learn which resource changed.
        if (FOwner && Supports(FOwner, listener))
            listener->ResourceChanged(nullptr);
    } catch (...) {
        CancelUpdate();
        throw;
    }
    CancelUpdate();
}

// Clearing frees the resources, so a pointer got earlier from GetColor or GetFont is dead after a
// reset. The maps keep their DPI, and the resources made again by InitializeResources start with
// it.
void TNUXStyle::DoReset()
{
    FColors.Clear();
    FFonts.Clear();
    FIntegers.Clear();
    FMargins.Clear();
    FTextures.Clear();
    InitializeResources();
    Changed({apcStruct});
}

void TNUXStyle::DoResourceChanged(TNUXResource* AResource)
{
    FColors.ResourceChanged(AResource);
    FFonts.ResourceChanged(AResource);
    FIntegers.ResourceChanged(AResource);
    FMargins.ResourceChanged(AResource);
    FTextures.ResourceChanged(AResource);
}

void TNUXStyle::DoSetTargetDPI(Integer AValue)
{
    FColors.SetTargetDPI(AValue);
    FFonts.SetTargetDPI(AValue);
    FIntegers.SetTargetDPI(AValue);
    FMargins.SetTargetDPI(AValue);
    FTextures.SetTargetDPI(AValue);
}

// --- Content style -------------------------------------------------------------------

IMPLEMENT_CLASS(TNUXStyleContent, [](TClassBuilder<TNUXStyleContent>& c) {
    // The position in this array is the property index and must agree with the accessors in the
    // header and with the identifiers in InitializeResources. Index 2, for example, is
    // ColorContent1 and takes its default from Common.Colors.Background1.
    static constexpr const char16_t* names[] = {u"ColorBorder1",  u"ColorBorder2", u"ColorContent1",
                                                u"ColorContent2", u"ColorText",    u"ColorTextDisabled"};
    for (Integer i = 0; i < 6; ++i)
        c.Property(names[i], &TNUXStyle::GetColor, &TNUXStyle::SetColor).Index(i).Stored(&TNUXStyle::IsColorStored);
})

void TNUXStyleContent::InitializeResources()
{
    static constexpr const char16_t* ids[] = {u"Common.Colors.Border1",     u"Common.Colors.Border2",
                                              u"Common.Colors.Background1", u"Common.Colors.Background2",
                                              u"Common.Colors.Text",        u"Common.Colors.TextDisabled"};
    inherited::InitializeResources();
    for (Integer i = 0; i < 6; ++i)
        GetColor(i)->InitailizeDefaults(ids[i], false);
}

void TNUXStyleContent::DrawBorder(TCanvas* ACanvas, const TRect& R, TNUXBorders ABorders)
{
    DrawTwoColorBorders(ACanvas->Handle(), R, ColorBorder1()->AsColor(), ColorBorder2()->AsColor(), ABorders);
}

void TNUXStyleContent::DrawContent(TCanvas* ACanvas, const TRect& R)
{
    const TColor color1 = ColorContent1()->AsColor();
    const TColor color2 = ColorContent2()->AsColor();
    // The first colour decides whether anything is drawn: with clNone there, a set second colour
    // has no effect. A missing or equal second colour gives a plain fill.
    if (color1 == clNone)
        return;
    if (color2 == clNone || color2 == color1)
        FillRectWithColor(ACanvas->Handle(), R, color1);
    else
        FillRectGradient(ACanvas->Handle(), R, color1, color2);
}
