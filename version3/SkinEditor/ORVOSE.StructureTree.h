#pragma once
// The structure tree: a form, its layout items and controls as nodes with
// check boxes for their Visible flags, rebuilt in place (expanded nodes, top
// row and selection kept) whenever the skin's objects change; and the rules
// of dragging one node onto another.
#include <functional>
#include <vector>

#include "version3/Controls/NUX.TreeView.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {

// The structure images of the main window, by kind of object.
inline constexpr Integer StructureImageForm = 0;
inline constexpr Integer StructureImageContainedControl = 1;
inline constexpr Integer StructureImageLayoutItem = 2;
inline constexpr Integer StructureImageTexture = 3;
inline constexpr Integer StructureImageContainer = 4;
inline constexpr Integer StructureImageFreeControl = 5;
inline constexpr Integer StructureImageDockSite = 6;

// Bit 0 shows layout items, bit 1 controls.
inline constexpr Integer StructureModeAll = 3;
inline constexpr Integer StructureModeLayout = 1;
inline constexpr Integer StructureModeControls = 2;

// The name shown for an object: its component name, "<" + class + ">"
// without one, "<unassigned>" for nil; a dock site adds " - " and the name
// of the form it docks.
UnicodeString StructureDisplayName(TObject* AObject);

// The shown objects, watched through the remove-notificator: whoever owns
// the tree hears of each one that goes.
class TORVOSEStructureWatch : public TNUXUnknownObject, public virtual INUXRemoveNotificationListener {
    DECLARE_CLASS(TORVOSEStructureWatch, TNUXUnknownObject)
public:
    ~TORVOSEStructureWatch() override;

    void Watch(TComponent* AComponent);
    void Clear();
    bool IsWatched(TComponent* AComponent) const;

    std::function<void(TComponent* AComponent)> OnRemoved;

protected:
    void RemoveNotification(TComponent* AComponent) override;

private:
    std::vector<TComponent*> FWatched;
};

class TORVOSEStructureBuilder {
public:
    TORVOSEStructureBuilder(TNUXTreeView* ATree, Integer AMode, TORVOSEStructureWatch* AWatch);

    // The tree of ARoot (none for nil).
    void Build(TPYXForm* ARoot);

private:
    TNUXTreeViewNode* AddNode(TNUXTreeViewNode* AParent, TComponent* AObject, const UnicodeString& ACaption,
                              Integer AImage, bool AChecked);
    void AddForm(TPYXForm* AForm, TNUXTreeViewNode* AParent);
    void AddItemChildren(TPYXLayoutCustomItem* AItem, TNUXTreeViewNode* ANode);

    TNUXTreeView* FTree;
    Integer FMode;
    TORVOSEStructureWatch* FWatch;
    // Compared only: the objects may be gone.
    std::vector<const TObject*> FExpanded;
};

class TORVOSEDragDropHelper {
public:
    TORVOSEDragDropHelper() = delete;

    // A control onto a container other than its own; a layout item onto
    // another that is no dock site, not its parent, not itself and not
    // inside it.
    static bool CanDrop(TNUXTreeViewNode* ASource, TNUXTreeViewNode* ATarget);
    // True when done: the owner rebuilds the tree.
    static bool Drop(TNUXTreeViewNode* ASource, TNUXTreeViewNode* ATarget);
};

} // namespace v3
