#pragma once
// The designable elements on a host form with the designer's units started,
// their property rows as the property list shows them, and a skin saved
// through the save helper and read back from its bytes.
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/version2/SkinEditor/DesignerTestSupport.h"
#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEPropertyList.h"

namespace v2 {

// A texture of one colour.
inline void FillTexture(TORVOTexture* ATexture, Integer AWidth, Integer AHeight, TColor AColor)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(AWidth, AHeight);
    bitmap.Canvas()->Brush()->SetColor(AColor);
    bitmap.Canvas()->FillRect({0, 0, AWidth, AHeight});
    ATexture->Assign(&bitmap);
}

class TElementsTest : public TSkinElementsTest {
protected:
    void SetUp() override
    {
        TSkinElementsTest::SetUp();
        StartUnits({&ORVOSEDesignerUnit, &ORVOSEElementsUnit});
        MakeHost();
        List = New<TORVOSEPropertyListView>(Host);
        List->SetParent(Host);
        List->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override
    {
        VirtualObjects()->Clear();
        TSkinElementsTest::TearDown();
    }

    template <class TElement>
    TElement* Make(const UnicodeString& AName, TWinControl* AParent = nullptr)
    {
        auto* element = New<TElement>(Host);
        element->SetName(AName);
        element->SetParent(AParent ? AParent : Host);
        return element;
    }

    // The rows' names, joined by ",".
    std::string Rows(TControl* AElement)
    {
        TComPtr<IORVOSESkinObject> object;
        if (!Supports(AElement, object))
            return "<not designable>";
        List->LoadObject(object.Get());
        std::string names;
        for (Integer row = 0; List->Property(row); ++row)
            names += (row ? "," : "") + WideToUtf8(List->Property(row)->Name());
        return names;
    }
    TORVOSEProperty* Row(const UnicodeString& AName)
    {
        for (Integer row = 0; List->Property(row); ++row)
            if (List->Property(row)->Name() == AName)
                return List->Property(row);
        return nullptr;
    }

    // A row of the element the list shows, set and applied as its editor does.
    void SetRow(const UnicodeString& AName, Integer AValue)
    {
        TORVOSEProperty* property = Row(AName);
        ASSERT_NE(property, nullptr) << WideToUtf8(AName);
        property->SetValue(AValue);
        property->Apply();
    }

    TORVOSEPropertyListView* List = nullptr;
    TTestDesigner Designer;
};

// Elements saved into a new package, whose bytes are loaded back.
class TSavedSkin {
public:
    explicit TSavedSkin(std::initializer_list<TControl*> AElements)
        : TSavedSkin(std::vector<TObject*>(AElements.begin(), AElements.end()))
    {
    }
    explicit TSavedSkin(const std::vector<TObject*>& AObjects)
    {
        TORVOSEOVK3SaveHelper* helper = New<TORVOSEOVK3SaveHelper>(u"");
        helper->SaveObjects(AObjects);
        const std::string bytes = Saved(helper->Package());
        Free(helper);
        Package.reset(New<TORVOSkinPackage>(false));
        EXPECT_TRUE(Loaded(Package.get(), bytes));
    }

    // The section's lines joined by "|".
    std::string Section(std::u16string_view AName) const
    {
        std::string text = WideToUtf8(Package->Info()->Ini()->ReadSectionText(AName));
        for (size_t at; (at = text.find("\r\n")) != std::string::npos;)
            text.replace(at, 2, at + 2 == text.size() ? "" : "|");
        return text;
    }
    bool HasFile(const std::string& AName) const
    {
        TORVOSkinPackageFileEntry* entry;
        return Package->Files()->Find(AName, entry);
    }
    UnicodeString Value(std::u16string_view ASection, std::u16string_view AKey) const
    {
        UnicodeString value;
        Package->Info()->Ini()->ReadString(ASection, AKey, value, false, u"<none>");
        return value;
    }
    bool HasSection(std::u16string_view AName) const
    {
        TORVOIniFileWSection* section = nullptr;
        return Package->Info()->Ini()->FindSection(AName, section) >= 0;
    }
    // The pictures and layouts in the order they were written, aliases last.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        TORVOSkinPackageFiles* files = Package->Files();
        for (Integer i = 0; i < files->Count(); ++i)
            if (const AnsiString& name = files->Items(i)->Name(); name != "main.ini" && name != "links.system")
                names.emplace_back(name);
        for (const TORVOSkinPackageAlias& alias : files->Aliases())
            names.emplace_back(alias.Alias);
        return names;
    }
    void Load(TObject* AElement, Integer APass = 2) const { Package->Info()->LoadObject(AElement, APass); }

    TOwned<TORVOSkinPackage> Package;
};

} // namespace v2
