#pragma once

#include <QHash>
#include <QString>

#include <chrono>

namespace orvel::test {

/// Where the servers of one virtual desktop listen, as `runServers` wrote it down.
struct ServerAddresses {
    QString catalogueHost;
    QString backendUrl;
    QString anonKey;
    /// The authority that signed both servers' certificates, as PEM.
    QString authorityPath;
    /// "catalog.json", "bundles/ID.zip" and "packs/NAME.orvel" of the content that is served.
    QString contentFolder;
};

/// What the backend received, by object path, as `runServers` wrote it down.
struct BackendRecord {
    /// Confirmed checkpoints and other confirmed objects, with how often each was confirmed.
    QHash<QString, int> confirmed;
    /// Signed uploads received, whatever was answered.
    QHash<QString, int> uploads;
    /// Upload addresses asked for.
    QHash<QString, int> asked;
};

/// The content catalogue and the backup backend that outlive the rounds of one desktop, each
/// killed with its children: they change their faults every few seconds, until asked to heal,
/// and write down what the backend received. Runs until it is ended.
[[noreturn]] void runServers(const QString& folder, quint32 seed);

[[nodiscard]] ServerAddresses readServers(const QString& folder);
/// Once the record is at least as new as the moment of asking.
[[nodiscard]] BackendRecord readBackendRecord(const QString& folder);
/// The faults stop, and those in force are taken back; returns once they are.
void healServers(const QString& folder);
/// Puts the servers' clocks as far ahead as the application's.
void shiftServerClocks(const QString& folder, std::chrono::hours shift);

} // namespace orvel::test
