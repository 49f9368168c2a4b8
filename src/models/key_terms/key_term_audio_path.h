#pragma once

#include "models/key_terms/key_term_map.h"

#include <string_view>

// The recordings of key terms have absolute paths in memory and relative ones in stored records, so
// that a project survives a new support folder and can travel to another computer. An empty
// `supportDir` means that the folder is not known. A path that cannot be placed stays as it is.

namespace orvel {

inline constexpr QStringView keyTermAudioFolderName = u"project_key_terms";

/// The folder into which key terms are recorded. It is not made here.
[[nodiscard]] QString projectKeyTermAudioDirectory(const QString& supportDir);

/// The path from its last key term folder on, whatever support folder that lies in.
[[nodiscard]] std::optional<QString> keyTermAudioStoredSuffix(const QString& path);

[[nodiscard]] QString storeKeyTermAudioPath(const QString& path, const QString& supportDir);
[[nodiscard]] QString resolveKeyTermAudioPath(const QString& path, const QString& supportDir);

[[nodiscard]] KeyTermMap withStoredKeyTermAudio(const KeyTermMap& terms, const QString& supportDir);
[[nodiscard]] KeyTermMap withResolvedKeyTermAudio(const KeyTermMap& terms,
                                                  const QString& supportDir);

/// Whether storing would change some path.
[[nodiscard]] bool keyTermAudioNeedsMigration(const KeyTermMap& terms,
                                              const QString& supportDir = {});
/// The same for terms in their stored form, the JSON text of a project's "keyTerms", read without
/// decoding them. It may also say yes for a path that a repeated key hides, but never no where the
/// decoded terms would need it. The text must be JSON.
[[nodiscard]] bool storedKeyTermAudioNeedsMigration(std::string_view terms,
                                                    const QString& supportDir);
/// Whether some path can be resolved only with the support folder.
[[nodiscard]] bool keyTermAudioNeedsSupportRoot(const KeyTermMap& terms);

/// The project record lies above this library, which therefore knows it only by its glossary.
template <typename T>
concept HoldsKeyTerms = std::same_as<decltype(T::keyTerms), KeyTermMap>;

template <HoldsKeyTerms Project>
[[nodiscard]] Project projectWithStoredKeyTermAudio(Project project,
                                                    const QString& supportDir = {}) {
    project.keyTerms = withStoredKeyTermAudio(project.keyTerms, supportDir);
    return project;
}

template <HoldsKeyTerms Project>
[[nodiscard]] Project projectWithResolvedKeyTermAudio(Project project, const QString& supportDir) {
    project.keyTerms = withResolvedKeyTermAudio(project.keyTerms, supportDir);
    return project;
}

} // namespace orvel
