/*
 * Copies an edited value into a private TPYXTexture when the adapter is built and writes it back
 * when Apply or ApplyTo is called, so edits stay off the value until then. The factory picks an
 * adapter from the value's class; the base adapter owns the private texture and its change event,
 * and the derived adapters supply LoadFrom, SaveTo and the capabilities. A change in the private
 * texture passes through DataChanged and DoChanged to OnChanged. The helper and the scale-factor
 * dialog work on images and image sets directly and need no adapter.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.Adapters.h"

#include <vector>

#include "NUX/Base/NUX.Classes.ByteBuffer.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"

IMPLEMENT_CLASS(TORVOSETextureEditorValueAdapter, [](TClassBuilder<TORVOSETextureEditorValueAdapter>& c) {
    c.Implements<INUXResourceProvider>();
})
IMPLEMENT_CLASS(TORVOSETextureEditorBitmapValueAdapter)
IMPLEMENT_CLASS(TORVOSETextureEditorSkinImageSetValueAdapter)
IMPLEMENT_CLASS(TORVOSETextureEditorResourceTextureValueAdapter)
IMPLEMENT_CLASS(TORVOSETextureEditorTextureValueAdapter)
IMPLEMENT_CLASS(TORVOSETextureScaleFactorSelector)

// --- TORVOSETextureEditorValueAdapter ---------------------------------------------------

TORVOSETextureEditorValueAdapter::~TORVOSETextureEditorValueAdapter() { Free(FData); }

// Loading happens here and not in the constructor because LoadFrom is virtual: a call from the
// base constructor would not reach the derived adapter. The private texture must exist before
// LoadFrom, which writes into Data().
void TORVOSETextureEditorValueAdapter::AfterConstruction()
{
    TNUXLockablePersistent::AfterConstruction();
    FData = New<TPYXTexture>(this, TNotifyEvent(this, &TORVOSETextureEditorValueAdapter::DataChanged));
    LoadFrom(FValue);
}

void TORVOSETextureEditorValueAdapter::ApplyTo(TPersistent* ATarget)
{
    // The class must match exactly; a descendant or ancestor of the value's class is refused. The
    // static_casts in the SaveTo overrides rely on this test.
    if (!ATarget || !FValue || ATarget->ClassType() != FValue->ClassType())
        throw EInvalidOperation(ClassName() + u".ApplyTo");
    SaveTo(ATarget);
}

// Must run before the private texture's images are changed; otherwise a texture linked to a
// resource would still be using that resource's images. The editor does it for each edit made
// through EditImage.
void TORVOSETextureEditorValueAdapter::PrepareToEdit() { FData->MakeUnique(); }

// When the edited value is itself a resource, its own class replaces the class asked for, so a
// glyph value is looked up among glyphs although Data() is a TPYXTexture. For a bitmap or another
// non-resource value the requested class stands. Without an active theme the answer is null.
TObject* TORVOSETextureEditorValueAdapter::GetResource(const UnicodeString& ID, TClass AResourceClass,
                                                       TObject* ASender)
{
    TPYXSkinTheme* theme = ActiveSkinTheme();
    if (!theme)
        return nullptr;
    TClass resourceClass = ResourceClass();
    return theme->GetResource(ID, resourceClass ? resourceClass : AResourceClass, ASender);
}

TClass TORVOSETextureEditorValueAdapter::ResourceClass() const
{
    // A null value also gives null here, because dynamic_cast passes null through.
    return dynamic_cast<TNUXResource*>(FValue) ? FValue->ClassType() : nullptr;
}

void TORVOSETextureEditorValueAdapter::DoChanged(TNUXPersistentChanges)
{
    // Last step of the change path; the editor hooks its LoadControls here, so the controls follow
    // the private texture.
    FOnChanged(this);
}

// --- Bitmaps and bare image sets ----------------------------------------------------------

void TORVOSETextureEditorBitmapValueAdapter::LoadFrom(TPersistent* AValue) { Data()->Assign(AValue); }

// Writes the one image that Data() currently offers. With no image, or an empty one, the bitmap
// shrinks to 0 x 0, so clearing the texture also clears the bitmap instead of leaving the old
// picture.
void TORVOSETextureEditorBitmapValueAdapter::SaveTo(TPersistent* ATarget)
{
    auto* bitmap = static_cast<TBitmap*>(ATarget);
    if (TNUXSkinImageSetImage* image = Data()->Image(); image && !image->Empty())
        image->SaveToBitmap(bitmap);
    else
        bitmap->SetSize(0, 0);
}

void TORVOSETextureEditorSkinImageSetValueAdapter::LoadFrom(TPersistent* AValue) { Data()->Assign(AValue); }

void TORVOSETextureEditorSkinImageSetValueAdapter::SaveTo(TPersistent* ATarget)
{
    // The whole set is written, with its images for the different DPIs, not just the current one.
    ATarget->Assign(Data()->ImageSet());
}

// --- Texture resources, glyphs and skin textures -------------------------------------------

TORVOSETextureValueCapabilities TORVOSETextureEditorResourceTextureValueAdapter::Capabilities() const
{
    // These four settings are there for any texture resource or glyph. Mask, cover and hit test
    // come in only through TextureCapabilities(), which is empty here and is overridden for skin
    // textures.
    TORVOSETextureValueCapabilities result{tvcMultiFrames, tvcSizingParams, tvcContentOffsets, tvcScalable};
    const TPYXTextureCapabilities own = TextureCapabilities();
    if (own.Contains(ataMask))
        result.Include(tvcMask);
    if (own.Contains(ataCover))
        result.Include(tvcCover);
    if (own.Contains(ataHitTest))
        result.Include(tvcHitTest);
    if (own.Contains(ataContentOffsets))
        result.Include(tvcContentOffsets);
    return result;
}

void TORVOSETextureEditorResourceTextureValueAdapter::CopyTexture(TNUXResourceTexture* ASource,
                                                                  TNUXResourceTexture* ATarget)
{
    // Serves both directions, loading and saving. The ID goes first because Overriden() is read
    // after it: a target that follows a master keeps just the link, and its images and Scalable
    // are left alone.
    detail::InUpdate(ATarget, [&] {
        ATarget->SetID(ASource->ID());
        if (ATarget->Overriden()) {
            // A source without an image set must empty the target's, or the target's former images
            // would remain.
            if (TNUXSkinImageSet* images = ASource->ImageSet())
                ATarget->ImageSet()->Assign(images);
            else
                ATarget->ImageSet()->Clear();
            ATarget->SetScalable(ASource->Scalable());
        }
    });
}

void TORVOSETextureEditorResourceTextureValueAdapter::LoadFrom(TPersistent* AValue)
{
    CopyTexture(static_cast<TNUXResourceTexture*>(AValue), Data());
}

void TORVOSETextureEditorResourceTextureValueAdapter::SaveTo(TPersistent* ATarget)
{
    CopyTexture(Data(), static_cast<TNUXResourceTexture*>(ATarget));
}

void TORVOSETextureEditorTextureValueAdapter::LoadFrom(TPersistent* AValue)
{
    // Remembers the capabilities of the edited texture itself; TextureCapabilities() later returns
    // them to Capabilities().
    FCapabilities = static_cast<TPYXTexture*>(AValue)->Capabilities();
    TORVOSETextureEditorResourceTextureValueAdapter::LoadFrom(AValue);
}

// --- Factory ---------------------------------------------------------------------------

TORVOSETextureEditorValueAdapter* TORVOSETextureEditorValueAdapters::Get(TPersistent* AValue)
{
    // Bitmaps are matched with their descendants, while the other classes must match exactly, so a
    // class derived from TPYXTexture ends at the exception. A null value matches nothing and
    // throws as well.
    TClass cls = AValue ? AValue->ClassType() : nullptr;
    if (dynamic_cast<TBitmap*>(AValue))
        return New<TORVOSETextureEditorBitmapValueAdapter>(AValue);
    if (cls == TPYXTexture::StaticClass())
        return New<TORVOSETextureEditorTextureValueAdapter>(AValue);
    if (cls == TNUXResourceTexture::StaticClass() || cls == TNUXGlyph::StaticClass())
        return New<TORVOSETextureEditorResourceTextureValueAdapter>(AValue);
    if (cls == TNUXSkinImageSet::StaticClass())
        return New<TORVOSETextureEditorSkinImageSetValueAdapter>(AValue);
    throw EInvalidArgument(u"TORVOSETextureEditorValueAdapters");
}

// --- TORVOSETextureEditorHelper ------------------------------------------------------------

void TORVOSETextureEditorHelper::SwapOrder(TNUXSkinImage* AImage)
{
    // Rearranges the pixels and then switches the layout, so the frame numbers keep their meaning.
    // An empty image has no pixels to move and is left as it is.
    if (AImage->Empty())
        return;
    const Integer frames = AImage->FrameCount();
    const bool wasHorizontal = AImage->Layout() == ilHorizontal;
    const Integer fw = AImage->FrameWidth(), fh = AImage->FrameHeight();
    // The new size puts the frames along the other axis. Three 10 x 20 frames side by side, 30 x
    // 20, become 10 x 60; frame 2 then moves from (20, 0) to (0, 40).
    const Integer w = wasHorizontal ? fw : fw * frames;
    const Integer h = wasHorizontal ? fh * frames : fh;
    const Integer oldWidth = AImage->Width();
    const TRGBQuad* source = AImage->Bits();
    // A separate buffer is needed because source points at the image's own pixels, which
    // LoadFromBits replaces below.
    std::vector<TRGBQuad> bits(size_t(w) * size_t(h));
    for (Integer i = 0; i < frames; ++i) {
        const Integer sx = wasHorizontal ? i * fw : 0, sy = wasHorizontal ? 0 : i * fh;
        const Integer tx = wasHorizontal ? 0 : i * fw, ty = wasHorizontal ? i * fh : 0;
        // Copies a frame row by row: rows are oldWidth pixels apart in the source but w pixels
        // apart in the target.
        for (Integer y = 0; y < fh; ++y)
            std::copy_n(source + size_t(sy + y) * size_t(oldWidth) + size_t(sx), size_t(fw),
                        bits.data() + size_t(ty + y) * size_t(w) + size_t(tx));
    }
    // Noted before the pixels are replaced, so that a premultiplied image can be brought back to
    // that state after the load.
    const TNUXSkinImageBitsState state = AImage->BitsState();
    // Pixels, layout and frame count belong together; the update block keeps the steps between
    // them from being reported as finished changes.
    AImage->BeginUpdate();
    try {
        AImage->LoadFromBits(bits.data(), w, h);
        if (state == ibsPremultiplied)
            AImage->CheckBitsState(ibsPremultiplied);
        // The layout comes before the frame count, so that the count is applied to the new
        // arrangement.
        AImage->SetLayout(wasHorizontal ? ilVertical : ilHorizontal);
        AImage->SetFrameCount(frames);
    } catch (...) {
        AImage->EndUpdate();
        throw;
    }
    AImage->EndUpdate();
}

// Get can hand back an image of another DPI, hence the comparison: if the set answers a request
// for 120 dpi with its 96 dpi image, 125 % still counts as missing. With a null set the whole
// range is returned.
TORVOSEScaleFactorList TORVOSETextureEditorHelper::GetUndefinedScaleFactors(TNUXSkinImageSet* AImageSet)
{
    TORVOSEScaleFactorList result;
    for (Integer f = sf100; f <= sf500; ++f) {
        const auto factor = TPYXScalingFactor(f);
        const Integer dpi = ScalingFactorToDPI(factor);
        TNUXSkinImageSetImage* image = AImageSet ? AImageSet->Get(dpi) : nullptr;
        if (!image || image->DPI() != dpi)
            result.emplace_back(ScalingFactorToText(factor), factor);
    }
    return result;
}

bool TORVOSETextureEditorHelper::HasUndefinedScaleFactors(TNUXSkinImageSet* AImageSet)
{
    return !GetUndefinedScaleFactors(AImageSet).empty();
}

void TORVOSETextureEditorHelper::PopulateImageSet(TNUXComboBox* ATarget, TNUXSkinImageSet* AImageSet)
{
    TNUXComboBoxStrings* items = ATarget->Items();
    items->BeginUpdate();
    try {
        items->Clear();
        // A null set leaves the list empty. The image stored with each item lets the editor find
        // the current image by object and not by text.
        for (Integer i = 0; AImageSet && i < AImageSet->Count(); ++i)
            items->AddObject(AImageSet->Items(i)->ToString(), AImageSet->Items(i));
    } catch (...) {
        items->EndUpdate();
        throw;
    }
    items->EndUpdate();
    TNUXEditButtons* buttons = ATarget->Buttons();
    // Buttons are found by position, add first and delete second, and a combo box with fewer
    // buttons is accepted. Delete stays off for the last image, so the list cannot be emptied with
    // it.
    if (buttons->Count() > 0)
        buttons->GetItem(0)->SetEnabled(HasUndefinedScaleFactors(AImageSet));
    if (buttons->Count() > 1)
        buttons->GetItem(1)->SetEnabled(AImageSet && AImageSet->Count() > 1);
}

// --- TORVOSETextureScaleFactorSelector -------------------------------------------------------

void TORVOSETextureScaleFactorSelector::CreateEditors(Integer ACount)
{
    TNUXSelectQueryDialog::CreateEditors(ACount);
    DisableAlign();
    FAutoAdjust = New<TNUXCheckBox>(this);
    FAutoAdjust->SetParent(this);
    FAutoAdjust->SetAlignWithMargins(true);
    FAutoAdjust->SetAlign(alTop);
    // Top-aligned controls stack in order of their Top, so a very large value, 60002 for one
    // editor, places the check box below the editors.
    FAutoAdjust->SetTop(60000 + 2 * ACount);
    FAutoAdjust->SetCaption(ReadLocalizedString(u"ORVOSETextureEditorForm", u"C1", u"Adjust automatically"));
    EnableAlign();
}

bool TORVOSETextureScaleFactorSelector::Execute(const UnicodeString& ACaption, TNUXSkinImageSet* AImageSet,
                                                TPYXScalingFactor& AScaleFactor, bool& AAutoAdjust,
                                                TComponent* AOwner)
{
    // The list is taken once and kept, because the chosen combo index is used below as an index
    // into it.
    const TORVOSEScaleFactorList factors = TORVOSETextureEditorHelper::GetUndefinedScaleFactors(AImageSet);
    TPYXObjectPtr<TORVOSETextureScaleFactorSelector> dialog(New<TORVOSETextureScaleFactorSelector>(AOwner));
    dialog->SetCaption(ACaption);
    dialog->InitializeControls(1);
    dialog->SetPrompt(0, ReadLocalizedMessage(39));
    TNUXComboBox* combo = dialog->GetComboBox();
    for (const auto& [text, factor] : factors)
        combo->Items()->Add(text);
    combo->SetItemIndex(0);
    // With no factor missing the combo box is empty and disabled; OK then yields no valid index
    // and the method returns false.
    combo->SetEnabled(!factors.empty());
    if (dialog->ShowModal() != mrOk)
        return false;
    const Integer index = combo->ItemIndex();
    if (index < 0 || index >= Integer(factors.size()))
        return false;
    // The output parameters are written only on success, so a cancelled dialog leaves the caller's
    // values unchanged.
    AScaleFactor = factors[size_t(index)].second;
    AAutoAdjust = dialog->AutoAdjustBox()->Checked();
    return true;
}
