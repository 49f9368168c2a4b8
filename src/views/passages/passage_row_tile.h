#pragma once

#include "models/takes/recording_status.h"
#include "views/passages/passage_badges.h"

namespace orvel {

struct Pericope;

/// One painted row of a passage list, with nothing left to look up.
struct PassageRowTile {
    enum class Form {
        /// A status, the reference in a chip beside the title, and a line of detail under them.
        work,
        /// The reference in a chip, beside a title of up to two lines.
        chip,
        /// A large title of up to two lines, over the reference.
        titled,
    };

    static constexpr int workHeight = 68;
    static constexpr int chipHeight = 56;
    /// The height of a titled row with `reference` under its title, in a list of this width.
    [[nodiscard]] static int titledHeight(const QString& title, bool hasReference, int width);

    /// A work row with the passage's reference, and with its title where that says something else.
    [[nodiscard]] static PassageRowTile ofWork(const Pericope& pericope,
                                               const AppLocalizations& l10n);

    Form form = Form::work;
    std::optional<RecordingStatus> status;
    /// The reference, the title and the detail may come from another install's records. They are
    /// drawn without control characters, which a font would draw as boxes, and the title as
    /// `isolatedName` sets it apart, so that no mark of direction in it turns it around.
    QString reference;
    QString title;
    QString detail;
    PassageBadges trailing;
    bool selected = false;

    /// What a screen reader says.
    [[nodiscard]] QString name() const;
    /// What a screen reader says after the name: the status, the line of detail and what the
    /// badges tell, which the eye reads off the row.
    [[nodiscard]] QString description(const AppLocalizations& l10n) const;
    /// `endRoom` is left free for a widget after the badges.
    void draw(QPainter& painter, const QRect& rect, int endRoom = 0) const;
    [[nodiscard]] QList<RowZone> zones(const QRect& rect, Qt::LayoutDirection direction,
                                       const AppLocalizations& l10n) const;

    bool operator==(const PassageRowTile&) const = default;
};

/// The hairline under a row, which leads the eye from its text to its badges.
void drawRowRule(QPainter& painter, const QRect& row);

} // namespace orvel
