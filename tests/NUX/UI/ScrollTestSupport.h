/*
 * Makes textures whose pixels identify a part and its state, and a control assembled from test
 * classes through overridden factory methods. The control creates the subclass object, which
 * creates the view, the controller and a scroll-box style that already carries the textures. A
 * wheel turn reaches the controller, which records it and has the view scroll by a line. The view
 * places its cell by subtracting the scroll position, and a drag on the cell ends in a function
 * that the test sets on the view.
 */
#pragma once
// Scroll-bar textures of known sizes and one colour per frame, so the tests
// of the scroll bar and of scroll containers can measure parts and read their
// states from pixels; and a small scrolling engine in a compound control: a scroll container whose content
// is one draggable cell, and whose controller scrolls by wheel and counts it.
#include <functional>
#include <string>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.Scrollbox.h"
#include "NUX/UI/NUX.UI.CompoundControl.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"
#include "platform/classes/Stream.h"
#include "platform/gfx/Codecs.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace scrolltest {

// Button and thumb frames by state: normal, hover, pressed, disabled.
inline constexpr uint32_t StateColors[4] = {0xFF2040A0, 0xFF20A040, 0xFFA02020, 0xFFA0A0A0};
// Each channel is 0x10 above the matching one in StateColors, so a pixel tells the second button
// from the first as well as its state.
inline constexpr uint32_t DownButtonColors[4] = {0xFF3050B0, 0xFF30B050, 0xFFB03030, 0xFFB0B0B0};
inline constexpr uint32_t ThumbColors[4] = {0xFF404040, 0xFF606060, 0xFF202020, 0xFFC0C0C0};
inline constexpr uint32_t BackgroundColor = 0xFFE0E0E0;
inline constexpr uint32_t GripColor = 0xFF00C0C0;
// Thickness and arrow-button length; the thumb texture is 10 long.
inline constexpr Integer Thickness = 16;
// Differs from Thickness, so a measured size shows whether it was taken along the bar or across
// it.
inline constexpr Integer ThumbLength = 10;

// Frames stacked vertically, each of one colour.
inline void SetFrames(TNUXResourceTexture* ATexture, Integer AWidth, Integer AHeight,
                      const std::vector<uint32_t>& AColors, TNUXStretchMode AMode = isStretch)
{
    // This function owns the set throughout and frees it at the end, once the texture has been
    // assigned from it.
    TNUXSkinImageSet* set = New<TNUXSkinImageSet>();
    TNUXSkinImageSetImage* image = set->Get(96); // a new set holds one empty image
    std::vector<uint32_t> pixels;
    for (uint32_t color : AColors)
        pixels.insert(pixels.end(), size_t(AWidth * AHeight), color);
    // The colours fill whole blocks of rows, so their order is the frame order. Eight button
    // frames of 16 by 16 make a bitmap of 16 by 128; four vertical thumb frames of 16 by 10 make
    // one of 16 by 40.
    image->LoadFromBits(pixels.data(), AWidth, AHeight * Integer(AColors.size()));
    image->SetLayout(ilVertical);
    image->SetFrameCount(Integer(AColors.size()));
    image->SetStretchMode(AMode);
    ATexture->Assign(set);
    Free(set);
}

// Eight frames: the four states of the first button, then the four of the second. The frame number
// is therefore 4 times the button plus the state, so hover on the down button is 4 + 1 = 5.
inline std::vector<uint32_t> ButtonFrames()
{
    std::vector<uint32_t> frames(StateColors, StateColors + 4);
    frames.insert(frames.end(), DownButtonColors, DownButtonColors + 4);
    return frames;
}

// Both kinds; AThumbMode isCenter makes the thumb a fixed-size one.
inline void SetTestTextures(TNUXStyleScrollBox* AStyle, TNUXStretchMode AThumbMode = isStretch)
{
    // Thickness is the height of a horizontal part and the width of a vertical one, so the two
    // sizes swap between the kinds, for the thumb as well.
    SetFrames(AStyle->GetTextureBackground(sbHorizontal), 4, Thickness, {BackgroundColor});
    SetFrames(AStyle->GetTextureBackground(sbVertical), Thickness, 4, {BackgroundColor});
    SetFrames(AStyle->GetTextureButtons(sbHorizontal), Thickness, Thickness, ButtonFrames());
    SetFrames(AStyle->GetTextureButtons(sbVertical), Thickness, Thickness, ButtonFrames());
    const std::vector<uint32_t> thumb(ThumbColors, ThumbColors + 4);
    SetFrames(AStyle->GetTextureThumb(sbHorizontal), ThumbLength, Thickness, thumb, AThumbMode);
    SetFrames(AStyle->GetTextureThumb(sbVertical), Thickness, ThumbLength, thumb, AThumbMode);
    SetFrames(AStyle->TextureSizeGripArea(), Thickness, Thickness, {GripColor});
}

// The content: one cell at (Cell) in content coordinates, drawn in
// CellColor; dragging it asks MakeDragObject.
class TTestCell : public TNUXCompoundControlSubClassCustomViewInfo, public virtual INUXDraggableObject {
public:
    using TNUXCompoundControlSubClassCustomViewInfo::TNUXCompoundControlSubClassCustomViewInfo;
    // Without a function set by the test there is no drag object, and the caller gets null.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override
    {
        return MakeDragObject ? MakeDragObject() : nullptr;
    }
    // Adds the draggable interface to those the base answers for. The cast matters: the interface
    // is a virtual base, so its address need not be that of the cell itself.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        if (iid == INUXDraggableObject::IID) {
            *obj = static_cast<INUXDraggableObject*>(this);
            return S_OK;
        }
        return TNUXCompoundControlSubClassCustomViewInfo::QueryInterface(iid, obj);
    }
    std::function<TNUXCompoundControlSubClassDragObject*()> MakeDragObject;

protected:
    void DoDraw(TCanvas* ACanvas) override
    {
        // Pure green reads the same in BGR and RGB order.
        ACanvas->Brush()->SetColor(0x00A000);
        ACanvas->FillRect(FBounds);
    }
};

class TTestScrollView : public TNUXCompoundControlSubClassScrollContainerViewInfo {
public:
    using TNUXCompoundControlSubClassScrollContainerViewInfo::TNUXCompoundControlSubClassScrollContainerViewInfo;
    // A test can change the size and the cell; both take effect at the next layout, which reads
    // them anew.
    TSize Content{100, 100};
    TRect Cell{20, 20, 60, 60};
    // Null until RecreateSubCells has run.
    TTestCell* CellView = nullptr;
    std::function<TNUXCompoundControlSubClassDragObject*()> MakeDragObject;
    using TNUXCompoundControlSubClassScrollContainerViewInfo::GetScrollInfo;

protected:
    void RecreateSubCells() override
    {
        AddCell(New<TTestCell>(FSubClass), CellView);
        // The lambda looks up the view's function when a drag starts. A test can therefore set or
        // replace it after the cell is built, and a rebuilt cell uses it too.
        CellView->MakeDragObject = [this] { return MakeDragObject ? MakeDragObject() : nullptr; };
    }
    // Moves the cell from content to client coordinates. With the client area at (0, 0) and
    // FViewPortY at 30, the cell's 20 to 60 becomes -10 to 30, partly scrolled out at the top. The
    // layout may be asked for before the cell exists, hence the null check.
    void CalculateSubCells(TNUXCompoundControlChanges AChanges) override
    {
        TNUXCompoundControlSubClassScrollContainerViewInfo::CalculateSubCells(AChanges);
        if (CellView)
            CellView->Calculate(RectOffset(Cell, FClientBounds.Left - FViewPortX, FClientBounds.Top - FViewPortY),
                                AChanges);
    }
    void CalculateContentLayout() override { FContentSize = Content; }
};

class TTestScrollController : public TNUXCompoundControlSubClassController {
public:
    using TNUXCompoundControlSubClassController::TNUXCompoundControlSubClassController;
    std::vector<TNUXMouseWheelDirection> Wheel;

    void ScrollHorizontally(TScrollCode AScrollCode) override { View()->ScrollHorizontally(AScrollCode); }
    void ScrollVertically(TScrollCode AScrollCode) override { View()->ScrollVertically(AScrollCode); }

protected:
    // The cast holds because the controller is created only by TTestScrollSubClass, whose
    // CreateViewInfo makes this type of view.
    TTestScrollView* View() const { return static_cast<TTestScrollView*>(FSubClass->ViewInfo()); }
    void ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift) override
    {
        Wheel.push_back(ADirection);
        // Every direction other than mwdDown scrolls up by a line, and the shift state plays no
        // part.
        View()->ScrollVertically(ADirection == mwdDown ? scLineDown : scLineUp);
    }
};

class TTestScrollSubClass : public TNUXCompoundControlSubClass {
public:
    using TNUXCompoundControlSubClass::TNUXCompoundControlSubClass;
    TTestScrollView* View() const { return static_cast<TTestScrollView*>(ViewInfo()); }
    TTestScrollController* TestController() const { return static_cast<TTestScrollController*>(Controller()); }

protected:
    TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() override { return New<TTestScrollView>(this); }
    TNUXCompoundControlSubClassController* CreateController() override { return New<TTestScrollController>(this); }
    // The base still builds the style; the textures are put on before it is handed out, so the
    // parts have their known sizes from the first layout.
    TNUXStyleScrollBox* CreateStyleScrollBox() override
    {
        TNUXStyleScrollBox* style = TNUXCompoundControlSubClass::CreateStyleScrollBox();
        SetTestTextures(style);
        return style;
    }
};

class TTestScrollControl : public TNUXCompoundControl {
public:
    using TNUXCompoundControl::TNUXCompoundControl;
    TTestScrollSubClass* Engine() const { return static_cast<TTestScrollSubClass*>(SubClass()); }
    TTestScrollView* View() const { return Engine()->View(); }

protected:
    // Engine() and both View() casts depend on this factory and on those of the subclass.
    TNUXCompoundControlSubClass* CreateSubClass() override { return New<TTestScrollSubClass>(this); }
};

} // namespace scrolltest
