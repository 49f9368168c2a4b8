/*
 * Holds the settings in memory and writes the lasting ones through to the key-value store, each
 * under its own key. load reads them over the defaults and ignores values it cannot use, then
 * notifies once. Most setters go through store, which saves and then calls assign, or through
 * assign alone for state that is not to be saved; assign notifies only on a real change. The
 * interface language and the shown tab have rules of their own, because what is stored can differ
 * from what is shown.
 */
#include "providers/settings/settings_store.h"

#include "l10n/ui_locale.h"
#include "providers/store/store_core.h"
#include "providers/store/stored_value.h"
#include "utils/json_record.h"

namespace orvel {
namespace {

const auto uiLanguageKey = u"ui_language"_s;
const auto tabKey = u"current_tab_index"_s;
const auto playbackRateKey = u"playback_rate"_s;
const auto textVisibilityKey = u"playback_text_visibility"_s;
const auto speechRateKey = u"tts_speech_rate"_s;
const auto voiceNameKey = u"tts_voice_name"_s;
const auto audioSourceKey = u"audio_source_preference"_s;
const auto verseTextTypeKey = u"default_verse_text_type"_s;
const auto inclusiveRecordingsKey = u"show_inclusive_recordings"_s;
const auto rePairPeopleKey = u"re_pair_people_after_backup"_s;
const auto assistEnabledKey = u"orvel_assist_enabled"_s;
const auto coverageStageLensKey = u"coverage_stage_lens"_s;

/// The rates that the player and the speech engine take. Any other would make every reference
/// fail to play until the user picked a speed again.
constexpr double slowestRate = 0.01;
constexpr double fastestRate = 100;

// Both limits are included: 0.01 and 100 pass, while 0 and 100.5 give nothing, and the caller then
// keeps the rate it has.
std::optional<double> playableRate(std::optional<double> stored) {
    // Also false for a rate that is not a number.
    return stored && *stored >= slowestRate && *stored <= fastestRate ? stored : std::nullopt;
}

// Both the reading and the writing of the visible texts go through this list. A type left out of
// it would never be stored, and its choice would be lost at the next start.
constexpr std::array textContentTypes = {
    PlaybackTextContentType::scripture,  PlaybackTextContentType::fia,
    PlaybackTextContentType::otn,        PlaybackTextContentType::keyTerm,
    PlaybackTextContentType::dictionary, PlaybackTextContentType::recording,
    PlaybackTextContentType::assist};

} // namespace

SettingsStore::SettingsStore(StoreCore& core) : _core(core) {}

// Changes memory and notifies, but never saves. The exchange leaves the new value in the field and
// compares the old one.
template <typename T>
void SettingsStore::assign(T& field, const T& value, Topic topic) {
    if (std::exchange(field, value) != value) {
        _core.notify(topic);
    }
}

template <typename T>
void SettingsStore::store(const QString& key, T& field, const T& value) {
    // Tested before the save, so that setting the current value neither writes nor notifies.
    if (field != value) {
        saveValue(_core, key, value);
        assign(field, value, Topic::settings);
    }
}

void SettingsStore::load() {
    const auto read = [this]<typename T>(const QString& key, T& field) {
        // Falls back to what the field holds, which is the default unless it was changed before.
        field = storedValue<T>(_core, key).value_or(field);
    };
    // A language chosen before the settings were read wins over the stored one.
    if (!_languageChosen) {
        if (const auto stored = storedValue<QString>(_core, uiLanguageKey)) {
            _values.uiLanguage = servedUiLanguage(*stored);
        }
    }
    const auto readRate = [this](const QString& key, double& rate) {
        rate = playableRate(storedValue<double>(_core, key)).value_or(rate);
    };
    readRate(playbackRateKey, _values.playbackRate);
    readRate(speechRateKey, _values.ttsSpeechRate);
    read(voiceNameKey, _values.ttsVoiceName);
    read(verseTextTypeKey, _values.verseTextType);
    read(inclusiveRecordingsKey, _values.inclusiveRecordings);
    read(rePairPeopleKey, _values.rePairPeople);
    read(coverageStageLensKey, _values.coverageStageLens);
    read(assistEnabledKey, _assistEnabled);

    // An empty optional compares less than any number, so a missing value fails the first test.
    // The range is checked on the 64-bit value, before it is narrowed: 3 is taken, while 5 or -1
    // leaves the tab as it was.
    if (const auto tab = storedValue<qint64>(_core, tabKey);
        tab >= tabIndex::choose && tab <= tabIndex::share) {
        _values.tab = static_cast<int>(*tab);
    }
    if (const auto code = storedValue<QString>(_core, audioSourceKey)) {
        _values.audioSource = audioSourcePreferenceFromCode(*code).value_or(_values.audioSource);
    }
    loadVisibleTexts();
    _core.notify(Topic::settings | Topic::tab);
}

void SettingsStore::loadVisibleTexts() {
    const Json stored = storedJson(_core, textVisibilityKey);
    for (const auto type : textContentTypes) {
        // Only a member that is true adds its type; one that is missing or false adds nothing.
        if (jsonMember(stored, codeOf(type).toStdString()) == true) {
            _values.visibleTexts.insert(type);
        }
    }
}

void SettingsStore::clear() {
    // The members outside Values, such as the assist flag and the pending import, keep their
    // state. No topic is notified.
    _values = {};
}

void SettingsStore::setUiLanguage(const QString& code) {
    _languageChosen = true;
    // Saved before the comparison, since two codes can be served by the same language. The new
    // code is then kept, though nothing shown changes and no signal is sent.
    saveValue(_core, uiLanguageKey, code);
    if (const QString language = servedUiLanguage(code); language != _values.uiLanguage) {
        const StoreCore::Batch batch(_core);
        // Set before the signal, because slots such as the selection's refresh read uiLanguage()
        // to translate their texts.
        _values.uiLanguage = language;
        emit uiLanguageChanged();
        _core.notify(Topic::settings | Topic::assist);
    }
}

void SettingsStore::setTabIndex(int index) {
    // Saved even when the tab is already shown, because visitTab changes the shown tab without
    // saving. With 1 stored and 4 visited, setTabIndex(4) changes nothing on screen but must still
    // replace the 1.
    saveValue(_core, tabKey, qint64{index});
    visitTab(index);
}

void SettingsStore::visitTab(int index) {
    assign(_values.tab, index, Topic::tab);
}

void SettingsStore::setCoverageStageLens(bool on) {
    store(coverageStageLensKey, _values.coverageStageLens, on);
}

void SettingsStore::setPlaybackRate(double rate) {
    store(playbackRateKey, _values.playbackRate, rate);
}

bool SettingsStore::showPlaybackText(PlaybackTextContentType type) const {
    return _values.visibleTexts.contains(type);
}

void SettingsStore::setShowPlaybackText(PlaybackTextContentType type, bool visible) {
    if (showPlaybackText(type) != visible) {
        toggleShowPlaybackText(type);
    }
}

void SettingsStore::toggleShowPlaybackText(PlaybackTextContentType type) {
    // remove returns false when the type was not in the set, which means that it was hidden and is
    // now to be shown.
    if (!_values.visibleTexts.remove(type)) {
        _values.visibleTexts.insert(type);
    }
    JsonWriter visibility;
    // The whole record is written each time, with hidden types as false.
    for (const auto each : textContentTypes) {
        visibility.set(codeOf(each).toStdString(), showPlaybackText(each));
    }
    saveJson(_core, textVisibilityKey, visibility.take());
    _core.notify(Topic::settings);
}

void SettingsStore::setTtsSpeechRate(double rate) {
    store(speechRateKey, _values.ttsSpeechRate, rate);
}

void SettingsStore::setTtsVoiceName(const QString& name) {
    store(voiceNameKey, _values.ttsVoiceName, name);
}

void SettingsStore::setAudioSourcePreference(AudioSourcePreference preference) {
    // Does by hand what store does, because the stored form is the code and not the enum value
    // itself.
    if (preference != _values.audioSource) {
        saveValue(_core, audioSourceKey, codeOf(preference));
        assign(_values.audioSource, preference, Topic::settings);
    }
}

void SettingsStore::setDefaultVerseTextType(const QString& type) {
    store(verseTextTypeKey, _values.verseTextType, type);
}

void SettingsStore::setShowInclusiveRecordings(bool show) {
    store(inclusiveRecordingsKey, _values.inclusiveRecordings, show);
}

void SettingsStore::setRePairPeopleAfterBackup(bool value) {
    if (value) {
        saveValue(_core, rePairPeopleKey, true);
    } else {
        // False is the default, so an absent key reads back the same.
        removeValue(_core, rePairPeopleKey);
    }
    assign(_values.rePairPeople, value, Topic::settings);
}

void SettingsStore::setOrvelAssistEnabled(bool enabled) {
    store(assistEnabledKey, _assistEnabled, enabled);
}

void SettingsStore::setRecording(bool recording) {
    assign(_recording, recording, Topic::activity);
}

std::optional<ContentLanguagePreference> SettingsStore::contentLanguagePreference() const {
    // Read from the store at each call; no copy is held that could grow stale.
    return ContentLanguagePreference::load(_core);
}

void SettingsStore::setContentLanguagePreference(const std::optional<QString>& language,
                                                 const QStringList& recent) {
    ContentLanguagePreference::save(_core, language, recent);
}

void SettingsStore::setCatalogUpdateCount(int count) {
    // Not saved, but part of Values, so clear() sets it back to 0.
    assign(_values.catalogUpdateCount, count, Topic::activity);
}

void SettingsStore::setBibleModeUnlocked(bool unlocked) {
    assign(_values.bibleModeUnlocked, unlocked, Topic::settings);
}

void SettingsStore::setPendingImport(const QString& path) {
    // One path is held at a time: a new one replaces a path not yet taken.
    _pendingImport = path;
    _core.notify(Topic::activity);
}

std::optional<QString> SettingsStore::consumePendingImport() {
    // Emptied before the notification, so a listener that asks again does not get the same file
    // twice. With nothing waiting, the call returns nullopt and notifies no one.
    std::optional<QString> path = std::exchange(_pendingImport, std::nullopt);
    if (path) {
        // Another file may be waiting to be imported after it.
        _core.notify(Topic::activity);
    }
    return path;
}

} // namespace orvel
