#pragma once

#include "views/kit/layout/surface.h"
#include "views/kit/refresher.h"
#include "views/kit/ui.h"

namespace orvel {

class CommentComposer;
class IconButton;
class Label;
class PulsingFade;
class VoiceNoteRecorder;

/// The composer's row while a voice note is being recorded or is paused.
class RecordingRow : public Surface {
    Q_OBJECT

public:
    RecordingRow(const Ui& ui, CommentComposer& composer);

    /// Where the keyboard goes when the row takes the place of one that held it.
    [[nodiscard]] QWidget* keyboardEntry() const;

private:
    void refresh();

    Ui _ui;
    VoiceNoteRecorder& _recorder;
    IconButton* _discard;
    QWidget* _meter;
    PulsingFade* _liveDot;
    QWidget* _pauseSign;
    Label* _elapsed;
    IconButton* _preview;
    IconButton* _pauseOrResume;
    IconButton* _send;
    Refresher _refresher{_ui, this, [this] { refresh(); }};
};

/// The composer's row while a finished voice note waits to be sent.
class PreviewRow : public QWidget {
    Q_OBJECT

public:
    PreviewRow(const Ui& ui, CommentComposer& composer);

    /// Where the keyboard goes when the row takes the place of one that held it: the preview's
    /// play button, since the note plays as the row shows.
    [[nodiscard]] QWidget* keyboardEntry() const { return _entry; }

private:
    QWidget* _entry = nullptr;
};

} // namespace orvel
