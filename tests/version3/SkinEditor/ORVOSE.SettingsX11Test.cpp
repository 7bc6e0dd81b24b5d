// ORVO3SE's settings reach the disk as they are made, not only at a clean
// exit: the language chosen at the first start, what the options dialog
// applies, a command's switch and the panels' layout, each read back from
// the file while the program still runs (the end-to-end fixture says how to
// run it).
#include "tests/version3/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"

#include "platform/dock/DockBars.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/SkinEditor/ORVOOptionsDialog.h"
#include "version3/SkinEditor/ORVOSE.Options.Editor.h"
#include "version3/SkinEditor/ORVOSE.Rulers.h"

namespace v3 {
namespace {

// The settings file as it lies on disk now.
std::unique_ptr<TNUXIniFile> OnDisk()
{
    auto ini = std::make_unique<TNUXIniFile>();
    ini->LoadFromFile(CoreConfigFile()->FileName());
    return ini;
}

TPoint Centre(TControl* AControl, const TRect& R)
{
    return AControl->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

class ORVOSESettingsX11Test : public ORVOSEEndToEndX11Test {
protected:
    // A main menu entry's item, clicked as a designer clicks it.
    void MenuCommand(const std::string& AName, TNUXPopup* TORVOSEMainForm::*AMenu, TAction* TORVOSEMainForm::*AAction)
    {
        Click(AName + ": the menu", [this, AMenu] {
            if (AnyModalShown() || GetActiveWindow() != Main->Handle())
                return NoPoint;
            TDockMenuBar* bar = Main->MenuBar();
            for (Integer i = 0; i < bar->MenuCount(); ++i)
                if (bar->Menus(i) == Main->*AMenu)
                    return Centre(bar, bar->EntryRect(i));
            return NoPoint;
        });
        Click(AName + ": the item", [this, AMenu, AAction] {
            TNUXMenuPopupWindow* window = (Main->*AMenu)->PopupWindow();
            for (Integer i = 0; window && window->HandleAllocated() && i < window->ControlCount(); ++i)
                if (auto* item = dynamic_cast<TNUXMenuItemControl*>(window->Controls(i)))
                    if (item->MenuItem()->Action() == Main->*AAction)
                        return Centre(window, item->BoundsRect());
            return NoPoint;
        });
    }
};

TEST_F(ORVOSESettingsX11Test, TheLanguageOptionsACommandAndThePanelsAreOnDiskBeforeTheProgramEnds)
{
    // The first start asks the language: chosen, it is on disk at once.
    FirstStart = true;
    Click("the language dialog's OK", [] {
        auto* dialog = Shown<TNUXLanguageDialog>();
        return dialog ? CentreOf(dialog->ButtonOK()) : NoPoint;
    });
    Step("the language on disk", [] {
        if (Shown<TNUXLanguageDialog>())
            return false;
        EXPECT_EQ(OnDisk()->ReadString(u"SkinEditor", u"Language", u""), u"English.lng");
        return true;
    });
    Click("the template", [] {
        auto* dialog = Shown<TORVOSENewProjectDialog>();
        return dialog ? CentreOf(dialog->SkinCustomButton()) : NoPoint;
    });
    Step("the new project", [this] { return !AnyModalShown() && SkinShown() && GetActiveWindow() == Main->Handle(); });

    // Options: the editing page's "offset cloned elements" box, Apply.
    Press("Ctrl+P", 0x70, {KeyControl});
    auto editing = std::make_shared<TORVOSEOptionsEditingFrame*>();
    Click("the editing page", [] {
        TORVOOptionsForm* dialog = TORVOOptionsForm::Instance();
        TORVOOptionsMenuItem* row = dialog && dialog->Visible() ? dialog->Menu()->FindID(15) : nullptr;
        if (!row)
            return NoPoint;
        const TRect r = row->GetContentRect();
        return dialog->Menu()->ClientToScreen({r.Left + 60, (r.Top + r.Bottom) / 2});
    });
    Click("the box", [editing] {
        TORVOOptionsMenuItem* row = TORVOOptionsForm::Instance()->Menu()->FindID(15);
        *editing = dynamic_cast<TORVOSEOptionsEditingFrame*>(FindControl(row->Handle()));
        return *editing && (*editing)->Visible() ? CentreOf((*editing)->CheckBox(4)) : NoPoint;
    });
    Click("Apply", [] {
        TNUXButton* apply = TORVOOptionsForm::Instance()->OkButton();
        return apply->Enabled() ? CentreOf(apply) : NoPoint;
    });
    Step("applied on disk", [] {
        if (TORVOOptionsForm::Instance()->OkButton()->Enabled())
            return false;
        EXPECT_FALSE(OnDisk()->ReadBool(u"SkinEditor", u"OffsetClonnedElements", true));
        return true;
    });
    // Escape closes the dialog, from the page's box too.
    Press("Escape", KeyEscape);
    Step("closed", [this] {
        TORVOOptionsForm* dialog = TORVOOptionsForm::Instance();
        return (!dialog || !dialog->Visible()) && GetActiveWindow() == Main->Handle();
    });

    // A command's switch: Desktop > Rulers.
    MenuCommand("Rulers", &TORVOSEMainForm::pmDesktop, &TORVOSEMainForm::acRulers);
    Step("the rulers on disk", [this] {
        if (Main->ruHorizontal->Visible())
            return false;
        EXPECT_FALSE(OnDisk()->ReadBool(u"SkinEditor", u"Rulers", true));
        return true;
    });

    // The panels: Windows > Magnifier hides it, and the layout file says so.
    auto layout = std::make_shared<std::string>();
    Step("the layout before", [layout] {
        *layout = ReadBytes(StringToUtf8(TORVOSEMainForm::GetDockingLayoutFileName(CoreConfigFile()->FileName())));
        return true;
    });
    MenuCommand("Magnifier", &TORVOSEMainForm::pmWindows, &TORVOSEMainForm::acShowZoom);
    Step("the layout on disk", [this, layout] {
        if (Main->dpZoom->Visible())
            return false;
        const std::string now =
            ReadBytes(StringToUtf8(TORVOSEMainForm::GetDockingLayoutFileName(CoreConfigFile()->FileName())));
        EXPECT_FALSE(now.empty());
        EXPECT_NE(now, *layout) << "the hidden panel is in the file";
        return true;
    });
    // Options' Apply may have touched the project: then its question is
    // answered No.
    Step("close", [this] {
        if (AnyModalShown())
            return false;
        if (Project()->GetModified())
            Click("No", [] { return CentreOf(BoxButton(Shown<TCustomForm>(), u"No")); });
        Main->Close();
        return true;
    });
    RunProgram();
}

} // namespace
} // namespace v3
