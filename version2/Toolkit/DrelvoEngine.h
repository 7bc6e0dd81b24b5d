#pragma once
// How every Drelvo control looks: a theme answers colours of named roles and
// draws control parts in a state. The plain theme fills and frames; the
// bitmap theme draws 19 elements read from a theme stream and falls back to
// the plain drawing for an empty one. Controls reach their theme through a
// source, which follows the program's editor theme unless given its own.
// The module also holds the program-wide timers: the mouse tracker that
// tells windowless controls when the mouse left them, and the animation
// manager that fades and slides between two pictures of a control.
//
// Theme stream, little-endian: u32 element count (19 written; at most 19
// read, 0 read as 19), the elements in index order (each a "bmp32" chunk and
// four u32 text colours for normal, hot, pressed, disabled), u32 colour count
// (21 written; at most 21 read), the colours from index 0.
#include <array>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "platform/vcl/Graphics.h"
#include "version2/Toolkit/DrelvoBitmap32.h"

namespace v2 {

// Starts with the empty source list; stops freeing the editor theme, the
// mouse tracker and the animation manager.
extern const TUnit DrelvoEngineUnit;

enum TMyButtonState : Byte { mbsNormal, mbsHot, mbsPressed, mbsDisabled };

inline constexpr TColor clDrelvoNone = TColor(0x1FFFFFFF);
inline constexpr TColor clDrelvoDefault = TColor(0x20000000);

struct IDrelvoAnimateControl : virtual IUnknown {
    DECLARE_INTERFACE(IDrelvoAnimateControl, IUnknown, "{49F437A3-B40C-4463-81E3-9F4462D956FD}")
    virtual void Invalidate() = 0;
};

// Enter and leave have names of their own: the class library's controls
// already have MouseEnter and MouseLeave for the window's own notifications.
struct IDrelvoMouseTracking : virtual IUnknown {
    DECLARE_INTERFACE(IDrelvoMouseTracking, IUnknown, "{38A56452-B7C5-4B72-B872-84BAC2163EC7}")
    virtual bool IsMouseAtControl() = 0;
    virtual void TrackedMouseEnter() = 0;
    virtual void TrackedMouseLeave() = 0;
};

struct IDrelvoSkinDataListener : virtual IUnknown {
    DECLARE_INTERFACE(IDrelvoSkinDataListener, IUnknown, "{58F9CABB-375F-463C-8449-06F540E2E59D}")
    virtual void SkinChanged() = 0;
};

struct IDrelvoHintProvider : virtual IUnknown {
    DECLARE_INTERFACE(IDrelvoHintProvider, IUnknown, "{7665B7CA-0120-48B9-ABA2-FA530E7EA468}")
    virtual void GetHint(UnicodeString& AText) = 0;
};

using TDrelvoColorChangeEvent = TEvent<void(TObject* Sender, TColor AValue)>;

// Color1, Color2, BackColor.
class TDrelvoHeaderInfo : public TPersistent {
    DECLARE_CLASS(TDrelvoHeaderInfo, TPersistent)
public:
    TColor GetColor(Integer AIndex) const { return FColors[AIndex]; }
    void SetColor(Integer AIndex, TColor AValue);
    TDrelvoColorChangeEvent OnChange;
    void Assign(TPersistent* ASource) override;

private:
    std::array<TColor, 3> FColors{TColor(0xFFFFFF), TColor(0xC0C0C0), TColor(0x808080)};
};

inline constexpr Integer DrelvoThemeColorCount = 21;

// The colour table's entries that have a name.
enum TDrelvoThemeColor : Integer {
    tcContent = 0,
    tcGroupCaption = 1,
    tcGroupBorder = 2,
    tcWindowContent = 3,
    tcWindowText = 5,
    tcNavBar1 = 6,
    tcNavBar2 = 7,
    tcBorder = 8,
    tcGroupBorder2 = 10,
    tcFormHeaderText = 11,
    tcFormHeaderShadow = 12,
    tcWindowContentDisabled = 20,
};

// The plain theme: fills, frames, lines and the system's frame controls.
class TDrelvoCustomTheme : public TComponent {
    DECLARE_CLASS(TDrelvoCustomTheme, TComponent)
public:
    explicit TDrelvoCustomTheme(TComponent* AOwner);
    // Sources that follow this theme fall back to the editor theme.
    ~TDrelvoCustomTheme() override;

    TColor GetColor(Integer AIndex) const { return FColors[AIndex]; }
    void SetColor(Integer AIndex, TColor AValue);
    Integer FormHeaderTextSize() const { return FFormHeaderTextSize; }
    void SetFormHeaderTextSize(Integer AValue) { FFormHeaderTextSize = AValue; }
    TDrelvoHeaderInfo* HeaderLabel() const { return FHeaderLabel.get(); }
    void SetHeaderLabel(TDrelvoHeaderInfo* AValue) { FHeaderLabel->Assign(AValue); }
    // The colours, the header label and the text size of another theme.
    void Assign(TPersistent* ASource) override;

    TColor GetWindowColor(bool AEnabled) const;
    TColor GetLabelTextColor(TColor AFontColor, bool AEnabled) const;

    virtual TColor GetTextColor(Integer AElement, TMyButtonState AState);
    virtual TSize GetElementSize(Integer AElement);
    virtual bool ElementHasAlpha(Integer AElement);
    virtual TSize GetSortArrowSize();
    virtual void DrawContent(TCanvas* ACanvas, const TRect& R);
    // Kinds 1 to 3: 1 up/left arrows, 2 down/right, 3 no arrow; shade 0
    // white, 1 grey, 2 unfilled.
    virtual void DrawSpinButton(TCanvas* ACanvas, const TRect& R, bool AFirst, Integer AShade, Integer AKind);
    virtual void DrawSortGlyph(TCanvas* ACanvas, Integer X, TMyButtonState AState, bool AUp, Integer Y);
    virtual void DrawBorderedPanel(TCanvas* ACanvas, const TRect& R, TMyBorders ABorders);
    virtual void DrawHeaderBackground(TCanvas* ACanvas, const TRect& R);
    virtual void DrawPanel(TCanvas* ACanvas, const TRect& R, bool AToolBar);
    virtual void DrawStatusPanel(TCanvas* ACanvas, const TRect& R, bool AEnabled);
    virtual void DrawSelection(TCanvas* ACanvas, const TRect& R, TColor AColor);
    virtual void DrawChevronGlyph(TCanvas* ACanvas, const TRect& R, bool ALeft);
    virtual void DrawItemFrame(TCanvas* ACanvas, const TRect& R, bool A, bool B, bool C, bool D);
    virtual void DrawItemText(TCanvas* ACanvas, const TRect& R, bool A, bool B, bool C, bool D,
                              const UnicodeString& AText);
    virtual TSize GetScrollButtonSize();
    virtual void DrawButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState);
    // Kind 0 check box, 1 radio.
    virtual void DrawCheck(TCanvas* ACanvas, const TRect& R, Integer AKind, bool AChecked, TMyButtonState AState);
    virtual void DrawDropDownButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState);
    virtual void DrawExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded);
    // Direction 0 left, 1 right.
    virtual void DrawScrollArrow(TCanvas* ACanvas, const TRect& R, Integer ADirection, TMyButtonState AState);
    virtual void DrawScrollThumb(TCanvas* ACanvas, bool APressed, const TRect& R);
    virtual void DrawToolBarButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState);
    virtual TRect GetContentMargins();
    // Index 0 or 1.
    virtual void DrawListItem(TCanvas* ACanvas, const TRect& R, Integer AIndex);
    virtual void DrawListItemHot(TCanvas* ACanvas, const TRect& R);

protected:
    // After a colour took a new value.
    virtual void ColorChanged(Integer AIndex) {}

private:
    std::array<TColor, DrelvoThemeColorCount> FColors;
    Integer FFormHeaderTextSize = 10;
    std::unique_ptr<TDrelvoHeaderInfo> FHeaderLabel;
};

// A theme bitmap with a text colour per button state (clDrelvoDefault: the
// theme's answer).
class TDrelvoThemeElement : public TDrelvoBitmap32 {
    DECLARE_CLASS(TDrelvoThemeElement, TDrelvoBitmap32)
public:
    std::array<TColor, 4> TextColors{clDrelvoDefault, clDrelvoDefault, clDrelvoDefault, clDrelvoDefault};
    void ReadData(TStream* AStream) override;
    void WriteData(TStream* AStream) override;
};

inline constexpr Integer DrelvoThemeElementCount = 19;

enum TDrelvoBuildInTheme : Byte { sbtVista, sbtXP };

// The bitmap theme; elements 0 button, 1 check box, 2 radio, 3 drop-down
// button, 4 and 5 header, 6 panel, 7 list item, 8 expand button, 9 scroll
// arrow, 10 scroll thumb, 11 toolbar panel, 12 toolbar button, 13 status
// panel, 14 bordered panel, 15 sort glyph, 16 selection, 17 chevron, 18 item
// frame.
class TDrelvoTheme : public TDrelvoCustomTheme {
    DECLARE_CLASS(TDrelvoTheme, TDrelvoCustomTheme)
public:
    explicit TDrelvoTheme(TComponent* AOwner);
    void AfterConstruction() override;

    TDrelvoThemeElement* GetElement(Integer AIndex) const { return FElements[AIndex].get(); }
    TDrelvoBuildInTheme Style() const { return FStyle; }
    void SetStyle(TDrelvoBuildInTheme AValue);

    virtual void LoadBuiltInTheme() {}
    // Tells every source afterwards. A stream that ends early raises
    // EReadError, keeping what was read.
    virtual void LoadFromStream(TStream* AStream);
    virtual void SaveToStream(TStream* AStream);

    TColor GetTextColor(Integer AElement, TMyButtonState AState) override;
    TSize GetElementSize(Integer AElement) override;
    bool ElementHasAlpha(Integer AElement) override;
    TSize GetSortArrowSize() override;
    void DrawSortGlyph(TCanvas* ACanvas, Integer X, TMyButtonState AState, bool AUp, Integer Y) override;
    void DrawBorderedPanel(TCanvas* ACanvas, const TRect& R, TMyBorders ABorders) override;
    void DrawHeaderBackground(TCanvas* ACanvas, const TRect& R) override;
    void DrawPanel(TCanvas* ACanvas, const TRect& R, bool AToolBar) override;
    void DrawStatusPanel(TCanvas* ACanvas, const TRect& R, bool AEnabled) override;
    void DrawSelection(TCanvas* ACanvas, const TRect& R, TColor AColor) override;
    void DrawChevronGlyph(TCanvas* ACanvas, const TRect& R, bool ALeft) override;
    void DrawItemFrame(TCanvas* ACanvas, const TRect& R, bool A, bool B, bool C, bool D) override;
    TSize GetScrollButtonSize() override;
    void DrawButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState) override;
    void DrawCheck(TCanvas* ACanvas, const TRect& R, Integer AKind, bool AChecked, TMyButtonState AState) override;
    void DrawDropDownButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState) override;
    void DrawExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded) override;
    void DrawScrollArrow(TCanvas* ACanvas, const TRect& R, Integer ADirection, TMyButtonState AState) override;
    void DrawScrollThumb(TCanvas* ACanvas, bool APressed, const TRect& R) override;
    void DrawToolBarButton(TCanvas* ACanvas, const TRect& R, TMyButtonState AState) override;
    TRect GetContentMargins() override;
    void DrawListItem(TCanvas* ACanvas, const TRect& R, Integer AIndex) override;
    void DrawListItemHot(TCanvas* ACanvas, const TRect& R) override;

private:
    bool Draw(Integer AElement, TCanvas* ACanvas, const TRect& R, Integer AFrame,
              TMyBorders ABorders = TMyBorders{mLeft, mTop, mRight, mBottom});

    std::array<std::unique_ptr<TDrelvoThemeElement>, DrelvoThemeElementCount> FElements;
    TDrelvoBuildInTheme FStyle = sbtVista;
};

// Draws one frame of the element into R, only the borders of the sides in
// ABorders; false for an empty element (the caller draws plainly).
bool DrawElement(TDrelvoBitmap32* AElement, TCanvas* ACanvas, const TRect& R, Integer AFrame, TMyBorders ABorders);

// What a control asks for its look.
class TDrelvoSource : public TPersistent {
    DECLARE_CLASS(TDrelvoSource, TPersistent)
public:
    explicit TDrelvoSource(TComponent* AControl);
    ~TDrelvoSource() override;

    TComponent* Control() const { return FControl; }
    TDrelvoCustomTheme* SkinTheme() const { return FSkinTheme; }
    void SetSkinTheme(TDrelvoCustomTheme* AValue);
    // SkinTheme, else the editor theme.
    TDrelvoCustomTheme* GetTheme() const;
    // Tells the control's skin-data listener.
    void Changed();
    void Notification(TComponent* AComponent, TOperation AOperation);
    void Assign(TPersistent* ASource) override;
    // The font and a clear brush; a font in the system window-text or
    // button-text colour takes the theme's text colour of the element.
    void PrepareCanvas(TCanvas* ACanvas, TFont* AFont, TMyButtonState AState, Integer AElement) const;

private:
    TComponent* FControl;
    TDrelvoCustomTheme* FSkinTheme = nullptr;
};

// Made on first use from the registered class, then every source is told.
TDrelvoCustomTheme* EditorTheme();
using TDrelvoThemeMaker = TDrelvoCustomTheme* (*)();
// Frees the current editor theme; the next use makes one with AMaker.
void SetEditorThemeClass(TDrelvoThemeMaker AMaker);
void NotifyAllSources();

// --- Timers ----------------------------------------------------------------------

// A window timer (id 101) on a hidden window, running while Enabled.
class TDrelvoCustomTimer : public TORVOUnknownObject {
    DECLARE_CLASS(TDrelvoCustomTimer, TORVOUnknownObject)
public:
    TDrelvoCustomTimer();
    ~TDrelvoCustomTimer() override;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);

protected:
    virtual UINT GetInterval() { return 50; }
    virtual void UpdateState() = 0;
    virtual void DoTimer() = 0;

private:
    void WndProc(TMessage& AMessage);
    HWND FWindow = 0;
    bool FEnabled = false;
};

// Polls the hot controls every 50 ms while there are any.
class TDrelvoMouseTracking : public TDrelvoCustomTimer {
    DECLARE_CLASS(TDrelvoMouseTracking, TDrelvoCustomTimer)
public:
    // Only a control that offers IDrelvoMouseTracking: tracked and told
    // TrackedMouseEnter.
    void Add(TObject* AControl);
    bool Remove(TObject* AControl);
    bool IsTracked(TObject* AControl) const;

protected:
    void UpdateState() override;
    void DoTimer() override;

private:
    std::vector<TObject*> FControls;
};

class TDrelvoAnimator;

// Steps the running animations every 10 ms while there are any.
class TDrelvoAnimationManager : public TDrelvoCustomTimer {
    DECLARE_CLASS(TDrelvoAnimationManager, TDrelvoCustomTimer)
public:
    ~TDrelvoAnimationManager() override;
    // The target's running animator taken out of the list with the new mode
    // (its position kept), else a new one; the caller fills its pictures and
    // starts it.
    virtual TDrelvoAnimator* CreateAnimator(IDrelvoAnimateControl* ATarget, Byte AMode);
    virtual void Add(TDrelvoAnimator* AAnimator);
    TDrelvoAnimator* FindAnimator(IDrelvoAnimateControl* ATarget) const;
    void RemoveControl(TObject* AControl);
    // True when the target animates: its frame drawn, or the animation
    // finished when R no longer fits the pictures.
    bool DrawAnimation(IDrelvoAnimateControl* ATarget, HDC DC, const TRect& R);
    Integer Count() const { return Integer(FAnimators.size()); }

protected:
    UINT GetInterval() override { return 10; }
    void UpdateState() override;
    void DoTimer() override;

private:
    std::vector<std::unique_ptr<TDrelvoAnimator>> FAnimators;
};

// Modes 0 fade in, 1 fade out, 2 slide left, 3 slide right.
class TDrelvoAnimator : public TORVOUnknownObject {
    DECLARE_CLASS(TDrelvoAnimator, TORVOUnknownObject)
public:
    TDrelvoAnimator(IDrelvoAnimateControl* ATarget, Single AStep, Byte AMode);

    IDrelvoAnimateControl* Target() const { return FTarget; }
    Single Position = 0;
    Single Step;
    Byte Mode;
    TDrelvoBitmap32 FromImage;
    TDrelvoBitmap32 ToImage;

    bool Finished() const { return Position >= 1; }
    virtual bool IsValidFor(const TRect& R) const;
    virtual void Draw(HDC DC, const TRect& R);
    virtual void Finish() { Position = 1; }
    virtual void DoStep();
    virtual void Start();

private:
    IDrelvoAnimateControl* FTarget;
};

TDrelvoMouseTracking* GetMouseTracker();
TDrelvoAnimationManager* GetAnimationManager();
// A control being destroyed: neither the tracker nor the animations keep it.
void ControlRemoved(TObject* AControl);

} // namespace v2
