#pragma once

#include "views/kit/theme/colors.h"
#include "views/term_marks/term_mark_caption.h"
#include "views/term_marks/term_mark_geometry.h"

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
    void placeButtons();
    /// The flags are one stop for Tab, at the one the keyboard last reached; the arrows along the
    /// track, Home and End move between them.
    void keepOneTabStop();
    [[nodiscard]] QList<qsizetype> flagsAlongTrack() const;
    void stepFocus(qsizetype from, Qt::Key key);
    void addButton();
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
    QList<double> _captionWidths;
    QList<bool> _captionShown;
    QWidget* _buttonTrack;
    QList<TrackStop*> _buttons;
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
