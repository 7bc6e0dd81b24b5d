#pragma once
// The design desktop's guidelines and quick-access toolbar are ORVOSE's:
// platform windows made children of this generation's desktop. The
// guidelines' editor document crosses as XML text.
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

namespace v3 {

// What the guidelines ask of the desktop they lie on.
class IORVOSEDesignDesktopGuidelinesHost {
public:
    // The desktop window: the guidelines' parent.
    virtual TWinControl* GuidelinesParent() = 0;
    virtual TPoint ScrollPosition() const = 0;
    virtual const TPoint& RulersOrigin() const = 0;
    // Its name picks the guidelines shown; nil shows none.
    virtual TComponent* CurrentFormComponent() const = 0;
    virtual TPopupMenu* PopupMenuForGuideline() const = 0;

protected:
    ~IORVOSEDesignDesktopGuidelinesHost() = default;
};

struct TORVOSEGuideline {
    bool Horizontal = false;
    // Form pixels from the desktop margin.
    Integer Offset = 0;
    bool operator==(const TORVOSEGuideline&) const = default;
};

// The guidelines of every master form, by form name.
class TORVOSEDesignDesktopGuidelines : public TObject {
    DECLARE_CLASS(TORVOSEDesignDesktopGuidelines, TObject)
public:
    explicit TORVOSEDesignDesktopGuidelines(IORVOSEDesignDesktopGuidelinesHost* AHost);
    ~TORVOSEDesignDesktopGuidelines() override;

    // Each form's set, empty until first used.
    void Add(const UnicodeString& AFormName, const TORVOSEGuideline& AGuideline);
    // A guideline of the current form at the screen point, dragged at once.
    void AddAndDrag(const TORVOSEGuideline& AGuideline, const TPoint& AScreenPoint);
    void Clear();
    std::vector<TORVOSEGuideline> FormGuidelines(const UnicodeString& AFormName) const;
    // After the current form changed.
    void UpdateCurrentForm();
    // After scrolling or resizing the desktop.
    void AdjustSize();
    // A guideline of the current form under P (desktop client coordinates),
    // of that orientation; AWidth its thickness across the line.
    bool HitTest(const TPoint& P, bool AHorizontal, Integer& AWidth) const;
    bool HitTestAny(const TPoint& P) const;
    // True for the desktop's message that frees a guideline dragged off.
    bool HandleMessage(TMessage& AMessage);

    // The current form's set; nothing without a current form. Offsets here
    // are relative to the rulers' origin, and a guideline placed at a
    // negative position goes.
    bool CurrentFormVisible() const;
    void SetCurrentFormVisible(bool AValue);
    Integer CurrentFormCount() const;
    void ClearCurrentForm();
    void AddToCurrentForm(bool AHorizontal, Integer AOffset);
    // The current form's guideline AMenu was opened on, or -1.
    Integer PopupGuideline(TPopupMenu* AMenu) const;
    TORVOSEGuideline CurrentFormGuideline(Integer AIndex) const;
    void MoveCurrentFormGuideline(Integer AIndex, Integer AOffset);
    // Once the menu's handling has returned.
    void DeleteCurrentFormGuideline(Integer AIndex);

    // The "SkinEditor" document as XML text: loading replaces every set
    // (none when the text is empty or has no guidelines); saving gives the
    // document back with the guidelines of now.
    void Load(const std::string& AXml);
    std::string Save(const std::string& AXml) const;

    bool Visible() const;
    void SetVisible(bool AValue);
    TColor Color() const;
    void SetColor(TColor AValue);
    static TColor DefaultColor();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The small column of action buttons beside the selection frame, a hidden
// child of the desktop until shown.
class TORVOSEDesignDesktopQuickAccessToolbar : public TObject {
    DECLARE_CLASS(TORVOSEDesignDesktopQuickAccessToolbar, TObject)
public:
    explicit TORVOSEDesignDesktopQuickAccessToolbar(TWinControl* ADesktop);
    ~TORVOSEDesignDesktopQuickAccessToolbar() override;

    void AddItem(TBasicAction* AAction, Integer AImageIndex);
    void ClearItems();
    Integer ItemCount() const;
    TCustomImageList* Images() const;
    void SetImages(TCustomImageList* AValue);
    // Beside the frame's bounds (desktop client coordinates), in front.
    void PlaceFor(const TRect& AFrameBounds);
    void Hide();
    // Each button shows while its action is visible.
    void UpdateItems();
    bool Visible() const;
    TWinControl* Control() const;
    // The visible buttons' bounds, in the toolbar's client coordinates.
    std::vector<TRect> VisibleButtonBounds() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace v3
