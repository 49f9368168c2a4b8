#pragma once

#include "models/coverage/local_reference.h"
#include "utils/task.h"
#include "views/content_views/notes_rich_parts.h"
#include "views/kit/controls/pressable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace orvel {

class FlexLayout;
class OrvelAppState;
class PlaybackCoordinator;
class Sheet;
struct SheetOptions;
class TermOccurrenceGroup;
struct TermOccurrenceGroupOptions;
struct TtsControlsActions;
class TtsService;

/// How a term sheet reads aloud and shows its text, as its host decides. What a host leaves as it
/// is reads at rate 1, offers no voice, leaves other audio alone and always shows the text.
class TermSheetReading {
public:
    virtual ~TermSheetReading() = default;

    [[nodiscard]] virtual double speechRate() const { return 1.0; }
    /// The voice chosen with the language of each reading; empty for the language's default.
    [[nodiscard]] virtual QString voiceName() const { return {}; }
    /// Steps the speech rate, and ends once it is stored and applied.
    [[nodiscard]] virtual QCoro::Task<> cycleSpeechRate();
    /// Only when the read-aloud service knows at least one voice.
    [[nodiscard]] virtual bool offersVoices() const { return false; }
    virtual void changeVoice() {}
    /// Pauses the host's other audio before reading aloud starts.
    virtual void beforeReadAloud() {}
    /// Awaited before any reading aloud of the sheet starts.
    [[nodiscard]] virtual QCoro::Task<> prepareReadAloud();
    /// The user's choice of showing the text while it can be heard; none where the sheet offers no
    /// such choice and always shows it.
    [[nodiscard]] virtual std::optional<bool> showsText() const { return std::nullopt; }
    virtual void toggleText() {}
};

/// What a key-term or article sheet is given by whoever opens it: the shared read-aloud service
/// and the owner id under which it reads, how it reads, and what the passages it lists lead to.
/// The study tab and the glossary screens each fill one.
struct TermSheetContext {
    TtsService& tts;
    PlaybackCoordinator& coordinator;
    /// Claimed on the coordinator while the sheet reads aloud.
    QString hostOwnerId;
    /// Never null.
    std::shared_ptr<TermSheetReading> reading = std::make_shared<TermSheetReading>();

    /// The project's takes and the installed Bibles, for the listed passages.
    LocalReferenceResolver resolver{{}, {}};
    /// The verses of a reference in a content language, when a Bible holds them.
    std::function<std::optional<QString>(const QString& reference, const QString& language)>
        verseText;
    /// Runs after the sheet has closed, with the passage that was tapped.
    std::function<void(const LocalReferenceHit&)> onOpenPassage;
    /// How passage links inside a text resolve; none leaves them plain.
    std::function<std::optional<LocalReferenceHit>(const QString& address)> resolvePassageLink;
    /// Offers the content terms when text that they withhold holds `reference`, and says whether
    /// it did; `onAccepted` runs once they are accepted, while `owner` lives. None where no Bible
    /// is at hand.
    std::function<bool(QObject* owner, const QString& reference, std::function<void()> onAccepted)>
        offerContentTerms;
    /// The state whose shown tab a key-term sheet follows: leaving the study tab pauses it.
    const OrvelAppState* state = nullptr;

    /// Flips the choice of showing the text; none where the sheet offers no such choice.
    [[nodiscard]] Callback textToggle() const;
    /// The verses of `reference` in `language`; none without a language or a Bible that holds them.
    [[nodiscard]] std::optional<QString> versesIn(const QString& reference,
                                                  const QString& language) const;
    /// Offers the content terms for the first of `references` whose text they withhold, as
    /// `offerContentTerms` does for one; whether it offered.
    bool offerContentTermsFor(QObject* owner, const QStringList& references,
                              const std::function<void()>& onAccepted) const;
    /// Closes the sheet in which a passage was tapped, then opens the passage.
    void openPassageFrom(Sheet& sheet, const LocalReferenceHit& hit) const;
    /// The list of the passages in which the term of `sheet` occurs, with their verses in
    /// `language`: a tap closes the sheet and opens the passage.
    [[nodiscard]] TermOccurrenceGroupOptions
    occurrenceOptions(Sheet& sheet, QStringList references, const QString& language,
                      std::function<void(bool isOpen)> onExpansionChanged) const;
};

/// What the key-term and article sheets show around the text of the term shown: the list of the
/// passages in which it occurs, with the content terms offered for them once per sheet, and the
/// glossary button at the end of the header.
class TermSheetPassages {
public:
    TermSheetPassages(const TermSheetContext& context, Sheet& sheet);

    /// The place of the list, which the sheet adds last.
    [[nodiscard]] QWidget* box() const { return _box; }
    /// Lists `references` with their verses in `language` in place of the list shown, and offers
    /// the content terms for them unless they were offered already; `onExpansionChanged` runs as
    /// the list opens or closes.
    void show(QStringList references, const QString& language,
              std::function<void(bool isOpen)> onExpansionChanged);
    /// Puts what `make` builds at the end of the header in place of the button there; nothing
    /// without a header.
    void replaceSeedButton(const std::function<QWidget*()>& make);
    [[nodiscard]] bool isOpen() const;
    /// Lets the list take the height the sheet gives it, or hug its rows.
    void setFillsHeight(bool fills);

private:
    const TermSheetContext& _context;
    Sheet& _sheet;
    TermOccurrenceGroup* _group = nullptr;
    FlexLayout* _place;
    QWidget* _box;
    QWidget* _seedButton = nullptr;
    bool _termsOffered = false;
};

/// The frame that the key-term and article sheets share: rounded on top, closable, at most nine
/// tenths of the window high, scrolling only inside.
[[nodiscard]] SheetOptions termSheetOptions();
/// A term's name or an article's title as the sheet's title shows it: a bundle may write one of
/// thousands of letters, and the title keeps a few lines of it, without the overrides by which it
/// could turn its words around.
[[nodiscard]] QString termSheetTitle(const QString& name);

/// Reads a sheet's text aloud under the host's owner id: it awaits the host's preparation,
/// switches the locale unless a paused reading resumes, and claims the coordinator first. A
/// reading that the sheet did not live to start ends there.
class TermReadAloud {
public:
    TermReadAloud(const TermSheetContext& context, const QObject& sheet)
        : _context(context), _sheet(sheet) {}

    [[nodiscard]] bool hasVoice(const QString& locale) const;
    [[nodiscard]] QCoro::Task<> speak(QString text, QString locale, std::optional<int> sentence);
    [[nodiscard]] QCoro::Task<> togglePlayPause(QString text, QString locale);
    [[nodiscard]] QCoro::Task<> stop();
    /// The actions of a read-aloud bar, which read what `text` and `locale` give when tapped; the
    /// text toggle only where the sheet offers one.
    [[nodiscard]] TtsControlsActions barActions(std::function<QString()> text,
                                                std::function<QString()> locale,
                                                Callback onToggleText);

private:
    [[nodiscard]] QCoro::Task<> prepare();
    /// Makes way for the reading and, unless it resumes, sets the locale and voice.
    [[nodiscard]] QCoro::Task<> setUp(QString locale, bool resumable);

    const TermSheetContext& _context;
    const QObject& _sheet;
    /// A press waits for `setUp`.
    bool _settingUp = false;
};

} // namespace orvel
