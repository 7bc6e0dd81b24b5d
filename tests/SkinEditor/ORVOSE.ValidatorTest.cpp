/*
 * Checks the validator's pass over the bindings of a skin: Loading opens it and installs
 * ErrorHandler, and Loaded tests the links, shows the collected lines in one dialog and closes the
 * pass. The fixture puts small providers and bound clients under the runtime's owner, where the
 * validator finds them. As the dialog is modal, a script run from the idle event reads the report
 * and closes it.
 */
#include <gtest/gtest.h>

#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEditor/ORVOSE.Validator.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/SkinEditor/ProjectTestSupport.h"

namespace {

// A named provider with the pin "Title".
class TValidatorTestProvider : public TNUXComponent {
    DECLARE_CLASS(TValidatorTestProvider, TNUXComponent)
public:
    using TNUXComponent::TNUXComponent;
    // The inner provider is made and freed by hand together with this object.
    ~TValidatorTestProvider() override { Free(Provider); }
    void AfterConstruction() override
    {
        TNUXComponent::AfterConstruction();
        Provider = New<TPYXBindingProvider>(this);
        // Registered under the name the tests use as source pin; any other pin name counts as
        // missing.
        Provider->RegisterService(u"Title", nullptr);
    }
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override
    {
        // Hands the provider interface to the inner object, which makes this component count as a
        // provider. Before AfterConstruction has run there is no inner object, and the base class
        // answers.
        if (AIID == IPYXBindingProvider::IID && Provider)
            return Provider->QueryInterface(AIID, AObj);
        return TNUXComponent::QueryInterface(AIID, AObj);
    }
    TPYXBindingProvider* Provider = nullptr;
};

// A bound control with the pin "Text".
class TValidatorTestClient : public TPYXBindingClient {
    DECLARE_CLASS(TValidatorTestClient, TPYXBindingClient)
public:
    using TPYXBindingClient::TPYXBindingClient;

protected:
    void RegisterPins() override { Bindings()->RegisterPin(u"Text", 0); }
};

IMPLEMENT_CLASS(TValidatorTestProvider)
IMPLEMENT_CLASS(TValidatorTestClient)

class ORVOSEValidatorTest : public TProjectTest {
protected:
    void SetUp() override
    {
        TProjectTest::SetUp();
        StartUnits({&NUXUIButtonsUnit});
        // The idle event also fires inside the dialog's modal loop, which is what lets the script
        // act while Loaded is still waiting.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Provider = New<TValidatorTestProvider>(Runtime.Owner());
        Provider->SetName(u"Player");
        // A component that offers no provider interface, for links whose source is not a provider.
        Plain = New<TNUXComponent>(Runtime.Owner());
        Plain->SetName(u"Plain");
    }
    void TearDown() override
    {
        // Script belongs to the fixture, so the application must drop the handler before the
        // fixture goes away.
        Application->SetOnIdle({});
        TProjectTest::TearDown();
    }
    TValidatorTestClient* Client(const UnicodeString& AName)
    {
        auto* client = New<TValidatorTestClient>(Runtime.Owner());
        client->SetName(AName);
        return client;
    }
    // Runs Loaded and answers the report the error dialog showed (the memo
    // ends every line).
    UnicodeString LoadedReport()
    {
        // Stays empty when no dialog appears, which is how a pass without errors is recognised.
        UnicodeString report;
        Script.Steps = {[&] {
            if (auto* dialog = TDialogScript::Modal<TORVOErrorDialog>()) {
                report = dialog->Report();
                // Ends the modal loop; without it Loaded would not return.
                dialog->SetModalResult(mrOk);
            }
        }};
        // Rewinds the script, so the helper can be used more than once in a test.
        Script.Next = 0;
        TORVOSEValidator::Loaded();
        return report;
    }

    TDialogScript Script;
    TValidatorTestProvider* Provider = nullptr;
    TNUXComponent* Plain = nullptr;
};

TEST_F(ORVOSEValidatorTest, LinksNamingNoProviderOrPinAreReportedTogether)
{
    Client(u"Empty")->Bindings()->LinkAdd();
    Client(u"BadSource")->Bindings()->LinkAdd(Provider, u"Missing", u"Text");
    Client(u"NoProvider")->Bindings()->LinkAdd(Plain, u"X", u"Text");
    Client(u"BadTarget")->Bindings()->LinkAdd(Provider, u"Title", u"Nope");
    // Pin names are matched without regard to case, so this client adds no line to the report.
    Client(u"Fine")->Bindings()->LinkAdd(Provider, u"TITLE", u"TEXT");

    TORVOSEValidator::Loading();
    EXPECT_EQ(ErrorHandler != nullptr, true);
    // The lines follow the order in which the clients were created, and Fine is missing from them.
    EXPECT_EQ(LoadedReport(), UnicodeString(u"Bindings: Object \"Empty\" contains an empty link\r\n"
                                            u"Bindings: Source pin \"Missing\" was not found in \"Player\" provider for \"BadSource\" object\r\n"
                                            u"Bindings: Provider \"Plain\" was not found for \"NoProvider\" object\r\n"
                                            u"Bindings: Target pin \"Nope\" was not found in \"BadTarget\" object\r\n"));
    EXPECT_EQ(ErrorHandler, nullptr) << "the pass is closed";
}

TEST_F(ORVOSEValidatorTest, AMissingProviderGivesTheSchemasLineAndTheEmptyLink)
{
    TValidatorTestClient* client = Client(u"Label");
    TPYXBindingLink* link = client->Bindings()->LinkAdd();
    // The link has a target pin but no source, so Loaded later reports it as empty as well.
    link->SetTargetPin(u"Text");
    TORVOSEValidator::Loading();
    // What the schema reports for a reference it could not resolve.
    ErrorHandler->NotifyReferenceNotFound(link, u"Source", u"Gone");
    // Plain is not a link, so the report names it by object and property, in the general wording.
    ErrorHandler->NotifyReferenceNotFound(Plain, u"Font", u"Skin.Font.X");
    // Lines reported during loading come before those Loaded finds itself. "Gone." ends in a dot
    // because the source pin after it is empty.
    EXPECT_EQ(LoadedReport(), UnicodeString(u"Bindings: Source \"Gone\" was not found for link between \"Label.Text\" and \"Gone.\"\r\n"
                                            u"Bindings: Reference \"Skin.Font.X\" was not found for \"Plain.Font\"\r\n"
                                            u"Bindings: Object \"Label\" contains an empty link\r\n"));
}

TEST_F(ORVOSEValidatorTest, PassesDoNotNestAndACleanPassShowsNothing)
{
    TORVOSEValidator::Loaded(); // no pass: nothing
    TORVOSEValidator::Loading();
    try {
        TORVOSEValidator::Loading();
        // Reached if the second Loading does not throw, which would mean that passes can nest.
        ADD_FAILURE();
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), u"TORVOSEValidator");
    }
    EXPECT_NE(ErrorHandler, nullptr) << "the open pass stays";
    Client(u"Fine")->Bindings()->LinkAdd(Provider, u"Title", u"Text");
    EXPECT_EQ(LoadedReport(), u"");
    EXPECT_EQ(ErrorHandler, nullptr);
}

TEST_F(ORVOSEValidatorTest, QuickTestsNeedASourceAndBothPins)
{
    TValidatorTestClient* client = Client(u"C");
    EXPECT_TRUE(TORVOSEValidator::IsValid(client->Bindings())) << "no links";
    TPYXBindingLink* link = client->Bindings()->LinkAdd(Provider, u"Title", u"Text");
    EXPECT_TRUE(TORVOSEValidator::IsValid(link));
    // Clearing one pin is enough to fail the link, although source and target pin are still set.
    link->SetSourcePin(u"");
    EXPECT_FALSE(TORVOSEValidator::IsValid(link));
    // One bad link makes the whole set invalid, while a set without links passed above.
    EXPECT_FALSE(TORVOSEValidator::IsValid(client->Bindings()));
    EXPECT_FALSE(TORVOSEValidator::IsValid(client->Bindings()->LinkAdd()));
}

} // namespace
