#pragma once

#include "screens/refine/refine_context.h"
#include "views/kit/layout/surface.h"

namespace orvel {

class IconButton;
class Label;
class RefinePlayer;
class RefineSelection;
class RefineTrack;
class StatusButton;
class VerseTextPanel;
class WaveformZoomControls;
struct TakeTermMark;
struct TranslationRecording;

/// The card at the head of the Refine tab: the take's status, track, transport and texts.
class PlayerCard : public Surface {
    Q_OBJECT

public:
    PlayerCard(const RefineContext& app, RefinePlayer& player, RefineSelection& selection);

    /// Another take starts at the usual zoom, with its texts collapsed.
    void setTake(const TranslationRecording& take);
    [[nodiscard]] VerseTextPanel& verseText() const { return *_verseText; }

private:
    [[nodiscard]] QWidget* createTrackRow();
    void connectZoomControls();
    void showTrackWindow();
    [[nodiscard]] QString edgeTimeText(qint64 ms) const;
    void showTextToggle();
    void openTermMarks(const QList<TakeTermMark>& marks);

    const RefineContext& _app;
    RefinePlayer& _player;
    QString _takeId;
    QString _indexReference;
    StatusButton* _status;
    RefineTrack* _track;
    Label* _leftTime;
    Label* _rightTime;
    IconButton* _textToggle;
    WaveformZoomControls* _zoom;
    VerseTextPanel* _verseText;
};

} // namespace orvel
