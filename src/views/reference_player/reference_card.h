#pragma once

#include <QWidget>

namespace orvel {

class ReferenceAudioPlayer;

/// A card of the reference player. It keeps no playback state: it reads its player on each
/// refresh and hands each press to it.
class ReferenceCard : public QWidget {
    Q_OBJECT

public:
    /// Everything the card shows may have changed.
    virtual void refresh() = 0;
    /// Only the playhead moved.
    virtual void refreshPosition() { refresh(); }
    /// The part that shows the card's title, by whose name a reader knows the card; the card
    /// itself where no part does.
    [[nodiscard]] virtual QWidget& heading() { return *this; }
    /// Whether the card's text is shown to take the free height of a column, as the drawn card
    /// says by its size policy.
    [[nodiscard]] bool fillsColumn() const;

protected:
    /// `card` is the one widget that the card is drawn as.
    ReferenceCard(ReferenceAudioPlayer& player, QWidget* card);

    [[nodiscard]] ReferenceAudioPlayer& player() const { return _player; }

private:
    ReferenceAudioPlayer& _player;
    QWidget* _drawn;
};

} // namespace orvel
