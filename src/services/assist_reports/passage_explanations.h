#pragma once

#include "models/assist/ai_requests.h"
#include "models/assist/passage_explanation.h"
#include "models/guides/fia_records.h"
#include "models/passages/pericope.h"
#include "models/passages/scripture_passage.h"
#include "models/references/reference_audio.h"
#include "services/assist_reports/assist_failure.h"
#include "services/assist_reports/assistant_access.h"
#include "utils/task.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <optional>

namespace orvel {

class AiService;
class AppLocalizations;
class AssistStore;
class BibleService;
class ConnectivityProvider;
class OrvelAppState;

/// The key of a passage's explanation card, its reading aloud and its focus view.
[[nodiscard]] QString assistKey(const QString& pericopeId);

/// The summary as a paragraph, then the key-term notes and the cultural notes as titled lists.
[[nodiscard]] QString passageExplanationHtml(const ExplainPassageResult& result,
                                             const QString& keyTermNotesHeading,
                                             const QString& culturalNotesHeading);

/// The explanation to show: the current one in the interface language, else a current one in
/// another language, else, only while offline, the last one in the interface language.
[[nodiscard]] std::optional<CachedPassageExplanation>
shownPassageExplanation(const AssistStore& assist, const QString& pericopeId, bool online);

/// The explanation as a reference that the Translate tab can offer; none without text.
[[nodiscard]] std::optional<ReferenceAudio>
assistReferenceAudio(const QString& pericopeId,
                     const std::optional<CachedPassageExplanation>& shown,
                     const AppLocalizations& l10n);

/// What the assistant is asked about a passage, given what the study tab found about it: the
/// text of the openly licensed translations among `passages`, and the study-guide steps within
/// their budget.
[[nodiscard]] ExplainPassageRequest
explainPassageRequest(const Pericope& passage, std::optional<TranslationBrief> brief,
                      const BibleService& bible, const QList<ScripturePassage>& passages,
                      const QList<FiaPericope>& guides, const QString& uiLanguage);

/// What an explanation request uses.
struct PassageExplanationServices {
    OrvelAppState& state;
    const ConnectivityProvider& connectivity;
    AssistantFactory createAssistant;
};

/// The study tab's explanations of passages, without widgets: which cards are open, which wait
/// for the assistant, and what went wrong. A request is never interrupted: each start and each
/// cancel moves the card's generation on, and an answer acts only while its own is current. An
/// answer is kept in the project that asked for it, and dropped when another one is active.
class PassageExplanations final : public QObject {
    Q_OBJECT

public:
    explicit PassageExplanations(PassageExplanationServices services, QObject* parent = nullptr);
    ~PassageExplanations() override;

    [[nodiscard]] bool isGroupCollapsed() const { return _groupCollapsed; }
    void toggleGroupCollapsed();

    [[nodiscard]] bool isExpanded(const QString& key) const { return _expanded.contains(key); }
    [[nodiscard]] bool isGenerating(const QString& key) const { return _generating.contains(key); }
    /// What went wrong with the card's last request, kept until the next one. The card words it
    /// in the language of the moment.
    [[nodiscard]] std::optional<AssistFailure> failure(const QString& key) const;

    /// Opens the card without asking for anything, as before reading it aloud.
    void expand(const QString& key);
    /// Opens or closes the card; opening asks for an explanation when there is none to show.
    void toggleExpanded(const Pericope& passage, const ExplainPassageRequest& request);
    /// Asks the assistant anew.
    void generate(const Pericope& passage, ExplainPassageRequest request);
    /// Stops waiting: the card shows what it showed before, and the answer is dropped.
    void cancel(const QString& key);

signals:
    void changed();

private:
    void maybeAutoGenerate(const Pericope& passage, const ExplainPassageRequest& request);
    [[nodiscard]] QCoro::Task<> run(std::unique_ptr<AiService> assistant, QString pericopeId,
                                    ExplainPassageRequest request, int generation);

    PassageExplanationServices _services;
    bool _groupCollapsed = false;
    QSet<QString> _expanded;
    QSet<QString> _generating;
    QHash<QString, AssistFailure> _failures;
    QHash<QString, int> _generations;
};

} // namespace orvel
