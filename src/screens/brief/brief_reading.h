#pragma once

#include "models/assist/brief_history.h"
#include "services/playback/playback_owner.h"
#include "utils/task.h"
#include "views/kit/refresher.h"

#include <QPointer>

namespace orvel {

class AppLocalizations;
class OtnRichContent;
struct BriefContext;
class TtsControls;
class TtsService;

/// The brief as the content HTML that its page shows and reads aloud, labelled in the interface
/// language: the six fields in their usual order, each left out while it is empty.
[[nodiscard]] QString briefReadAloudHtml(const TranslationBrief& brief,
                                         const AppLocalizations& l10n);

/// Reads the brief on its page aloud in the interface language. The play button stops at the
/// sentence being read and starts there again; a tap on a sentence reads from it. The control row
/// lives as long as the page, while the text is made afresh on each redraw.
class BriefReading final : public QObject {
    Q_OBJECT

public:
    static constexpr auto playbackOwnerId = "briefView";

    BriefReading(const BriefContext& app, QWidget* page);
    ~BriefReading() override;

    /// The read-aloud control row.
    [[nodiscard]] TtsControls* controls() const { return _controls; }
    /// Takes the brief that is shown; its text is what is read.
    void setBrief(const TranslationBrief& brief);
    /// The shown brief's text, with the sentence being read, or where reading stopped, marked.
    /// None while the user hid the text.
    [[nodiscard]] OtnRichContent* makeText();

    [[nodiscard]] bool voiceMissing() const;
    [[nodiscard]] bool textShown() const { return _textShown || voiceMissing(); }
    [[nodiscard]] bool isReading() const { return _reading; }
    /// The sentence that the play button stopped at, or -1.
    [[nodiscard]] int resumeSentence() const { return _resumeSentence; }

    /// Before the page makes way for another, or deletes the brief.
    void stopForLeaving();

signals:
    /// The text must be drawn again: it was hidden or shown, or the reading stopped at a sentence.
    void textChanged();

private:
    [[nodiscard]] QString locale() const;
    [[nodiscard]] bool isOurText() const;
    [[nodiscard]] QCoro::Task<> speakFrom(int sentence);
    void togglePlay();
    void cycleSpeed();
    void reSpeakIfPlaying();
    void showVoicePicker();
    void onSpeechChanged();
    void onInterrupted();
    void endReading();
    void refreshControls();

    const BriefContext& _app;
    /// Also for the destructor, which may run after the context has gone.
    QPointer<TtsService> _tts;
    PlaybackOwner _owner;
    QString _html;
    QString _text;
    /// What this page last asked the service to read.
    QString _spokenText;
    bool _reading = false;
    int _resumeSentence = -1;
    /// From a start of reading until the service has taken the text, while it reports itself
    /// stopped.
    bool _starting = false;
    /// Rises with every start and end, so that an overtaken start gives up.
    quint64 _startGeneration = 0;
    bool _textShown = true;
    bool _voiceWasMissing;
    TtsControls* _controls;
    Refresher _refresher;
};

} // namespace orvel
