#pragma once
// The preview's push buttons and two-state switches: windowless elements
// whose picture frames are their states (4 per state group for buttons, 6
// for switches), fading out of the hot state when the shared options ask for
// it, popping up their menu, and cloned to mirror their source elsewhere.
#include "version2/SkinEditor/ORVO2SkinElements.h"

namespace v2 {

class TORVOFadeObject : public TORVO2SkinCustomObject, public IORVOTimerClient {
    DECLARE_CLASS(TORVOFadeObject, TORVO2SkinCustomObject)
public:
    explicit TORVOFadeObject(TComponent* AOwner);
    ~TORVOFadeObject() override;

    Integer FadeCounter() const { return FFadeCounter; }
    // Of the frame fading in over the current one: 255 at 6 down to 42 at 1.
    Byte FadeOpacity() const;

    virtual bool IsFading();
    virtual void StartFade();
    virtual void StopFade();
    bool Tick() override;

    void TrackedMouseEnter() override;
    void TrackedMouseLeave() override;

private:
    Integer FFadeCounter = 0;
};

// Flags of a button.
enum : Integer { bfClone = 1, bfHighlight = 2, bfPressed = 4, bfPopupAtRightBtn = 8, bfChecked = 16 };

using TORVOGetHintEvent = TEvent<void(TObject* Sender, UnicodeString& AHint)>;

class TORVOCustomBtn : public TORVOFadeObject, public virtual IORVO2SkinClone {
    DECLARE_CLASS(TORVOCustomBtn, TORVOFadeObject)
public:
    explicit TORVOCustomBtn(TComponent* AOwner);
    // A clone leaves its owner's components and the virtual objects.
    ~TORVOCustomBtn() override;

    bool HasFlag(Integer AFlag) const { return (FFlags & AFlag) != 0; }
    void SetFlag(Integer AFlag, bool AOn);
    bool PopupAtRightBtn() const { return HasFlag(bfPopupAtRightBtn); }
    void SetPopupAtRightBtn(bool AValue) { SetFlag(bfPopupAtRightBtn, AValue); }
    TORVOGetHintEvent OnGetHint;

    virtual TClass GetCloneClass() { return ClassType(); }
    virtual Integer GetFramesPerState() { return 4; }
    // False without a picture.
    virtual bool GetFrame(Integer& AFrame, bool& AFading);
    virtual void UpdateFrameCount();
    bool IsFading() override;

    TControl* GetSource() override { return FSource; }
    TControl* MakeClone(const UnicodeString& AName, TWinControl* AParent) override;
    bool IsClone() override { return HasFlag(bfClone); }
    void CopyTo(TControl* AControl) override;
    void SyncFromSource(TControl* ASource) override;

    void AdjustSizeToImage() override;
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void GetHintText(UnicodeString& AText) override;

    // Where the menu opens: below the button, or above it when the estimated
    // height would not fit on the screen.
    TPoint MenuPoint(TPopupMenu* AMenu);
    // 8 + 5 for each visible separator and 20 for each other visible item.
    static Integer MenuHeight(TPopupMenu* AMenu);

protected:
    void TellClones();
    void Paint() override;
    void StateChanged() override { Invalidate(); }
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void CMEnabledChanged(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    bool PopsUp(TMouseButton AButton);
    void ShowMenu();

    Integer FFlags = bfPopupAtRightBtn;
    TORVOCustomBtn* FSource = nullptr;
    bool FFramesFromSkin = false;
};

// A push button with groups of four frames, one shown at a time.
class TORVOBtnEx : public TORVOCustomBtn {
    DECLARE_CLASS(TORVOBtnEx, TORVOCustomBtn)
public:
    using TORVOCustomBtn::TORVOCustomBtn;

    Integer Group() const { return FGroup; }
    void SetGroup(Integer AValue);
    Integer GroupCount() const { return FGroupCount; }
    // At least 1.
    void SetGroupCount(Integer AValue);

    bool GetFrame(Integer& AFrame, bool& AFading) override;
    void UpdateFrameCount() override;
    bool IsFading() override;
    TControl* MakeClone(const UnicodeString& AName, TWinControl* AParent) override;
    void SyncFromSource(TControl* ASource) override;
    // The groups from "SkinFrames" / 4, halves to even.
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;

private:
    Integer FGroup = 0;
    Integer FGroupCount = 1;
};

class TORVOSwitch : public TORVOCustomBtn {
    DECLARE_CLASS(TORVOSwitch, TORVOCustomBtn)
public:
    using TORVOCustomBtn::TORVOCustomBtn;

    bool Checked() const { return HasFlag(bfChecked); }
    // Not in design state, nor while disabled.
    void SetChecked(bool AValue);

    Integer GetFramesPerState() override { return 6; }
    bool GetFrame(Integer& AFrame, bool& AFading) override;
    void CopyTo(TControl* AControl) override;
    void SyncFromSource(TControl* ASource) override;
    // Toggles; a linked action takes the state and runs once.
    void Click() override;
};

} // namespace v2
