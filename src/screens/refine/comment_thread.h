#pragma once

#include "screens/refine/comment_bubble.h"
#include "screens/refine/refine_context.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace orvel {

class FlexLayout;
class KeyedColumn;
class Label;
struct ThreadChange;
struct ThreadEntry;
template <typename Widget>
class TabbableDeferredSlot;

/// The comments on one take, oldest first, or the note that there are none. It updates in place.
///
/// A thread may hold thousands. They stand in groups, of which only those that come into view, and
/// the newest, which a new comment scrolls to, are made: opening and scrolling cost what is seen.
/// A change of the thread reaches only the group that holds the comment it changed.
class CommentThread : public QWidget {
    Q_OBJECT

public:
    CommentThread(const RefineContext& app, BubbleActions actions);

    /// Shows the thread of the take, or none for an empty id. Once it shows that take's thread, it
    /// takes in only what changed in it since.
    void showThread(const QString& takeId, bool isReadOnly);
    /// The notes play alongside the take, but not on once the tab is left.
    void pauseVoiceNotes();

private:
    using Slot = TabbableDeferredSlot<KeyedColumn>;
    class BubbleRow;

    /// A run of the thread's comments, in one column of their own.
    struct Group {
        Slot* slot = nullptr;
        qsizetype count = 0;
    };

    /// All that every bubble's look depends on beside its comment.
    struct Look {
        bool isReadOnly = false;
        QString language;
        QString fingerprint;
        /// What a comment's time of day is told against.
        QDate today;

        bool operator==(const Look&) const = default;
    };

    /// Lays the groups out anew for the whole thread.
    void rebuild();
    void apply(const QList<ThreadChange>& changes);
    void add(qsizetype place);
    void remove(qsizetype place);
    void splitIfLong(qsizetype group);
    /// The group that holds the comment at `place`, and the place of that group's first comment.
    [[nodiscard]] std::pair<qsizetype, qsizetype> groupAt(qsizetype place) const;
    [[nodiscard]] qsizetype indexOf(const Slot& slot) const;
    /// A group of `count` comments, to be put in the column.
    [[nodiscard]] Slot* makeSlot(qsizetype count);
    void insertGroup(qsizetype group, qsizetype count);
    void removeGroup(qsizetype group);
    /// Takes the made bubbles of the group out, to be taken in by whichever group now holds them.
    void releaseBubbles(const Slot& slot);
    /// Gives the group's bubbles the comments that stand in it now.
    void fillGroup(Slot& slot, KeyedColumn& rows);
    void fillStaleGroups();
    /// Lets the groups go that stand far out of view, but for the newest and the one that holds
    /// the keyboard, so that a thread read to its end does not hold all its bubbles.
    void unmakeFarGroups();
    /// The bubble taken out for `key`, or a new one.
    [[nodiscard]] BubbleRow* bubbleFor(const QString& key);

    const RefineContext& _app;
    BubbleActions _actions;
    QWidget* _rows;
    FlexLayout* _groupColumn;
    QList<Group> _groups;
    /// Made groups whose comments changed since their bubbles were given them.
    QSet<Slot*> _staleGroups;
    QString _takeId;
    /// The comments' revision that the groups show.
    quint64 _revision = 0;
    Look _look;
    bool _sweepScheduled = false;
    /// Only while the thread changes.
    QHash<QString, BubbleRow*> _movingBubbles;
    Label* _hint;
    QWidget* _empty = nullptr;
};

} // namespace orvel
