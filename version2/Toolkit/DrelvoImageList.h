#pragma once
// Icons from one horizontal strip of square pictures, and the paint box that
// shows a bitmap or one of those icons inside optional borders.
#include <memory>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

// The strip's height is the icon size in both directions; its width div that
// size is the number of icons. A 32-bit strip draws with its alpha; any
// other takes magenta as transparent. Disabled icons are grey.
class TDrelvoImageList : public TImageList {
    DECLARE_CLASS(TDrelvoImageList, TImageList)
public:
    explicit TDrelvoImageList(TComponent* AOwner);

    TBitmap* IconList() const { return FIconList.get(); }
    // Takes a copy (nil: an empty strip). A non-empty strip gives the list
    // its size and its icons, so that Count and GetBitmap answer for them.
    void SetIconList(TBitmap* AValue);
    Integer IconCount() const;

protected:
    void DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, Cardinal Style, bool Enabled) override;

private:
    // Icon Index as a 32-bit bitmap: a non-32-bit strip's magenta becomes
    // transparent.
    void CopyIcon(Integer Index, TBitmap* AIcon) const;

    std::unique_ptr<TBitmap> FIconList;
};

// A windowless picture: Bitmap, or else icon ImageIndex of ImageList, at the
// top-left of the area inside the borders, clipped to it.
class TDrelvoImage : public TGraphicControl {
    DECLARE_CLASS(TDrelvoImage, TGraphicControl)
public:
    explicit TDrelvoImage(TComponent* AOwner);
    ~TDrelvoImage() override;

    // Any change of the bitmap repaints.
    TBitmap* Bitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap* AValue) { FBitmap->Assign(AValue); }
    TMyBorders Borders() const { return FBorders; }
    void SetBorders(TMyBorders AValue);
    TColor BordersColor() const { return FBordersColor; }
    void SetBordersColor(TColor AValue);
    Integer BordersSize() const { return FBordersSize; }
    void SetBordersSize(Integer AValue);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);
    TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* AValue);
    // The client rectangle inside the borders.
    TRect ContentRect() const;

    // Fired last in every paint.
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void BitmapChanged(TObject* Sender) { Invalidate(); }
    // Repaints once the control has a parent window to paint in.
    void Changed() override;

    std::unique_ptr<TBitmap> FBitmap;
    TMyBorders FBorders;
    TColor FBordersColor = TColor(0x808080);
    Integer FBordersSize = 2;
    Integer FImageIndex = -1;
    TCustomImageList* FImageList = nullptr;
};

} // namespace v2
