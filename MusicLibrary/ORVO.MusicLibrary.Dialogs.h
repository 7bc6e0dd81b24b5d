#pragma once
// The filter editor dialog (a field-filter group, and for a root filter its
// row limit and sort order) and the library preimage's settings dialog,
// which adds the playlist's sort template. Both localize from section
// "ORVOMLFilterEditorDialog"; the filter control from that section +
// ".FilterControl".
#include "NUX/UI/NUX.UI.Forms.h"
#include "MusicLibrary/DataLibrary/YOX.Core.h"

class TAction;
class TActionList;
class TBevel;
class TNUXBevel;
class TNUXButton;
class TNUXCheckBox;
class TNUXComboBox;
class TNUXEdit;
class TNUXImageComboBox;
class TNUXLabel;
class TNUXPanel;
class TNUXScrollBox;
class TNUXSpinEdit;
class TORVOMLCustomDataStorage;
class TORVOMLPlaylistPreimage;
class TYOXFilterControl;

class TORVOMLFilterEditorDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOMLFilterEditorDialog, TNUXLocalizableForm)
public:
    explicit TORVOMLFilterEditorDialog(TComponent* AOwner);
    ~TORVOMLFilterEditorDialog() override;

    using TNUXLocalizableForm::Initialize;
    // Makes the filter control over the provider and fills the sort fields.
    void Initialize(TYOXDataProvider* ADataProvider);
    // The sorting panel shows only for a root filter.
    void Load(TYOXFieldFilterGroup* AFilter);
    void Save(TYOXFieldFilterGroup* AFilter);

    void cbLimitClick(TObject* Sender);
    void cbSortByClick(TObject* Sender);

    TNUXPanel* Background = nullptr;
    TNUXLabel* L1 = nullptr;
    TNUXPanel* pnlSorting = nullptr;
    TNUXCheckBox* cbLimit = nullptr;
    TNUXSpinEdit* seLimit = nullptr;
    TNUXCheckBox* cbSortBy = nullptr;
    TNUXComboBox* cbbSortField = nullptr;
    TNUXImageComboBox* icbSortDirection = nullptr;
    TNUXScrollBox* sbFilterControl = nullptr;
    TNUXPanel* pnlButtons = nullptr;
    TNUXButton* btnCancel = nullptr;
    TNUXButton* btnOK = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* acOK = nullptr;

    TYOXFilterControl* FilterControl() const { return FFilterControl; }

protected:
    // Whether OK may close the dialog.
    virtual bool CanApply() { return true; }
    UnicodeString GetLangSection() override { return u"ORVOMLFilterEditorDialog"; }
    void Localize() override;

private:
    void acOKExecute(TObject* Sender);
    void acOKUpdate(TObject* Sender);

    TYOXFilterControl* FFilterControl = nullptr;
};

class TORVOMLPreimageDialog : public TORVOMLFilterEditorDialog {
    DECLARE_CLASS(TORVOMLPreimageDialog, TORVOMLFilterEditorDialog)
public:
    explicit TORVOMLPreimageDialog(TComponent* AOwner);

    // Modal over the owner window; on OK the settings become the preimage's.
    static bool Execute(TORVOMLPlaylistPreimage* APreimage, HWND AOwnerWnd);

    using TORVOMLFilterEditorDialog::Initialize;
    void Initialize(TORVOMLCustomDataStorage* ADataSource);
    void Load(TORVOMLPlaylistPreimage* APreimage);
    void Save(TORVOMLPlaylistPreimage* APreimage);

    void cbSortTemplateClick(TObject* Sender);
    void edSortTemplateButtons0Click(TObject* Sender);

    TNUXBevel* bvlLine = nullptr;
    TNUXLabel* L2 = nullptr;
    TNUXCheckBox* cbSortTemplate = nullptr;
    TNUXEdit* edSortTemplate = nullptr;

protected:
    void Localize() override;

private:
    void UpdateCaption();

    UnicodeString FProviderName;
};
