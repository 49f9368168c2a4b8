/*
 * Describes the marks of a passage row as plain values and turns a list of them into paint or into
 * hit zones. `drawPassageBadges` and `passageBadgeZones` both walk the list from its end and take
 * the same widths off the caller's cursor, so a zone lies over its picture only if both calls
 * start from an equal cursor and list. A zone other than `none` is what makes a badge a button.
 */
#include "views/passages/passage_badges.h"

#include "l10n/app_localizations.h"
#include "models/takes/translation_recording.h"
#include "utils/literals.h"
#include "views/kit/theme/painting.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>

#include <algorithm>

namespace orvel {
namespace {

constexpr int buttonSize = 48;
constexpr int sidePadding = 4;
constexpr int countGap = 2;
constexpr TextStyle countStyle = type::labelSmall.semiBold();

// A button is 48 wide whatever its icon. A mark is as wide as its parts: an icon of 14 with a
// count 8 wide gives 14 + (2 + 8) + 2 * 4 = 32, and an icon of 18 without a count gives 26.
int widthOf(const PassageBadge& badge) {
    if (badge.zone != PassageZone::none) {
        return buttonSize;
    }
    const int count = badge.count.isEmpty() ? 0 : countGap + textWidth(badge.count, countStyle);
    return badge.iconSize + count + 2 * sidePadding;
}

void drawPassageBadge(QPainter& painter, const QRect& rect, const PassageBadge& badge) {
    if (badge.count.isEmpty()) {
        drawIcon(painter, rect, badge.icon, badge.color, badge.iconSize);
        return;
    }
    // Spends the width in the parts that `widthOf` added up: 4, the icon, the gap of 2, then the
    // count with the end padding left over. A change to one needs the other.
    RowCursor parts(rect, directionOf(painter));
    parts.takeStart(sidePadding);
    drawIcon(painter, parts.takeStart(badge.iconSize, countGap), badge.icon, badge.color,
             badge.iconSize);
    drawText(painter, parts.rest(), badge.count, countStyle.colored(badge.color));
}

} // namespace

PassageBadge PassageBadge::newlyImported(const AppLocalizations& l10n) {
    return {.icon = Icon::FiberNew,
            .color = colors::orange700,
            .iconSize = 18,
            .tooltip = l10n.passageNewlyImported()};
}

PassageBadge PassageBadge::exported(const AppLocalizations& l10n) {
    return {.icon = Icon::CheckCircle,
            .color = colors::green700,
            .iconSize = 18,
            .tooltip = l10n.passageExported()};
}

PassageBadge PassageBadge::takes(int count, const AppLocalizations& l10n) {
    return {.icon = Icon::Mic,
            .color = colors::primary,
            .count = QString::number(count),
            .tooltip = l10n.recordingCount(count)};
}

PassageBadge PassageBadge::unreadComments(int count, const AppLocalizations& l10n) {
    return {.icon = Icon::ChatBubble,
            .color = colors::green,
            .count = QString::number(count),
            .tooltip = l10n.unreadCommentCount(count)};
}

PassageBadge PassageBadge::backTranslation(const AppLocalizations& l10n) {
    return {.icon = Icon::RecordVoiceOver,
            .color = colors::teal600,
            .tooltip = l10n.backTranslationLabel(),
            .zone = PassageZone::backTranslation};
}

PassageBadge PassageBadge::transcription(const AppLocalizations& l10n) {
    return {.icon = Icon::TextSnippet,
            .color = colors::green800,
            .tooltip = l10n.transcriptionLabel(),
            .zone = PassageZone::transcription};
}

PassageBadge PassageBadge::actions(const AppLocalizations& l10n) {
    return {.icon = Icon::MoreVert,
            .color = colors::onSurfaceVariant,
            .iconSize = 24,
            .tooltip = l10n.moreActions(),
            .zone = PassageZone::actions};
}

// No takes give zero and two false flags, for which `badges` returns an empty list.
PassageMediaBadges PassageMediaBadges::of(const QList<TranslationRecording>& takes) {
    return {static_cast<int>(takes.size()),
            std::ranges::any_of(takes, &TranslationRecording::hasBackTranslation),
            std::ranges::any_of(takes, &TranslationRecording::hasTranscription)};
}

PassageBadges PassageMediaBadges::badges(const AppLocalizations& l10n) const {
    PassageBadges shown;
    if (recordingCount > 0) {
        shown << PassageBadge::takes(recordingCount, l10n);
    }
    if (hasBackTranslation) {
        shown << PassageBadge::backTranslation(l10n);
    }
    if (hasTranscription) {
        shown << PassageBadge::transcription(l10n);
    }
    // The two text factories make buttons. Without their zone they shrink from 48 to 14 + 2 * 4 =
    // 22 and get the id -1, but they keep their tooltips.
    for (PassageBadge& badge : shown) {
        badge.zone = PassageZone::none;
    }
    return shown;
}

// Each zone but `backTranslation` gives the transcription section, so ask only for the two text
// zones.
QString verseTextSectionOf(PassageZone zone) {
    return zone == PassageZone::backTranslation ? u"back_translation"_s : u"transcription"_s;
}

void drawPassageBadges(QPainter& painter, RowCursor& line, const PassageBadges& badges) {
    // Going backwards puts the last badge outermost, so the row reads in list order.
    for (auto badge = badges.crbegin(); badge != badges.crend(); ++badge) {
        drawPassageBadge(painter, line.takeEnd(widthOf(*badge)), *badge);
    }
}

// The zones come out outermost first, in reverse of the badges. A button's id is the number of its
// `PassageZone`, such as 3 for `actions`.
QList<RowZone> passageBadgeZones(RowCursor& line, const PassageBadges& badges) {
    QList<RowZone> zones;
    for (auto badge = badges.crbegin(); badge != badges.crend(); ++badge) {
        const bool isButton = badge->zone != PassageZone::none;
        zones.append({.id = isButton ? static_cast<int>(badge->zone) : -1,
                      .rect = line.takeEnd(widthOf(*badge)),
                      .tooltip = badge->tooltip,
                      .isButton = isButton});
    }
    return zones;
}

} // namespace orvel
