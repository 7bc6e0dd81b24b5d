#pragma once
// The two steps of the version 3.50 skins: 350.0 to 350.1 (the context
// menu's texture cut into framed images, the playlist header drawn, mask
// hit tests made opaque) and 350.1 to 400.0 (control classes and their
// frames, colours made alpha colours, the playlist's resources regrouped,
// the music library window added).
#include "SkinEngine/Document/PYX.Skins.v400.h"

// Each frame of a vertical layout mirrored top to bottom on its own, else
// the whole picture.
void SkinImageFlipBitsVertically(TNUXSkinImage* image);

class TPYXSkinFormatOVK3v5Converter : public TPYXSkinConverter400 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v5Converter, TPYXSkinConverter400)
public:
    using TPYXSkinConverter400::TPYXSkinConverter400;
    static TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Create(350, 0); }
    static TPYXSkinVersion TargetVersion() { return TPYXSkinVersion::Create(350, 1); }

protected:
    void ConvertMenu(TNUXXMLNode* menu) override;
    void ConvertControl(TNUXXMLNode* control) override;
    // Links of layout items are left as they are in this step.
    void ConvertLayoutProperty(TNUXXMLNode* item, TNUXXMLNode* property) override;

private:
    void ConvertPlaylistHeader(TNUXXMLNode* control);
};

class TPYXSkinFormatOVK3v6Converter : public TPYXSkinConverter400 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v6Converter, TPYXSkinConverter400)
public:
    explicit TPYXSkinFormatOVK3v6Converter(TPYXSkin* skin);
    static TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Create(350, 1); }
    static TPYXSkinVersion TargetVersion() { return TPYXSkinVersion::Create(400, 0); }

protected:
    void ConvertBindingLink(TNUXXMLNode* link) override;
    void ConvertControl(TNUXXMLNode* control) override;
    void ConvertControlProperty(TNUXXMLNode* control, TNUXXMLNode* property) override;
    void ConvertLayoutProperty(TNUXXMLNode* item, TNUXXMLNode* property) override;
    // Then the music library: its package, form, providers and languages.
    void ConvertSchema() override;

private:
    void AddMusicLibrary();
    // Frame counts of the control's "Skin" image; 1 without one.
    Integer SkinFrameCount(TNUXXMLNode* properties);
    void ApplyCoverFrame(TNUXXMLNode* properties);

    void ConvertButton(TNUXXMLNode* control);
    void ConvertSwitch(TNUXXMLNode* control);
    void ConvertCoverFrameDisplay(TNUXXMLNode* control);
    void ConvertTextDisplay(TNUXXMLNode* control);
    void ConvertCoverArtDisplay(TNUXXMLNode* control);
    void ConvertSpectrumDisplay(TNUXXMLNode* control);
    void ConvertPlaylistBox(TNUXXMLNode* control);
    void ConvertPlaylistTabs(TNUXXMLNode* control);
    void ConvertPlaylist(TNUXXMLNode* control);
    void ConvertPlaylistSearch(TNUXXMLNode* control);
};
