#pragma once
// The structure panel's tree: the form being edited with its layout items
// and skin controls, each with a visibility check box, then its child forms.
// A builder fills the tree from the live skin objects; a rebuild keeps the
// expanded nodes, the focused object and the scroll position, and fires
// neither the check nor the focus event.
#include <vector>

#include "NUX/Controls/NUX.UI.TreeList.h"
#include "SkinEditor/ORVOSE.DesignObjectTypes.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"

// The component's name; "<" + class name + ">" without one, "<unassigned>"
// for none; a dock site adds " - " and the name of the form it docks.
UnicodeString ORVOSEDisplayName(TComponent* AComponent);

// Indexes into the editor's structure images.
enum TORVOSEStructureImage : Integer {
    osiForm = 0,
    osiControl = 1,
    osiLayoutItem = 2,
    osiTexture = 3,
    osiContainer = 4,
    osiTabbedGroup = 5,
    osiDockSite = 6,
    osiControlContainer = 7,
    osiFormControl = 8,
    osiSplitView = 9,
    osiScrollView = 10,
};

// The image of a layout item; the first match in the order scroll view,
// split view, container, dock site, tabbed group, texture.
Integer ORVOSELayoutItemImage(TObject* AItem);

class TORVOSEStructureBuilder {
public:
    TORVOSEStructureBuilder(TNUXTreeList* ATree, TORVOSEDesignObjectTypes AObjects);

    // AMasterForm may be nil (an empty tree). Every object shown is
    // registered for free notification with AFreeNotifier.
    void Build(TPYXForm* AMasterForm, TComponent* AFreeNotifier);

private:
    // Child forms follow their master as top-level nodes.
    void AddForm(TPYXForm* AForm);
    void AddLayoutItems(TNUXTreeListNode* ANode, TPYXLayoutCustomItem* AItem);
    void AddControls(TNUXTreeListNode* ANode, TObject* AContainer);
    TNUXTreeListNode* AddNode(TNUXTreeListNode* AParent, TComponent* AObject, const UnicodeString& AText,
                              Integer AImage, bool AChecked);
    void RememberExpansion();
    void RestoreExpansion();

    std::vector<TObject*> FExpandInfoList;
    TComponent* FFreeNotifier = nullptr;
    bool FIncludeControls;
    bool FIncludeLayoutItems;
    TNUXTreeList* FTree;
};
