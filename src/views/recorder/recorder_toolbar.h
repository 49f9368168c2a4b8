#pragma once

#include "views/kit/refresher.h"

#include <QWidget>

namespace orvel {

class IconButton;
class MainActionButton;
class Pressable;
class RecorderController;

/// Cut, copy and paste, and the way out: send when there is unsaved work, close when there is none.
class RecorderToolbar final : public QWidget {
    Q_OBJECT

public:
    RecorderToolbar(const Ui& ui, RecorderController& recorder);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshEditActions();

    Ui _ui;
    RecorderController& _recorder;
    /// Where there is room, it keeps the edit actions centred under the main buttons.
    QWidget* _counterweight = new QWidget;
    Pressable* _cut;
    Pressable* _copy;
    Pressable* _paste;
    MainActionButton* _send;
    IconButton* _close;
    bool _keyboardWaitsForPaste = false;
    Refresher _refresher{_ui, this, [this] { refresh(); }};
};

} // namespace orvel
