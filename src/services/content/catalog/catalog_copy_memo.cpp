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

} // namespace orvel
