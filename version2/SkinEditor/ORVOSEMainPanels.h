#pragma once
// The main window's side panels: the zoom lens with its zoom, cell grid and
// colour picker, and the status panel with the sizes of the last save.
#include "version2/SkinEditor/ORVOSESaveHelper.h"
#include "version2/Toolkit/DrelvoContainers.h"

namespace v2 {

class TDrelvoCheckBox;
class TDrelvoLabel;
class TDrelvoSpin;
class TORVOSEZoom;

// "RGB: r, g, b" and "HEX: RRGGBB" of a colour.
UnicodeString ColorRGBText(TColor AColor);
UnicodeString ColorHexText(TColor AColor);

// A plain area in its colour: the design desktop, the picker's sample.
class TORVOSEColorArea : public TCustomControl {
    DECLARE_CLASS(TORVOSEColorArea, TCustomControl)
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override;
};

// A bar beside a panel aligned to a side: dragging it sizes the panel.
class TORVOSESplitter : public TCustomControl {
    DECLARE_CLASS(TORVOSESplitter, TCustomControl)
public:
    // Placed at the panel's inner edge, in the panel's parent.
    TORVOSESplitter(TComponent* AOwner, TControl* APanel);

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;

private:
    TControl* FPanel;
    bool FDragging = false;
    TPoint FStart{};
    Integer FStartSize = 0;
};

class TORVOSEZoomPanel : public TDrelvoPanel {
    DECLARE_CLASS(TORVOSEZoomPanel, TDrelvoPanel)
public:
    // The form owns the named controls, so that its language reaches them.
    TORVOSEZoomPanel(TComponent* AOwner, TComponent* AForm);

    TORVOSEZoom* Lens() const { return FLens; }
    TDrelvoSpin* ZoomEdit() const { return FZoomEdit; }
    TDrelvoCheckBox* ShowCells() const { return FShowCells; }
    TDrelvoLabel* RGBLabel() const { return FRGB; }
    TDrelvoLabel* HexLabel() const { return FHex; }
    TORVOSEColorArea* Sample() const { return FSample; }

    // 2..10; "Show Cells" only above 2.
    void SetZoom(Integer AValue);
    bool PickerVisible() const { return FPickerVisible; }
    void SetPickerVisible(bool AValue);
    // What the picker shows for a colour.
    void ShowColor(TColor AColor);

private:
    void ZoomChange(TObject*);
    void ShowCellsClick(TObject*);
    void LensUpdate(TObject*);

    TORVOSEZoom* FLens;
    TDrelvoLabel* FZoomLabel;
    TDrelvoSpin* FZoomEdit;
    TDrelvoCheckBox* FShowCells;
    TDrelvoPanel* FPicker;
    TDrelvoLabel* FRGB;
    TDrelvoLabel* FHex;
    TORVOSEColorArea* FSample;
    bool FPickerVisible = false;
};

class TORVOSEStatusPanel : public TDrelvoPanel {
    DECLARE_CLASS(TORVOSEStatusPanel, TDrelvoPanel)
public:
    explicit TORVOSEStatusPanel(TComponent* AOwner);

    // The three lines of names and of byte sizes.
    const UnicodeString& Names() const;
    const UnicodeString& Sizes() const;
    void ShowStatistics(const TORVOSESaveStatistics& AStatistics);

private:
    TDrelvoLabel* FNames;
    TDrelvoLabel* FSizes;
};

} // namespace v2
