/*
 * Shows the running skin's custom providers in a modal dialog where they are created, edited,
 * linked, renamed and deleted. What differs between provider classes sits in stateless info
 * objects held by one repository; the dialog finds the info by the provider's exact class and
 * calls it to create, edit or describe. Tree rows carry raw provider pointers as their data, so a
 * provider's row has to go before the provider does. Execute drives the order: construct, fill the
 * create menu, fill the list, show, free.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomProviders.h"

#include <algorithm>
#include <memory>

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingLinkEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingsEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomContextMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.EditName.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ScriptEditor.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/ORVOSE.Validator.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.ContextMenu.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Operators.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Scriptable.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBoxFlags.h"

IMPLEMENT_CLASS(TORVOSECustomProvidersEditorDialog)

namespace {
// The dialog while it is open, otherwise null. Execute sets it and BeforeDestruction clears it,
// which keeps a second call from opening another dialog.
TORVOSECustomProvidersEditorDialog* GCustomProvidersDialog = nullptr;
// Replacement for the built-in script editor form; while it is empty, CustomProvidersEditScript
// opens the form.
TORVOSEScriptEditorProc GScriptEditor;

// Falls back to a zero handle while the application has no main form.
HWND CustomProvidersMainWnd() { return Application->MainForm() ? Application->MainForm()->Handle() : HWND(0); }

// APart indexes both the parts of localized message 19 and the defaults below, so it must stay
// within 0 to 3 and the two orders must match.
UnicodeString CustomProvidersPrompt(Integer APart)
{
    static const char16_t* const defaults[] = {u"Module:", u"Default position:", u"Interval (ms):", u"Delay (ms):"};
    const UnicodeString text = ReadLocalizedMessagePart(19, APart);
    return text.empty() ? UnicodeString(defaults[APart]) : text;
}

// The integers of an input dialog captioned with the provider's kind.
bool CustomProvidersQueryIntegers(TComponent* AProvider, const std::vector<Integer>& APromptParts,
                                  std::vector<Integer>& AValues, TComponent* AOwner)
{
    // APromptParts and AValues run in parallel: AValues needs at least as many entries as there
    // are prompts, as the prompt's index is used for both.
    std::vector<UnicodeString> prompts;
    std::vector<Variant> values;
    for (size_t i = 0; i < APromptParts.size(); ++i) {
        prompts.push_back(CustomProvidersPrompt(APromptParts[i]));
        values.emplace_back(AValues[i]);
    }
    // Cancel returns before AValues is touched, so the caller's numbers stay as they were.
    if (!TNUXInputQueryDialog::Execute(SchemaClassName(AProvider->ClassType()), prompts, values, AOwner))
        return false;
    for (size_t i = 0; i < values.size(); ++i)
        AValues[i] = values[i].AsInteger();
    return true;
}

// An empty ALine adds no line break, so callers can pass optional lines without testing them
// first.
UnicodeString CustomProvidersWithLine(const UnicodeString& AText, const UnicodeString& ALine)
{
    return ALine.empty() ? AText : AText + u"\r\n" + ALine;
}

// Gives an empty text for a provider without bindings, which CustomProvidersWithLine then leaves
// out of the hint.
UnicodeString CustomProvidersBindingsLine(TComponent* AProvider)
{
    TPYXCustomBindings* bindings = ORVOSEProviderBindings(AProvider);
    return bindings ? bindings->ToString() : UnicodeString();
}

// The provider's script through the script editor (or the one set in its
// place); without a script there is nothing to edit.
bool CustomProvidersEditScript(TComponent* AProvider, const std::function<void(HWND)>& ASettings = {})
{
    // The script is found through the published property's type information, so one function
    // serves provider classes that share no scriptable ancestor here.
    const TPropInfo* prop = GetPropInfo(AProvider, u"Script");
    auto* script = prop ? dynamic_cast<TPYXScript*>(GetObjectProp(AProvider, prop)) : nullptr;
    if (!script)
        return false;
    // The built-in form gets the script object itself, whereas a replacement editor gets a copy of
    // the source text.
    if (!GScriptEditor)
        return TORVOSEScriptEditorForm::Edit(CustomProvidersMainWnd(), script, AProvider->Name(), ASettings);
    // The replacement works on this copy; the script receives the text when the editor reports
    // success, so a cancelled edit leaves it unchanged.
    UnicodeString source = script->SourceCode();
    if (!GScriptEditor(CustomProvidersMainWnd(), source, AProvider->Name(), ASettings))
        return false;
    script->SetSourceCode(source);
    return true;
}

// Differs from the other infos in building its provider itself instead of asking the manager for
// one by class.
class TCustomContextMenuInfo : public TORVOSECustomProviderInfo {
public:
    // Menus are no binding clients: the engine's list takes them as they are.
    TComponent* CreateProvider(const UnicodeString& AName) const override
    {
        TPYXManager* manager = ORVOSESkinManager();
        if (!manager)
            throw EInvalidOperation(u"No skin is running");
        // Created without an owner, so until the menu is handed to the manager's list this method
        // alone has to free it.
        auto* menu = New<TPYXCustomContextMenu>(nullptr);
        try {
            menu->SetName(manager->GetUniqueName(AName));
        } catch (...) {
            // Setting the name can raise, and the menu is not in the list yet; without this it
            // would leak.
            Free(menu);
            throw;
        }
        manager->CustomProviders()->Add(menu);
        return menu;
    }
    bool Edit(TComponent* AProvider) const override
    {
        TORVOSECustomContextMenuEditorDialog::Execute(CustomProvidersMainWnd(),
                                                      static_cast<TPYXCustomContextMenu*>(AProvider));
        return true;
    }
    TClass GetProviderClass() const override { return TPYXCustomContextMenu::StaticClass(); }
};

// Edits the counter's two integers in one input dialog and adds the module and the bindings to the
// common hint.
class TLogicalOperatorCounterInfo : public TORVOSECustomProviderInfo {
public:
    UnicodeString HintBody(TComponent* AProvider) const override
    {
        auto* counter = static_cast<TPYXLogicalOperatorCounter*>(AProvider);
        return CustomProvidersWithLine(CustomProvidersWithLine(TORVOSECustomProviderInfo::HintBody(AProvider),
                                 u"Module: " + IntToStr(counter->Module())),
                        CustomProvidersBindingsLine(AProvider));
    }
    bool Edit(TComponent* AProvider) const override
    {
        auto* counter = static_cast<TPYXLogicalOperatorCounter*>(AProvider);
        // The order must match the prompt parts {0, 1} below: entry 0 is the module, entry 1 the
        // default position.
        std::vector<Integer> values{counter->Module(), counter->PositionDefault()};
        if (!CustomProvidersQueryIntegers(AProvider, {0, 1}, values, Application->MainForm()))
            return false;
        counter->SetModule(values[0]);
        counter->SetPositionDefault(values[1]);
        return true;
    }
    TClass GetProviderClass() const override { return TPYXLogicalOperatorCounter::StaticClass(); }
};

// Timer and delayer: one interval with their own prompt and hint label.
class TLogicalOperatorIntervalInfo : public TORVOSECustomProviderInfo {
public:
    // AClass must descend from TPYXLogicalOperatorCustomTimer, because HintBody and Edit cast to
    // it unchecked. APromptPart is an index for CustomProvidersPrompt, and ALabel goes straight
    // before the number in the hint, so it brings its own trailing space.
    TLogicalOperatorIntervalInfo(TClass AClass, Integer APromptPart, const char16_t* ALabel)
        : FClass(AClass), FPromptPart(APromptPart), FLabel(ALabel)
    {
    }
    UnicodeString HintBody(TComponent* AProvider) const override
    {
        auto* timer = static_cast<TPYXLogicalOperatorCustomTimer*>(AProvider);
        return CustomProvidersWithLine(CustomProvidersWithLine(TORVOSECustomProviderInfo::HintBody(AProvider),
                                 FLabel + IntToStr(Integer(timer->Interval()))),
                        CustomProvidersBindingsLine(AProvider));
    }
    bool Edit(TComponent* AProvider) const override
    {
        auto* timer = static_cast<TPYXLogicalOperatorCustomTimer*>(AProvider);
        std::vector<Integer> values{Integer(timer->Interval())};
        if (!CustomProvidersQueryIntegers(AProvider, {FPromptPart}, values, Application->MainForm()))
            return false;
        // Negative input becomes 0 before the cast to unsigned: -5 is stored as 0, where a bare
        // cast would give 4294967291.
        timer->SetInterval(Cardinal(std::max(values[0], 0)));
        return true;
    }
    TClass GetProviderClass() const override { return FClass; }

private:
    TClass FClass;
    Integer FPromptPart;
    UnicodeString FLabel;
};

// Keeps the commutator's hint with its expression but cannot be edited. CanEdit disables the Edit
// action and also stops ParametersExecute when it is reached by a double click.
class TLogicalOperatorMultiplexerInfo : public TORVOSELogicalOperatorCommutatorInfo {
public:
    bool CanEdit() const override { return false; }
    bool Edit(TComponent*) const override { return false; }
    TClass GetProviderClass() const override { return TPYXLogicalOperatorMultiplexer::StaticClass(); }
};

// For providers whose one editable part is their script; Edit returns false when the provider has
// none or the editor is cancelled.
class TScriptableHandlerInfo : public TORVOSECustomProviderInfo {
public:
    explicit TScriptableHandlerInfo(TClass AClass) : FClass(AClass) {}
    bool Edit(TComponent* AProvider) const override { return CustomProvidersEditScript(AProvider); }
    TClass GetProviderClass() const override { return FClass; }

private:
    TClass FClass;
};

// Edited like any scriptable handler, but a new one starts with a link already in its bindings.
class TScriptableVisualizationHandlerInfo : public TScriptableHandlerInfo {
public:
    TScriptableVisualizationHandlerInfo() : TScriptableHandlerInfo(TPYXScriptableVisualizationHandler::StaticClass())
    {
    }
    TComponent* CreateProvider(const UnicodeString& AName) const override
    {
        TComponent* provider = TScriptableHandlerInfo::CreateProvider(AName);
        // The link is added after the inherited creation, since the bindings belong to the
        // finished provider; a provider without a bindings property is returned as created.
        if (TPYXCustomBindings* bindings = ORVOSEProviderBindings(provider))
            bindings->LinkAdd(u"prvVisual", u"DisplayValue", u"Action");
        return provider;
    }
};

// Module and default position are edited on copies from the script editor's
// settings command and kept only when the script editor closes with OK.
class TScriptableOperatorCounterInfo : public TLogicalOperatorCounterInfo {
public:
    bool Edit(TComponent* AProvider) const override
    {
        auto* counter = static_cast<TPYXLogicalOperatorCounter*>(AProvider);
        // Held outside the settings callback so that the numbers survive between openings of the
        // input dialog: each opening starts from those last accepted.
        std::vector<Integer> values{counter->Module(), counter->PositionDefault()};
        // Captures locals by reference, so the script editor may call it while Edit is running but
        // must not keep it afterwards.
        auto settings = [&](HWND AOwnerWnd) {
            // The input dialog writes into a fresh copy, and values takes it over after OK. With 4
            // and 0 stored, entering 6 and 2 and then cancelling the script editor leaves the
            // counter at 4 and 0.
            std::vector<Integer> copies = values;
            if (CustomProvidersQueryIntegers(AProvider, {0, 1}, copies, FindControl(AOwnerWnd)))
                values = copies;
        };
        // Returning here drops the pending numbers along with the script edit, so both parts are
        // accepted or refused together.
        if (!CustomProvidersEditScript(AProvider, settings))
            return false;
        counter->SetModule(values[0]);
        counter->SetPositionDefault(values[1]);
        return true;
    }
    TClass GetProviderClass() const override { return TPYXScriptableOperatorCounter::StaticClass(); }
};

// Reuses the commutator's Edit and hint; the overrides swap in the string presenter and another
// set of variables.
class TStringOperatorConcatenatorInfo : public TORVOSELogicalOperatorCommutatorInfo {
public:
    explicit TStringOperatorConcatenatorInfo(TClass AClass) : FClass(AClass) {}
    TClass GetProviderClass() const override { return FClass; }
    TORVOSEBindingLinkPresenter* CreatePresenter() const override
    {
        return New<TORVOSEBindingLinkStringPresenter>();
    }
    // Replaces the base's set rather than extending it. The loops give ten names: %Value1 to
    // %Value5, then %TextValue1 to %TextValue5.
    void PopulateVariables(TORVOSEExpVariables& AVariables) const override
    {
        for (const char16_t* prefix : {u"%Value", u"%TextValue"})
            for (Integer i = 1; i <= 5; ++i)
                AVariables.Add(TORVOSEExpVariable::CreateCustom(prefix + IntToStr(i)));
    }

private:
    TClass FClass;
};

// Builds the one repository and registers an info for each supported provider class. A new class
// needs a static info here and an entry in the list below, otherwise it is missing from the create
// menu and its rows cannot be edited.
TORVOSECustomProvidersRepository* CreateCustomProvidersRepository()
{
    // The repository keeps pointers to these infos, so they are static. They are complete before
    // the static repository that holds them, and statics are destroyed in reverse order, so the
    // infos also outlive it.
    static TCustomContextMenuInfo contextMenu;
    static TORVOSELogicalOperatorCommutatorInfo commutator;
    static TLogicalOperatorCounterInfo counter;
    // The number is the prompt part: 3 picks "Delay (ms):" for the delayer, 2 picks "Interval
    // (ms):" for the timer.
    static TLogicalOperatorIntervalInfo delayer(TPYXLogicalOperatorDelayer::StaticClass(), 3, u"Delay: ");
    static TLogicalOperatorMultiplexerInfo multiplexer;
    static TLogicalOperatorIntervalInfo timer(TPYXLogicalOperatorTimer::StaticClass(), 2, u"Interval: ");
    static TScriptableHandlerInfo eventHandler(TPYXScriptableEventHandler::StaticClass());
    static TScriptableOperatorCounterInfo scriptableCounter;
    static TScriptableVisualizationHandlerInfo visualizationHandler;
    static TStringOperatorConcatenatorInfo concatenator(TPYXStringOperatorConcatenator::StaticClass());
    static TStringOperatorConcatenatorInfo notificator(TPYXStringOperatorConcatenatorNotificator::StaticClass());
    auto* repository = new TORVOSECustomProvidersRepository();
    for (const TORVOSECustomProviderInfo* info :
         std::initializer_list<const TORVOSECustomProviderInfo*>{
             &contextMenu, &commutator, &counter, &delayer, &multiplexer, &timer, &eventHandler, &scriptableCounter,
             &visualizationHandler, &concatenator, &notificator})
        repository->Register(info);
    return repository;
}

// Turns the menu item's tag back into the info that BuildCreateMenu numbered. A tag outside the
// list gives null, on which CreateProvider does nothing.
const TORVOSECustomProviderInfo* InfoOfMenuItem(TObject* AItem)
{
    const auto& items = ORVOSECustomProvidersRepository().Items();
    const Integer index = Integer(static_cast<TComponent*>(AItem)->Tag());
    return index >= 0 && index < Integer(items.size()) ? items[size_t(index)] : nullptr;
}
} // namespace

// Passing an empty procedure brings the built-in script editor form back.
void SetORVOSEScriptEditor(TORVOSEScriptEditorProc AProc) { GScriptEditor = std::move(AProc); }

// Accepts null. The result is null as well when the class publishes no "Bindings" property or the
// property holds no TPYXCustomBindings, so callers need one test for all these cases.
TPYXCustomBindings* ORVOSEProviderBindings(TComponent* AProvider)
{
    const TPropInfo* prop = AProvider ? GetPropInfo(AProvider, u"Bindings") : nullptr;
    return prop ? dynamic_cast<TPYXCustomBindings*>(GetObjectProp(AProvider, prop)) : nullptr;
}

// --- Info classes ---------------------------------------------------------------------------------

UnicodeString TORVOSECustomProviderInfo::HintBody(TComponent* AProvider) const
{
    // An unnamed provider gets no name line, so its text starts at the class.
    const UnicodeString name = AProvider->Name();
    return (name.empty() ? name : name + u"\r\n") + u"Class: " + SchemaClassName(AProvider->ClassType());
}

// The default way to create: the manager builds the provider from the info's class. The requested
// name is made unique here, so the provider may end up with another name than the caller asked
// for.
TComponent* TORVOSECustomProviderInfo::CreateProvider(const UnicodeString& AName) const
{
    TPYXManager* manager = ORVOSESkinManager();
    if (!manager)
        throw EInvalidOperation(u"No skin is running");
    return manager->AddCustomProvider(manager->GetUniqueName(AName), GetProviderClass());
}

// AInfo may be null, for a provider whose class is not registered; the common hint with name and
// class is used then.
UnicodeString TORVOSECustomProviderInfo::GetHint(const TORVOSECustomProviderInfo* AInfo, TComponent* AProvider)
{
    // The base class is abstract, so a minimal concrete one is needed to reach its HintBody. The
    // two overrides only satisfy the compiler, as HintBody calls neither.
    struct TBaseInfo : TORVOSECustomProviderInfo {
        bool Edit(TComponent*) const override { return false; }
        TClass GetProviderClass() const override { return nullptr; }
    };
    static const TBaseInfo base;
    return Trim((AInfo ? AInfo : &base)->HintBody(AProvider));
}

// Lines appear in the order name, class, expression, bindings, with the empty ones left out.
// AProvider must be a custom commutator, since the cast is unchecked.
UnicodeString TORVOSELogicalOperatorCommutatorInfo::HintBody(TComponent* AProvider) const
{
    const UnicodeString& expression = static_cast<TPYXOperatorProviderCustomCommutator*>(AProvider)->Expression();
    UnicodeString hint = TORVOSECustomProviderInfo::HintBody(AProvider);
    // Tested here because the label would make the line non-empty, and CustomProvidersWithLine
    // could no longer drop it.
    if (!expression.empty())
        hint = CustomProvidersWithLine(hint, u"Expression: " + expression);
    return CustomProvidersWithLine(hint, CustomProvidersBindingsLine(AProvider));
}

// The shared editing sequence for expressions. Descendants change it through CreatePresenter and
// PopulateVariables, not by repeating it.
bool TORVOSELogicalOperatorCommutatorInfo::Edit(TComponent* AProvider) const
{
    auto* commutator = static_cast<TPYXOperatorProviderCustomCommutator*>(AProvider);
    // The presenter belongs to this call; the editor form just borrows it. It comes from New,
    // hence the deleter that calls Free instead of delete.
    std::unique_ptr<TORVOSEBindingLinkPresenter, void (*)(TObject*)> presenter(CreatePresenter(),
                                                                             [](TObject* P) { Free(P); });
    PopulateVariables(presenter->Variables());
    // A copy, so that the provider keeps its expression when the form is cancelled.
    UnicodeString expression = commutator->Expression();
    if (!TORVOSEBindingLinkEditorForm::Execute(CustomProvidersMainWnd(), presenter.get(), nullptr, expression))
        return false;
    commutator->SetExpression(expression);
    return true;
}

TClass TORVOSELogicalOperatorCommutatorInfo::GetProviderClass() const
{
    return TPYXLogicalOperatorCommutator::StaticClass();
}

TORVOSEBindingLinkPresenter* TORVOSELogicalOperatorCommutatorInfo::CreatePresenter() const
{
    return New<TORVOSEBindingLinkMathPresenter>();
}

void TORVOSELogicalOperatorCommutatorInfo::PopulateVariables(TORVOSEExpVariables& AVariables) const
{
    // Offers Value1 to Value5, without the percent sign that the string operators use.
    for (Integer i = 1; i <= 5; ++i)
        AVariables.Add(TORVOSEExpVariable::CreateCustom(u"Value" + IntToStr(i)));
}

// Compares classes exactly and ignores ancestry, so a descendant needs an entry of its own and is
// never handled by its ancestor's info. Null for a null provider or an unregistered class.
const TORVOSECustomProviderInfo* TORVOSECustomProvidersRepository::GetProviderInfoClass(TObject* AProvider) const
{
    for (const TORVOSECustomProviderInfo* info : FItems)
        if (AProvider && info->GetProviderClass() == AProvider->ClassType())
            return info;
    return nullptr;
}

// Built on the first call and kept until the program ends.
TORVOSECustomProvidersRepository& ORVOSECustomProvidersRepository()
{
    static std::unique_ptr<TORVOSECustomProvidersRepository> repository(CreateCustomProvidersRepository());
    return *repository;
}

// --- Dialog ---------------------------------------------------------------------------------------

TORVOSECustomProvidersEditorDialog::TORVOSECustomProvidersEditorDialog(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0)
{
    ORVOSESetUpDialog(this, SConfigSection, u"Custom Providers", 640, 480, true);
    Constraints()->SetMinWidth(640);
    Constraints()->SetMinHeight(480);
    SetKeyPreview(true);
    // Needs the size set above, as the controls are placed from the client area; a stored position
    // is loaded afterwards, and the anchors then let the controls follow the new size.
    CreateControls();
    if (TNUXIniFile* config = ORVOSEDialogSettings())
        LoadPosition(config);
    // The grouping choice is kept in a variable outside the dialog, read here and written back in
    // BeforeDestruction, so it carries over to the next opening.
    CB1->SetChecked(CustomProvidersEditorGroupValues);
    ApplyGrouping();
}

void TORVOSECustomProvidersEditorDialog::CreateControls()
{
    // With a client area of 640 by 480, the button column starts at 640 - 100 - 8 = 532, and the
    // list runs from 8 to 524, leaving a gap of 8 between them.
    const Integer W = ClientWidth(), H = ClientHeight(), pad = 8, bw = 100, bh = 25;
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);

    alActions = New<TActionList>(this);
    auto action = [this](const char16_t* AName, const char16_t* ACaption, TShortCut AShortCut,
                         void (TORVOSECustomProvidersEditorDialog::*AExecute)(TObject*)) {
        return ORVOSECreateDialogAction(alActions, AName, ACaption, AShortCut, TNotifyEvent(this, AExecute));
    };
    acParameters = action(u"acParameters", u"Edit...", ShortCut(VK_F4, {}),
                          &TORVOSECustomProvidersEditorDialog::ParametersExecute);
    // VK_F1 + 4 is F5; in the same way VK_F1 + 1 below is F2.
    acLinks = action(u"acLinks", u"Links...", ShortCut(VK_F1 + 4, {}), &TORVOSECustomProvidersEditorDialog::LinksExecute);
    acRename = action(u"acRename", u"Rename...", ShortCut(VK_F1 + 1, {}),
                      &TORVOSECustomProvidersEditorDialog::RenameExecute);
    acDelete = action(u"acDelete", u"Delete", ShortCut(VK_DELETE, {}), &TORVOSECustomProvidersEditorDialog::DeleteExecute);

    pmAdd = New<TNUXPopupMenu>(this);
    Integer y = pad;
    // Stacks the buttons down the right edge: y moves on by 25 + 8 = 33 per call, giving 8, 41, 74
    // and so on. The order of the calls is thus the order on screen.
    auto button = [&](const char16_t* ACaption, TAction* AAction) {
        auto* result = New<TNUXButton>(this);
        ORVOSEPlaceControl(result, client, W - bw - pad, y, bw, bh);
        result->SetAnchors({akRight, akTop});
        result->SetCaption(ACaption);
        if (AAction)
            result->SetAction(AAction);
        y += bh + pad;
        return result;
    };
    // Has no action, since it opens the drop-down menu that BuildCreateMenu fills.
    btnCreate = button(u"Create", nullptr);
    btnCreate->SetDropDownMenu(pmAdd);
    btnEdit = button(u"Edit...", acParameters);
    btnLinks = button(u"Links...", acLinks);
    btnRename = button(u"Rename...", acRename);
    btnDelete = button(u"Delete", acDelete);
    btnClose = New<TNUXButton>(this);
    ORVOSEPlaceControl(btnClose, client, W - bw - pad, H - bh - pad, bw, bh);
    btnClose->SetAnchors({akRight, akBottom});
    btnClose->SetCaption(u"Close");
    // A modal result makes the button end ShowModal without a click handler.
    btnClose->SetModalResult(mrCancel);

    CB1 = New<TNUXCheckBox>(this);
    ORVOSEPlaceControl(CB1, client, pad, H - bh - pad, 300, bh);
    CB1->SetAnchors({akLeft, akBottom});
    CB1->SetCaption(u"Group by kind");
    CB1->SetOnClick(TNotifyEvent(this, &TORVOSECustomProvidersEditorDialog::GroupClick));

    lvTable = New<TNUXTreeList>(this);
    ORVOSEPlaceControl(lvTable, client, pad, pad, W - bw - 3 * pad, H - bh - 3 * pad);
    lvTable->SetAnchors({akLeft, akTop, akRight, akBottom});
    lvTable->Columns()->Add(u"Name");
    lvTable->OptionsView()->Columns()->SetVisible(false);
    lvTable->OptionsView()->Columns()->SetAutoWidth(true);
    lvTable->OptionsView()->Nodes()->SetGridLines({tlglHorzontal});
    lvTable->OptionsBehavior()->SetHotTrack(true);
    lvTable->OptionsBehavior()->SetGroupsAllowCollapse(true);
    // Column 0 holds the provider's name, the same column RenameExecute writes to.
    lvTable->OptionsBehavior()->SetIncSearchColumnIndex(0);
    // Deleting works on the whole selection, while edit, links and rename act on the focused row.
    lvTable->OptionsSelection()->SetMultiSelect(true);
    lvTable->SetShowHint(true);
    lvTable->SetOnGetNodeGroup(TNUXTreeListGetNodeGroupEvent(this, &TORVOSECustomProvidersEditorDialog::NodeGroup));
    lvTable->SetOnFocusedNodeChanged(TNotifyEvent(this, &TORVOSECustomProvidersEditorDialog::FocusChanged));
    // Shares the Edit action's handler. A double click does not pass through the action's enabled
    // state, so the handler checks CanEdit itself.
    lvTable->SetOnDblClick(TNotifyEvent(this, &TORVOSECustomProvidersEditorDialog::ParametersExecute));
    lvTable->SetOnMouseMove(TMouseMoveEvent(this, &TORVOSECustomProvidersEditorDialog::ListMouseMove));
}

void TORVOSECustomProvidersEditorDialog::BeforeDestruction()
{
    // The settings are taken while the controls and the window still exist, hence before the
    // inherited call.
    CustomProvidersEditorGroupValues = CB1->Checked();
    if (TNUXIniFile* config = ORVOSEDialogSettings())
        SavePosition(config);
    // Keeps Instance from returning a dialog that is being destroyed.
    if (GCustomProvidersDialog == this)
        GCustomProvidersDialog = nullptr;
    TNUXLocalizableForm::BeforeDestruction();
}

TORVOSECustomProvidersEditorDialog* TORVOSECustomProvidersEditorDialog::Instance() { return GCustomProvidersDialog; }

// Blocks until the dialog closes, unless one is open already; that one is just brought to the
// front.
void TORVOSECustomProvidersEditorDialog::Execute(HWND AOwnerWnd)
{
    if (GCustomProvidersDialog) {
        GCustomProvidersDialog->BringToFront();
        return;
    }
    // A window handle that belongs to no control gives null, and the application becomes the
    // owner.
    TComponent* owner = FindControl(AOwnerWnd);
    GCustomProvidersDialog = New<TORVOSECustomProvidersEditorDialog>(owner ? owner : static_cast<TComponent*>(Application));
    // Frees the dialog on return and also when filling or showing raises; its destruction resets
    // the global.
    std::unique_ptr<TORVOSECustomProvidersEditorDialog, void (*)(TObject*)> dialog(GCustomProvidersDialog,
                                                                                 [](TObject* D) { Free(D); });
    dialog->BuildCreateMenu();
    dialog->FillList();
    dialog->ShowModal();
}

TPYXManager* TORVOSECustomProvidersEditorDialog::Manager() const { return ORVOSESkinManager(); }

void TORVOSECustomProvidersEditorDialog::BuildCreateMenu()
{
    pmAdd->Items()->Clear();
    const auto& items = ORVOSECustomProvidersRepository().Items();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* item = New<TNUXMenuItem>(pmAdd);
        item->SetCaption(SchemaClassName(items[i]->GetProviderClass()));
        // The tag is the index in the repository's list, which InfoOfMenuItem reads back, so both
        // must use the same list in the same order.
        item->SetTag(NativeInt(i));
        item->SetOnClick(TNotifyEvent(this, &TORVOSECustomProvidersEditorDialog::CreateClick));
        pmAdd->Items()->Add(item);
    }
}

// Rebuilds the rows from the manager's providers and keeps the focus on the same provider where it
// still has a row. Without a running skin the list ends up empty.
void TORVOSECustomProvidersEditorDialog::FillList()
{
    // Remembered as a provider, because Clear destroys the nodes; FindRow looks up its new row
    // afterwards.
    TComponent* focused = FocusedProvider();
    lvTable->SubClass()->BeginUpdate();
    lvTable->Clear();
    if (TPYXManager* manager = Manager()) {
        TPYXCustomProviders* providers = manager->CustomProviders();
        for (Integer i = 0; i < providers->Count(); ++i) {
            TComponent* provider = providers->Items(i);
            // The row stores the bare pointer and does not own the provider.
            lvTable->RootNode()->AddChild({provider->Name()})->SetData(provider);
        }
    }
    lvTable->SetFocusedNode(FindRow(focused));
    lvTable->Sort(TNUXTreeListNodeCompareEvent(this, &TORVOSECustomProvidersEditorDialog::CompareNodes));
    lvTable->SubClass()->EndUpdate();
    // The focus may have moved or vanished with the old rows, so the actions are brought into line
    // with it.
    UpdateActions();
    UpdateStateImages();
}

void TORVOSECustomProvidersEditorDialog::CompareNodes(TObject*, TNUXTreeListNode* A, TNUXTreeListNode* B,
                                                      Integer& AResult)
{
    // With grouping on, the class name decides first and the name second, so rows of a class stay
    // together; with it off, the name alone decides. CompareText ignores case: "alpha" sorts
    // before "Beta".
    auto* left = static_cast<TComponent*>(A->Data());
    auto* right = static_cast<TComponent*>(B->Data());
    AResult = CB1->Checked() ? CompareText(SchemaClassName(left->ClassType()), SchemaClassName(right->ClassType())) : 0;
    if (AResult == 0)
        AResult = CompareText(left->Name(), right->Name());
}

// Returns null without a change when there is no info, no running skin, or the name prompt is
// cancelled.
TComponent* TORVOSECustomProvidersEditorDialog::CreateProvider(const TORVOSECustomProviderInfo* AInfo)
{
    TPYXManager* manager = Manager();
    if (!AInfo || !manager)
        return nullptr;
    // This is a free name to start from; the user may type one that is taken, so the info's
    // CreateProvider makes it unique again.
    UnicodeString name = manager->GetUniqueName(u"New" + SchemaClassName(AInfo->GetProviderClass()));
    if (!TORVOSEEditNameForm::Execute(this, name))
        return nullptr;
    TComponent* provider = AInfo->CreateProvider(name);
    FillList();
    // FillList has put the focus back on the previous row, so it is moved to the new provider
    // here.
    lvTable->SetFocusedNode(FindRow(provider));
    UpdateStateImages();
    return provider;
}

void TORVOSECustomProvidersEditorDialog::CreateClick(TObject* Sender) { CreateProvider(InfoOfMenuItem(Sender)); }

TComponent* TORVOSECustomProvidersEditorDialog::FocusedProvider() const
{
    TNUXTreeListNode* node = lvTable->FocusedNode();
    return node ? static_cast<TComponent*>(node->Data()) : nullptr;
}

// Searches the root's direct children, where FillList puts the rows. A null provider stops the
// loop before its first step and gives null, which FillList uses to clear the focus.
TNUXTreeListNode* TORVOSECustomProvidersEditorDialog::FindRow(TComponent* AProvider) const
{
    for (Integer i = 0; AProvider && i < lvTable->RootNode()->ChildrenCount(); ++i)
        if (lvTable->RootNode()->Children(i)->Data() == AProvider)
            return lvTable->RootNode()->Children(i);
    return nullptr;
}

void TORVOSECustomProvidersEditorDialog::UpdateActions()
{
    TComponent* provider = FocusedProvider();
    const TORVOSECustomProviderInfo* info = ORVOSECustomProvidersRepository().GetProviderInfoClass(provider);
    acRename->SetEnabled(provider != nullptr);
    acDelete->SetEnabled(provider != nullptr);
    // Asks for the published property alone, without reading the bindings object behind it.
    acLinks->SetEnabled(provider && GetPropInfo(provider, u"Bindings"));
    // An unregistered class has no info, so its row can be renamed and deleted but not edited.
    acParameters->SetEnabled(info && info->CanEdit());
}

void TORVOSECustomProvidersEditorDialog::UpdateStateImages()
{
    for (Integer i = 0; i < lvTable->RootNode()->ChildrenCount(); ++i) {
        TNUXTreeListNode* node = lvTable->RootNode()->Children(i);
        TPYXCustomBindings* bindings = ORVOSEProviderBindings(static_cast<TComponent*>(node->Data()));
        // Image 0 marks bindings that the validator rejects; -1 means no image and also covers
        // providers without bindings.
        node->SetImageIndex(bindings && !TORVOSEValidator::IsValid(bindings) ? 0 : -1);
    }
}

// A null node, as when the mouse is over no row, gives an empty hint.
UnicodeString TORVOSECustomProvidersEditorDialog::HintFor(TNUXTreeListNode* ANode) const
{
    auto* provider = ANode ? static_cast<TComponent*>(ANode->Data()) : nullptr;
    if (!provider)
        return {};
    return TORVOSECustomProviderInfo::GetHint(ORVOSECustomProvidersRepository().GetProviderInfoClass(provider),
                                              provider);
}

void TORVOSECustomProvidersEditorDialog::ApplyGrouping() { lvTable->OptionsBehavior()->SetGroups(CB1->Checked()); }

void TORVOSECustomProvidersEditorDialog::GroupClick(TObject*)
{
    ApplyGrouping();
    // CompareNodes depends on the check box, so the rows have to be sorted again after switching.
    FillList();
}

void TORVOSECustomProvidersEditorDialog::NodeGroup(TObject*, TNUXTreeListNode* ANode, UnicodeString& AGroupName)
{
    // The same text CompareNodes sorts by first, so groups and sort order agree.
    AGroupName = SchemaClassName(static_cast<TComponent*>(ANode->Data())->ClassType());
}

void TORVOSECustomProvidersEditorDialog::ListMouseMove(TObject*, TShiftState, Integer, Integer)
{
    TNUXTreeListNode* node = lvTable->HitTest()->Node();
    // Mouse moves come in quick succession; the hint is rebuilt when the pointer reaches another
    // row and left alone within one.
    if (node == FHintNode)
        return;
    FHintNode = node;
    // Takes down the hint of the previous row before the new text is set.
    Application->CancelHint();
    lvTable->SetHint(HintFor(node));
}

void TORVOSECustomProvidersEditorDialog::ParametersExecute(TObject*)
{
    TComponent* provider = FocusedProvider();
    const TORVOSECustomProviderInfo* info = ORVOSECustomProvidersRepository().GetProviderInfoClass(provider);
    if (!info || !info->CanEdit())
        return;
    // Edit's result is not needed: the provider has been changed or left alone by then, and the
    // images are refreshed either way.
    info->Edit(provider);
    UpdateStateImages();
}

void TORVOSECustomProvidersEditorDialog::LinksExecute(TObject*)
{
    if (TPYXCustomBindings* bindings = ORVOSEProviderBindings(FocusedProvider()))
        TORVOSEBindingsEditorForm::Execute(bindings);
    UpdateStateImages();
}

void TORVOSECustomProvidersEditorDialog::RenameExecute(TObject*)
{
    TComponent* provider = FocusedProvider();
    if (!provider)
        return;
    UnicodeString name = provider->Name();
    if (!TORVOSEEditNameForm::Execute(this, name))
        return;
    provider->SetName(name);
    // Updates the text of the focused row in place, without refilling the list.
    lvTable->FocusedNode()->SetValue(0, name);
}

void TORVOSECustomProvidersEditorDialog::DeleteExecute(TObject*)
{
    const UnicodeString message = ReadLocalizedMessage(14);
    // MB_DEFBUTTON2 makes Cancel the default, so pressing Enter by reflex deletes nothing.
    if (NUXMessageBox(Handle(), message.empty() ? UnicodeString(u"Delete the selected items?") : message, Caption(),
                      MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return;
    if (lvTable->SelectedCount() == 0)
        return;
    // Collected first, because DeleteSelected removes the nodes the pointers are read from.
    std::vector<TComponent*> providers;
    for (Integer i = 0; i < lvTable->SelectedCount(); ++i)
        providers.push_back(static_cast<TComponent*>(lvTable->Selected(i)->Data()));
    // The rows go before the providers are freed, so that no row points to a destroyed object
    // while the list reacts to the change.
    lvTable->DeleteSelected();
    // Frees in the reverse of the selection order.
    for (auto it = providers.rbegin(); it != providers.rend(); ++it)
        Free(*it);
    UpdateActions();
    UpdateStateImages();
}
