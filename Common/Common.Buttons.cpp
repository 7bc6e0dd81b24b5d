/*
 * Decides how a button looks and where its parts stand, without drawing. Flag changes feed a state
 * chosen by priority, which a push button then adjusts for being held down or being the default.
 * The rectangle functions are plain arithmetic on their arguments and keep no state.
 */
#include "Common/Common.Buttons.h"

bool ChangeButtonStateFlag(TNUXButtonStateFlags& AFlags, TNUXButtonStateFlag AFlag, bool AValue)
{
    if (AFlags.Contains(AFlag) == AValue)
        return false;
    if (AValue)
        AFlags.Include(AFlag);
    else
        AFlags.Exclude(AFlag);
    // Reached only when the focus was really set: clearing an absent focus returns above and
    // leaves a pressed flag alone.
    if (AFlag == bsfFocused && !AValue)
        AFlags.Exclude(bsfPressed);
    return true;
}

TNUXButtonState ButtonStateOfFlags(TNUXButtonStateFlags AFlags)
{
    if (!AFlags.Contains(bsfEnabled))
        return msbsDisabled;
    if (AFlags.Contains(bsfPressed))
        return msbsPressed;
    if (AFlags.Contains(bsfActive))
        return msbsHover;
    if (AFlags.Contains(bsfFocused))
        return msbsActive;
    return msbsNormal;
}

TNUXButtonState PushButtonState(TNUXButtonState AState, bool ADown, bool ADefault)
{
    if (ADown && AState != msbsDisabled)
        AState = msbsPressed;
    // Tested after the press, so a default button that is held down stays pressed; hover and
    // disabled also keep their look.
    if (ADefault && AState == msbsNormal)
        AState = msbsActive;
    return AState;
}

TRect PushButtonImageRect(const TRect& ABounds, TSize AImage, bool AHasCaption, bool AHasArrow, Integer AArrowLeft,
                          Integer AInset, Integer AIndent)
{
    const TRect content{ABounds.Left + AInset, ABounds.Top + AInset, ABounds.Right - AInset, ABounds.Bottom - AInset};
    const Integer top = (content.Top + content.Bottom - AImage.cy) / 2;
    Integer left;
    if (AHasCaption) {
        left = content.Left + AIndent;
    } else {
        const Integer right = AHasArrow ? AArrowLeft - AInset : content.Right;
        // Bounds 0 to 100, inset 4, arrow at 80 and an image 16 wide: (4 + 76 - 16) / 2 puts it at
        // 32.
        left = (content.Left + right - AImage.cx) / 2;
    }
    return {left, top, left + AImage.cx, top + AImage.cy};
}

TRect PushButtonTextRect(const TRect& AContent, bool AHasImage, Integer AImageRight, bool AHasArrow,
                         Integer AArrowLeft, Integer AGap)
{
    TRect r = AContent;
    if (AHasImage)
        r.Left = AImageRight + AGap;
    if (AHasArrow)
        r.Right = AArrowLeft - AGap;
    return r;
}

TRect CheckMarkRect(const TRect& ABounds, TSize ABox, bool AWordWrap)
{
    const Integer top = AWordWrap ? ABounds.Top + 1 : (ABounds.Top + ABounds.Bottom - ABox.cy) / 2;
    return {ABounds.Left, top, ABounds.Left + ABox.cx, top + ABox.cy};
}
