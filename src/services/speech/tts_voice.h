#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace orvel {

struct EngineVoice;

/// One voice of the speech engine.
struct TtsVoice {
    QString name;
    QString locale;
    bool notInstalled = false;

    [[nodiscard]] QString displayName() const;

    bool operator==(const TtsVoice& other) const {
        return name == other.name && locale == other.locale;
    }
};

[[nodiscard]] TtsVoice voiceFromEngine(const EngineVoice& voice);

/// What an engine's voices offer for a locale.
struct VoiceReport {
    /// The primary subtags of all usable voices.
    QSet<QString> languages;
    /// The best voice of each display name in the locale's language, sorted by that name.
    QList<TtsVoice> voices;

    [[nodiscard]] static VoiceReport of(const QList<EngineVoice>& listed, const QString& locale);

    bool operator==(const VoiceReport&) const = default;
};

} // namespace orvel
