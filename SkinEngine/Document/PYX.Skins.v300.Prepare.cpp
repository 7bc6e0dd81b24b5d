// The rewritings of "Main.ini" and the skin files that bring the INI skins
// of 300.0 to 300.4 into the 300.5 form.
#include <algorithm>

#include "NUX/Base/NUX.Utils.Common.h"
#include "SkinEngine/Document/PYX.Skins.v300.Converters.h"
#include "SkinEngine/Document/PYX.Skins.v300.Objects.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TPYXSkinFormatOVK3v1Converter)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv33Converter)
IMPLEMENT_CLASS(TPYXSkinFormatOVKPv32Converter)

namespace {

// Bitmaps that stay bitmaps: menu images, tray icons, menu texture, preview.
bool IsPlainSkinBitmap(std::u16string_view name)
{
    // Names arrive without an extension and are compared whole, so Menu is kept while MenuBtn is
    // not.
    for (const char16_t* plain : {u"ImgList", u"TrayIcons", u"Menu", u"Preview"})
        if (SameText(name, plain))
            return true;
    return false;
}

// Frames of an object's bitmap when its section does not say.
Integer DefaultObjectFrameCount(TNUXIniFile* config, const UnicodeString& name)
{
    TPYXControlInfo info;
    // An object that cannot be looked up counts as a single frame. The result is a fallback in any
    // case: a SkinFrames key overrides it in LoadObjectImage.
    if (!LookupControlInfo(config, name, info))
        return 1;
    if (SameText(info.ClassName, u"Switch"))
        return 6;
    if (SameText(info.ClassName, u"Button"))
        return 4;
    // ClassDigitsLabel;2 is bound to State and gets 3, while ClassDigitsLabel;5 is bound to
    // BitRate and gets 13.
    if (SameText(info.ClassName, u"DigitsDisplay") || SameText(info.ClassName, u"TimeDisplay"))
        return info.BindingSourcePin == u"State" ? 3 : 13;
    return 1;
}

} // namespace

// --- 300.4 -------------------------------------------------------------------------

void TPYXSkinFormatOVK3v1Converter::PrepareConfig()
{
    // The bitmaps come last, since loading them reads layout, frames and margins from the config
    // and should see it after the inherited rewriting.
    TPYXSkinFormatOVK3v2Converter::PrepareConfig();
    ConvertBitmaps();
}

// Returns false and leaves the image untouched when the skin has no such bitmap. The bitmap and
// its INI section share one name.
bool TPYXSkinFormatOVK3v1Converter::LoadObjectImage(const UnicodeString& name, Integer defaultFrames,
                                                    TNUXSkinImage* image)
{
    TMemoryStream* stream;
    if (!FSkin->Files()->Find(name + u".bmp", stream))
        return false;
    TNUXIniFile* config = Config();
    image->LoadFromImageStream(stream);
    image->SetLayout(config->ReadInteger(name, u"SkinLayout", 0) != 0 ? ilVertical : ilHorizontal);
    image->SetFrameCount(config->ReadInteger(name, u"SkinFrames", defaultFrames));
    TRect left = config->ReadRect(name, u"TLC");
    TRect right = config->ReadRect(name, u"TRC");
    // Just the horizontal edges are used, turned into a start and a width: TLC with Left 10 and
    // Right 14 gives 10 and 4.
    image->SetTilePoint({left.Left, left.Right - left.Left, right.Left, right.Right - right.Left});
    // Clamped before the cast so that a stray number cannot become a value outside the expected
    // range: TCM=5 counts as 1.
    image->SetTilePointMode(TNUXSkinImageTilePointMode(std::clamp(config->ReadInteger(name, u"TCM", 0), 0, 1)));
    image->SetMargins(config->ReadRect(name, u"Margins"));
    image->SetStretchMode(TNUXStretchMode(std::clamp(config->ReadInteger(name, u"StretchMode", 0), 0, 2)));
    image->SetHitTestMaskFrameIndex(config->ReadInteger(name, u"SkinHitTestMaskFrame", 0));
    image->SetHitTestMask(config->ReadInteger(name, u"SkinHitTestMask", 0) != 0 ? ihtmMask : ihtmOpaque);
    return true;
}

void TPYXSkinFormatOVK3v1Converter::ConvertBitmaps()
{
    // The names are gathered first because the second loop removes files, which would upset a loop
    // running over their indexes.
    std::vector<UnicodeString> names;
    TPYXSkinFiles* files = FSkin->Files();
    for (Integer i = 0; i < files->Count(); ++i)
        if (files->GetItem(i)->Type() == sftBitmap) {
            UnicodeString name = ChangeFileExt(files->GetItem(i)->Name(), u"");
            if (!IsPlainSkinBitmap(name))
                names.push_back(name);
        }
    for (const UnicodeString& name : names) {
        TNUXSkinImage image;
        if (!LoadObjectImage(name, DefaultObjectFrameCount(Config(), name), &image))
            continue;
        // Saved before the bitmap is removed, so an exception while saving leaves the bitmap in
        // place.
        FSkin->Resources()->SaveImage(name, &image);
        files->Remove(name + u".bmp");
    }
}

// --- 300.3 -------------------------------------------------------------------------

void TPYXSkinFormatOVKPv33Converter::PrepareConfig()
{
    Config()->WriteString(u"Parents", u"DropWheel_Cancel", u"DropWheel");
    // Has to precede the inherited call, which reads this key while converting the bitmaps.
    // Written later, it would not reach the image of TabCtrlTab.
    Config()->WriteString(u"TabCtrlTab", u"SkinHitTestMask", u"0");
    TPYXSkinFormatOVK3v1Converter::PrepareConfig();
}

// --- 300.2 -------------------------------------------------------------------------

void TPYXSkinFormatOVKPv32Converter::PrepareConfig()
{
    TNUXIniFile* config = Config();
    for (Integer i = 0; i < config->SectionCount(); ++i) {
        UnicodeString section = config->Sections(i);
        // Without this test, sections that never had the key would be given the default anchors.
        if (config->ExistsKey(section, u"PlaceAlign")) {
            const char16_t* anchors;
            switch (config->ReadInteger(section, u"PlaceAlign", 0)) {
            case 1:
                anchors = u"0,1,1,0";
                break;
            case 2:
                anchors = u"0,1,0,0";
                break;
            case 3:
                anchors = u"1,1,1,0";
                break;
            default:
                anchors = u"1,1,0,0";
            }
            config->WriteString(section, u"PlaceAnchors", anchors);
            config->DeleteKey(section, u"PlaceAlign");
        }
        if (config->ExistsKey(section, u"PlaceBounds")) {
            // The size alone is carried over: Left 5, Top 10, Right 105 and Bottom 40 give width
            // 100 and height 30.
            TRect bounds = config->ReadRect(section, u"PlaceBounds");
            config->WriteInteger(section, u"PlaceHeight", bounds.Bottom - bounds.Top);
            config->WriteInteger(section, u"PlaceWidth", bounds.Right - bounds.Left);
            config->DeleteKey(section, u"PlaceBounds");
        }
    }
    // Called last, so the 300.3 changes and then the 300.4 bitmap conversion work on the rewritten
    // keys.
    TPYXSkinFormatOVKPv33Converter::PrepareConfig();
}
