#pragma once

#include "models/references/audio_source_preference.h"
#include "models/references/playback_text_content_type.h"
#include "providers/settings/content_language_preference.h"
#include "providers/store/topics.h"
#include "utils/literals.h"

#include <QObject>
#include <QSet>

#include <optional>

namespace orvel {

class StoreCore;

/// The stage tabs, by the numbers under which the shown one is stored.
namespace tabIndex {
constexpr int choose = 0;
constexpr int understand = 1;
constexpr int translate = 2;
constexpr int refine = 3;
constexpr int share = 4;
} // namespace tabIndex

/// The user's settings, and the few flags of the shell that screens share. A setter that is given
/// the current value does nothing.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    explicit SettingsStore(StoreCore& core);

    /// A setting that cannot be read keeps its default.
    void load();
    /// Back to the defaults, in memory only.
    void clear();

    /// The tag of the interface language that the interface is shown in, however the stored or
    /// chosen code was written; it names the books and passages too.
    [[nodiscard]] const QString& uiLanguage() const { return _values.uiLanguage; }
    /// Stores the code as it is given.
    void setUiLanguage(const QString& code);

    [[nodiscard]] int currentTabIndex() const { return _values.tab; }
    void setTabIndex(int index);
    /// Shows a tab that is not to be returned to after a restart.
    void visitTab(int index);

    [[nodiscard]] double playbackRate() const { return _values.playbackRate; }
    void setPlaybackRate(double rate);

    [[nodiscard]] bool showPlaybackText(PlaybackTextContentType type) const;
    void setShowPlaybackText(PlaybackTextContentType type, bool visible);
    void toggleShowPlaybackText(PlaybackTextContentType type);

    [[nodiscard]] double ttsSpeechRate() const { return _values.ttsSpeechRate; }
    void setTtsSpeechRate(double rate);

    /// Empty for the engine's default voice.
    [[nodiscard]] const QString& ttsVoiceName() const { return _values.ttsVoiceName; }
    void setTtsVoiceName(const QString& name);

    [[nodiscard]] AudioSourcePreference audioSourcePreference() const {
        return _values.audioSource;
    }
    void setAudioSourcePreference(AudioSourcePreference preference);

    [[nodiscard]] const QString& defaultVerseTextType() const { return _values.verseTextType; }
    void setDefaultVerseTextType(const QString& type);

    [[nodiscard]] bool showInclusiveRecordings() const { return _values.inclusiveRecordings; }
    void setShowInclusiveRecordings(bool show);

    [[nodiscard]] bool rePairPeopleAfterBackup() const { return _values.rePairPeople; }
    void setRePairPeopleAfterBackup(bool value);

    [[nodiscard]] bool orvelAssistEnabled() const { return _assistEnabled; }
    void setOrvelAssistEnabled(bool enabled);

    /// Whether the coverage of passages is shown by stage rather than by status.
    [[nodiscard]] bool coverageStageLens() const { return _values.coverageStageLens; }
    void setCoverageStageLens(bool on);

    /// The content language last chosen for browsing content, and those chosen before it. None
    /// when nothing usable is stored.
    [[nodiscard]] std::optional<ContentLanguagePreference> contentLanguagePreference() const;
    void setContentLanguagePreference(const std::optional<QString>& language,
                                      const QStringList& recent);

    // The rest lasts only while the application runs.

    [[nodiscard]] bool isRecording() const { return _recording; }
    void setRecording(bool recording);

    [[nodiscard]] int catalogUpdateCount() const { return _values.catalogUpdateCount; }
    void setCatalogUpdateCount(int count);

    [[nodiscard]] bool bibleModeUnlocked() const { return _values.bibleModeUnlocked; }
    void setBibleModeUnlocked(bool unlocked);

    /// Keeps a file for the Share tab to take.
    void setPendingImport(const QString& path);
    [[nodiscard]] const std::optional<QString>& pendingImport() const { return _pendingImport; }
    std::optional<QString> consumePendingImport();

signals:
    /// Comes before the state's own notification, so that dependent state can follow first.
    void uiLanguageChanged();

private:
    /// What a wipe resets.
    struct Values {
        QString uiLanguage = u"en"_s;
        int tab = tabIndex::choose;
        double playbackRate = 1.0;
        QSet<PlaybackTextContentType> visibleTexts;
        double ttsSpeechRate = 1.0;
        QString ttsVoiceName;
        AudioSourcePreference audioSource = AudioSourcePreference::recordedOnWifi;
        QString verseTextType = u"back_translation"_s;
        bool inclusiveRecordings = false;
        bool rePairPeople = false;
        bool coverageStageLens = false;
        int catalogUpdateCount = 0;
        bool bibleModeUnlocked = false;
    };

    template <typename T>
    void assign(T& field, const T& value, Topic topic);
    template <typename T>
    void store(const QString& key, T& field, const T& value);
    void loadVisibleTexts();

    StoreCore& _core;
    Values _values;
    bool _languageChosen = false;
    bool _assistEnabled = false;
    bool _recording = false;
    std::optional<QString> _pendingImport;
};

} // namespace orvel
