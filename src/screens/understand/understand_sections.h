#pragma once

#include "views/understand/understand_conditions.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace orvel {

class ArticleSection;
class KeyTermSection;
class NotesSection;
class ScriptureSection;
class Sheet;
class StudyGuideMediaSection;
class StudyGuideSection;
class UnderstandCardActions;
class UnderstandFrame;
class UnderstandPlaybackController;
struct UnderstandContext;
struct UnderstandPassageContent;

/// A card of the list in the form that fills the focus view.
struct FocusCard {
    QWidget* widget = nullptr;
    QColor accent;
};

/// The installed content's sections of the study list, made once and kept, and the one player
/// that all their cards share: it hands the sections what the player shows and the player every
/// press. A tick of the playhead reaches only the card that plays.
class UnderstandSections final : public QObject {
    Q_OBJECT

public:
    UnderstandSections(const UnderstandContext& app, UnderstandFrame& frame,
                       QObject* parent = nullptr);
    ~UnderstandSections() override;

    [[nodiscard]] UnderstandPlaybackController& playback() const { return *_playback; }
    /// What the cards of the list ask of the player, for a card read aloud in place outside the
    /// sections, and what its presses do.
    [[nodiscard]] CardPlaybackLookups cardLookups() const;
    [[nodiscard]] CardReadingActions& cardActions() const;

    [[nodiscard]] ScriptureSection* scripture() const { return _scripture; }
    [[nodiscard]] StudyGuideSection* studyGuides() const { return _studyGuides; }
    [[nodiscard]] NotesSection* translatorNotes() const { return _translatorNotes; }
    [[nodiscard]] NotesSection* translationNotes() const { return _translationNotes; }
    [[nodiscard]] StudyGuideMediaSection* media() const { return _media; }
    [[nodiscard]] KeyTermSection* keyTerms() const { return _keyTerms; }
    [[nodiscard]] ArticleSection* translationWords() const { return _translationWords; }
    [[nodiscard]] ArticleSection* dictionary() const { return _dictionary; }

    /// Gives the sections what was found for the passage, and the present conditions.
    void update(const UnderstandPassageContent& content);
    [[nodiscard]] UnderstandConditions conditions() const;

    /// Whether a section lists the card of `key`.
    [[nodiscard]] bool lists(const QString& key) const;
    /// The card of `key` in its focus form; none when no section lists it.
    [[nodiscard]] std::optional<FocusCard> createFocusCard(const QString& key);

private:
    void createScriptureSection();
    void createStudyGuideSection();
    void createNotesSections();
    void createMediaSection();
    void connectPlayback();
    void refreshPlayback();
    void followConditions();
    void createTermSections();

    const UnderstandContext& _app;
    UnderstandFrame& _frame;
    std::unique_ptr<UnderstandPlaybackController> _playback;
    /// Declared after the player, whose reading aloud its open sheets use.
    std::unique_ptr<UnderstandCardActions> _actions;
    ScriptureSection* _scripture;
    StudyGuideSection* _studyGuides;
    NotesSection* _translatorNotes;
    NotesSection* _translationNotes;
    StudyGuideMediaSection* _media;
    KeyTermSection* _keyTerms = nullptr;
    ArticleSection* _translationWords = nullptr;
    ArticleSection* _dictionary = nullptr;
    std::optional<UnderstandConditions> _conditions;
};

} // namespace orvel
