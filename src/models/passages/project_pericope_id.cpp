/*
 * Ties a passage id to its reference: one function builds the id, one reads the segment index off
 * its end, and the last uses both to find the single range that a segment covers.
 */
#include "models/passages/project_pericope_id.h"

#include "scripture/index_reference.h"
#include "utils/text.h"

namespace orvel {
namespace {

constexpr QStringView idPrefix = u"project-";

} // namespace

QString buildProjectPericopeId(const QString& indexReference,
                               std::optional<int> compositeSegmentIndex) {
    const QString id = idPrefix.toString() + indexReference;
    return compositeSegmentIndex ? id + u'#' + QString::number(*compositeSegmentIndex) : id;
}

std::optional<int> parseCompositeFacetSegmentIndex(QStringView id) {
    const qsizetype hash = id.lastIndexOf(u'#');
    // Without a '#' `hash` is -1, and right after the prefix it is 8; both are refused.
    if (!id.startsWith(idPrefix) || hash <= idPrefix.size()) {
        return std::nullopt;
    }
    return parseInt(id.sliced(hash + 1));
}

QString indexReferenceForExportChapterExpansion(const Pericope& pericope) {
    const auto index = parseCompositeFacetSegmentIndex(pericope.id);
    // Rebuilding the id rules out a '#' that belongs to the reference itself.
    if (!index || pericope.id != buildProjectPericopeId(pericope.indexReference, index)) {
        return pericope.indexReference;
    }
    return splitIndexReferences(pericope.indexReference).value(*index, pericope.indexReference);
}

} // namespace orvel
