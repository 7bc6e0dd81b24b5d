#pragma once
// The skin package of player version 2.60 (the 76-byte header layout) and
// its converter, which rewrites the version 2 keys and bitmaps into the 300.0
// form before the 300.0 conversion runs.
#include "Common/Common.Formats.h"
#include "SkinEngine/Document/PYX.Skins.v300.Converters.h"
#include "SkinEngine/Document/PYX.Skins.v300.h"

class TPYXSkinFormatOVKPv3 : public TPYXSkinFormatOVK2 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv3, TPYXSkinFormatOVK2)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create(SkinPackageIDOVKP, SkinPackageOVKPCurrent); }
    TPYXSkinVersion SkinVersion() const override { return TPYXSkinVersion::Create(260, 0); }
};

class TPYXSkinFormatOVKPv3Converter : public TPYXSkinFormatOVKPv30Converter {
    DECLARE_CLASS(TPYXSkinFormatOVKPv3Converter, TPYXSkinFormatOVKPv30Converter)
public:
    using TPYXSkinFormatOVKPv30Converter::TPYXSkinFormatOVKPv30Converter;
    static TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Create(260, 0); }

protected:
    void PrepareConfig() override;
    // The bitmaps first and second stacked into target (stretched to the
    // first one's width and height, or the second's when the first is
    // missing); both or either are required. The sources go.
    bool CombineBitmaps(const UnicodeString& first, const UnicodeString& second, bool bothRequired,
                        const UnicodeString& target);
    // Two vertical frames, unless the section says its layout.
    void SetTwoVerticalFrames(const UnicodeString& section);

private:
    void ConvertMenuImages();
    void AddTextTemplates();
    void MoveVersion2Keys();
    void AddTrackInfoLabels();
    void ConvertBoundsToPlacement();
    void CombinePlaylistSwitches();
    void AddExpandButtons();
    void CombineTabButtons();
};

extern const TUnit PYXSkinsV260Unit;
