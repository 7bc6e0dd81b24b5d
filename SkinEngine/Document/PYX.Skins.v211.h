#pragma once
// The skin package of player version 2.11 (the 76-byte header layout with
// entry names in fixed 32-byte fields) and its converter, which spreads the
// old table sections of "Main.ini" over one section per object, writes the
// missing layout files and draws a default quick file information window
// before the 2.60 conversion runs.
#include "Common/Common.Formats.h"
#include "SkinEngine/Document/PYX.Skins.v260.h"

class TPYXSkinFormatOVKPv2 : public TPYXSkinFormatOVK2 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv2, TPYXSkinFormatOVK2)
public:
    static constexpr Integer NameFieldSize = 32;

    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create(SkinPackageIDOVKP, SkinPackageOVKPFixedNames); }
    TPYXSkinVersion SkinVersion() const override { return TPYXSkinVersion::Create(211, 0); }
    // 32 bytes, up to the first zero.
    AnsiString ReadFileName(TStream* stream) const override;
};

class TPYXSkinFormatOVKPv2Converter : public TPYXSkinFormatOVKPv3Converter {
    DECLARE_CLASS(TPYXSkinFormatOVKPv2Converter, TPYXSkinFormatOVKPv3Converter)
public:
    using TPYXSkinFormatOVKPv3Converter::TPYXSkinFormatOVKPv3Converter;
    static TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Create(211, 0); }

protected:
    void PrepareConfig() override;

private:
    // "old" is the skin's INI file as it came; the converter's is rebuilt.
    void SpreadTables(TNUXIniFile* old);
    void SpreadRects(TNUXIniFile* old);
    void SpreadObjects(TNUXIniFile* old);
    void SpreadOtherKeys(TNUXIniFile* old);
    void KeepRemainingTables(TNUXIniFile* old);
    // "StretchMode" of the section from the old stretch keys that exist.
    void AddStretchMode(TNUXIniFile* old, const UnicodeString& section,
                        std::initializer_list<const char16_t*> suffixes);
    void AddLayoutFiles();
    void AddDefaultQuickInfo();
};

extern const TUnit PYXSkinsV211Unit;
