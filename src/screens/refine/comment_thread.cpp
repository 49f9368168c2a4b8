#include "screens/refine/comment_thread.h"

#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "screens/refine/refine_context.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/deferred_slot.h"
#include "views/kit/lists/keyed_column.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QScrollArea>

namespace orvel {

namespace {

/// Left free beside a bubble, on the side that is not its author's.
constexpr int bubbleInset = 48;
constexpr int bubbleSpacing = 8;
/// A thread is laid out in groups of this many; comments that come later join the group of their
/// place, which splits in two once it holds twice as many.
constexpr qsizetype commentsPerGroup = 32;
/// How many heights of the page above and below it the groups stay made: further out, their
/// bubbles go, and a voice note there stops, until they come back into view.
constexpr int keptScreens = 3;
/// What a group that is not made yet takes for each of its comments: a short text comment.
constexpr int estimatedBubbleHeight = 96;

int placeholderHeight(qsizetype comments) {
    const auto count = static_cast<int>(comments);
    return count * (estimatedBubbleHeight + bubbleSpacing) - bubbleSpacing;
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

void CommentThread::pauseVoiceNotes() {
    for (CommentBubble* bubble : findChildren<CommentBubble*>()) {
        bubble->pauseVoiceNote();
    }
}

void CommentThread::showThread(const QString& takeId, bool isReadOnly) {
    const CommentStore& comments = _app.state.comments();
    // A bubble hides as it moves, which hands the keyboard on to another: it is given back.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    if (std::exchange(_takeId, takeId) != takeId) {
        // Hidden meanwhile, so that its groups show with it as it shows, rather than each on its
        // own, which asks the system where the pointer is.
        _rows->hide();
        while (!_groups.isEmpty()) {
            removeGroup(_groups.size() - 1);
        }
        rebuild();
    } else if (const auto changes = comments.threadChangesSince(takeId, _revision)) {
        apply(*changes);
    } else {
        rebuild();
    }
    _revision = comments.revision();

    const Look look{.isReadOnly = isReadOnly,
                    .language = _app.l10n().localeName(),
                    .fingerprint = _app.state.identities().localFingerprint(),
                    .today = _app.clock.now().toDateTime().toLocalTime().date()};
    if (std::exchange(_look, look) != look) {
        for (const Group& group : std::as_const(_groups)) {
            if (group.slot->widget() != nullptr) {
                _staleGroups.insert(group.slot);
            }
        }
    }
    const QList<QPointer<BubbleRow>> moved(_movingBubbles.cbegin(), _movingBubbles.cend());
    fillStaleGroups();
    qDeleteAll(std::exchange(_movingBubbles, {}));
    for (BubbleRow* bubble : moved) {
        if (bubble != nullptr) {
            bubble->show();
            if (bubble->isAncestorOf(focused)) {
                focused->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    _rows->setVisible(!_groups.isEmpty());
    _empty->setVisible(_groups.isEmpty());
    _hint->setVisible(!isReadOnly);
}

void CommentThread::rebuild() {
    // The groups that are made stay made, so that a thread read again stays where it was
    // scrolled to; their bubbles go to wherever their comments now stand.
    for (const Group& group : std::as_const(_groups)) {
        releaseBubbles(*group.slot);
    }
    const qsizetype size = _app.state.comments().threadSize(_takeId);
    const qsizetype groups = (size + commentsPerGroup - 1) / commentsPerGroup;
    while (_groups.size() > groups) {
        removeGroup(_groups.size() - 1);
    }
    QList<QWidget*> added;
    for (qsizetype group = 0; group < groups; ++group) {
        const qsizetype count = std::min(commentsPerGroup, size - group * commentsPerGroup);
        if (group == _groups.size()) {
            _groups.append({.slot = makeSlot(count), .count = count});
            added.append(_groups.last().slot);
        } else {
            _groups[group].count = count;
            if (_groups[group].slot->widget() == nullptr) {
                _groups[group].slot->setMinimumHeight(placeholderHeight(count));
            }
        }
        _staleGroups.insert(_groups[group].slot);
    }
    // Laid out once, however many groups the thread has.
    _groupColumn->addAll(added);
    // What the thread opens at, and what a new comment scrolls to, show at once.
    if (!_groups.isEmpty()) {
        std::ignore = _groups.front().slot->made();
        std::ignore = _groups.back().slot->made();
    }
}

void CommentThread::apply(const QList<ThreadChange>& changes) {
    for (const ThreadChange& change : changes) {
        switch (change.kind) {
        case ThreadChange::Kind::added:
            add(change.place);
            break;
        case ThreadChange::Kind::removed:
            remove(change.place);
            break;
        case ThreadChange::Kind::changed:
            if (const qsizetype group = groupAt(change.place).first; group >= 0) {
                _staleGroups.insert(_groups[group].slot);
            }
            break;
        }
    }
}

void CommentThread::add(qsizetype place) {
    const qsizetype holder = groupAt(place).first;
    const bool isAtEnd = holder < 0;
    if (isAtEnd && (_groups.isEmpty() || _groups.back().count >= commentsPerGroup)) {
        insertGroup(_groups.size(), 1);
        // The newest comments show at once, as a new comment scrolls to them.
        std::ignore = _groups.back().slot->made();
        _staleGroups.insert(_groups.back().slot);
        return;
    }
    const qsizetype group = isAtEnd ? _groups.size() - 1 : holder;
    Slot& slot = *_groups[group].slot;
    if (isAtEnd) {
        std::ignore = slot.made();
    }
    ++_groups[group].count;
    if (slot.widget() == nullptr) {
        slot.setMinimumHeight(placeholderHeight(_groups[group].count));
    }
    _staleGroups.insert(&slot);
    splitIfLong(group);
}

void CommentThread::remove(qsizetype place) {
    const qsizetype group = groupAt(place).first;
    if (group < 0) {
        return;
    }
    Slot& slot = *_groups[group].slot;
    if (--_groups[group].count == 0) {
        removeGroup(group);
        return;
    }
    if (slot.widget() == nullptr) {
        slot.setMinimumHeight(placeholderHeight(_groups[group].count));
    }
    _staleGroups.insert(&slot);
}

void CommentThread::splitIfLong(qsizetype group) {
    const qsizetype count = _groups[group].count;
    if (count <= 2 * commentsPerGroup) {
        return;
    }
    Slot& slot = *_groups[group].slot;
    _groups[group].count = count - count / 2;
    insertGroup(group + 1, count / 2);
    if (slot.widget() != nullptr) {
        releaseBubbles(slot);
        std::ignore = _groups[group + 1].slot->made();
        _staleGroups.insert(_groups[group + 1].slot);
    } else {
        slot.setMinimumHeight(placeholderHeight(_groups[group].count));
    }
}

std::pair<qsizetype, qsizetype> CommentThread::groupAt(qsizetype place) const {
    qsizetype first = 0;
    for (qsizetype group = 0; group < _groups.size(); ++group) {
        if (place < first + _groups[group].count) {
            return {group, first};
        }
        first += _groups[group].count;
    }
    return {-1, first};
}

qsizetype CommentThread::indexOf(const Slot& slot) const {
    const auto found = std::ranges::find(_groups, &slot, &Group::slot);
    return found == _groups.cend() ? -1 : found - _groups.cbegin();
}

CommentThread::Slot* CommentThread::makeSlot(qsizetype count) {
    auto* slot = new Slot(placeholderHeight(count), true,
                          [] { return new KeyedColumn({.spacing = bubbleSpacing}); });
    // Run as the group is made, that is as it comes into view.
    slot->fill([this, slot](KeyedColumn& rows) {
        fillGroup(*slot, rows);
        if (!std::exchange(_sweepScheduled, true)) {
            QMetaObject::invokeMethod(this, &CommentThread::unmakeFarGroups, Qt::QueuedConnection);
        }
    });
    return slot;
}

void CommentThread::insertGroup(qsizetype group, qsizetype count) {
    Slot* slot = makeSlot(count);
    _groups.insert(group, {.slot = slot, .count = count});
    _groupColumn->insert(static_cast<int>(group), slot);
}

void CommentThread::removeGroup(qsizetype group) {
    Slot* slot = _groups.takeAt(group).slot;
    _staleGroups.remove(slot);
    delete slot;
}

void CommentThread::releaseBubbles(const Slot& slot) {
    if (KeyedColumn* rows = slot.widget()) {
        for (const QString& key : rows->keys()) {
            _movingBubbles.insert(key, static_cast<BubbleRow*>(rows->release(key)));
        }
    }
}

void CommentThread::fillGroup(Slot& slot, KeyedColumn& rows) {
    const CommentStore& comments = _app.state.comments();
    // A group made before the thread has taken in its latest changes waits for them: its places
    // would not be those of the store.
    const auto changes = comments.threadChangesSince(_takeId, _revision);
    const qsizetype group = indexOf(slot);
    if (!changes || !changes->isEmpty() || group < 0) {
        _staleGroups.insert(&slot);
        return;
    }
    _staleGroups.remove(&slot);
    qsizetype first = 0;
    for (qsizetype earlier = 0; earlier < group; ++earlier) {
        first += _groups[earlier].count;
    }
    const bool isReadOnly = _look.isReadOnly;
    rows.sync(
        comments.threadEntries(_takeId, first, _groups[group].count), &ThreadEntry::rowId,
        [this](const ThreadEntry& entry) { return bubbleFor(entry.rowId); },
        [isReadOnly](BubbleRow& bubble, const ThreadEntry& entry) {
            bubble.setComment(entry.comment, isReadOnly);
        });
}

void CommentThread::fillStaleGroups() {
    for (Slot* slot : std::exchange(_staleGroups, {})) {
        if (KeyedColumn* rows = slot->widget()) {
            fillGroup(*slot, *rows);
        }
    }
}

void CommentThread::unmakeFarGroups() {
    _sweepScheduled = false;
    const QScrollArea* page = nullptr;
    for (QWidget* parent = parentWidget(); parent != nullptr && page == nullptr;
         parent = parent->parentWidget()) {
        page = qobject_cast<const QScrollArea*>(parent);
    }
    if (page == nullptr || !_rows->isVisible()) {
        return;
    }
    const int reach = keptScreens * page->viewport()->height();
    const int top = _rows->mapFrom(page->viewport(), QPoint()).y() - reach;
    const int bottom = top + page->viewport()->height() + 2 * reach;
    const QWidget* focused = QApplication::focusWidget();
    for (const Group& group : std::as_const(_groups)) {
        const QRect place = group.slot->geometry();
        const bool isFar = place.bottom() < top || place.top() > bottom;
        if (isFar && group.slot->widget() != nullptr && group.slot != _groups.back().slot &&
            !group.slot->isAncestorOf(focused)) {
            _staleGroups.remove(group.slot);
            group.slot->unmake();
        }
    }
}

CommentThread::BubbleRow* CommentThread::bubbleFor(const QString& key) {
    BubbleRow* moved = _movingBubbles.take(key);
    return moved != nullptr ? moved : new BubbleRow(new CommentBubble(_app, _actions));
}

} // namespace orvel
