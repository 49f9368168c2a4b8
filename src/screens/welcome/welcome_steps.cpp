/*
 * Builds the views of the welcome's steps and the controls they share. `WelcomeStepView::create()`
 * picks the view for the step the flow is on. Controls pass what the user does to WelcomeFlow
 * through callbacks, and each step's `refresh()` copies the flow's state back into them, with the
 * base class listening to the flow's `changed` signal. The shared builders register their texts
 * with `onLanguage()`, so the words can follow the language while a view stays in place.
 */
#include "screens/welcome/welcome_steps.h"

#include "models/identity/fingerprint_words.h"
#include "screens/welcome/cloud_backup_step_view.h"
#include "screens/welcome/download_step.h"
#include "screens/welcome/language_chip.h"
#include "screens/welcome/recovery_step.h"
#include "services/welcome/welcome_flow.h"
#include "services/welcome/welcome_import.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/branding/logo.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/flow_layout.h"
#include "views/kit/layout/surface.h"
#include "views/projects/project_type_picker.h"

namespace orvel {
namespace {

constexpr int pictureSize = 80;
constexpr int compactPictureSize = 52;
constexpr int targetHeight = 56;
/// The setup choices are the largest targets of the flow.
constexpr int setupChoiceHeight = 64;
/// Leaves the ring that stands in for an outlined choice's icon 18 across.
constexpr int setupChoiceIconSize = 20;
constexpr TextStyle buttonStyle = type::titleMedium.semiBold();

// Offers a chip for each supported language. A tap goes to the flow, and `refresh()` then marks
// the chip whose code equals the flow's language, so the flow decides what is selected.
class LanguageStep final : public WelcomeStepView {
public:
    LanguageStep(const Ui& ui, WelcomeFlow& welcome)
        : WelcomeStepView(ui, welcome),
          _continue(continueButton([&welcome] { launch(welcome.confirmLanguage()); })) {
        FlowLayout* chips = flow({.spacing = 12, .runSpacing = 12, .justify = Align::Center}, {});
        for (const FingerprintLanguage& language : orderedSupportedLanguages()) {
            // The code is captured by value, as the callback outlives the loop variable.
            auto* chip = new LanguageChip(language.nativeName, [&welcome, code = language.code] {
                welcome.chooseLanguage(code);
            });
            chip->setSelected(language.code == welcome.uiLanguage());
            _chips.insert(language.code, chip);
            chips->addWidget(chip);
        }
        QWidget* choices = boxed(chips);
        // A group of choices, which Tab comes into at the language in use and leaves, and the
        // arrows move through.
        letArrowsMoveAcross(*choices);
        // Looked up through a callback because the language in use can change while the step is
        // shown. `value()` gives null for a code that has no chip.
        enterChoicesAtChosen(*choices,
                             [this, &welcome] { return _chips.value(welcome.uiLanguage()); });
        _column = column(
            {aligned(Align::Center, named(_picture, &AppLocalizations::welcomeChooseLanguage)),
             choices, _continue});
        setLayout(_column);
        setFocusProxy(_continue);
    }

    /// The smallest window has just room for every language and the button.
    void setCompact(bool compact) override {
        _picture->setCompact(compact);
        // The column is built without a spacing and gets it only here, so whoever hosts the step
        // has to call this, as the screen does before it shows one.
        _column->setOptions({.spacing = compact ? 12 : 28});
    }

private:
    void refresh() override {
        // While the language is saved, or a recovery handed over runs, there is nothing to go on
        // to yet, nor another language to choose.
        const bool busy = welcome().isBusy();
        // Goes through all chips, not just the new choice, so that the one chosen before loses its
        // mark.
        for (const auto& [code, chip] : _chips.asKeyValueRange()) {
            chip->setSelected(code == welcome().uiLanguage());
            chip->setAvailable(!busy);
        }
        _continue->setBusy(busy);
        _continue->setAvailable(!busy);
    }

    StepIcon* _picture = new StepIcon(Icon::Language, pictureSize);
    FlexLayout* _column = nullptr;
    QHash<QString, LanguageChip*> _chips;
    Button* _continue;
};

// Offers a new setup, a recovery or an import of recordings. The first two only move the flow to
// another step, while the import is a task launched from here, during whose picking the three
// choices are closed.
class SetupStep final : public WelcomeStepView {
public:
    SetupStep(const Ui& ui, WelcomeFlow& welcome)
        : WelcomeStepView(ui, welcome),
          _newSetup(new Button({.icon = Icon::PersonAdd,
                                .height = setupChoiceHeight,
                                .iconSize = 24,
                                .style = buttonStyle,
                                .fullWidth = true,
                                .onTap = [&welcome] { welcome.goToNameStep(); }})),
          _restore(new Button({.icon = Icon::Restore,
                               .kind = ButtonKind::Outlined,
                               .height = setupChoiceHeight,
                               .iconSize = setupChoiceIconSize,
                               .style = buttonStyle,
                               .fullWidth = true,
                               .onTap = [&welcome] { welcome.goToRecoveryStep(); }})),
          _import(new Button({.icon = Icon::Download,
                              .kind = ButtonKind::Outlined,
                              .height = setupChoiceHeight,
                              .iconSize = setupChoiceIconSize,
                              .style = buttonStyle,
                              .fullWidth = true,
                              .onTap = [&welcome] { launch(welcome.importRecordings()); }})) {
        _import->setObjectName(u"welcome-import-recordings"_s);
        QWidget* picture = named(orvelLogo(pictureSize), &AppLocalizations::welcomeSetupTitle);
        setLayout(column(
            {aligned(Align::Center, picture), gap(40), _newSetup, gap(24),
             row({.spacing = 12}, {expanded(divider()), _alreadyHaveData, expanded(divider())}),
             gap(16), _restore, gap(12), _import, gap(12), backButton()}));
        setFocusProxy(_newSetup);
    }

private:
    void refresh() override {
        const AppLocalizations& l10n = this->l10n();
        const bool picking = welcome().toolImport().isPicking();
        // The texts of these choices are set here rather than through `onLanguage()`, so a new
        // language reaches them with the next refresh.
        _newSetup->setText(l10n.welcomeStartNewButton());
        _newSetup->setEnabled(!picking);
        _alreadyHaveData->setText(l10n.welcomeAlreadyHaveDataLabel());
        _restore->setText(l10n.welcomeRestoreBackupButton());
        _restore->setAvailable(!picking);
        _import->setText(l10n.welcomeImportRecordingsButton());
        _import->setBusy(picking);
        _import->setAvailable(!picking);
    }

    Button* _newSetup;
    Label* _alreadyHaveData =
        new Label({.style = type::labelLarge.muted(), .align = TextAlign::Center});
    Button* _restore;
    Button* _import;
};

// Asks for the user's name and, in a line above the field, tells of recordings taken in by the
// import. Each edit goes to the flow, which also supplies the field's first text, so a name typed
// earlier is there again when the user comes back.
class NameStep final : public WelcomeStepView {
public:
    NameStep(const Ui& ui, WelcomeFlow& welcome)
        : WelcomeStepView(ui, welcome),
          _continue(continueButton([&welcome] { welcome.continueFromName(); })) {
        QWidget* picture = named(iconView(Icon::AccountCircle, pictureSize, colors::primary),
                                 &AppLocalizations::welcomeNameHint);
        // The field needs the button that Enter leads to, which is why `_continue` is made in the
        // initialiser list and the field only here.
        _field = entryField(
            &AppLocalizations::welcomeNameHint, welcome.name(), _continue,
            [&welcome](const QString& name) { welcome.setName(name); }, longestDisplayName);
        _importLine->setObjectName(u"welcome-import-count"_s);
        setLayout(column({aligned(Align::Center, picture), gap(16), _importLine, gap(8), _field,
                          gap(16), aligned(Align::Center, hearAgainButton()), gap(24), _continue,
                          gap(12), backButton()}));
        setFocusProxy(_field);
    }

private:
    void refresh() override {
        const AppLocalizations& l10n = this->l10n();
        const WelcomeImport& toolImport = welcome().toolImport();
        const bool busy = welcome().isBusy();
        // There are three cases: with nothing waiting the line is hidden; with progress, say 3
        // done of 10, it shows both numbers; and while the import waits without progress it shows
        // how many takes were recognised.
        if (!toolImport.isWaiting()) {
            _importLine->hide();
        } else if (const auto& progress = toolImport.progress()) {
            _importLine->setText(l10n.welcomeImportProgress(progress->done, progress->total));
            _importLine->show();
        } else {
            _importLine->setText(l10n.welcomeImportRecognized(toolImport.takeCount()));
            _importLine->show();
        }
        // Read-only rather than disabled: Qt takes the focus away from a widget that is disabled,
        // and here the user may still be in the field.
        _field->setReadOnly(busy);
        _continue->setAvailable(welcome().hasName() && !busy);
        _continue->setBusy(busy);
        // `continueButton()` already sets the idle label for each language; this also swaps in the
        // busy wording and has to put the idle one back afterwards.
        _continue->setText(busy ? l10n.welcomeSettingUp() : l10n.continueButton());
    }

    Button* _continue;
    TextField* _field = nullptr;
    Label* _importLine = new Label(
        {.style = type::titleMedium.colored(colors::primary), .align = TextAlign::Center});
};

// Asks for the type and the name of the first project. Both are kept in the flow, and submitting
// is a launched task during which the entry is read-only and the button busy.
class ProjectStep final : public WelcomeStepView {
public:
    ProjectStep(const Ui& ui, WelcomeFlow& welcome)
        : WelcomeStepView(ui, welcome),
          _types(new ProjectTypePicker(
              ui, Align::Center, [&welcome](ProjectType type) { welcome.setProjectType(type); })),
          _continue(continueButton([&welcome] { launch(welcome.submitProject()); })),
          _field(entryField(&AppLocalizations::projectName, welcome.projectName(), _continue,
                            [&welcome](const QString& name) { welcome.setProjectName(name); })) {
        // Its line is kept while it is empty, so that nothing jumps under the user's hand.
        _hint->setMinimumHeight(_hint->textStyle().lineHeight());
        setLayout(column({aligned(Align::Center, _picture), gap(12), _types, gap(16), _field,
                          gap(12), aligned(Align::Center, hearAgainButton()), gap(12), _continue,
                          gap(8), _hint, backButton()}));
        // The type comes first, as the spoken prompt asks for it first.
        setFocusProxy(_types);
    }

    void setCompact(bool compact) override { _picture->setCompact(compact); }

private:
    void refresh() override {
        const bool busy = welcome().isBusy();
        // One text serves as hint and as test: the button opens only when it is empty, so the
        // words shown and the state of the button cannot disagree. With a name but no type yet,
        // the arguments are true and false.
        const QString missing = projectEntryHint(l10n(), welcome().hasProjectName(),
                                                 welcome().projectType().has_value());
        _types->setSelected(welcome().projectType());
        _field->setReadOnly(busy);
        _hint->setText(missing);
        _continue->setAvailable(missing.isEmpty() && !busy);
        _continue->setBusy(busy);
        _continue->setText(busy ? l10n().welcomeSettingUp() : l10n().continueButton());
    }

    StepIcon* _picture = new StepIcon(Icon::Folder, 64);
    ProjectTypePicker* _types;
    // Has to stay declared before `_field`, whose initialiser uses it. Members are initialised in
    // the order of declaration, so swapping the two would hand an uninitialised pointer to
    // `entryField()`.
    Button* _continue;
    TextField* _field;
    Label* _hint = new Label({.style = type::bodySmall.muted(), .align = TextAlign::Center});
};

} // namespace

// Makes a new view at each call, for the step the flow is on at that moment. The view has no
// parent yet; the caller has to place it in a layout.
WelcomeStepView* WelcomeStepView::create(const Ui& ui, WelcomeFlow& flow) {
    switch (flow.step()) {
    case WelcomeStep::language:
        return new LanguageStep(ui, flow);
    case WelcomeStep::setup:
        return new SetupStep(ui, flow);
    case WelcomeStep::recovery:
        return createRecoveryStep(ui, flow);
    case WelcomeStep::name:
        return new NameStep(ui, flow);
    case WelcomeStep::project:
        return new ProjectStep(ui, flow);
    case WelcomeStep::cloudBackup:
        return createCloudBackupStep(ui, flow);
    case WelcomeStep::download:
        return createDownloadStep(ui, flow);
    }
    // The switch has no default, so a compiler that checks enum switches can point out a step
    // added without a case. Reaching this line is undefined behaviour.
    Q_UNREACHABLE();
}

// `refresh()` must not be called from here: while the base constructor runs, the derived step and
// its controls do not exist yet.
WelcomeStepView::WelcomeStepView(const Ui& ui, WelcomeFlow& flow) : _ui(ui), _flow(flow) {
    _refresher.on(&flow, &WelcomeFlow::changed);
}

StepIcon::StepIcon(Icon icon, int size)
    : IconView({.icon = icon, .size = size, .color = colors::primary}), _size(size) {}

// `_size` keeps the size given at construction, so the change can be undone: a picture of 80 goes
// to 52 and back to 80, one of 64 to 52 and back to 64.
void StepIcon::setCompact(bool compact) {
    setSize(compact ? compactPictureSize : _size);
}

// Gives a picture its name for screen readers. `name` is a pointer to a method of
// AppLocalizations, not a finished string, so the same callback can fetch the words from whichever
// language it is handed. Returns the picture, so the call can stand inside a layout.
QWidget* WelcomeStepView::named(QWidget* picture, Text name) const {
    _ui.onLanguage(picture, [picture, name](const AppLocalizations& l10n) {
        picture->setAccessibleName((l10n.*name)());
    });
    return picture;
}

// Makes a centred text field whose Enter key leads to `next`. That button is held as a bare
// pointer, so it has to live as long as the field; the steps here put both in the same layout.
TextField* WelcomeStepView::entryField(Text label, const QString& text, Button* next,
                                       std::function<void(const QString&)> onChanged,
                                       int maxLength) {
    // While the entry is missing, Enter leaves the focus where it is to be typed.
    const auto leave = [next] {
        if (next->isEnabled()) {
            // Enter only moves the focus, as Tab would, and does not press the button; going on
            // takes another key press there.
            next->setFocus(Qt::TabFocusReason);
        }
    };
    auto* field = new TextField({.text = text,
                                 .maxLength = maxLength,
                                 .style = type::titleLarge,
                                 .centered = true,
                                 .radius = 16,
                                 .onChanged = std::move(onChanged),
                                 .onSubmit = leave});
    _ui.onLanguage(
        field, [field, label](const AppLocalizations& l10n) { field->setLabel((l10n.*label)()); });
    return field;
}

// Sets the look, the label and the action. Whether the button is available or busy is left to the
// `refresh()` of the step that uses it.
Button* WelcomeStepView::continueButton(Callback onTap) const {
    auto* button = new Button({.icon = Icon::ArrowForward,
                               .height = targetHeight,
                               .iconSize = 22,
                               .style = buttonStyle,
                               .fullWidth = true,
                               .onTap = std::move(onTap)});
    _ui.onLanguage(
        button, [button](const AppLocalizations& l10n) { button->setText(l10n.continueButton()); });
    return button;
}

// Without a callback the button repeats the flow's spoken prompt; a step with something else to
// play passes its own. The fallback captures this view, so the button belongs in the view's own
// layout.
QWidget* WelcomeStepView::hearAgainButton(Callback replay) const {
    if (!replay) {
        replay = [this] { _flow.speakPrompt(); };
    }
    auto* button = new IconButton({.icon = Icon::Campaign,
                                   .kind = ButtonKind::Tonal,
                                   .iconSize = 28,
                                   .size = targetHeight,
                                   .onTap = std::move(replay)});
    _ui.onLanguage(button, [button](const AppLocalizations& l10n) {
        // The button shows an icon without text, so its words go in the tooltip.
        button->setTooltip(l10n.welcomeHearAgain());
    });
    return button;
}

QWidget* WelcomeStepView::backButton() const {
    auto* button = new Button({.icon = Icon::ArrowBack,
                               .kind = ButtonKind::Text,
                               .height = targetHeight,
                               .fullWidth = true,
                               .onTap = [this] { _flow.goBack(); }});
    _ui.onLanguage(button,
                   [button](const AppLocalizations& l10n) { button->setText(l10n.backButton()); });
    // The button is the context of the connection, so Qt drops it when the button is destroyed,
    // while the flow lives on through later steps. Steps need not handle this button in
    // `refresh()`.
    connect(&_flow, &WelcomeFlow::changed, button,
            [this, button] { button->setEnabled(_flow.canGoBack()); });
    return button;
}

} // namespace orvel
