// The language change reaches the forms: the main form first, then the
// screen's forms in their order, and no other window.
#include "NUX/Graphics/NUX.MUI.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestData.h"

namespace {

// Collects the forms in the order the message reached them. It sits at namespace scope because
// Dispatch has no link back to the test, so SetUp must empty it.
std::vector<TForm*> Heard;

class TLangForm : public TForm {
public:
    explicit TLangForm(TComponent* AOwner) : TForm(AOwner, 0) {}

protected:
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == WM_NUX_LANGCHANGED)
            Heard.push_back(this);
        TForm::Dispatch(Message);
    }
};

class MUIFormsTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartUnits({&NUXMUIUnit});
        LangFilesFolder = Utf8ToString(TestDataFolder()) + u"/langs/";
        Heard.clear();
    }
    void TearDown() override
    {
        // The current localization outlives a single test, so its language goes before the base
        // fixture shuts down.
        CurrentLocalization()->Clear();
        TFormsTest::TearDown();
    }
};

TEST_F(MUIFormsTest, TheMainFormHearsFirstThenTheScreensForms)
{
    auto* before = New<TLangForm>(Application);
    TLangForm* main = nullptr;
    Application->CreateForm(main);
    auto* after = New<TLangForm>(Application);
    ASSERT_EQ(Application->MainForm(), main);
    for (TLangForm* form : {before, main, after})
        form->HandleNeeded();
    auto* hidden = New<TLangForm>(Application); // no window: nothing to send to
    // A plain window that is not a form; its record must stay free of the message.
    TProbe other(WS_OVERLAPPED, RECT{0, 0, 50, 50});

    CurrentLocalization()->LoadFromFile(u"English.lng");
    // The main form is expected twice, once up front and again in the loop, which skips just the
    // hidden form. With before and after that makes four entries.
    std::vector<TForm*> expected{main};
    for (Integer i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i) != hidden)
            expected.push_back(Screen->Forms(i));
    EXPECT_EQ(Heard, expected);
    EXPECT_EQ(expected.size(), 4u);
    EXPECT_TRUE(std::none_of(other.Record.begin(), other.Record.end(),
                             [](const auto& m) { return m.Msg == WM_NUX_LANGCHANGED; }));
    for (TLangForm* form : {before, main, after, hidden})
        Free(form);
}

} // namespace
