/*
 * Runs the application state on a temporary profile and lets a test end its life and begin
 * another. Each new life takes the same steps in order: drop the state, reopen the preferences,
 * then `start`, which builds the assets and the state and waits for loading.
 */
#include "support/state/test_install.h"

#include "providers/comments/comment_store.h"
#include "providers/takes/take_store.h"
#include "support/waiting.h"

#include <QThreadPool>

namespace orvel::test {

TestInstall::TestInstall(Comments comments) {
    readListsLate(CommentStore::preferenceLists());
    reopenPreferences();
    start();
    // A first life stores the comment and makes it durable. The lists become unreadable before the
    // second `start`, so that loading already meets the failure.
    if (comments == Comments::unreadable) {
        _state->comments().addRefineComment(makeComment(u"stored"_s, u"stored"_s));
        settle();
        _state.reset();
        reopenPreferences();
        disk().setListsUnreadable(true);
        start();
    }
}

TestInstall::~TestInstall() {
    // Lets the flows that are under way end, so that none is reported as a leak.
    _state.reset();
    QThreadPool::globalInstance()->waitForDone();
    drainEvents();
}

OrvelAppState& TestInstall::restart() {
    _state.reset();
    reopenPreferences();
    start();
    return *_state;
}

void TestInstall::settle() {
    EXPECT_TRUE(await(_state->flush()));
    drainEvents();
    QThreadPool::globalInstance()->waitForDone();
}

TranslationRecording TestInstall::addTake(TranslationRecording take) {
    if (!QFile::exists(take.filePath)) {
        take.filePath = makeFile(supportPath(u"recordings/%1/final_output.m4a"_s.arg(take.id)));
    }
    _state->takes().addRecording(take);
    return _state->takes().recordingById(take.id).value();
}

void TestInstall::voiceKeyTerms(Project& project) const {
    KeyTermMap voiced;
    for (const auto& [id, term] : project.keyTerms) {
        ProjectKeyTerm withAudio = term;
        withAudio.translation.audioPath =
            makeFile(supportPath(u"terms/%1.m4a"_s.arg(id)), id.toUtf8());
        voiced.insert(id, withAudio);
    }
    // Changes only the project passed in; nothing is stored in the state.
    project.keyTerms = voiced;
}

void TestInstall::packageData(const QString& name, const QString& text) {
    makeFile(outsidePath(u"bundle/"_s + SensitiveAssetService::encryptedAssetPath(name)),
             encryptSensitiveAsset(text));
}

void TestInstall::start() {
    // Any earlier state must be gone by now, since it was given the assets that are replaced here.
    _assets = std::make_unique<SensitiveAssetService>(outsidePath(u"bundle"_s));
    _state = std::make_unique<OrvelAppState>(preferences(), folders(), *_assets, _clock);
    await(_state->initialLoadComplete());
}

ReopenedInstall::ReopenedInstall(const QString& base) : profile(base), assets(base + u"/bundle"_s) {
    await(state.initialLoadComplete());
}

} // namespace orvel::test
