#pragma once
// Skin-wide settings: the manifest (identity, coloration permission,
// supported scale factors and the rule that picks a scale for a screen DPI)
// and the blur settings of the skin's main document, and the skin's custom
// settings, custom providers and language files, and the skin's localized
// texts.
#include <utility>
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "SkinEngine/Document/PYX.Schema.h"

DECLARE_ENUM(TPYXScalingFactor, sfAuto, sf100, sf125, sf150, sf175, sf200, sf225, sf250, sf300, sf350, sf400, sf450,
             sf500)
// Bit n for ordinal n; sfAuto is never a member.
using TPYXScaleFactors = TSet<TPYXScalingFactor>;

// 96 * percent / 100; 0 for sfAuto.
Integer ScalingFactorToDPI(TPYXScalingFactor AFactor);
// "125% / 120 dpi".
UnicodeString ScalingFactorToText(TPYXScalingFactor AFactor);

class TPYXSkinManifest : public TPersistent {
    DECLARE_CLASS(TPYXSkinManifest, TPersistent)
public:
    TPYXSkinManifest() { Reset(); }

    void Reset();
    bool IsDpiAware() const { return !FSupportedScaleFactors.Empty(); }
    // The attributes of the document's root element.
    void Load(TNUXXMLNode* ANode);
    // Without scale factors the three scaling attributes are removed.
    void Save(TNUXXMLNode* ANode) const;
    // The DPI the skin draws at and the zoom from its images to the screen.
    void CalculateScaling(Integer ADPI, Integer& ATargetDPI, Integer& AZoomMul, Integer& AZoomDiv) const;

    const UnicodeString& ID() const { return FID; }
    void SetID(const UnicodeString& AValue) { FID = AValue; }
    bool AllowColoration() const { return FAllowColoration; }
    void SetAllowColoration(bool AValue) { FAllowColoration = AValue; }
    TPYXScaleFactors SupportedScaleFactors() const { return FSupportedScaleFactors; }
    void SetSupportedScaleFactors(TPYXScaleFactors AValue) { FSupportedScaleFactors = AValue.Exclude(sfAuto); }
    bool AutoAdjustForInBetweenScaleFactors() const { return FAutoAdjustForInBetweenScaleFactors; }
    void SetAutoAdjustForInBetweenScaleFactors(bool AValue) { FAutoAdjustForInBetweenScaleFactors = AValue; }
    bool AutoAdjustForUnsupportedScaleFactors() const { return FAutoAdjustForUnsupportedScaleFactors; }
    void SetAutoAdjustForUnsupportedScaleFactors(bool AValue) { FAutoAdjustForUnsupportedScaleFactors = AValue; }

private:
    UnicodeString FID;
    bool FAllowColoration = true;
    TPYXScaleFactors FSupportedScaleFactors;
    bool FAutoAdjustForInBetweenScaleFactors = true;
    bool FAutoAdjustForUnsupportedScaleFactors = true;
};

// Reset to the defaults whenever the schema starts loading them.
class TPYXBlurSettings : public TNUXUnknownPersistent, public virtual IPYXSchemaNotify {
    DECLARE_CLASS(TPYXBlurSettings, TNUXUnknownPersistent)
public:
    TPYXBlurSettings() = default;
    // Without calling OnChanged.
    void Reset();
    void SchemaNotify(Integer AStage) override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    Byte MaskSensitivity() const { return FMaskSensitivity; }
    void SetMaskSensitivity(Byte AValue);

    TNotifyEvent OnChanged;

private:
    void Changed();

    bool FEnabled = false;
    Byte FMaskSensitivity = 128;
};

// Name and value pairs the skin defines, in order; names match ignoring
// ASCII case. Names stay UTF-16, so a key in any script comes back as it
// was written.
class TPYXCustomSettings : public TObject {
    DECLARE_CLASS(TPYXCustomSettings, TObject)
public:
    using TPair = std::pair<UnicodeString, UnicodeString>;

    Integer Count() const { return Integer(FItems.size()); }
    const TPair& Items(Integer AIndex) const { return FItems.at(size_t(AIndex)); }
    void Clear() { FItems.clear(); }
    bool GetValue(std::u16string_view AName, UnicodeString& AValue) const;
    // Replaces the value of the name, else appends the pair.
    void SetValue(const UnicodeString& AName, const UnicodeString& AValue);

    // The keys of the section "custom", in the file's order.
    void ConfigLoad(TNUXIniFile* AIni);
    // Replaces the section "custom" by the pairs in list order.
    void ConfigSave(TNUXIniFile* AIni) const;

private:
    std::vector<TPair> FItems;
};

// The skin's own language files by file name ("*.lng"), ignoring case.
class TPYXCustomLocalizations : public TObject {
    DECLARE_CLASS(TPYXCustomLocalizations, TObject)
public:
    TPYXCustomLocalizations() = default;
    ~TPYXCustomLocalizations() override { FreeFiles(); }

    // An empty file under the name with the extension ".lng", replacing one
    // of that name.
    TNUXIniFile* Add(const UnicodeString& AName);
    TNUXIniFile* Add(const UnicodeString& AName, TStream* AStream);
    // Also sets DefaultLanguage to "English.lng".
    void Clear();
    Integer Count() const { return Integer(FFiles.size()); }
    // The files with their names, in the order added.
    const std::vector<std::pair<UnicodeString, TNUXIniFile*>>& Files() const { return FFiles; }
    TNUXIniFile* Find(std::u16string_view AName) const;
    bool GetDefault(TNUXIniFile*& AFile) const;
    // The file of the program's current language, else the default one.
    bool GetActual(TNUXIniFile*& AFile) const;

    const UnicodeString& DefaultLanguage() const { return FDefaultLanguage; }
    void SetDefaultLanguage(const UnicodeString& AValue) { FDefaultLanguage = AValue; }

private:
    void FreeFiles();

    std::vector<std::pair<UnicodeString, TNUXIniFile*>> FFiles;
    UnicodeString FDefaultLanguage;
};

// The binding providers the skin makes.
class TPYXCustomProviders : public TNUXComponentList {
    DECLARE_CLASS(TPYXCustomProviders, TNUXComponentList)
public:
    TPYXCustomProviders() = default;
    // Every provider that is configurable, in list order.
    void ConfigLoad(TNUXIniFile* AIni);
    void ConfigSave(TNUXIniFile* AIni);
};

// "@Lng:" references against the current language (section "SkinCustoms"
// by default), then every backslash-n as a line break.
UnicodeString ExpandSkinCustomText(const UnicodeString& AText);
// Section "Actions" of the current language.
UnicodeString ReadActionText(std::u16string_view AKey);
UnicodeString ReadActionTextEx(std::u16string_view AName, std::u16string_view ASuffix);
// The player's message N. An editor's language file holds the editor's own
// text in "MSG" where the editor and the player read one number with two
// meanings, and the player's in "PlayerMSG"; the player's file has "MSG" only.
UnicodeString ReadPlayerMessage(Integer AIndex);
// " [" + the state's part of the player's message 17 + "]".
UnicodeString FormatStateSuffix(bool AState);
