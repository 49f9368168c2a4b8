#pragma once

#include "screens/refine/refine_context.h"
#include "views/context/state_refresher.h"

#include <QWidget>

namespace orvel {

class RefinePlayer;
class SpeedChip;
class TransportButton;

/// The buttons that play the take being refined and move through it.
class TransportRow : public QWidget {
    Q_OBJECT

public:
    TransportRow(const RefineContext& app, RefinePlayer& player);

private:
    void refresh();

    const RefineContext& _app;
    RefinePlayer& _player;
    TransportButton* _previous;
    TransportButton* _playPause;
    TransportButton* _next;
    SpeedChip* _speed;
    StateRefresher _refresher{_app, this, Topic::projects | Topic::activeProject,
                              [this] { refresh(); }};
};

} // namespace orvel
