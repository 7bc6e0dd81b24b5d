#pragma once
// The about box: version and build date, a slowly scrolling credits banner
// ending with the installed translations, and links to the version history
// and the licence beside the program.
#include <vector>

#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"

class TNUXButton;
class TNUXLabel;
class TNUXPanel;
class TNUXTimer;

// Lines: empty is a gap, "+text" an entry after a bullet, anything else a
// bold heading. Space pauses and resumes; Shift scrolls the other way;
// dragging moves the text by hand.
class TORVOAboutBanner : public TNUXCustomControl {
    DECLARE_CLASS(TORVOAboutBanner, TNUXCustomControl)
public:
    static constexpr Cardinal TickInterval = 30;
    static constexpr Integer LineHeight = 16;
    static constexpr Integer FadeHeight = 50;

    explicit TORVOAboutBanner(TComponent* AOwner);
    ~TORVOAboutBanner() override;

    // The first line starts just below the bottom edge and the timer runs.
    void Start(const UnicodeString& AText);
    // One step of the timer (nothing while dragged).
    void Tick();

    const std::vector<UnicodeString>& Lines() const { return FText; }
    Integer Position() const { return FPosition; }
    void SetPosition(Integer AValue);
    bool Running() const;
    bool ScrollingByMouse() const { return FScrollingByMouse; }

protected:
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void CMFontChanged(TMessage& Message) override;

private:
    void TimerTick(TObject* Sender);
    Integer ScaledLineHeight() const;
    Integer TextHeight() const { return ScaledLineHeight() * Integer(FText.size()); }

    std::vector<UnicodeString> FText;
    TNUXTimer* FTimer;
    TFont* FBoldFont;
    Integer FPosition = 0;
    bool FMousePressed = false;
    bool FScrollingByMouse = false;
    TPoint FMouseCapturePoint;
    Integer FMouseCapturePosition = 0;
};

class TORVOAboutForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOAboutForm, TNUXLocalizableForm)
public:
    explicit TORVOAboutForm(TComponent* AOwner);

    // The fixed credits, "Translations" and one entry per language file.
    virtual UnicodeString CreditsText();
    virtual UnicodeString HistoryFileName();
    virtual UnicodeString LicenseFileName();

    TORVOAboutBanner* Banner() const { return FBanner; }
    TNUXLabel* lbBuildDate;
    TNUXLabel* lbVersionInfo;
    TNUXLabel* lbHistory;
    TNUXLabel* lbLicense;
    TNUXButton* btnOk;
    TNUXPanel* Main;

protected:
    UnicodeString GetLangSection() override { return u"About"; }
    void Localize() override;
    bool CanCloseByEscape() override { return true; }
    // Opens the file with the shell.
    virtual void OpenFile(const UnicodeString& AFileName);

private:
    void TimerTick(TObject* Sender);
    void HistoryClick(TObject* Sender);
    void LicenseClick(TObject* Sender);

    TORVOAboutBanner* FBanner;
    TNUXTimer* FTimer;
};

// The lines of the installed translations, "+<language> - <author>", sorted
// logically.
std::vector<UnicodeString> ORVOAboutTranslations(const UnicodeString& ALangFolder);
// "History.txt" becomes "History-ru.txt" for language 1049, else "History-en.txt".
UnicodeString ORVOAboutLocalizedFileName(const UnicodeString& AFileName, Integer ALangID);
