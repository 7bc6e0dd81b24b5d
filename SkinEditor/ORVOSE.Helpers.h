#pragma once
// How the main window edits the structure of the running skin: reordering
// and re-parenting by drag and drop in the structure tree, fitting an object
// to its texture, deleting custom forms, adding dock sites and layout items,
// grouping, and setting the skin engine up for editing. The helpers change
// the live objects only; rebuilding the tree and the selection is the
// caller's.
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "SkinEditor/ORVOSE.EditorControls.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"
#include "platform/vcl/Menus.h"

class TPYXControl;
class TPYXManager;
class TPYXScene;

// The skin engine's manager that runs the skin: the runtime's owner when it
// is one, else nil.
TPYXManager* ORVOSESkinManager();
// The one rule that names new objects: the base when no component, form,
// layout item or control of the running skin has it, else the base with the
// first free number 1, 2, ... The object form takes its class name less
// "TPYXLayout" or "TPYX" as the base.
UnicodeString ORVOSEGetUniqueName(TComponent* AObject);
UnicodeString ORVOSEGetUniqueName(const UnicodeString& ABase);
// The running skin's component of that name (ignoring case), or nil.
TComponent* ORVOSEFindComponent(const UnicodeString& AName);

class TORVOSEDragDropHelper {
public:
    TORVOSEDragDropHelper() = delete;

    static bool CanChangeOrder(TNUXTreeListNode* ASource, TNUXTreeListNode* ATarget,
                               TNUXTreeListDropTargetInsertMode AMode);
    static void ChangeOrder(TNUXTreeListNode* ASource, TNUXTreeListNode* ATarget,
                            TNUXTreeListDropTargetInsertMode AMode);
    // The node exists and its object is of that kind.
    static bool IsControl(TNUXTreeListNode* ANode);
    static bool IsLayoutItem(TNUXTreeListNode* ANode);
    static bool IsVisualItem(TNUXTreeListNode* ANode);
    // The node's object; a form stands for its root layout item.
    static TObject* NodeObject(TNUXTreeListNode* ANode);
    // The index a moved object takes among its siblings: the last one L for
    // dtimInto; the target's T moved by one towards the source's side S for
    // dtimBefore (S < T) and dtimAfter (S > T); T otherwise.
    static Integer NewZOrder(Integer ALast, Integer ASource, Integer ATarget, TNUXTreeListDropTargetInsertMode AMode);
};

class TORVOSEAdjustToTextureHelper {
public:
    TORVOSEAdjustToTextureHelper() = delete;
    // A skin control or a texture layout item whose texture is not empty.
    static bool CanAdjustToTexture(TObject* AObject);
    // A control takes its skin frame's size, a texture item its texture's
    // frame size as its minimal size.
    static void AdjustToTexture(TObject* AObject);
};

class TORVOSEFormsHelper {
public:
    TORVOSEFormsHelper() = delete;
    // A new visible custom form of the skin engine's manager, the skin's
    // main form its master, holding a client container AName + "Client".
    // Raises without a running manager.
    static TPYXScene* CreateForm(const UnicodeString& AName);
    // Its child forms, last first, get its master; then it is freed.
    static void DeleteForm(TPYXForm* AForm);
    // Some form of the manager has a dock site for it.
    static bool HasDockSiteFor(TPYXForm* AForm);
    // M gets one item per custom form that is neither pinned to its master
    // nor has a dock site: the form's name, the form as its tag, AEvent.
    static void BuildCreateDockSiteMenu(TMenuItem* M, const TNotifyEvent& AEvent);
};

DECLARE_ENUM(TORVOSELayoutItemType, litContainer, litTexture, litTabbedGroup, litSplitView, litScrollView)

class TORVOSELayoutHelper {
public:
    TORVOSELayoutHelper() = delete;

    // The object itself when it is a layout item, a form's root layout item,
    // else nil.
    static TPYXLayoutCustomItem* TargetItem(TObject* AObject);
    // Docks AForm in a new client-aligned dock site of the target item.
    static TPYXLayoutCustomItem* AddDockSite(TObject* AObject, TPYXForm* AForm);
    // A target item that is not a dock site.
    static bool CanAddNewItem(TObject* AObject, TORVOSELayoutItemType AType);
    static TPYXLayoutCustomItem* AddNewItem(TObject* AObject, TORVOSELayoutItemType AType);
    // A target item with a parent.
    static bool CanGroup(TObject* AObject);
    // Wraps the target in a plain item that takes its alignment, level and
    // place among its siblings; the target fills the group.
    static TPYXLayoutCustomItem* Group(TObject* AObject);
};

class TORVOSEHelper {
public:
    TORVOSEHelper() = delete;
    // The project formats of versions 4 and 3 and the two oldest package
    // variants, nothing else, and fonts that keep their files' data; once,
    // while the main window is made.
    static void ConfigureSkinEngine();
    // One tab per form of AForms that is not a custom form, in that order,
    // captioned with the form's caption and carrying the form.
    static void PopulateDesktopTabs(TORVOSEDesktopTabs* ATabs, const std::vector<TPYXForm*>& AForms);
};
