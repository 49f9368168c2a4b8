#pragma once

#include "screens/refine/comment_bubble.h"
#include "screens/refine/refine_context.h"

#include <QHash>
#include <QSet>

namespace orvel {

class FlexLayout;
class KeyedColumn;
class Label;
template <typename Widget>
class TabbableDeferredSlot;

/// The comments on one take, oldest first, or the note that there are none. It updates in place.
///
/// A thread may hold thousands. They stand in groups, of which only those that come into view, and
/// the newest, which a new comment scrolls to, are made: opening and scrolling cost what is seen.
class CommentThread : public QWidget {
    Q_OBJECT

public:
    CommentThread(const RefineContext& app, BubbleActions actions);

    void setComments(const QList<RefineComment>& comments, bool isReadOnly);

private:
    using Group = TabbableDeferredSlot<KeyedColumn>;
    class BubbleRow;

    [[nodiscard]] Group* makeGroup(qsizetype comments);
    void resizeGroups(qsizetype comments);
    void fillGroups(const QList<RefineComment>& comments, const QStringList& keys, bool isReadOnly);
    /// Takes out of their groups the made bubbles whose comments now stand in another group, as
    /// comments came or went before them, so that they go there as they are and a voice note
    /// plays on; gives the groups that take them in.
    [[nodiscard]] QSet<qsizetype> releaseMovedBubbles(const QStringList& keys);
    /// The bubble taken out for `key`, or a new one.
    [[nodiscard]] BubbleRow* bubbleFor(const QString& key);

    const RefineContext& _app;
    BubbleActions _actions;
    QWidget* _rows;
    FlexLayout* _groupColumn;
    QList<Group*> _groups;
    /// Only while the comments are set.
    QHash<QString, BubbleRow*> _movingBubbles;
    Label* _hint;
    QWidget* _empty = nullptr;
};

} // namespace orvel
