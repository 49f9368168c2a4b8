#pragma once

#include "platform/speech/speech_engine.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <QSet>
#include <QStringList>

namespace orvel::test {

/// How scripted engines behave, and what they were asked. Outlives any one engine.
struct SpeechScript {
    std::optional<QList<EngineVoice>> voices = QList<EngineVoice>{
        {u"test.Alice"_s, u"en-US"_s, {}},
        {u"test.Brian"_s, u"en-GB"_s, {}},
        {u"test.Chloe"_s, u"fr-FR"_s, {}},
        {u"test.Dalia"_s, u"ar"_s, {}},
    };
    QSet<QString> refusedLocales;
    SpeakResult speakResult = SpeakResult::accepted;
    /// Off: the test emits `started` itself.
    bool startsByItself = true;
    /// On: a stop is not answered while no voice is heard, as some engines do.
    bool quietWhenIdle = false;
    /// Operations, by name, that never answer or that throw.
    QSet<QString> stalling;
    QSet<QString> throwing;

    /// As in "setLanguage en-US" or "stop".
    QStringList calls;
    QStringList spoken;
};

/// Says nothing, and goes on doing so until the test emits `progressed` or `completed`.
class ScriptedSpeechEngine final : public SpeechEngine {
public:
    explicit ScriptedSpeechEngine(SpeechScript& script);

    QCoro::Task<bool> setLanguage(QString locale) override;
    QCoro::Task<> setVoice(QString name, QString locale) override;
    QCoro::Task<> setSpeechRate(double rate) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setPitch(double pitch) override;
    QCoro::Task<std::optional<QList<EngineVoice>>> getVoices() override;
    QCoro::Task<SpeakResult> speak(QString text) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;

    /// Reports that the first occurrence of `word` in the last utterance is being heard.
    void reach(const QString& word);
    /// Answers the operations that stalled so far.
    void answerStalled();

private:
    QCoro::Task<> answer(const QString& operation, const QString& argument = {});
    void post(void (SpeechEngine::*signal)());

    SpeechScript& _script;
    QList<Promise<>> _stalled;
    bool _heard = false;
};

} // namespace orvel::test
