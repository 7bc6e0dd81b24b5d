#pragma once
// The tests play a plug-in: a GUI service, one form of it, and controls made
// on that form through the service only, with the handler a test chooses.
#include <gtest/gtest.h>

#include "Core/ORVO.Core.Services.GUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "tests/NUX/UI/UITestSupport.h"

// The ASCII that a GUID's nonzero bytes spell, in text order.
inline std::string GUISpelledName(const TGUID& G)
{
    Byte bytes[16] = {Byte(G.D1 >> 24), Byte(G.D1 >> 16), Byte(G.D1 >> 8), Byte(G.D1),
                      Byte(G.D2 >> 8),  Byte(G.D2),       Byte(G.D3 >> 8), Byte(G.D3)};
    std::copy(std::begin(G.D4), std::end(G.D4), bytes + 8);
    std::string text;
    for (Byte b : bytes)
        if (b)
            text += char(b);
    return text;
}

// Whether every letter of the short form comes in order in the name.
inline bool GUIAbbreviates(const std::string& AShort, const std::string& AName)
{
    size_t at = 0;
    for (char c : AShort) {
        at = AName.find(c, at);
        if (at == std::string::npos)
            return false;
        ++at;
    }
    return true;
}

// An interface reference taken over from an out parameter.
template <class I>
TComPtr<I> GUITakeRef(void* APointer)
{
    TComPtr<I> result;
    result.Attach(static_cast<I*>(APointer));
    return result;
}

class TGUIServiceTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIButtonsUnit});
        Service = TComPtr<IORVOServiceUI>(static_cast<IORVOServiceUI*>(New<TORVOCoreServiceUI>()));
        IORVOUIForm* form = nullptr;
        ASSERT_EQ(Service->CreateForm(0, 0, nullptr, nullptr, &form), S_OK);
        Form.Attach(form);
    }
    void TearDown() override
    {
        if (Form)
            Form->Release(0);
        Form = nullptr;
        Service = nullptr;
        EventsHandler = nullptr;
        TNUXUITest::TearDown();
    }
    // A control of the kind I on AParent (the form for nil) with the test's
    // events handler.
    template <class I>
    TComPtr<I> Create(IORVOUIWinControl* AParent = nullptr)
    {
        void* p = nullptr;
        EXPECT_EQ(Service->CreateControl(Form.Get(), AParent ? AParent : Form.Get(), nullptr, EventsHandler.Get(),
                                         I::IID, &p),
                  S_OK)
            << StringToUtf8(I::InterfaceName());
        return GUITakeRef<I>(p);
    }
    static TObject* ObjectOf(IUnknown* AAdapter)
    {
        TComPtr<IObject> object;
        EXPECT_TRUE(Supports(AAdapter, object));
        return object ? object->GetObject() : nullptr;
    }
    static TControl* ControlOf(IUnknown* AControl) { return static_cast<TControl*>(ObjectOf(AControl)); }
    template <class T>
    static T* NativeOf(IUnknown* AControl)
    {
        return dynamic_cast<T*>(ObjectOf(AControl));
    }
    static Integer Int(IORVOPropertyList* AList, Integer AID, HRESULT AExpected = S_OK)
    {
        Integer value = 12345;
        EXPECT_EQ(AList->GetValueAsInt32(AID, &value), AExpected) << AID;
        return value;
    }
    static UnicodeString Text(IORVOPropertyList* AList, Integer AID, HRESULT AExpected = S_OK)
    {
        void* p = nullptr;
        EXPECT_EQ(AList->GetValueAsObject(AID, IORVOString::IID, &p), AExpected) << AID;
        return IORVOStringToString(GUITakeRef<IORVOString>(p).Get());
    }
    static IUnknown* SenderOf(IORVOUIControl* AControl) { return static_cast<IUnknown*>(AControl); }
    // Paints the control into a bitmap of its own.
    static void Paint(IORVOUIControl* AControl, Integer AWidth = 200, Integer AHeight = 100)
    {
        HBITMAP bmp = CreateCompatibleBitmap(0, AWidth, AHeight);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, bmp);
        EXPECT_EQ(AControl->PaintTo(dc, 0, 0), S_OK);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }

    TComPtr<IORVOServiceUI> Service;
    TComPtr<IUnknown> EventsHandler;
    TComPtr<IORVOUIForm> Form;
};
