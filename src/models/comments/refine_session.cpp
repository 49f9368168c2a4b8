/*
 * Counts the unread comments of a take's thread, and carries the thread to and from JSON under the
 * same three keys in both directions.
 */
#include "models/comments/refine_session.h"

#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {

int RefineSession::unreadCount() const {
    return static_cast<int>(std::ranges::count_if(comments, [this](const RefineComment& comment) {
        // The comparison is strict, so a comment made at the very moment of the last look counts
        // as read.
        return !lastViewedAt || comment.createdAt > *lastViewedAt;
    }));
}

QString RefineSession::toString() const {
    return u"RefineSession(recording: %1, comments: %2)"_s.arg(recordingId,
                                                               QString::number(commentCount()));
}

Json RefineSession::toJson() const {
    return JsonWriter()
        .set("recordingId", recordingId)
        .set("comments", comments)
        .setUtc("lastViewedAt", lastViewedAt)
        .take();
}

RefineSession RefineSession::fromJson(const Json& json) {
    const JsonReader in(json);
    // Without a last look among these values, `unreadCount` counts the whole thread as unread.
    return {
        .recordingId = in.get<QString>("recordingId"),
        .comments = in.get<QList<RefineComment>>("comments"),
        .lastViewedAt = in.timeIfValid("lastViewedAt"),
    };
}

} // namespace orvel
