#pragma once

#include "utils/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvel {

enum class HelperTurnRole { user, assistant };

/// One message of a conversation with the helper.
struct HelperTurn {
    QString id;
    HelperTurnRole role = HelperTurnRole::user;
    QString text;
    bool pinned = false;
    /// The answer as speech. Never stored.
    std::optional<QString> voiceAudioBase64;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static HelperTurn fromJson(const Json& json);

    bool operator==(const HelperTurn&) const = default;
};

/// One stored conversation with the helper, about a take or a passage.
struct HelperChatThread {
    QString conversationId;
    QList<HelperTurn> turns;
    std::optional<qint64> lastSentBriefRevision;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static HelperChatThread fromJson(const Json& json);

    bool operator==(const HelperChatThread&) const = default;
};

/// The keys under which a project keeps the conversation about a take, and about a passage.
[[nodiscard]] QString refineThreadKey(const QString& pericopeId, const QString& recordingId);
[[nodiscard]] QString studyThreadKey(const QString& pericopeId);

} // namespace orvel
