#include "screens/refine/comment_thread.h"

#include "screens/refine/refine_context.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/deferred_slot.h"
#include "views/kit/lists/keyed_column.h"

#include <QApplication>
#include <QPointer>
#include <QSet>

#include <numeric>

namespace orvel {

namespace {

/// Left free beside a bubble, on the side that is not its author's.
constexpr int bubbleInset = 48;
constexpr int bubbleSpacing = 8;
constexpr qsizetype commentsPerGroup = 32;
/// What a group that is not made yet takes for each of its comments: a short text comment.
constexpr int estimatedBubbleHeight = 96;

/// A key for each comment; comments from two installs may share an id.
QStringList uniqueKeys(const QList<RefineComment>& comments) {
    QStringList keys;
    keys.reserve(comments.size());
    QSet<QString> taken;
    for (const RefineComment& comment : comments) {
        QString key = comment.recordingId + u'/' + comment.id;
        while (taken.contains(key)) {
            key += u'+';
        }
        taken.insert(key);
        keys.append(std::move(key));
    }
    return keys;
}

} // namespace

/// Keeps a bubble to its author's side.
class CommentThread::BubbleRow : public QWidget {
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

CommentThread::CommentThread(const RefineContext& app, BubbleActions actions)
    : _app(app),
      _actions(std::move(actions)),
      _groupColumn(
          column({.padding = {12, 8}, .spacing = bubbleSpacing, .maxWidth = readingWidth}, {})),
      _hint(new Label({.style = type::bodySmall.muted(), .align = TextAlign::Center})) {
    _rows = boxed(_groupColumn);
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

CommentThread::Group* CommentThread::makeGroup(qsizetype comments) {
    const auto count = static_cast<int>(comments);
    return new Group(count * (estimatedBubbleHeight + bubbleSpacing) - bubbleSpacing, true,
                     [] { return new KeyedColumn({.spacing = bubbleSpacing}); });
}

void CommentThread::setComments(const QList<RefineComment>& comments, bool isReadOnly) {
    // The keys are made over the whole thread, as the twins of a comment may be far apart.
    const QStringList keys = uniqueKeys(comments);
    const QSet<qsizetype> receiving = releaseMovedBubbles(keys);
    const QList<QPointer<BubbleRow>> moved(_movingBubbles.cbegin(), _movingBubbles.cend());
    // A bubble hides as it moves, which hands the keyboard on to another: it is given back.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    resizeGroups(comments.size());
    fillGroups(comments, keys, isReadOnly);
    // What the thread opens at, and what a new comment scrolls to, show at once; so do the groups
    // that take in a bubble, which would otherwise be made again later.
    for (const qsizetype group : receiving) {
        std::ignore = _groups[group]->made();
    }
    if (!_groups.isEmpty()) {
        std::ignore = _groups.front()->made();
        std::ignore = _groups.back()->made();
    }
    qDeleteAll(std::exchange(_movingBubbles, {}));
    for (BubbleRow* bubble : moved) {
        if (bubble != nullptr) {
            bubble->show();
            if (bubble->isAncestorOf(focused)) {
                focused->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    _rows->setVisible(!comments.isEmpty());
    _empty->setVisible(comments.isEmpty());
    _hint->setVisible(!isReadOnly);
}

void CommentThread::resizeGroups(qsizetype comments) {
    const qsizetype groups = (comments + commentsPerGroup - 1) / commentsPerGroup;
    while (_groups.size() > groups) {
        delete _groups.takeLast();
    }
    while (_groups.size() < groups) {
        const qsizetype first = _groups.size() * commentsPerGroup;
        _groups.append(makeGroup(std::min(commentsPerGroup, comments - first)));
        _groupColumn->add(_groups.last());
    }
}

void CommentThread::fillGroups(const QList<RefineComment>& comments, const QStringList& keys,
                               bool isReadOnly) {
    for (qsizetype group = 0; group < _groups.size(); ++group) {
        const qsizetype first = group * commentsPerGroup;
        _groups[group]->fill([this, shown = comments.mid(first, commentsPerGroup),
                              shownKeys = keys.mid(first, commentsPerGroup),
                              isReadOnly](KeyedColumn& rows) {
            QList<qsizetype> places(shown.size());
            std::iota(places.begin(), places.end(), 0);
            rows.sync(
                places, [&shownKeys](qsizetype place) { return shownKeys.at(place); },
                [this, &shownKeys](qsizetype place) { return bubbleFor(shownKeys.at(place)); },
                [&shown, isReadOnly](BubbleRow& bubble, qsizetype place) {
                    bubble.setComment(shown.at(place), isReadOnly);
                });
        });
    }
}

QSet<qsizetype> CommentThread::releaseMovedBubbles(const QStringList& keys) {
    QSet<qsizetype> receiving;
    QHash<QString, qsizetype> placeOfKey;
    for (qsizetype group = 0; group < _groups.size(); ++group) {
        KeyedColumn* rows = _groups[group]->widget();
        const QStringList shownKeys = keys.mid(group * commentsPerGroup, commentsPerGroup);
        if (rows == nullptr || rows->keys() == shownKeys) {
            continue;
        }
        if (placeOfKey.isEmpty()) {
            placeOfKey.reserve(keys.size());
            for (qsizetype place = 0; place < keys.size(); ++place) {
                placeOfKey.insert(keys.at(place), place);
            }
        }
        const QSet<QString> staying(shownKeys.cbegin(), shownKeys.cend());
        for (const QString& key : rows->keys()) {
            const auto place = placeOfKey.constFind(key);
            if (place != placeOfKey.cend() && !staying.contains(key)) {
                _movingBubbles.insert(key, static_cast<BubbleRow*>(rows->release(key)));
                receiving.insert(*place / commentsPerGroup);
            }
        }
    }
    return receiving;
}

CommentThread::BubbleRow* CommentThread::bubbleFor(const QString& key) {
    BubbleRow* moved = _movingBubbles.take(key);
    return moved != nullptr ? moved : new BubbleRow(new CommentBubble(_app, _actions));
}

} // namespace orvel
