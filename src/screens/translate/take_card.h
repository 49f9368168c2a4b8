#pragma once

#include "screens/translate/take_menu.h"
#include "screens/translate/take_row.h"
#include "screens/translate/translate_context.h"
#include "services/translate/take_playback.h"

namespace orvel {

class IconButton;
class Label;
class SwipeToRefine;
class HelperWorkArrivedNote;
class TakeCardHeader;
class TakeCardTexts;
class TakeTransport;
class VerseMarkerProgress;

/// A live take, drawn like a sent voice message: its author and status, a player of its own, and
/// its section texts.
class TakeCard : public TakeRow {
    Q_OBJECT

public:
    TakeCard(const TranslateContext& app, const QString& takeId, TakeCardActions actions);

    void setEntry(const TakeListEntry& entry) override;
    void pausePlayback() override { _playback.pause(); }
    [[nodiscard]] QWidget* keyboardEntry() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// What the card shows that comes from elsewhere than its entry.
    struct Surroundings {
        QString language;
        /// Times of today's takes show without their date.
        QDate today;
        ProjectType projectType{};
        bool helperWorkArrived = false;

        bool operator==(const Surroundings&) const = default;
    };

    [[nodiscard]] Surroundings surroundingsOf(const TakeListEntry& entry) const;
    [[nodiscard]] QWidget* buildBubble();
    [[nodiscard]] IconButton* textButton(Icon icon, const QString& kind);
    void showMenuOfTake();
    void showTextButtons();
    void showTrack();
    void showPosition();
    void connectTrack();
    void openMark(const TakeTermMark& mark);
    QCoro::Task<> openMarkOf(QList<TakeTermMark> group);

    const TranslateContext& _app;
    TakeCardActions _actions;
    TakeListEntry _entry;
    /// What the card was last filled with beside its entry; none before it was first filled.
    std::optional<Surroundings> _surroundings;
    TakePlayback _playback;
    TakeMenu _menu{_app, _entry, _actions, _playback};

    TakeCardHeader* _header;
    Label* _position;
    VerseMarkerProgress* _track;
    Label* _duration;
    IconButton* _backTranslation;
    IconButton* _transcription;
    IconButton* _expand;
    TakeTransport* _transport;
    TakeCardTexts* _texts;
    SwipeToRefine* _swipe;
    HelperWorkArrivedNote* _helperWork;
};

} // namespace orvel
