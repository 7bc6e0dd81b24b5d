#pragma once
// The designable elements that show text or digits: text labels with the
// playlist's drop-down box and quick-search edit, the running line and the
// bitmap-digit labels, showing the designer's demo track.
#include <memory>

#include "version2/SkinEditor/ORVO2SkinDisplays.h"
#include "version2/SkinEditor/ORVO2SkinStatusController.h"
#include "version2/SkinEditor/ORVOSEControls.h"

namespace v2 {

// What the running line shows on the desktop.
inline constexpr std::u16string_view DemoRunningText = u"*** Artist - Title, 44.1 Khz, 256 kbps, Stereo";

class TORVOSETextLabel : public TORVOSEElement<TORVOTextLabel>, public virtual IORVOSEResizable {
    DECLARE_CLASS(TORVOSETextLabel, TORVOTextLabel)
public:
    explicit TORVOSETextLabel(TComponent* AOwner);

    void AssignParameters(TControl* ASource) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    // The picture stays; left and top too.
    void Hide() override { HideElement(this, nullptr, true); }
    bool IsResizable() override { return Image()->Empty(); }
    // A label without a source keeps the caption it was given.
    void StatusChanged(Byte AFlags) override;
};

// The playlist's drop-down box.
class TORVOSECombo : public TORVOSETextLabel {
    DECLARE_CLASS(TORVOSECombo, TORVOSETextLabel)
public:
    explicit TORVOSECombo(TComponent* AOwner);

    TFont* PopupFont() const { return FPopupFont.get(); }
    TColor PopupColor = clBtnFace;

    void AssignParameters(TControl* ASource) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    // A skin without "FontBk" gives black.
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;

private:
    std::unique_ptr<TFont> FPopupFont;
    TORVOSEColorHolder FPopupColorHolder;
};

// The playlist's quick-search edit; its background is the control colour.
class TORVOSEQuickSearch : public TORVOSETextLabel {
    DECLARE_CLASS(TORVOSEQuickSearch, TORVOSETextLabel)
public:
    using TORVOSETextLabel::TORVOSETextLabel;

    void AssignParameters(TControl* ASource) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;

protected:
    void Paint() override;

private:
    TORVOSEColorHolder FColorHolder;
};

class TORVOSERunStr : public TORVOSEElement<TORVORunStr> {
    DECLARE_CLASS(TORVOSERunStr, TORVORunStr)
public:
    using TORVOSEElement::TORVOSEElement;

    void AssignParameters(TControl* ASource) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override { ApplyCommonProperty(this, AProperty); }
    void Save(IORVOSESaveHelper* AHelper) override;
    void Hide() override { HideElement(this, Texture()); }

protected:
    void Resize() override;
};

class TORVOSENumLabel : public TORVOSEElement<TORVONumLabel> {
    DECLARE_CLASS(TORVOSENumLabel, TORVONumLabel)
public:
    explicit TORVOSENumLabel(TComponent* AOwner);

    void AssignParameters(TControl* ASource) override;
    // Reverse and Static only for the track timer.
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    // Reverse and Static are written whatever the source.
    void Save(IORVOSESaveHelper* AHelper) override;
    void Hide() override { HideElement(this, Image(), false); }
};

} // namespace v2
