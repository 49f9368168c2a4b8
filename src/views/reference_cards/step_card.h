#pragma once

#include "views/audio_cards/verse_track.h"
#include "views/content_views/expanded_content.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/layout/elevated_card.h"
#include "views/kit/theme/icon.h"

namespace orvel {

class AdaptiveControlRow;
class AudioButton;
class AudioControls;
class AudioProgress;
class ExpandCollapseButton;
class IconButton;
class Label;
class OpenImmersiveButton;
class ReferencePin;
class ScrollColumn;
class StepBadge;
class StepDownloadRing;

/// What a step shows, which changes when another step or way of hearing it is chosen.
struct StepCardContent {
    FiaStep step;
    /// Its place in its guide, which gives its colour and icon.
    int stepIndex = 0;
    QString contentLanguage;
    KeyTermLinks keyTerms;
    /// It has a recording; without one it is read aloud.
    bool hasAudio = false;
    /// The forms of the text that are spoken and shown, for a step that is read aloud.
    std::optional<QString> spokenText;
    std::optional<QString> displayText;
    const TtsService* ttsService = nullptr;
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
    /// The text takes the room left, rather than at most 200 pixels.
    bool fillHeight = false;
    /// Shown inside the focus view: no expand, focus or more buttons.
    bool isImmersive = false;
    /// A play press on a closed card opens it first.
    bool expandOnPlay = false;

    bool operator==(const StepCardContent& other) const;
};

/// How its playback stands.
struct StepCardState {
    bool isPinned = false;
    /// Its recording or reading is the one that plays or is paused.
    bool isActive = false;
    bool isPlaying = false;
    bool isPaused = false;
    std::chrono::milliseconds position{};
    std::chrono::milliseconds duration{};
    bool isExpanded = false;
    double speed = 1;
    std::optional<TrackTimeRange> selection;
    bool showText = true;
    bool isDownloading = false;
    /// None while the size of the download is unknown.
    std::optional<double> downloadProgress;

    bool operator==(const StepCardState&) const = default;
};

/// What the owner does for the card's controls. A control whose action is left out is disabled or,
/// for the optional ones, not shown.
struct StepCardActions {
    Callback onTogglePin;
    Callback onPlayPause;
    Callback onSeekBack;
    Callback onSeekForward;
    Callback onSpeedTap;
    std::function<void(std::chrono::milliseconds)> onSeek;
    std::function<void(qint64 startMs, qint64 endMs)> onRangeSelected;
    Callback onSelectionTap;
    Callback onToggleExpanded;
    Callback onOpenImmersive;
    Callback onSpeak;
    Callback onToggleText;
    Callback onMoreActions;
    Callback onCancelDownload;
    std::function<void(const QString& spokenText)> onBlockTap;
    std::function<void(int spokenSentence)> onSentenceTap;
};

/// One step of a study guide as a playable card: its badge and title, the play or listen button,
/// and when open its progress, transport and formatted text. It plays nothing itself.
class StepCard : public ElevatedCard {
    Q_OBJECT

public:
    /// `readAloudPlayer`, the owner's read-aloud controls, stands in for the transport row of an
    /// open step without a recording.
    explicit StepCard(const Ui& ui, QWidget* readAloudPlayer = nullptr);

    /// Blue for the first six steps, grey for the others.
    [[nodiscard]] static QColor stepColorForIndex(int index);
    [[nodiscard]] static Icon stepIconForIndex(int index);

    void setContent(const StepCardContent& content);
    void setState(const StepCardState& state);
    void setActions(StepCardActions actions);
    /// A tick of the player: only the progress row changes.
    void setPosition(std::chrono::milliseconds position);

    [[nodiscard]] const StepCardContent& content() const { return _content; }
    [[nodiscard]] const StepCardState& state() const { return _state; }

private:
    /// The header row, made of the controls made before it.
    [[nodiscard]] AdaptiveControlRow* makeHeader();
    void handlePlayPressed();
    void handleSpeakPressed();
    void handleHeaderPlayPressed();
    /// Listen mode: the header's play button stands for the speaker of a step being read.
    [[nodiscard]] bool readsAloudFromHeader() const;
    [[nodiscard]] bool opensOnPlay() const;
    void refresh();
    void refreshHeader();
    void refreshBody();
    void refreshText();

    Ui _ui;
    StepCardContent _content;
    StepCardState _state;
    StepCardActions _actions;
    QColor _color;

    ReferencePin* _pin;
    StepBadge* _badge;
    Label* _title;
    AudioButton* _headerPlay;
    IconButton* _headerSpeaker;
    OpenImmersiveButton* _immersive;
    ExpandCollapseButton* _expand;
    IconButton* _more;
    StepDownloadRing* _downloadRing;
    AdaptiveControlRow* _header;
    AudioProgress* _progress;
    AudioControls* _controls;
    QWidget* _readAloudPlayer;
    ScrollColumn* _textScroll;
    ExpandedContent* _text = nullptr;
};

} // namespace orvel
