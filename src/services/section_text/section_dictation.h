#pragma once

#include "services/playback/playback_owner.h"
#include "services/section_text/section_texts.h"
#include "services/speech/voice_typing.h"

namespace orvel {

class SectionPlayback;

/// Voice typing into one section at a time. It silences every player, and gives way to the next.
class SectionDictation : public QObject {
    Q_OBJECT

public:
    SectionDictation(SpeechServices& speech, PlaybackCoordinator& coordinator,
                     const QString& ownerId, SectionTexts& texts, SectionPlayback& playback);

    [[nodiscard]] bool isAvailable(const QString& uiLanguage) const {
        return _typing.isAvailable(uiLanguage);
    }
    [[nodiscard]] bool isListeningTo(int index) const;

    /// Stops when this section is listening, and otherwise starts there.
    QCoro::Task<> toggle(int index, QString uiLanguage);

signals:
    void changed();
    void started(int index);

private:
    /// The text that the words go to. The last of them may come after listening has ended.
    struct Target {
        int index = 0;
        SectionTextKind kind = SectionTextKind::backTranslation;
    };

    void stop();
    void cancel();
    void write(const QString& text);
    void onRemapped(const SectionTexts::Markers& former);

    SectionTexts& _texts;
    SectionPlayback& _playback;
    PlaybackOwner _owner;
    VoiceTyping _typing;
    std::optional<Target> _target;
    quint64 _generation = 0;
};

} // namespace orvel
