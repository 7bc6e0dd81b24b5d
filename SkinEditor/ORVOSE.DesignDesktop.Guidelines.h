#pragma once
// Guidelines: horizontal and vertical lines dragged out of the rulers onto
// the design desktop; moving controls snaps to them. Each master form has
// its own set, kept by form name in the project's editor schema, and only
// the set of the form being edited shows.
#include <map>
#include <vector>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Menus.h"

class TORVOSEDesignDesktopFormGuidelines;
class TORVOSEDesignDesktopGuidelines;

// wParam: a guideline to free once its own message handling is over; the
// guidelines' parent passes it to TORVOSEDesignDesktopGuidelines::Delete.
inline constexpr UINT ORVOSE_WM_DELETEGUIDELINE = 0x2410;

// What the guidelines use of the desktop they lie on.
class IORVOSEDesignDesktopGuidelinesHost {
public:
    // The desktop window, the guidelines' parent.
    virtual TWinControl* GuidelinesParent() = 0;
    virtual TPoint ScrollPosition() const = 0;
    virtual const TPoint& RulersOrigin() const = 0;
    // Its name picks the set shown; nil shows none.
    virtual TComponent* CurrentFormComponent() const = 0;
    virtual TPopupMenu* PopupMenuForGuideline() const = 0;

protected:
    ~IORVOSEDesignDesktopGuidelinesHost() = default;
};


// The desktop's margin at which the current form lies.
inline constexpr Integer ORVOSEDesignDesktopMargin = 8;
inline constexpr TColor ORVOSEDefaultGuidelinesColor = TColor(0xFFFF00);

// A 3-pixel control across the desktop with a 1-pixel line in the middle. It
// is a window of its own, so that it lies above the skin windows, shaped to
// its line; presses beside the line reach it through the desktop.
class TORVOSEDesignDesktopFormGuideline : public TCustomControl {
    DECLARE_CLASS(TORVOSEDesignDesktopFormGuideline, TCustomControl)
public:
    TORVOSEDesignDesktopFormGuideline(TORVOSEDesignDesktopFormGuidelines* AOwner, TScrollBarKind AKind);
    ~TORVOSEDesignDesktopFormGuideline() override;

    // Lays the control over the line at the desktop's current scroll.
    void AdjustSize() override;
    // Drags with the mouse from a press at the screen point.
    void StartDrag(const TPoint& AScreenPoint);
    bool DragActive() const { return FHintWindow != nullptr; }

    TScrollBarKind Kind() const { return FKind; }
    TORVOSEDesignDesktopFormGuidelines* Owner() const { return FOwner; }
    Integer Position() const { return FPosition; }
    void SetPosition(Integer AValue);
    // The line relative to the rulers' origin.
    Integer PositionRelative() const;
    void SetPositionRelative(Integer AValue);
    // The line's desktop coordinate on its axis.
    Integer LineCoordinate() const;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DoContextPopup(const TPoint& MousePos, bool& Handled) override;

private:
    // Position at the press position plus the pointer's move since the press.
    void DragTo(const TPoint& AScreenPoint);
    void EndDrag();
    void UpdateShape();
    void ShowPositionHint(const TPoint& ACursor);

    TPoint FCapturePoint;
    Integer FCapturePosition = 0;
    THintWindow* FHintWindow = nullptr;
    TScrollBarKind FKind;
    TORVOSEDesignDesktopFormGuidelines* FOwner;
    Integer FPosition = 0;
};

// The guidelines of one form, in the order they were added.
class TORVOSEDesignDesktopFormGuidelines : public TObject {
    DECLARE_CLASS(TORVOSEDesignDesktopFormGuidelines, TObject)
public:
    TORVOSEDesignDesktopFormGuidelines(TORVOSEDesignDesktopGuidelines* AOwner, const UnicodeString& AFormName);
    ~TORVOSEDesignDesktopFormGuidelines() override;

    TORVOSEDesignDesktopFormGuideline* Add(Integer AOffset, TScrollBarKind AKind);
    // Frees the guideline when it is one of this set's.
    bool Delete(TORVOSEDesignDesktopFormGuideline* AGuideline);
    void AdjustSize();
    // The last-added guideline whose control contains P (desktop coordinates).
    TORVOSEDesignDesktopFormGuideline* HitTest(const TPoint& P) const;
    bool HitTest(const TPoint& P, TScrollBarKind AKind, TORVOSEDesignDesktopFormGuideline*& AGuideline) const;
    void Load(TNUXXMLNode* ANode);
    void Save(TNUXXMLNode* ANode) const;
    void UpdateVisibility();
    void UpdateColor();

    Integer Count() const { return Integer(FItems.size()); }
    TORVOSEDesignDesktopFormGuideline* Items(Integer AIndex) const { return FItems[size_t(AIndex)]; }
    const UnicodeString& FormName() const { return FFormName; }
    TORVOSEDesignDesktopGuidelines* Owner() const { return FOwner; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);

private:
    std::vector<TORVOSEDesignDesktopFormGuideline*> FItems;
    UnicodeString FFormName;
    TORVOSEDesignDesktopGuidelines* FOwner;
    bool FVisible = true;
};

// The sets of all master forms by form name.
class TORVOSEDesignDesktopGuidelines : public TObject {
    DECLARE_CLASS(TORVOSEDesignDesktopGuidelines, TObject)
public:
    explicit TORVOSEDesignDesktopGuidelines(IORVOSEDesignDesktopGuidelinesHost* ADesignDesktop);
    ~TORVOSEDesignDesktopGuidelines() override;

    void Clear();
    // "SkinEditor" / "View" / "Guidelines" of the editor's schema document.
    void Load(TNUXXMLNode* ADoc);
    void Save(TNUXXMLNode* ADoc);
    void UpdateCurrentFormGuidelines();
    void UpdateVisibility();
    // Created empty on first use.
    TORVOSEDesignDesktopFormGuidelines* FormGuidelines(const UnicodeString& AFormName);
    bool HasGuidelines() const;
    // A guideline dragged off the origin asks for its removal; it goes once
    // its own mouse handling has returned.
    void QueueDelete(TORVOSEDesignDesktopFormGuideline* AGuideline);
    void Delete(TORVOSEDesignDesktopFormGuideline* AGuideline);

    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    TORVOSEDesignDesktopFormGuidelines* CurrentFormGuidelines() const { return FCurrentFormGuidelines; }
    IORVOSEDesignDesktopGuidelinesHost* DesignDesktop() const { return FDesignDesktop; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);

private:
    std::map<UnicodeString, TPYXObjectPtr<TORVOSEDesignDesktopFormGuidelines>> FSets;
    TORVOSEDesignDesktopFormGuidelines* FCurrentFormGuidelines = nullptr;
    TColor FColor = ORVOSEDefaultGuidelinesColor;
    IORVOSEDesignDesktopGuidelinesHost* FDesignDesktop;
    bool FVisible = true;
};
