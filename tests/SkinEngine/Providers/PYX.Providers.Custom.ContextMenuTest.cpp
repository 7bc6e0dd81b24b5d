/*
 * Checks a skin context menu from XML text to clickable entries. Load parses text, fills the menu
 * from its "menu" element and then resolves provider names, while Save goes the other way, so a
 * test can compare either entries or text. Source plays the provider: its pins, linked to an item,
 * drive the caption, the enabled state and the action, and Runs counts the executions. SetUp puts
 * the language text in place before the menu exists, since one caption is looked up in it.
 */
#include "SkinEngine/Providers/PYX.Providers.Custom.ContextMenu.h"

#include <fstream>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"
#include "tests/support/TestStreams.h"

class PYXContextMenuTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        PYXProvidersTest::SetUp();
        StartUnits({&NUXUIResourcesUnit, &PYXProvidersCustomContextMenuUnit});
        // Appending keeps what the file already holds. The unnamed stream closes at the end of
        // this statement, so the text is on disk before LoadFromFile reads it.
        std::ofstream(Langs.Native("English.lng"), std::ios::app) << "[SkinCustoms]\nOpen=Open file\n";
        CurrentLocalization()->LoadFromFile(u"English.lng");
        Source = New<TSkinTestSource>(nullptr);
        Source->SetName(u"prvTest");
        Source->AddValue(u"Text");
        Source->AddValue(u"Enabled");
        Source->AddAction(u"Run", [this] { ++Runs; });
        Menu = New<TPYXCustomContextMenu>(nullptr);
    }
    void TearDown() override
    {
        // The menu goes before the source its items may be linked to, and both go before the base
        // fixture is taken down.
        Free(Menu);
        Free(Source);
        PYXProvidersTest::TearDown();
    }
    // Loads the "menu" element of the text into the menu.
    void Load(const std::string& AXml)
    {
        TMemoryStream stream;
        stream.Write(AXml.data(), Integer(AXml.size()));
        // Writing leaves the position at the end of the data, so without this the document would
        // be read from there and find nothing.
        stream.SetPosition(0);
        TNUXXMLDocument document;
        document.LoadFromStream(&stream);
        TPYXSchema schema(nullptr);
        Menu->LoadFromNode(document.FindNode("menu"), &schema);
        // Names are resolved only after the whole menu is loaded. Only prvTest is known here;
        // another name resolves to null.
        schema.FixupReferences([&](const UnicodeString& AName) -> TComponent* {
            return AName == u"prvTest" ? static_cast<TComponent*>(Source) : nullptr;
        });
    }
    std::string Save()
    {
        TNUXXMLDocument document;
        TPYXSchema schema(nullptr);
        Menu->SaveToNode(document.Add("menu"), &schema);
        TMemoryStream stream;
        document.SaveToStream(&stream);
        return StreamText(stream);
    }
    TPYXCustomContextMenuItem* Item(Integer AIndex) const
    {
        // Gives null when the entry is not a plain item, for example a link, so check the result
        // where the kind is in doubt.
        return dynamic_cast<TPYXCustomContextMenuItem*>(Menu->Items()->Items(AIndex));
    }
    TSkinTestSource* Source = nullptr;
    TPYXCustomContextMenu* Menu = nullptr;
    Integer Runs = 0;
};

TEST_F(PYXContextMenuTest, LoadsItemsAndLinksInOrderAndSkipsOtherElements)
{
    Load("<menu><items>"
         "<item name=\"miOpen\"><properties><property name=\"Caption\" value=\"@Lng:Open;\"/></properties>"
         "<items><item name=\"miSub\"/></items></item>"
         "<separator name=\"x\"/>"
         "<link name=\"miMore\"/>"
         "</items></menu>");
    // The separator element leaves no entry behind, so the link that follows it sits at index 1.
    ASSERT_EQ(Menu->Items()->Count(), 2);
    ASSERT_NE(Item(0), nullptr);
    EXPECT_EQ(Item(0)->Name(), u"miOpen");
    EXPECT_EQ(Item(0)->Count(), 1);
    EXPECT_EQ(Item(0)->Items(0)->Owner(), Item(0)) << "loaded entries belong to their parent";
    auto* link = dynamic_cast<TPYXCustomContextMenuItemLink*>(Menu->Items()->Items(1));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Name(), u"miMore");
    // The qualified call reads the base class's caption, which holds the text found under Open in
    // the section written by SetUp.
    EXPECT_EQ(Item(0)->TMenuItem::Caption(), u"Open file");

    Load("<menu><items><item name=\"miOnly\"/></items></menu>");
    ASSERT_EQ(Menu->Items()->Count(), 1) << "reloading replaces the entries";
    EXPECT_EQ(Item(0)->Name(), u"miOnly");
    Load("<menu/>");
    EXPECT_EQ(Menu->Items()->Count(), 0);
}

TEST_F(PYXContextMenuTest, SavesOnlyWhatEntriesHave)
{
    TPYXCustomContextMenuItem* open = Menu->CreateContextMenuItem();
    open->SetName(u"miOpen");
    Menu->Items()->Add(open);
    // An item made by Add gets the menu as its owner, whereas a loaded child is owned by its
    // parent item.
    TPYXCustomContextMenuItem* sub = open->Add();
    sub->SetName(u"miSub");
    sub->SetCaption(u"Sub");
    EXPECT_EQ(sub->Owner(), Menu) << "added entries belong to the menu";
    // miOpen has no caption and therefore no properties element; miSub has no children and
    // therefore no items element.
    EXPECT_EQ(Save(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                      "<menu><items><item name=\"miOpen\"><items><item name=\"miSub\"><properties>"
                      "<property name=\"Caption\" value=\"Sub\"/></properties></item></items></item></items></menu>");
    const std::string saved = Save();
    Load(saved.substr(saved.find("<menu>")));
    EXPECT_EQ(Save(), saved);
}

TEST_F(PYXContextMenuTest, CaptionsComeFromTheDisplayValueUnlessFixed)
{
    Load("<menu><items><item name=\"miText\"/></items></menu>");
    Item(0)->Bindings()->LinkAdd(Source, u"Text", u"DisplayValue");
    // The literal holds a backslash followed by the letter n, and the item turns those two
    // characters into a CR LF pair.
    Source->SetValue(u"Text", 0, u"Line one\\nLine two");
    EXPECT_EQ(Item(0)->TMenuItem::Caption(), u"Line one\r\nLine two");
    // Writing into Values directly bypasses SetValue, so no notification goes out and the caption
    // stays stale until DoShow.
    Source->Values[u"Text"].second = u"quietly changed";
    EXPECT_EQ(Item(0)->TMenuItem::Caption(), u"Line one\r\nLine two");
    Menu->DoShow();
    EXPECT_EQ(Item(0)->TMenuItem::Caption(), u"quietly changed") << "refreshed when the menu opens";
    Item(0)->SetCaption(u"Fixed");
    EXPECT_EQ(Item(0)->TMenuItem::Caption(), u"Fixed");
}

TEST_F(PYXContextMenuTest, AnInaccessibleItemIsDisabledAndDoesNotRun)
{
    Load("<menu><items><item name=\"miRun\"/></items></menu>");
    Item(0)->Bindings()->LinkAdd(Source, u"Run", u"Action");
    Item(0)->Click();
    EXPECT_EQ(Runs, 1);
    Item(0)->Bindings()->LinkAdd(Source, u"Enabled", u"Accessibility");
    // Zero on the Accessibility pin disables the item, so the next click leaves Runs at 1.
    Source->SetValue(u"Enabled", 0);
    EXPECT_FALSE(Item(0)->Enabled());
    Item(0)->Click();
    EXPECT_EQ(Runs, 1);
}

TEST_F(PYXContextMenuTest, ALinkShowsTheLinkedMenusNameWhileDesigning)
{
    TPYXCustomContextMenuItemLink* link = Menu->CreateContextMenuItemLink();
    Menu->Items()->Add(link);
    link->SetLinkMenu(nullptr);
    EXPECT_EQ(link->TMenuItem::Caption(), u"[unassigned]");
    TPopupMenu* other = New<TPopupMenu>(nullptr);
    other->SetName(u"pmOther");
    link->SetLinkMenu(other);
    EXPECT_EQ(link->TMenuItem::Caption(), u"[pmOther]");
    EXPECT_EQ(link->GetExpandMode(), lemExpandHere);
    IPYXDesignDesktop* saved = DesignDesktop;
    // The expectation below does not abort the test when it fails, so the saved desktop is put
    // back either way.
    DesignDesktop = reinterpret_cast<IPYXDesignDesktop*>(uintptr_t(1)); // only tested for nil
    EXPECT_EQ(link->GetExpandMode(), lemNoExpand);
    DesignDesktop = saved;
    Free(other);
    // The link drops its target when that menu is freed, so it holds no dangling pointer.
    EXPECT_EQ(link->Link(), nullptr);

    TComPtr<IPYXBindingProvider> provider;
    ASSERT_TRUE(Supports(static_cast<TObject*>(Menu), provider));
    void* p = nullptr;
    EXPECT_TRUE(provider->GetService(u"ContextMenu", IPYXBindingServiceMenu::IID, &p));
    TComPtr<IPYXBindingServiceMenu> service;
    // Attach takes over the reference that came with the raw pointer instead of adding a second
    // one.
    service.Attach(static_cast<IPYXBindingServiceMenu*>(p));
    EXPECT_TRUE(service && service->MenuCanShow(false));
}
