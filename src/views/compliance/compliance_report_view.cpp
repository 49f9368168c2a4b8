/*
 * Shows one compliance check as it moves between waiting, failure, hints and a report. The check
 * owns the state and signals each change; refresh then updates the header and notes, and rebuilds
 * the body only when what it shows differs. A report's texts must be ready before its body is
 * placed: short reports have them made at once, long ones on a worker, with a generation number to
 * drop results that come too late. The holder is told separately when actions on a report become
 * available or go away.
 */
#include "views/compliance/compliance_report_view.h"

#include "l10n/display_text.h"
#include "l10n/pericope_labels.h"
#include "models/content_text/html_text.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/speech/speech_locales.h"
#include "services/speech/speech_services.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/assist/assist_actions.h"
#include "views/assist/helper_offline_note.h"
#include "views/branding/logo.h"
#include "views/compliance/compliance_report_context.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"
#include "views/speech/assist_read_aloud.h"

#include <QLoggingCategory>
#include <QTimer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcReportView, "orvel.assist.report")

/// A report of this many findings has its texts made on a worker: a peer's project may bring tens
/// of thousands, which made here would hold the window for frames. A shorter one shows in the turn
/// that it came in.
constexpr qsizetype findingsMadeAside = 1'000;

/// An icon over a short centred text, for a body that has nothing to show yet.
QWidget* centeredHint(Icon icon, const QString& text) {
    return boxed(column(
        {.padding = {0, 16}, .spacing = 8, .align = Align::Center},
        {new IconView({.icon = icon, .size = 28}),
         new Label(
             {.text = text, .style = type::bodyMedium.muted(), .align = TextAlign::Center})}));
}

} // namespace

ComplianceReportView::ComplianceReportView(const ComplianceReportContext& app,
                                           ComplianceCheckInputs inputs, Options options)
    : _app(app),
      _options(std::move(options)),
      _check(new ComplianceCheck({.state = app.state,
                                  .connectivity = app.connectivity,
                                  .bible = app.bible,
                                  .guides = app.guides,
                                  .createAssistant = app.assistant},
                                 std::move(inputs), this)),
      _offlineNote(new HelperOfflineNote({})),
      _otherLanguageName(label({}, type::bodySmall.muted())),
      _regenerateInLanguage(new Button({.icon = Icon::Refresh,
                                        .kind = ButtonKind::Text,
                                        .onTap = [this] { _check->regenerate(); }})),
      _bodyBox(column({})) {
    _otherLanguage =
        // The language keeps its one word whole; the button, the wider, wraps first.
        boxed(row({.spacing = 8}, {new IconView({.icon = Icon::Language, .size = 16}),
                                   _otherLanguageName, spacer(), _regenerateInLanguage}));

    FlexLayout* content = column({.padding = {16, 0, 16, _options.fillsHeight ? 8 : 12},
                                  .spacing = 8,
                                  .maxWidth = readingWidth},
                                 {});
    // `_reference` and `_more` are set together here, so a test of the first answers for both.
    // Without a header the holder offers the menu, through `onActionsChanged`.
    if (_options.showsHeader) {
        _reference = label({}, type::bodySmall.muted(), 1);
        _more = new IconButton({.icon = Icon::MoreVert, .onTap = [this] { showReportActions(); }});
        content->add(row({.padding = {0, 0, 0, 4}, .spacing = 8},
                         {orvelLogo(24),
                          label(_app.l10n().orvelAssistTitle(), type::titleMedium.semiBold(), 1),
                          expanded(_reference), _more}));
    }
    content->add(_offlineNote);
    content->add(_otherLanguage);
    content->add(_options.fillsHeight ? expanded(boxed(_bodyBox)) : FlexItem(boxed(_bodyBox)));
    setLayout(content);

    connect(_check, &ComplianceCheck::changed, this, &ComplianceReportView::refresh);
    app.ui.onLanguage(this, [this](const AppLocalizations&) {
        // Forgetting the shape forces a rebuild, since hints and buttons hold words of the old
        // language though the body is the same. It also means that the rebuilt body does not count
        // as the end of a wait.
        _bodyShape.reset();
        refresh();
    });
    launch(start());
}

ComplianceReportView::~ComplianceReportView() = default;

// Prepares the voice first, then starts the check whether or not that worked. The view may be
// destroyed during either wait, so `self` is tested after each before a member is touched.
QCoro::Task<> ComplianceReportView::start() {
    const QPointer<ComplianceReportView> self(this);
    TtsService& tts = _app.speech.sharedRuntimeInstance();
    try {
        // A check is worth showing even when the voice cannot be had.
        if (co_await tts.initialize(ttsLocaleFor(_app.state.settings().uiLanguage())) && self) {
            co_await tts.setSpeechRate(_app.state.settings().ttsSpeechRate());
        }
    } catch (const std::exception& error) {
        qCInfo(lcReportView) << "Reading aloud is not ready:" << error.what();
    }
    if (self) {
        _check->start();
    }
}

void ComplianceReportView::setInputs(ComplianceCheckInputs inputs) {
    _check->setInputs(std::move(inputs));
    refresh();
}

// Uses nothing of the view but its arguments, since a worker runs it too. The report's headings
// are in the language of the report, which may differ from the interface's. One HTML source gives
// both plain texts: one for the voice, one for reading and copying.
ComplianceReportView::ReportTexts ComplianceReportView::reportTexts(const ComplianceReport& report,
                                                                    const QString& language) {
    QString html = complianceReportHtml(report, l10nForUiLanguage(language));
    QString spoken = htmlToPlainText(html, {.contentLanguage = language});
    QString shown = htmlToPlainText(html, {.forSpeech = false});
    // `html` is moved last, after both texts have been made from it.
    return {.html = std::move(html), .spoken = std::move(spoken), .shown = std::move(shown)};
}

QString ComplianceReportView::failureText() const {
    const std::optional<AssistFailure> failure = _check->failure();
    return failure ? assistFailureText(*failure, _app.l10n()) : QString();
}

void ComplianceReportView::showReportActions() {
    if (!_check->hasReport()) {
        return;
    }
    // Stays empty while offline, so the actions are then shown without a way to regenerate.
    std::function<void()> regenerate;
    if (_check->isOnline()) {
        // The actions may still be open when the view and its check are gone, hence the guarded
        // pointer.
        regenerate = [check = QPointer(_check)] {
            if (check) {
                check->regenerate();
            }
        };
    }
    // A long report's texts may still be on their way.
    const QString text = _reportTexts
                             ? _reportTexts->shown
                             : reportTexts(*_check->report(), _check->reportLanguage()).shown;
    launch(showAssistActions(_app.ui, this, text, std::move(regenerate)));
}

// Safe to repeat: it reads everything from the check and the settings, and the body and the holder
// are touched only on a real difference.
void ComplianceReportView::refresh() {
    const AppLocalizations& l10n = _app.l10n();
    const ComplianceCheckInputs& inputs = _check->inputs();
    if (_reference) {
        _reference->setText(
            formatPericopeBookReference(inputs.passage.book, l10n, inputs.passage.reference));
        _more->setTooltip(l10n.moreActions());
        setShown(*_more, _check->hasReport());
    }
    _offlineNote->setText(l10n.assistOfflineCached());
    setShown(*_offlineNote, _check->hasReport() && _check->isOfflineStale());
    _otherLanguageName->setText(contentLanguageEndonym(_check->reportLanguage()));
    _regenerateInLanguage->setText(l10n.assistRegenerateInLanguage(
        contentLanguageEndonym(_app.state.settings().uiLanguage())));
    setShown(*_otherLanguage, _check->hasReport() && _check->isOtherLanguage());
    refreshBody();
    tellActions();
}

void ComplianceReportView::refreshBody() {
    const ComplianceCheck::Body body = _check->body();
    // The shape holds just what the body depends on. The report and its language are filled in for
    // a report, the text of the failure for an error, so that a second, different failure still
    // replaces the first.
    BodyShape shape{.body = body};
    if (body == ComplianceCheck::Body::report) {
        shape.report = _check->report();
        shape.language = _check->reportLanguage();
    } else if (body == ComplianceCheck::Body::error) {
        shape.failure = failureText();
    }
    // Rebuilding would throw away the reading widget and its place. When a connection is lost
    // under a report that stays the same, the offline note appears and the body is left alone.
    if (_bodyShape == shape) {
        return;
    }
    // What ends a wait is heard, as the eye sees the wait end.
    const bool afterWait = _bodyShape && _bodyShape->body == ComplianceCheck::Body::loading;
    _bodyShape = shape;
    // Each new body takes a number, short ones too. If a long report starts as 5 and an error
    // follows as 6, the texts of 5 find 6 on arrival and are dropped.
    const int generation = ++_bodyGeneration;
    // The old texts belong to the old report. Until new ones are set, `_reportTexts` is empty and
    // the actions menu makes its own.
    _reportTexts.reset();
    if (body != ComplianceCheck::Body::report) {
        placeBody(body, afterWait);
    } else if (shape.report->findings.size() < findingsMadeAside) {
        // 999 findings are handled here, within this turn; 1000 go to the worker. The texts are
        // set before the body is placed, which reads them.
        _reportTexts = reportTexts(*shape.report, shape.language);
        placeBody(body, afterWait);
    } else {
        // The former body, such as the wait indicator, stays in place until the texts arrive.
        // `afterWait` travels along, because `_bodyShape` no longer tells what came before.
        launch(showLongReport(generation, *shape.report, shape.language, afterWait));
    }
}

// Report and language are taken by value: the caller's shape is gone before the worker ends.
QCoro::Task<> ComplianceReportView::showLongReport(int generation, ComplianceReport report,
                                                   QString language, bool afterWait) {
    // The reader waits for it: no backup or export may hold it up.
    ReportTexts texts = co_await guarded(
        this, offThreadPromptly([report = std::move(report), language = std::move(language)] {
            return reportTexts(report, language);
        }));
    // Matches only if no other body has been asked for during the wait.
    if (generation == _bodyGeneration) {
        _reportTexts = std::move(texts);
        placeBody(ComplianceCheck::Body::report, afterWait);
    }
}

// Replaces the content of the body box. For a report, `_reportTexts` must be set by now, as both
// makeBody and heardText read it unchecked.
void ComplianceReportView::placeBody(ComplianceCheck::Body body, bool afterWait) {
    _bodyBox->clear();
    if (QWidget* shown = makeBody(body)) {
        if (afterWait) {
            makeArrivalAlert(*shown, heardText(body));
        }
        // A report takes the spare height in a sheet; hints, errors and the wait indicator keep
        // their own height there.
        _bodyBox->add(_options.fillsHeight && body == ComplianceCheck::Body::report
                          ? expanded(shown)
                          : FlexItem(shown));
    }
}

// Makes a new widget for the given body, or null when there is nothing to show, which leaves the
// box empty.
QWidget* ComplianceReportView::makeBody(ComplianceCheck::Body body) {
    const AppLocalizations& l10n = _app.l10n();
    switch (body) {
    case ComplianceCheck::Body::loading:
        return boxed(padded(
            {0, 28}, centered(new AiWaitIndicator(_app.ui, _app.state.clock(),
                                                  {.indicator = new PulsingFade(orvelLogo(22)),
                                                   .label = l10n.assistGenerating(),
                                                   .slowLabel = l10n.assistStillWorking(),
                                                   .cancelLabel = l10n.aiWaitCancel(),
                                                   .onCancel = [this] { _check->cancel(); },
                                                   .gap = 10}))));
    case ComplianceCheck::Body::noBackTranslation:
        return centeredHint(Icon::RecordVoiceOver, l10n.assistNoBackTranslation());
    case ComplianceCheck::Body::offlineEmpty:
        return centeredHint(Icon::CloudOff, l10n.assistOffline());
    case ComplianceCheck::Body::error:
        return boxed(row({.spacing = 8},
                         {expanded(label(failureText(), type::bodyMedium.colored(colors::error))),
                          new Button({.text = l10n.retryButton(),
                                      .icon = Icon::Refresh,
                                      .kind = ButtonKind::Text,
                                      .onTap = [this] { _check->regenerate(); }})}));
    case ComplianceCheck::Body::report: {
        const QString& language = _check->reportLanguage();
        // The voice gets the spoken text and the screen the shown one. The language is the
        // report's, not the interface's.
        return new AssistReadAloud(_app, _app.speech.sharedRuntimeInstance(),
                                   {.html = _reportTexts->html,
                                    .text = _reportTexts->spoken,
                                    .shownText = _reportTexts->shown,
                                    .contentLanguage = language,
                                    .color = colors::primary,
                                    .contentType = PlaybackTextContentType::assist,
                                    .ownerId = u"orvel-assist-report"_s,
                                    .fillsAvailableHeight = _options.fillsHeight,
                                    .icon = Icon::Campaign});
    }
    case ComplianceCheck::Body::nothing:
        break;
    }
    return nullptr;
}

// Gives a screen reader the same words that the eye gets. Loading and nothing give an empty text,
// as neither is an outcome to announce.
QString ComplianceReportView::heardText(ComplianceCheck::Body body) const {
    const AppLocalizations& l10n = _app.l10n();
    switch (body) {
    case ComplianceCheck::Body::report:
        return _reportTexts->shown;
    case ComplianceCheck::Body::error:
        return failureText();
    case ComplianceCheck::Body::offlineEmpty:
        return l10n.assistOffline();
    case ComplianceCheck::Body::noBackTranslation:
        return l10n.assistNoBackTranslation();
    case ComplianceCheck::Body::loading:
    case ComplianceCheck::Body::nothing:
        break;
    }
    return {};
}

void ComplianceReportView::tellActions() {
    const bool hasReport = _check->hasReport();
    // The exchange stores the new value even when nobody listens, and the holder hears of a change
    // once, not at every refresh.
    if (std::exchange(_toldHasReport, hasReport) == hasReport || !_options.onActionsChanged) {
        return;
    }
    // Told in a later turn of the event loop, so that the holder is not called back from within
    // its own call, such as while the card is still constructing this view and its pointer is
    // unset. With `this` as context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this, hasReport] {
        _options.onActionsChanged(hasReport ? Callback([this] { showReportActions(); })
                                            : Callback());
    });
}

} // namespace orvel
