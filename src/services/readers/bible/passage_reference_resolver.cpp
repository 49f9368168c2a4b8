/*
 * Turns cited text into a reference that can be opened, and then into a hit that says where.
 * resolve parses the text and keeps the reference only if an own recording or a servable Bible
 * passage backs it; hitFromPassageSpec builds on that and lets the local resolver answer first.
 */
#include "services/readers/bible/passage_reference_resolver.h"

#include "services/readers/bible/bible_service.h"

namespace orvel {

PassageReferenceResolver::PassageReferenceResolver(const BibleService& bible,
                                                   OwnRecordingTest hasOwnRecording,
                                                   QString shortLinkHost)
    : _bible(bible),
      _hasOwnRecording(std::move(hasOwnRecording)),
      _shortLinkHost(std::move(shortLinkHost)) {}

std::optional<ResolvedPassageReference>
PassageReferenceResolver::resolve(const QString& text) const {
    const auto reference = parsePassageReference(text, _shortLinkHost);
    if (!reference) {
        return std::nullopt;
    }
    // The test may be unset, which counts as no recording. An own recording also spares the Bible
    // lookup below.
    const bool own = _hasOwnRecording && _hasOwnRecording(*reference);
    if (!own && !_bible.findPassage(*reference)) {
        return std::nullopt;
    }
    return ResolvedPassageReference{*reference, own};
}

std::optional<LocalReferenceHit> hitFromPassageSpec(const LocalReferenceResolver& local,
                                                    const PassageReferenceResolver& passages,
                                                    const QString& passageText) {
    const auto resolved = passages.resolve(passageText);
    if (!resolved) {
        return std::nullopt;
    }
    LocalReferenceHit hit = local.resolve(resolved->indexReference);
    if (hit.kind != LocalReferenceKind::none) {
        return hit;
    }
    // Without an own recording, resolve succeeds only when a Bible has the passage, so
    // referenceEdition is the one case left.
    return LocalReferenceHit{resolved->indexReference,
                             resolved->ownRecording ? LocalReferenceKind::ownRecording
                                                    : LocalReferenceKind::referenceEdition,
                             std::nullopt};
}

} // namespace orvel
