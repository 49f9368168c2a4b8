#pragma once

#include "views/kit/theme/motion.h"

#include <QPointer>
#include <QWidget>

namespace orvel {

class FlexLayout;
class ReferenceSelector;
class ScrollColumn;

/// Holds the reference player while the microphone records: it takes no input and stands back.
class LockWhileRecording : public QWidget {
    Q_OBJECT

public:
    static constexpr double lockedOpacity = 0.4;

    LockWhileRecording();

    void setChild(QWidget* child);
    [[nodiscard]] QWidget* child() const { return _child; }
    void setLocked(bool locked);
    [[nodiscard]] bool isLocked() const { return _locked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool holds(QObject* object) const;

    QPointer<QWidget> _child;
    FlexLayout* _layout;
    Tween _opacity;
    bool _locked = false;
};

/// The recorder with what to listen to: above it in a narrow window, beside it from 720 px on.
class RecorderReferenceLayout : public QWidget {
    Q_OBJECT

public:
    static constexpr int landscapeWidth = 720;

    RecorderReferenceLayout(QWidget* panel, ReferenceSelector* selector);

    [[nodiscard]] ReferenceSelector& selector() const { return *_selector; }
    [[nodiscard]] LockWhileRecording& lock() const { return *_lock; }
    [[nodiscard]] bool isLandscape() const { return _landscape; }

    void setSelectorShown(bool shown);
    /// None for no player. In a wide window, `fillsPane` gives it the whole height of its pane.
    void setPlayer(QWidget* player, bool fillsPane);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void capPlayerHeight();

    QWidget* _panel;
    ReferenceSelector* _selector;
    LockWhileRecording* _lock;
    ScrollColumn* _playerScroll;
    QWidget* _topDivider;
    QWidget* _sideDivider;
    FlexLayout* _layout;
    bool _landscape = false;
    bool _selectorShown = false;
    bool _hasPlayer = false;
    bool _fillsPane = false;
};

} // namespace orvel
