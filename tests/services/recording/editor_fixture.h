/*
 * Drives a take engine with scripted sound for the tests that derive from it. The helpers await
 * the editor's tasks to their end, so a test reads as a row of finished steps: record, insert,
 * then send, which decodes the finished take. What the editor reports by signal gathers in errors,
 * while a failed call throws to its caller.
 */
#pragma once

#include "services/recording/audio_editor_service.h"
#include "services/recording/recording_exception.h"
#include "support/audio/audio_rig.h"
#include "support/audio/scripted_ffmpeg.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <gmock/gmock.h>

namespace orvel::test {

/// A take engine over a scripted microphone, and an FFmpeg that a test can break.
class EditorFixture : public testing::Test {
protected:
    EditorFixture() {
        setFfmpeg({});
        reopenEditor();
    }

    void reopenEditor() {
        // The assignment destroys the old editor only after the new one is built. The connection
        // goes with the old editor, so each new one needs its own; errors keeps its earlier
        // entries.
        editor = std::make_unique<AudioEditorService>(rig.recording());
        QObject::connect(editor.get(), &AudioEditorService::errorOccurred,
                         [this](const EditorError& error) { errors << error.message(); });
    }

    void setFfmpeg(const QByteArray& commandsBefore) {
        rig.recording().ffmpeg = ffmpegAfter(profile.outsidePath(u"ffmpeg"_s), commandsBefore);
    }

    void speak(const Sound& sound) { rig.devices().microphone()->speak(sound); }

    void record(const Sound& sound) {
        await(editor->startRecording());
        speak(sound);
        await(editor->pauseRecording());
    }

    void insert(const Sound& sound, std::chrono::microseconds position) {
        // A failed assertion leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(await(editor->startInsertRecordingAtPosition(position)));
        speak(sound);
        await(editor->stopInsertRecordingAtPosition());
    }

    Sound send() { return decodeAudioFile(await(editor->stopRecording()).value()); }

    /// What the failure of a call said.
    template <typename T>
    static QString failureOf(QCoro::Task<T> task) {
        try {
            await(std::move(task));
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return u"no failure"_s;
    }

    // The order matters: the rig is built from the profile's folders, and the editor, declared
    // last, goes first, while the rig and the errors that its handler fills still exist.
    TempProfile profile;
    AudioRig rig{profile.folders()};
    QStringList errors;
    std::unique_ptr<AudioEditorService> editor;
};

} // namespace orvel::test
