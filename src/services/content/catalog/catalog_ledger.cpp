#include "services/content/catalog/catalog_ledger.h"

#include "utils/json.h"
#include "utils/json_codec.h"

#include <QMap>

namespace orvel {

std::optional<QHash<QString, QString>> parseCatalogLedger(QStringView text) {
    const auto json = tryParseJson(text);
    if (!json || !json->is_object()) {
        return std::nullopt;
    }
    QHash<QString, QString> ledger;
    for (const auto& [id, version] : json->items()) {
        if (!version.is_string()) {
            return std::nullopt;
        }
        ledger.insert(jsonText(id), version.get<QString>());
    }
    return ledger;
}

QString catalogLedgerText(const QHash<QString, QString>& ledger) {
    // By id, so that one ledger reads alike however it was filled. Set one by one, the members
    // of an ordered object are each looked for among those before: thousands of ids took seconds.
    QMap<QString, QString> byId;
    for (auto entry = ledger.cbegin(); entry != ledger.cend(); ++entry) {
        byId.insert(entry.key(), entry.value());
    }
    return toJsonText(encodeJson(byId));
}

} // namespace orvel
