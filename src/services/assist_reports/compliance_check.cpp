/*
 * Checks one back translation and keeps the flags from which body() derives what the view shows.
 * start(), regenerate() and setInputs() lead either to a saved report or to the coroutine
 * generate(), which gathers the passage's context, asks the assistant and hands the answer to
 * keepReport(). The counter _token ties them together: beginRequest(), cancel() and setInputs()
 * raise it, and a coroutine that resumes with an older number leaves the shown state alone. A view
 * reads body() again on changed().
 */
#include "services/assist_reports/compliance_check.h"

#include "l10n/app_localizations.h"
#include "l10n/pericope_labels.h"
#include "l10n/ui_locale.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "services/assist/ai_service.h"
#include "services/assist_reports/passage_context.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "utils/html_build.h"
#include "utils/text.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcCompliance, "orvel.assist.compliance")

QString paragraph(const QString& text) {
    // Escaping happens here, so callers pass plain words, and a less-than sign in the assistant's
    // text is displayed rather than read as markup.
    return u"<p>"_s + escapeHtmlText(text) + u"</p>"_s;
}

/// The assistant's words as shown: an override in them would turn them around, and the quote
/// marks and labels beside them.
QString answerText(const QString& text) {
    return withoutDirectionalFormatting(text);
}

QString severityLabel(ComplianceSeverity severity, const AppLocalizations& l10n) {
    switch (severity) {
    case ComplianceSeverity::major:
        return l10n.assistSeverityMajor();
    case ComplianceSeverity::minor:
        return l10n.assistSeverityMinor();
    // Leaves the switch for the return below it, which also labels a value outside the enumeration
    // as info.
    case ComplianceSeverity::info:
        break;
    }
    return l10n.assistSeverityInfo();
}

// An answer that says nothing is no check: shown, it would read as "no issues". A finding with
// neither a note nor words quoted would show as a bare severity.
bool saysNothing(const ComplianceReport& report) {
    // One finding with a note or an excerpt is enough to make the answer count, even when the
    // overall note is blank.
    return report.overallNote.trimmed().isEmpty() &&
           std::ranges::none_of(report.findings, [](const ComplianceFinding& finding) {
               return !finding.note.trimmed().isEmpty() || !finding.excerpt.trimmed().isEmpty();
           });
}

// The passage is not compared: a change in it alone is stored without a new check. The text is
// compared untrimmed, so an added trailing space starts over, though load() then trims it and
// arrives at the same fingerprint.
bool sameInputs(const ComplianceCheckInputs& a, const ComplianceCheckInputs& b) {
    return a.takeId == b.takeId && a.backTranslation == b.backTranslation &&
           a.brief.contentFingerprint() == b.brief.contentFingerprint();
}

} // namespace

QString complianceReportHtml(const ComplianceReport& report, const AppLocalizations& l10n) {
    QString html;
    if (report.enrichmentDegraded) {
        html += paragraph(l10n.assistEnrichmentDegraded());
    }
    if (report.sourceTextIsStandIn) {
        html += paragraph(l10n.assistSourceTextIsStandIn());
    }
    // Trimmed after the formatting characters are gone, so a note made of nothing but those and
    // spaces adds no empty paragraph.
    if (const QString note = answerText(report.overallNote).trimmed(); !note.isEmpty()) {
        html += paragraph(note);
    }
    // Depends on the findings alone, so an overall note and the "no issues" line can stand
    // together.
    if (report.findings.isEmpty()) {
        html += paragraph(l10n.assistNoIssues());
    }
    for (const ComplianceFinding& finding : report.findings) {
        QString text = severityLabel(finding.severity, l10n) + u" — "_s + answerText(finding.note);
        if (!finding.excerpt.isEmpty()) {
            text += u" “"_s + answerText(finding.excerpt) + u"”"_s;
        }
        html += paragraph(text);
    }
    return html;
}

ComplianceCheck::ComplianceCheck(ComplianceCheckServices services, ComplianceCheckInputs inputs,
                                 QObject* parent)
    : QObject(parent), _services(std::move(services)), _inputs(std::move(inputs)) {}

ComplianceCheck::~ComplianceCheck() = default;

// The order of the tests is the precedence. _report survives a new request, so loading and a
// failure must be tested before it: after a failed regenerate() the old report is still held, but
// the error is what shows.
ComplianceCheck::Body ComplianceCheck::body() const {
    if (_loading) {
        return Body::loading;
    }
    if (_noBackTranslation) {
        return Body::noBackTranslation;
    }
    if (_offlineEmpty) {
        return Body::offlineEmpty;
    }
    if (_failure) {
        return Body::error;
    }
    return _report ? Body::report : Body::nothing;
}

bool ComplianceCheck::isOnline() const {
    return _services.connectivity.isOnline();
}

void ComplianceCheck::start() {
    // The flag is set before load() runs, so a start() called from a changed() handler returns at
    // once.
    if (std::exchange(_started, true)) {
        return;
    }
    load();
}

void ComplianceCheck::load() {
    const QString text = _inputs.backTranslation.trimmed();
    if (text.isEmpty()) {
        _noBackTranslation = true;
        emit changed();
        return;
    }
    // Taken from the trimmed text, as in regenerate(), so a report saved by either path is found
    // here again.
    const QString fingerprint = CachedComplianceReport::fingerprintOf(text);
    const AssistStore& assist = _services.state.assist();
    // Both lookups come before the online test: a matching report is shown without a request,
    // whether or not there is a connection.
    if (const auto saved = assist.cachedComplianceReport(_inputs.takeId, fingerprint)) {
        show(*saved, false, false);
        return;
    }
    if (const auto saved = assist.otherLanguageComplianceReport(_inputs.takeId, fingerprint)) {
        show(*saved, true, false);
        return;
    }
    if (!isOnline()) {
        serveOfflineFallback();
        return;
    }
    launch(generate(text, fingerprint));
}

// At most one of the two flags is true: load() passes neither for a match and otherLanguage for a
// match in another language, while serveOfflineFallback() passes offlineStale.
void ComplianceCheck::show(const CachedComplianceReport& saved, bool otherLanguage,
                           bool offlineStale) {
    _report = saved.report;
    _reportLanguage = saved.language;
    _otherLanguage = otherLanguage;
    _offlineStale = offlineStale;
    emit changed();
}

void ComplianceCheck::serveOfflineFallback() {
    // body() ranks a failure above a report, so one left from an earlier request would hide the
    // saved report.
    _failure.reset();
    // Looked up by take alone, without the fingerprint of the text, so the report may describe an
    // earlier wording; show() marks it as stale.
    if (const auto saved = _services.state.assist().anyCachedComplianceReport(_inputs.takeId)) {
        show(*saved, false, true);
        return;
    }
    _offlineEmpty = true;
    _otherLanguage = false;
    emit changed();
}

// Skips the lookups of load(), so a matching saved report does not stop the request. Blank text
// returns without a signal and leaves the state as it was.
void ComplianceCheck::regenerate() {
    const QString text = _inputs.backTranslation.trimmed();
    if (text.isEmpty()) {
        return;
    }
    if (!isOnline()) {
        serveOfflineFallback();
        return;
    }
    launch(generate(text, CachedComplianceReport::fingerprintOf(text)));
}

void ComplianceCheck::cancel() {
    // The coroutine is not stopped, only outdated: if request 3 is waiting, the token becomes 4,
    // and the answer to 3 fails isCurrent(). A load that setInputs() has queued is dropped the
    // same way.
    ++_token;
    _loading = false;
    _failure = AssistFailure::cancelled;
    emit changed();
}

void ComplianceCheck::setInputs(ComplianceCheckInputs inputs) {
    if (sameInputs(inputs, _inputs)) {
        // Stored even so, because the passage may differ.
        _inputs = std::move(inputs);
        return;
    }
    _inputs = std::move(inputs);
    const int token = ++_token;
    _loading = false;
    _failure.reset();
    _report.reset();
    _noBackTranslation = _offlineEmpty = _offlineStale = _otherLanguage = false;
    emit changed();
    // Loading waits for the event loop, so several changes in a row cause one load: two calls that
    // take tokens 5 and 6 queue two callbacks, and the first finds 5 outdated. With this as
    // context, the callback does not run once the object is destroyed.
    QTimer::singleShot(0, this, [this, token] {
        if (token == _token) {
            load();
        }
    });
}

// The strings are taken by value because the coroutine outlives its caller's variables. It runs at
// once up to its first suspension, so the loading state is announced before the caller goes on.
QCoro::Task<> ComplianceCheck::generate(QString backTranslation, QString fingerprint) {
    const QPointer<ComplianceCheck> self(this);
    const AppLocalizations l10n = l10nForUiLanguage(_services.state.settings().uiLanguage());
    std::unique_ptr<AiService> assistant =
        _services.createAssistant ? _services.createAssistant() : nullptr;
    // Tested before beginRequest(), so without a client no token is used up and this call does not
    // enter the loading state.
    if (!assistant) {
        _failure = AssistFailure::unavailable;
        emit changed();
        co_return;
    }
    const Request request = beginRequest();
    // Refers to the request's own copy; setInputs() may replace _inputs while the coroutine is
    // suspended.
    const ComplianceCheckInputs& inputs = request.inputs;
    // The object may be destroyed during a wait, so self is tested before _token is read.
    const auto isCurrent = [&] { return self && request.token == _token; };
    try {
        const PassageAssessmentContext context = co_await gatherAssessmentContext(
            _services.guides, inputs.passage, _services.bible, request.language);
        // A request outdated while the texts were loading ends here, before the assistant is
        // asked.
        if (!isCurrent()) {
            co_return;
        }
        const ComplianceReport report =
            co_await assistant->assessBackTranslation(AssessBackTranslationRequest{
                .brief = inputs.brief,
                .passageText = context.passageText,
                .backTranslation = backTranslation,
                .reference = formatPericopeBookReference(inputs.passage.book, l10n,
                                                         inputs.passage.reference),
                .fiaContext = context.fiaContext,
                .indexReference = inputs.passage.indexReference,
                .language = request.language,
            });
        if (!isCurrent()) {
            co_return;
        }
        if (saysNothing(report)) {
            // Kept, it would also stand in for a real check that was saved before.
            qCWarning(lcCompliance) << "The check of a back translation came back empty";
            _failure = AssistFailure::failed;
        } else {
            keepReport(request, report, fingerprint);
        }
    } catch (const std::exception& error) {
        qCWarning(lcCompliance) << "The check of a back translation failed:" << error.what();
        if (isCurrent()) {
            _failure = AssistFailure::failed;
        }
    }
    // An outdated request must not clear _loading, which may belong to a newer one. When
    // keepReport() dropped the answer, loading ends with neither a new report nor a failure, and
    // body() returns to the report held before, if there was one.
    if (isCurrent()) {
        _loading = false;
        emit changed();
    }
}

ComplianceCheck::Request ComplianceCheck::beginRequest() {
    _loading = true;
    _failure.reset();
    _offlineEmpty = _offlineStale = _otherLanguage = false;
    // The answer belongs to the project that asked; it is dropped when another became active.
    Request request{.token = ++_token,
                    .language = _services.state.settings().uiLanguage(),
                    .project = _services.state.projects().activeProjectId(),
                    .inputs = _inputs};
    emit changed();
    return request;
}

void ComplianceCheck::keepReport(const Request& request, const ComplianceReport& report,
                                 const QString& fingerprint) {
    OrvelAppState& state = _services.state;
    if (state.projects().activeProjectId() != request.project) {
        return;
    }
    // Saved under the fingerprints and language of the request, not the present ones, since the
    // interface language may have changed during the wait.
    state.assist().saveComplianceReport(
        request.inputs.takeId, {.report = report,
                                .briefFingerprint = request.inputs.brief.contentFingerprint(),
                                .backTranslationFingerprint = fingerprint,
                                .language = request.language});
    _report = report;
    _reportLanguage = request.language;
}

} // namespace orvel
