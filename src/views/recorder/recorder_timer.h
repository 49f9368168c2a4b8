#pragma once

#include "views/kit/refresher.h"

#include <QWidget>

namespace orvel {

class Label;
class PulsingDot;
class RecorderSession;

/// The length of the take, or how far playback has come, beside a dot that shows which.
class RecorderTimer final : public QWidget {
    Q_OBJECT

public:
    RecorderTimer(const Ui& ui, const RecorderSession& session);

private:
    void refresh();

    const RecorderSession& _session;
    PulsingDot* _dot;
    Label* _time;
    Refresher _refresher;
};

} // namespace orvel
