#pragma once
// What the texture editor edits: a value adapter copies the edited value
// (a skin texture, a texture resource or glyph, a bare image set, a bitmap)
// into a private skin texture, says which settings the value has, and writes
// the texture back only when asked. Also the editor's static helper (frame
// order swap, scale factors not yet in a set, the image-set list) and the
// dialog that asks for the scale factor of a new per-DPI image.
#include <utility>
#include <vector>

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"

class TNUXCheckBox;
class TNUXComboBox;

DECLARE_ENUM(TORVOSETextureValueCapability, tvcMultiFrames, tvcSizingParams, tvcMask, tvcCover, tvcHitTest,
             tvcContentOffsets, tvcScalable)
using TORVOSETextureValueCapabilities = TSet<TORVOSETextureValueCapability>;

class TORVOSETextureEditorValueAdapter : public TNUXLockablePersistent, public virtual INUXResourceProvider {
    DECLARE_CLASS(TORVOSETextureEditorValueAdapter, TNUXLockablePersistent)
public:
    explicit TORVOSETextureEditorValueAdapter(TPersistent* AValue) : FValue(AValue) {}
    ~TORVOSETextureEditorValueAdapter() override;
    // Makes the private texture and loads the value into it.
    void AfterConstruction() override;

    // The edited value.
    void Apply() { ApplyTo(FValue); }
    // EInvalidOperation "<adapter class>.ApplyTo" for a target of another
    // class than the edited value's.
    void ApplyTo(TPersistent* ATarget);
    // The private texture unlinked from its resource, with images of its own.
    void PrepareToEdit();

    // The running skin's theme answers for ResourceClass.
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override;

    virtual TORVOSETextureValueCapabilities Capabilities() const { return {}; }
    TPYXTexture* Data() const { return FData; }
    // The edited value's class when it is a resource, else nil.
    TClass ResourceClass() const;
    TPersistent* Value() const { return FValue; }
    const TNotifyEvent& OnChanged() const { return FOnChanged; }
    void SetOnChanged(const TNotifyEvent& e) { FOnChanged = e; }

protected:
    virtual void LoadFrom(TPersistent* AValue) = 0;
    virtual void SaveTo(TPersistent* ATarget) = 0;
    void DoChanged(TNUXPersistentChanges changes) override;

private:
    void DataChanged(TObject*) { Changed({apcStruct}); }

    TPYXTexture* FData = nullptr;
    TPersistent* FValue;
    TNotifyEvent FOnChanged;
};

class TORVOSETextureEditorBitmapValueAdapter : public TORVOSETextureEditorValueAdapter {
    DECLARE_CLASS(TORVOSETextureEditorBitmapValueAdapter, TORVOSETextureEditorValueAdapter)
public:
    using TORVOSETextureEditorValueAdapter::TORVOSETextureEditorValueAdapter;

protected:
    void LoadFrom(TPersistent* AValue) override;
    void SaveTo(TPersistent* ATarget) override;
};

class TORVOSETextureEditorSkinImageSetValueAdapter : public TORVOSETextureEditorValueAdapter {
    DECLARE_CLASS(TORVOSETextureEditorSkinImageSetValueAdapter, TORVOSETextureEditorValueAdapter)
public:
    using TORVOSETextureEditorValueAdapter::TORVOSETextureEditorValueAdapter;
    TORVOSETextureValueCapabilities Capabilities() const override { return {tvcMultiFrames}; }

protected:
    void LoadFrom(TPersistent* AValue) override;
    void SaveTo(TPersistent* ATarget) override;
};

class TORVOSETextureEditorResourceTextureValueAdapter : public TORVOSETextureEditorValueAdapter {
    DECLARE_CLASS(TORVOSETextureEditorResourceTextureValueAdapter, TORVOSETextureEditorValueAdapter)
public:
    using TORVOSETextureEditorValueAdapter::TORVOSETextureEditorValueAdapter;
    TORVOSETextureValueCapabilities Capabilities() const override;

protected:
    // The link, and the images and Scalable when the target then has no master.
    virtual void CopyTexture(TNUXResourceTexture* ASource, TNUXResourceTexture* ATarget);
    virtual TPYXTextureCapabilities TextureCapabilities() const { return {}; }
    void LoadFrom(TPersistent* AValue) override;
    void SaveTo(TPersistent* ATarget) override;
};

// A skin texture brings the capabilities its place gives it.
class TORVOSETextureEditorTextureValueAdapter : public TORVOSETextureEditorResourceTextureValueAdapter {
    DECLARE_CLASS(TORVOSETextureEditorTextureValueAdapter, TORVOSETextureEditorResourceTextureValueAdapter)
public:
    using TORVOSETextureEditorResourceTextureValueAdapter::TORVOSETextureEditorResourceTextureValueAdapter;

protected:
    TPYXTextureCapabilities TextureCapabilities() const override { return FCapabilities; }
    void LoadFrom(TPersistent* AValue) override;

private:
    TPYXTextureCapabilities FCapabilities;
};

class TORVOSETextureEditorValueAdapters {
public:
    TORVOSETextureEditorValueAdapters() = delete;
    // A new adapter, owned by the caller; EInvalidArgument for a value of
    // another class.
    static TORVOSETextureEditorValueAdapter* Get(TPersistent* AValue);
};

// Scale factors with their "125% / 120 dpi" texts.
using TORVOSEScaleFactorList = std::vector<std::pair<UnicodeString, TPYXScalingFactor>>;

class TORVOSETextureEditorHelper {
public:
    TORVOSETextureEditorHelper() = delete;
    static bool CanSwapOrder(TNUXSkinImage* AImage) { return AImage->FrameCount() > 1; }
    // The frames laid out the other way, in the same order.
    static void SwapOrder(TNUXSkinImage* AImage);
    // 100 % to 500 % for which the set has no image of exactly that DPI.
    static TORVOSEScaleFactorList GetUndefinedScaleFactors(TNUXSkinImageSet* AImageSet);
    static bool HasUndefinedScaleFactors(TNUXSkinImageSet* AImageSet);
    // One item per image (the image as object); the first button (add) is
    // enabled while a factor is missing, the second (delete) with two or
    // more images.
    static void PopulateImageSet(TNUXComboBox* ATarget, TNUXSkinImageSet* AImageSet);
};

// The scale factor of a new per-DPI image, with "adjust automatically".
class TORVOSETextureScaleFactorSelector : public TNUXSelectQueryDialog {
    DECLARE_CLASS(TORVOSETextureScaleFactorSelector, TNUXSelectQueryDialog)
public:
    using TNUXSelectQueryDialog::TNUXSelectQueryDialog;

    static bool Execute(const UnicodeString& ACaption, TNUXSkinImageSet* AImageSet, TPYXScalingFactor& AScaleFactor,
                        bool& AAutoAdjust, TComponent* AOwner = nullptr);
    TNUXCheckBox* AutoAdjustBox() const { return FAutoAdjust; }

protected:
    void CreateEditors(Integer ACount) override;

private:
    TNUXCheckBox* FAutoAdjust = nullptr;
};
