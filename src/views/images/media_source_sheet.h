#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/ui.h"

namespace orvel {

/// Asks whether to add audio or a picture. Neither action runs once `owner` has died.
void showMediaSourceSheet(const Ui& ui, QObject* owner, Callback onAudio, Callback onImage);

} // namespace orvel
