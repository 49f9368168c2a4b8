/*
 * Sorts paths by their ending without opening the file.
 */
#include "models/bundles/owned_file_kind.h"

namespace orvel {

std::optional<OrvelOwnedKind> classifyOwnedOrvelPath(const QString& path) {
    constexpr std::pair<QStringView, OrvelOwnedKind> endings[] = {
        {u".orvel-starter", OrvelOwnedKind::starter},
        {u".orvel-backup", OrvelOwnedKind::backup},
        {u".orvel", OrvelOwnedKind::bundle},
    };
    // Lowering the whole path once lets the endings, which are written in lower case, match any
    // spelling.
    const QString lower = path.toLower();
    for (const auto& [ending, kind] : endings) {
        if (lower.endsWith(ending)) {
            return kind;
        }
    }
    return std::nullopt;
}

// Holds for backups and starters too, not only for the `bundle` kind.
bool isOrvelBundlePath(const QString& path) {
    return classifyOwnedOrvelPath(path).has_value();
}

bool isToolImportPath(const QString& path) {
    const QString lower = path.toLower();
    return lower.endsWith(u".ptf") || lower.endsWith(u".tr");
}

} // namespace orvel
