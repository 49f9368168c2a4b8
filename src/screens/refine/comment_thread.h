#pragma once

#include "screens/refine/comment_bubble.h"
#include "screens/refine/refine_context.h"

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

    [[nodiscard]] Group* makeGroup(qsizetype comments);

    const RefineContext& _app;
    BubbleActions _actions;
    QWidget* _rows;
    FlexLayout* _groupColumn;
    QList<Group*> _groups;
    Label* _hint;
    QWidget* _empty = nullptr;
};

} // namespace orvel
