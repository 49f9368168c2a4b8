#pragma once

#include "models/assist/progress_summary.h"
#include "services/assist_reports/assistant_access.h"
#include "utils/task.h"

#include <QObject>

namespace orvel {

class AiService;
class Clock;
class OrvelAppState;

/// Why no summary shows.
enum class SummaryFailure { none, unreachable, cancelled };

/// The assistant's summary of the active project's progress: shown from the project's cache,
/// asked for again on request, and stored back. An answer counts only for the project and the
/// request that asked for it: a cancel, a newer request or another active project drop it.
class ProgressSummaryController : public QObject {
    Q_OBJECT

public:
    static constexpr auto answerTimeout = std::chrono::seconds(210);

    ProgressSummaryController(OrvelAppState& state, const Clock& clock,
                              AssistantFactory makeAssistant, QObject* parent = nullptr);

    /// Shows the cached summary when there is work to summarise, or else asks for one on the next
    /// turn of the event loop.
    void start();
    /// Asks again, keeping the shown summary until the answer replaces it.
    void refresh();
    /// Stops waiting; the pending answer is dropped when it comes.
    void cancel();

    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] SummaryFailure failure() const { return _failure; }
    [[nodiscard]] const std::optional<ProgressSummaryCacheEntry>& summary() const {
        return _summary;
    }
    /// Passages with takes at the last scan.
    [[nodiscard]] int passageCount() const { return _passageCount; }
    /// Whether the project has changed since the shown summary was made.
    [[nodiscard]] bool isOutOfDate() const;

    /// Whether the active project has any take, source takes included.
    [[nodiscard]] bool projectHasTakes() const;

signals:
    void changed();
    /// A request failed while a summary shows, which stays.
    void failedOverSummary();

private:
    /// What the project's takes say, read again only after they or the brief changed.
    struct TakeFacts {
        quint64 takesRevision = 0;
        QString projectId;
        QString creatorFingerprint;
        QString localFingerprint;
        QString briefFingerprint;
        QString stalenessKey;
        bool hasTakes = false;
    };

    QCoro::Task<> load();
    [[nodiscard]] const TakeFacts& takeFacts() const;

    OrvelAppState& _state;
    const Clock& _clock;
    AssistantFactory _makeAssistant;
    bool _loading = true;
    SummaryFailure _failure = SummaryFailure::none;
    std::optional<ProgressSummaryCacheEntry> _summary;
    int _passageCount = 0;
    int _requestToken = 0;
    mutable std::optional<TakeFacts> _takeFacts;
};

} // namespace orvel
