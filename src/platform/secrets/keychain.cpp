/*
 * Stores binary keys as base64 text in the desktop's keychain, and asks the session bus whether
 * there is one. Reading, writing and removing each build a job and hand it to `run`, which turns
 * the job's finished signal into a task that gives text or fails.
 */
#include "platform/secrets/keychain.h"

#include "platform/secrets/secure_store.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/literals.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <qt6keychain/keychain.h>

namespace orvel {
namespace {

constexpr auto serviceName = "Orvel"_L1;

// No session bus counts as no keychain, but a connected bus that gives no valid answer throws, so
// that a fault is not taken for absence.
bool busOffersKeychain() {
    const auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    const auto running = bus.interface()->registeredServiceNames();
    const auto startable = bus.interface()->activatableServiceNames();
    if (!running.isValid() || !startable.isValid()) {
        throw SecureStoreException("The session bus does not say whether there is a keychain");
    }
    // A service that the bus can start on demand counts too, though it is not running yet.
    const QStringList names = running.value() + startable.value();
    return names.contains("org.freedesktop.secrets"_L1) || names.contains("org.kde.kwalletd5"_L1);
}

/// Starts a job, which deletes itself, and gives the text that it read, if it reads.
QCoro::Task<QString> run(QKeychain::Job* job, const QString& name) {
    const Promise<QString> outcome;
    // Connected before the job starts, so that its end cannot be missed.
    QObject::connect(job, &QKeychain::Job::finished, job, [job, outcome] {
        if (job->error() != QKeychain::NoError) {
            outcome.reject(SecureStoreException("Keychain: " + job->errorString().toStdString()));
            return;
        }
        const auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(job);
        // Write and delete jobs have no text to give; they resolve with an empty string, which
        // their callers drop.
        outcome.resolve(reading ? reading->textData() : QString());
    });
    job->setKey(name);
    job->start();
    return outcome.task();
}

} // namespace

QCoro::Task<bool> SystemKeychain::exists() {
    return offThread(busOffersKeychain);
}

QCoro::Task<QByteArray> SystemKeychain::readKey(QString name) {
    const auto key = decodeBase64(co_await run(new QKeychain::ReadPasswordJob(serviceName), name));
    if (!key) {
        throw SecureStoreException("The keychain's entry is damaged");
    }
    co_return *key;
}

QCoro::Task<> SystemKeychain::writeKey(QString name, QByteArray key) {
    auto* job = new QKeychain::WritePasswordJob(serviceName);
    job->setTextData(encodeBase64(key));
    co_await run(job, name);
}

QCoro::Task<> SystemKeychain::removeKey(QString name) {
    co_await run(new QKeychain::DeletePasswordJob(serviceName), name);
}

} // namespace orvel
