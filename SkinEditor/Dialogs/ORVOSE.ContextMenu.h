#pragma once
// The preview's master form "ContextMenu": a skin form that shows how the
// skin theme's menu style looks, so that selecting it lets the designer edit
// the menu style and the menu icons in the inspector.
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"

class TNUXSkinImageSet;
class TPYXSkinThemeStyleMenu;

class TORVOSEContextMenu : public TPYXForm,
                           public virtual IPYXSceneItem,
                           public virtual IPYXSchemaStoringCustomHandler,
                           public virtual INUXResourceChangeListener {
    DECLARE_CLASS(TORVOSEContextMenu, TPYXForm)
public:
    static constexpr const char16_t* SFormName = u"ContextMenu";
    // Rows shown: the seven sample items and their two separators, then at
    // least as much again for the sample list.
    static constexpr Integer MinItemRows = 15;
    static constexpr Integer MinSeparatorRows = 2;

    explicit TORVOSEContextMenu(TComponent* AOwner, Integer Dummy = 0);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // The skin theme's own objects, not copies.
    TPYXSkinThemeStyleMenu* Menu() const;
    void SetMenu(TPYXSkinThemeStyleMenu* AValue);
    TNUXSkinImageSet* ImageList() const;
    void SetImageList(TNUXSkinImageSet* AValue);

    // The preview into R of ACanvas.
    void PaintPreview(TCanvas* ACanvas, const TRect& R);
    // From the menu style's item and separator heights.
    TPYXConstraints GetConstraints() override;
    void UpdateSizeLimits();

    // IPYXSceneItem
    void PaintTo(TCanvas* ACanvas) override;
    // IPYXSchemaStoringCustomHandler: only the clipboard's copies carry the
    // properties; the skin theme stores them otherwise.
    void LoadFromNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void SaveToNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    bool IsStored() override;
    // INUXResourceChangeListener: the menu style's resources changed.
    void ResourceChanged(TNUXResource* AResource) override;

protected:
    void PaintWindow(HDC DC) override;
    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The menu style's resources, heard while both exist.
    TNUXResourceCollection* FStyleCollection = nullptr;
};
