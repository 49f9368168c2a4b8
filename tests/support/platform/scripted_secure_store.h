#pragma once

#include "platform/secrets/secure_store.h"
#include "utils/promise.h"

#include <QSet>
#include <QStringList>

#include <functional>

namespace orvel::test {

/// A secure store in memory that can fail, hang, or keep what it was told to delete. Each call is
/// named "read KEY", "write KEY", "remove KEY", "readAll" or "removeAll".
class ScriptedSecureStore final : public SecureStore {
public:
    Entries entries;
    /// The names of the calls so far.
    QStringList calls;
    /// Every call fails, as with a locked keychain.
    bool unreadable = false;
    /// No call answers until `release`.
    bool hanging = false;
    /// Calls whose names begin with one of these fail.
    QStringList failingCalls;
    /// Keys that survive their removal.
    QSet<QString> stickyKeys;
    /// Runs as each call is made, before it answers: the moment for a test to make this call and
    /// those after it fail or hang.
    std::function<void()> onCall;

    /// From now on, `entries` are kept in the file at `path`, which they are read from first if it
    /// exists, so that a process of its own finds them again; each change is durable when its call
    /// answers.
    void keepIn(const QString& path);

    /// Ends `hanging`, and lets the calls that hang answer.
    void release();

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<Entries> readAll() override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> removeAll() override;

private:
    QCoro::Task<> enter(QString call);
    void keep() const;

    QString _keptIn;

    Promise<> _held;
};

} // namespace orvel::test
