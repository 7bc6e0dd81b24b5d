#pragma once
// The tab strip above the design desktop: one tab per master form of the
// skin, each carrying its form, drawn with the editor's own tab pictures.
#include "version3/Controls/NUX.TabControl.h"
#include "version3/NUX/NUX.SkinImage.h"

namespace v3 {

class TORVOSEDesktopTabs : public TNUXCustomTabControl {
    DECLARE_CLASS(TORVOSEDesktopTabs, TNUXCustomTabControl)
public:
    // A measured caption narrower than this still gets the full width.
    static constexpr Integer MinTabWidth = 108;

    explicit TORVOSEDesktopTabs(TComponent* AOwner);
    ~TORVOSEDesktopTabs() override;

protected:
    void CalculateTabArea(TRect& R) override;
    void GetTabOffsets(const TNUXTabViewItem& AItem, TRect& R) override;
    Integer GetTabWidth(const TNUXTabViewItem& AItem) override;
    void MeasureText(const UnicodeString& AText, TSize& ASize) override;
    void DrawContent(TCanvas* ACanvas) override;
    void DrawTab(TCanvas* ACanvas, const TNUXTabViewItem& AItem) override;

private:
    TNUXSkinImage* FBackground;
    TNUXSkinImage* FTab;
};

} // namespace v3
