#pragma once
// The master form "ContextMenu": a sample menu drawn with the running skin's
// menu style, and that style published so that the inspector edits it.
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"
#include "version3/SkinEngine/PYX.Schema.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

class TORVOSEContextMenu : public TPYXForm, public virtual IPYXSchemaComplexProperty, public virtual IPYXSceneItem {
    DECLARE_CLASS(TORVOSEContextMenu, TPYXForm)
public:
    explicit TORVOSEContextMenu(TComponent* AOwner, Integer Dummy = 0);
    // Follows the menu style's changes from here on.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // The sample menu into an alpha layer of the client size, drawn at
    // (0, 0); nothing for an empty client.
    void Paint(TCanvas* ACanvas) override;
    void GetConstraints(TPYXConstraints& AConstraints) override;
    bool IsStored() override { return false; }
    void Load(TNUXXMLNode*, TPYXSchema*) override {}
    void Save(TNUXXMLNode*, TPYXSchema*) override {}

    // The theme's menu style and its icon strip.
    TPYXSkinThemeStyleMenu* Menu() const;
    TBitmap* ImageList() const;

    // 19 items and 2 separators high, three quarters of that wide.
    static TSize MinimumSize(TNUXStyleMenu* AStyle);
    // The sample rows, separators and list, each by the style's own drawing.
    static void DrawSampleMenu(TNUXStyleMenu* AStyle, TCanvas* ACanvas, const TRect& R);

    void WndProc(TMessage& Message) override;

protected:
    void PaintWindow(HDC DC) override;

private:
    void MenuStyleChanged(TObject*);
    void UpdateConstraints();
};

} // namespace v3
