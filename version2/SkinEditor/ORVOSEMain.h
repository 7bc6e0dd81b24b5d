#pragma once
// The editor's main window: the design desktop with the three player
// windows, the current skin's file, its history and the editor's settings.
#include "version2/SkinEditor/ORVOSEDesktopFrames.h"
#include "version2/SkinEditor/ORVOSEInterfaces.h"

#include <memory>
#include <vector>

namespace v2 {

class TORVOSkinComments;
class TORVOSkinPackage;
class TORVOSEDesktopTabs;

// Beside the program as "<program>.ini"; when its folder cannot be written,
// the user's configuration folder.
UnicodeString EditorSettingsFileName(const UnicodeString& AProgramFile);

// "ORVO2: Skin Editor v2.60 RC 3".
UnicodeString EditorTitle();

// Newest first; names compare exactly, since two names that differ only in
// case are two files here.
class TORVOSEHistory {
public:
    const std::vector<UnicodeString>& Names() const { return FNames; }
    void Add(const UnicodeString& AFileName);
    void Assign(std::vector<UnicodeString> ANames) { FNames = std::move(ANames); }
    // Drops the names of files that are gone and keeps the first five.
    void Prune();
    // The menu's items: the pruned list without the current file.
    std::vector<UnicodeString> MenuItems(const UnicodeString& ACurrent);

private:
    std::vector<UnicodeString> FNames;
};

struct TORVOSEEditorSettings {
    TColor DesktopColor = 0;
    TColor BmpEditorDesktopColor = 0x808080;
    bool HasWndPos = false;
    TRect WndPos{};
    bool Maximized = false;
    Integer Zoom = 2;
    UnicodeString Language = u"ENG";
    UnicodeString SkinFileName;
    std::vector<UnicodeString> History;

    void Load(const UnicodeString& AFileName);
    // Through a temporary file renamed over the old one.
    bool Save(const UnicodeString& AFileName) const;
};

class TORVOSEMainForm : public TMyForm {
    DECLARE_CLASS(TORVOSEMainForm, TMyForm)
public:
    TORVOSEMainForm(TComponent* AOwner, const UnicodeString& ASettingsFile);
    explicit TORVOSEMainForm(TComponent* AOwner);
    ~TORVOSEMainForm() override;
    // Writes the settings and frees the frames.
    void BeforeDestruction() override;

    const UnicodeString& FileName() const { return FFileName; }
    bool Modified() const { return FModified; }
    void MarkModified() { FModified = true; }
    TORVOSEHistory& History() { return FHistory; }
    const TORVOSEDesktopFrames& Frames() const { return FFrames; }
    TORVOSEDesktopTabs* Tabs() const { return FTabs; }
    TORVOSEEditorSettings& Settings() { return FSettings; }
    TORVOSkinComments* Comments() const;
    IORVOSEDesigner* Designer() const { return FDesigner; }
    IORVOSESkinObject* Selected() const { return FSelected; }
    void SetSelected(IORVOSESkinObject* AObject);
    // "(left,top,right,bottom)\r\nwidth x height", empty without a selection.
    UnicodeString ElementInfo() const;

    // The open skin's file, or a new skin from the template of a mode; the
    // mode dialog when there is no file. False when that dialog was cancelled.
    bool StartUp();
    void NewSkin(bool AAllInOne);
    // A file that cannot be read is named in an error; the skin, its name and
    // the history stay as they were.
    bool Open(const UnicodeString& AFileName);
    // Always as ".ovk2"; the name, the history and the modified flag change
    // only once the file is written.
    bool SaveTo(const UnicodeString& AFileName);
    bool Save();
    bool SaveAs();
    // Yes saves, No goes on, Cancel stops.
    bool QuerySave();

    // The arrow keys alone move by 1, with Ctrl by 5, with Shift they size a
    // resizable element; any other combination is no command. The window's
    // arrow shortcuts call it.
    bool MoveSelection(Word AKey, TShiftState AShift);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Dispatch(TMessage& Message) override;

private:
    void Apply(TORVOSkinPackage* APackage);
    void UpdateCaption();
    void CloseQuery(TObject*, bool& ACanClose);
    void ArrowExecute(TObject* Sender);

    UnicodeString FSettingsFile;
    TORVOSEEditorSettings FSettings;
    TORVOSEDesktopTabs* FTabs;
    TWinControl* FDesktop;
    TORVOSEDesktopFrames FFrames{};
    std::unique_ptr<TORVOSkinComments> FComments;
    // Answers the designer interface for the window; freed with it.
    TObject* FDesignerObject = nullptr;
    IORVOSEDesigner* FDesigner = nullptr;
    IORVOSESkinObject* FSelected = nullptr;
    UnicodeString FFileName;
    bool FModified = false;
    bool FStarted = false;
    TORVOSEHistory FHistory;
};

} // namespace v2
