#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/bible_translation_info.h"
#include "views/audio_cards/verse_marker_progress.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/input/auto_scroll_gate.h"
#include "views/kit/layout/elevated_card.h"
#include "views/kit/ui.h"

namespace orvel {

class AdaptiveControlRow;
class AudioButton;
class AudioControls;
class AudioProgress;
class ExpandCollapseButton;
class IconButton;
class Label;
class NoVoiceButton;
class OpenImmersiveButton;
class PassageVerseList;
class ReferencePin;
class ScripturePlainText;
class ScrollColumn;
class TranslationBadge;
class UsfmPassageText;

/// The passage a card shows, and how it is heard.
struct ScriptureCardContent {
    ScripturePassage passage;
    std::optional<BibleTranslationInfo> translationInfo;
    /// The verse times that playback follows, as when the passage is read aloud; else the
    /// passage's own.
    std::optional<QList<VerseMarker>> playbackMarkers;
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
    /// Shown inside the focus view.
    bool isImmersive = false;
    /// A play press on a closed card opens it first.
    bool expandOnPlay = false;
    /// It has no recording and is read aloud.
    bool readAloud = false;
    /// The text takes the room left, rather than at most 200 pixels.
    bool fillHeight = false;

    bool operator==(const ScriptureCardContent&) const = default;
};

struct ScriptureCardState {
    bool isPinned = false;
    bool isActive = false;
    bool isPlaying = false;
    bool isPaused = false;
    std::chrono::milliseconds position{};
    std::chrono::milliseconds duration{};
    bool isExpanded = false;
    double speed = 1;
    std::optional<MarkerRange> selectedVerses;
    std::optional<TrackTimeRange> selectedTime;
    bool showText = true;
    /// Read aloud, and no voice is installed for the language.
    bool voiceMissing = false;

    bool operator==(const ScriptureCardState&) const = default;
};

/// A control whose action is left out is disabled or, for the optional ones, not shown.
struct ScriptureCardActions {
    Callback onTogglePin;
    Callback onPlayPause;
    Callback onSeekBack;
    Callback onSeekForward;
    Callback onSpeedTap;
    Callback onPreviousVerse;
    Callback onNextVerse;
    VerseTrackActions track;
    Callback onToggleText;
    Callback onToggleExpanded;
    Callback onOpenImmersive;
    Callback onChangeVoice;
};

/// One Bible passage of one translation as a playable card: the translation's badge, the
/// reference and the play button; when open, the progress and transport rows and the text, with
/// the playing verse highlighted and kept in view. It plays nothing itself.
class ScriptureCard : public ElevatedCard {
    Q_OBJECT

public:
    /// `openCopyright` shows the details of the translation whose badge was tapped.
    ScriptureCard(const Ui& ui, const Clock& clock,
                  std::function<void(const BibleTranslationInfo&)> openCopyright);

    void setContent(const ScriptureCardContent& content);
    void setState(const ScriptureCardState& state);
    void setActions(ScriptureCardActions actions);
    /// A tick of the player: the progress and the highlighted verse follow.
    void setPosition(std::chrono::milliseconds position);

    [[nodiscard]] const ScriptureCardContent& content() const { return _content; }
    [[nodiscard]] const ScriptureCardState& state() const { return _state; }
    /// The index among the playback markers of the verse being heard, or -1.
    [[nodiscard]] int activeVerse() const;

private:
    /// The header row, made of the controls made before it.
    [[nodiscard]] AdaptiveControlRow* makeHeader();
    /// The header area, the transport and the text area, one under the other.
    void layOut();
    [[nodiscard]] const QList<VerseMarker>& playbackMarkers() const;
    [[nodiscard]] bool isAppOnly() const;
    void handlePlayPressed();
    void refresh();
    void refreshHeader();
    void refreshBody();
    void refreshText();
    void followActiveVerse();
    [[nodiscard]] bool showsProgress() const;
    [[nodiscard]] bool showsUsfm() const;
    void scrollToVerse(int verse);

    Ui _ui;
    AutoScrollGate _scrollGate;
    std::function<void(const BibleTranslationInfo&)> _openCopyright;
    ScriptureCardContent _content;
    ScriptureCardState _state;
    ScriptureCardActions _actions;

    ReferencePin* _pin;
    TranslationBadge* _badge;
    Label* _reference;
    AudioButton* _headerPlay;
    IconButton* _headerSpeaker;
    NoVoiceButton* _headerNoVoice;
    OpenImmersiveButton* _immersive;
    ExpandCollapseButton* _expand;
    UsfmPassageText* _usfmText;
    IconButton* _headerCopy;
    IconButton* _progressCopy;
    AdaptiveControlRow* _header;
    AudioProgress* _progress;
    AudioControls* _controls;
    QWidget* _textArea;
    Label* _recordingOnly;
    ScrollColumn* _textScroll;
    ScripturePlainText* _plainText;
    PassageVerseList* _verseList;
};

} // namespace orvel
