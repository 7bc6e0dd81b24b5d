#pragma once
// A layout container whose two visible children share its area with a
// draggable splitter between them: a docked side item and a client item,
// where the splitter sets the side item's extra size, or two client items,
// where it sets a share from -100 to 100. The value and the splitter's
// visibility are kept in the layout settings.
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"

// Registers the split view class.
extern const TUnit PYXLayoutSplitViewUnit;

class TPYXLayoutSplitView;

DECLARE_ENUM(TPYXLayoutSplitMode, lsmNone, lsmSide, lsmClients)

// Lives as long as its view, outside the view's control list: neither
// stored nor drawn nor hit with the other controls.
class TPYXLayoutSplitViewSplitter : public TPYXButtonLikeControl {
    DECLARE_CLASS(TPYXLayoutSplitViewSplitter, TPYXButtonLikeControl)
public:
    explicit TPYXLayoutSplitViewSplitter(TPYXLayoutSplitView* AView);

    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void SkinChanged() override;

    TPYXLayoutSplitView* View() const;
    // The bounds widened across the splitter to at least 6 pixels.
    TRect GrabRect() const;

private:
    // The split value that puts the splitter ADelta (screen pixels) away
    // from where it was pressed.
    Integer DragValue(const TPoint& ADelta) const;

    TPoint FCapturePoint{};
    TPoint FCapturePosition{};
};

class TPYXLayoutSplitView : public TPYXLayoutContainer {
    DECLARE_CLASS(TPYXLayoutSplitView, TPYXLayoutContainer)
public:
    explicit TPYXLayoutSplitView(TComponent* AOwner = nullptr);
    ~TPYXLayoutSplitView() override;
    void BeforeDestruction() override;

    // The split items are derived before every structure change goes on.
    void Changed(TPYXLayoutChanges AChanges) override;
    void ItemVisibleChanged(TPYXLayoutCustomItem* AItem) override;
    void CalculateChildren() override;
    const TPYXLayoutCalculator& GetCalculator() const override;
    void ApplySizeMinimal(TPYXConstraints& C) override;
    void ApplySizeMaximal(TPYXConstraints& C) override;
    // The size of the two items, without the splitter.
    void StoreSize() override;
    void ScaleFactorChanged() override;
    void DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass) override;
    bool HitTestChildren(TPYXHitTestInfo& AHitTest) override;
    void DoConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection) override;
    void DoConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) override;
    void ControlAdd(TPYXControl* AControl) override;

    TPYXLayoutSplitMode SplitMode() const;
    bool IsVerticalLayout() const { return FIsVerticalLayout; }
    TPYXLayoutCustomItem* SplittedItemClient() const { return FSplittedItemClient; }
    TPYXLayoutCustomItem* SplittedItemSide() const { return FSplittedItemSide; }
    TPYXLayoutSplitViewSplitter* Splitter() const { return FSplitter; }
    // Pixels beyond the side item's minimum with a side item, else the share.
    Integer SplitValue() const;
    void SetSplitValue(Integer AValue);
    // Within 0 and the free extent with a side item (the free extent itself
    // when negative), within -100..100 with two client items.
    Integer LimitSplitValue(Integer AValue);
    bool ShowSplitter() const { return FShowSplitter; }
    void SetShowSplitter(bool AValue);
    TPYXTexture* TextureSplitter() const { return FSplitter->Skin(); }
    void SetTextureSplitter(TPYXTexture* AValue) { FSplitter->SetSkin(AValue); }
    // The splitter's frame extent along the split axis; 0 while it is hidden
    // or the view is not split.
    Integer SplitterThickness() const;

protected:
    void RegisterPins() override;

private:
    friend class TPYXLayoutSplitViewCalculator;
    void UpdateSplitItems();
    // Puts the splitter on the strip at the side item's edge of R and takes
    // the strip from R.
    void PlaceSplitter(TRect& R);

    bool FIsVerticalLayout = false;
    bool FShowSplitter = true;
    TPYXLayoutCustomItem* FSplittedItemClient = nullptr;
    TPYXLayoutCustomItem* FSplittedItemSide = nullptr;
    TPYXLayoutSplitViewSplitter* FSplitter = nullptr;
    Integer FSplitValue = 0;
};

class TPYXLayoutSplitViewCalculator : public TPYXLayoutCalculator {
protected:
    void CalculateCore(TPYXLayoutCustomItem* AItem, TRect& R) const override;

private:
    void PlaceSide(TPYXLayoutSplitView* AView, TRect& R) const;
    void PlaceClients(TPYXLayoutSplitView* AView, TRect& R) const;
};

// Reads and toggles the splitter's visibility.
class TPYXLayoutSplitViewServiceSplitterVisibility : public TPYXBindingProviderCustomService,
                                                     public virtual IPYXBindingServiceAction,
                                                     public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPYXLayoutSplitViewServiceSplitterVisibility, TPYXBindingProviderCustomService)
public:
    explicit TPYXLayoutSplitViewServiceSplitterVisibility(TPYXLayoutSplitView* AOwner)
        : TPYXBindingProviderCustomService(AOwner)
    {
    }
    bool DataGetAsBoolean() override { return View()->ShowSplitter(); }
    void Execute() override { View()->SetShowSplitter(!View()->ShowSplitter()); }

private:
    TPYXLayoutSplitView* View() const { return static_cast<TPYXLayoutSplitView*>(FOwner); }
};
