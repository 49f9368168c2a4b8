#pragma once

#include "providers/settings/settings_store.h"
#include "services/playback/playback_owner.h"
#include "utils/task.h"
#include "views/context/state_refresher.h"
#include "views/kit/theme/colors.h"
#include "views/kit/theme/icon.h"
#include "views/speech/read_aloud_context.h"

#include <QWidget>

#include <optional>

namespace orvel {

class TtsControls;
class TtsSentenceHighlight;
class TtsService;

struct AssistReadAloudOptions {
    /// What is shown, as content HTML.
    QString html;
    /// What is read aloud.
    QString text;
    /// The shown HTML as plain text, when it has been made already; else it is made from `html`.
    std::optional<QString> shownText;
    QString contentLanguage;
    QColor color = colors::primary;
    /// Whose setting decides whether the text is shown.
    PlaybackTextContentType contentType = PlaybackTextContentType::assist;
    QString ownerId = u"orvel-assist-report"_s;
    /// Leaving this tab pauses the reading.
    int hostTabIndex = tabIndex::refine;
    bool fillsAvailableHeight = false;
    Icon icon = Icon::Campaign;
};

/// Reads a report aloud, over its text with the spoken sentence highlighted.
class AssistReadAloud : public QWidget {
    Q_OBJECT

public:
    AssistReadAloud(const ReadAloudContext& app, TtsService& tts, AssistReadAloudOptions options);
    ~AssistReadAloud() override;

private:
    [[nodiscard]] bool isOurSpeech() const;
    [[nodiscard]] bool isOnHostTab() const;
    [[nodiscard]] QCoro::Task<> speakFromSentence(int index);
    [[nodiscard]] QCoro::Task<> stepAside();
    void stopOurSpeech();
    void reSpeakIfLive();
    void cycleSpeechRateLive();
    void showVoicePicker();
    void refresh();
    void offerSentenceTaps(bool hasVoice);

    const ReadAloudContext& _app;
    TtsService& _tts;
    AssistReadAloudOptions _options;
    QString _locale;
    PlaybackOwner _owner;
    bool _wasOnHostTab;
    TtsControls* _controls;
    TtsSentenceHighlight* _text;
    StateRefresher _refresher{_app, this, Topic::settings, [this] { refresh(); }};
};

} // namespace orvel
