/*
 * Keeps a skin's settings and turns them into values the program can use. The manifest reads its
 * attributes from an XML node, writes them back, and derives from them the drawing DPI and zoom
 * for a screen DPI; an empty set of scale factors switches it to plain stretching from 96 dpi.
 * Blur settings report changes through an event, while custom settings and providers go through an
 * INI file that the caller passes in. Language files are owned by their list and looked up by name
 * with a fallback to the default language. The free functions at the end build texts from the
 * current localization.
 */
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"

#include <numeric>

#include "NUX/Base/NUX.Parsers.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"

// The defaults declared here repeat those that Reset assigns, so change both together.
IMPLEMENT_CLASS(TPYXSkinManifest, [](TClassBuilder<TPYXSkinManifest>& c) {
    c.Property(u"AllowColoration", &TPYXSkinManifest::AllowColoration, &TPYXSkinManifest::SetAllowColoration)
        .Default(true);
    c.Property(u"AutoAdjustForInBetweenScaleFactors", &TPYXSkinManifest::AutoAdjustForInBetweenScaleFactors,
               &TPYXSkinManifest::SetAutoAdjustForInBetweenScaleFactors)
        .Default(true);
    c.Property(u"AutoAdjustForUnsupportedScaleFactors", &TPYXSkinManifest::AutoAdjustForUnsupportedScaleFactors,
               &TPYXSkinManifest::SetAutoAdjustForUnsupportedScaleFactors)
        .Default(true);
    c.Property(u"SupportedScaleFactors", &TPYXSkinManifest::SupportedScaleFactors,
               &TPYXSkinManifest::SetSupportedScaleFactors)
        .Default(TPYXScaleFactors{});
    c.Property(u"ID", &TPYXSkinManifest::ID, &TPYXSkinManifest::SetID).Public();
})
IMPLEMENT_CLASS(TPYXCustomSettings)
IMPLEMENT_CLASS(TPYXCustomLocalizations)
IMPLEMENT_CLASS(TPYXCustomProviders)
IMPLEMENT_CLASS(TPYXBlurSettings, [](TClassBuilder<TPYXBlurSettings>& c) {
    c.Property(u"Enabled", &TPYXBlurSettings::Enabled, &TPYXBlurSettings::SetEnabled).Default(false);
    c.Property(u"MaskSensitivity", &TPYXBlurSettings::MaskSensitivity, &TPYXBlurSettings::SetMaskSensitivity)
        .Default(128);
    c.Property(u"OnChanged", &TPYXBlurSettings::OnChanged);
    c.Implements<IPYXSchemaNotify>();
})

namespace {
// Indexed by the ordinal of TPYXScalingFactor, so the order and number of entries must match the
// enumeration. Entry 0 belongs to sfAuto.
constexpr Integer FactorPercents[] = {0, 100, 125, 150, 175, 200, 225, 250, 300, 350, 400, 450, 500};

constexpr std::string_view SScaleFactors = "ScaleFactors";
constexpr std::string_view SInBetween = "AutoAdjustForInBetweenScaleFactors";
constexpr std::string_view SUnsupported = "AutoAdjustForUnsupportedScaleFactors";

// Brings a fraction to lowest terms, for example 120/96 with divisor 24 to 5/4. The test for a
// divisor above 1 also avoids dividing by zero when both values are 0.
void Reduce(Integer& AMul, Integer& ADiv)
{
    const Integer divisor = std::gcd(AMul, ADiv);
    if (divisor > 1) {
        AMul /= divisor;
        ADiv /= divisor;
    }
}
} // namespace

Integer ScalingFactorToDPI(TPYXScalingFactor AFactor)
{
    // Each percentage is a multiple of 25, so the result is exact: 225 gives 96 * 225 / 100 = 216.
    return MulDiv(96, FactorPercents[AFactor], 100);
}

UnicodeString ScalingFactorToText(TPYXScalingFactor AFactor)
{
    return Format(u"%d%% / %d dpi", {FactorPercents[AFactor], ScalingFactorToDPI(AFactor)});
}

// --- TPYXSkinManifest ----------------------------------------------------------

void TPYXSkinManifest::Reset()
{
    FID.clear();
    FAllowColoration = true;
    FSupportedScaleFactors = {};
    FAutoAdjustForInBetweenScaleFactors = true;
    FAutoAdjustForUnsupportedScaleFactors = true;
}

// Overwrites every field, so nothing from an earlier load survives. Missing boolean attributes
// read as true, as in Reset.
void TPYXSkinManifest::Load(TNUXXMLNode* ANode)
{
    const TNUXXMLAttributes* attributes = ANode->Attributes();
    FID = attributes->GetValue("ID");
    FAllowColoration = attributes->GetValueAsBoolean("AllowColoration", true);
    // Names that are no scale factor are skipped, as an unknown attribute is.
    TPYXScaleFactors factors;
    const UnicodeString text = attributes->GetValue(SScaleFactors);
    size_t start = 0;
    // Splits the text at commas. The last item has no comma after it, so its end is the text
    // length, and start then moves past the end and stops the loop. Empty text leaves the set
    // empty, which makes the skin not DPI aware.
    while (start < text.size()) {
        size_t end = text.find(u',', start);
        if (end == UnicodeString::npos)
            end = text.size();
        const Integer value = GetEnumValue(TypeInfo<TPYXScalingFactor>(), std::u16string_view(text).substr(start, end - start));
        // An unknown name yields a negative value and sfAuto is 0, so this one test keeps both out
        // of the set.
        if (value > sfAuto)
            factors.Include(TPYXScalingFactor(value));
        start = end + 1;
    }
    FSupportedScaleFactors = factors;
    FAutoAdjustForInBetweenScaleFactors = attributes->GetValueAsBoolean(SInBetween, true);
    FAutoAdjustForUnsupportedScaleFactors = attributes->GetValueAsBoolean(SUnsupported, true);
}

void TPYXSkinManifest::Save(TNUXXMLNode* ANode) const
{
    TNUXXMLAttributes* attributes = ANode->Attributes();
    attributes->SetValue("ID", FID);
    attributes->SetValueAsBoolean("AllowColoration", FAllowColoration);
    // The two adjustment flags are written only together with scale factors. Without factors they
    // are removed, and Load then reads them as true.
    if (IsDpiAware()) {
        UnicodeString names;
        // Walks the enumeration, not the order of the loaded text, so the list is saved in
        // ascending order.
        for (Integer f = sf100; f <= sf500; ++f) {
            if (FSupportedScaleFactors.Contains(TPYXScalingFactor(f)))
                names += (names.empty() ? u"" : u",") + UnicodeString(TypeInfo<TPYXScalingFactor>()->EnumNames[f]);
        }
        attributes->SetValue(SScaleFactors, names);
        attributes->SetValueAsBoolean(SInBetween, FAutoAdjustForInBetweenScaleFactors);
        attributes->SetValueAsBoolean(SUnsupported, FAutoAdjustForUnsupportedScaleFactors);
    } else {
        attributes->Remove(SScaleFactors);
        attributes->Remove(SInBetween);
        attributes->Remove(SUnsupported);
    }
}

// Picks a supported factor, then either stretches its images to the exact screen DPI or draws at
// the factor's own DPI with zoom 1/1. A skin without factors is stretched from 96 dpi: at 144 dpi
// the target is 144 and the zoom 3/2.
void TPYXSkinManifest::CalculateScaling(Integer ADPI, Integer& ATargetDPI, Integer& AZoomMul,
                                        Integer& AZoomDiv) const
{
    TPYXScalingFactor factor = sf100;
    bool stretch = true;
    if (IsDpiAware()) {
        std::vector<TPYXScalingFactor> factors;
        for (Integer f = sf100; f <= sf500; ++f) {
            if (FSupportedScaleFactors.Contains(TPYXScalingFactor(f)))
                factors.push_back(TPYXScalingFactor(f));
        }
        // back() and front() need a non-empty list. IsDpiAware ensures that, since neither Load
        // nor the setter lets sfAuto into the set. The list is ascending, so back() is the largest
        // factor. With 200% as the largest and a 240 dpi screen, the result is target 240 and zoom
        // 5/4 when stretching, else target 192 and zoom 1/1.
        if (ScalingFactorToDPI(factors.back()) < ADPI) {
            factor = factors.back();
            stretch = FAutoAdjustForUnsupportedScaleFactors;
        } else {
            // Starting from the smallest factor covers a screen below all of them: with 150%
            // alone, 96 dpi and stretching on, the zoom is 96/144 = 2/3.
            factor = factors.front();
            for (TPYXScalingFactor f : factors) {
                const Integer dpi = ScalingFactorToDPI(f);
                // When stretching, the last factor not above the screen DPI wins, so images are
                // enlarged rather than shrunk if possible. Otherwise the nearest wins, and the
                // strict comparison gives a tie to the smaller one. With 100% and 150% at 120 dpi
                // both rules choose 100%: the first gives target 120 and zoom 5/4, the second
                // target 96 and zoom 1/1.
                if (FAutoAdjustForInBetweenScaleFactors ? dpi <= ADPI
                                                        : std::abs(dpi - ADPI) < std::abs(ScalingFactorToDPI(factor) - ADPI))
                    factor = f;
            }
            stretch = FAutoAdjustForInBetweenScaleFactors;
        }
    }
    if (stretch) {
        ATargetDPI = ADPI;
        AZoomMul = ADPI;
        AZoomDiv = ScalingFactorToDPI(factor);
        Reduce(AZoomMul, AZoomDiv);
    } else {
        ATargetDPI = ScalingFactorToDPI(factor);
        AZoomMul = 1;
        AZoomDiv = 1;
    }
}

// --- TPYXBlurSettings ----------------------------------------------------------

void TPYXBlurSettings::Reset()
{
    FEnabled = false;
    FMaskSensitivity = 128;
}

// Stage 0 is the start of loading; other stages change nothing. Values set afterwards through the
// setters raise OnChanged only where they differ from the defaults.
void TPYXBlurSettings::SchemaNotify(Integer AStage)
{
    if (AStage == 0)
        Reset();
}

void TPYXBlurSettings::SetEnabled(bool AValue)
{
    if (FEnabled != AValue) {
        FEnabled = AValue;
        Changed();
    }
}

void TPYXBlurSettings::SetMaskSensitivity(Byte AValue)
{
    if (FMaskSensitivity != AValue) {
        FMaskSensitivity = AValue;
        Changed();
    }
}

// Called by the setters after the field is stored, so a handler reads the new value.
void TPYXBlurSettings::Changed()
{
    if (OnChanged)
        OnChanged(this);
}

// --- TPYXCustomSettings --------------------------------------------------------

namespace {
constexpr std::u16string_view SCustomSection = u"custom";
}

// The first match in list order wins. On a miss AValue is left untouched, so a caller can preset a
// fallback.
bool TPYXCustomSettings::GetValue(std::u16string_view AName, UnicodeString& AValue) const
{
    for (const TPair& item : FItems) {
        if (SameTextAscii(item.first, AName)) {
            AValue = item.second;
            return true;
        }
    }
    return false;
}

void TPYXCustomSettings::SetValue(const UnicodeString& AName, const UnicodeString& AValue)
{
    for (TPair& item : FItems) {
        if (SameTextAscii(item.first, AName)) {
            // Only the value changes; the pair keeps its position and the spelling of its name.
            item.second = AValue;
            return;
        }
    }
    FItems.emplace_back(AName, AValue);
}

void TPYXCustomSettings::ConfigLoad(TNUXIniFile* AIni)
{
    Clear();
    AIni->ReadKeys(SCustomSection, [&](const UnicodeString& AKey) {
        // Appends directly instead of through SetValue, so the pairs mirror the keys as they are
        // reported.
        FItems.emplace_back(AKey, AIni->ReadString(SCustomSection, AKey, UnicodeString()));
    });
}

void TPYXCustomSettings::ConfigSave(TNUXIniFile* AIni) const
{
    // Deleting the section first drops keys that are no longer in the list.
    AIni->DeleteSection(SCustomSection);
    for (const TPair& item : FItems)
        AIni->WriteString(SCustomSection, item.first, item.second);
}

// --- TPYXCustomLocalizations ---------------------------------------------------

void TPYXCustomLocalizations::FreeFiles()
{
    std::vector<std::pair<UnicodeString, TNUXIniFile*>> files;
    // Empties the member before any file is freed, so the list never holds pointers to freed
    // files.
    files.swap(FFiles);
    for (auto& file : files)
        Free(file.second);
}

// The list owns the returned file, so callers must not free it. The extension is replaced before
// the lookup: "German.txt" is stored as "German.lng". Adding an existing name frees the old file,
// and pointers to it obtained earlier become invalid; the new file takes its position.
TNUXIniFile* TPYXCustomLocalizations::Add(const UnicodeString& AName)
{
    const UnicodeString name = WideChangeFileExt(AName, u".lng");
    auto* file = New<TNUXIniFile>();
    for (auto& item : FFiles)
        if (SameText(item.first, name)) {
            Free(item.second);
            item.second = file;
            return file;
        }
    FFiles.emplace_back(name, file);
    return file;
}

TNUXIniFile* TPYXCustomLocalizations::Add(const UnicodeString& AName, TStream* AStream)
{
    // The file is in the list before it is read, so it stays owned if loading throws.
    TNUXIniFile* file = Add(AName);
    file->LoadFromStream(AStream);
    return file;
}

void TPYXCustomLocalizations::Clear()
{
    FreeFiles();
    FDefaultLanguage = u"English.lng";
}

// Compares the name as given, without changing its extension as Add does, so pass it with ".lng".
// The list keeps ownership of the result.
TNUXIniFile* TPYXCustomLocalizations::Find(std::u16string_view AName) const
{
    for (const auto& item : FFiles)
        if (SameText(item.first, AName))
            return item.second;
    return nullptr;
}

bool TPYXCustomLocalizations::GetDefault(TNUXIniFile*& AFile) const
{
    AFile = Find(FDefaultLanguage);
    return AFile != nullptr;
}

// AFile is always assigned, and is null when neither language is present and the result is false.
bool TPYXCustomLocalizations::GetActual(TNUXIniFile*& AFile) const
{
    AFile = Find(CurrentLocalization()->ShortFileName());
    return AFile != nullptr || GetDefault(AFile);
}

// --- TPYXCustomProviders -------------------------------------------------------

void TPYXCustomProviders::ConfigLoad(TNUXIniFile* AIni)
{
    for (Integer i = 0; i < Count(); ++i) {
        // Declared inside the loop, so each provider's interface reference is released before the
        // next one is queried. Providers without the interface are skipped.
        TComPtr<IPYXConfigurableObject> object;
        if (Supports(Items(i), object))
            object->ConfigLoad(AIni);
    }
}

void TPYXCustomProviders::ConfigSave(TNUXIniFile* AIni)
{
    for (Integer i = 0; i < Count(); ++i) {
        TComPtr<IPYXConfigurableObject> object;
        if (Supports(Items(i), object))
            object->ConfigSave(AIni);
    }
}

// --- Localized texts -----------------------------------------------------------

UnicodeString ExpandSkinCustomText(const UnicodeString& AText)
{
    // References are expanded first, so a backslash-n inside the localized text becomes a line
    // break too.
    UnicodeString text = ExpandLocalizationReferences(AText, u"SkinCustoms");
    // The replacement is also two characters long, so stepping by 2 resumes right after the
    // inserted break.
    for (size_t at = 0; (at = text.find(u"\\n", at)) != UnicodeString::npos; at += 2)
        text.replace(at, 2, u"\r\n");
    return text;
}

UnicodeString ReadActionText(std::u16string_view AKey)
{
    return ReadLocalizedString(u"Actions", AKey, UnicodeString());
}

UnicodeString ReadActionTextEx(std::u16string_view AName, std::u16string_view ASuffix)
{
    // Joins the two parts with a dot, so "Open" and "Hint" read the key "Open.Hint".
    return ReadActionText(UnicodeString(AName) + u"." + UnicodeString(ASuffix));
}

UnicodeString ReadPlayerMessage(Integer AIndex)
{
    const UnicodeString key = IntToStr(AIndex);
    // The "MSG" text is passed as the default of the "PlayerMSG" lookup, so it is used only where
    // the latter has no entry. It is read first in every case, and if both are missing the result
    // is empty.
    return ReadLocalizedString(u"PlayerMSG", key, ReadLocalizedString(u"MSG", key, {}));
}

UnicodeString FormatStateSuffix(bool AState)
{
    // One message holds both state texts: variant 1 for true, 0 for false. The leading space lets
    // callers append the result directly to a caption.
    return u" [" + ExtractTextVariant(ReadPlayerMessage(17), AState ? 1 : 0) + u"]";
}
