#pragma once

#include "models/passages/pericope.h"
#include "services/readers/notes/notes_preparation.h"
#include "services/understand/passage_content.h"
#include "utils/task.h"

#include <QObject>

#include <functional>
#include <optional>

namespace orvel {

class AppLocalizations;
class ConnectivityProvider;
class NotesTextCache;
class OrvelAppState;
class TtsService;
struct InstalledContent;

/// What the study view's state follows and loads: the application's state, the installed
/// content's readers, reading aloud and the connection.
struct UnderstandFrameServices {
    OrvelAppState& state;
    const InstalledContent& content;
    /// Shared by the whole application: others read with the voice and rate set here.
    TtsService& tts;
    const ConnectivityProvider& connectivity;
    /// The plain texts of the passage's notes, converted once for the passage and language.
    NotesTextCache& notesText;
    /// The messages of the interface language, as it is when asked.
    std::function<const AppLocalizations&()> l10n;
    /// Asks for the content terms, after this turn, when installed text that waits for them holds
    /// the passage of `indexReference`: `onWithheld` runs at once when it asks, and `onAccepted`
    /// once they are accepted, while `owner` lives.
    std::function<void(QObject* owner, const QString& indexReference,
                       std::function<void()> onWithheld, std::function<void()> onAccepted)>
        offerContentTerms;
};

/// What takes the place of the list.
enum class UnderstandBody { loading, failed, noSelection, noContent, list, nothing };

/// The study view's state, without widgets: it loads the readers, follows the shown tab, the
/// selected passage and the connection, finds what is installed about the passage, and registers
/// each card as a reference that the Translate tab can offer. The readers load when the view or the
/// Translate tab is first shown, so that a start that shows neither holds none of the installed
/// content. From then on it does all this on every change of the application's state, shown or
/// not, so that what depends on it never waits for the view to be painted. The view draws it and
/// keeps its cards alive across changes.
class UnderstandFrame final : public QObject {
    Q_OBJECT

public:
    /// Says so when the readers could not be loaded; the same in every language.
    static constexpr auto loadFailedMessage = "Could not load FIA content";

    UnderstandFrame(UnderstandFrameServices services, UnderstandViewOptions options,
                    QObject* parent = nullptr);
    ~UnderstandFrame() override;

    [[nodiscard]] const UnderstandViewOptions& options() const { return _options; }
    [[nodiscard]] bool isLoading() const { return _isLoading; }
    [[nodiscard]] const std::optional<QString>& loadError() const { return _loadError; }
    [[nodiscard]] bool isOnline() const { return _isOnline; }
    [[nodiscard]] bool isUnmetered() const { return _isUnmetered; }
    /// The host tab is the shown one.
    [[nodiscard]] bool isHostTabCurrent() const { return _wasActiveTab; }

    [[nodiscard]] UnderstandBody body() const;
    /// For the list; what it held last when another state shows.
    [[nodiscard]] const UnderstandPassageContent& content() const { return _content; }
    /// The scope of the active project, under which pins and playback are kept.
    [[nodiscard]] QString scopeKey() const;
    [[nodiscard]] bool isReferencePinned(const ReferenceAudio& reference) const;
    /// The plain texts of the passage's notes, converted once per passage and language.
    [[nodiscard]] NotesTextCache& notesText() const { return _notesText; }

    /// The first load of the readers and of reading aloud.
    [[nodiscard]] QCoro::Task<> initService();
    /// The view is on the screen: the readers load, if they have not begun to.
    void viewShown();
    /// After a failed load.
    void retry();
    /// Loads again the readers whose content changed, as after the Get Content page.
    [[nodiscard]] QCoro::Task<> reloadServices();

    [[nodiscard]] bool sourcesCollapsed() const { return _sourcesCollapsed; }
    [[nodiscard]] bool biblesCollapsed() const { return _biblesCollapsed; }
    void toggleSourcesCollapsed();
    void toggleBiblesCollapsed();

    /// The card shown alone over the window; none when the focus view is closed.
    [[nodiscard]] const std::optional<QString>& focusKey() const { return _focusKey; }
    void enterFocus(const QString& key);
    void exitFocus();
    /// Closes the focus view only when it still shows `key`.
    void exitFocusIfStill(const QString& key);

    /// Follows the application's state: the connection, the readers' languages, the shown tab,
    /// the passage and its content.
    void refresh();

signals:
    /// Loading, failure, or which state takes the place of the list.
    void bodyChanged();
    /// The passage or anything found about it; the cards update in place.
    void contentChanged();
    /// Another passage or project is shown: the card that plays is to be parked and stopped.
    void viewChanged(const UnderstandViewChange& change);
    /// The user went to another tab: what plays on the view is to be paused.
    void hostTabLeft();
    void connectivityChanged();
    void collapsedChanged();
    void focusChanged();

private:
    /// Starts the first load once a tab that shows or offers the content is current.
    void initServiceWhenNeeded(int tabIndex);
    void startInitService();
    /// Gives the shared read-aloud service the chosen speed and voice.
    [[nodiscard]] QCoro::Task<> applySpeechSettings();
    /// Readies reading aloud before the first load of the readers.
    [[nodiscard]] QCoro::Task<> prepareSpeech();
    void checkTabChange(int tabIndex);
    void handleConnectivityChanged();
    void ensureNotesServiceLanguages();
    void offerEndUserTerms();
    [[nodiscard]] QCoro::Task<> syncNotesLanguages(QString uiLanguage,
                                                   std::optional<QString> indexReference);
    [[nodiscard]] UnderstandPassageContent findContent(const Pericope& pericope);
    void registerReferences(const UnderstandPassageContent& content);
    /// Keeps the load's error: only Retry clears it.
    void setLoading(bool loading);

    UnderstandFrameServices _services;
    UnderstandViewOptions _options;

    bool _isLoading = true;
    bool _initStarted = false;
    std::optional<QString> _loadError;
    bool _wasActiveTab = true;
    bool _termsOfferHandled = false;
    UnderstandViewKeys _viewKeys;
    bool _isOnline = true;
    bool _isUnmetered = true;
    bool _sourcesCollapsed = false;
    bool _biblesCollapsed = false;
    std::optional<QString> _focusKey;
    UnderstandBody _body = UnderstandBody::loading;
    UnderstandPassageContent _content;
    NotesTextCache& _notesText;
    NotesPreparation _notesPreparation{_notesText};
    /// The languages that the notes readers were last asked for.
    QString _otnLanguage;
    QString _translationNotesLanguage;
};

} // namespace orvel
