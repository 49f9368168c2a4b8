/*
 * Carries changes from the contents to the database, one commit at a time. schedule() queues
 * startCommit() on the event loop, so edits made in the same turn are taken together; a worker
 * thread commits them and queues finishCommit(), which reports the outcome to the contents. The
 * contents are touched only on this object's thread, and the worker sees just the changes taken
 * from them.
 */
#include "platform/preferences/preference_writer.h"

#include "platform/preferences/preference_contents.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcWriter, "orvel.preferences.writer")

} // namespace

PreferenceWriter::PreferenceWriter(PreferenceContents& contents, PreferenceDatabase& database,
                                   std::chrono::milliseconds retryInterval)
    : _contents(contents), _database(database) {
    _thread.setMaxThreadCount(1);
    _retry.setSingleShot(true);
    _retry.setInterval(retryInterval);
    connect(&_retry, &QTimer::timeout, this, &PreferenceWriter::schedule);
}

PreferenceWriter::~PreferenceWriter() {
    // The queued finishCommit() will not run any more, so a refused commit is handed back here and
    // joins the last attempt.
    _thread.waitForDone();
    if (_running && !_running->durable) {
        _contents.changesWereRefused(_running->changes);
    }
    if (_contents.hasUnsavedChanges() && !tryCommit(_contents.takeChanges())) {
        qCCritical(lcWriter) << "The latest changes could not be saved before closing";
    }
}

void PreferenceWriter::schedule() {
    if (!std::exchange(_scheduled, true)) {
        QMetaObject::invokeMethod(this, &PreferenceWriter::startCommit, Qt::QueuedConnection);
    }
}

QCoro::Task<bool> PreferenceWriter::flush() {
    // Unsaved changes go into the next commit, not the running one, so the caller has to wait for
    // that later outcome.
    if (_contents.hasUnsavedChanges()) {
        schedule();
        return _nextOutcome.task();
    }
    return _running ? _running->outcome.task() : readyTask(true);
}

bool PreferenceWriter::hasPendingWrites() const {
    return _running || _contents.hasUnsavedChanges();
}

void PreferenceWriter::startCommit() {
    if (_running) {
        return; // Stays scheduled; the end of the running commit takes it up.
    }
    _scheduled = false;
    if (!_contents.hasUnsavedChanges()) {
        return;
    }
    _retry.stop();
    _running = Commit{_contents.takeChanges(), std::exchange(_nextOutcome, {})};
    // The reference stays valid because startCommit() leaves a running commit alone and only
    // finishCommit() empties it.
    _thread.start([this, &commit = *_running] {
        commit.durable = tryCommit(commit.changes);
        QMetaObject::invokeMethod(this, &PreferenceWriter::finishCommit, Qt::QueuedConnection);
    });
}

void PreferenceWriter::finishCommit() {
    const Commit commit = *std::exchange(_running, std::nullopt);
    if (commit.durable) {
        _contents.changesWereSaved(commit.changes);
    } else {
        _contents.changesWereRefused(commit.changes);
        _retry.start();
    }
    // The flag was left set by a startCommit() that found a commit running; unless it is cleared
    // first, schedule() would do nothing.
    if (std::exchange(_scheduled, false)) {
        schedule();
    }
    commit.outcome.resolve(commit.durable);

    if (const bool failing = !commit.durable; failing != _failing) {
        _failing = failing;
        emit failingChanged(failing);
    }
    if (!hasPendingWrites()) {
        emit saved();
    }
}

// Turns exceptions into a result, since one that escaped on the worker would end the process.
bool PreferenceWriter::tryCommit(const PreferenceChanges& changes) {
    try {
        _database.commit(changes);
        return true;
    } catch (const std::exception& error) {
        qCWarning(lcWriter) << "Could not save the preferences:" << error.what();
        return false;
    }
}

} // namespace orvel
