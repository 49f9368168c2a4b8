/*
 * Flattens an import's five file maps into one list of paths, where a file that several keys share
 * appears once.
 */
#include "services/bundles/bundle_import_result.h"

namespace orvel {

QStringList BundleImportResult::extractedFiles() const {
    QStringList files;
    for (const auto* map :
         {&audioFiles, &commentFiles, &commentImageFiles, &imageReferenceFiles, &keyTermFiles}) {
        for (const auto& [key, path] : *map) {
            if (!files.contains(path)) {
                files.append(path);
            }
        }
    }
    return files;
}

} // namespace orvel
