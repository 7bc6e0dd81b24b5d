/*
 * Shows the drop-down in which a user picks the values of one field to filter by.
 * AfterConstruction builds a check list and two buttons; each popup then hands them the current
 * styles, fills the list from the data controller and sorts it. Node checks flow through
 * NodeChecked to the state of the apply button, and Apply turns them into the field's filter and
 * has the table fetched again. The nodes last only from DoPopup to DoClosePopup, so whatever reads
 * the checks must run before the popup closes.
 */
#include "MusicLibrary/DataLibrary/YOX.TableView.FilterBox.h"

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/win/Messages.h"

IMPLEMENT_CLASS(TYOXTableViewFilterBoxTreeListStyle)
IMPLEMENT_CLASS(TYOXTableViewFilterBoxScrollBoxStyle)
IMPLEMENT_CLASS(TYOXTableViewFilterBoxStyle)
IMPLEMENT_CLASS(TYOXTableViewFilterBoxNode)
IMPLEMENT_CLASS(TYOXTableViewFilterBox)

namespace {
// Gaps of the box at 96 DPI.
constexpr Integer YOXFilterBoxIndent = 6;
constexpr Integer YOXFilterBoxButtonWidth = 85;
constexpr Integer YOXFilterBoxButtonHeight = 25;
constexpr Integer YOXFilterBoxMinHeight = 200;
} // namespace

// --- Style ---------------------------------------------------------------------------

TYOXTableViewFilterBoxStyle::TYOXTableViewFilterBoxStyle(TPersistent* AOwner)
    : FStyle(New<TNUXStyleContent>(AOwner)), FStyleButton(New<TNUXStyleButton>(AOwner)),
      FStyleTreeListBackground(New<TNUXStyleEditor>(AOwner)), FStyleTreeListCheckBox(New<TNUXStyleCheckBox>(AOwner)),
      FStyleTreeListContent(New<TYOXTableViewFilterBoxTreeListStyle>(AOwner)),
      FStyleTreeListScrollBox(New<TYOXTableViewFilterBoxScrollBoxStyle>(AOwner))
{
}

TYOXTableViewFilterBoxStyle::~TYOXTableViewFilterBoxStyle()
{
    // Freed in the reverse of the order in which the constructor made them.
    Free(FStyleTreeListScrollBox);
    Free(FStyleTreeListContent);
    Free(FStyleTreeListCheckBox);
    Free(FStyleTreeListBackground);
    Free(FStyleButton);
    Free(FStyle);
}

// Copies contents into the sub-styles this object already owns, so pointers taken from the
// accessors stay valid. A source of another class, or null, goes to the inherited method.
void TYOXTableViewFilterBoxStyle::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TYOXTableViewFilterBoxStyle*>(Source);
    if (!source) {
        inherited::Assign(Source);
        return;
    }
    FStyle->Assign(source->FStyle);
    FStyleButton->Assign(source->FStyleButton);
    FStyleTreeListBackground->Assign(source->FStyleTreeListBackground);
    FStyleTreeListCheckBox->Assign(source->FStyleTreeListCheckBox);
    FStyleTreeListContent->Assign(source->FStyleTreeListContent);
    FStyleTreeListScrollBox->Assign(source->FStyleTreeListScrollBox);
}

void TYOXTableViewFilterBoxStyle::Reset()
{
    FStyle->Reset();
    FStyleButton->Reset();
    FStyleTreeListBackground->Reset();
    FStyleTreeListCheckBox->Reset();
    FStyleTreeListContent->Reset();
    FStyleTreeListScrollBox->Reset();
}

// --- Node ----------------------------------------------------------------------------

UnicodeString TYOXTableViewFilterBoxNode::GetValue(Integer Index)
{
    // Only index 0 has a value, in line with GetValuesCount. Populate sets Field after the node is
    // added, so a node asked before that gives empty text.
    if (Index != 0 || !Field)
        return {};
    return Field->GetDisplayValue(FilterHandle);
}

// --- The box -------------------------------------------------------------------------

TYOXTableViewFilterBox::TYOXTableViewFilterBox(HWND AOwnerWndHandle, TYOXDataController* ADataController,
                                               TYOXField* AField, TYOXFieldFilterByArray* AFieldFilter)
    : TNUXCustomPopupForm(nullptr), FDataController(ADataController), FField(AField), FFieldFilter(AFieldFilter)
{
    FOwnerHandle = AOwnerWndHandle;
    FStyle = New<TYOXTableViewFilterBoxStyle>(this);
}

TYOXTableViewFilterBox::~TYOXTableViewFilterBox()
{
    Free(FStyle);
}

void TYOXTableViewFilterBox::AfterConstruction()
{
    inherited::AfterConstruction();
    SetBorderStyle(bsNone);
    // Two margins, two buttons and the gap between them: 12 + 170 + 6 = 188.
    SetBounds(0, 0, 2 * YOXFilterBoxIndent + 2 * YOXFilterBoxButtonWidth + YOXFilterBoxIndent, YOXFilterBoxMinHeight);

    const Integer I = YOXFilterBoxIndent;
    const TRect client{I, I, Width() - I, Height() - I};
    FView = New<TNUXTreeList>(this);
    FView->SetParent(this);
    // The 31 is the button height of 25 plus a gap of 6. In a box 200 high the list gets 188 - 31
    // = 157 and ends at 163, and the buttons start at 169.
    FView->SetBounds(client.Left, client.Top, client.Width(), client.Height() - 31);
    FView->SetAnchors({akLeft, akTop, akRight, akBottom});
    TNUXTreeListSubClass* list = FView->SubClass();
    // Must be set before nodes are added: Populate casts each new node to the class this handler
    // chooses.
    list->SetOnGetNodeClass(TNUXTreeListGetNodeClassEvent(this, &TYOXTableViewFilterBox::GetNodeClass));
    list->SetOnGetNodeCellDisplayText(
        TNUXTreeListGetNodeCellDisplayTextEvent(this, &TYOXTableViewFilterBox::GetNodeText));
    list->SetOnNodeChecked(TNUXTreeListNodeEvent(this, &TYOXTableViewFilterBox::NodeChecked));
    list->OptionsView()->SetCheckBoxes(true);
    list->OptionsView()->Nodes()->SetGridLines(TNUXTreeListGridLines());
    list->OptionsView()->Columns()->SetAutoWidth(true);
    list->OptionsView()->Columns()->SetVisible(false);
    list->OptionsBehavior()->SetHotTrack(true);
    list->OptionsBehavior()->SetIncSearchColumnIndex(0);
    list->OptionsSelection()->SetMultiSelect(true);
    // The one column of the list; the incremental search above and the sort in DoPopup address it
    // as index 0.
    list->Columns()->Add(UnicodeString());

    const TRect row{client.Left, client.Bottom - YOXFilterBoxButtonHeight, client.Right, client.Bottom};
    const TRect cancel{row.Right - YOXFilterBoxButtonWidth, row.Top, row.Right, row.Bottom};
    // Moved left by a button width and a gap, 85 + 6 = 91: cancel spans 97 to 182 and apply 6 to
    // 91.
    const TRect apply = RectOffset(cancel, -91, 0);
    FButtonCancel = New<TNUXButton>(this);
    FButtonCancel->SetParent(this);
    FButtonCancel->SetBounds(cancel.Left, cancel.Top, cancel.Width(), cancel.Height());
    FButtonCancel->SetAnchors({akRight, akBottom});
    FButtonCancel->SetOnClick(TNotifyEvent(this, &TYOXTableViewFilterBox::CancelClick));
    FButtonApply = New<TNUXButton>(this);
    FButtonApply->SetParent(this);
    FButtonApply->SetBounds(apply.Left, apply.Top, apply.Width(), apply.Height());
    FButtonApply->SetAnchors({akRight, akBottom});
    FButtonApply->SetTabOrder(1);
    FButtonApply->SetOnClick(TNotifyEvent(this, &TYOXTableViewFilterBox::ApplyClick));
    DPIChanged();
    FButtonApply->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbOK]);
    FButtonCancel->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbCancel]);
}

void TYOXTableViewFilterBox::DPIChanged()
{
    inherited::DPIChanged();
    // Each term scaled on its own.
    TNUXScaleFactor* scale = ScaleFactor();
    Constraints()->SetMinWidth(2 * scale->Apply(YOXFilterBoxIndent) + 2 * scale->Apply(YOXFilterBoxButtonWidth) +
                               scale->Apply(YOXFilterBoxIndent));
    Constraints()->SetMinHeight(scale->Apply(YOXFilterBoxMinHeight));
}

void TYOXTableViewFilterBox::Localize(const UnicodeString& ALangSection)
{
    FButtonApply->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbOK]);
    FButtonCancel->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbCancel]);
    FLangNone = ReadLocalizedString(ALangSection, u"None", UnicodeString());
    FView->SubClass()->Localize(ALangSection);
}

void TYOXTableViewFilterBox::GetNodeClass(TObject*, TNUXTreeListNodeClass& AClass)
{
    // The list takes a function that creates nodes, not a type.
    AClass = &CreateTreeListNode<TYOXTableViewFilterBoxNode>;
}

void TYOXTableViewFilterBox::GetNodeText(TObject*, TNUXTreeListNode*, Integer, UnicodeString& AText)
{
    if (AText.empty())
        AText = FLangNone;
}

// Styles are handed over on each popup, so changes made to them since the last one take effect.
// The inherited call comes last, when the list is already filled and sorted.
void TYOXTableViewFilterBox::DoPopup()
{
    TNUXTreeListSubClass* list = FView->SubClass();
    FButtonApply->SetStyle(FStyle->StyleButton());
    FButtonCancel->SetStyle(FStyle->StyleButton());
    list->SetStyle(FStyle->StyleTreeListBackground());
    list->SetStyleCheckBox(FStyle->StyleTreeListCheckBox());
    list->SetStyleScrollBox(FStyle->StyleTreeListScrollBox());
    list->SetStyleTreeList(FStyle->StyleTreeListContent());
    Populate();
    list->SortBy(list->Columns()->Items(0), sdAscending, true);
    inherited::DoPopup();
}

void TYOXTableViewFilterBox::DoShow()
{
    inherited::DoShow();
    // Needs the popup to be up, since UpdateButtonApply does nothing while Popuped() is false.
    UpdateButtonApply();
}

void TYOXTableViewFilterBox::DoClosePopup()
{
    FView->SubClass()->Clear();
    inherited::DoClosePopup();
}

void TYOXTableViewFilterBox::Populate()
{
    TNUXTreeListSubClass* list = FView->SubClass();
    list->BeginUpdate();
    try {
        list->Clear();
        // The fetched list belongs to this method; the deleter passes it to Free on normal exit
        // and on an exception alike.
        std::unique_ptr<TYOXUniqueValues, void (*)(TYOXUniqueValues*)> values(
            FDataController->FetchDataForFilter(FField), [](TYOXUniqueValues* v) { Free(v); });
        const TYOXValues& filtered = FFieldFilter->Values();
        // An empty filter means that nothing is filtered out, so every node starts checked. With
        // data A, B, C and a filter holding only D, the list shows all four and checks D alone.
        // Without D in the list, Apply would lose it, because it rebuilds the filter from the
        // nodes.
        const bool noFilter = filtered.Count() == 0;
        // A filtered value that left the data stays listed.
        for (Integer i = 0; i < filtered.Count(); ++i)
            values->Add(filtered[i]);
        TNUXTreeListNode* root = list->RootNode();
        root->SetChildrenCapacity(values->Count());
        for (Integer i = 0; i < values->Count(); ++i) {
            auto* node = static_cast<TYOXTableViewFilterBoxNode*>(root->AddChild());
            node->Field = FField;
            node->FilterHandle = (*values)[i];
            node->SetChecked(noFilter || filtered.IndexOf(node->FilterHandle) >= 0);
        }
    } catch (...) {
        // Pairs with BeginUpdate when filling fails, so the list does not stay locked.
        list->EndUpdate();
        throw;
    }
    list->EndUpdate();
}

void TYOXTableViewFilterBox::UpdateButtonApply()
{
    // The list and its check event are set up before the button exists.
    if (!Popuped() || !FButtonApply)
        return;
    // With nothing checked, Apply would leave the filter empty, which shows all rows instead of
    // none.
    FButtonApply->SetEnabled(FView->SubClass()->RootNode()->ChildrenCheckState() != cbUnchecked);
}

void TYOXTableViewFilterBox::Apply()
{
    // The filter is rebuilt from scratch. With 3 of 5 nodes checked it receives 3 values; with all
    // 5 checked it stays empty, which stands for no filter.
    FFieldFilter->ClearValues();
    TNUXTreeListNode* root = FView->SubClass()->RootNode();
    Integer checked = 0, unchecked = 0;
    for (Integer i = 0; i < root->ChildrenCount(); ++i)
        ++(root->Children(i)->Checked() ? checked : unchecked);
    if (unchecked > 0) {
        FFieldFilter->ReserveValues(checked);
        for (Integer i = 0; i < root->ChildrenCount(); ++i)
            if (root->Children(i)->Checked())
                FFieldFilter->AddValue(static_cast<TYOXTableViewFilterBoxNode*>(root->Children(i))->FilterHandle);
    }
    // Closing clears the nodes through DoClosePopup, so it has to follow the loops above.
    PopupClose();
    FDataController->FetchDataForTable(fdrNew);
}

void TYOXTableViewFilterBox::PaintWindow(HDC DC)
{
    auto* canvas = New<TCanvas>();
    canvas->SetHandle(DC);
    const TRect client = ClientRect();
    FStyle->Style()->DrawContent(canvas, client);
    FStyle->Style()->DrawBorder(canvas, client, {mLeft, mTop, mRight, mBottom});
    // The canvas only borrows the caller's DC and lets go of it before being freed.
    canvas->SetHandle(0);
    Free(canvas);
}

void TYOXTableViewFilterBox::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_NCHITTEST) {
        // Sized from the right and bottom edges only.
        const TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        // For a box from (100, 100) to (288, 300) the inner edges lie at 282 and 294: the point
        // (285, 150) gives HTRIGHT and (285, 296) HTBOTTOMRIGHT. The left and top edges count as
        // client area.
        const TRect inner = RectInflate(BoundsRect(), -6, -6);
        const bool right = p.X >= inner.Right, below = p.Y >= inner.Bottom;
        Message.Result = right && below ? HTBOTTOMRIGHT : right ? HTRIGHT : below ? HTBOTTOM : HTCLIENT;
        return;
    }
    inherited::Dispatch(Message);
}
