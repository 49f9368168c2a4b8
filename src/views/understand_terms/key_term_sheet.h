#pragma once

#include "models/references/audio_source_preference.h"
#include "platform/audio/audio_player.h"
#include "services/playback/playback_audio_engine.h"
#include "services/understand/key_term_audio.h"
#include "views/kit/overlays/sheet.h"
#include "views/understand_terms/key_term_section.h"
#include "views/understand_terms/term_sheet_context.h"

#include <memory>

namespace orvel {

class AudioButton;
class ConnectivityProvider;
class ContentCacheProvider;
class AudioControls;
class AudioProgress;
class Label;
class OrvelSelectableRegion;
class OtnRichContent;
class PagedSheetState;
class PagerButtons;
class PlaybackTextToggle;
class ScrollColumn;
class StepBadge;
class TtsControls;

struct KeyTermSheetOptions {
    QList<KeyTermPage> terms;
    int initialIndex = 0;
    /// The key terms of the opening language are installed; else a term without a definition
    /// offers their download.
    bool keyTermsInstalled = false;
    /// The sheet's own player, what it plays for a term and at what speed.
    KeyTermAudioOptions audio;
    /// Whether the address is better read aloud, apart from the voice.
    std::function<AudioSourceConditions(const QString& address)> audioConditions;
    /// The passages where a term occurs, in `language`, or in every language when it is empty.
    std::function<QStringList(const QString& name, const QString& language)> occurrences;
    Callback onDownloadKeyTerms;
    /// The glossary button at the end of the header for the term shown, or none.
    std::function<QWidget*(const KeyTermPage&)> makeSeedButton;
    /// Whose changes may let a term's recording play, or make it better read aloud.
    const ConnectivityProvider* connectivity = nullptr;
    const ContentCacheProvider* contentCache = nullptr;
};

/// A sheet that pages through the key terms of one language: the name, the term's recording with
/// its transport and range selection, the definition read aloud sentence by sentence, and the
/// passages where the term occurs.
class FiaKeyTermSheet : public Sheet {
    Q_OBJECT

public:
    FiaKeyTermSheet(const Ui& ui, TermSheetContext context, KeyTermSheetOptions options);
    ~FiaKeyTermSheet() override;

    [[nodiscard]] const KeyTermPage& currentTerm() const;
    [[nodiscard]] int pageIndex() const;
    [[nodiscard]] PagedSheetState& pages() const { return *_pages; }
    [[nodiscard]] QString playbackOwnerId() const;
    [[nodiscard]] bool hasDefinition() const;
    [[nodiscard]] bool hasAudio() const;
    [[nodiscard]] PlayerState playerState() const { return _audio->state(); }
    [[nodiscard]] std::optional<std::pair<qint64, qint64>> selectedRange() const {
        return _audio->range();
    }

    void togglePlay();
    void seekRelative(int seconds);
    void selectAudioTimeRange(qint64 startMs, qint64 endMs);
    void clearAudioRangeSelection();
    void cycleSpeed();
    /// Pauses the term's audio, as when the host tab is left or another player starts.
    [[nodiscard]] QCoro::Task<> pauseForInterruption(bool releaseFocus = true);

private:
    /// The term's recording did not start: its definition is read aloud, or the sheet says why
    /// nothing is heard.
    void readInsteadOfRecording();
    [[nodiscard]] QCoro::Task<> leavePage();
    void makeNotices(const Ui& ui);
    void connectControls();
    void layOut();
    void connectChanges();
    void showTerm();
    void refresh();
    void refreshReadAloudBar(bool textVisible);
    [[nodiscard]] QString language() const;
    [[nodiscard]] QString speakLocale() const;
    [[nodiscard]] bool hasVoice() const;
    [[nodiscard]] bool textVisible() const;
    [[nodiscard]] bool isActive() const;
    void followTab();

    TermSheetContext _context;
    KeyTermSheetOptions _options;
    TermReadAloud _readAloud;
    KeyTermAudio* _audio;
    PagedSheetState* _pages;
    QString _plainText;
    /// Whether the study tab was shown at the last change of the state; none before the first.
    std::optional<bool> _wasOnStudyTab;

    StepBadge* _badge;
    OrvelSelectableRegion* _title;
    PagerButtons* _pager;
    PlaybackTextToggle* _textToggle;
    AudioButton* _play;
    AudioProgress* _progress;
    AudioControls* _transport;
    TtsControls* _readAloudBar;
    QWidget* _divider;
    ScrollColumn* _definition;
    QWidget* _definitionBox;
    OtnRichContent* _content = nullptr;
    QWidget* _unavailable;
    QWidget* _downloadGate;
    TermSheetPassages _passages;
};

} // namespace orvel
