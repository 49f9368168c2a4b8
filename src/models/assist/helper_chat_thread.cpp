#include "models/assist/helper_chat_thread.h"

#include "utils/enum_codes.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/uuid.h"

#include <QSet>

namespace orvel {
namespace {

constexpr auto roleCodes = enumCodes<HelperTurnRole>(u"user", u"assistant");

} // namespace

Json HelperTurn::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("role", roleCodes.codeOf(role))
        .set("text", text)
        .setUnless("pinned", pinned, false)
        .take();
}

HelperTurn HelperTurn::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .id = in.idOrNew("id"),
        .role = roleCodes.find(in.lenient<QString>("role")).value_or(HelperTurnRole::assistant),
        .text = in.get<QString>("text"),
        .pinned = in.get<bool>("pinned"),
    };
}

Json HelperChatThread::toJson() const {
    return JsonWriter()
        .set("conversationId", conversationId)
        .setIfNotEmpty("turns", turns)
        .setIfPresent("lastSentBriefRevision", lastSentBriefRevision)
        .take();
}

HelperChatThread HelperChatThread::fromJson(const Json& json) {
    const JsonReader in(json);
    // The turns the user pinned are kept past one that no longer reads, which alone is lost.
    QList<HelperTurn> turns = in.validItems<HelperTurn>("turns");
    // A turn is starred and deleted by its id: a copied turn of an edited file would otherwise go
    // with the one that the user deleted.
    QSet<QString> ids;
    for (HelperTurn& turn : turns) {
        if (ids.contains(turn.id)) {
            turn.id = newUuid();
        }
        ids.insert(turn.id);
    }
    return {
        .conversationId = in.idOrNew("conversationId"),
        .turns = std::move(turns),
        .lastSentBriefRevision = in.tryGet<qint64>("lastSentBriefRevision"),
    };
}

QString refineThreadKey(const QString& pericopeId, const QString& recordingId) {
    return u"refine:%1:%2"_s.arg(pericopeId, recordingId);
}

QString studyThreadKey(const QString& pericopeId) {
    return u"study:"_s + pericopeId;
}

} // namespace orvel
