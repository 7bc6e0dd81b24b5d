// The main window's settings, the file it opens at start-up, and what it
// keeps in a project beside the skin: the To-Do text and the guidelines.
#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.MagnifierGlass.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.EditorControls.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "platform/os/CodePages.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"

namespace {

constexpr const char16_t* SMainConfigSection = u"SkinEditor";
constexpr const char16_t* SStartupMissing = u"There is no such file.";
constexpr const char16_t* SStartupFolder = u"It is a folder, not a file.";
constexpr const char16_t* SStartupNoSkin = u"The editor opens files of these kinds only:\r\n%s";

// Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool IsValidUtf8Text(std::string_view ABytes)
{
    size_t i = 0;
    while (i < ABytes.size()) {
        const auto c = static_cast<unsigned char>(ABytes[i]);
        size_t length;
        uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07;
        } else {
            // A continuation byte in lead position (0x80 to 0xBF) or a lead byte from 0xF8 up
            // starts no sequence.
            return false;
        }
        // A sequence cut off by the end of the text is invalid; this also keeps the loop below
        // inside the buffer.
        if (i + length > ABytes.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(ABytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits. E2 82 AC starts with 2, becomes 0x82 and ends
            // as 0x20AC, the euro sign.
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs a sequence of the given length; entries 0 and 1 only fill
        // the index. C0 80 decodes to 0, which is below 0x80, so it is overlong and refused.
        constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace

// Only the first argument counts, and it is read as UTF-8. A missing or empty one gives an empty
// name, which ConfigLoad takes as no file asked for.
UnicodeString ORVOSECommandLineFile(int argc, char** argv)
{
    // A name relative to where the program was started from, as a shell user means it.
    return argc > 1 && argv[1] && argv[1][0] ? ExpandFileName(Utf8ToString(argv[1])) : UnicodeString();
}

namespace {
// ConfigLoad reads this while the settings load, so it must be set before that to have an effect.
UnicodeString StartupFile;
} // namespace

const UnicodeString& ORVOSEStartupFile() { return StartupFile; }
void SetORVOSEStartupFile(const UnicodeString& AFileName) { StartupFile = AFileName; }

// The byte order mark lets ORVOSEDecodeToDo recognise the text at its first test, without
// examining the rest.
std::string ORVOSEEncodeToDo(const UnicodeString& AText)
{
    return "\xEF\xBB\xBF" + StringToUtf8(AText);
}

// Tries the surest sign first: a UTF-8 mark, then a UTF-16 mark in either byte order, then
// unmarked text that is valid UTF-8. What is left is read in the default code page. That last step
// accepts any bytes, so it has to stay last.
UnicodeString ORVOSEDecodeToDo(const std::string& ABytes)
{
    const std::string_view bytes(ABytes);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Utf8ToString(bytes.substr(3));
    // An odd length cannot be UTF-16. Such bytes fall through, fail the UTF-8 check on their first
    // byte and end in the code page branch.
    if (bytes.size() >= 2 && (bytes.size() % 2) == 0 && (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))) {
        const bool little = bytes[0] == '\xFF';
        UnicodeString text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(bytes[i + (little ? 0 : 1)]);
            const auto hi = static_cast<unsigned char>(bytes[i + (little ? 1 : 0)]);
            // After FE FF the high byte comes first: 04 10 gives lo 0x10 and hi 0x04, so 0x0410.
            text += char16_t(lo | (hi << 8));
        }
        return text;
    }
    if (IsValidUtf8Text(bytes))
        return Utf8ToString(bytes);
    return AnsiToUnicode(bytes, DefaultCodePage.load());
}

UnicodeString TORVOSEMainForm::GetDockingLayoutFileName(const UnicodeString& AConfigFileName)
{
    // The new ending has no dot of its own, so Settings.ini leads to SettingsDesktop.layout in the
    // same folder.
    return ChangeFileExt(AConfigFileName, u"Desktop.layout");
}

UnicodeString TORVOSEMainForm::GetDockingLayoutFileName() const
{
    return GetDockingLayoutFileName(CoreConfigFile()->FileName());
}

void TORVOSEMainForm::ReportStartupFile(const UnicodeString& AFileName, const UnicodeString& AReason)
{
    FProjectManager->ReportUnopened(AFileName, AReason);
}

void TORVOSEMainForm::ShowLanguageDialog()
{
    // With no language file there is nothing to choose.
    TNUXStringList files;
    EnumLanguageFiles(&files);
    if (files.Count() > 0)
        TNUXLanguageDialog::Execute(Handle());
}

void TORVOSEMainForm::ConfigLoad(TNUXIniFile* AConfig)
{
    const UnicodeString section = SMainConfigSection;
    // No section yet means that no settings were saved before, so the language is asked for first.
    if (!AConfig->ExistsSection(section)) {
        ShowLanguageDialog();
        // The language chosen outlives a crash before the first exit.
        AConfig->UpdateFile();
    }
    LoadPosition(AConfig);
    FProjectManager->ConfigLoad(AConfig);
    FDockSite->LoadLayoutFromFile(GetDockingLayoutFileName(static_cast<TNUXIniFile*>(AConfig)->FileName()));
    tvObjectInspector->ConfigLoad(AConfig, section, u"ObjectInspector");
    cbShowGrid->SetChecked(AConfig->ReadBool(section, u"ZoomGrid", false));
    cbDockChildren->SetChecked(AConfig->ReadBool(section, u"DockChildren", false));
    // Called directly, so the desktop takes the setting whether or not the check box reports a
    // change.
    DockChildrenClick(cbDockChildren);
    DesignDesktop->ConfigLoad(AConfig, section);
    TORVOSECloneHelper::OffsetClonnedElements = AConfig->ReadBool(section, u"OffsetClonnedElements", true);
    CustomProvidersEditorGroupValues = AConfig->ReadBool(section, u"CustomProvidersEditorGroupValues", true);
    SetGridColor(AConfig->ReadColor(section, u"ZoomCellColor", 0));
    // The value comes from a file that can be edited by hand, so it is brought into range before
    // use. ZoomChanged also reads cbShowGrid, which is why that box was set earlier.
    spZoom->SetValue(std::clamp(AConfig->ReadInteger(section, u"Zoom", MinZoom), MinZoom, MaxZoom));
    ZoomChanged(spZoom);
    SetRulers(AConfig->ReadBool(section, u"Rulers", true));

    // An argument that is no skin gives way to the last project. The
    // designer asked for that file, so is told why it did not open.
    UnicodeString fileName = ORVOSEStartupFile();
    const bool exists = !fileName.empty() && FileExists(fileName) && !DirectoryExists(fileName);
    const UnicodeString exts = SkinManager()->SupportsExts();
    const bool supported = exists && WideIsMaskListContainsExt(exts, WideExtractFileExt(fileName));
    // A missing file or a folder is reported in any case. A file of another kind is reported here
    // only if the last project takes its place; otherwise its name stays and goes on to Load
    // below.
    if (!fileName.empty() && !exists)
        ReportStartupFile(fileName, DirectoryExists(fileName) ? SStartupFolder : SStartupMissing);
    else if (exists && !supported && FProjectManager->AutoLoadLastProject())
        ReportStartupFile(fileName, Format(SStartupNoSkin, {exts}));
    if (!supported && FProjectManager->AutoLoadLastProject())
        fileName = AConfig->ReadString(section, u"LastProject", u"");
    // Checked anew, because the name may now be that of the last project, which can have been
    // moved or deleted since. In that case the editor opens without a project.
    if (!fileName.empty() && FileExists(fileName) && !DirectoryExists(fileName) && ORVOSESkinRuntime())
        FProjectManager->Load(fileName);
}

// ConfigSave fills the configuration object and UpdateFile writes it out. A failed write is only
// logged, so it does not stop the caller.
void TORVOSEMainForm::SaveSettings()
{
    TORVOConfigFile* config = CoreConfigFile();
    ConfigSave(config);
    if (!config->UpdateFile())
        AddDebugMessage(Format(u"The settings could not be written to \"%s\".", {config->FileName()}));
}

// The key names must match those in ConfigLoad to the letter, odd spellings included, or settings
// already stored would be lost. The grid colour is taken from the loupe's style, since
// SetGridColor keeps it there.
void TORVOSEMainForm::ConfigSave(TNUXIniFile* AConfig)
{
    const UnicodeString section = SMainConfigSection;
    SavePosition(AConfig);
    FProjectManager->ConfigSave(AConfig);
    FDockSite->SaveLayoutToFile(GetDockingLayoutFileName(AConfig->FileName()));
    tvObjectInspector->ConfigSave(AConfig, section, u"ObjectInspector");
    DesignDesktop->ConfigSave(AConfig, section);
    AConfig->WriteColor(section, u"ZoomCellColor", seZoom->Style()->ColorGridLine()->AsColor());
    AConfig->WriteBool(section, u"CustomProvidersEditorGroupValues", CustomProvidersEditorGroupValues);
    AConfig->WriteBool(section, u"OffsetClonnedElements", TORVOSECloneHelper::OffsetClonnedElements);
    AConfig->WriteBool(section, u"DockChildren", cbDockChildren->Checked());
    AConfig->WriteBool(section, u"Rulers", Rulers());
    AConfig->WriteBool(section, u"ZoomGrid", cbShowGrid->Checked());
    AConfig->WriteInteger(section, u"Zoom", spZoom->Value().AsInteger());
    AConfig->WriteString(section, u"LastProject", FProjectManager->FileName());
}

// --- The project's owner ------------------------------------------------------------

void TORVOSEMainForm::StoreEditorData(TPYXSkinResources* AResources, bool AForBuild)
{
    if (AForBuild)
        return; // packages carry neither
    // An empty list is no file, as a project without one reads: so a
    // project that was not edited does not count as changed.
    if (const UnicodeString todo = meToDo->Text(); !todo.empty()) {
        const std::string bytes = ORVOSEEncodeToDo(todo);
        // EndProjectLoading looks the text up under this same name.
        AResources->Files()->Add(SToDoFileName)->Data()->Stream()->WriteBuffer(bytes.data(), Integer(bytes.size()));
    }
    TNUXXMLDocument guidelines;
    // SaveGuidelines returns false when there are none, and then no schema is stored, by the same
    // rule as for the To-Do text.
    if (SaveGuidelines(&guidelines))
        AResources->SaveSchema(SGuidelinesSchema, &guidelines, u".xml");
}

// Must be paired with EndProjectLoading, which releases both locks; without it the tree and the
// desktop would stay frozen.
void TORVOSEMainForm::BeginProjectLoading()
{
    DesignDesktop->LockRedraw();
    tvStructure->BeginLongOperation();
}

// Fills the window from the loaded skin and releases the locks of BeginProjectLoading in reverse
// order, on success and on failure alike. AResources may be null: the To-Do text is then cleared
// and the guidelines are loaded from an empty document.
void TORVOSEMainForm::EndProjectLoading(TPYXSkinResources* AResources)
{
    try {
        tlLog->Clear();
        ReloadStructure();
        DesignDesktop->SetCurrentForm(nullptr);
        // Set afresh: the mode is applied to the new forms.
        DesignDesktop->SetDockAllChildrenToMastersDockSite(!cbDockChildren->Checked());
        // The opposite value was set just before, so this one arrives as a real change.
        DockChildrenClick(cbDockChildren);
        // The tabs carry the running skin's master forms; the active one is edited.
        auto* manager = ORVOSESkinRuntime() ? dynamic_cast<TPYXManager*>(ORVOSESkinRuntime()->Owner()) : nullptr;
        TORVOSEHelper::PopulateDesktopTabs(DesktopTabs, manager ? manager->Forms() : std::vector<TPYXForm*>{});
        // The new skin may have fewer tabs than the last one. With no tabs at all the index
        // becomes 0 and ApplyDesktopTab selects no form.
        if (DesktopTabs->ActiveIndex() >= DesktopTabs->Tabs()->Count())
            DesktopTabs->SetActiveIndex(0);
        ApplyDesktopTab();
        // Without master forms of the preview the skin's first form is edited.
        if (TPYXForm* main = manager ? manager->MainForm() : nullptr;
            !DesignDesktop->CurrentForm() && main && !main->MasterForm())
            DesignDesktop->SetCurrentForm(main);
        // The form to edit has been chosen only now, so the tree is built again for it.
        ReloadStructure();
        UpdateCaption();
        TMemoryStream* todo = nullptr;
        if (AResources && AResources->Files()->Find(SToDoFileName, todo)) {
            std::string bytes(size_t(todo->Size()), '\0');
            // The stream may have been left at its end by whoever used it last; reading has to
            // start at the first byte.
            todo->SetPosition(0);
            if (!bytes.empty())
                todo->ReadBuffer(bytes.data(), Integer(bytes.size()));
            meToDo->SetText(ORVOSEDecodeToDo(bytes));
        } else {
            meToDo->Clear();
        }
        TNUXXMLDocument guidelines;
        if (AResources)
            AResources->LoadSchema(SGuidelinesSchema, &guidelines);
        LoadGuidelines(&guidelines);
        // Runs while the redraw lock still holds, so messages queued by the loading are handled
        // before the first repaint.
        Application->ProcessMessages();
    } catch (...) {
        tvStructure->EndLongOperation();
        DesignDesktop->UnlockRedraw();
        throw;
    }
    tvStructure->EndLongOperation();
    DesignDesktop->UnlockRedraw();
}
