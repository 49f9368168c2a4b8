#pragma once

#include "models/passages/imported_passage.h"

#include <QList>

namespace orvel {

class PreferenceStore;

/// The passages that came with imported resource projects. It reads the preference store at each
/// call, so there is nothing to load and nothing to go stale.
class ImportedPassageService {
public:
    explicit ImportedPassageService(PreferenceStore& preferences);

    /// In stored order.
    [[nodiscard]] QList<ImportedPassage> passages() const;

    /// Replaces by id or appends, and gives the number of passages that are new.
    int upsertPassages(const QList<ImportedPassage>& passages);

private:
    PreferenceStore& _preferences;
};

} // namespace orvel
