/*
 * Lets tests drive the project manager without a user or a real skin runtime. SaveSkin copies the
 * running skin out and LoadSkin copies one in, so the runtime keeps no reference to its caller's
 * skin. A test queues dialog answers and sets failure switches first, acts on the manager, then
 * reads the recorded questions, errors, starts and counters. The fixture builds units, folder,
 * owner, global runtime and manager in that order and takes them down from the manager back.
 */
#pragma once
// The skin runtime, the main window and the user as the project manager's
// tests stand them in: a runtime that keeps the applied document, an owner
// that counts its calls, and a project manager whose questions are answered
// from the test.
#include <deque>
#include <fstream>
#include <unistd.h>
#include <filesystem>
#include <set>
#include <string>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEditor/ORVOSE.ProjectManager.h"
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"
#include "SkinEngine/Document/PYX.Skins.v211.h"
#include "SkinEngine/Document/PYX.Skins.v260.h"
#include "SkinEngine/Document/PYX.Skins.v300.h"
#include "SkinEngine/Document/PYX.Skins.v350.h"
#include "SkinEngine/Document/PYX.Skins.v400.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"
#include "tests/NUX/UI/UITestSupport.h"

// The running skin: a copy of the applied document, written back through the
// target's resources as a runtime writes its objects.
class TTestSkinRuntime : public IORVOSESkinRuntime {
public:
    // The owner component has no owner of its own, so the destructor must free it; the running
    // skin goes with its smart pointer.
    TTestSkinRuntime() : FRunning(New<TPYXSkin>()), FOwner(New<TComponent>(nullptr)) {}
    ~TTestSkinRuntime() override { Free(FOwner); }

    // Fills ASkin from the running skin in one of two ways, chosen by the target's Optimize
    // setting. ASkin must not be Running() itself, because it is cleared before anything is
    // copied.
    void SaveSkin(TPYXSkin* ASkin) override
    {
        ASkin->Clear();
        ASkin->Details()->Assign(FRunning->Details());
        // Comes after Assign, so that the current version replaces whatever version the running
        // skin's details brought along.
        ASkin->Details()->SetVersion(PYXCurrentSkinVersion);
        TPYXSkinResources* source = FRunning->Resources();
        TPYXSkinResources* target = ASkin->Resources();
        // Without optimizing, each file is copied as it is, image set members included, and
        // nothing is parsed.
        if (!target->Optimize()) {
            for (Integer i = 0; i < FRunning->Files()->Count(); ++i) {
                TPYXSkinFile* file = FRunning->Files()->GetItem(i);
                ASkin->Files()->Add(file->Name(), file->Size(), file->Data()->Stream());
            }
            // Fails after the files have been added, so the caller is left with a filled skin and
            // an exception, not with an empty one.
            if (FailSave)
                throw Exception(u"snapshot failed");
            return;
        }
        // Names of the image files that belong to some image set, in lower case because the
        // look-up below lowers its name too. A descriptor node with the value "Button" gives
        // "button.img".
        std::set<UnicodeString> members;
        for (Integer i = 0; i < FRunning->Files()->Count(); ++i)
            if (TPYXSkinFile* file = FRunning->Files()->GetItem(i); file->Type() == sftImageSet) {
                // The descriptors are read in a pass of their own, since a member may stand before
                // its set in the file list.
                TNUXXMLDocument descriptor;
                descriptor.LoadFromStream(file->Data()->Stream());
                if (TNUXXMLNode* root = descriptor.FindNode("imageSet"))
                    for (Integer j = 0; j < root->Count(); ++j)
                        members.insert(LowerCase(root->Nodes(j)->NodeValue() + u".img"));
            }
        for (Integer i = 0; i < FRunning->Files()->Count(); ++i) {
            TPYXSkinFile* file = FRunning->Files()->GetItem(i);
            const UnicodeString base = ChangeFileExt(file->Name(), u"");
            if (file->Type() == sftImageSet) {
                // The whole set is read through the running skin's resources and written through
                // the target's, which can then apply its own settings to the images.
                TNUXSkinImageSet set;
                source->LoadImage(base, &set);
                target->SaveImage(base, &set);
            } else if (members.count(LowerCase(file->Name()))) {
                // A member travels with its set through SaveImage; copying it here as well would
                // add it a second time as a loose file.
                continue;
            } else if (file->Type() == sftSchema) {
                // The loaded document belongs to the caller, so the smart pointer frees it even
                // when SaveSchema raises.
                std::unique_ptr<TNUXXMLDocument> document(source->LoadSchema(base));
                target->SaveSchema(base, document.get());
            } else
                ASkin->Files()->Add(file->Name(), file->Size(), file->Data()->Stream());
        }
        if (FailSave)
            throw Exception(u"snapshot failed");
    }
    // Replaces the running skin with a copy of ASkin. Passing Running() would lose everything, as
    // the running skin is cleared before the copying starts.
    void LoadSkin(TPYXSkin* ASkin) override
    {
        // Counted on entry, so a load that raises further down is counted too.
        ++LoadCount;
        FRunning->Clear();
        FRunning->Details()->Assign(ASkin->Details());
        for (Integer i = 0; i < ASkin->Files()->Count(); ++i) {
            TPYXSkinFile* file = ASkin->Files()->GetItem(i);
            FRunning->Files()->Add(file->Name(), file->Size(), file->Data()->Stream());
        }
        FLoaded = true;
    }
    // Empties the running skin but leaves LoadCount alone, so a test can still tell how often a
    // skin was applied.
    void UnloadSkin() override
    {
        FRunning->Clear();
        FLoaded = false;
    }
    bool SkinLoaded() override { return FLoaded; }
    void SetCompatibilityMode(bool AValue) override { CompatibilityMode = AValue; }
    // The manifest is a member of the runtime: callers must not free it, and tests may fill it
    // directly.
    TPYXSkinManifest* SkinManifest() override { return &Manifest; }
    void SetOnProgress(const TNUXProgressEvent& AEvent) override { OnProgress = AEvent; }
    TComponent* Owner() override { return FOwner; }

    // What the user edits.
    TPYXSkin* Running() const { return FRunning.get(); }

    TPYXSkinManifest Manifest;
    TNUXProgressEvent OnProgress;
    // Starts as true, so a test can see a call with false but not one with true unless it clears
    // the field first.
    bool CompatibilityMode = true;
    bool FailSave = false;
    Integer LoadCount = 0;

private:
    TPYXObjectPtr<TPYXSkin> FRunning;
    TComponent* FOwner;
    // Follows LoadSkin and UnloadSkin alone; edits made through Running() don't change it.
    bool FLoaded = false;
};

class TTestProjectOwner : public TNUXUnknownObject, public virtual IORVOSEProjectOwner {
    DECLARE_CLASS(TTestProjectOwner, TNUXUnknownObject)
public:
    // Adds the editor's file to a project save but not to a build. With EditorFile empty no file
    // is added at all, rather than an empty one.
    void StoreEditorData(TPYXSkinResources* AResources, bool AForBuild) override
    {
        if (!AForBuild && !EditorFile.empty())
            AResources->Files()->Add(u"ToDo.txt")->Data()->Stream()->WriteBuffer(EditorFile.data(), NativeInt(EditorFile.size()));
    }
    void BeginProjectLoading() override { ++Begins; }
    void EndProjectLoading(TPYXSkinResources*) override { ++Ends; }
    void UpdateCaption() override { ++Captions; }

    std::string EditorFile;
    // Begins and Ends are counted apart, so a test can check that each started load was also
    // ended, on failure too.
    Integer Begins = 0, Ends = 0, Captions = 0;
};

// Writes half a project, then fails.
class TFailingProjectFormat : public TORVOSEProjectFormat {
    DECLARE_CLASS(TFailingProjectFormat, TORVOSEProjectFormat)
public:
    void Save(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override
    {
        // Four letters, one byte 4 and "half" make 9 bytes; the letter h ends the hex escape. The
        // terminating null is not written.
        stream->WriteBuffer("OVKJ\x04half", 9);
        throw EWriteError(u"disk full");
    }
};

class TTestProjectManager : public TORVOSEProjectManager {
    DECLARE_CLASS(TTestProjectManager, TORVOSEProjectManager)
public:
    using TORVOSEProjectManager::TORVOSEProjectManager;

    // Records the question before looking for an answer, so a cancelled dialog leaves its trace in
    // Asked as well.
    bool ExecuteOpenDialog(const UnicodeString& AFilter, UnicodeString& AFileName) override
    {
        Asked.push_back(u"open " + AFilter);
        return Answer(AFileName);
    }
    bool ExecuteSaveDialog(const UnicodeString& AFilter, UnicodeString& AFileName) override
    {
        // The name is recorded before Answer overwrites it, so Asked holds the name the manager
        // proposed, not the one chosen.
        Asked.push_back(u"save " + AFilter + u" " + AFileName);
        return Answer(AFileName);
    }
    bool ExecuteFolderDialog(UnicodeString& APath) override
    {
        Asked.push_back(u"folder " + APath);
        return Answer(APath);
    }
    Integer MessageBox(const UnicodeString& AText, Integer AFlags) override
    {
        Asked.push_back(u"box " + AText);
        // Message boxes don't use the Answers queue: the same BoxAnswer serves each box until the
        // test changes it.
        return BoxAnswer;
    }
    void ShowError(const UnicodeString& AText) override { Errors.push_back(AText); }
    bool StartPlayer(const UnicodeString& APlayer, const UnicodeString& AParameters) override
    {
        Started.push_back(APlayer + u" " + AParameters);
        // The start is recorded in either case. RunPlayer hands over to the real method, and
        // PlayerStarts then has no effect.
        return RunPlayer ? TORVOSEProjectManager::StartPlayer(APlayer, AParameters) : PlayerStarts;
    }
    void OpenFolder(const UnicodeString& APath) override { Opened.push_back(APath); }
    TPYXSkinFormatClass ProjectFormat() override
    {
        // Asked anew on each call, so a test can save once properly, set FailWrite and let the
        // next save fail.
        return FailWrite ? FormatClass<TFailingProjectFormat>() : TORVOSEProjectManager::ProjectFormat();
    }

    // The next answers of the dialogs; none left is Cancel.
    std::deque<UnicodeString> Answers;
    Integer BoxAnswer = IDCANCEL;
    bool FailWrite = false;
    bool PlayerStarts = true;
    bool RunPlayer = false;
    std::vector<UnicodeString> Asked, Errors, Started, Opened;

private:
    // Takes the front answer from the queue. When none is left AValue keeps what the manager put
    // there, as after a cancelled dialog.
    bool Answer(UnicodeString& AValue)
    {
        if (Answers.empty())
            return false;
        AValue = Answers.front();
        Answers.pop_front();
        return true;
    }
};

// A layout item or control of the skin engine's running forms by its name.
template <class T>
T* RunningSkinItem(const UnicodeString& AName)
{
    T* found = nullptr;
    // The enumeration isn't stopped at a match, so the test for found keeps the first one. An item
    // of the right name but another type leaves found null and the search goes on; no match gives
    // null.
    SkinEngineManager()->Enum([&](TPYXCustomVisualItem* AItem) {
        if (!found && AItem->Name() == AName)
            found = dynamic_cast<T*>(AItem);
    });
    return found;
}

// A project manager on the test runtime and owner, with the editor's formats
// registered and a scratch folder.
class TProjectTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&PYXSkinsUnit, &PYXSkinsV400Unit, &PYXSkinsV450Unit, &PYXSkinsV350Unit, &PYXSkinsV300Unit,
                    &PYXSkinsV260Unit, &PYXSkinsV211Unit, &NUXMUIUnit, &NUXUIDialogsUnit});
        RegisterEditorSkinFormats(SkinManager()->Formats());
        // The process id keeps test processes running side by side out of each other's folders;
        // the removal below clears what an earlier process with the same id left.
        Dir = std::filesystem::temp_directory_path() / ("orvose-project-" + std::to_string(getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        Owner = New<TTestProjectOwner>();
        SetORVOSESkinRuntime(&Runtime);
        Manager.reset(New<TTestProjectManager>(Owner, &Runtime));
    }
    void TearDown() override
    {
        // The manager was given the owner and the runtime, so it has to go before either is
        // withdrawn.
        Manager.reset();
        SetORVOSESkinRuntime(nullptr);
        Free(Owner);
        std::error_code ec;
        // A test may have made the folder read-only, which would keep its files from being
        // removed. The error code keeps both calls from throwing during the teardown.
        std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(Dir, ec);
        TNUXUITest::TearDown();
    }
    UnicodeString Path(const std::string& AName) const { return Utf8ToString((Dir / AName).string()); }
    // A file that can't be opened reads as an empty string, so this alone doesn't tell a missing
    // file from an empty one.
    static std::string ReadBytes(const UnicodeString& AFileName)
    {
        std::ifstream in(StringToUtf8(AFileName), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // An edit of the running skin that the checksum sees.
    void EditRunningSkin(const UnicodeString& AName = u"Edited")
    {
        Runtime.Running()->Details()->SetName(AName);
    }

    std::filesystem::path Dir;
    TTestSkinRuntime Runtime;
    TTestProjectOwner* Owner = nullptr;
    TPYXObjectPtr<TTestProjectManager> Manager;
};
