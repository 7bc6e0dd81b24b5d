// The load error (with a path wider than the dialog) and the language
// dialog held to the dialog checks: Escape cancels, Return presses OK from
// the control that has the focus, the report wraps inside the dialog (the
// end-to-end fixture says how to run it).
#include "tests/version3/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"

#include "tests/support/DialogChecks.h"
#include "version3/Controls/NUX.Dialogs.MUI.h"
#include "version3/Controls/NUX.Editors.Memo.h"

namespace v3 {
namespace {

using ORVOSEDialogKeysX11Test = ORVOSEEndToEndX11Test;

void DescribeButton(TControl* AControl, TDialogPart& APart)
{
    if (auto* button = dynamic_cast<TNUXButton*>(AControl)) {
        APart.Kind = button->Default() ? TDialogPartKind::DefaultButton : TDialogPartKind::Button;
        APart.Texts = {button->Caption()};
    } else if (dynamic_cast<TNUXMemo*>(AControl) || dynamic_cast<TNUXCustomEdit*>(AControl)) {
        APart.Kind = TDialogPartKind::Edit;
    }
}

TEST_F(ORVOSEDialogKeysX11Test, TheLoadErrorAndTheLanguageDialogTakeEscapeAndReturn)
{
    auto queue = std::make_shared<TDialogCheckQueue>();
    auto report = std::make_shared<TDialogCheckReport>();
    Step("the checks", [this, queue, report] {
        if (AnyModalShown() || !SkinShown())
            return false;
        TDialogCheckSubject error;
        error.Name = "the load error";
        error.Describe = &DescribeButton;
        error.Open = [this] {
            const UnicodeString path = Utf8ToString((Work / std::string(60, 'd') / "a long name.ovk3proj").string());
            ShowErrorDialog(u"Cannot load the skin \"" + path + u"\".", Main);
        };
        QueueDialogChecks(*queue, error, report);
        TDialogCheckSubject language = error;
        language.Name = "the language dialog";
        language.Open = [this] { SelectLanguage(Main->Handle()); };
        QueueDialogChecks(*queue, language, report);
        queue->Add("the end", [this] {
            if (AnyModalShown())
                return false;
            Main->Close();
            return true;
        });
        queue->OnRanOut = [] { Application->Terminate(); };
        queue->Install();
        return true;
    });
    const fs::path project = Work / "Keys.ovk3proj";
    fs::copy_file(SourceFolder() + "/programs/ORVO3SE/data/DEFAULT.ovk3proj", project);
    RunProgram(project);
    EXPECT_FALSE(queue->RanOut) << "stuck at " << queue->Current();
    EXPECT_EQ(report->Windows, 2);
    EXPECT_TRUE(report->Faults.empty());
}

} // namespace
} // namespace v3
