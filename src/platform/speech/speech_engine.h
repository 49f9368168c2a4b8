#pragma once

#include "utils/task.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace orvel {

/// A voice as an engine lists it.
struct EngineVoice {
    QString name;
    QString locale;
    /// Joined by tabs. "notInstalled" marks a voice that cannot be used yet.
    QString features;
};

enum class SpeakResult { accepted, refused, serviceFailure };

/// Reads one text at a time aloud, and falls silent when it is destroyed.
///
/// Operations take effect in the order of the calls, and settings hold from the next utterance on.
/// Signals come from the event loop, never from inside a call.
class SpeechEngine : public QObject {
    Q_OBJECT

public:
    /// Takes the default voice of the locale. False when there is none.
    [[nodiscard]] virtual QCoro::Task<bool> setLanguage(QString locale) = 0;
    [[nodiscard]] virtual QCoro::Task<> setVoice(QString name, QString locale) = 0;
    /// From 0.1 to 1. Half speed is 0.3, normal speed 0.5 and double speed 0.65.
    [[nodiscard]] virtual QCoro::Task<> setSpeechRate(double rate) = 0;
    /// 1 is normal, for both.
    [[nodiscard]] virtual QCoro::Task<> setVolume(double volume) = 0;
    [[nodiscard]] virtual QCoro::Task<> setPitch(double pitch) = 0;
    /// None from an engine that cannot tell.
    [[nodiscard]] virtual QCoro::Task<std::optional<QList<EngineVoice>>> getVoices() = 0;

    /// Ends when the text has been taken on, not when it has been spoken.
    [[nodiscard]] virtual QCoro::Task<SpeakResult> speak(QString text) = 0;
    [[nodiscard]] virtual QCoro::Task<> pause() = 0;
    [[nodiscard]] virtual QCoro::Task<> stop() = 0;

signals:
    void started();
    /// The word at offset `start` of the utterance `text` is being heard.
    void progressed(const QString& text, int start);
    void paused();
    void continued();
    void completed();
    void cancelled();
    void failed(const QString& error);
};

} // namespace orvel
