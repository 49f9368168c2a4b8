// endless_recorder FOLDER: records into a profile in the folder until a test kills it.

#include "services/recording/audio_editor_service.h"
#include "services/recording/pending_take_recovery_service.h"
#include "support/audio/audio_rig.h"
#include "support/audio/scripted_ffmpeg.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QDateTime>

using namespace orvel;
using namespace orvel::test;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const QString root = QCoreApplication::arguments().value(1);
    RealAudioRig rig(AppFolders({.profile = root + u"/profile"_s, .systemTemporary = root}));
    // Set before the recording starts, so that the script notes the process ids as FFmpeg is
    // launched: first its parent's, then its own. The test that kills them relies on this order.
    rig.recording().ffmpeg =
        ffmpegAfter(root + u"/ffmpeg"_s, "echo $PPID $$ > '" + root.toUtf8() + "/pids'");
    AudioEditorService editor(rig.recording());
    await(editor.startRecording());
    // Written once the recording runs: the file's appearance tells the test to go on, and the time
    // in it is where the test counts the recorded length from.
    writeFileDurably(root + u"/started"_s, QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    // The live file is still growing, so its 1 ms says nothing of its real length. The second
    // verse marker, at 6 seconds, lies within the ten seconds or more that the test lets pass
    // before the kill.
    await(PendingTakeRecoveryService(rig.recording())
              .persistOpenSession({
                  .sessionDirectory = editor.sessionDirectory(),
                  .segments = {{.id = liveSegmentId,
                                .filePath = editor.recordingFilePath().value(),
                                .duration = 1ms}},
                  .verseMarkers = {{.verseStart = 1, .positionMs = 0},
                                   {.verseStart = 2, .positionMs = 6000}},
                  .pericopeId = u"passage"_s,
              }));
    await(delay(patience));
}
