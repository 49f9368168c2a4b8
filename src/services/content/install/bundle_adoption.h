#pragma once

#include "utils/task.h"

#include <QList>
#include <QString>

#include <optional>

// Bundles can lie under a root without being in the installed ledger: on a preloaded card, after
// a move, or put there by other means. Adoption finds those that are whole and agree with their
// own manifest. It only reads, at most one manifest of at most 1 MiB per book folder and at most
// 4,096 book folders, so a card of unrelated or hostile folders cannot stall the application.

namespace orvel {

struct AdoptableBundle {
    /// PUBLISHER-LANGUAGE-BOOK, the key of the installed ledger.
    QString id;
    QString version;
    bool operator==(const AdoptableBundle&) const = default;
};

/// In the order the folders are listed. Blocks, and may be called on a worker of the shared pool.
[[nodiscard]] QList<AdoptableBundle> adoptableBundlesIn(const QString& root);
/// The same answer, for a flow on the event loop: the folders are listed on a worker, and their
/// manifests read in slices that whichever workers are free take up.
[[nodiscard]] QCoro::Task<QList<AdoptableBundle>> findAdoptableBundles(QString root);

} // namespace orvel
