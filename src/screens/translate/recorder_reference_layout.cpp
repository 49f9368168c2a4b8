#include "screens/translate/recorder_reference_layout.h"

#include "screens/translate/reference_selector.h"
#include "services/translate/translate_references.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/theme/colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>

namespace orvel {
namespace {

QWidget* faintDivider(Qt::Orientation orientation) {
    return divider(orientation, faded(colors::outlineVariant, 0.3));
}

/// Takes the items out of a layout without deleting their widgets.
void empty(FlexLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            if (auto* flex = qobject_cast<FlexLayout*>(nested)) {
                empty(*flex);
            }
            delete nested;
        } else {
            delete item;
        }
    }
}

} // namespace

LockWhileRecording::LockWhileRecording()
    : _layout(column({})), _opacity(this, 1, [this] { setOpacity(*this, _opacity.value()); }) {
    setLayout(_layout);
}

void LockWhileRecording::setChild(QWidget* child) {
    if (_child == child) {
        return;
    }
    if (_child) {
        _layout->takeAt(0);
        _child->hide();
        _child->deleteLater();
    }
    _child = child;
    if (child) {
        _layout->add(expanded(child));
    }
}

void LockWhileRecording::setLocked(bool locked) {
    if (_locked == locked) {
        return;
    }
    _locked = locked;
    setAttribute(Qt::WA_TransparentForMouseEvents, locked);
    if (locked) {
        if (holds(QApplication::focusWidget())) {
            QApplication::focusWidget()->clearFocus();
        }
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
    _opacity.animateTo(locked ? lockedOpacity : 1, motion::quick);
}

bool LockWhileRecording::holds(QObject* object) const {
    for (auto* widget = qobject_cast<QWidget*>(object); widget; widget = widget->parentWidget()) {
        if (widget == this) {
            return true;
        }
    }
    return false;
}

bool LockWhileRecording::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::FocusIn:
    case QEvent::TouchBegin:
        if (holds(watched)) {
            if (event->type() == QEvent::FocusIn) {
                static_cast<QWidget*>(watched)->clearFocus();
            }
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

RecorderReferenceLayout::RecorderReferenceLayout(QWidget* panel, ReferenceSelector* selector)
    : _panel(panel),
      _selector(selector),
      _lock(new LockWhileRecording),
      _playerScroll(new ScrollColumn),
      _topDivider(faintDivider(Qt::Horizontal)),
      _sideDivider(faintDivider(Qt::Vertical)),
      _layout(column({})) {
    _playerScroll->setObjectName("reference-player-box");
    setLayout(_layout);
    arrange();
}

void RecorderReferenceLayout::setSelectorShown(bool shown) {
    if (_selectorShown != shown) {
        _selectorShown = shown;
        arrange();
    }
}

void RecorderReferenceLayout::setPlayer(QWidget* player, bool fillsPane) {
    _lock->setChild(player);
    const bool hasPlayer = player != nullptr;
    if (hasPlayer != _hasPlayer || fillsPane != _fillsPane) {
        _hasPlayer = hasPlayer;
        _fillsPane = fillsPane;
        arrange();
    }
}

void RecorderReferenceLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if ((width() >= landscapeWidth) != _landscape) {
        arrange();
    }
    capPlayerHeight();
}

void RecorderReferenceLayout::capPlayerHeight() {
    if (!_landscape) {
        _playerScroll->setMaximumHeight(referenceHeightCapForStack(_selectorShown, height()));
    }
}

void RecorderReferenceLayout::arrange() {
    _landscape = width() >= landscapeWidth;
    empty(*_layout);
    delete _playerScroll->content().takeAt(0);
    _selector->setVisible(_selectorShown);
    _lock->setVisible(_hasPlayer);

    if (_landscape && !_hasPlayer) {
        _topDivider->hide();
        _sideDivider->hide();
        _playerScroll->hide();
        _layout->setOrientation(Qt::Horizontal);
        _layout->add(expanded(_panel));
        return;
    }
    if (_landscape) {
        _topDivider->hide();
        _sideDivider->show();
        _layout->setOrientation(Qt::Horizontal);
        FlexLayout* pane = column({});
        pane->add(_selectorShown ? _selector : nullptr);
        if (_fillsPane) {
            _playerScroll->hide();
            pane->add(expanded(_lock));
        } else {
            _playerScroll->show();
            _playerScroll->setMaximumHeight(QWIDGETSIZE_MAX);
            _playerScroll->content().add(_lock);
            pane->add(expanded(_playerScroll));
        }
        _layout->add(expanded(pane, 4));
        _layout->add(_sideDivider);
        _layout->add(expanded(_panel, 6));
        return;
    }
    _sideDivider->hide();
    _topDivider->show();
    _layout->setOrientation(Qt::Vertical);
    _layout->add(_selectorShown ? _selector : nullptr);
    if (_hasPlayer) {
        _playerScroll->show();
        _playerScroll->content().add(_lock);
        _layout->add(_playerScroll);
    } else {
        _playerScroll->hide();
    }
    _layout->add(_topDivider);
    _layout->add(expanded(_panel));
    capPlayerHeight();
}

} // namespace orvel
