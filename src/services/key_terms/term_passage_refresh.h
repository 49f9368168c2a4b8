#pragma once

#include "models/key_terms/project_key_term.h"
#include "utils/task.h"

#include <QList>

#include <functional>
#include <optional>

namespace orvel {

class ContentBundleFingerprints;
class ContentBundleService;
class DictionaryContentService;
class FiaContentService;
class ResourceStorageState;

/// The passages of one source as installed content gives them now; none when the source is not
/// available on this device. An empty list is a source that names no passage.
using TermPassageLookup =
    std::function<std::optional<QList<TermPassageRange>>(const TermSourcePointer& source)>;

enum class TermPassageRefreshStatus { updated, unchanged, sourceUnavailable };

/// "TermPassageRefreshStatus.updated".
[[nodiscard]] QString termPassageRefreshStatusText(TermPassageRefreshStatus status);

struct TermPassageRefresh {
    ProjectKeyTerm term;
    TermPassageRefreshStatus status = TermPassageRefreshStatus::sourceUnavailable;
};

/// The installed content that a refresh reads. The readers must outlive the lookup.
struct TermPassageRefreshReaders {
    ContentBundleService& bundles;
    FiaContentService& guides;
    DictionaryContentService& dictionary;
    DictionaryContentService& translationWords;
    const ResourceStorageState& storage;
    ContentBundleFingerprints& fingerprints;
};

/// Brings the readers up to date and reads the installed glossaries once for the term's
/// delivered sources. Throws when a reload or the listing of the bundles fails.
[[nodiscard]] QCoro::Task<TermPassageLookup>
loadTermPassageRefreshSources(TermPassageRefreshReaders readers, ProjectKeyTerm term);

/// Recomputes the term's seeded passages from its sources, all or nothing; the hand-set ranges
/// stay. Saves nothing.
[[nodiscard]] TermPassageRefresh refreshSeededTermPassages(const TermPassageLookup& lookup,
                                                           const ProjectKeyTerm& term);

} // namespace orvel
