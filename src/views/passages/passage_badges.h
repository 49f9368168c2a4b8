#pragma once

#include "views/kit/lists/list_view.h"
#include "views/kit/theme/icon.h"

namespace orvel {

class AppLocalizations;
struct TranslationRecording;

/// What a tap on a badge asks for. The values are the ids of its `RowZone`.
enum class PassageZone { none, backTranslation, transcription, actions };

/// A small mark at the end of a painted passage row: an icon, perhaps with a count, or a button.
struct PassageBadge {
    Icon icon = Icon::None;
    QColor color;
    int iconSize = 14;
    QString count;
    QString tooltip;
    PassageZone zone = PassageZone::none;

    [[nodiscard]] static PassageBadge newlyImported(const AppLocalizations& l10n);
    [[nodiscard]] static PassageBadge exported(const AppLocalizations& l10n);
    [[nodiscard]] static PassageBadge takes(int count, const AppLocalizations& l10n);
    [[nodiscard]] static PassageBadge unreadComments(int count, const AppLocalizations& l10n);
    /// The buttons that open a take's texts, and the one that opens the row's actions.
    [[nodiscard]] static PassageBadge backTranslation(const AppLocalizations& l10n);
    [[nodiscard]] static PassageBadge transcription(const AppLocalizations& l10n);
    [[nodiscard]] static PassageBadge actions(const AppLocalizations& l10n);

    bool operator==(const PassageBadge&) const = default;
};

using PassageBadges = QList<PassageBadge>;

/// What has been recorded and written for a passage, as badges that are not buttons.
struct PassageMediaBadges {
    int recordingCount = 0;
    bool hasBackTranslation = false;
    bool hasTranscription = false;

    [[nodiscard]] static PassageMediaBadges of(const QList<TranslationRecording>& takes);

    [[nodiscard]] PassageBadges badges(const AppLocalizations& l10n) const;

    bool operator==(const PassageMediaBadges&) const = default;
};

/// The section of a take's texts that a text badge opens.
[[nodiscard]] QString verseTextSectionOf(PassageZone zone);

/// These two take the badges' room off the end of `line`. Badges that are not buttons have
/// negative zone ids.
void drawPassageBadges(QPainter& painter, RowCursor& line, const PassageBadges& badges);
[[nodiscard]] QList<RowZone> passageBadgeZones(RowCursor& line, const PassageBadges& badges);

} // namespace orvel
