#include "providers/passages/imported_passage_service.h"

#include "providers/passages/passage_rows.h"

namespace orvel {
namespace {

PassageRows<ImportedPassage> storedPassages(PreferenceStore& preferences) {
    return {preferences, u"imported_passages"_s};
}

} // namespace

ImportedPassageService::ImportedPassageService(PreferenceStore& preferences)
    : _preferences(preferences) {}

QList<ImportedPassage> ImportedPassageService::passages() const {
    return storedPassages(_preferences).passages();
}

int ImportedPassageService::upsertPassages(const QList<ImportedPassage>& passages) {
    auto rows = storedPassages(_preferences);
    int added = 0;
    for (const auto& passage : passages) {
        if (!rows.replace(passage)) {
            rows.append(passage);
            ++added;
        }
    }
    return added;
}

} // namespace orvel
