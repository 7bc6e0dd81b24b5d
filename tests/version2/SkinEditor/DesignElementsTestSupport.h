/*
 * Shows a test what a designable object saves and which properties it offers. TSavedSkin saves one
 * object in its constructor and then answers from the package and ini of the helper it keeps.
 * TProperties acts as the sink the object fills during construction, and owns what it receives, so
 * a pointer from Find must not outlive it.
 */
#pragma once
// What a designable element (or frame) writes when the skin is saved: the
// new package's "main.ini" and its files, read back by name.
#include <string>
#include <vector>

#include "platform/rtl/StringUtils.h"
#include "version2/SkinEditor/ORVOSEProperties.h"
#include "version2/SkinEditor/ORVOSESaveHelper.h"

namespace v2 {

class TSavedSkin {
public:
    explicit TSavedSkin(TObject* AObject) : FHelper(New<TORVOSEOVK3SaveHelper>(u""))
    {
        FHelper->SaveObjects({AObject});
    }
    ~TSavedSkin() { Free(FHelper); }
    TSavedSkin(const TSavedSkin&) = delete;
    TSavedSkin& operator=(const TSavedSkin&) = delete;

    TORVOIniFileW* Ini() const { return FHelper->GetIni(); }
    UnicodeString Value(std::u16string_view ASection, std::u16string_view AKey) const
    {
        UnicodeString value;
        Ini()->ReadString(ASection, AKey, value, false, u"<none>");
        return value;
    }
    bool HasSection(std::u16string_view ASection) const
    {
        // FindSection needs somewhere to put the section, but only the index matters here: 0 is
        // the first section and counts as found, a negative index does not.
        TORVOIniFileWSection* section = nullptr;
        return Ini()->FindSection(ASection, section) >= 0;
    }
    // Entry names in the order they were written.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        TORVOSkinPackageFiles* files = FHelper->Package()->Files();
        for (Integer i = 0; i < files->Count(); ++i)
            names.emplace_back(files->Items(i)->Name());
        // Aliases are kept in a list of their own and are added after all the files, so a test
        // comparing the whole vector has to expect them last.
        for (const TORVOSkinPackageAlias& alias : files->Aliases())
            names.emplace_back(alias.Alias);
        return names;
    }
    bool HasFile(const std::string& AName) const
    {
        // Files lists aliases too, so an alias name counts as a file; the comparison is exact,
        // including case.
        for (const std::string& name : Files())
            if (name == AName)
                return true;
        return false;
    }
    TORVOSEOVK3SaveHelper* Helper() const { return FHelper; }

private:
    TORVOSEOVK3SaveHelper* FHelper;
};

// The properties an object offers, as the property list takes them.
class TProperties : public TORVOUnknownObject, public IORVOSEPropertySink {
public:
    explicit TProperties(TObject* AObject)
    {
        // An object without the skin-object interface leaves the list empty, so Names returns
        // nothing and Find returns null.
        TComPtr<IORVOSESkinObject> object;
        if (SupportsObjectEx(AObject, object))
            object->GetProperties(this);
    }
    ~TProperties() override
    {
        for (TORVOSEProperty* property : FItems)
            Free(property);
    }
    TProperties(const TProperties&) = delete;
    TProperties& operator=(const TProperties&) = delete;

    // The list takes ownership and the destructor frees each entry, so the same property must not
    // be added twice or freed elsewhere.
    void AddProperty(TORVOSEProperty* AProperty) override { FItems.push_back(AProperty); }
    // Ignored: whatever was added stays listed until the destructor.
    void DeleteProperty(const UnicodeString&) override {}

    std::vector<UnicodeString> Names() const
    {
        std::vector<UnicodeString> names;
        for (TORVOSEProperty* property : FItems)
            names.push_back(property->Name());
        return names;
    }
    TORVOSEProperty* Find(std::u16string_view AName) const
    {
        // Case is ignored, and the first match wins.
        for (TORVOSEProperty* property : FItems)
            if (SameText(property->Name(), AName))
                return property;
        return nullptr;
    }
    // The value set and applied, as the list's editor does.
    void Set(std::u16string_view AName, Integer AValue) const
    {
        TORVOSEProperty* property = Find(AName);
        // The assertion keeps a null property from being dereferenced, but it leaves only this
        // method: the calling test is marked failed and still runs on.
        ASSERT_NE(property, nullptr) << "no property " << StringToUtf8(AName);
        property->SetValue(AValue);
        property->Apply();
    }

private:
    std::vector<TORVOSEProperty*> FItems;
};

} // namespace v2
