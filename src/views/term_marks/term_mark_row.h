#pragma once

#include "views/kit/theme/colors.h"
#include "views/term_marks/term_mark_caption.h"
#include "views/term_marks/term_mark_geometry.h"

#include <QHash>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <limits>
#include <optional>

namespace orvel {

class TrackStop;

using TermMarkAction = std::function<void(const TakeTermMark&)>;
using TermGroupAction = std::function<void(const QList<TakeTermMark>&)>;

struct TermMarkRowStyle {
    int flagSize = 16;
    /// From the bottom of the lane to the bottom of the flags.
    int flagBottomInset = 4;
    QColor color = colors::tertiary;
    /// Of every mark but the active one.
    double inactiveOpacity = 1;
    double captionFontSize = 11;
    /// Behind captions, to keep them readable over a waveform.
    QColor captionBackground;
    bool stems = false;
    /// Draws marks that lie close together as one flag with a count.
    bool grouped = true;

    bool operator==(const TermMarkRowStyle&) const = default;
};

/// Marks, and where they lie on a track.
struct TermMarkLane {
    QList<TakeTermMark> marks;
    /// The centre of each mark.
    QList<double> xs;
    /// Indexed like the marks, or empty.
    QList<TermMarkCaption> captions;
    /// Of the whole track.
    double width = 0;
    double pixelsPerSecond = 0;
    /// The end of the track: a mark kept past it is named as standing there.
    qint64 lastMs = std::numeric_limits<qint64>::max();
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
    int activeIndex = -1;
    /// Only announced.
    bool enabled = true;

    bool operator==(const TermMarkLane&) const = default;
};

/// The bookmark flags of a take's key terms. The widget is only as wide as the visible part of its
/// track, and shows the part at its scroll offset. It lets the pointer through: its host finds out
/// what a press means, with `tapAt` if it likes.
class TermMarkRow : public QWidget {
    Q_OBJECT

public:
    explicit TermMarkRow(const TermMarkRowStyle& style = {});

    void setRowStyle(const TermMarkRowStyle& style);
    [[nodiscard]] const TermMarkLane& lane() const { return _lane; }
    void setLane(const TermMarkLane& lane);
    /// The x of the track that lies at the widget's left edge.
    void setScrollOffset(double offset);

    /// With this, each mark is also a button for the keyboard and for screen readers.
    void setOnMarkTap(TermMarkAction action);
    /// Without this, a group stands for its first mark.
    void setOnGroupTap(TermGroupAction action) { _onGroupTap = std::move(action); }

    /// Runs the action for the flag near `x` of the widget. False when there is no such flag, or
    /// no action at all.
    bool tapAt(double x);

signals:
    /// The keyboard reached a flag, which the host should scroll into view.
    void flagFocused(double trackX);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void measureCaptions();
    void layOut();
    /// Gives every mark its button, a batch per turn of the event loop along the track, so that a
    /// take of thousands of marks shows its flags at once and the window never waits for them all.
    void placeButtons();
    void placeNextButtons();
    /// Makes or moves the button of one mark now, as when the keyboard comes to it. A new one
    /// goes into `batch` when given.
    TrackStop& placeButton(qsizetype index, QWidget* batch = nullptr);
    /// A part of the track, hidden while a batch of buttons is made in it.
    [[nodiscard]] QWidget* openBatch();
    void removeSpareButtons(qsizetype wanted);
    /// The flags are one stop for Tab, at the one the keyboard last reached; the arrows along the
    /// track, Home and End move between them.
    void setTabStop(std::optional<qsizetype> index);
    void stepFocus(qsizetype from, Qt::Key key);
    [[nodiscard]] double flagTop() const;
    [[nodiscard]] QRectF flagRect(int index) const;
    [[nodiscard]] QColor colorFor(int index) const;
    [[nodiscard]] QColor inactiveColor() const;
    /// The groups whose flag, count or caption may lie between the two x of the track.
    [[nodiscard]] QList<const TermMarkGroup*> groupsNear(double from, double to) const;
    /// Of the groups' first marks.
    void drawStems(QPainter& painter, const QList<const TermMarkGroup*>& groups) const;
    /// What a group's count takes beside its flag, with the gap beyond it.
    [[nodiscard]] double countRoom(const TermMarkGroup& group) const;
    [[nodiscard]] bool countGoesLeft(const TermMarkGroup& group) const;
    void drawCount(QPainter& painter, const TermMarkGroup& group, bool goesLeft) const;
    /// Past the group's count, `countRoom` further, when that stands on the caption's side.
    void drawCaption(QPainter& painter, int index, std::optional<bool> countGoesLeft,
                     double countRoom) const;

    TermMarkRowStyle _style;
    TermMarkLane _lane;
    double _scrollOffset = 0;
    TermMarkAction _onMarkTap;
    TermGroupAction _onGroupTap;

    QList<TermMarkGroup> _groups;
    /// The places of the groups in `_groups`, by where their flags stand on the track.
    QList<qsizetype> _groupsAlongTrack;
    /// The marks from left to right: the track reads so in every language, whatever order the
    /// marks are stored in.
    QList<qsizetype> _alongTrack;
    QList<double> _captionWidths;
    QList<bool> _captionShown;
    QWidget* _buttonTrack;
    /// Indexed like the marks; null for a mark whose button is not made yet.
    QList<TrackStop*> _buttons;
    /// How far along the track the buttons have been placed since the marks last moved.
    qsizetype _placedAlongTrack = 0;
    /// The parts of the track that buttons were made in, with how many of them each still holds.
    QHash<QWidget*, int> _batches;
    QTimer _placing;
    std::optional<qsizetype> _tabStop;
};

/// The lane under a zoomable track: 48 high, with grouped flags that take their own taps. It hides
/// itself while it has no marks.
class TermMarkFlagStrip : public TermMarkRow {
    Q_OBJECT

public:
    TermMarkFlagStrip();

    void setMarks(const QList<TakeTermMark>& marks, double contentWidth, double pixelsPerSecond);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF _pressPosition;
};

} // namespace orvel
