#include "screens/refine/comment_thread.h"

#include "screens/refine/refine_context.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/lists/keyed_column.h"

#include <QSet>

namespace orvel {

namespace {

/// Left free beside a bubble, on the side that is not its author's.
constexpr int bubbleInset = 48;

/// Keeps a bubble to its author's side.
class BubbleRow : public QWidget {
public:
    explicit BubbleRow(CommentBubble* bubble) : _bubble(bubble), _line(row({bubble})) {
        setLayout(_line);
    }

    void setComment(const RefineComment& comment, bool isReadOnly) {
        _bubble->setComment(comment, isReadOnly);
        const bool isMine = _bubble->isMine();
        if (std::exchange(_isMine, isMine) != isMine) {
            _line->setOptions(
                {.padding = {isMine ? bubbleInset : 0, 0, isMine ? 0 : bubbleInset, 0},
                 .justify = isMine ? Align::End : Align::Start});
        }
    }

private:
    CommentBubble* _bubble;
    FlexLayout* _line;
    std::optional<bool> _isMine;
};

struct KeyedComment {
    QString key;
    const RefineComment* comment = nullptr;
};

/// Comments from two installs may share an id.
QList<KeyedComment> withUniqueKeys(const QList<RefineComment>& comments) {
    QList<KeyedComment> keyed;
    QSet<QString> taken;
    for (const RefineComment& comment : comments) {
        QString key = comment.recordingId + u'/' + comment.id;
        while (taken.contains(key)) {
            key += u'+';
        }
        taken.insert(key);
        keyed.append({key, &comment});
    }
    return keyed;
}

} // namespace

CommentThread::CommentThread(const RefineContext& app, BubbleActions actions)
    : _app(app),
      _actions(std::move(actions)),
      _rows(new KeyedColumn({.padding = {12, 8}, .spacing = 8, .maxWidth = readingWidth})),
      _hint(new Label({.style = type::bodySmall.muted(), .align = TextAlign::Center})) {
    auto* title =
        new Label({.style = type::bodyLarge.colored(colors::outline), .align = TextAlign::Center});
    _empty = boxed(column(
        {.padding = {16, 12}, .spacing = 4, .align = Align::Center, .justify = Align::Center},
        {padded({0, 0, 0, 8}, iconView(Icon::ChatBubbleOutline, 48, colors::outline)), title,
         _hint}));
    setLayout(column({_rows, expanded(_empty)}));
    app.ui.onLanguage(this, [this, title](const AppLocalizations& l10n) {
        title->setText(l10n.noCommentsYet());
        _hint->setText(l10n.addCommentsHint());
    });
}

void CommentThread::setComments(const QList<RefineComment>& comments, bool isReadOnly) {
    _rows->sync(
        withUniqueKeys(comments), &KeyedComment::key,
        [this](const KeyedComment&) { return new BubbleRow(new CommentBubble(_app, _actions)); },
        [isReadOnly](BubbleRow& bubble, const KeyedComment& entry) {
            bubble.setComment(*entry.comment, isReadOnly);
        });
    _rows->setVisible(!comments.isEmpty());
    _empty->setVisible(comments.isEmpty());
    _hint->setVisible(!isReadOnly);
}

} // namespace orvel
