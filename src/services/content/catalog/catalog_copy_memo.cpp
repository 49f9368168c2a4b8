/*
 * Keeps the last result of each kind beside the input it was made from, and gives it back only
 * while the input asked about still matches. Remembering replaces the earlier pair.
 */
#include "services/content/catalog/catalog_copy_memo.h"

namespace orvel {

std::optional<Catalog> CatalogCopyMemo::find(const QByteArray& copy) const {
    if (!_catalog || copy != _copy) {
        return std::nullopt;
    }
    return _catalog;
}

void CatalogCopyMemo::remember(QByteArray copy, Catalog catalog) {
    _copy = std::move(copy);
    _catalog = std::move(catalog);
}

std::optional<QList<CatalogEntry>>
CatalogCopyMemo::findVisible(const QList<CatalogEntry>& bundles,
                             const QString& runningVersion) const {
    // Compares storage instead of thousands of entries. `_bundles` keeps a share of that storage,
    // so its address cannot be reused by another list. The version is checked too, because the
    // visible entries depend on it.
    if (!_visible || !bundles.isSharedWith(_bundles) || runningVersion != _runningVersion) {
        return std::nullopt;
    }
    return _visible;
}

void CatalogCopyMemo::rememberVisible(QList<CatalogEntry> bundles, QString runningVersion,
                                      QList<CatalogEntry> visible) {
    _bundles = std::move(bundles);
    _runningVersion = std::move(runningVersion);
    _visible = std::move(visible);
}

std::optional<QSet<QString>> CatalogCopyMemo::findSeen(const QString& stored) const {
    if (!_seen || stored != _storedSeen) {
        return std::nullopt;
    }
    return _seen;
}

void CatalogCopyMemo::rememberSeen(QString stored, QSet<QString> seen) {
    _storedSeen = std::move(stored);
    _seen = std::move(seen);
}

} // namespace orvel
