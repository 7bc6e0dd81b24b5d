#pragma once
// The property list of the selected skin object: a "Name" and a "Value"
// column, one row per property the object added, and an in-place editor per
// kind (a numeric edit, a drop-down list, or the kind's dialog at once).
#include "version2/SkinEditor/ORVOSEProperties.h"
#include "version2/Toolkit/ORVOVirtualListView.h"

namespace v2 {

using TORVOSEPropertyChangedEvent = TEvent<void(TObject* Sender, TORVOSEProperty* AProperty)>;

class TORVOSEPropertyListView : public TORVOVirtualListView, public virtual IORVOSEPropertySink {
    DECLARE_CLASS(TORVOSEPropertyListView, TORVOVirtualListView)
public:
    explicit TORVOSEPropertyListView(TComponent* AOwner);

    // The row's property; each row owns its own.
    TORVOSEProperty* Property(Integer ARow) const;
    // The rows of the object's properties, in its order.
    void LoadObject(IORVOSESkinObject* AObject);
    // The kind's dialog, then OnPropertyChanged.
    void EditProperty(TORVOSEProperty* AProperty);
    // Stored and applied only when the value differs.
    void SetValue(TORVOSEProperty* AProperty, Integer AValue);
    void SetValue(TORVOSEProperty* AProperty, TObject* AObject);

    void AddProperty(TORVOSEProperty* AProperty) override;
    // Nothing without a row of that name.
    void DeleteProperty(const UnicodeString& AName) override;

    TORVOSEPropertyChangedEvent OnPropertyChanged;

    bool CreateEditor(const TMyInplaceParams& AParams, TWinControl*& AEditor) override;
    void DoEditApply(Integer ARow, Integer AColumn, UnicodeString& AText) override;
    // The "..." button at the right of the selected row's value when its
    // value has a dialog; empty otherwise.
    TRect DialogButtonRect() const;

protected:
    void DoDelete(TORVOVirtualLVItem* AItem) override;
    void Paint() override;
    // A click on the "..." button opens the row's dialog.
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void PropertyChanged(TORVOSEProperty* AProperty);
};

} // namespace v2
