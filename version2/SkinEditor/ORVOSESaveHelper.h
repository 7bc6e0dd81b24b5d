#pragma once
// What skin objects write themselves through when a skin is saved: settings
// into the new package's "main.ini" and files into the package, where files
// of equal bytes are kept once behind aliases.
#include <vector>

#include "version2/SkinEditor/ORVOSkinPackageInfo.h"

namespace v2 {

struct IORVOSESaveHelper : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSESaveHelper, IUnknown, "{99E00F71-9BA7-4426-A702-818B603A0FC2}")
    // Name + ".bmp" and the sizing of section [name]; a 32-bit picture is
    // kept as 24 bits unless AKeepAlpha or its pixels use their alpha.
    virtual void SaveTexture(const UnicodeString& AName, TORVOTexture* ATexture, bool AKeepAlpha) = 0;
    virtual void WriteColor(const UnicodeString& ASection, const UnicodeString& AKey, TColor AColor) = 0;
    virtual void WriteAlignInfo(const UnicodeString& AName, const TORVOAlignInfo& AInfo) = 0;
    virtual void WriteFont(const UnicodeString& ASection, const UnicodeString& AKey, TFont* AFont) = 0;
    virtual void WriteFontStyle(const UnicodeString& ASection, const UnicodeString& AKey, TFontStyles AStyle) = 0;
    // 0 "MainLayout.xml", 1 "PlaylistLayout.xml".
    virtual void WriteLayoutXML(Integer AIndex, const AnsiString& AText) = 0;
    // The fixed containers by their short names.
    virtual void WriteParent(const UnicodeString& AObjectName, const UnicodeString& AContainerName) = 0;
    virtual void WriteRect(const UnicodeString& ASection, const UnicodeString& AKey, const TRect& ARect) = 0;
    virtual void WriteInteger(const UnicodeString& ASection, const UnicodeString& AKey, Integer AValue) = 0;
};

struct IORVOSESaveable : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSESaveable, IUnknown, "{A32B07AB-6D28-4586-8965-238336FDA33E}")
    virtual void Save(IORVOSESaveHelper* AHelper) = 0;
};

class TORVOSECustomSaveHelper : public TORVOUnknownObject, public virtual IORVOSESaveHelper {
    DECLARE_CLASS(TORVOSECustomSaveHelper, TORVOUnknownObject)
public:
    explicit TORVOSECustomSaveHelper(const UnicodeString& AFileName) : FFileName(AFileName) {}

    const UnicodeString& FileName() const { return FFileName; }
    Cardinal SavedBytes() const { return FSavedBytes; }

    virtual TORVOIniFileW* GetIni() = 0;
    virtual void WriteFile(const AnsiString& AName, const void* AData, Int64 ASize) {}

    void SaveTexture(const UnicodeString& AName, TORVOTexture* ATexture, bool AKeepAlpha) override;
    void WriteColor(const UnicodeString& ASection, const UnicodeString& AKey, TColor AColor) override;
    void WriteAlignInfo(const UnicodeString& AName, const TORVOAlignInfo& AInfo) override;
    void WriteFont(const UnicodeString& ASection, const UnicodeString& AKey, TFont* AFont) override;
    void WriteFontStyle(const UnicodeString& ASection, const UnicodeString& AKey, TFontStyles AStyle) override;
    void WriteLayoutXML(Integer AIndex, const AnsiString& AText) override;
    void WriteParent(const UnicodeString& AObjectName, const UnicodeString& AContainerName) override;
    void WriteRect(const UnicodeString& ASection, const UnicodeString& AKey, const TRect& ARect) override;
    void WriteInteger(const UnicodeString& ASection, const UnicodeString& AKey, Integer AValue) override;

    // Every object that can save itself, in list order.
    void SaveObjects(const std::vector<TObject*>& AObjects);

protected:
    Cardinal FSavedBytes = 0;

private:
    UnicodeString FFileName;
};

struct TORVOSESaveStatistics {
    Int64 DataSize = 0;
    Cardinal SavedBytes = 0;
    Int64 PackedSize = 0;
};

class TORVOSEOVK3SaveHelper : public TORVOSECustomSaveHelper {
    DECLARE_CLASS(TORVOSEOVK3SaveHelper, TORVOSECustomSaveHelper)
public:
    explicit TORVOSEOVK3SaveHelper(const UnicodeString& AFileName);
    ~TORVOSEOVK3SaveHelper() override;
    void AfterConstruction() override;

    TORVOSkinPackage* Package() const { return FPackage; }
    TORVOIniFileW* GetIni() override { return FPackage->Info()->Ini(); }
    // Equal bytes already stored become an alias of that entry.
    void WriteFile(const AnsiString& AName, const void* AData, Int64 ASize) override;

    void GetStatistics(TORVOSESaveStatistics& AStatistics);
    // The skin mode into [FILE].
    void WriteModes(bool AAllInOneMode, bool ADisableResizing);
    // The modes, then the package into the file; a failed save raises and
    // keeps the old file. Freeing the helper saves nothing.
    void Save(bool AAllInOneMode, bool ADisableResizing);

private:
    TORVOSkinPackage* FPackage = nullptr;
};

} // namespace v2
