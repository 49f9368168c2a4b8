#pragma once

#include "services/speech/voice_typing.h"
#include "views/kit/ui.h"

#include <QWidget>

#include <functional>

namespace orvel {

class IconButton;
class SpeechServices;
class TextField;

/// The chat's line for a question: a field and a send button, or, while the field is empty, a
/// button that dictates the question when the recogniser can. A disabled bar keeps its text but
/// neither sends nor dictates.
class HelperInputBar final : public QWidget {
    Q_OBJECT

public:
    HelperInputBar(const Ui& ui, SpeechServices& speech, std::function<void(QString)> onSend);

    [[nodiscard]] TextField& field() const { return *_field; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void send();
    void toggleListening();
    void refresh();

    Ui _ui;
    std::function<void(QString)> _onSend;
    VoiceTyping _voiceTyping;
    TextField* _field;
    IconButton* _send;
    IconButton* _voice;
};

} // namespace orvel
