/*
 * Checks the GUI service's contracts: which interfaces it answers, which kinds it creates, which
 * thread may call it, and what its dialogs return. Most tests build the service directly on the UI
 * fixture, while one goes through a fully initialized core to watch reference counts. The dialog
 * tests queue script steps before a blocking call; the steps run from the application's idle event
 * while the dialog is open, and press its buttons or keys. Results that start out opposite to the
 * expected value show that a call really set them.
 */
#include "Core/ORVO.Core.Services.GUI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "Core/ORVO.Core.Services.GUI.Controls.h"
#include "Core/ORVO.Core.Services.GUI.Dialogs.h"
#include "tests/Core/ORVO.CoreTestSupport.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.ProgressBars.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace {

template <class I>
TComPtr<I> GUIServiceQuery(IUnknown* AObject, HRESULT AExpected = S_OK)
{
    // Attach takes over the reference that QueryInterface added, so nothing is counted twice. When
    // a refusal is expected, p stays null and the result is empty, which lets callers ignore it.
    void* p = nullptr;
    EXPECT_EQ(AObject->QueryInterface(I::IID, &p), AExpected) << StringToUtf8(I::InterfaceName());
    TComPtr<I> result;
    result.Attach(static_cast<I*>(p));
    return result;
}

// The references held on an object.
Integer GUIRefCount(IUnknown* AObject)
{
    // _Release returns the count left after it, so the pair changes nothing and yields the current
    // number, the caller's own reference included. A result of 1 means that only the caller holds
    // the object.
    AObject->_AddRef();
    return AObject->_Release();
}

// Runs AProc on a thread of its own and waits for it.
template <class F>
void OnWorker(F&& AProc)
{
    // The join lets AProc write to the caller's locals by reference. The calling thread runs no
    // messages meanwhile, so AProc must not depend on the main thread; work that does needs a loop
    // of Pump calls instead.
    std::thread(std::forward<F>(AProc)).join();
}

class ORVOCoreServicesGUITest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        Service = TComPtr<IORVOServiceUI>(static_cast<IORVOServiceUI*>(New<TORVOCoreServiceUI>()));
    }
    void TearDown() override
    {
        // The service is let go before the UI it was built on, the reverse of SetUp.
        Service = nullptr;
        TNUXUITest::TearDown();
    }
    TComPtr<IORVOUIForm> NewForm(IORVOString* AName = nullptr, HRESULT AExpected = S_OK)
    {
        IORVOUIForm* form = nullptr;
        // A refused creation leaves form null, so the caller gets an empty pointer and no
        // reference to give back.
        EXPECT_EQ(Service->CreateForm(0, 0, AName, nullptr, &form), AExpected);
        TComPtr<IORVOUIForm> result;
        result.Attach(form);
        return result;
    }
    TComPtr<IORVOServiceUI> Service;
};

} // namespace

TEST_F(ORVOCoreServicesGUITest, ExtensionsAnswerTheDialogInterfacesButNotTheService)
{
    auto box = GUIServiceQuery<IORVOUIMessageDialog>(Service.Get());
    ASSERT_TRUE(box);
    EXPECT_NE(dynamic_cast<TORVOUIMessageBox*>(box.Get()), nullptr);
    // The way leads in one direction only: the service answers for its extension, but the
    // extension does not answer for the service.
    GUIServiceQuery<IORVOServiceUI>(box.Get(), E_NOINTERFACE);
    auto files = GUIServiceQuery<IORVOUIFileDialogs>(Service.Get());
    auto folders = GUIServiceQuery<IORVOUIBrowseFolderDialog>(Service.Get());
    // The two interface pointers may differ in address within one object, so both are cast to
    // TObject before they are compared.
    EXPECT_EQ(dynamic_cast<TObject*>(files.Get()), dynamic_cast<TObject*>(folders.Get())) << "one extension";
    GUIServiceQuery<IORVOUIInputDialog>(Service.Get());
    // A progress dialog has state of its own, so it comes from CreateObject, one for each call,
    // and not from a query on the service.
    GUIServiceQuery<IORVOUIProgressDialog>(Service.Get(), E_NOINTERFACE);
}

TEST_F(ORVOCoreServicesGUITest, CreationRefusesUnknownKindsAndOtherThreads)
{
    TComPtr<IORVOUIForm> form = NewForm(ORVOString(u"Options").Get());
    ASSERT_TRUE(form);
    EXPECT_EQ(dynamic_cast<TORVOUIFormControl*>(form.Get())->Form()->Name(), u"Options");
    NewForm(ORVOString(u"no name").Get(), E_UNEXPECTED);

    void* p = nullptr;
    for (const TGUID& iid : {IORVOUIWinControl::IID, IORVOUIControl::IID, IORVOUIForm::IID, IORVOUIMenuItem::IID})
        EXPECT_EQ(Service->CreateControl(form.Get(), nullptr, nullptr, nullptr, iid, &p), E_INVALIDARG);
    EXPECT_EQ(Service->CreateObject(form.Get(), nullptr, IORVOUIForm::IID, &p), E_INVALIDARG);
    EXPECT_EQ(p, nullptr);

    // Each result starts as something other than what is expected, and formOut starts as a
    // non-null dummy, so the later null check proves that CreateForm cleared it.
    HRESULT control = S_OK, object = S_OK, progress = E_FAIL, formResult = S_OK;
    IORVOUIForm* formOut = reinterpret_cast<IORVOUIForm*>(1);
    void* dialog = nullptr;
    OnWorker([&] {
        // This kind was refused with E_INVALIDARG on the main thread. Getting E_ACCESSDENIED here
        // shows that the thread is checked before the kind.
        control = Service->CreateControl(form.Get(), nullptr, nullptr, nullptr, IORVOUIWinControl::IID, &p);
        object = Service->CreateObject(nullptr, nullptr, IORVOUIImageList::IID, &p);
        formResult = Service->CreateForm(0, 0, nullptr, nullptr, &formOut);
        progress = Service->CreateObject(nullptr, nullptr, IORVOUIProgressDialog::IID, &dialog);
    });
    EXPECT_EQ(control, E_ACCESSDENIED);
    EXPECT_EQ(object, E_ACCESSDENIED);
    EXPECT_EQ(formResult, E_ACCESSDENIED);
    EXPECT_EQ(formOut, nullptr);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(progress, S_OK);
    ASSERT_NE(dialog, nullptr);
    // No smart pointer took this reference, so it is released by hand.
    static_cast<IORVOUIProgressDialog*>(dialog)->_Release();
    form->Release(0);
}

TEST_F(ORVOCoreServicesGUITest, ComponentsBelongToTheForm)
{
    TComPtr<IORVOUIForm> form = NewForm();
    void* p = nullptr;
    ASSERT_EQ(Service->CreateObject(form.Get(), nullptr, IORVOUIImageList2::IID, &p), S_OK);
    TComPtr<IORVOUIImageList2> images;
    images.Attach(static_cast<IORVOUIImageList2*>(p));
    EXPECT_TRUE(GUIServiceQuery<IORVOUIImageList>(images.Get()));
    ASSERT_EQ(Service->CreateObject(form.Get(), nullptr, IORVOUIPopupMenu::IID, &p), S_OK);
    TComPtr<IORVOUIPopupMenu> menu;
    menu.Attach(static_cast<IORVOUIPopupMenu*>(p));
    EXPECT_EQ(menu->GetCount(), 0);
    // The form owns the menu behind the adapter. The test's reference keeps only the adapter
    // alive, which is why GetCount can still be called and changes from 0 to -1.
    form->Release(0);
    EXPECT_EQ(menu->GetCount(), -1) << "the menu went with the form";
}

namespace {

class ORVOCoreServicesGUICoreRegistrationTest : public TORVOCoreTest {
protected:
    void SetUp() override
    {
        TORVOCoreTest::SetUp();
        // Initialize is paired with CoreFinalize in TearDown, which runs before the base teardown.
        CoreInstance()->Initialize();
    }
    void TearDown() override
    {
        CoreFinalize();
        TORVOCoreTest::TearDown();
    }
};

} // namespace

TEST_F(ORVOCoreServicesGUICoreRegistrationTest, ExtensionLookupsByADialogInterfaceKeepEveryCount)
{
    TORVOCore* core = CoreInstance();
    auto service = GUIServiceQuery<IORVOServiceUI>(core);
    auto box = GUIServiceQuery<IORVOUIMessageDialog>(core);
    ASSERT_TRUE(service && box);
    // The dialog interface reached through the core and through the service is the same pointer,
    // so both routes end at one shared object.
    EXPECT_EQ(box.Get(), GUIServiceQuery<IORVOUIMessageDialog>(service.Get()).Get());
    // The counts are taken once the temporaries above are gone, so they cover only lasting
    // references.
    const Integer serviceCount = GUIRefCount(service.Get()), boxCount = GUIRefCount(box.Get());
    auto extension = MakeCom<TORVOObjectListAdapter>();
    // Repeating the calls makes a slip add up: one reference leaked by each registration would
    // raise a count by 50, and one released too often would lower it.
    for (int i = 0; i < 50; ++i) {
        // Answered by an extension of the GUI service, which is not extendable.
        EXPECT_EQ(core->RegisterExtension(IORVOUIMessageDialog::IID, extension.Get()), E_NOINTERFACE);
        EXPECT_EQ(core->UnregisterExtension(IORVOUIMessageDialog::IID, extension.Get()), E_NOINTERFACE);
    }
    EXPECT_EQ(GUIRefCount(service.Get()), serviceCount);
    EXPECT_EQ(GUIRefCount(box.Get()), boxCount);
    EXPECT_EQ(GUIRefCount(extension.Get()), 1);
}

namespace {

// The plug-in's handler of input validation and progress cancels.
class TGUIDialogHandler : public TComObject<IORVOUIInputDialogEvents, IORVOUIProgressDialogEvents> {
public:
    HRESULT OnValidate(const Variant& Value, Integer Index) override
    {
        // Each index asked about is recorded, whether accepted or not. Only the value at index 1
        // can be refused, so "bad" at index 0 would pass.
        Validated.push_back(Index);
        return Index == 1 && Value.AsString() == u"bad" ? E_FAIL : S_OK;
    }
    HRESULT OnCanceled() override
    {
        ++Cancels;
        return S_OK;
    }
    std::vector<Integer> Validated;
    int Cancels = 0;
};

class ORVOCoreServicesGUIDialogsTest : public ORVOCoreServicesGUITest {
protected:
    void SetUp() override
    {
        ORVOCoreServicesGUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit});
        MakeHost(400, 300);
        // A modal call blocks the test, so the script acts from the idle event raised while the
        // dialog waits. Steps must therefore be filled in before the call that opens the dialog.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        // The idle event points into Script, a member of this fixture, so it is cleared before
        // anything is taken down.
        Application->SetOnIdle({});
        ORVOCoreServicesGUITest::TearDown();
    }
    TComPtr<IORVOUIProgressDialog> NewProgress(IUnknown* AHandler)
    {
        void* p = nullptr;
        EXPECT_EQ(Service->CreateObject(nullptr, AHandler, IORVOUIProgressDialog::IID, &p), S_OK);
        TComPtr<IORVOUIProgressDialog> dialog;
        dialog.Attach(static_cast<IORVOUIProgressDialog*>(p));
        return dialog;
    }
    static TNUXProgressDialog* Shown(IORVOUIProgressDialog* ADialog)
    {
        // Gives null while no dialog is up, as after Finished, so callers check it before use.
        return dynamic_cast<TORVOUIProgressDialog*>(ADialog)->Dialog();
    }
    TDialogScript Script;
};

} // namespace

TEST_F(ORVOCoreServicesGUIDialogsTest, MessageBoxAnswersThePressedButton)
{
    auto box = GUIServiceQuery<IORVOUIMessageDialog>(Service.Get());
    UnicodeString caption, message;
    Script.Steps = {[&] {
        // The texts are copied within the step because the form is no longer the active one once
        // Execute has returned.
        caption = Screen->ActiveForm()->Caption();
        for (Integer i = 0; i < Screen->ActiveForm()->ControlCount(); ++i)
            if (auto* label = dynamic_cast<TNUXLabel*>(Screen->ActiveForm()->Controls(i)))
                message += label->Caption();
        DialogButton(u"&No")->Click();
    }};
    const char16_t text[] = u"Replace?\0hidden";
    // The length of 15 counts 8 characters of "Replace?", the NUL and 6 of "hidden", so the string
    // really carries text past the NUL and the cut must come from the message box.
    TComPtr<IORVOString> withNul(static_cast<IORVOString*>(New<TORVOStringAdapter>(text, 15)));
    EXPECT_EQ(box->Execute(0, ORVOString(u"Plug-in").Get(), withNul.Get(), MB_YESNO), IDNO);
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(caption, u"Plug-in");
    EXPECT_EQ(message, u"Replace?") << "the text ends at its first NUL";

    EXPECT_EQ(box->Execute(0, nullptr, nullptr, 0), E_INVALIDARG);
    HRESULT worker = S_OK;
    OnWorker([&] { worker = box->Execute(0, nullptr, ORVOString(u"x").Get(), 0); });
    EXPECT_EQ(worker, E_ACCESSDENIED);
    EXPECT_EQ(Application->ModalLevel(), 0) << "nothing shown";
}

TEST_F(ORVOCoreServicesGUIDialogsTest, InputDialogValidatesThroughTheHandlerAndKeepsValuesOnCancel)
{
    auto input = GUIServiceQuery<IORVOUIInputDialog>(Service.Get());
    auto handler = MakeCom<TGUIDialogHandler>();
    TComPtr<IORVOObjectList> texts(static_cast<IORVOObjectList*>(New<TORVOObjectListAdapter>()));
    for (const char16_t* t : {u"Name", u"Count", u"Extra"})
        texts->Add(ORVOString(t).Get());
    Variant values[2] = {Variant(u"cover"), Variant(u"2")};

    // The arguments are checked before the thread.
    EXPECT_EQ(input->Execute2(0, nullptr, nullptr, texts.Get(), values, 2), E_INVALIDARG);
    HRESULT worker = S_OK;
    OnWorker([&] { worker = input->Execute2(0, nullptr, nullptr, texts.Get(), values, 2); });
    EXPECT_EQ(worker, E_INVALIDARG);
    EXPECT_EQ(input->Execute2(0, nullptr, nullptr, texts.Get(), nullptr, 3), E_INVALIDARG);
    EXPECT_EQ(input->Execute2(0, nullptr, nullptr, nullptr, values, 0), E_INVALIDARG);
    // Without "Extra" there are two prompts for two values. The arguments now pass, and the same
    // worker call gets as far as the thread check. With three prompts it was E_INVALIDARG on
    // either thread.
    texts->Delete(2);
    OnWorker([&] { worker = input->Execute2(0, nullptr, nullptr, texts.Get(), values, 2); });
    EXPECT_EQ(worker, E_ACCESSDENIED);

    bool okWhileRejected = true, okWhenValid = false;
    Script.Steps = {[&] {
                        auto* form = TDialogScript::Modal<TNUXInputQueryDialog>();
                        // Setting the text runs the handler at once: "bad" at index 1 disables OK,
                        // and "3" enables it again, so that Enter can accept the dialog.
                        form->Editor(1)->SetText(u"bad");
                        okWhileRejected = form->ButtonOK()->Enabled();
                        form->Editor(1)->SetText(u"3");
                        okWhenValid = form->ButtonOK()->Enabled();
                        Headless().TypeKey(VK_RETURN);
                    }};
    EXPECT_EQ(input->Execute2(0, ORVOString(u"Values").Get(), handler.Get(), texts.Get(), values, 2), S_OK);
    EXPECT_FALSE(okWhileRejected);
    EXPECT_TRUE(okWhenValid);
    EXPECT_FALSE(Script.RanOut);
    // On S_OK the edited texts are written back to the array: the untouched first value remains
    // "cover" and the second goes from "2" to "3".
    EXPECT_EQ(values[0].AsString(), u"cover");
    EXPECT_EQ(values[1].AsString(), u"3");
    EXPECT_NE(std::find(handler->Validated.begin(), handler->Validated.end(), 1), handler->Validated.end());

    // Cancelled: E_FAIL and the value as it was; a nil prompt is empty.
    Variant one(u"kept");
    // The question mark is cleared only inside the step, so an empty prompt at the end also proves
    // that the step ran.
    UnicodeString prompt = u"?";
    Script.Steps.push_back([&] {
        auto* form = TDialogScript::Modal<TNUXInputQueryDialog>();
        prompt.clear();
        for (Integer i = 0; i < form->ControlCount(); ++i)
            if (auto* label = dynamic_cast<TNUXLabel*>(form->Controls(i)))
                prompt += label->Caption();
        form->Editor(0)->SetText(u"changed");
        Headless().TypeKey(VK_ESCAPE);
    });
    EXPECT_EQ(input->Execute(0, nullptr, nullptr, nullptr, &one), E_FAIL);
    EXPECT_EQ(one.AsString(), u"kept");
    EXPECT_EQ(prompt, u"");
}

TEST_F(ORVOCoreServicesGUIDialogsTest, ProgressDialogRunsItsStatesFromAWorker)
{
    auto handler = MakeCom<TGUIDialogHandler>();
    TComPtr<IORVOUIProgressDialog> progress = NewProgress(handler.Get());
    // Progress and Finished are valid only between Started and Finished, so both are refused on a
    // new dialog.
    EXPECT_EQ(progress->Progress(1, 2, nullptr), E_UNEXPECTED);
    EXPECT_EQ(progress->Finished(), E_UNEXPECTED);
    EXPECT_EQ(progress->SetValueAsObject(1, ORVOString(u"Export").Get()), S_OK);
    EXPECT_EQ(progress->SetValueAsObject(2, ORVOString(u"Please wait").Get()), S_OK);
    // The value is kept as a flag: 5 goes in and 1 is read back.
    EXPECT_EQ(progress->SetValueAsInt32(3, 5), S_OK);
    Integer taskbar = 0;
    EXPECT_EQ(progress->GetValueAsInt32(3, &taskbar), S_OK);
    EXPECT_EQ(taskbar, 1);
    EXPECT_EQ(progress->SetValueAsInt32(4, 1), E_NOTIMPL);

    // The worker drives it while the main thread runs its messages.
    std::atomic<bool> done = false;
    HRESULT started = E_FAIL, again = S_OK, moved = E_FAIL;
    Integer percent = -1;
    UnicodeString label;
    std::thread worker([&] {
        started = progress->Started();
        again = progress->Started();
        moved = progress->Progress(3, 4, ORVOString(u"cover.png").Get());
        done = true;
    });
    // Joining straight away would stop the messages while the worker is still making its calls.
    // The flag is set last, and the join that follows makes the worker's plain results safe to
    // read here.
    while (!done)
        Pump();
    worker.join();
    EXPECT_EQ(started, S_OK);
    EXPECT_EQ(again, E_UNEXPECTED);
    EXPECT_EQ(moved, S_OK);
    TNUXProgressDialog* dialog = Shown(progress.Get());
    ASSERT_NE(dialog, nullptr);
    // Position 3 of 4 gives 3 * 100 / 4 = 75 percent.
    percent = dialog->ProgressBar()->Progress();
    label = dialog->TextLabel()->Caption();
    EXPECT_EQ(percent, 75);
    EXPECT_EQ(label, u"cover.png");
    EXPECT_EQ(dialog->Caption(), u"Export");
    EXPECT_TRUE(dialog->ShowOnTaskBar());
    EXPECT_TRUE(dialog->CancelButton()->Enabled());
    // Cancel only notifies the handler. The dialog stays up until the plug-in calls Finished or
    // lets go of it.
    dialog->CancelButton()->Click();
    EXPECT_EQ(handler->Cancels, 1);
    EXPECT_TRUE(dialog->Visible()) << "the plug-in ends it";

    // The last reference, released on a worker, closes the shown dialog.
    done = false;
    // The pointer is moved into the lambda so that the main thread keeps no reference and the one
    // dropped on the worker is the last. From here on the raw dialog pointer must not be used.
    std::thread releaser([&, p = std::move(progress)]() mutable {
        p = nullptr;
        done = true;
    });
    while (!done)
        Pump();
    releaser.join();
    // One more round lets messages posted near the end of the release run before the modal level
    // is read.
    Pump();
    EXPECT_EQ(Application->ModalLevel(), 0);
}

TEST_F(ORVOCoreServicesGUIDialogsTest, ProgressDialogWithoutHandlerCannotBeCancelled)
{
    TComPtr<IORVOUIProgressDialog> progress = NewProgress(nullptr);
    ASSERT_EQ(progress->Started(), S_OK);
    ASSERT_NE(Shown(progress.Get()), nullptr);
    EXPECT_FALSE(Shown(progress.Get())->CancelButton()->Enabled());
    // Finished takes the dialog away and returns the object to its initial state, so a second
    // Finished is refused while Started works again.
    EXPECT_EQ(progress->Finished(), S_OK);
    EXPECT_EQ(Shown(progress.Get()), nullptr);
    EXPECT_EQ(progress->Finished(), E_UNEXPECTED);
    EXPECT_EQ(progress->Started(), S_OK) << "again after Finished";
}

TEST_F(ORVOCoreServicesGUIDialogsTest, SaveDialogGivesTheChosenNameAndRowFromZero)
{
    StartUnits({&NUXUtilsShellUnit});
    TXdgSandbox sandbox;
    const std::string work = sandbox.Root + "/home/work";
    std::filesystem::create_directories(work);
    auto files = GUIServiceQuery<IORVOUIFileDialogs>(Service.Get());
    const auto filter = ORVOString(u"Alpha|*.a|Beta|*.b|Gamma|*.c");

    // The name goes in as the proposal and comes out as the choice, so it is held as a raw pointer
    // whose reference the test releases itself at the end.
    IORVOString* name = ORVOString(Utf8ToString(work + "/draft")).Detach();
    Integer row = -1;
    Script.Steps = {[] {
        auto* form = TDialogScript::Modal<TNUXFileDialogForm>();
        // Inside a lambda a failed ASSERT leaves only this step, and the test itself goes on.
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->NameEdit()->Text(), u"draft") << "the proposed name";
        form->FilterBox()->SetItemIndexWithNotify(2, false);
        form->NameEdit()->SetText(u"out");
        Headless().TypeKey(VK_RETURN);
    }};
    ASSERT_EQ(files->ExecuteSaveDialog(0, ORVOString(u"Save").Get(), filter.Get(), &name, &row), S_OK);
    EXPECT_FALSE(Script.RanOut);
    // "out" was typed without an extension or folder. The folder comes from the proposed path and
    // ".c" from the chosen filter row; counted from zero, the rows are Alpha 0, Beta 1 and Gamma
    // 2.
    EXPECT_EQ(IORVOStringToString(name), Utf8ToString(work + "/out.c"));
    EXPECT_EQ(row, 2);

    // Cancelled: E_FAIL, and the caller's name and row stay.
    IORVOString* before = name;
    Script.Steps.push_back([] { Headless().TypeKey(VK_ESCAPE); });
    EXPECT_EQ(files->ExecuteSaveDialog(0, nullptr, filter.Get(), &name, &row), E_FAIL);
    EXPECT_EQ(name, before);
    EXPECT_EQ(row, 2);
    name->_Release();

    // An open dialog after a multi-file one takes one file again.
    IORVOString* opened = reinterpret_cast<IORVOString*>(1);
    IORVOObjectList* many = nullptr;
    Script.Steps.push_back([] { Headless().TypeKey(VK_ESCAPE); });
    Script.Steps.push_back([] {
        auto* form = TDialogScript::Modal<TNUXFileDialogForm>();
        ASSERT_NE(form, nullptr);
        // Row 2 chosen in the save dialog does not carry over; the open dialog starts on the first
        // row.
        EXPECT_EQ(form->FilterBox()->ItemIndex(), 0) << "no row preselected";
        Headless().TypeKey(VK_ESCAPE);
    });
    EXPECT_EQ(files->ExecuteOpenDialog2(0, nullptr, filter.Get(), &many), E_FAIL);
    EXPECT_EQ(files->ExecuteOpenDialog(0, nullptr, filter.Get(), &opened), E_FAIL);
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(many, nullptr);
    EXPECT_FALSE(Script.RanOut);

    HRESULT worker = S_OK, browse = S_OK;
    OnWorker([&] {
        worker = files->ExecuteOpenDialog(0, nullptr, nullptr, &opened);
        // The query for the interface works on a worker too; it is Execute that refuses the
        // thread.
        browse = GUIServiceQuery<IORVOUIBrowseFolderDialog>(Service.Get())->Execute(0, 0, nullptr, &many);
    });
    EXPECT_EQ(worker, E_ACCESSDENIED);
    EXPECT_EQ(browse, E_ACCESSDENIED);
}
