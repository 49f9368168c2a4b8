#pragma once

#include "models/content/catalog.h"

#include <QByteArray>

#include <optional>

namespace orvel {

/// The catalogue last read from its encrypted copy, by the bytes of that copy. The application's
/// catalogue services share one, so that a page which makes its own service does not decrypt and
/// parse the same copy again on every opening. Any change of the bytes reads them afresh.
class CatalogCopyMemo {
public:
    [[nodiscard]] std::optional<Catalog> find(const QByteArray& copy) const;
    void remember(QByteArray copy, Catalog catalog);

private:
    QByteArray _copy;
    std::optional<Catalog> _catalog;
};

} // namespace orvel
