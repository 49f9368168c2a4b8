#pragma once

#include "platform/preferences/preference_database.h"
#include "utils/promise.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

namespace orvel {

class PreferenceContents;

/// Carries unsaved changes to the database on a thread of its own, one transaction at a time, and
/// tries again when the disk refuses.
class PreferenceWriter : public QObject {
    Q_OBJECT

public:
    PreferenceWriter(PreferenceContents& contents, PreferenceDatabase& database,
                     std::chrono::milliseconds retryInterval);
    /// Blocks for one last attempt at all that is pending.
    ~PreferenceWriter() override;

    /// Commits in a later turn of the event loop, so that this turn's writes stay together.
    void schedule();
    [[nodiscard]] QCoro::Task<bool> flush();

    [[nodiscard]] bool hasPendingWrites() const;
    [[nodiscard]] bool isFailing() const { return _failing; }

signals:
    void failingChanged(bool failing);
    void saved();

private:
    struct Commit {
        PreferenceChanges changes;
        Promise<bool> outcome;
        /// Set by the writer thread.
        bool durable = false;
    };

    void startCommit();
    void finishCommit();
    [[nodiscard]] bool tryCommit(const PreferenceChanges& changes);

    PreferenceContents& _contents;
    PreferenceDatabase& _database;
    std::optional<Commit> _running;
    Promise<bool> _nextOutcome;
    bool _scheduled = false;
    bool _failing = false;
    QTimer _retry;
    QThreadPool _thread;
};

} // namespace orvel
