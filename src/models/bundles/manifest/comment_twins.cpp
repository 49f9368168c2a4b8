/*
 * Gives comments that share an id distinct ids for travel, and finds out later which comment such
 * an id came from. The derived id is a hash of the take and a place on it, so nothing has to be
 * stored: `twinCopyOf` simply computes the candidates again. Both directions therefore depend on
 * `twinId` staying the same and on a take's comments keeping their order.
 */
#include "models/bundles/manifest/comment_twins.h"

#include "models/bundles/manifest/bundle_records.h"
#include "utils/hash.h"

#include <QHash>
#include <QSet>

namespace orvel {
namespace {

/// Enough to tell apart the twins of one id, which are few.
constexpr qsizetype twinTokenLength = 12;

QString twinId(const QString& id, const QString& takeId, int place) {
    return id + u'_' + sha256Hex(takeId + u'/' + QString::number(place)).left(twinTokenLength);
}

} // namespace

QStringList partedCommentIds(const QList<std::pair<QString, QString>>& idsAndTakes) {
    // All original ids are gathered first, so that a derived id cannot collide with an original
    // one that comes later in the list.
    QSet<QString> taken;
    for (const auto& [id, takeId] : idsAndTakes) {
        taken.insert(id);
    }
    QSet<QString> given;
    QHash<std::pair<QString, QString>, int> placesOnTake;
    QStringList ids;
    ids.reserve(idsAndTakes.size());
    for (const auto& [id, takeId] : idsAndTakes) {
        // Counts per id and take, including the comment that keeps its id. For c1 on take A twice
        // and then on take B, the first stays c1, the second is hashed with A and 1, the third
        // with B and 0.
        int& place = placesOnTake[{id, takeId}];
        // An empty id is refused as it is.
        if (id.isEmpty() || !given.contains(id)) {
            given.insert(id);
            ids.append(id);
            ++place;
            continue;
        }
        QString parted = twinId(id, takeId, place);
        while (taken.contains(parted) || given.contains(parted)) {
            parted = twinId(id, takeId, ++place);
        }
        ++place;
        given.insert(parted);
        ids.append(parted);
    }
    return ids;
}

void partCommentTwins(QList<BundleComment>& comments) {
    QList<std::pair<QString, QString>> idsAndTakes;
    idsAndTakes.reserve(comments.size());
    for (const BundleComment& comment : comments) {
        idsAndTakes.append({comment.id, comment.recordingId});
    }
    const QStringList ids = partedCommentIds(idsAndTakes);
    for (qsizetype index = 0; index < comments.size(); ++index) {
        comments[index].id = ids[index];
    }
}

std::optional<qsizetype> twinCopyOf(const QString& travelled, const QString& id,
                                    const QString& takeId, qsizetype copies) {
    // Rules out most ids by their shape, before any hashing.
    if (twinBaseOf(travelled) != id) {
        return std::nullopt;
    }
    // A twin's place counts the copies of its id on its take before it.
    for (qsizetype copy = 0; copy < copies; ++copy) {
        if (twinId(id, takeId, int(copy)) == travelled) {
            return copy;
        }
    }
    return std::nullopt;
}

QString twinBaseOf(const QString& travelled) {
    const qsizetype mark = travelled.lastIndexOf(u'_');
    // Refuses an id with no "_", with nothing before it, or with a tail of another length. The
    // tail itself is not compared with a hash here; `twinCopyOf` does that.
    if (mark <= 0 || travelled.size() - mark - 1 != twinTokenLength) {
        return {};
    }
    return travelled.first(mark);
}

} // namespace orvel
