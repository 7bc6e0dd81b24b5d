// ORVOSE end to end, as a skin designer uses it: the program's own main
// window, units and skin runtime, run by the application's message loop;
// the designer's pointer moves and clicks through XTest, and each step
// checks what the window shows and what lies on disk. ctest runs it as the
// entry SkinEditorEndToEndX11 on the display ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEditor --gtest_filter='ORVOSEEndToEndX11Test.*'
// (one command line). Elsewhere it skips.
#include "tests/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"

using namespace orvose_e2e;

// The calls below only queue steps; they run one after another once RunProgram starts the message
// loop. The steps share this function's locals by reference, so a later step relies on what an
// earlier one stored in text, panel, before or placed. A step that returns false is run again,
// which is how the test waits. When a control was not found, the steps that need it return true at
// once, so one failure does not end in a null access.
TEST_F(ORVOSEEndToEndX11Test, ADesignerMakesASkinFromANewProjectSavesBuildsAndRunsIt)
{
    const fs::path project = Folder / "work" / "Walk.ovk4proj";
    WriteDesignersProject(project);
    const fs::path builds = Folder / "builds";
    const fs::path player = Folder / "player.sh";
    const fs::path playerArgs = Folder / "player-args.txt";
    fs::create_directories(builds);
    // A stand-alone shell script plays the part of the player. It writes each argument it receives
    // on a line of its own, so a later step can compare the whole command line, including how many
    // arguments there were.
    E2EWriteFile(player, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + playerArgs.string() + "'\n");
    // Without the execute permission the script could not be started as a program.
    fs::permissions(player, fs::perms::owner_all);
    MakeMainWindow([&](TNUXIniFile* AConfig) {
        AConfig->WriteBool(u"SkinEditor", u"BackupBeforeSave", true);
        AConfig->WriteString(u"SkinEditor", u"PlayerFileName", Utf8ToString(player.string()));
        // As a designer types a folder: without the trailing delimiter.
        AConfig->WriteString(u"SkinEditor", u"BuildOutputPath", Utf8ToString(builds.string()));
    });

    Step("a new project opens with a main form", [&] {
        if (!ProjectShown())
            return false;
        EXPECT_EQ(EditedForm()->Parent(), Main->DesignDesktop);
        EXPECT_EQ(Main->Caption(), u"ORVO Skin Editor - NewSkin.ovk4proj");
        return true;
    });
    Step("open the designer's project", [&] {
        // Loading must leave the project unmodified. Later steps read Modified as the sign that an
        // inspector edit was noticed, and that means something only when it starts out false.
        Main->ProjectManager()->Load(Utf8ToString(project.string()));
        EXPECT_EQ(Main->ProjectManager()->FileName(), Utf8ToString(project.string()));
        EXPECT_EQ(Main->Caption(), u"ORVO Skin Editor - Walk.ovk4proj");
        EXPECT_FALSE(Main->ProjectManager()->Modified()) << "nothing edited yet";
        EXPECT_TRUE(EditedForm() && EditedForm()->Name() == SMainFormName) << "its form is the edited one";
        if (EditedForm()) {
            EXPECT_EQ(EditedForm()->Parent(), Main->DesignDesktop);
            EXPECT_EQ(GetParent(EditedForm()->Handle()), Main->DesignDesktop->Handle()) << "its window lies on the desktop";
        }
        return true;
    });
    Step("the form runs live on the design desktop", [&] {
        TPYXForm* form = EditedForm();
        // The layer holds the form's own rendering. It can still be empty when the step first
        // runs, and the comparison with the screen has to wait until something was painted.
        TNUXAlphaLayer* layer = form->Layer();
        if (!layer || layer->Empty())
            return false;
        X11Screenshot("orvose-e2e-new-project");
        const TRect content = layer->ClientRect();
        const std::vector<uint32_t> shown = E2EShownContent(form, content);
        EXPECT_EQ(shown.size(), size_t(layer->Pixels()));
        Integer opaque = 0, same = 0;
        // The loop is bounded by both sizes because the size check above does not stop the step: a
        // screen region that could not be read comes back empty, and indexing it by the layer's
        // pixel count would run past its end.
        for (Integer i = 0; i < layer->Pixels() && size_t(i) < shown.size(); ++i) {
            const TRGBQuad& c = layer->Colors()[i];
            // Pixels that are not fully opaque are left out, since the screen shows them mixed
            // with what lies beneath, so their colour need not equal the layer's.
            if (c.rgbReserved != 255)
                continue;
            ++opaque;
            // Packs the layer's pixel as 0xRRGGBB, the form in which the screen is read back: red
            // 0x20, green 0xC0 and blue 0x30 become 0x20C030. The comparison adds 1 for a match
            // and 0 otherwise.
            same += shown[size_t(i)] == ((uint32_t(c.rgbRed) << 16) | (uint32_t(c.rgbGreen) << 8) | c.rgbBlue);
        }
        EXPECT_GT(opaque, layer->Pixels() / 2) << "the form paints its content";
        // The selection frame lies over a ring of the form.
        EXPECT_GE(same, opaque * 95 / 100) << "the screen shows the form's own rendering";
        return true;
    });
    // A text display from the palette, dropped onto the form.
    TORVOSEComponentBarItem* textItem = nullptr;
    Step("the palette has the text display", [&] {
        EXPECT_TRUE(Main->cbPalette->FindItemByClass(TPYXTextDisplay::StaticClass(), textItem));
        if (textItem && !textItem->Visible())
            ADD_FAILURE() << "the text display's palette button is not shown";
        return true;
    });
    Click("choose the text display in the palette", [&] {
        // The point is worked out when the step runs, because the item is found by an earlier step
        // and is still null while the steps are being queued.
        return textItem ? Main->cbPalette->ClientToScreen(E2ECenter(textItem->Bounds())) : TPoint{0, 0};
    });
    Step("the palette holds the choice", [&] {
        EXPECT_EQ(Main->cbPalette->Selected(), textItem);
        return true;
    });
    Click("drop it onto the form", [&] { return EditedForm()->ContentToScreen({40, 40}); });
    TPYXTextDisplay* text = nullptr;
    Step("the new control is selected", [&] {
        text = dynamic_cast<TPYXTextDisplay*>(Main->DesignDesktop->SelectedObject());
        EXPECT_NE(text, nullptr) << "a text display was dropped and selected";
        // The palette must have let go of its choice. The later clicks on the form are meant to
        // select, and with a class still chosen they could drop further controls instead.
        EXPECT_EQ(Main->cbPalette->Selected(), nullptr) << "the palette's choice is cleared";
        if (text) {
            EXPECT_EQ(text->Name(), u"TextDisplay");
            EXPECT_NE(Main->tvStructure->RootNode()->Find(text, true), nullptr) << "the tree lists it";
            EXPECT_EQ(Main->tvObjectInspector->InspectedObject(), text);
        }
        X11Screenshot("orvose-e2e-dropped");
        return true;
    });

    // The dropped control is already selected, so focusing its node at once would prove nothing.
    // The form's node is focused first, which moves the selection away; going back to the
    // control's node is then a real change that has to reach both the desktop and the inspector.
    Step("select in the structure tree", [&] {
        TNUXTreeListNode* formNode = Main->tvStructure->RootNode()->Find(EditedForm(), true);
        EXPECT_NE(formNode, nullptr);
        if (formNode) {
            Main->tvStructure->SetFocusedNode(formNode);
            EXPECT_EQ(Main->DesignDesktop->SelectedObject(), EditedForm());
        }
        if (TNUXTreeListNode* node = text ? Main->tvStructure->RootNode()->Find(text, true) : nullptr) {
            Main->tvStructure->SetFocusedNode(node);
            EXPECT_EQ(Main->DesignDesktop->SelectedObject(), text);
            EXPECT_EQ(Main->tvObjectInspector->InspectedObject(), text);
        }
        return true;
    });
    Click("click the form beside the control", [&] {
        // Ten pixels in from the lower right corner of the content is far from the control dropped
        // near 40, 40. What lies there may be the form or a container on it, so the next step only
        // asks for a selection that is not the text display.
        const TRect content = EditedForm()->ContentRect();
        return EditedForm()->ContentToScreen({content.Right - 10, content.Bottom - 10});
    });
    Step("the click selected what lies there", [&] {
        EXPECT_NE(Main->DesignDesktop->SelectedObject(), text);
        EXPECT_NE(Main->DesignDesktop->SelectedObject(), nullptr);
        return true;
    });
    Click("click the control on the canvas", [&] {
        return text ? EditedForm()->ContentToScreen(E2ECenter(text->BoundsRect())) : TPoint{0, 0};
    });
    Step("the control is selected again", [&] {
        EXPECT_EQ(Main->DesignDesktop->SelectedObject(), text);
        const TNUXTreeListNode* focused = Main->tvStructure->FocusedNode();
        EXPECT_TRUE(focused && focused->Data() == text) << "the tree follows the canvas";
        return true;
    });

    // Inspector edits repaint the form.
    std::vector<uint32_t> before;
    Step("type a text into the inspector", [&] {
        if (!text)
            return true;
        // The picture is taken before the value changes. The property itself is checked in this
        // step, but the screen only in the next one, since the form repaints through the message
        // loop after this step has returned.
        before = E2EShownContent(EditedForm(), text->BoundsRect());
        TNUXObjectInspectorNode* node = Main->tvObjectInspector->FindItem(u"Template");
        EXPECT_NE(node, nullptr) << "the inspector lists the text";
        if (node)
            node->SetValue(1, u"Hello, designer");
        EXPECT_EQ(text->Template(), u"Hello, designer");
        EXPECT_TRUE(Main->ProjectManager()->Modified());
        return true;
    });
    Step("the form shows the text", [&] {
        if (!text)
            return true;
        X11Screenshot("orvose-e2e-text");
        EXPECT_NE(E2EShownContent(EditedForm(), text->BoundsRect()), before) << "the form repainted the control";
        // Takes a new reference picture with the text already in it. Otherwise the colour step
        // would compare against the state before the text and pass even if the colour changed
        // nothing.
        before = E2EShownContent(EditedForm(), text->BoundsRect());
        return true;
    });
    Step("pick a colour in the inspector", [&] {
        if (!text)
            return true;
        // The colour's row is its picker's: what the picker's dialog would write.
        TNUXObjectInspectorNode* node = Main->tvObjectInspector->FindItem(u"Color");
        auto* editor = node ? dynamic_cast<TNUXAlphaColorPropertyEditor*>(node->PropertyEditor()) : nullptr;
        EXPECT_NE(editor, nullptr) << "the inspector lists the colour with its picker";
        if (!editor)
            return true;
        // The old value is kept to show that the new colour really differs. If it were the same,
        // the next step would wait for a repaint that has nothing to show.
        const TAlphaColor old = text->Color()->Value();
        editor->SetValueAsColor(0xFFFF0000);
        EXPECT_NE(text->Color()->Value(), old) << StringToUtf8(node->Values(1));
        return true;
    });
    Step("the form shows the colour", [&] {
        if (!text)
            return true;
        X11Screenshot("orvose-e2e-colour");
        EXPECT_NE(E2EShownContent(EditedForm(), text->BoundsRect()), before) << "the form repainted the control";
        return true;
    });

    // The panel's texture from a picture, through the inspector's texture dialog.
    TPYXLayoutContainer* panel = nullptr;
    std::vector<uint32_t> panelBefore;
    const TRect panelSpot{200, 120, 300, 180}; // clear of the text display
    Step("select the panel and open its texture", [&] {
        TPYXLayoutCustomItem* item = nullptr;
        EXPECT_TRUE(SkinEngineManager()->FindLayoutItem(u"Panel", item));
        panel = dynamic_cast<TPYXLayoutContainer*>(item);
        if (!panel)
            return true;
        Main->DesignDesktop->SetSelectedObject(panel);
        EXPECT_EQ(Main->tvObjectInspector->InspectedObject(), panel);
        // Read before the dialog opens, so that the later comparison shows what the dialog changed
        // in this part of the panel.
        panelBefore = E2EShownContent(EditedForm(), panelSpot);
        TNUXObjectInspectorNode* node = Main->tvObjectInspector->FindItem(u"Texture");
        auto* editor = node ? dynamic_cast<TORVOSETexturePropertyEditor*>(node->PropertyEditor()) : nullptr;
        EXPECT_NE(editor, nullptr) << "the inspector lists the texture with its dialog";
        if (editor)
            editor->Edit(); // modal: the next step runs inside it
        return true;
    });
    // This step runs while Edit of the previous one is still waiting for its dialog. It returns
    // false until the dialog is up. Pressing OK at its end lets Edit return, and with it the
    // previous step.
    Step("load a picture in the texture dialog and press OK", [&] {
        auto* dialog = dynamic_cast<TORVOSETextureEditorForm*>(E2EShownModalForm());
        if (!panel)
            return true;
        if (!dialog)
            return false;
        TNUXSkinImage* picture = New<TNUXSkinImage>();
        // TRGBQuad lists blue, green, red and then the reserved byte, so 0x30, 0xC0, 0x20 is the
        // colour 0x20C030 that the screen check counts. One plain colour stays the same however
        // the picture is stretched.
        std::vector<TRGBQuad> bits(size_t(32 * 32), TRGBQuad{0x30, 0xC0, 0x20, 0xFF}); // green, 0x20C030
        picture->LoadFromBits(bits.data(), 32, 32);
        const UnicodeString file = Utf8ToString((Folder / "green.png").string());
        ORVOSESaveImageAsPNGFile(picture, file);
        // The picture was needed only to write the file; the dialog loads it from disk by name.
        Free(picture);
        dialog->LoadImageFile(file);
        X11Screenshot("orvose-e2e-texture-dialog");
        dialog->btnOk->Click();
        return true;
    });
    Step("the form shows the panel's new texture", [&] {
        if (!panel)
            return true;
        // While the dialog is still shown it may cover the form and the texture may not be written
        // yet, so the step waits for it to close.
        if (E2EShownModalForm())
            return false;
        EXPECT_EQ(panel->Texture()->Image()->Width(), 32) << "the dialog wrote the picture into the texture";
        EXPECT_TRUE(Main->ProjectManager()->Modified());
        const std::vector<uint32_t> shown = E2EShownContent(EditedForm(), panelSpot);
        EXPECT_NE(shown, panelBefore) << "the form repainted the panel";
        // The spot is 100 by 60 pixels, so more than 3000 of its 6000 pixels must be exactly this
        // green. An unreadable screen gives 0 of 0, which fails the comparison too.
        const Integer green = Integer(std::count(shown.begin(), shown.end(), 0x20C030u));
        EXPECT_GT(green, Integer(shown.size()) / 2) << "with the picture's colour";
        EXPECT_GE(E2EShownPercent(EditedForm(), panelSpot), 95) << "as the form renders it";
        X11Screenshot("orvose-e2e-texture");
        // Puts the selection back on the text display, which the drag and the copy and paste steps
        // below work on.
        if (text)
            Main->DesignDesktop->SetSelectedObject(text);
        return true;
    });

    // A quick drag on the canvas, one motion past the threshold between press
    // and release, moves the control by as much as the pointer.
    TRect placed;
    Step("grip the control", [&] {
        if (!text)
            return true;
        // placed is the position before the drag. It stays unchanged afterwards, so the steps
        // after the drag and after the paste can both be checked against it with the same offset
        // of 30 and 20.
        placed = text->BoundsRect();
        const TPoint grip = EditedForm()->ContentToScreen(E2ECenter(placed));
        E2EPointerMoveTo(grip.X, grip.Y);
        return true;
    });
    Step("drag it quickly", [&] {
        if (!text)
            return true;
        const TPoint grip = EditedForm()->ContentToScreen(E2ECenter(placed));
        // Press, motion and release are sent in one step, so the program's loop gets no turn
        // between them and can find the three already waiting. The pointer was put on the control
        // in the step before.
        E2EPointerButton(true);
        E2EPointerMoveTo(grip.X + 30, grip.Y + 20);
        E2EPointerButton(false);
        return true;
    });
    Step("the control moved", [&] {
        if (!text)
            return true;
        // Waits only while nothing at all has happened. If the selection went to something else,
        // the step goes on, so that the checks below report it instead of the step being repeated.
        if (text->BoundsRect() == placed && Main->DesignDesktop->SelectedObject() == text)
            return false; // the pointer's events are still on their way
        X11Screenshot("orvose-e2e-quick-drag");
        EXPECT_EQ(text->BoundsRect(), E2EMoved(placed, 30, 20));
        EXPECT_EQ(Main->DesignDesktop->SelectedObject(), text) << "the pressed control, not what lies at the release";
        return true;
    });

    // Ctrl+C copies the control's properties; after a change in the
    // inspector, Ctrl+V pastes them back onto it, and makes no control.
    const auto ctrlKey = [](unsigned AKeySym) {
        // Ctrl has to be down before the other key and is let go after it. Left down, it would act
        // as a modifier for the keys and clicks of later steps.
        E2EKey(E2EKeyControl, true);
        E2EKey(AKeySym, true);
        E2EKey(AKeySym, false);
        E2EKey(E2EKeyControl, false);
    };
    Step("Ctrl+C", [&] {
        ctrlKey(E2EKeyC);
        return true;
    });
    // Its result is the step's own answer, so the step repeats until the copy has arrived. Only
    // then may the text change; otherwise Ctrl+C could still pick up the changed text and the
    // paste would prove nothing.
    Step("the clipboard holds the control", [&] { return IsClipboardFormatAvailable(TORVOSEClipboardHelper::Format()); });
    Step("change the text, then Ctrl+V", [&] {
        if (!text)
            return true;
        if (TNUXObjectInspectorNode* node = Main->tvObjectInspector->FindItem(u"Template"))
            node->SetValue(1, u"Changed");
        EXPECT_EQ(text->Template(), u"Changed");
        ctrlKey(E2EKeyV);
        return true;
    });
    Step("the control has its copied text again", [&] {
        if (!text)
            return true;
        // The text is the sign that the paste took effect. It was changed in the step before, so
        // only pasted properties can bring the old one back; name and place are then checked as
        // things a paste leaves alone.
        if (text->Template() != u"Hello, designer")
            return false; // the keys are still on their way
        EXPECT_TRUE(panel && panel->GetControls()->Count() == 1) << "a paste makes no control";
        EXPECT_EQ(text->Name(), u"TextDisplay") << "the control keeps its name";
        EXPECT_EQ(text->BoundsRect(), E2EMoved(placed, 30, 20)) << "and its place";
        EXPECT_EQ(Main->DesignDesktop->SelectedObject(), text);
        X11Screenshot("orvose-e2e-pasted");
        return true;
    });

    Press("F11", E2EKeyF11);
    Step("the forms dialog shows", [&] {
        auto* dialog = dynamic_cast<TORVOSEFormsEditorDialog*>(E2EShownModalForm());
        if (!dialog)
            return false;
        X11Screenshot("orvose-e2e-forms-dialog");
        EXPECT_EQ(dialog->lvTable->RootNode()->ChildrenCount(), 0) << "the designer's skin has no forms of its own";
        dialog->btnClose->Click();
        return true;
    });

    std::string savedFirst, savedLast;
    Step("save", [&] {
        // The bytes are read before the save, because afterwards they should be found only in the
        // backup.
        savedFirst = E2EReadFile(project);
        struct stat before {};
        stat(project.c_str(), &before);
        Main->acSave->Execute();
        EXPECT_EQ(E2EReadFile(project.string() + ".bak"), savedFirst) << "the old project is backed up";
        // Written beside and renamed over the old file: a new file, and no
        // half-written one left behind.
        struct stat after {};
        stat(project.c_str(), &after);
        EXPECT_NE(after.st_ino, before.st_ino) << "the project is replaced, not rewritten in place";
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(project.parent_path()))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no set order, so the names are sorted before they are compared.
        // Exactly these two names also means that no temporary file stayed in the folder.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Walk.ovk4proj", "Walk.ovk4proj.bak"}));
        EXPECT_NE(E2EReadFile(project), savedFirst);
        EXPECT_EQ(ReadBackDifference(project, false), "") << "the file reads back as the document in memory";
        EXPECT_FALSE(Main->ProjectManager()->Modified());
        // Keeps the saved bytes for the check after RunProgram, which compares them with the file
        // once the window was closed without saving.
        savedLast = E2EReadFile(project);
        return true;
    });
    const fs::path package = builds / "Walk.ovk4";
    Step("build", [&] {
        Main->acBuild->Execute();
        // The build folder was written to the settings without a trailing delimiter. The package
        // turning up inside it shows that folder and file name were joined correctly.
        EXPECT_TRUE(fs::exists(package)) << "into the settings' build folder";
        if (fs::exists(package)) {
            EXPECT_EQ(ReadBackDifference(package, true), "") << "the package reads back as the build in memory";
        }
        return true;
    });
    Step("build and run", [&] {
        // The package of the step before is removed, so that finding one afterwards proves that
        // this command built it again.
        fs::remove(package);
        Main->acBuildAndRun->Execute();
        EXPECT_TRUE(fs::exists(package));
        return true;
    });
    Step("the player got the package", [&] {
        // The player is a separate process that starts and writes in its own time, so the step
        // repeats until its file is there.
        if (!fs::exists(playerArgs))
            return false;
        // The whole file is compared: one line means the player received one argument, the switch
        // and the package's path together.
        EXPECT_EQ(E2EReadFile(playerArgs), "/SKIN_APPLY=" + package.string() + "\n");
        return true;
    });

    Step("an unsaved change", [&] {
        // The project was saved above and is unmodified. A new edit is needed for closing the
        // window to raise the question about saving.
        Main->DesignDesktop->SetSelectedObject(text);
        if (TNUXObjectInspectorNode* node = text ? Main->tvObjectInspector->FindItem(u"Template") : nullptr)
            node->SetValue(1, u"Not saved");
        EXPECT_TRUE(Main->ProjectManager()->Modified());
        return true;
    });
    Step("close the window", [&] {
        Main->acExit->Execute();
        return true;
    });
    Answer("the question, cancelled", u"Save the changes?", u"Cancel");
    // Cancel must leave the window as well as the unsaved change. The second round relies on both:
    // it closes again and answers No, which ends the message loop and lets RunProgram return.
    Step("the window stays", [&] {
        EXPECT_TRUE(Main->Visible());
        EXPECT_TRUE(Main->ProjectManager()->Modified());
        return true;
    });
    Step("close the window again", [&] {
        Main->acExit->Execute();
        return true;
    });
    Answer("the question, not saved", u"Save the changes?", u"No");
    RunProgram();
    // savedLast is filled by the save step. If that step was not reached there is nothing to
    // compare with, and the failure has been reported elsewhere.
    if (!savedLast.empty()) {
        EXPECT_EQ(E2EReadFile(project), savedLast) << "closing without saving writes nothing";
    }
}

namespace {

// Every file under AFolder with its bytes, to see that nothing was written.
std::map<std::string, std::string> E2EFolderContent(const fs::path& AFolder)
{
    // The map is keyed by the full path, so two results are equal only if no file was added,
    // removed or changed between them. Folders are left out: an empty one that appears makes no
    // difference.
    std::map<std::string, std::string> content;
    for (const auto& entry : fs::recursive_directory_iterator(AFolder))
        if (entry.is_regular_file())
            content[entry.path().string()] = E2EReadFile(entry.path());
    return content;
}

} // namespace

// The editor reads projects of every generation and the "OVKP" packages of
// versions 3 and 2; other packages are built skins, which it refuses by name.
TEST_F(ORVOSEEndToEndX11Test, OpensAProjectAndAPackageOfEveryGenerationAndASkinFolder)
{
    const fs::path work = Folder / "work";
    // The editor opens copies, so the fixtures themselves stay untouched, and the comparison at
    // the end covers the folder with these copies.
    for (const auto& entry : fs::directory_iterator(FixturesFolder()))
        fs::copy_file(entry.path(), work / entry.path().filename());
    // The fixtures keep the "OVKP" packages under ".ovk2" and ".ovk3"; the
    // reader goes by the header, so ".ovkp" opens the same.
    fs::copy_file(FixturesFolder() / "skin-p3.ovk2", work / "skin.ovkp");
    // Each pair is a file and whether the editor is expected to open it. The extension does not
    // decide this: skin-p3.ovk2 opens, while skin-p30.ovk2 is refused.
    const std::pair<const char*, bool> files[] = {
        {"project.ovk4proj", true},   {"project-g3.ovk3proj", true}, {"project-g2.ovk3proj", true},
        {"project-g1.ovk3proj", true}, {"skin-p3.ovk2", true},        {"skin-p2.ovk2", true},
        {"skin.ovkp", true},           {"skin.ovk4", false},          {"skin-v6.ovk3", false},
        {"skin-v5.ovk3", false},       {"skin-v3.ovk3", false},       {"skin-v2.ovk3", false},
        {"skin-v1.ovk3", false},       {"skin-p33.ovk3", false},      {"skin-p32.ovk3", false},
        {"skin-p30.ovk2", false},
    };
    // A skin folder as the editor exports one.
    const fs::path project = Folder / "Walk.ovk4proj";
    WriteDesignersProject(project);
    const fs::path exported = Folder / "exported";
    {
        // Loads the project without a window and writes it out as a folder for the import step
        // further down. The inner block ends the skin's life before the main window is made.
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        SkinManager()->LoadSkin(Utf8ToString(project.string()), skin.get());
        fs::create_directories(exported);
        TORVOSEExportHelper::ExportDir(skin.get(), Utf8ToString(exported.string() + "/"), {seoUnpackImages}, {});
    }
    MakeMainWindow();
    // Taken before the message loop runs, so whatever the queued steps write into the work folder
    // shows up as a difference at the end.
    const auto before = E2EFolderContent(work);

    Step("the program runs", [&] { return ProjectShown(); });
    for (const auto& [file, opens] : files) {
        const UnicodeString name = Utf8ToString((work / file).string());
        // The steps run long after this loop has ended, so they hold copies of the name and of the
        // flag. A reference to a loop variable would be dangling by then.
        Step(std::string("open ") + file, [this, name] {
            Main->ProjectManager()->Load(name);
            return true;
        });
        Step(std::string(file) + (opens ? " is open" : " is refused"), [this, name, opens = opens] {
            TCustomForm* error = E2EShownModalForm();
            const UnicodeString text = error ? E2EFormText(error) : UnicodeString();
            // A report about bindings may come up while a file is loading and says nothing about
            // whether it opens. It is closed and the step tried again, so the checks below see the
            // real outcome.
            if (E2EIsBindingsReport(text)) {
                error->SetModalResult(mrOk);
                return false; // the load goes on
            }
            if (opens) {
                EXPECT_EQ(error, nullptr) << StringToUtf8(text);
                EXPECT_TRUE(Main->ProjectManager()->Loaded());
                EXPECT_EQ(Main->ProjectManager()->FileName(), name);
                EXPECT_EQ(Main->Caption(), u"ORVO Skin Editor - " + ExtractFileName(name));
            } else {
                // For a refused file the message is what the step waits for. It must name the full
                // path and give the format as the reason, so that another error cannot pass for
                // the refusal.
                if (!error)
                    return false;
                EXPECT_NE(text.find(u"\"" + name + u"\""), UnicodeString::npos) << StringToUtf8(text);
                EXPECT_NE(text.find(u"is invalid skin format"), UnicodeString::npos) << StringToUtf8(text);
            }
            // Closes the message in both cases. An unexpected one on a file that should open would
            // otherwise stay modal and hold up the steps for the files after it.
            if (error)
                error->SetModalResult(mrOk);
            return true;
        });
        // Only files that open have a form to look at. The step waits until no message is up and
        // the form is visible, then checks that its window is a child of the desktop.
        if (opens)
            Step(std::string(file) + " runs live on the desktop", [this, file = std::string(file)] {
                if (E2EShownModalForm())
                    return false;
                TPYXForm* form = EditedForm();
                if (!form || !form->Visible())
                    return false;
                X11Screenshot(("orvose-e2e-open-" + file).c_str());
                EXPECT_EQ(GetParent(form->Handle()), Main->DesignDesktop->Handle());
                // What the form paints opaque is on the screen (the selection
                // frame lies over a ring of it).
                if (TNUXAlphaLayer* layer = form->Layer(); layer && E2EOpaquePixels(layer) > 0) {
                    EXPECT_GE(E2EShownPercent(form, layer->ClientRect()), 95)
                        << "the screen shows the form's own rendering";
                }
                return true;
            });
    }
    Step("import the skin folder", [&] {
        EXPECT_TRUE(Main->ProjectManager()->ImportFromFolder(Utf8ToString(exported.string() + "/")));
        return true;
    });
    Step("the folder's skin is open", [&] {
        TCustomForm* error = E2EShownModalForm();
        EXPECT_EQ(error, nullptr) << StringToUtf8(error ? E2EFormText(error) : UnicodeString());
        if (error)
            error->SetModalResult(mrOk);
        // The caption shows the name of a new project and not the folder's, while the form found
        // below it comes from the folder.
        EXPECT_EQ(Main->Caption(), u"ORVO Skin Editor - NewSkin.ovk4proj") << "an import is a new project";
        EXPECT_TRUE(EditedForm() && EditedForm()->Name() == SMainFormName) << "with the folder's form";
        return true;
    });
    Step("the folder's form runs live on the desktop", [&] {
        TPYXForm* form = EditedForm();
        if (!form || !form->Layer() || form->Layer()->Empty())
            return false;
        X11Screenshot("orvose-e2e-imported");
        EXPECT_GE(E2EShownPercent(form, form->Layer()->ClientRect()), 95);
        return true;
    });
    CloseAfterOpening(project);
    RunProgram();
    EXPECT_EQ(E2EFolderContent(work), before) << "opening writes nothing";
}

TEST_F(ORVOSEEndToEndX11Test, ADamagedFileGivesAClearMessageWritesNothingAndTheProgramRunsOn)
{
    const fs::path work = Folder / "work";
    // "OVKJ" 4: the skin version, the CRC32 of every byte after it, N, the
    // details (N bytes), then the files: a count and per file its name (a
    // 16-bit count of UTF-16 units), an i32 size and the bytes.
    const std::string project = E2EReadFile(FixturesFolder() / "project.ovk4proj");
    // N starts at byte 13, right after the checksum in bytes 9 to 12; its low two bytes are enough
    // for details shorter than 64 KB. With N = 300 the details end at 17 + 300 = 317, and the
    // 4-byte file count puts the first name at 321.
    const size_t detailsSize = size_t(Byte(project[13])) | size_t(Byte(project[14])) << 8;
    const size_t firstName = 17 + detailsSize + 4;
    // Skips the 2-byte length and two bytes for each UTF-16 unit of the name. A name of 10 units
    // at 321 puts the size field at 321 + 2 + 20 = 343. Reading the low length byte alone is
    // enough for names under 256 units.
    const size_t firstSize = firstName + 2 + 2 * size_t(Byte(project[firstName]));
    std::string forged = project;
    // Low byte first, these four bytes are 0x7FFFFFF0, or 2147483632: the largest multiple of 16
    // an i32 can hold and far more than the file contains. They replace the old size in place, so
    // nothing after them shifts.
    forged.replace(firstSize, 4, "\xF0\xFF\xFF\x7F", 4);
    // The checksum is worked out again over everything from byte 13 on and stored low byte first
    // in bytes 9 to 12. With the old one the file would be refused for its checksum, and the
    // forged size would not be reached.
    TNUXHashCRC32::TState crc;
    TNUXHashCRC32::Initialize(crc);
    TNUXHashCRC32::Update(crc, forged.data() + 13, NativeInt(forged.size() - 13));
    for (int i = 0; i < 4; ++i)
        forged[size_t(9 + i)] = char(Byte(crc.Value >> (8 * i)));
    // The file's name, its damaged content, and a piece of text that the message must contain, so
    // that each file is seen to fail for its own reason.
    struct TDamage {
        const char* Name;
        std::string Bytes;
        const char16_t* What;
    };
    // The truncated file keeps its header and stored checksum but loses half its bytes, so the
    // checksum no longer fits. The second file differs from the good project in its first four
    // bytes only.
    std::vector<TDamage> damages = {
        {"truncated.ovk4proj", project.substr(0, project.size() / 2), u"CRC32 not matchs"},
        {"wrong-header.ovk4proj", "OVKQ" + project.substr(4), u"OVKQ v4 is invalid skin format"},
        {"forged-size.ovk4proj", forged, u"Stream Read Error"},
    };
    // A project whose texture claims 4000 x 4000 pixels and holds none,
    // written by the project writer so that its checksum is right.
    {
        const fs::path project = Folder / "Walk.ovk4proj";
        WriteDesignersProject(project);
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        SkinManager()->LoadSkin(Utf8ToString(project.string()), skin.get());
        TMemoryStream* image = nullptr;
        // Find hands out the skin's own stream. It is rewritten in place below, and SaveSkin then
        // stores the altered bytes under a matching checksum.
        ASSERT_TRUE(skin->Files()->Find(u"Panel.Texture.img", image));
        std::string bytes(static_cast<const char*>(image->Memory()), size_t(image->Size()));
        const size_t bits = bytes.find("bits");
        ASSERT_NE(bits, std::string::npos);
        // The eight bytes start 12 after the beginning of the marker and hold two 32-bit numbers,
        // low byte first: A0 0F 00 00 is 0x0FA0, or 4000. The length 8 is given because the
        // literal contains zero bytes, where a plain C string would end.
        bytes.replace(bits + 12, 8, std::string("\xA0\x0F\0\0\xA0\x0F\0\0", 8));
        image->Clear();
        image->WriteBuffer(bytes.data(), Integer(bytes.size()));
        const fs::path lying = Folder / "lying-image.ovk4proj";
        SkinManager()->SaveSkin(Utf8ToString(lying.string()), FormatClass<TORVOSEProjectFormat>(), skin.get());
        damages.push_back({"lying-image.ovk4proj", E2EReadFile(lying), u"Stream Read Error"});
        fs::remove(lying);
    }
    for (const TDamage& damage : damages)
        E2EWriteFile(work / damage.Name, damage.Bytes);
    // Taken before the main window is made and over the whole folder, so what the program writes
    // for itself from then on counts as new and has to be excused by its path at the end.
    const auto before = E2EFolderContent(Folder);
    MakeMainWindow();

    Step("the program runs", [&] { return ProjectShown(); });
    for (const TDamage& damage : damages) {
        const UnicodeString name = Utf8ToString((work / damage.Name).string());
        Step(std::string("open ") + damage.Name, [this, name] {
            Main->ProjectManager()->Load(name);
            return true;
        });
        // damage is captured by reference, which is sound because the vector lives until after
        // RunProgram and is not changed once the steps are queued. The name is a local of the loop
        // body and is therefore copied.
        Step(std::string("the message on ") + damage.Name, [this, name, &damage] {
            auto* dialog = dynamic_cast<TORVOErrorDialog*>(E2EShownModalForm());
            if (!dialog)
                return false;
            if (E2EIsBindingsReport(dialog->Report())) {
                dialog->OkButton()->Click();
                return false;
            }
            const UnicodeString report = dialog->Report();
            // Two things are asked of the message: the path of the file and the cause belonging to
            // this kind of damage.
            EXPECT_NE(report.find(u"\"" + name + u"\""), UnicodeString::npos) << StringToUtf8(report);
            EXPECT_NE(report.find(damage.What), UnicodeString::npos) << StringToUtf8(report);
            X11Screenshot("orvose-e2e-damaged");
            dialog->OkButton()->Click();
            return true;
        });
        // After the message was closed no other may follow, a project must still be shown, and the
        // damaged file must not have become the current one, since a later save would go to it.
        Step(std::string("the program runs on after ") + damage.Name, [this, name] {
            if (E2EShownModalForm())
                return false;
            EXPECT_TRUE(ProjectShown());
            EXPECT_NE(Main->ProjectManager()->FileName(), name);
            return true;
        });
    }
    CloseAfterOpening(Folder / "Walk.ovk4proj");
    RunProgram();
    const auto after = E2EFolderContent(Folder);
    for (const auto& [file, bytes] : after) {
        // Files under the config and program folders may change while the program runs. Any other
        // file must have been there before with the same bytes, so a leftover temporary file fails
        // here as well.
        const bool settings = file.find("/config/") != std::string::npos || file.find("/program/") != std::string::npos;
        EXPECT_TRUE(settings || (before.count(file) && before.at(file) == bytes)) << file << " was written";
    }
}

// A built skin named on the command line is no project: the designer is
// told so before the window shows, and the last project opens instead.
TEST_F(ORVOSEEndToEndX11Test, AFileNamedAtStartThatDoesNotOpenIsReportedAndTheLastProjectOpens)
{
    const fs::path last = Folder / "work" / "Walk.ovk4proj";
    WriteDesignersProject(last);
    // The name has a space and a letter outside ASCII, so the message shows whether the path
    // survives the conversions on its way in unharmed.
    const fs::path built = Folder / "work" / "Built sk\u00EFn.ovk4";
    fs::copy_file(FixturesFolder() / "skin.ovk4", built);
    const UnicodeString name = Utf8ToString(built.string());
    // The file name and the two steps below are set up before MakeMainWindow, because the message
    // appears while the main window is not yet shown.
    SetORVOSEStartupFile(name);
    Step("the message on the built skin", [name] {
        auto* dialog = dynamic_cast<TORVOErrorDialog*>(E2EShownModalForm());
        if (!dialog)
            return false;
        const UnicodeString report = dialog->Report();
        EXPECT_NE(report.find(u"\"" + name + u"\""), UnicodeString::npos) << StringToUtf8(report);
        EXPECT_NE(report.find(u"files of these kinds only:\r\n*.ovk4proj;"), UnicodeString::npos) << StringToUtf8(report);
        EXPECT_EQ(dialog->Caption(), u"ORVO Skin Editor") << "the window it belongs to, not yet shown";
        X11Screenshot("orvose-e2e-startup-file");
        dialog->OkButton()->Click();
        return true;
    });
    Step("the last project is open", [this, &last] {
        // The only message accepted here is the report on the last project's bindings. It is
        // closed and the step repeated; any other message fails the check but is closed too, so
        // that the run can go on.
        if (auto* dialog = dynamic_cast<TORVOErrorDialog*>(E2EShownModalForm())) {
            EXPECT_TRUE(E2EIsBindingsReport(dialog->Report())) << StringToUtf8(dialog->Report());
            dialog->OkButton()->Click();
            return false;
        }
        if (!ProjectShown())
            return false;
        EXPECT_EQ(Main->ProjectManager()->FileName(), Utf8ToString(last.string()));
        EXPECT_EQ(Main->Caption(), u"ORVO Skin Editor - Walk.ovk4proj");
        return true;
    });
    MakeMainWindow([&](TNUXIniFile* AConfig) {
        // Both settings are needed: one turns the loading of the last project on, the other says
        // which project that is.
        AConfig->WriteBool(u"SkinEditor", u"AutoLoadLastProject", true);
        AConfig->WriteString(u"SkinEditor", u"LastProject", Utf8ToString(last.string()));
    });
    CloseAfterOpening(last);
    RunProgram();
    EXPECT_TRUE(fs::exists(built)) << "the named file is left as it was";
}

// On a first run the language dialog comes before the message on a missing
// start-up file: the key or click that closes the one leaves the other open.
TEST_F(ORVOSEEndToEndX11Test, TheReturnThatChoosesTheLanguageLeavesTheNextMessageOpen)
{
    // The callback queues the steps that close the language dialog; the three tests differ only in
    // this gesture and share the rest of the run.
    FirstRunWithAMissingFile([this] { Press("Return on the language", E2EKeyReturn); });
}

// A Return held a little long: the display repeats it once the message is up.
TEST_F(ORVOSEEndToEndX11Test, AReturnHeldFromTheLanguageDialogDoesNotAnswerTheNextMessage)
{
    // Holds the time at which the message was first seen, 0 until then. The step runs repeatedly
    // and after the callback has returned, so the value lives in shared memory that the step holds
    // by its own copy of the pointer.
    auto shownAt = std::make_shared<UInt64>(0);
    FirstRunWithAMissingFile([this, shownAt] {
        Step("Return on the language: down", [] {
            // Repeating is switched on before the key goes down, and the key stays down across
            // steps, so the display sends further Returns while the next window comes up.
            E2EKeyRepeat(true);
            E2EKey(E2EKeyReturn, true);
            return true;
        });
        Step("the message while Return is held", [shownAt] {
            // The main window also ends the waiting: if a repeated Return has already closed the
            // message, it would never be seen again and the step would repeat without end. The
            // time is counted from the first sight of either window.
            if (!dynamic_cast<TORVOErrorDialog*>(E2EShownModalForm()) && !Shown<TORVOSEMainForm>())
                return false;
            if (*shownAt == 0)
                *shownAt = GetTickCount64();
            // Past the display's delay before it repeats, and a few repeats.
            return GetTickCount64() - *shownAt > 1500;
        });
        Step("Return on the language: up", [] {
            // The key is let go before repeating is switched off. Both belong to the display and
            // not to the program, so a later test would inherit them.
            E2EKey(E2EKeyReturn, false);
            E2EKeyRepeat(false);
            return true;
        });
    });
}

TEST_F(ORVOSEEndToEndX11Test, TheClickThatChoosesTheLanguageLeavesTheNextMessageOpen)
{
    FirstRunWithAMissingFile([this] {
        Click("OK on the language", [] {
            TCustomForm* dialog = E2EShownModalForm();
            // Takes the first button among the dialog's components and aims at its centre. The
            // test on dialog inside the loop condition also covers the case that no dialog is
            // shown, which falls through to 0, 0.
            for (Integer i = 0; dialog && i < dialog->ComponentCount(); ++i)
                if (auto* button = dynamic_cast<TNUXButton*>(dialog->Components(i)))
                    return button->ClientToScreen(TPoint{button->Width() / 2, button->Height() / 2});
            return TPoint{0, 0};
        });
    });
}

// The designer's hand on the canvas: a palette button dropped, snapped to a
// guideline dragged from the ruler, nudged by a key, a drag cancelled, the
// skin tried out with Alt, a clone and pasted properties.
TEST_F(ORVOSEEndToEndX11Test, ADesignerPlacesAButtonByGuidelineKeysAndClonesIt)
{
    const fs::path project = Folder / "work" / "Walk.ovk4proj";
    WriteDesignersProject(project);
    MakeMainWindow();
    // Waits for the program's own first project before loading another one over it, and is done
    // only when the edited form is the one from the loaded project.
    Step("open the designer's project", [&] {
        if (!ProjectShown())
            return false;
        Main->ProjectManager()->Load(Utf8ToString(project.string()));
        return EditedForm() && EditedForm()->Name() == SMainFormName;
    });
    Step("the form shows", [&] { return EditedForm()->Layer() && !EditedForm()->Layer()->Empty(); });
    TORVOSEComponentBarItem* buttonItem = nullptr;
    Step("the palette has the button", [&] {
        EXPECT_TRUE(Main->cbPalette->FindItemByClass(TPYXButton::StaticClass(), buttonItem));
        return true;
    });
    Click("choose the button in the palette", [&] {
        return buttonItem ? Main->cbPalette->ClientToScreen(E2ECenter(buttonItem->Bounds())) : TPoint{0, 0};
    });
    Click("drop it onto the form", [&] { return EditedForm()->ContentToScreen({40, 40}); });
    TPYXButton* button = nullptr;
    TRect placed;
    // The inside of the button, clear of the selection frame's points.
    const auto inner = [&] { return E2EInside(button->BoundsRect()); };
    Step("the new button is selected with its four states", [&] {
        button = dynamic_cast<TPYXButton*>(Main->DesignDesktop->SelectedObject());
        if (!button)
            return false;
        EXPECT_EQ(button->Name(), u"Button");
        TNUXSkinImage* image = button->Skin()->Image();
        EXPECT_TRUE(image && image->FrameCount() == 4);
        // placed is the button's last confirmed position. The steps that move it for good store
        // the new one here, and the next target is worked out from it.
        placed = button->BoundsRect();
        X11Screenshot("orvose-e2e-button-dropped");
        EXPECT_GE(E2EShownPercent(EditedForm(), inner()), 95) << "the screen shows the button";
        return true;
    });

    // A horizontal guideline dragged from the ruler 60 pixels below the button.
    TORVOSEDesignDesktopFormGuideline* line = nullptr;
    Integer lineY = 0; // in the form's content
    // The two points are given as functions because they depend on placed, which is known only
    // when the earlier steps have run. This call leaves the mouse button down; Release lifts it in
    // a step of its own.
    PressAndDrag("drag a guideline from the ruler",
                 [&] { return Main->ruHorizontal->ClientToScreen({200, Main->ruHorizontal->Height() / 2}); },
                 [&] { return EditedForm()->ContentToScreen({200, placed.Top + 60}); });
    Release("drop the guideline");
    Step("the guideline lies across the form", [&] {
        TORVOSEDesignDesktopFormGuidelines* lines = Main->DesignDesktop->CurrentFormGuidelines();
        if (!lines || lines->Count() != 1)
            return false;
        line = lines->Items(0);
        EXPECT_EQ(line->Kind(), sbHorizontal);
        // The line's coordinate belongs to the desktop and the button's to the form's content, so
        // both go through screen coordinates. A line at screen y 300 with the content starting at
        // screen y 200 gives 300 - 200 = 100.
        lineY = Main->DesignDesktop->ClientToScreen({0, line->LineCoordinate()}).Y -
                EditedForm()->ContentToScreen({0, 0}).Y;
        EXPECT_EQ(lineY, placed.Top + 60);
        X11Screenshot("orvose-e2e-guideline");
        return true;
    });
    // Dragged to 6 pixels before the line, the button's top snaps to it.
    PressAndDrag("drag the button towards the line",
                 [&] { return EditedForm()->ContentToScreen(E2ECenter(placed)); },
                 [&] { return EditedForm()->ContentToScreen(E2ECenter(E2EMoved(placed, 0, lineY - 6 - placed.Top))); });
    Release("release the button");
    Step("the button snapped to the guideline", [&] {
        // The pointer carried the button 60 - 6 = 54 pixels down, but it must have moved the full
        // 60: the remaining 6 come from snapping. The left edge stays, as the drag went straight
        // down.
        EXPECT_EQ(button->BoundsRect(), E2EMoved(placed, 0, lineY - placed.Top));
        X11Screenshot("orvose-e2e-snapped");
        EXPECT_GE(E2EShownPercent(EditedForm(), inner()), 95) << "the screen shows it there";
        placed = button->BoundsRect();
        return true;
    });

    // Ctrl is pressed and let go in steps of their own, so it is down for the whole of the Press
    // between them.
    Step("hold Ctrl", [] {
        E2EKey(E2EKeyControl, true);
        return true;
    });
    Press("Ctrl+Right", E2EKeyRight);
    Step("let Ctrl go", [] {
        E2EKey(E2EKeyControl, false);
        return true;
    });
    Step("the button moved 5 pixels right", [&] {
        if (button->BoundsRect() == placed)
            return false; // the keys are still on their way
        EXPECT_EQ(button->BoundsRect(), E2EMoved(placed, 5, 0));
        X11Screenshot("orvose-e2e-nudged");
        EXPECT_GE(E2EShownPercent(EditedForm(), inner()), 95);
        placed = button->BoundsRect();
        return true;
    });

    PressAndDrag("drag the button away",
                 [&] { return EditedForm()->ContentToScreen(E2ECenter(placed)); },
                 [&] { return EditedForm()->ContentToScreen(E2ECenter(E2EMoved(placed, 50, 30))); });
    // Checked while the mouse button is still down. It shows that the drag was really under way,
    // without which the return after Escape would prove nothing. placed is left alone, as it is
    // the position to go back to.
    Step("it follows the drag", [&] {
        EXPECT_EQ(button->BoundsRect(), E2EMoved(placed, 50, 30));
        return true;
    });
    Press("Escape during the drag", E2EKeyEscape);
    // The mouse button is still down after Escape and has to be lifted. The release must not
    // complete the cancelled drag, which the next step checks.
    Release("release after Escape");
    Step("the button is back where it was", [&] {
        EXPECT_EQ(button->BoundsRect(), placed);
        EXPECT_EQ(Main->DesignDesktop->SelectedObject(), button);
        X11Screenshot("orvose-e2e-cancelled");
        EXPECT_GE(E2EShownPercent(EditedForm(), inner()), 95);
        return true;
    });

    // With Alt held the skin takes the click: the button goes down. Where
    // the window manager moves windows by Alt-dragging, such a click is the
    // window manager's and never reaches the program: the try-out is left
    // out there.
    bool altClickTaken = false;
    Step("hold Alt", [&] {
        // The answer is known only when the step runs, so the later steps are queued in either
        // case and read the flag through its reference. Where it is set they neither press nor
        // wait.
        altClickTaken = E2EWindowManagerTakesAltClick(X11WindowOf(Main->Handle()));
        if (altClickTaken)
            std::printf("the window manager takes Alt+click: try-out mode left out\n");
        else
            E2EKey(E2EKeyAlt, true);
        return true;
    });
    Step("try-out mode", [&] {
        if (altClickTaken)
            return true;
        // Alt reaches the program as an event of its own. Until the desktop has changed its mode,
        // a press would still be taken as designing, so the step waits.
        if (!Main->DesignDesktop->TestMode())
            return false;
        E2EPointerMoveTo(EditedForm()->ContentToScreen(E2ECenter(placed)).X,
                         EditedForm()->ContentToScreen(E2ECenter(placed)).Y);
        return true;
    });
    Step("press the skin's button", [&] {
        if (!altClickTaken)
            E2EPointerButton(true);
        return true;
    });
    Step("the button is down", [&] {
        if (altClickTaken)
            return true;
        // Waits for the press to reach the skin's button. The mouse button is lifted in a separate
        // step, so the pressed state lasts long enough to be seen here.
        if (!button->Pressed())
            return false;
        X11Screenshot("orvose-e2e-tried-out");
        EXPECT_EQ(button->BoundsRect(), placed) << "try-out moves nothing";
        return true;
    });
    Step("release the skin's button", [&] {
        if (!altClickTaken)
            E2EPointerButton(false);
        return true;
    });
    Step("let Alt go", [&] {
        if (!altClickTaken)
            E2EKey(E2EKeyAlt, false);
        return true;
    });
    Step("the button is up and the desktop designs again", [&] {
        EXPECT_FALSE(button->Pressed());
        return true;
    });
    // Letting Alt go is not what ends the mode; this click is. Where the try-out was left out, the
    // same click simply selects the button, so the next step holds in both cases.
    Click("a click ends try-out mode", [&] { return EditedForm()->ContentToScreen(E2ECenter(placed)); });
    Step("the button is selected again", [&] {
        if (Main->DesignDesktop->TestMode())
            return false;
        EXPECT_EQ(Main->DesignDesktop->SelectedObject(), button);
        return true;
    });

    TPYXButton* clone = nullptr;
    Step("clone the button", [&] {
        Main->acClone->Execute();
        // Cloning moves the selection to the new control, which is how the test gets hold of it.
        // Comparing it with button rules out that the selection just stayed where it was.
        clone = dynamic_cast<TPYXButton*>(Main->DesignDesktop->SelectedObject());
        EXPECT_TRUE(clone && clone != button);
        if (!clone)
            return true;
        EXPECT_EQ(clone->Name(), u"Button1");
        EXPECT_EQ(clone->BoundsRect(), E2EMoved(placed, 8, 8)) << "8 pixels right and below";
        return true;
    });
    Step("the clone shows", [&] {
        if (!clone)
            return true;
        X11Screenshot("orvose-e2e-cloned");
        EXPECT_GE(E2EShownPercent(EditedForm(), E2EInside(clone->BoundsRect())), 95);
        return true;
    });
    Step("copy the button's properties onto the clone", [&] {
        if (!clone)
            return true;
        // The hint gives the two buttons a property that differs, so the paste has something
        // visible to carry over. Copy and paste both work on the selected object, which is why the
        // selection is changed before each.
        button->SetHint(u"Plays");
        Main->DesignDesktop->SetSelectedObject(button);
        Main->acCopy->Execute();
        const TRect at = clone->BoundsRect();
        Main->DesignDesktop->SetSelectedObject(clone);
        Main->acPaste->Execute();
        EXPECT_EQ(clone->Hint(), u"Plays");
        EXPECT_EQ(clone->Name(), u"Button1") << "the target keeps its name";
        EXPECT_EQ(clone->BoundsRect(), at) << "and its place";
        return true;
    });
    Step("close the window", [&] {
        Main->acExit->Execute();
        return true;
    });
    Answer("the question, not saved", u"Save the changes?", u"No");
    RunProgram();
}

namespace {
// The emulated player's position, in seconds.
Single E2EPlayedSeconds() { return dynamic_cast<TORVOSEPlayerEmulator*>(TORVOSEProviders::PlayerEmulator())->Position(); }
} // namespace

// The preview behaves like the player: the state selector plays, pauses and
// stops the demo track, which wraps at its end; the playlists and the music
// library hold their demo data; a dropped file shows its tags; and a binding
// removed in the bindings editor leaves the control out of the playback.
TEST_F(ORVOSEEndToEndX11Test, ThePreviewPlaysTheDemoLikeThePlayerAndABindingEditTakesEffect)
{
    const fs::path project = Folder / "work" / "Walk.ovk4proj";
    WriteDesignersProject(project);
    MakeMainWindow();
    TPYXTextDisplay* time = nullptr;
    const auto choose = [this](Integer AState) {
        // The index is set from code and the selection handler is then called directly, as if the
        // designer had chosen the entry. The steps below use 2 to play, 1 to pause and 0 to stop.
        Main->icbPlayerState->SetItemIndex(AState);
        Main->icbPlayerState->OnSelect()(Main->icbPlayerState);
    };
    Step("open the designer's project", [&] {
        if (!ProjectShown())
            return false;
        Main->ProjectManager()->Load(Utf8ToString(project.string()));
        return EditedForm() && EditedForm()->Name() == SMainFormName;
    });
    Step("a time display on the player's state", [&] {
        TPYXLayoutCustomItem* item = nullptr;
        EXPECT_TRUE(SkinEngineManager()->FindLayoutItem(u"Panel", item));
        time = New<TPYXTextDisplay>(nullptr);
        time->SetName(u"Time");
        time->PlaceInfo()->SetAnchors({akLeft, akTop});
        // The three controls are placed clear of one another: the time display covers x 20 to 140
        // and y 20 to 44, the visualization starts at x 190 and the playlist at y 52. Their
        // repainting therefore stays out of the screen region compared for the time.
        time->PlaceInfo()->Margins()->SetValue(TRect{20, 20, 0, 0});
        time->PlaceInfo()->Size()->SetValue(TSize{120, 24});
        time->Font()->SetColor(0xFFFFFFFF);
        time->SetParent(static_cast<TPYXLayoutContainer*>(item));
        // The master form's provider: the skin names it, the preview has it.
        EXPECT_NE(time->Bindings()->LinkAdd(u"prvPlayerState", u"TrackPosition", u"DisplayValue")->Source(), nullptr);
        // The built-in visualization beside it.
        auto* visual = New<TPYXVisualDisplay>(nullptr);
        visual->SetName(u"Scope");
        visual->PlaceInfo()->SetAnchors({akLeft, akTop});
        visual->PlaceInfo()->Margins()->SetValue(TRect{190, 20, 0, 0});
        visual->PlaceInfo()->Size()->SetValue(TSize{120, 80});
        visual->SetParent(static_cast<TPYXLayoutContainer*>(item));
        EXPECT_NE(visual->Bindings()->LinkAdd(u"prvVisual", u"DisplayValue", u"DisplayValue")->Source(), nullptr);
        // Below them the demo playlist: the main form's shared control, which
        // the panel borrows.
        auto* playlist = dynamic_cast<TPYXControl*>(SkinEngineManager()->FindComponent(u"Playlist"));
        EXPECT_NE(playlist, nullptr);
        if (playlist) {
            playlist->PlaceInfo()->SetAnchors({akLeft, akTop});
            playlist->PlaceInfo()->Margins()->SetValue(TRect{20, 52, 0, 0});
            playlist->PlaceInfo()->Size()->SetValue(TSize{160, 130});
            playlist->SetParent(static_cast<TPYXLayoutContainer*>(item));
        }
        return true;
    });
    Step("the preview's demo data", [&] {
        TORVOPlaylistController* playlists = PlaylistControllerInstance();
        EXPECT_EQ(playlists->StoragesCount(), 5);
        // The active playlist is the last of the five, and its ten items matter later: a dropped
        // file is expected behind them.
        if (TORVOPlaylistStorage* active = playlists->ActiveStorage()) {
            EXPECT_EQ(active->Name(), u"Playlist 5");
            EXPECT_EQ(active->ItemsCount(), 10);
        }
        TORVOMusicLibrary* library = TORVOSEProviders::MusicLibrary();
        EXPECT_NE(library, nullptr);
        auto* table = dynamic_cast<TPYXMusicLibraryTable*>(SkinEngineManager()->FindComponent(u"MLTable"));
        EXPECT_NE(table, nullptr);
        if (!library || !table)
            return true;
        // The table's fetch runs on a worker; its rows come once it ends.
        if (library->ActiveDataSource()->IsFetchingDataForTable())
            return false;
        EXPECT_EQ(table->DisplayedCount(), ORVOSEDemoLibraryRows);
        return true;
    });
    std::vector<uint32_t> stopped;
    Step("play from the state selector", [&] {
        if (!time || time->DisplayText().empty())
            return false;
        // The picture of the standing time is taken before playback starts. The step has waited
        // for a text to be there, so a first painting is not mistaken for a running clock.
        stopped = E2EShownContent(EditedForm(), time->BoundsRect());
        choose(2);
        EXPECT_EQ(TORVOSEProviders::PlayerEmulator()->GetState(), opsPlay);
        EXPECT_TRUE(TORVOSEProviders::DemoPlaying());
        return true;
    });
    Step("the time runs on", [&] {
        // Two seconds of playback are enough for a display of the time to have changed.
        if (E2EPlayedSeconds() < 2)
            return false;
        X11Screenshot("orvose-e2e-preview-playing");
        EXPECT_NE(E2EShownContent(EditedForm(), time->BoundsRect()), stopped) << "the display shows the time";
        return true;
    });
    Step("seek to the end", [&] {
        // Jumps to one second before the end instead of playing the whole track. The message
        // carries the address of a local variable, and the new position is checked right after the
        // call.
        Single position = ORVOSEEmulatedDuration - 1;
        CoreSendMessage(4113, 1, &position);
        EXPECT_GE(E2EPlayedSeconds(), ORVOSEEmulatedDuration - 1);
        return true;
    });
    Step("the track wraps at its end", [&] {
        // The position falls below this limit only by starting again. The next check, under 5
        // seconds, tells a return to the beginning from a jump to somewhere else.
        if (E2EPlayedSeconds() >= ORVOSEEmulatedDuration - 1)
            return false;
        EXPECT_LT(E2EPlayedSeconds(), 5) << "from the start again";
        return true;
    });
    Single paused = 0;
    Step("pause", [&] {
        choose(1);
        paused = E2EPlayedSeconds();
        EXPECT_EQ(TORVOSEProviders::PlayerEmulator()->GetState(), opsPause);
        return true;
    });
    const UInt64 pausedAt = GetTickCount64();
    Step("the time stands while paused", [&] {
        if (GetTickCount64() - pausedAt < 1500)
            return false;
        EXPECT_EQ(E2EPlayedSeconds(), paused);
        return true;
    });
    Step("stop", [&] {
        // Stopping differs from pausing in that the position goes back to 0.
        choose(0);
        EXPECT_EQ(E2EPlayedSeconds(), 0);
        EXPECT_FALSE(TORVOSEProviders::DemoPlaying());
        return true;
    });
    Step("a file dropped on the playlist shows its tags", [&] {
        const fs::path song = Folder / "work" / "song.mp3";
        // The song is copied first, so the playlist refers to a file in the test's own folder and
        // the shared test data is left alone.
        fs::copy_file(fs::path(TestDataFolder()) / "media" / "v24.mp3", song);
        TORVOPlaylistController* playlists = PlaylistControllerInstance();
        TNUXStringList files;
        files.Add(Utf8ToString(song.string()));
        EXPECT_TRUE(playlists->AddFiles(&files, false, playlists->ActiveStorage(), -1, true));
        return true;
    });
    Step("the dropped file's tags", [&] {
        TORVOPlaylistStorage* active = PlaylistControllerInstance()->ActiveStorage();
        // The demo list has ten items, so the new one is the eleventh, at index 10. The count is
        // tested first, because GetItem(10) has no item to return before that. The title may
        // arrive later than the item, so the step waits for it too.
        if (active->ItemsCount() < 11 || active->GetItem(10)->Title() != u"Título")
            return false;
        EXPECT_EQ(active->GetItem(10)->Album(), u"Album");
        return true;
    });

    // The binding removed in the bindings editor, opened from the inspector.
    Step("open the time display's bindings", [&] {
        Main->DesignDesktop->SetSelectedObject(time);
        TNUXObjectInspectorNode* node = Main->tvObjectInspector->FindItem(u"Bindings");
        EXPECT_NE(node, nullptr) << "the inspector lists the bindings";
        auto* editor = node ? dynamic_cast<TORVOSEBindingPropertyEditor*>(node->PropertyEditor()) : nullptr;
        EXPECT_NE(editor, nullptr) << "with the bindings editor";
        if (editor)
            editor->Edit(); // modal: the next step runs inside it
        return true;
    });
    Step("remove the link and press OK", [&] {
        auto* dialog = dynamic_cast<TORVOSEBindingsEditorForm*>(E2EShownModalForm());
        if (!dialog)
            return false;
        // The one link is the one made in code when the time display was added. It has to be
        // selected in the view first, since the delete button works on the selection.
        EXPECT_EQ(dialog->vbDisplay->Links()->Count(), 1);
        if (dialog->vbDisplay->Links()->Count() > 0) {
            dialog->vbDisplay->SetSelectedObject(dialog->vbDisplay->Links()->First());
            dialog->btnDelete->Click();
        }
        X11Screenshot("orvose-e2e-bindings-editor");
        dialog->btnOK->Click();
        return true;
    });
    Step("play without the binding", [&] {
        if (E2EShownModalForm())
            return false;
        EXPECT_EQ(time->Bindings()->LinkCount(), 0) << "the editor wrote the removal back";
        EXPECT_TRUE(Main->ProjectManager()->Modified());
        // stopped is used again, now for the display without its binding. The reference is taken
        // before playback starts, and the next step expects the same picture after two seconds of
        // playing.
        stopped = E2EShownContent(EditedForm(), time->BoundsRect());
        choose(2);
        return true;
    });
    Step("the display no longer follows the time", [&] {
        if (E2EPlayedSeconds() < 2)
            return false;
        EXPECT_EQ(E2EShownContent(EditedForm(), time->BoundsRect()), stopped);
        // Stops the playback, so that closing the window does not happen in the middle of the demo
        // track.
        choose(0);
        return true;
    });
    Step("close the window", [&] {
        Main->acExit->Execute();
        return true;
    });
    // The controls added and the link removed have modified the project, so closing asks; No lets
    // the window go without writing the file.
    Answer("the question, not saved", u"Save the changes?", u"No");
    RunProgram();
}
