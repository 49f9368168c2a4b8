/*
 * Hands out scripted engines and recognisers that refer to the two scripts held here, so one
 * script steers and records all devices of its kind, and this object must outlive them. The caller
 * owns what is created; the pointers kept here only watch it.
 */
#pragma once

#include "platform/speech/speech_devices.h"
#include "support/speech/scripted_recognizer.h"
#include "support/speech/scripted_speech_engine.h"

#include <QPointer>

namespace orvel::test {

/// Makes scripted engines and recognisers, and keeps track of the newest of each.
class ScriptedSpeechDevices final : public SpeechDevices {
public:
    SpeechScript speech;
    RecognizerScript dictation;
    // Becomes null by itself once the owner destroys the engine.
    QPointer<ScriptedSpeechEngine> engine;
    QPointer<ScriptedRecognizer> recognizer;
    int enginesCreated = 0;

    std::unique_ptr<SpeechEngine> createEngine() override {
        auto created = std::make_unique<ScriptedSpeechEngine>(speech);
        engine = created.get();
        ++enginesCreated;
        return created;
    }

    std::unique_ptr<SpeechRecognizer> createRecognizer() override {
        auto created = std::make_unique<ScriptedRecognizer>(dictation);
        recognizer = created.get();
        return created;
    }
};

} // namespace orvel::test
