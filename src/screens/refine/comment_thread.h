#pragma once

#include "screens/refine/comment_bubble.h"
#include "screens/refine/refine_context.h"

namespace orvel {

class KeyedColumn;
class Label;

/// The comments on one take, oldest first, or the note that there are none. It updates in place.
class CommentThread : public QWidget {
    Q_OBJECT

public:
    CommentThread(const RefineContext& app, BubbleActions actions);

    void setComments(const QList<RefineComment>& comments, bool isReadOnly);

private:
    const RefineContext& _app;
    BubbleActions _actions;
    KeyedColumn* _rows;
    Label* _hint;
    QWidget* _empty = nullptr;
};

} // namespace orvel
