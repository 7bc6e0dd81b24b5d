#pragma once
// Pictures through the clipboard's bitmap format (CF_BITMAP), as the texture
// editors copy and paste them, and a bitmap handle's picture in a bitmap.
#include "platform/vcl/Graphics.h"

// The bitmap's pixels as a new bitmap on the clipboard; false (the clipboard
// untouched) for an empty bitmap or a clipboard that cannot be opened.
bool CopyBitmapToClipboard(TBitmap* ABitmap, HWND AOwner);
// The clipboard's bitmap into ABitmap, 32 bits a pixel; false, ABitmap
// untouched, when the clipboard holds none.
bool PasteBitmapFromClipboard(TBitmap* ABitmap, HWND AOwner);
// The picture of a bitmap handle (which stays the caller's) into ABitmap, 32
// bits a pixel; false, ABitmap untouched, for none or an unreadable one.
bool AssignBitmapHandle(TBitmap* ABitmap, HBITMAP AHandle);
