#pragma once
// What the skin's builders ask of a loaded package: its settings (the parsed
// "main.ini", converted from the older layout for container 2) and its
// comments (author, name, details, preview).
#include <memory>

#include "version2/SkinEditor/ORVOSkinPackage.h"
#include "version2/SkinEditor/ORVOSkinTexture.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace v2 {

class TORVOSkinPackage;

struct TORVOAlignInfo {
    Integer Align = 0;
    TRect Bounds{};
    TRect ParentBounds{};
};

struct IORVOSkinPackageInfo : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSkinPackageInfo, IUnknown, "{494F5256-536B-696E-5061-636B496E666F}")
    // [Parents] of the object; "" without one.
    virtual UnicodeString GetParent(const UnicodeString& AObjectName) = 0;
    virtual TColor ReadColor(const UnicodeString& ASection, const UnicodeString& AKey, TColor ADefault) = 0;
    virtual Integer ReadInteger(const UnicodeString& ASection, const UnicodeString& AKey, Integer ADefault) = 0;
    virtual void ReadEquaExtends(TRect& ARect) = 0;
    // Bits 1 italic, 2 bold, 4 underline; others ignored.
    virtual TFontStyles ReadFontStyle(const UnicodeString& ASection, const UnicodeString& AKey) = 0;
    // 0 the main window's layout, 1 the playlist's; "" when absent.
    virtual AnsiString GetLayoutXML(Integer AIndex) = 0;
    virtual void ReadRect(const UnicodeString& ASection, const UnicodeString& AKey, TRect& ARect) = 0;
    virtual void ReadClones(TORVOStringListW* AList) = 0;
    virtual void ReadCustomObjects(TORVOStringListW* AList) = 0;
    // Entry name + ".bmp" with the sizing of section [name]; empty without
    // the entry or with a picture that cannot be read.
    virtual void LoadTexture(IORVOSkinImage* AImage, const UnicodeString& AName, bool ATint) = 0;
    // A preview element of that load pass loads itself from these settings.
    virtual void LoadObject(TObject* AObject, Integer APass) = 0;
    // The record's align code is the default.
    virtual void ReadAlignInfo(const UnicodeString& ASection, TORVOAlignInfo& AInfo) = 0;
    // "name,colour,height,style", by default "Tahoma,0,12,0".
    virtual void ReadFont(const UnicodeString& ASection, const UnicodeString& AKey, TFont* AFont) = 0;
};

class TORVOSkinPackageInfo : public TORVOUnknownObject, public virtual IORVOSkinPackageInfo {
    DECLARE_CLASS(TORVOSkinPackageInfo, TORVOUnknownObject)
public:
    explicit TORVOSkinPackageInfo(TORVOSkinPackage* APackage);
    ~TORVOSkinPackageInfo() override;
    void AfterConstruction() override;

    TORVOSkinPackage* Package() const { return FPackage; }
    TORVOIniFileW* Ini() const { return FIni; }

    virtual void Load() = 0;
    // The settings back into "main.ini".
    virtual void Save();

    UnicodeString GetParent(const UnicodeString& AObjectName) override;
    TColor ReadColor(const UnicodeString& ASection, const UnicodeString& AKey, TColor ADefault) override;
    Integer ReadInteger(const UnicodeString& ASection, const UnicodeString& AKey, Integer ADefault) override;
    void ReadEquaExtends(TRect& ARect) override;
    TFontStyles ReadFontStyle(const UnicodeString& ASection, const UnicodeString& AKey) override;
    AnsiString GetLayoutXML(Integer AIndex) override;
    void ReadRect(const UnicodeString& ASection, const UnicodeString& AKey, TRect& ARect) override;
    void ReadClones(TORVOStringListW* AList) override;
    void ReadCustomObjects(TORVOStringListW* AList) override;
    void LoadTexture(IORVOSkinImage* AImage, const UnicodeString& AName, bool ATint) override;
    void LoadObject(TObject* AObject, Integer APass) override;
    void ReadAlignInfo(const UnicodeString& ASection, TORVOAlignInfo& AInfo) override;
    void ReadFont(const UnicodeString& ASection, const UnicodeString& AKey, TFont* AFont) override;

protected:
    void ReadSectionLines(const UnicodeString& ASection, TORVOStringListW* AList);

private:
    TORVOSkinPackage* FPackage;
    TORVOIniFileW* FIni;
};

// Container 3: "main.ini" as it is stored.
class TORVOSkinPackageInfoOVK3 : public TORVOSkinPackageInfo {
    DECLARE_CLASS(TORVOSkinPackageInfoOVK3, TORVOSkinPackageInfo)
public:
    using TORVOSkinPackageInfo::TORVOSkinPackageInfo;
    void Load() override;
};

// Container 1 has no settings of the current layout: they start empty, and
// a save writes them new.
class TORVOSkinPackageInfoOVK1 : public TORVOSkinPackageInfo {
    DECLARE_CLASS(TORVOSkinPackageInfoOVK1, TORVOSkinPackageInfo)
public:
    using TORVOSkinPackageInfo::TORVOSkinPackageInfo;
    void Load() override {}
};

// Container 2: the older "main.ini" converted into the current layout, and
// the layout documents that those packages lack made up.
class TORVOSkinPackageInfoOVK2 : public TORVOSkinPackageInfo {
    DECLARE_CLASS(TORVOSkinPackageInfoOVK2, TORVOSkinPackageInfo)
public:
    using TORVOSkinPackageInfo::TORVOSkinPackageInfo;
    void Load() override;
    AnsiString GetLayoutXML(Integer AIndex) override;
};

class TORVOSkinComments : public TObject {
    DECLARE_CLASS(TORVOSkinComments, TObject)
public:
    explicit TORVOSkinComments(TORVOSkinPackageInfo* AInfo);

    UnicodeString Author, SkinName;
    AnsiString Details;
    TORVOTexture* Preview() { return &FPreview; }

    void Load();
    void Save();
    void Assign(TORVOSkinComments* ASource);
    void Clear();

private:
    TORVOSkinPackageInfo* FInfo;
    TORVOTexture FPreview;
};

class TORVOSkinPackage : public TORVOSkinCustomPackage {
    DECLARE_CLASS(TORVOSkinPackage, TORVOSkinCustomPackage)
public:
    // Raw packages keep a container 2 "main.ini" as it is.
    explicit TORVOSkinPackage(bool ARaw = false) : FRaw(ARaw) {}
    ~TORVOSkinPackage() override;

    bool Raw() const { return FRaw; }
    TORVOSkinPackageInfo* Info() const { return FInfo; }
    TORVOSkinComments* Comments() const { return FComments.get(); }

protected:
    void AfterLoad() override;
    void BeforeSave() override;

private:
    void FreeSettings();

    bool FRaw;
    TORVOSkinPackageInfo* FInfo = nullptr;
    std::unique_ptr<TORVOSkinComments> FComments;
};

// The texture's picture as a BMP file image; empty textures give nothing.
std::string TextureFileImage(TBitmap* ATexture);

} // namespace v2
