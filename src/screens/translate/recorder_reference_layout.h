#pragma once

#include "views/kit/theme/motion.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

namespace orvel {

class FlexLayout;
class ReferenceSelector;

/// A box that is as high as what it holds, up to a cap, and scrolls beyond it.
class CappedScrollBox : public QScrollArea {
    Q_OBJECT

public:
    CappedScrollBox();

    void setCap(int cap);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    int _cap = 0;
};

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
    void passFocusOn(QWidget& entered, Qt::FocusReason reason);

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

signals:
    /// The window crossed the width at which the player moves beside the recorder.
    void orientationChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();
    void fill();
    void capPlayerHeight();

    QWidget* _panel;
    ReferenceSelector* _selector;
    LockWhileRecording* _lock;
    CappedScrollBox* _playerScroll;
    QWidget* _topDivider;
    QWidget* _sideDivider;
    FlexLayout* _layout;
    bool _landscape = false;
    bool _selectorShown = false;
    bool _hasPlayer = false;
    bool _fillsPane = false;
    bool _relayoutPending = false;
};

} // namespace orvel
