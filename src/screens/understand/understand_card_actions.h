#pragma once

#include "views/understand/notes_section.h"
#include "views/understand/scripture_section.h"
#include "views/understand/study_guide_section.h"
#include "views/understand_terms/article_section.h"
#include "views/understand_terms/key_term_section.h"
#include "views/understand_terms/term_sheets.h"

#include <QObject>
#include <QPointer>

namespace orvel {

class DictionaryContentService;
class Sheet;
class UnderstandFrame;
class UnderstandPlaybackController;
struct UnderstandContext;

/// Carries out what the user does on the study list's cards: the tab's one player plays and reads
/// aloud, the frame opens the focus view, and the sheets of key terms, articles, licences, voices
/// and copyrights open over the tab. The sections and the explanation cards are each handed it
/// once, as their actions.
class UnderstandCardActions final : public QObject,
                                    public ScriptureSectionActions,
                                    public StudyGuideSectionActions,
                                    public NotesSectionActions,
                                    public KeyTermSectionActions,
                                    public ArticleSectionActions {
    Q_OBJECT

public:
    UnderstandCardActions(const UnderstandContext& app, UnderstandFrame& frame,
                          UnderstandPlaybackController& player, QObject* parent = nullptr);
    /// The sheets' reading aloud goes through the tab's player, so they close first.
    ~UnderstandCardActions() override;

    void playScripture(const ScripturePassage& passage) override;
    void seekScriptureBy(const ScripturePassage& passage, int seconds) override;
    void seekScripture(const ScripturePassage& passage, std::chrono::milliseconds to) override;
    void goToAdjacentVerse(const ScripturePassage& passage, int direction) override;
    void goToVerse(const ScripturePassage& passage, int index) override;
    void longPressVerse(const ScripturePassage& passage, int index) override;
    void selectScriptureRange(const ScripturePassage& passage, qint64 startMs,
                              qint64 endMs) override;
    void clearScriptureSelection(const ScripturePassage& passage) override;
    void tapScriptureSpeed(const ScripturePassage& passage) override;
    void toggleScriptureText() override;
    void toggleScriptureExpanded(const ScripturePassage& passage) override;
    void openScriptureFocus(const ScripturePassage& passage) override;
    void openCopyright(const BibleTranslationInfo& info) override;

    void playStep(const StepAudio& step) override;
    void seekStepBy(const StepAudio& step, int seconds) override;
    void seekStep(const StepAudio& step, std::chrono::milliseconds to) override;
    void selectStepRange(const QString& key, qint64 startMs, qint64 endMs, qint64 totalMs) override;
    void clearStepRange(const QString& key) override;
    void cycleSpeed() override;
    void toggleStudyGuideText() override;
    void toggleStepExpanded(const QString& key, const QString& spokenText) override;
    void downloadStepAudio(const QString& key, const QString& audioUrl) override;
    void cancelStepDownload(const QString& key) override;
    void openKeyTerm(const QString& name, const std::optional<FiaKeyTerm>& term,
                     bool hasKeyTermsBundle) override;

    void toggleNotesText() override;
    QCoro::Task<> pauseForCollapse(const QString& key, const QString& text) override;

    void toggleReadAloud(const InlineText& text) override;
    void readFromSentence(const InlineText& text, int sentence) override;
    void beforeReadAloud() override;
    QCoro::Task<> cycleSpeechRate() override;
    void changeVoice(std::function<void()> onChosen) override;
    void openFocus(const QString& key) override;
    void togglePin(const ReferenceAudio& reference) override;

    /// The key terms' and articles' sheets, which read aloud as the tab does and park the tab's
    /// own playback first.
    void openKeyTerms(const QList<KeyTermPage>& terms, int index, bool keyTermsInstalled) override;
    void openArticles(ArticleKind kind, const QList<DictionaryEntry>& articles, int index) override;
    void openArticleLicense(ArticleKind kind) override;

signals:
    /// The user picked another voice, which may change which cards can read aloud.
    void voiceChosen();

private:
    [[nodiscard]] TermSheetContext termSheetContext(PlaybackTextContentType textType);
    [[nodiscard]] const DictionaryContentService& articlesOf(ArticleKind kind) const;
    [[nodiscard]] QCoro::Task<> showTranslationWordsLicense();
    void keepOpenSheet(Sheet& sheet);

    const UnderstandContext& _app;
    UnderstandFrame& _frame;
    UnderstandPlaybackController& _player;
    TermSheetServices _termSheets;
    QList<QPointer<Sheet>> _openSheets;
};

} // namespace orvel
