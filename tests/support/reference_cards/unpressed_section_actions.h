/*
 * Gives the three study sections one actions object whose methods do nothing, so they can be built
 * and drawn without players, downloads or stores behind their buttons. It holds no state of its
 * own, so one instance can serve several sections and no call affects a later one. Each method is
 * marked `override`, so a signature that changes in an interface stops the build here.
 */
#pragma once

#include "views/understand/notes_section.h"
#include "views/understand/scripture_section.h"
#include "views/understand/study_guide_section.h"

namespace orvel::test {

/// The study sections' actions, for pictures and measurements that press none of them.
struct UnpressedSectionActions final : ScriptureSectionActions,
                                       StudyGuideSectionActions,
                                       NotesSectionActions {
    void playScripture(const ScripturePassage&) override {}
    void seekScriptureBy(const ScripturePassage&, int) override {}
    void seekScripture(const ScripturePassage&, std::chrono::milliseconds) override {}
    void goToAdjacentVerse(const ScripturePassage&, int) override {}
    void goToVerse(const ScripturePassage&, int) override {}
    void longPressVerse(const ScripturePassage&, int) override {}
    // No range is kept, so `clearScriptureSelection` has nothing to undo.
    void selectScriptureRange(const ScripturePassage&, qint64, qint64) override {}
    void clearScriptureSelection(const ScripturePassage&) override {}
    void tapScriptureSpeed(const ScripturePassage&) override {}
    void toggleScriptureText() override {}
    void toggleScriptureExpanded(const ScripturePassage&) override {}
    void openScriptureFocus(const ScripturePassage&) override {}
    void openCopyright(const BibleTranslationInfo&) override {}
    void playStep(const StepAudio&) override {}
    void seekStepBy(const StepAudio&, int) override {}
    void seekStep(const StepAudio&, std::chrono::milliseconds) override {}
    void selectStepRange(const QString&, qint64, qint64, qint64) override {}
    void clearStepRange(const QString&) override {}
    void cycleSpeed() override {}
    void toggleStudyGuideText() override {}
    void toggleStepExpanded(const QString&, const QString&) override {}
    // Starts nothing, so `cancelStepDownload` has nothing to stop.
    void downloadStepAudio(const QString&, const QString&) override {}
    void cancelStepDownload(const QString&) override {}
    void openKeyTerm(const QString&, const std::optional<FiaKeyTerm>&, bool) override {}
    void toggleNotesText() override {}
    // The `co_return` makes this a coroutine, so the caller gets a task that it can await; with an
    // empty body the function would end without returning one.
    QCoro::Task<> pauseForCollapse(const QString&, const QString&) override { co_return; }
    void toggleReadAloud(const InlineText&) override {}
    void readFromSentence(const InlineText&, int) override {}
    void beforeReadAloud() override {}
    QCoro::Task<> cycleSpeechRate() override { co_return; }
    // The callback is dropped and never called, so nothing that depends on it will run.
    void changeVoice(std::function<void()>) override {}
    void openFocus(const QString&) override {}
    void togglePin(const ReferenceAudio&) override {}
};

} // namespace orvel::test
