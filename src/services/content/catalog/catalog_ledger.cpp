#include "services/content/catalog/catalog_ledger.h"

#include "utils/json.h"

#include <QStringList>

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
    Json object = Json::object();
    QStringList ids = ledger.keys();
    ids.sort();
    for (const QString& id : ids) {
        object[id.toStdString()] = ledger.value(id);
    }
    return toJsonText(object);
}

} // namespace orvel
