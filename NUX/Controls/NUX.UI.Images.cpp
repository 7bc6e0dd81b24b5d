// The image control and its picture kinds.
#include "NUX/Controls/NUX.UI.Images.h"

#include <algorithm>
#include <memory>

#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"

IMPLEMENT_CLASS(TNUXImagePicture)
IMPLEMENT_CLASS(TNUXImagePictureGlyph, [](TClassBuilder<TNUXImagePictureGlyph>& c) {
    c.Property(u"Glyph", &TNUXImagePictureGlyph::Glyph, &TNUXImagePictureGlyph::SetGlyph);
    c.Implements<INUXResourceChangeListener>();
})
IMPLEMENT_CLASS(TNUXImagePictureImageList, [](TClassBuilder<TNUXImagePictureImageList>& c) {
    using P = TNUXImagePictureImageList;
    c.Property(u"Images", &P::Images, &P::SetImages);
    c.Property(u"ImageIndex", &P::ImageIndex, &P::SetImageIndex).Default(-1);
})
IMPLEMENT_CLASS(TNUXImage, [](TClassBuilder<TNUXImage>& c) {
    c.Property(u"AutoSize").Default(false);
    c.Property(u"FitMode", &TNUXImage::FitMode, &TNUXImage::SetFitMode).Default(afmProportionalStretch);
    c.Property(u"PictureClassName", &TNUXImage::PictureClassName, &TNUXImage::SetPictureClassName);
    c.Property(u"Picture", &TNUXImage::Picture, &TNUXImage::SetPicture);
    c.Property(u"OnClick");
    c.Property(u"OnDblClick");
    c.Property(u"OnMouseDown");
    c.Property(u"OnMouseMove");
    c.Property(u"OnMouseUp");
})

namespace {

struct TPictureKind {
    TClass Class;
    UnicodeString Description;
};

// Null before InitializeImages and after FinalizeImages. Registration and both lookups test the
// pointer, so outside that span they find no kinds.
std::vector<TPictureKind>* PictureKinds = nullptr;

void InitializeImages()
{
    PictureKinds = new std::vector<TPictureKind>();
    TNUXImage::Register(TNUXImagePictureGlyph::StaticClass());
    TNUXImage::Register(TNUXImagePictureImageList::StaticClass());
}

void FinalizeImages()
{
    delete PictureKinds;
    PictureKinds = nullptr;
}

} // namespace

const TUnit NUXUIImagesUnit{"NUX.UI.Images", InitializeImages, FinalizeImages};

// --- Pictures ------------------------------------------------------------------------------

TNUXImagePicture::TNUXImagePicture(TPersistent* AOwner) : FOwner(dynamic_cast<TNUXImage*>(AOwner)) {}

// Passes a picture's change on to the control, which resizes if needed and repaints. The owner is
// null for the probe that Register constructs, so such a picture changes without telling anyone.
void TNUXImagePicture::DoChanged(TNUXPersistentChanges)
{
    if (FOwner)
        FOwner->PictureChanged();
}

TNUXImagePictureGlyph::TNUXImagePictureGlyph(TPersistent* AOwner) : TNUXImagePicture(AOwner)
{
    FGlyph = New<TNUXGlyph>(this);
}

TNUXImagePictureGlyph::~TNUXImagePictureGlyph() { Free(FGlyph); }

void TNUXImagePictureGlyph::Draw(TCanvas* ACanvas, const TRect& R, bool AEnabled)
{
    FGlyph->Draw(ACanvas->Handle(), R, AEnabled, 255);
}

void TNUXImagePictureGlyph::DoAssign(TPersistent* Source)
{
    if (auto* source = dynamic_cast<TNUXImagePictureGlyph*>(Source))
        SetGlyph(source->Glyph());
    else
        TNUXImagePicture::DoAssign(Source);
}

TNUXImagePictureImageList::TNUXImagePictureImageList(TPersistent* AOwner) : TNUXImagePicture(AOwner)
{
    FChangeLink = New<TChangeLink>();
    FChangeLink->OnChange = TNotifyEvent(this, &TNUXImagePictureImageList::ImagesChanged);
}

TNUXImagePictureImageList::~TNUXImagePictureImageList()
{
    // Detaching first takes the change link out of the list's registrations. The other way round,
    // the list would still hold a freed link and could call it on its next change.
    SetImages(nullptr);
    Free(FChangeLink);
}

void TNUXImagePictureImageList::Draw(TCanvas* ACanvas, const TRect& R, bool AEnabled)
{
    ImageListDraw(ACanvas, R, FImages, AEnabled, FImageIndex);
}

TSize TNUXImagePictureImageList::GetSize()
{
    // A picture without an owner has no scale factor to read, so its size is asked for at 96 DPI,
    // the unscaled Windows value.
    return ImageListSize(FImages, FOwner ? ScaleFactorToDPI(FOwner->ScaleFactor()) : 96);
}

// Swaps the list in a fixed order: the link and the free notification leave the old list before
// the field changes, then both are set on the new one. Either side may be null, so the same path
// attaches, replaces and detaches. The list is only referenced and is not freed here.
void TNUXImagePictureImageList::SetImages(TCustomImageList* AValue)
{
    if (FImages == AValue)
        return;
    BeginUpdate();
    try {
        if (FImages) {
            FImages->UnRegisterChanges(FChangeLink);
            // The control registers for the list's destruction on the picture's behalf;
            // TNUXImage::Notification forwards the news to this class.
            if (FOwner)
                FImages->RemoveFreeNotification(FOwner);
        }
        FImages = AValue;
        if (FImages) {
            FImages->RegisterChanges(FChangeLink);
            if (FOwner)
                FImages->FreeNotification(FOwner);
        }
        Changed({apcStruct});
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Stores the value without checking it against the list. A negative index, such as the initial -1,
// makes IsEmpty true, and the control then skips drawing.
void TNUXImagePictureImageList::SetImageIndex(Integer AValue)
{
    if (FImageIndex != AValue) {
        FImageIndex = AValue;
        Changed({apcStruct});
    }
}

void TNUXImagePictureImageList::Notification(TComponent* AComponent, TOperation AOperation)
{
    // The list is going: it is not asked for anything any more.
    if (AOperation == opRemove && AComponent == FImages) {
        // Cleared before Changed, because the control may react by asking IsEmpty, which must
        // already see null.
        FImages = nullptr;
        Changed({apcStruct});
    }
}

void TNUXImagePictureImageList::DoAssign(TPersistent* Source)
{
    if (auto* source = dynamic_cast<TNUXImagePictureImageList*>(Source)) {
        SetImages(source->Images());
        SetImageIndex(source->ImageIndex());
    } else
        TNUXImagePicture::DoAssign(Source);
}

// --- Image control ----------------------------------------------------------------------

TNUXImage::TNUXImage(TComponent* AOwner) : TNUXGraphicControl(AOwner) {}

TNUXImage::~TNUXImage() { Free(FPicture); }

// Adds a kind to the class registry and to the list. A call without a list, a class already known,
// or one not derived from TNUXImagePicture is ignored silently. To read the description an
// instance is built with a null owner, so a kind's constructor and GetDescription must work
// without a control; the probe is freed on return.
void TNUXImage::Register(TClass AClass)
{
    if (!PictureKinds || GetDescriptionByClass(AClass) != u"" || !AClass->InheritsFrom(TNUXImagePicture::StaticClass()))
        return;
    // The description is the kind's own answer.
    std::unique_ptr<TObject, void (*)(TObject*)> probe(AClass->Construct(nullptr), [](TObject* o) { Free(o); });
    RegisterClass(AClass);
    PictureKinds->push_back({AClass, static_cast<TNUXImagePicture*>(probe.get())->GetDescription()});
}

void TNUXImage::Unregister(TClass AClass)
{
    UnRegisterClass(AClass);
    if (PictureKinds)
        std::erase_if(*PictureKinds, [AClass](const TPictureKind& k) { return k.Class == AClass; });
}

// Takes the first match in registration order, so of two kinds with the same description the later
// one cannot be found this way. Null means no match.
TClass TNUXImage::GetClassByDescription(const UnicodeString& ADescription)
{
    if (PictureKinds)
        for (const TPictureKind& k : *PictureKinds)
            if (k.Description == ADescription)
                return k.Class;
    return nullptr;
}

UnicodeString TNUXImage::GetDescriptionByClass(TClass AClass)
{
    if (PictureKinds)
        for (const TPictureKind& k : *PictureKinds)
            if (k.Class == AClass)
                return k.Description;
    return {};
}

// Choosing the class already in use keeps the current picture and its content. The type check
// comes before the old picture is freed, so a rejected class leaves the control as it was. Null
// removes the picture.
void TNUXImage::SetPictureClass(TClass AValue)
{
    if (AValue == PictureClass())
        return;
    if (AValue && !AValue->InheritsFrom(TNUXImagePicture::StaticClass()))
        throw EInvalidCast(SInvalidCast);
    FreeAndNil(FPicture);
    if (AValue) {
        FPicture = static_cast<TNUXImagePicture*>(AValue->Construct(this));
        // The control's SetTargetDPI reaches only the picture that exists at that moment, so a new
        // one has to be given the current DPI here.
        FPicture->SetTargetDPI(ScaleFactorToDPI(ScaleFactor()));
    }
    PictureChanged();
}

// AValue is a source to assign from and does not become the control's picture: the control builds
// its own object of the same class, so the argument stays with the caller. Null leaves the control
// without a picture.
void TNUXImage::SetPicture(TNUXImagePicture* AValue)
{
    if (AValue == FPicture)
        return;
    SetPictureClass(AValue ? AValue->ClassType() : nullptr);
    if (FPicture && AValue)
        FPicture->Assign(AValue);
}

void TNUXImage::SetFitMode(TNUXFitMode AValue)
{
    if (FFitMode != AValue) {
        FFitMode = AValue;
        PictureChanged();
    }
}

void TNUXImage::PictureChanged()
{
    if (AutoSize())
        AdjustSize();
    Invalidate();
}

// Without a picture, or with an empty one, the proposed width and height pass through unchanged,
// so clearing a picture does not shrink the control to nothing.
bool TNUXImage::CanAutoSize(Integer& NewWidth, Integer& NewHeight)
{
    if (AutoSize() && FPicture && !FPicture->IsEmpty()) {
        TSize size = FPicture->GetSize();
        NewWidth = size.cx;
        NewHeight = size.cy;
    }
    return true;
}

TRect TNUXImage::ImageRect()
{
    if (!FPicture)
        return {};
    TSize size = FPicture->GetSize();
    return RectCenterSize(ClientRect(), FitContentSize({Width(), Height()}, size.cx, size.cy, FFitMode));
}

void TNUXImage::Paint()
{
    if (ComponentState().Contains(csDesigning))
        FillRectCheckerboard(Canvas()->Handle(), ClientRect(), 8);
    if (FPicture && !FPicture->IsEmpty())
        FPicture->Draw(Canvas(), ImageRect(), Enabled());
}

void TNUXImage::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXGraphicControl::Notification(AComponent, Operation);
    if (FPicture)
        FPicture->Notification(AComponent, Operation);
}

void TNUXImage::SetTargetDPI(Integer AValue)
{
    TNUXGraphicControl::SetTargetDPI(AValue);
    if (FPicture)
        FPicture->SetTargetDPI(AValue);
}
