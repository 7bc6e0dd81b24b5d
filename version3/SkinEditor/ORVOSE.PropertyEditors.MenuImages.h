#pragma once
// The icon strip of the context menu: square icons side by side in one
// bitmap, the edge its height. The dialog previews them as rows of the
// skin's menu and loads, saves, removes or resets the strip.
#include "platform/vcl/ExtCtrls.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.ScrollBar.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"

namespace v3 {

// Width div height; 0 for an empty bitmap.
Integer MenuImageCount(Integer AWidth, Integer AHeight);

class TORVOSEPropertyEditorMenuImagesForm : public TORVOSEPropertyDialog {
    DECLARE_CLASS(TORVOSEPropertyEditorMenuImagesForm, TORVOSEPropertyDialog)
public:
    explicit TORVOSEPropertyEditorMenuImagesForm(TComponent* AOwner);
    ~TORVOSEPropertyEditorMenuImagesForm() override;
    // The strip goes back into ABitmap only on OK.
    static bool Execute(TBitmap* ABitmap);

    // Save and Remove only with icons; the bar only when the rows are
    // higher than the preview.
    void RefreshState();
    // The built-in "DEFAULT_IMAGE_LIST".
    void ResetImages();
    void PaintPreview(TCanvas* ACanvas, const TRect& R);

    TNUXPanel* pnlPreview;
    TPaintBox* pbPreview;
    TNUXScrollBar* sbScroll;
    TNUXButton* bImlLoad;
    TNUXButton* bImlSave;
    TNUXButton* bImlRemove;
    TNUXButton* bImlReset;
    TNUXButton* btnOk;
    TNUXButton* btnCancel;
    TNUXSkinImage* Image() const { return FImage; }

private:
    void PreviewPaint(TObject*);
    void LoadClick(TObject*);
    void SaveClick(TObject*);
    void RemoveClick(TObject*);
    void ResetClick(TObject*);
    void ScrollChange(TObject*, TScrollCode, Integer&);

    TNUXSkinImage* FImage;
};

class TORVOSEMenuImageListPropertyInfo : public TORVOSEDialogPropertyInfo {
    DECLARE_CLASS(TORVOSEMenuImageListPropertyInfo, TORVOSEDialogPropertyInfo)
public:
    using TORVOSEDialogPropertyInfo::TORVOSEDialogPropertyInfo;
    // The bitmap of the context-menu form.
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    UnicodeString GetValue() override { return u"(TImageList)"; }
    bool Execute() override;
};

} // namespace v3
