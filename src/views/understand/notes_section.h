#pragma once

#include "utils/task.h"
#include "views/content_views/notes_rich_parts.h"
#include "views/kit/layout/deferred_slot.h"
#include "views/kit/refresher.h"
#include "views/kit/ui.h"
#include "views/understand/language_folds.h"
#include "views/understand/understand_conditions.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace orvel {

class KeyedColumn;
template <typename Note>
struct NoteGroup;
struct OtnNote;
struct TranslationNote;
class NotesTextCache;
class TtsService;

/// Translator notes or translation notes.
enum class NotesKind { translatorNotes, translationNotes };

/// Everything one notes card needs, made once from one group of notes.
struct NotesCardSpec {
    /// The reference that the card stands for, pins and is registered as.
    ReferenceAudio reference;
    QString title;
    QString html;
    QColor accent;
    /// The read-aloud locale of the content language.
    QString locale;
    QString contentLanguage;
    /// The text read aloud, converted once.
    QString plainText;

    bool operator==(const NotesCardSpec&) const = default;
};

/// The card spec of a group, with its plain text taken from `texts`, which converts each text
/// once for the passage.
[[nodiscard]] NotesCardSpec notesCardSpec(const NoteGroup<OtnNote>& group, NotesTextCache& texts);
[[nodiscard]] NotesCardSpec notesCardSpec(const NoteGroup<TranslationNote>& group,
                                          NotesTextCache& texts);
/// The accent of a kind's cards, headers and focus sheet.
[[nodiscard]] QColor notesAccent(NotesKind kind);
/// The content language of the interface language: "spa" for "es", "eng" for most.
[[nodiscard]] QString uiContentLanguage(const QString& uiLocale);

/// What the user does on the notes cards, beyond reading their text, which the tab's player
/// carries out.
class NotesSectionActions : public virtual CardReadingActions {
public:
    /// Flips the user's choice of showing notes text, for both kinds.
    virtual void toggleNotesText() = 0;
    /// Pauses whatever plays of a card that is about to fold, and ends once it has.
    virtual QCoro::Task<> pauseForCollapse(const QString& key, const QString& text) = 0;
};

/// One kind of notes of the chosen passage: per content language a header that folds and one card
/// per group of notes, then the credit line. A card is made only when it first scrolls into view,
/// and then lives as long as its group is listed; it is updated in place, so its fold, its place
/// in the text and a reading under way survive every change.
class NotesSection : public QWidget {
    Q_OBJECT

public:
    NotesSection(const Ui& ui, TtsService& tts, NotesKind kind, CardPlaybackLookups lookups,
                 NotesSectionActions& actions, NotesLinks links = {}, QWidget* parent = nullptr);
    ~NotesSection() override;

    /// In display order. Cards whose plain text is empty are left out.
    void setCards(const QList<NotesCardSpec>& cards);
    void setConditions(const UnderstandConditions& conditions);

    /// Asks for every made card's reading state again.
    void refreshPlayback();

    /// The card of `key` in its focus form, or null when no listed card has that key; kept up to
    /// date until it is destroyed.
    [[nodiscard]] QWidget* createFocusCard(const QString& key);

    [[nodiscard]] QStringList cardKeys() const;
    /// The keys of the cards made so far.
    [[nodiscard]] QStringList madeCardKeys() const;
    [[nodiscard]] bool isExpanded(const QString& key) const { return _expanded.contains(key); }
    [[nodiscard]] bool isEmpty() const { return _cards.isEmpty(); }

private:
    class Card;
    using Slot = TabbableDeferredSlot<Card>;

    /// `mayHide`: the rows may be laid out out of sight, for a new list rather than more of one.
    void rebuildLayout(bool mayHide = true);
    [[nodiscard]] QList<LanguageRow> listRows() const;
    [[nodiscard]] QWidget* makeRow(const LanguageRow& item);
    void fillRow(QWidget& widget, const LanguageRow& item, const QString& title,
                 bool severalLanguages);
    void toggleExpanded(const QString& key, const QString& text);
    QCoro::Task<> collapse(QString key, QString text);
    [[nodiscard]] QString sectionTitle() const;

    Ui _ui;
    TtsService& _tts;
    NotesKind _kind;
    CardPlaybackLookups _lookups;
    NotesSectionActions& _actions;
    NotesLinks _links;
    UnderstandConditions _conditions;
    QList<NotesCardSpec> _cards;
    LanguageFolds _folds;
    QSet<QString> _expanded;
    /// The rows listed so far; the rest wait below a stand-in until it scrolls into view.
    int _listedRows = 0;
    KeyedColumn* _rows;
    QList<QPointer<Card>> _focusCards;
    /// Follows the read-aloud service, whose changes decide how text cards look.
    Refresher _speechRefresher;
};

} // namespace orvel
