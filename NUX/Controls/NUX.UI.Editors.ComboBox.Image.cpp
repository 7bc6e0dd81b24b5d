// The image combo box, its items and its popup.
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"

#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"

#include "Common/Common.Controls.h"
#include "Common/Common.Edits.h"

#include <cmath>

#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.ImageList.h"

// Publishes the image combo box and its items as properties, and implements the box, its item
// collection and its popup list. An edit to an item's text or image travels through the
// collection's Update to ItemsChanged, which brings the index back into range and reports a
// change. A changed index in turn copies the item's text into the box, while Paint reads the image
// straight from the selected item. The popup tags its nodes with item indexes, and the inherited
// popup code uses those tags to focus a row and to hand a choice back to the box.
IMPLEMENT_CLASS(TNUXImageComboBoxItem, [](TClassBuilder<TNUXImageComboBoxItem>& c) {
    using I = TNUXImageComboBoxItem;
    // The stated default equals the field's initial value in the header, so the two have to change
    // together.
    c.Property(u"ImageIndex", &I::ImageIndex, &I::SetImageIndex).Default(-1);
    c.Property(u"Tag", &I::Tag, &I::SetTag).Default(0);
    c.Property(u"Text", &I::Text, &I::SetText);
})
IMPLEMENT_CLASS(TNUXImageComboBoxItems)
IMPLEMENT_CLASS(TNUXImageComboBox, [](TClassBuilder<TNUXImageComboBox>& c) {
    using C = TNUXImageComboBox;
    c.Property(u"Borders", &TNUXCustomEdit::Borders, &TNUXCustomEdit::SetBorders).Default(true);
    c.Property(u"Buttons", &TNUXCustomEdit::Buttons, &TNUXCustomEdit::SetButtons);
    c.Property(u"ButtonsImages", &TNUXCustomEdit::ButtonsImages, &TNUXCustomEdit::SetButtonsImages);
    c.Property(u"DropDownListSize", &TNUXCustomComboBox::DropDownListSize, &TNUXCustomComboBox::SetDropDownListSize)
        .Default(8);
    c.Property(u"Images", &C::Images, &C::SetImages);
    c.Property(u"Items", &C::Items, &C::SetItems);
    // SetItemIndex clamps to the current count: an index of 3 set while there are no items ends as
    // -1, so the items have to be in place first.
    c.Property(u"ItemIndex", &TNUXBasicComboBox::ItemIndex, &TNUXBasicComboBox::SetItemIndex).Default(-1);
    c.Property(u"Style", &TNUXCustomEdit::Style, &TNUXCustomEdit::SetStyle);
    c.Property(u"StyleButton", &TNUXCustomEdit::StyleButton, &TNUXCustomEdit::SetStyleButton);
    c.Property(u"StyleScrollBox", &TNUXCustomComboBox::StyleScrollBox, &TNUXCustomComboBox::SetStyleScrollBox);
    c.Property(u"StyleTable", &TNUXCustomComboBox::StyleTable, &TNUXCustomComboBox::SetStyleTable);
    c.Property(u"OnChange", &TNUXCustomEdit::OnChange, &TNUXCustomEdit::SetOnChange);
    c.Property(u"OnSelect", &TNUXBasicComboBox::OnSelect, &TNUXBasicComboBox::SetOnSelect);
})
IMPLEMENT_CLASS(TNUXImageComboBoxDropDownForm)

// --- Items ---------------------------------------------------------------------------------

void TNUXImageComboBoxItem::Assign(TPersistent* Source)
{
    // A source of another class, or null, is left to the inherited Assign.
    auto* item = dynamic_cast<TNUXImageComboBoxItem*>(Source);
    if (!item) {
        TCollectionItem::Assign(Source);
        return;
    }
    FImageIndex = item->FImageIndex;
    FText = item->FText;
    FTag = item->FTag;
    // The fields are written directly so that the three copies cost one notification, not one for
    // each setter.
    Changed(false);
}

void TNUXImageComboBoxItem::SetImageIndex(Integer AValue)
{
    // Setting the same value stays silent, so it causes no OnChange in the box.
    if (FImageIndex != AValue) {
        FImageIndex = AValue;
        Changed(false);
    }
}

void TNUXImageComboBoxItem::SetText(const UnicodeString& AValue)
{
    if (FText != AValue) {
        FText = AValue;
        Changed(false);
    }
}

TNUXImageComboBoxItem* TNUXImageComboBoxItems::Add(const UnicodeString& AText, Integer AImageIndex)
{
    // The bracket joins the insertion and both setters into one update, so the box does not react
    // to a half-filled item. The collection owns the returned item.
    BeginUpdate();
    TNUXImageComboBoxItem* item;
    try {
        item = static_cast<TNUXImageComboBoxItem*>(TCollection::Add());
        item->SetImageIndex(AImageIndex);
        item->SetText(AText);
    } catch (...) {
        // Without this the update count would stay raised after an exception and the collection
        // would stop reporting changes.
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

bool TNUXImageComboBoxItems::FindByData(void* AData, TNUXImageComboBoxItem*& AItem) const
{
    // AItem is overwritten either way and is null when nothing matches. Searching for null finds
    // an item whose Data was never set.
    AItem = FindCollectionItem(*this, [AData](TNUXImageComboBoxItem* AEach) { return AEach->Data() == AData; });
    return AItem != nullptr;
}

bool TNUXImageComboBoxItems::FindByText(const UnicodeString& AText, TNUXImageComboBoxItem*& AItem) const
{
    AItem = FindCollectionItem(*this, [&AText](TNUXImageComboBoxItem* AEach) { return AEach->Text() == AText; });
    return AItem != nullptr;
}

TPersistent* TNUXImageComboBoxItems::GetOwner() const { return FComboBox; }

void TNUXImageComboBoxItems::Update(TCollectionItem*)
{
    // The item passed in is ignored: a change to one item and a change to the whole list are
    // handled alike.
    if (FComboBox)
        FComboBox->ItemsChanged();
}

// --- Combo box ------------------------------------------------------------------------------

TNUXImageComboBox::TNUXImageComboBox(TComponent* AOwner)
    : TNUXBasicComboBox(AOwner), FImagesLink(New<TChangeLink>()), FItems(New<TNUXImageComboBoxItems>(this))
{
    FImagesLink->OnChange = TNotifyEvent(this, &TNUXImageComboBox::ImagesChanged);
}

TNUXImageComboBox::~TNUXImageComboBox()
{
    // Detaching the image list goes through FImagesLink, so it must happen before the link is
    // freed.
    SetImages(nullptr);
    Free(FImagesLink);
    TNUXImageComboBoxItems* items = FItems;
    // Cleared before the collection is freed, because a late Update from it would reach
    // ItemsChanged, which stops on a null FItems.
    FItems = nullptr;
    Free(items);
}

void TNUXImageComboBox::SetImages(TCustomImageList* AValue)
{
    // The link's change refreshes the box (only its repaint while destroying).
    SetImageListReference(AValue, FImages, FImagesLink, this);
}

void TNUXImageComboBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXBasicComboBox::Notification(AComponent, Operation);
    // A list that is going is not asked for anything any more.
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        FullRefresh();
    }
}

TNUXImageComboBoxItem* TNUXImageComboBox::SelectedItem() const
{
    // The upper bound matters between the removal of an item and the clamp in ItemsChanged: with
    // index 2 and only two items left, the result is null instead of an access past the end.
    return FItemIndex >= 0 && FItemIndex < FItems->Count() ? FItems->GetItem(FItemIndex) : nullptr;
}

void TNUXImageComboBox::ItemsChanged()
{
    if (!FItems)
        return;
    // With index 4 and three items left this selects item 2 and takes over its text; with no items
    // left the index becomes -1 and the text empty.
    SetItemIndex(FItemIndex);
    Changed();
}

TClass TNUXImageComboBox::GetDropDownFormClass() { return TNUXImageComboBoxDropDownForm::StaticClass(); }

void TNUXImageComboBox::ItemIndexChanged()
{
    // The inherited part moves the focus in an open popup; the text is then set from the new item,
    // or emptied without a selection.
    TNUXBasicComboBox::ItemIndexChanged();
    TNUXImageComboBoxItem* item = SelectedItem();
    SetText(item ? item->Text() : UnicodeString());
}

bool TNUXImageComboBox::IsDropDownHotSpot(Integer X, Integer Y)
{
    // CalculateContent cuts the image out of the text rectangle, so the image needs its own test
    // for a click on it to count.
    return TNUXBasicComboBox::IsDropDownHotSpot(X, Y) || PtInRect(FImageRect, {X, Y});
}

void TNUXImageComboBox::CalculateContent(const TRect& R)
{
    // Must run first, since the image is placed inside the text rectangle it computes.
    TNUXBasicComboBox::CalculateContent(R);
    TSize s = ImageListSize(FImages, ScaleFactorToDPI(ScaleFactor()));
    // Centres the image on the text. For a text from 0 to 13 and an image 16 high, -1.5 becomes
    // -2; integer division would round towards zero and give -1.
    Integer top = Integer(std::floor((FTextRect.Top + FTextRect.Bottom - s.cy) / 2.0));
    FImageRect = {FTextRect.Left, top, FTextRect.Left + s.cx, top + s.cy};
    // At 100% scale a text starting at 4 with a 16 pixel image moves to 22. A zero width adds no
    // gap.
    FTextRect.Left = s.cx > 0 ? FImageRect.Right + ScaleFactor()->Apply(2) : FImageRect.Right;
}

void TNUXImageComboBox::Paint()
{
    TNUXBasicComboBox::Paint();
    if (TNUXImageComboBoxItem* item = SelectedItem(); item && FImages)
        ImageListDraw(Canvas(), FImageRect, FImages, Enabled(), item->ImageIndex());
}

void TNUXImageComboBoxDropDownForm::PopulateList(TNUXTreeList* ATreeList)
{
    auto* combo = static_cast<TNUXImageComboBox*>(Owner());
    ATreeList->OptionsView()->Nodes()->SetImages(combo->Images());
    ATreeList->BeginUpdate();
    try {
        ATreeList->Clear();
        for (Integer i = 0; i < combo->Items()->Count(); ++i) {
            TNUXImageComboBoxItem* item = combo->Items()->GetItem(i);
            TNUXTreeListNode* node = ATreeList->RootNode()->AddChild({item->Text()});
            node->SetImageIndex(item->ImageIndex());
            // The tag is the item's index in the collection, which FocusItem and ApplySelection
            // rely on.
            node->SetTag(i);
        }
    } catch (...) {
        ATreeList->EndUpdate();
        throw;
    }
    ATreeList->EndUpdate();
}
