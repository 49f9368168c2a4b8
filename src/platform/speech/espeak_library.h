#pragma once

#include "platform/speech/speech_engine.h"

#include <QByteArray>

// The calls into libespeak-ng. The first one loads its data. All of them block, and take turns,
// because the library has one state for the whole process.

namespace orvel::espeak {

/// Of all sound made here: 16-bit samples in one channel.
[[nodiscard]] int sampleRate();

/// Empty when the library's data is missing.
[[nodiscard]] QList<EngineVoice> voices();
/// The name of the voice that suits a locale best.
[[nodiscard]] std::optional<QString> defaultVoiceFor(const QString& locale);

/// In the units of `SpeechEngine`.
struct Settings {
    QString voiceName;
    double rate = 0.5;
    double volume = 1;
    double pitch = 1;
};

struct Word {
    qint64 firstSample = 0;
    /// Into the text, in UTF-16 units.
    qsizetype offset = 0;
};

struct Sound {
    QByteArray samples;
    QList<Word> words;
};

/// None when the voice cannot be loaded.
[[nodiscard]] std::optional<Sound> synthesize(QStringView text, const Settings& settings);

} // namespace orvel::espeak
