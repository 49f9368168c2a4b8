/*
 * Merges two glossaries term by term: `mergeProjectKeyTerms` starts from a copy of the local map
 * and lets an incoming term in when its id is new or its `keyTermOrderStamp` is strictly later.
 */
#include "models/key_terms/key_term_merge.h"

namespace orvel {

std::optional<Timestamp> keyTermOrderStamp(const ProjectKeyTerm& term) {
    const Timestamp stamp = term.isDeleted() ? *term.deletedAt : term.updatedAt;
    return stamp == unknownTimestamp ? std::nullopt : std::make_optional(stamp.toUtc());
}

ProjectKeyTermMerge mergeProjectKeyTerms(const KeyTermMap& local, const KeyTermMap& incoming) {
    ProjectKeyTermMerge merge{.terms = local};
    for (const auto& [id, theirs] : incoming) {
        if (const ProjectKeyTerm* ours = local.find(id)) {
            const auto ourStamp = keyTermOrderStamp(*ours);
            const auto theirStamp = keyTermOrderStamp(theirs);
            // Equal stamps keep the local term, as does an unknown stamp on either side.
            if (!ourStamp || !theirStamp || *theirStamp <= *ourStamp) {
                continue;
            }
            // A winning tombstone owns no paths, so all of our term's owned audio is then
            // reported.
            const QStringList stillOwned = theirs.ownedAudioPaths();
            for (const QString& path : ours->ownedAudioPaths()) {
                if (!stillOwned.contains(path)) {
                    merge.replacedAudio.append(path);
                }
            }
        }
        merge.terms.insert(id, theirs);
    }
    return merge;
}

} // namespace orvel
