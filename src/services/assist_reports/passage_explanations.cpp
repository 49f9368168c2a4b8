/*
 * Builds, stores and presents the assistant's explanations of passages. The free functions choose
 * which saved explanation to show and turn it into HTML, speakable text or a request;
 * PassageExplanations tracks the cards by the key from assistKey(). Opening a card goes through
 * toggleExpanded() and maybeAutoGenerate() to generate(), which starts the coroutine run(). The
 * text of an answer is not held in the class: run() saves it in the AssistStore, and after
 * changed() a view finds it there with shownPassageExplanation().
 */
#include "services/assist_reports/passage_explanations.h"

#include "l10n/app_localizations.h"
#include "l10n/pericope_labels.h"
#include "models/content_text/html_text.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "services/assist/ai_service.h"
#include "services/assist_reports/passage_context.h"
#include "services/readers/bible/bible_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "utils/html_build.h"
#include "utils/text.h"

#include <QLoggingCategory>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcExplanation, "orvel.assist.explanation")

bool hasText(const QStringList& items) {
    // Blank items do not count, so a list of empty strings is treated like an empty list.
    return std::ranges::any_of(items,
                               [](const QString& item) { return !item.trimmed().isEmpty(); });
}

// An answer with nothing to read would show as an empty card, and would stand in for an
// explanation that was saved before.
bool saysNothing(const ExplainPassageResult& result) {
    return result.summary.trimmed().isEmpty() && !hasText(result.keyTermNotes) &&
           !hasText(result.culturalNotes);
}

} // namespace

QString assistKey(const QString& pericopeId) {
    return u"orvel-assist-"_s + pericopeId;
}

QString passageExplanationHtml(const ExplainPassageResult& result,
                               const QString& keyTermNotesHeading,
                               const QString& culturalNotesHeading) {
    // The explanation is the assistant's text: a direction override in it would turn the words
    // around.
    const auto shown = [](QStringList items) {
        // The list was taken by value, so the result's own notes keep their characters.
        for (QString& item : items) {
            item = withoutDirectionalFormatting(std::move(item));
        }
        return items;
    };
    QString html;
    // Stripped first and trimmed second, so a summary of nothing but formatting characters and
    // spaces gives no empty paragraph.
    if (const QString summary = withoutDirectionalFormatting(result.summary).trimmed();
        !summary.isEmpty()) {
        html += u"<p>"_s + escapeHtmlText(summary) + u"</p>"_s;
    }
    writeHtmlListSection(html, keyTermNotesHeading, shown(result.keyTermNotes));
    writeHtmlListSection(html, culturalNotesHeading, shown(result.culturalNotes));
    return html;
}

std::optional<CachedPassageExplanation>
shownPassageExplanation(const AssistStore& assist, const QString& pericopeId, bool online) {
    if (auto current = assist.cachedPassageExplanation(pericopeId)) {
        return current;
    }
    if (auto other = assist.otherLanguagePassageExplanation(pericopeId)) {
        return other;
    }
    // Online, an outdated explanation is withheld. The two lookups above are the ones
    // maybeAutoGenerate() tests, so a card with nothing to show is one for which it may ask.
    return online ? std::nullopt : assist.anyCachedPassageExplanation(pericopeId);
}

std::optional<ReferenceAudio>
assistReferenceAudio(const QString& pericopeId,
                     const std::optional<CachedPassageExplanation>& shown,
                     const AppLocalizations& l10n) {
    if (!shown) {
        return std::nullopt;
    }
    const QString html = passageExplanationHtml(shown->result, l10n.assistKeyTermNotesLabel(),
                                                l10n.assistCulturalNotesLabel());
    // Derived from the same HTML that is shown, so the words read aloud cannot drift from those on
    // screen. The language is that of the saved explanation, which may differ from the
    // interface's.
    const QString text = htmlToPlainText(html, {.contentLanguage = shown->language}).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return ReferenceAudio{.type = ReferenceKind::assist,
                          .sourceId = pericopeId,
                          .label = l10n.assistExplainButton(),
                          .speakableText = text,
                          .html = html,
                          .contentLanguage = shown->language,
                          .dropOriginalScripts = false};
}

// One language serves twice: it words the reference and is the language requested for the answer.
// The guides may be passed unfiltered, since assistantFiaContext() applies the licences and
// limits.
ExplainPassageRequest
explainPassageRequest(const Pericope& passage, std::optional<TranslationBrief> brief,
                      const BibleService& bible, const QList<ScripturePassage>& passages,
                      const QList<FiaPericope>& guides, const QString& uiLanguage) {
    return {.brief = std::move(brief),
            .passageText = bible.openLicensedPassageText(passages),
            .fiaContext = assistantFiaContext(guides),
            .reference = formatPericopeBookReference(passage.book, l10nForUiLanguage(uiLanguage),
                                                     passage.reference),
            .indexReference = passage.indexReference,
            .language = uiLanguage};
}

PassageExplanations::PassageExplanations(PassageExplanationServices services, QObject* parent)
    : QObject(parent), _services(std::move(services)) {}

PassageExplanations::~PassageExplanations() = default;

void PassageExplanations::toggleGroupCollapsed() {
    _groupCollapsed = !_groupCollapsed;
    emit changed();
}

std::optional<AssistFailure> PassageExplanations::failure(const QString& key) const {
    const auto found = _failures.constFind(key);
    return found == _failures.cend() ? std::nullopt : std::optional(*found);
}

void PassageExplanations::expand(const QString& key) {
    // A card that is already open causes no signal.
    if (!_expanded.contains(key)) {
        _expanded.insert(key);
        emit changed();
    }
}

void PassageExplanations::toggleExpanded(const Pericope& passage,
                                         const ExplainPassageRequest& request) {
    const QString key = assistKey(passage.id);
    const bool expanding = !_expanded.contains(key);
    if (expanding) {
        _expanded.insert(key);
    } else {
        _expanded.remove(key);
    }
    // The new state is announced before any request starts; generate() then emits again for the
    // waiting state.
    emit changed();
    if (expanding) {
        maybeAutoGenerate(passage, request);
    }
}

void PassageExplanations::maybeAutoGenerate(const Pericope& passage,
                                            const ExplainPassageRequest& request) {
    const QString key = assistKey(passage.id);
    const AssistStore& assist = _services.state.assist();
    // A recorded failure blocks the automatic request, so closing and reopening a card does not
    // repeat one that failed; calling generate() directly does. After cancel() no failure is left,
    // and reopening asks again. An outdated explanation does not count as present here.
    if (!_services.connectivity.isOnline() || assist.cachedPassageExplanation(passage.id) ||
        assist.otherLanguagePassageExplanation(passage.id) || _generating.contains(key) ||
        _failures.contains(key)) {
        return;
    }
    generate(passage, request);
}

void PassageExplanations::generate(const Pericope& passage, ExplainPassageRequest request) {
    const QString key = assistKey(passage.id);
    std::unique_ptr<AiService> assistant =
        _services.createAssistant ? _services.createAssistant() : nullptr;
    if (!assistant) {
        _failures.insert(key, AssistFailure::unavailable);
        emit changed();
        return;
    }
    // A card without an entry counts as 0, so its first request is 1. Each card has its own count,
    // so requests for different cards do not outdate one another.
    const int generation = _generations.value(key) + 1;
    _generations.insert(key, generation);
    _generating.insert(key);
    _failures.remove(key);
    emit changed();
    // The bookkeeping above must come first: run() starts executing within this call and compares
    // its generation with the stored one.
    launch(run(std::move(assistant), passage.id, std::move(request), generation));
}

void PassageExplanations::cancel(const QString& key) {
    // The count is raised rather than erased. If request 1 is cancelled, the count is 2 and the
    // next request is 3, so a late answer to 1 matches nothing; after erasing, the next request
    // would be 1 again and that answer would pass for its own.
    _generations.insert(key, _generations.value(key) + 1);
    _generating.remove(key);
    _failures.remove(key);
    emit changed();
}

// The client, the key's id and the request are held by value in the coroutine, so they last
// through the wait whatever the caller does.
QCoro::Task<> PassageExplanations::run(std::unique_ptr<AiService> assistant, QString pericopeId,
                                       ExplainPassageRequest request, int generation) {
    const QPointer<PassageExplanations> self(this);
    const QString key = assistKey(pericopeId);
    OrvelAppState& state = _services.state;
    // The explanation belongs to the project that asked; it is dropped when another is active.
    const QString project = state.projects().activeProjectId();
    // The object may be gone after the wait, so self is tested before _generations is read.
    const auto isCurrent = [&] { return self && _generations.value(key) == generation; };
    try {
        const ExplainPassageResult result = co_await assistant->explainPassage(request);
        // A blank answer becomes a failure and is not saved, so an earlier explanation in the
        // store stays in place.
        if (isCurrent() && saysNothing(result)) {
            qCWarning(lcExplanation) << "The explanation of a passage came back empty";
            _failures.insert(key, AssistFailure::failed);
        } else if (isCurrent() && state.projects().activeProjectId() == project) {
            // The language and brief are those of the request, because both may have changed while
            // the answer was on its way.
            state.assist().savePassageExplanation(
                pericopeId, {.result = result,
                             .briefFingerprint =
                                 request.brief ? request.brief->contentFingerprint() : QString(),
                             .language = request.language});
        }
    } catch (const std::exception& error) {
        qCWarning(lcExplanation) << "Explaining a passage failed:" << error.what();
        // Failures of outdated requests are logged but not shown, since the card may already be
        // waiting for a newer answer.
        if (isCurrent()) {
            _failures.insert(key, AssistFailure::failed);
        }
    }
    // Tested again for the same reason: an outdated request must not remove the waiting mark that
    // a newer one has set.
    if (isCurrent()) {
        _generating.remove(key);
        emit changed();
    }
}

} // namespace orvel
