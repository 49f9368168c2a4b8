#pragma once

#include "l10n/app_localizations.h"
#include "services/get_content/content_activity.h"
#include "services/get_content/content_sections.h"
#include "views/kit/theme/icon_names.h"

#include <QSet>

namespace orvel {

/// What one download control shows.
enum class AffordanceState { available, partial, downloading, done, offline };

/// One download control of the list: a type icon with a status glyph above the size, or a ring
/// while something downloads.
struct Affordance {
    AffordanceState state = AffordanceState::available;
    QString sizeText;
    Icon typeIcon = Icon::None;
    /// Of the ring; none spins it without a value.
    std::optional<double> progress;
    /// In place of the type icon inside the ring: the pause or play glyph of a section's run.
    std::optional<Icon> glyph;
    bool isTappable = false;
    bool online = true;
    QString tooltip;
    /// The orange button of an update in place of the control.
    bool isUpgrade = false;

    bool operator==(const Affordance&) const = default;
};

enum class ContentRowKind { header, book, total };

/// One row of the resource list: a section's header, a book of an open section, or the total on
/// the device.
struct ContentRow {
    ContentRowKind kind = ContentRowKind::header;
    /// Unique in the list.
    QString key;
    QString sectionId;
    /// Of a book row.
    QString entryId;
    QString title;
    QString subtitle;
    bool isExpandable = false;
    bool isExpanded = false;
    bool isCollapsible = false;
    std::optional<Affordance> text;
    std::optional<Affordance> audio;
    bool hasMore = false;
    bool isHighlighted = false;
    /// The last book of an open section, which leaves a gap under it.
    bool endsSection = false;
    /// Only what places the row in the list: a header's controls are worked out once it shows.
    bool isOutline = false;

    [[nodiscard]] QString name() const { return title; }
    [[nodiscard]] bool isTappable() const { return kind != ContentRowKind::total; }

    bool operator==(const ContentRow&) const = default;
};

struct ContentRowsInput {
    const QList<ContentSection>* sections = nullptr;
    std::optional<int> selectedBook;
    std::optional<int> highlightedBook;
    QSet<QString> expandedSections;
    bool online = true;
    /// Of every bundle on disk and of the media cache; no total row when 0.
    qint64 bytesOnDevice = 0;
    /// None when nothing runs, as before anything could.
    const ContentActivity* activity = nullptr;
    /// Whether entries can be removed here, which gives rows their "more" button.
    bool canRemove = true;
};

/// The rows of the resource list, each section's header worked out only once it is shown: every
/// change of the list lays out all sections, and the screen shows a handful.
class ContentRowBuilder {
public:
    ContentRowBuilder(const ContentRowsInput& input, const AppLocalizations& l10n);
    ContentRowBuilder(const ContentRowBuilder&) = delete;
    ContentRowBuilder& operator=(const ContentRowBuilder&) = delete;

    /// Every row in order, the headers in outline.
    [[nodiscard]] QList<ContentRow> outline() const;
    /// Works out a header in outline; one of a section it does not know stays as it is.
    void complete(ContentRow& row) const;
    /// Whether some row may show work under way.
    [[nodiscard]] bool mayBeBusy() const;
    [[nodiscard]] const AppLocalizations& l10n() const { return _l10n; }

private:
    ContentRowsInput _input;
    QList<ContentSection> _sections;
    AppLocalizations _l10n;
    mutable QHash<QString, qsizetype> _sectionsById;
};

/// Every row, worked out.
[[nodiscard]] QList<ContentRow> buildContentRows(const ContentRowsInput& input,
                                                 const AppLocalizations& l10n);

/// The icon of what a kind of content delivers.
[[nodiscard]] Icon artifactIcon(ContentType type);

/// The state of a control over several entries, of which `satisfied` of `total` need nothing.
[[nodiscard]] Affordance aggregateAffordance(const QString& label, const QString& doneTooltip,
                                             int satisfied, int total, const QString& sizeText,
                                             Icon typeIcon, bool online);

} // namespace orvel
