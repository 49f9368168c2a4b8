#pragma once

#include "views/kit/refresher.h"
#include "views/recorder/main_action_button.h"

namespace orvel {

class RecorderController;

/// The buttons that record and play, between those that move about in the take.
class RecorderControls final : public QWidget {
    Q_OBJECT

public:
    RecorderControls(const Ui& ui, RecorderController& recorder);

private:
    void refresh();
    [[nodiscard]] MainActionButton::Face microphoneFace() const;
    [[nodiscard]] MainActionButton::Face playerFace() const;

    Ui _ui;
    RecorderController& _recorder;
    IconButton* _toStart;
    IconButton* _previousVerse;
    /// Starts and ends a recording. It is one button throughout, so that the focus stays on it.
    MainActionButton* _microphone = new MainActionButton;
    MainActionButton* _player = new MainActionButton;
    /// While a recording runs that began with the play button shown.
    bool _playerKeepsPlace = false;
    IconButton* _nextVerse;
    IconButton* _toEnd;
    Refresher _refresher{_ui, this, [this] { refresh(); }};
};

} // namespace orvel
