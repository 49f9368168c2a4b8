#pragma once

#include "models/assist/helper_chat_thread.h"
#include "models/assist/translation_brief.h"
#include "services/assist/helper_chat_service.h"
#include "utils/task.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class PlaybackAudioEngine;
class PlaybackServices;
class TtsService;

/// The services that a chat talks and plays through.
struct HelperChatDevices {
    HelperChatService& service;
    PlaybackServices& playback;
    TtsService& tts;
};

/// One conversation as the chat opens it.
struct HelperChatSetup {
    QString conversationId;
    std::optional<TranslationBrief> brief{};
    /// The number of the project's latest brief version; 0 when there is none.
    qint64 briefRevision = 0;
    /// The chat's title. Trimmed; none when blank.
    std::optional<QString> passageReference{};
    /// The interface language, sent with every question.
    QString language{};
    QString ttsLocale{};
    double speechRate = 1;
    /// Writes the thread: its turns and the brief revision last sent.
    std::function<void(QList<HelperTurn>, std::optional<qint64>)> onPersist{};
    QList<HelperTurn> turns{};
    std::optional<qint64> lastSentBriefRevision{};
};

/// The state of one open helper chat: its turns, the greeting of a new conversation, questions and
/// their cancelling, starring and deleting turns, and answers read aloud. It stores nothing itself
/// but hands every change of the turns to `onPersist`. Answers that arrive after a cancel, or after
/// the controller is gone, are dropped.
class HelperChatController final : public QObject {
    Q_OBJECT

public:
    static inline const QString playbackOwnerId = QStringLiteral("helper-chat");

    HelperChatController(HelperChatDevices devices, HelperChatSetup setup);
    ~HelperChatController() override;

    [[nodiscard]] const QList<HelperTurn>& turns() const { return _turns; }
    [[nodiscard]] bool isEmpty() const { return _turns.isEmpty(); }
    [[nodiscard]] bool isSending() const { return _sending; }
    /// The text of the last failure; none while there is none to show.
    [[nodiscard]] const std::optional<QString>& errorText() const { return _errorText; }
    [[nodiscard]] const std::optional<HelperChatErrorKind>& errorKind() const { return _errorKind; }
    /// The conversation has had an answer.
    [[nodiscard]] bool isStarted() const { return _started; }
    [[nodiscard]] const std::optional<qint64>& lastSentBriefRevision() const {
        return _lastSentBriefRevision;
    }
    [[nodiscard]] const std::optional<QString>& passageReference() const {
        return _setup.passageReference;
    }
    /// The answer being read aloud.
    [[nodiscard]] const std::optional<QString>& playingTurnId() const { return _playingTurnId; }

    /// Asks the helper to open a new conversation about the passage or the brief.
    [[nodiscard]] QCoro::Task<> start();
    /// `displayText`, when not empty, is what the user's turn shows instead of the message.
    [[nodiscard]] QCoro::Task<> ask(QString message, QString displayText = {});
    /// Stops waiting for the question's answer; the question stays.
    void cancelAsk();
    void deleteTurn(const QString& id);
    void togglePin(const QString& id);
    /// Reads an answer aloud, or stops it when it is the one playing.
    [[nodiscard]] QCoro::Task<> playAnswer(HelperTurn turn);

signals:
    void changed();

private:
    [[nodiscard]] bool needsBriefContext() const;
    [[nodiscard]] HelperChatRequest request(QString message, bool opening) const;
    void answered(bool briefWentAlong);
    void appendAnswer(const HelperChatResult& result);
    void failed(const std::exception& error);
    void persist();
    [[nodiscard]] QCoro::Task<> speakAloud(QString text);
    [[nodiscard]] QCoro::Task<> playSpokenAudio(QString base64);
    [[nodiscard]] QCoro::Task<> silence();
    /// Silences the answer being read and gives playback back.
    [[nodiscard]] QCoro::Task<> stopReading();
    [[nodiscard]] bool isAudible() const;
    void releaseIfIdle();
    void onCoordinatorChanged();
    void clearPlaying();

    HelperChatDevices _devices;
    HelperChatSetup _setup;
    QList<HelperTurn> _turns;
    bool _sending = false;
    quint64 _requestSeq = 0;
    std::optional<QString> _errorText;
    std::optional<HelperChatErrorKind> _errorKind;
    bool _started = false;
    std::optional<qint64> _lastSentBriefRevision;
    std::optional<QString> _playingTurnId;
    bool _playbackStarting = false;
    bool _ttsReady = false;
    /// Made when an answer's own audio is first played.
    std::unique_ptr<PlaybackAudioEngine> _player;
};

} // namespace orvel
