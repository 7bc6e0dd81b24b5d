/*
 * Tests the plug-in adapters for edits, combo boxes and memos against the native controls beneath
 * them. A test creates a control through the service, changes it through the plug-in interface and
 * looks at the native object, or goes the other way round. Properties are addressed by number, and
 * one number can mean different things on different controls. Changes are reported to a recording
 * handler that the fixture installs before any control is made.
 */
#include "Core/ORVO.Core.Services.GUI.Controls.Edits.h"

#include "Core/ORVO.Core.Services.GUI.Controls.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Check.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "tests/Core/GUIServiceTestSupport.h"
#include "tests/support/TestFolder.h"

namespace {

// Records who reported a change. The senders are stored as bare addresses for comparison and are
// not kept alive, so they must not be called through later.
class TGUIEditsHandler : public TComObject<IORVOUIChangeEvents> {
public:
    void OnChanged(IUnknown* Sender) override { Changed.push_back(Sender); }
    std::vector<IUnknown*> Changed;
};

class ORVOCoreServicesGUIEditsTest : public TGUIServiceTest {
protected:
    void SetUp() override
    {
        // The base goes first, as the units and the handler are set up on top of it.
        TGUIServiceTest::SetUp();
        StartUnits({&ORVOCoreServicesAdaptersClassesUnit, &ORVOCoreServicesGUIControlsUnit});
        Handler = MakeCom<TGUIEditsHandler>();
        EventsHandler = TComPtr<IUnknown>(static_cast<IORVOUIChangeEvents*>(Handler.Get()));
    }
    void TearDown() override
    {
        // The handler is let go last, so it still exists while the base takes everything down.
        TGUIServiceTest::TearDown();
        Handler = nullptr;
    }
    // A list of texts as plug-in objects.
    static TComPtr<IORVOObjectList> Texts(std::initializer_list<const char16_t*> ATexts)
    {
        TComPtr<IORVOObjectList> list(static_cast<IORVOObjectList*>(New<TORVOObjectListAdapter>()));
        // Each string object is a temporary that ends with the statement, so the list's own
        // reference is what keeps it alive.
        for (const char16_t* text : ATexts)
            list->Add(ORVOString(text).Get());
        return list;
    }
    static UnicodeString ItemText(IORVOUIBaseComboBox* ABox, Integer AIndex)
    {
        void* p = nullptr;
        EXPECT_EQ(ABox->Get(AIndex, IORVOString::IID, &p), S_OK) << AIndex;
        return IORVOStringToString(GUITakeRef<IORVOString>(p).Get());
    }

    TComPtr<TGUIEditsHandler> Handler;
};

} // namespace

TEST_F(ORVOCoreServicesGUIEditsTest, EditTextAndSelectionActOnTheInnerEdit)
{
    auto edit = Create<IORVOUIEdit>();
    auto* native = NativeOf<TNUXEdit>(edit.Get());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(edit->SetValueAsObject(37, ORVOString(u"Hello world").Get()), S_OK);
    EXPECT_EQ(native->Text(), u"Hello world");
    EXPECT_FALSE(Handler->Changed.empty()) << "a change reaches the handler";
    // The sender is the control's plug-in object, so a handler shared by several controls can tell
    // them apart.
    EXPECT_EQ(Handler->Changed.back(), SenderOf(edit.Get()));

    // Not a text: refused, and the text stays.
    auto images = TComPtr<IUnknown>(static_cast<IORVOUIImageList*>(New<TORVOUIImageList>(nullptr, nullptr)));
    EXPECT_EQ(edit->SetValueAsObject(37, images.Get()), E_INVALIDARG);
    EXPECT_EQ(Text(edit.Get(), 37), u"Hello world");

    // 35 is the selection's start and 34 its length: 6 and 5 select world in Hello world. The
    // start is set first, and setting the length must not move it.
    EXPECT_EQ(edit->SetValueAsInt32(35, 6), S_OK);
    EXPECT_EQ(edit->SetValueAsInt32(34, 5), S_OK);
    EXPECT_EQ(Int(edit.Get(), 35), 6) << "setting the length keeps the start";
    EXPECT_EQ(Text(edit.Get(), 36), u"world");
    // Writing 36 replaces the selected part only, leaving Hello and the space in place.
    EXPECT_EQ(edit->SetValueAsObject(36, ORVOString(u"there").Get()), S_OK);
    EXPECT_EQ(native->Text(), u"Hello there");
    EXPECT_EQ(edit->SelectAll(), S_OK);
    EXPECT_EQ(Int(edit.Get(), 34), 11);
    // Removes the selected text, not just the marking; everything is selected, so the edit ends up
    // empty.
    EXPECT_EQ(edit->ClearSelection(), S_OK);
    EXPECT_EQ(Text(edit.Get(), 37), u"");

    EXPECT_EQ(edit->SetValueAsInt32(32, 8), S_OK);
    EXPECT_EQ(native->MaxLength(), 8);
    EXPECT_EQ(edit->SetValueAsInt32(33, 1), S_OK);
    // True reads back as -1 although 1 was written, so callers should test for nonzero and not for
    // 1.
    EXPECT_EQ(Int(edit.Get(), 33), -1);
    EXPECT_EQ(edit->SetValueAsInt32(52, 1), S_OK);
    EXPECT_TRUE(native->PasswordChar());
    EXPECT_EQ(edit->SetValueAsObject(53, ORVOString(u"Your name").Get()), S_OK);
    EXPECT_EQ(native->TextHint(), u"Your name");
    EXPECT_EQ(Int(edit.Get(), 31), -1) << "borders";
}

TEST_F(ORVOCoreServicesGUIEditsTest, EditButtonsAreFoundAgainAndClickTheirOwnHandler)
{
    auto edit = Create<IORVOUIEdit>();
    auto* native = NativeOf<TNUXEdit>(edit.Get());
    auto buttonHandler = MakeCom<TGUIEditsHandler>();
    IORVOUIEditButton* raw = nullptr;
    ASSERT_EQ(edit->AddButton(static_cast<IORVOUIChangeEvents*>(buttonHandler.Get()), &raw), S_OK);
    // Ownership moves out of raw at once, because raw is reused for the next result and the
    // reference would otherwise be lost.
    auto button = GUITakeRef<IORVOUIEditButton>(raw);
    EXPECT_EQ(edit->GetButtonCount(), 1);
    ASSERT_EQ(edit->GetButton(0, &raw), S_OK);
    EXPECT_EQ(GUITakeRef<IORVOUIEditButton>(raw).Get(), button.Get()) << "the same adapter";
    // With one button, index 1 is outside; the result is cleared as well, so the old pointer
    // cannot be released twice.
    EXPECT_EQ(edit->GetButton(1, &raw), E_UNEXPECTED);
    EXPECT_EQ(raw, nullptr);

    EXPECT_EQ(button->SetValueAsObject(1, ORVOString(u"...").Get()), S_OK);
    EXPECT_EQ(native->Buttons()->GetItem(0)->Caption(), u"...");
    EXPECT_EQ(button->SetValueAsInt32(7, 30), S_OK);
    EXPECT_EQ(native->Buttons()->GetItem(0)->Width(), 30);
    EXPECT_EQ(Int(button.Get(), 4), 0) << "its index";
    EXPECT_EQ(Int(button.Get(), 21, E_INVALIDARG), 0) << "no control ids on a button";

    TNUXEditButton* item = native->Buttons()->GetItem(0);
    // Calls the native click event directly. The button has a handler of its own, separate from
    // the edit's, and the sender it gets is the button's adapter.
    item->OnClick()(item);
    ASSERT_EQ(buttonHandler->Changed.size(), 1u);
    EXPECT_EQ(buttonHandler->Changed[0], static_cast<IUnknown*>(button.Get()));

    // A button made by the edit itself gets an adapter on demand.
    native->Buttons()->Add(u"x");
    ASSERT_EQ(edit->GetButton(1, &raw), S_OK);
    auto second = GUITakeRef<IORVOUIEditButton>(raw);
    EXPECT_EQ(Text(second.Get(), 1), u"x");
    // Writing the index moves the button: the second goes to 0, which pushes the first to 1.
    EXPECT_EQ(second->SetValueAsInt32(4, 0), S_OK);
    EXPECT_EQ(Int(button.Get(), 4), 1) << "moved behind the second";

    EXPECT_EQ(edit->DeleteButton2(button.Get()), S_OK);
    EXPECT_EQ(edit->GetButtonCount(), 1);
    // The adapter outlives its native button while somebody holds it, and then answers E_HANDLE.
    EXPECT_EQ(button->SetValueAsInt32(6, 0), E_HANDLE);
    EXPECT_EQ(edit->DeleteButton(5), E_UNEXPECTED);
    EXPECT_EQ(edit->DeleteButton(0), S_OK);
    EXPECT_EQ(edit->GetButtonCount(), 0);

    // The buttons' image list crosses as its adapter.
    void* p = nullptr;
    ASSERT_EQ(Service->CreateObject(Form.Get(), nullptr, IORVOUIImageList::IID, &p), S_OK);
    auto images = GUITakeRef<IORVOUIImageList>(p);
    EXPECT_EQ(edit->SetValueAsObject(41, images.Get()), S_OK);
    EXPECT_EQ(static_cast<TObject*>(native->ButtonsImages()), ObjectOf(images.Get()));
    ASSERT_EQ(edit->GetValueAsObject(41, IORVOUIImageList::IID, &p), S_OK);
    // Reading gives back the very adapter that was set, not a second one for the same native list.
    EXPECT_EQ(GUITakeRef<IORVOUIImageList>(p).Get(), images.Get());
    EXPECT_EQ(edit->SetValueAsObject(41, ORVOString(u"no list").Get()), E_INVALIDARG);

    // Releasing the form destroys its controls while the edit's adapter is still held. Calls on it
    // must fail cleanly: a count becomes -1 and an action gives E_HANDLE.
    Form->Release(0);
    EXPECT_EQ(edit->GetButtonCount(), -1) << "the control is gone";
    EXPECT_EQ(edit->SelectAll(), E_HANDLE);
    Form = nullptr;
}

TEST_F(ORVOCoreServicesGUIEditsTest, ComboBoxesKeepOnePluginObjectPerItem)
{
    auto combo = Create<IORVOUIComboBox>();
    auto* native = NativeOf<TNUXComboBox>(combo.Get());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(combo->Add(ORVOString(u"One").Get(), 7), S_OK);
    // A nil object still makes an item, with an empty caption, so plug-in objects and native items
    // keep the same indexes.
    EXPECT_EQ(combo->Add(nullptr, 0), S_OK);
    // A nonzero start value shows that Get clears the pointer when it has nothing to give.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(combo->Get(1, IUnknown::IID, &p), E_FAIL) << "a nil object";
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(native->Items()->Strings(1), u"");
    combo->BeginUpdate();
    EXPECT_EQ(combo->Add2(Texts({u"Two", u"Three", u"Four"}).Get()), S_OK);
    combo->EndUpdate();
    // One text, one nil and three from the list make 5, which puts Three at index 3.
    EXPECT_EQ(combo->GetCount(), 5);
    EXPECT_EQ(native->Items()->Count(), 5);
    EXPECT_EQ(ItemText(combo.Get(), 3), u"Three");
    EXPECT_EQ(combo->Get(5, IUnknown::IID, &p), E_UNEXPECTED);

    EXPECT_EQ(combo->GetValueAsObject(53, IUnknown::IID, &p), E_INVALIDARG) << "nothing selected";
    EXPECT_EQ(combo->SetValueAsInt32(52, 2), S_OK);
    // On a combo box 52 is the selected index and 53 the object behind it; on an edit the same
    // numbers stand for the password setting and the hint.
    ASSERT_EQ(combo->GetValueAsObject(53, IORVOString::IID, &p), S_OK);
    EXPECT_EQ(IORVOStringToString(GUITakeRef<IORVOString>(p).Get()), u"Two");
    EXPECT_EQ(combo->SetValueAsObject(53, ORVOString(u"x").Get()), E_INVALIDARG) << "read only";

    EXPECT_EQ(combo->Set(0, ORVOString(u"Uno").Get()), S_OK);
    EXPECT_EQ(native->Items()->Strings(0), u"Uno");
    // Removes the nil item, so Two moves from index 2 to 1 in the native list as well.
    EXPECT_EQ(combo->Delete(1), S_OK);
    EXPECT_EQ(native->Items()->Strings(1), u"Two");
    EXPECT_EQ(combo->Delete(9), E_UNEXPECTED);
    EXPECT_EQ(combo->SetValueAsInt32(55, 1), S_OK);
    EXPECT_EQ(native->Mode(), cbmList);
    EXPECT_EQ(combo->Clear(), S_OK);
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_EQ(native->Items()->Count(), 0);
}

TEST_F(ORVOCoreServicesGUIEditsTest, CheckAndImageComboBoxesUseTheItemsData)
{
    auto checks = Create<IORVOUICheckComboBox>();
    auto* native = NativeOf<TNUXCheckComboBox>(checks.Get());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(checks->Add2(Texts({u"Red", u"Green", u"Blue"}).Get()), S_OK);
    for (Integer i = 0; i < 3; ++i)
        EXPECT_EQ(checks->GetChecked(i), 0) << i;
    // What the second argument of Add means depends on the box: here it is the check, in the image
    // combo box below it is the image index.
    EXPECT_EQ(checks->Add(ORVOString(u"Alpha").Get(), 1), S_OK);
    EXPECT_EQ(checks->GetChecked(3), -1);
    EXPECT_EQ(checks->Set(3, ORVOString(u"Opacity").Get()), S_OK);
    EXPECT_EQ(checks->GetChecked(3), -1) << "Set keeps the check";
    EXPECT_EQ(native->Items()->GetItem(3)->Text(), u"Opacity");
    EXPECT_EQ(checks->SetChecked(1, -1), S_OK);
    EXPECT_TRUE(native->Items()->GetItem(1)->Checked());
    EXPECT_EQ(checks->SetChecked(4, -1), E_INVALIDARG);
    // Asking outside the list gives 0, the same as for an unchecked item, so only SetChecked tells
    // that the index is wrong.
    EXPECT_EQ(checks->GetChecked(4), 0);
    EXPECT_EQ(checks->SetValueAsInt32(32, 5), S_OK) << "a limit it does not publish";
    EXPECT_EQ(Int(checks.Get(), 32), 5);

    auto images = Create<IORVOUIImageComboBox>();
    auto* imageNative = NativeOf<TNUXImageComboBox>(images.Get());
    EXPECT_EQ(images->Add(ORVOString(u"Play").Get(), 4), S_OK);
    EXPECT_EQ(images->GetImageIndex(0), 4);
    EXPECT_EQ(images->SetImageIndex(0, 2), S_OK);
    EXPECT_EQ(imageNative->Items()->GetItem(0)->ImageIndex(), 2);
    EXPECT_EQ(images->SetImageIndex(3, 2), E_UNEXPECTED);
    // Image indexes start at 0, so -1 can stand for no such item.
    EXPECT_EQ(images->GetImageIndex(3), -1);
    // Cleared so that an entry found below comes from the selection and not from filling the box.
    Handler->Changed.clear();
    EXPECT_EQ(images->SetValueAsInt32(52, 0), S_OK);
    imageNative->SetItemIndexWithNotify(0, true);
    EXPECT_FALSE(Handler->Changed.empty()) << "a choice reaches the handler";
}

TEST_F(ORVOCoreServicesGUIEditsTest, MemoLinesCaretAndStreams)
{
    auto memo = Create<IORVOUIMemo>();
    auto* native = NativeOf<TNUXMemo>(memo.Get());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->ScrollBars(), sstBoth);
    for (const char16_t* line : {u"first", u"second", u"third", u"fourth line"})
        EXPECT_EQ(memo->AddLine(ORVOString(line).Get()), S_OK);
    auto images = TComPtr<IUnknown>(static_cast<IORVOUIImageList*>(New<TORVOUIImageList>(nullptr, nullptr)));
    // Passes an object that is no string under a string's type. The adapter has to ask it for the
    // interface, as the static type proves nothing here.
    EXPECT_EQ(memo->AddLine(reinterpret_cast<IORVOString*>(images.Get())), E_INVALIDARG);
    EXPECT_EQ(memo->GetLineCount(), 4);

    const Int64 caret = (Int64(3) << 32) + 5;
    EXPECT_EQ(memo->SetValueAsInt64(41, caret), S_OK);
    EXPECT_EQ(native->CaretPos(), (TPoint{5, 3}));
    Int64 read = 0;
    EXPECT_EQ(memo->GetValueAsInt64(41, &read), S_OK);
    EXPECT_EQ(read, caret);

    // Selection offsets count a line break as two characters.
    EXPECT_EQ(memo->SetValueAsInt32(35, 3), S_OK);
    EXPECT_EQ(memo->SetValueAsInt32(34, 6), S_OK);
    // The text begins first, line break, second. Six characters from 3 are s, t, the two of the
    // break, s and e.
    EXPECT_EQ(Text(memo.Get(), 36), u"st\r\nse");
    EXPECT_EQ(Int(memo.Get(), 35), 3);

    // The insertion shifts the rest down: zero, first, second, third, fourth line. Nil then
    // empties first without removing it, and deleting 2 takes out second, which leaves third at 2
    // and four lines in all.
    EXPECT_EQ(memo->InsertLine(0, ORVOString(u"zero").Get()), S_OK);
    EXPECT_EQ(memo->SetLine(1, nullptr), S_OK);
    EXPECT_EQ(memo->DeleteLine(2), S_OK);
    EXPECT_EQ(memo->DeleteLine(9), E_UNEXPECTED);
    IORVOString* line = nullptr;
    EXPECT_EQ(memo->GetLine(9, &line), E_UNEXPECTED);
    ASSERT_EQ(memo->GetLine(2, &line), S_OK);
    EXPECT_EQ(IORVOStringToString(GUITakeRef<IORVOString>(line).Get()), u"third");

    TComPtr<IORVOStream> stream(static_cast<IORVOStream*>(New<TORVOMemoryStreamAdapter>()));
    EXPECT_EQ(memo->SaveToStream(stream.Get()), S_OK);
    EXPECT_EQ(memo->Clear(), S_OK);
    EXPECT_EQ(memo->GetLineCount(), 0);
    // Saving leaves the position at the end, where a load would find nothing.
    stream->Seek(0, 0);
    EXPECT_EQ(memo->LoadFromStream(stream.Get()), S_OK);
    // The emptied line counts too, so blank lines must survive saving and loading.
    EXPECT_EQ(memo->GetLineCount(), 4);

    TTestFolder folder("orvo-gui-memo");
    EXPECT_EQ(memo->SaveToFile(ORVOString(folder.Path("memo.txt")).Get()), S_OK);
    EXPECT_EQ(memo->Clear(), S_OK);
    EXPECT_EQ(memo->LoadFromFile(ORVOString(folder.Path("memo.txt")).Get()), S_OK);
    EXPECT_EQ(memo->GetLineCount(), 4);
    // An open error arrives as a result code here, not as an exception, and comes before the old
    // lines are dropped.
    EXPECT_EQ(memo->LoadFromFile(ORVOString(folder.Path("missing.txt")).Get()), E_UNEXPECTED);
    EXPECT_EQ(memo->GetLineCount(), 4) << "a failed load keeps the lines";
    EXPECT_EQ(memo->LoadFromFile(nullptr), E_INVALIDARG);
}
