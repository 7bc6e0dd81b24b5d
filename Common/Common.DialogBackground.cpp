/*
 * Paints a dialog's footer strip, the two one-pixel lines going over the background fill.
 */
#include "Common/Common.DialogBackground.h"

void DrawDialogFooter(HDC DC, const TRect& R, const TDialogColors& AColors)
{
    FillRectWithColor(DC, R, AColors.Background);
    FillRectWithColor(DC, {R.Left, R.Top, R.Right, R.Top + 1}, AColors.ContentSeparator);
    FillRectWithColor(DC, {R.Left, R.Top + 1, R.Right, R.Top + 2}, 0xFFFFFF);
}
