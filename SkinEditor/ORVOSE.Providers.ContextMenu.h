#pragma once
// "ContextMenu": the preview's master form that shows how the skin's menu
// style looks (item states, check and radio marks, separators, a sample list
// with a scroll bar). Selected in the editor it offers only the menu style
// and the menu icons to the inspector, which edit the skin theme's own.
#include "SkinEngine/PYX.Schema.h"
#include "SkinEngine/PYX.Scene.Forms.h"

class TCanvas;
class TNUXSkinImageSet;
class TPYXSkinThemeStyleMenu;

class TORVOSEContextMenu : public TPYXForm, public virtual IPYXSchemaStoringCustomHandler {
    DECLARE_CLASS(TORVOSEContextMenu, TPYXForm)
public:
    static constexpr const char16_t* SFormName = u"ContextMenu";

    explicit TORVOSEContextMenu(TComponent* AOwner);

    // The skin theme's objects, not copies; writing assigns into them.
    TPYXSkinThemeStyleMenu* Menu() const;
    void SetMenu(TPYXSkinThemeStyleMenu* AValue);
    TNUXSkinImageSet* ImageList() const;
    void SetImageList(TNUXSkinImageSet* AValue);

    // Fifteen item rows and two separators high, three quarters as wide.
    TSize MinimumSize();
    // The preview over R (nothing for an empty R).
    void PaintPreview(TCanvas* ACanvas, const TRect& R);

    // The menu style and icons belong to the skin theme, which saves them:
    // the form carries them only while the editor's clipboard copies or
    // pastes objects.
    bool IsStored() override;
    void LoadFromNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void SaveToNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;

protected:
    void PaintWindow(HDC DC) override;
    void Resize() override;
};
