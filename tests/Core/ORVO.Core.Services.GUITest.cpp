#include "Core/ORVO.Core.Services.GUI.h"

#include <gtest/gtest.h>

#include <thread>

#include "Core/ORVO.Core.Services.GUI.Controls.h"
#include "Core/ORVO.Core.Services.GUI.Dialogs.h"
#include "tests/Core/ORVO.CoreTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

template <class I>
TComPtr<I> GUIServiceQuery(IUnknown* AObject, HRESULT AExpected = S_OK)
{
    void* p = nullptr;
    EXPECT_EQ(AObject->QueryInterface(I::IID, &p), AExpected) << StringToUtf8(I::InterfaceName());
    TComPtr<I> result;
    result.Attach(static_cast<I*>(p));
    return result;
}

// The references held on an object.
Integer GUIRefCount(IUnknown* AObject)
{
    AObject->_AddRef();
    return AObject->_Release();
}

// Runs AProc on a thread of its own and waits for it.
template <class F>
void OnWorker(F&& AProc)
{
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
        Service = nullptr;
        TNUXUITest::TearDown();
    }
    TComPtr<IORVOUIForm> NewForm(IORVOString* AName = nullptr, HRESULT AExpected = S_OK)
    {
        IORVOUIForm* form = nullptr;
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
    GUIServiceQuery<IORVOServiceUI>(box.Get(), E_NOINTERFACE);
    auto files = GUIServiceQuery<IORVOUIFileDialogs>(Service.Get());
    auto folders = GUIServiceQuery<IORVOUIBrowseFolderDialog>(Service.Get());
    EXPECT_EQ(dynamic_cast<TObject*>(files.Get()), dynamic_cast<TObject*>(folders.Get())) << "one extension";
    GUIServiceQuery<IORVOUIInputDialog>(Service.Get());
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

    HRESULT control = S_OK, object = S_OK, progress = E_FAIL, formResult = S_OK;
    IORVOUIForm* formOut = reinterpret_cast<IORVOUIForm*>(1);
    void* dialog = nullptr;
    OnWorker([&] {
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
    form->Release(0);
    EXPECT_EQ(menu->GetCount(), -1) << "the menu went with the form";
}

namespace {

class ORVOCoreServicesGUICoreRegistrationTest : public TORVOCoreTest {
protected:
    void SetUp() override
    {
        TORVOCoreTest::SetUp();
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
    EXPECT_EQ(box.Get(), GUIServiceQuery<IORVOUIMessageDialog>(service.Get()).Get());
    const Integer serviceCount = GUIRefCount(service.Get()), boxCount = GUIRefCount(box.Get());
    auto extension = MakeCom<TORVOObjectListAdapter>();
    for (int i = 0; i < 50; ++i) {
        // Answered by an extension of the GUI service, which is not extendable.
        EXPECT_EQ(core->RegisterExtension(IORVOUIMessageDialog::IID, extension.Get()), E_NOINTERFACE);
        EXPECT_EQ(core->UnregisterExtension(IORVOUIMessageDialog::IID, extension.Get()), E_NOINTERFACE);
    }
    EXPECT_EQ(GUIRefCount(service.Get()), serviceCount);
    EXPECT_EQ(GUIRefCount(box.Get()), boxCount);
    EXPECT_EQ(GUIRefCount(extension.Get()), 1);
}
