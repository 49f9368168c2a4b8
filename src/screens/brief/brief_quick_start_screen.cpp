/*
 * Puts a two-question form on a page, stores its answers as a brief version, and offers the sheet
 * that leads either to that form or to the full interview. `ask` settles what happens over an
 * active draft, pushes the form and awaits its result, which `save` supplies once the store and
 * the disk have both taken the brief. `_saving` locks the form during an attempt, while `_saved`
 * remembers between attempts that the store already holds the brief. The sheet's coroutine awaits
 * a choice and then the chosen page, and goes no further when its caller has gone.
 */
#include "screens/brief/brief_quick_start_screen.h"

#include "l10n/display_text.h"
#include "models/projects/project.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "screens/brief/brief_interview_screen.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/text.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {
namespace {

constexpr int answerMaxLines = 3;

/// One way of making the brief, as the onboarding sheet offers it.
Tappable* onboardOption(Icon icon, const QString& title, const QString& subtitle,
                        const QString& badge, bool recommended, Callback onTap) {
    auto* heading = row({.spacing = 8}, {label(title, type::titleSmall.bold())});
    // An empty badge adds no chip to the heading, as for the full interview, which passes `{}`.
    if (!badge.isEmpty()) {
        heading->add(
            new Surface({.color = colors::primary, .radius = 4},
                        padded({6, 2}, label(badge, type::labelSmall.colored(colors::onPrimary)))));
    }
    return new Tappable(
        {.decoration = {.color = recommended ? colors::primaryContainer : colors::transparent,
                        .radius = 12},
         .onTap = std::move(onTap)},
        row({.padding = 16, .spacing = 16},
            {new IconView({.icon = icon, .color = colors::primary}),
             expanded(
                 column({.spacing = 4}, {heading, label(subtitle, type::bodyMedium.muted())}))}));
}

} // namespace

// Not a coroutine itself: it passes the context's address and the weak pointer to `ask`, whose
// frame keeps both through its waits.
QCoro::Task<std::optional<bool>> BriefQuickStartScreen::open(const BriefContext& app,
                                                             QPointer<QObject> caller) {
    return ask(&app, std::move(caller));
}

// The context outlives every page, which keeps a reference to it, not to a copy in this frame.
QCoro::Task<std::optional<bool>> BriefQuickStartScreen::ask(const BriefContext* app,
                                                            QPointer<QObject> caller) {
    // Without a draft the form opens at once. A yes to the question removes nothing here; it only
    // lets the form open.
    if (app->state.assist().activeBriefDraft()) {
        const AppLocalizations& l10n = app->l10n();
        const bool discard =
            co_await showDestructiveConfirm(app->ui, l10n.briefDiscardDraftTitle(),
                                            l10n.briefDiscardDraftBody(), l10n.discardButton());
        // The caller may be destroyed while the dialog waits, so it is checked again here;
        // otherwise a form would open for a page that is gone.
        if (!discard || !caller) {
            co_return std::nullopt;
        }
    }
    auto& screen = app->ui.pages.push(new BriefQuickStartScreen(*app));
    co_return co_await screen.result<bool>();
}

// The callbacks capture `this` rather than the controls, because `_approach` and `_save` are not
// yet set when `_audience` is made. Enter leads from the first field to the second, and from there
// to `save`.
BriefQuickStartScreen::BriefQuickStartScreen(const BriefContext& app)
    : Page(app.ui),
      _app(app),
      _audience(new TextField({.maxLines = answerMaxLines,
                               .enterSubmits = true,
                               .autofocus = true,
                               .onChanged = [this](const QString&) { refresh(); },
                               .onSubmit = [this] { _approach->setFocus(); }})),
      _approach(new TextField({.maxLines = answerMaxLines,
                               .enterSubmits = true,
                               .onChanged = [this](const QString&) { refresh(); },
                               .onSubmit = [this] { launch(save()); }})),
      _save(new Button(
          {.icon = Icon::Check, .fullWidth = true, .onTap = [this] { launch(save()); }})) {
    // The labels start empty and get their words in the language callback below.
    auto* intro = label({}, type::bodyLarge);
    auto* audienceLabel = label({}, type::titleSmall);
    auto* approachLabel = label({}, type::titleSmall);
    body().add(expanded(
        new ScrollColumn({}, {column({.padding = 16, .spacing = 12, .maxWidth = readingWidth},
                                     {intro, gap(8), audienceLabel, _audience, gap(8),
                                      approachLabel, _approach, gap(16), _save})})));
    appBar().title().keepToOneLine();
    // The labels are locals, so their pointers are copied into the callback, which outlives the
    // constructor. A text added to the form needs its line here as well.
    app.ui.onLanguage(this, [=, this](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.briefQuickStartTitle(), Icon::Explore);
        intro->setText(l10n.briefQuickStartIntro());
        // A reader names each field by the question above it, and gives its example after.
        audienceLabel->setText(l10n.briefQuickStartAudienceLabel());
        _audience->setName(l10n.briefQuickStartAudienceLabel());
        _audience->setHint(l10n.briefQuickStartAudienceHint());
        approachLabel->setText(l10n.briefQuickStartApproachLabel());
        _approach->setName(l10n.briefQuickStartApproachLabel());
        _approach->setHint(l10n.briefQuickStartApproachHint());
        _save->setText(l10n.briefQuickStartSave());
    });
    // Both answers are still empty, so the save button starts out unavailable.
    refresh();
}

// Both answers are needed: an audience with an empty approach gives false.
bool BriefQuickStartScreen::meetsFloor() const {
    return !isBlank(_audience->text()) && !isBlank(_approach->text());
}

// Derives the state of all three controls from the texts and `_saving`, so it must run after a
// change to either. With both answers given, the button is available until `_saving` turns true.
void BriefQuickStartScreen::refresh() {
    _audience->setEnabled(!_saving);
    _approach->setEnabled(!_saving);
    _save->setAvailable(meetsFloor() && !_saving);
}

QCoro::Task<> BriefQuickStartScreen::save() {
    // Enter in the second field comes here without passing the button, so its conditions are
    // checked again. A second call during a save also ends here, before it can touch the flag.
    if (!meetsFloor() || _saving) {
        co_return;
    }
    // Set before the first wait, so that another call sees it, and the fields are locked while the
    // disk is awaited.
    _saving = true;
    refresh();
    // After a refusal by the store `_saved` is still false, so the next attempt builds the brief
    // anew from the fields.
    if (!_saved) {
        // One reading of the clock serves both stamps, so a new brief has equal creation and
        // update times.
        const Timestamp now = _app.clock.now();
        TranslationBrief brief{.targetAudience = trim(_audience->text()),
                               .translationPhilosophy = trim(_approach->text()),
                               .createdAt = now,
                               .updatedAt = now};
        // The estimate is taken from the brief itself, so it has to follow the filling of the
        // fields.
        brief.completenessScore = brief.estimateCompleteness();
        // Without an active project, or one that the user may edit, nothing was kept, and that is
        // no success.
        _saved = _app.state.assist().finalizeBriefVersion(brief);
    }
    // The form goes only once the brief is on the disk; asked again after a refusal, it waits for
    // the disk once more rather than save a second version.
    if (_saved && co_await guarded(this, _app.state.flush())) {
        // `_saving` stays true on this path, so the form remains locked while it closes.
        finish(true);
        co_return;
    }
    // A refusal by the store and a failed flush both arrive here; unlocking the form lets the user
    // try again.
    _saving = false;
    refresh();
    _app.ui.snackBars.showError(_app.l10n().briefQuickStartSaveFailed());
}

namespace {

QCoro::Task<> onboard(const BriefContext* app, QPointer<QObject> caller) {
    const AppLocalizations& l10n = app->l10n();
    // May be null, in which case the title is made with an empty name. The pointer is used only
    // before the first wait.
    const Project* project = app->state.projects().activeProject();
    Sheet& sheet = app->ui.sheets.open({.padding = {16, 0, 16, 8}, .spacing = 8});
    sheet.add(padded(
        {8, 0},
        label(l10n.assistOnboardTitle(project ? projectNameInText(l10n, project->name) : QString()),
              type::titleMedium.bold())));
    sheet.add(padded({8, 0}, label(l10n.assistOnboardBody(), type::bodyMedium.muted())));
    sheet.add(onboardOption(Icon::Bolt, l10n.assistOnboardQuickTitle(),
                            l10n.assistOnboardQuickSubtitle(), l10n.assistOnboardRecommended(),
                            true, [&sheet] { sheet.finish(AssistOnboardChoice::quickStart); }));
    sheet.add(divider());
    sheet.add(onboardOption(Icon::Chat, l10n.assistOnboardFullTitle(),
                            l10n.assistOnboardFullSubtitle(), {}, false,
                            [&sheet] { sheet.finish(AssistOnboardChoice::fullBrief); }));
    sheet.add(new Button({.text = l10n.assistOnboardLater(),
                          .kind = ButtonKind::Text,
                          .fullWidth = true,
                          .onTap = [&sheet] { sheet.dismiss(); }}));
    const auto choice = co_await sheet.result<AssistOnboardChoice>();
    // Leaving the sheet without a choice opens nothing, and neither does a choice made after the
    // caller has gone.
    if (!choice || !caller) {
        co_return;
    }
    // Either branch waits for its page, so this task ends only after the chosen page is done.
    if (*choice == AssistOnboardChoice::fullBrief) {
        co_await BriefInterviewScreen::push(*app).closed();
    } else {
        co_await BriefQuickStartScreen::open(*app, caller);
    }
}

} // namespace

QCoro::Task<> showAssistOnboardingSheet(const BriefContext& app, QPointer<QObject> caller) {
    return onboard(&app, std::move(caller));
}

} // namespace orvel
