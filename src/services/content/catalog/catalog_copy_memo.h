#pragma once

#include "models/content/catalog.h"

#include <QByteArray>
#include <QSet>

#include <optional>

namespace orvel {

/// What the application's catalogue services last read from the shared copy and ledger, by what
/// they read it from: the catalogue by the bytes of its encrypted copy, the entries this version
/// may show by the list they came from, and the seen ledger by its stored text. A page that makes
/// its own service then does not decrypt and parse the same things again on every opening. Any
/// change of what they came from reads them afresh.
class CatalogCopyMemo {
public:
    [[nodiscard]] std::optional<Catalog> find(const QByteArray& copy) const;
    void remember(QByteArray copy, Catalog catalog);

    /// Only for the very list that was remembered, not merely an equal one.
    [[nodiscard]] std::optional<QList<CatalogEntry>>
    findVisible(const QList<CatalogEntry>& bundles, const QString& runningVersion) const;
    void rememberVisible(QList<CatalogEntry> bundles, QString runningVersion,
                         QList<CatalogEntry> visible);

    [[nodiscard]] std::optional<QSet<QString>> findSeen(const QString& stored) const;
    void rememberSeen(QString stored, QSet<QString> seen);

private:
    QByteArray _copy;
    std::optional<Catalog> _catalog;
    QList<CatalogEntry> _bundles;
    QString _runningVersion;
    std::optional<QList<CatalogEntry>> _visible;
    QString _storedSeen;
    std::optional<QSet<QString>> _seen;
};

} // namespace orvel
