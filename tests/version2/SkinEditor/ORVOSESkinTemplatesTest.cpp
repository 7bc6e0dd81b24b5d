// The built-in skin templates: what the generator makes is what is
// committed, and each one loads into the three frames with its windows laid
// out and saves back unchanged.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/classes/Resources.h"
#include "platform/os/Files.h"
#include "tests/version2/SkinEditor/DesktopFramesTestSupport.h"
#include "tools/v2-skin-templates/SkinTemplates.h"

namespace v2 {
namespace {

// Templates are read from the program's resources as raw bytes and checked in two ways. First each
// generated file is compared with the resource of the same name; a resource that is not found
// comes back as an empty string, which that test rejects before comparing. Then each template is
// applied to the frames, its placement and ini values are checked, and SaveAndReload collects the
// objects from those frames into a new package, which is compared with the loaded one by section
// and by file.
std::string TemplateBytes(std::u16string_view AName)
{
    const auto data = FindResourceData(HInstance, AName, u"DATA");
    return data ? std::string(reinterpret_cast<const char*>(data->data()), data->size()) : std::string();
}

class V2SkinTemplatesTest : public TDesktopFramesTest {
protected:
    // Saved as the editor saves, through a file, and read back.
    TOwned<TORVOSkinPackage> SaveAndReload(bool AAllInOne)
    {
        const UnicodeString temp = GetTempFileName(GetTempPath(), u"ovk");
        auto* helper = New<TORVOSEOVK3SaveHelper>(temp);
        helper->SaveObjects(CollectSkinObjects(Frames));
        // The virtual objects write into the helper's own ini, so this has to come before Save
        // puts the file together.
        SaveVirtualObjects(helper->GetIni());
        helper->Save(AAllInOne, false);
        Free(helper);
        TOwned<TORVOSkinPackage> saved(New<TORVOSkinPackage>(false));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(saved->LoadFromFile(temp));
        DeleteFile(temp);
        return saved;
    }
};

// cmake --build <dir> --target v2_skin_templates_resources rewrites the files.
TEST_F(V2SkinTemplatesTest, TheCommittedTemplatesAreWhatTheGeneratorMakes)
{
    for (const TV2SkinTemplateFile& file : V2SkinTemplateFiles()) {
        const size_t slash = file.Path.find(u'/'), dot = file.Path.rfind(u'.');
        // The resource name is what lies between the first slash and the last dot. For a path such
        // as x/DEFAULT.y the slash is at 1 and the dot at 9, so 9 - 1 - 1 = 7 characters are
        // taken.
        const std::string committed = TemplateBytes(file.Path.substr(slash + 1, dot - slash - 1));
        ASSERT_FALSE(committed.empty()) << StringToUtf8(file.Path);
        // Compared inside EXPECT_TRUE so that a mismatch prints the path and not the whole binary
        // contents.
        EXPECT_TRUE(committed == file.Bytes) << StringToUtf8(file.Path);
    }
}

TEST_F(V2SkinTemplatesTest, EachTemplateLoadsIntoTheFramesAndSavesBackUnchanged)
{
    for (auto [name, allInOne] : {std::pair{u"DEFAULT", false}, std::pair{u"DEFAULT2", true}}) {
        SCOPED_TRACE(StringToUtf8(name));
        const std::string bytes = TemplateBytes(name);
        Apply(bytes, allInOne);
        TORVOIniFileW* ini = Package->Info()->Ini();
        // The opposite of the expected value goes in as the fallback, so a missing key fails the
        // check.
        EXPECT_EQ(ini->ReadBool(u"FILE", u"AllInOneMode", false, !allInOne), allInOne);
        TORVOSEMainDesktopFrame* main = Frames.Main;
        EXPECT_EQ(main->MainFrame->BoundsRect(), (TRect{0, 0, 349, 170}));
        if (allInOne) {
            EXPECT_EQ(main->EqualizerFrame->Parent(), main->MainLayoutBox);
            // The main frame ends at 170, so the equalizer begins right there.
            EXPECT_EQ(main->EqualizerFrame->Top(), 170) << "laid out below the main window";
            EXPECT_EQ(main->ClientRect(), main->MainLayoutBox->ClientRect());
            EXPECT_TRUE(main->MinimalSize()->Enabled());
        } else {
            EXPECT_EQ(main->EqualizerFrame->Left(), main->MainLayoutBox->Width() - 8) << "right, overlapping by 8";
            EXPECT_EQ(main->EqualizerFrame->Top(), 25) << "centred on the main window";
        }
        EXPECT_GT(main->Container->Height(), 0);
        EXPECT_EQ(Frames.Tray->Indent(), 2);
        EXPECT_EQ(Frames.QuickFileInfo->ClientRect(), (TRect{0, 0, 260, 120}));
        UnicodeString value;
        ini->ReadString(u"EquaForm", u"Extends", value, false, u"");
        EXPECT_EQ(value, u"8,-1,8,0");
        for (auto [key, expected] : {std::pair{u"Overlay", u"16777215"}, std::pair{u"OverlayAlpha", u"200"},
                                     std::pair{u"SelectionAlpha", u"255"}, std::pair{u"Header", u"Tahoma,1154559,12,2"}}) {
            ini->ReadString(u"Playlist", key, value, false, u"");
            EXPECT_EQ(value, expected) << StringToUtf8(key);
        }

        TOwned<TORVOSkinPackage> saved = SaveAndReload(allInOne);
        TORVOIniFileW* again = saved->Info()->Ini();
        // With equal counts and each loaded section compared below, a section added by saving
        // cannot go unseen.
        ASSERT_EQ(again->Sections().Count(), ini->Sections().Count());
        for (Integer i = 0; i < ini->Sections().Count(); ++i) {
            const UnicodeString section = ini->Section(i)->Name();
            EXPECT_EQ(again->ReadSectionText(section), ini->ReadSectionText(section)) << StringToUtf8(section);
        }
        TORVOSkinPackageFiles* files = Package->Files();
        for (Integer i = 0; i < files->Count(); ++i) {
            TORVOSkinPackageFileEntry* entry = files->Items(i);
            // The ini is already compared by section, so its bytes need not match.
            if (entry->Name() == "main.ini")
                continue;
            TORVOSkinPackageFileEntry* copy = nullptr;
            ASSERT_TRUE(saved->Files()->Find(entry->Name(), copy)) << entry->Name();
            EXPECT_TRUE(copy->Data() == entry->Data()) << entry->Name();
        }
        EXPECT_EQ(saved->Files()->Count(), files->Count());
        EXPECT_EQ(saved->Files()->Aliases().size(), files->Aliases().size());
    }
}

} // namespace
} // namespace v2
