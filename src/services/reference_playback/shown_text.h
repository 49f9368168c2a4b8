#pragma once

#include "models/references/playback_text_content_type.h"

#include <QObject>

namespace orvel {

class OrvelAppState;

/// Whether a card shows its text beside its audio, for either host: always when nothing can
/// sound, otherwise as the user last chose for that kind of text.
class ShownText final : public QObject {
    Q_OBJECT

public:
    explicit ShownText(OrvelAppState& state, QObject* parent = nullptr);

    [[nodiscard]] bool shows(PlaybackTextContentType type, bool audioPossible) const;
    void toggle(PlaybackTextContentType type);

signals:
    void changed();

private:
    OrvelAppState& _state;
};

} // namespace orvel
