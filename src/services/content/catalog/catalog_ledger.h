#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The installed and dismissed ledgers of the catalogue are stored as one JSON object each, from
// entry id to version.

namespace orvel {

/// The ledger that a preference holds; none when it is no object of texts.
[[nodiscard]] std::optional<QHash<QString, QString>> parseCatalogLedger(QStringView text);

/// The preference's text of a ledger, its ids in order.
[[nodiscard]] QString catalogLedgerText(const QHash<QString, QString>& ledger);

} // namespace orvel
