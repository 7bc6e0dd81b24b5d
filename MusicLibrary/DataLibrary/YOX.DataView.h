#pragma once
// The base of the data views (the grouping-tree view and the table view): a
// tree-list engine bound to one data controller. It attaches to the
// controller and detaches, rebuilds itself when the controller's structure
// changes, and keeps a bookmark of its state (what was expanded, where it was
// scrolled) in the controller across every reload, keyed by its class name.
// Main thread only.
#include "MusicLibrary/DataLibrary/YOX.DataController.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"

struct IYOXCustomView : virtual IUnknown {
    DECLARE_INTERFACE(IYOXCustomView, IUnknown, "{4C44B13A-D4EB-42D7-81B7-DB0567543A74}")
    virtual TYOXDataController* GetDataController() = 0;
};

class TYOXCustomViewSubClass : public TNUXTreeListSubClass,
                               public virtual IYOXCustomView,
                               public virtual IYOXDataControllerStructureChangeListener {
    DECLARE_CLASS(TYOXCustomViewSubClass, TNUXTreeListSubClass)
public:
    using TNUXTreeListSubClass::TNUXTreeListSubClass;
    void BeforeDestruction() override;

    // The bookmark goes into the controller first.
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem) override;

    TYOXDataController* DataController() const { return FDataController; }
    // Unbinds the old controller and binds the new one, whose pending
    // fetches then start; the view's update lock ends also when a step raised.
    void SetDataController(TYOXDataController* value);
    // Nil without a controller.
    TYOXField* FindField(std::u16string_view name) const;

    TYOXDataController* GetDataController() override { return FDataController; }
    // Rebuilds the view, then refreshes the controller.
    void StructureChanged() override;

protected:
    // Ends the update lock UnbindData took and restores the bookmark.
    virtual void BindData();
    // Saves the bookmark, takes the update lock, clears nodes and columns.
    virtual void UnbindData();
    virtual void BeforeRefresh() {}
    virtual void BookmarkLoad(TStream* stream) {}
    // A new stream with the view's state; the caller owns it.
    virtual TStream* BookmarkSave();
    void Notification(TComponent* component, TOperation operation) override;

    // Only when something is shown, so that an empty view keeps a useful
    // bookmark.
    void SaveBookmark();
    // A damaged or outdated bookmark is ignored.
    void RestoreBookmark();
    UnicodeString BookmarkID() const { return ClassName(); }
    IUnknown* ListenerIntf() { return static_cast<IYOXCustomView*>(this); }

private:
    TYOXDataController* FDataController = nullptr;
};
