/*
 * Starts libespeak-ng once, lists its voices under names of its own, picks a voice for a locale
 * and turns text into samples with word positions. The first call builds the one Library object,
 * whose voice list is only read afterwards. A synthesis takes the lock, loads the voice, sets the
 * parameters and gives the library a Recording. The library hands that back to the callback with
 * each block of sound, and since output is synchronous, it can live on the caller's stack.
 */
#include "platform/speech/espeak_library.h"

#include "utils/literals.h"

#include <QHash>
#include <QLoggingCategory>

#include <espeak-ng/espeak_ng.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace orvel::espeak {
namespace {

Q_LOGGING_CATEGORY(logEspeak, "orvel.speech.espeak")

constexpr int normalWordsPerMinute = 160;
constexpr int normalVolume = 100;
constexpr int normalPitch = 50;

struct Voice {
    EngineVoice listed;
    QByteArray file;
    /// The lower-case tags that the voice can serve. A lower number is a better fit.
    QHash<QString, int> priorities;
};

/// The library calls Mandarin "cmn"; the rest of the world asks for "zh".
QString commonTag(QString tag) {
    // "cmn-latn-pinyin" becomes "zh-latn-pinyin". The hyphen is checked so that a longer tag that
    // merely begins with these letters stays as it is.
    return tag == u"cmn" || tag.startsWith(u"cmn-") ? tag.replace(0, 3, u"zh"_s) : tag;
}

Voice readVoice(const espeak_VOICE& source) {
    Voice voice;
    // The byte array takes a copy, so nothing here points into the library's own list later.
    voice.file = source.identifier;
    // What follows the last dot of a name is shown to the user.
    voice.listed.name = u"espeak-ng."_s + QString::fromUtf8(source.name).remove(u'.').trimmed();
    // Each entry is a priority byte and a tag; a zero byte ends the list.
    for (const char* entry = source.languages; *entry != 0; entry += std::strlen(entry + 1) + 2) {
        // Skips the priority byte. After an entry of 5, 'e', 'n', 0 the loop moves on by 2 + 2 = 4
        // bytes, to the next priority.
        const QString tag = commonTag(QString::fromLatin1(entry + 1).toLower());
        // The first tag is the locale shown in the list; the others only help the search for a
        // default voice.
        if (voice.listed.locale.isEmpty()) {
            voice.listed.locale = tag;
        }
        voice.priorities.insert(tag, *entry);
    }
    // The plain Mandarin voice spells characters out in English, tone numbers and all.
    if (voice.listed.locale == u"zh-latn-pinyin") {
        // Replaces any priority the voice already had for "zh".
        voice.priorities.insert(u"zh"_s, 1);
    }
    return voice;
}

int wordsPerMinute(double rate) {
    const double speed = rate <= 0.5 ? (rate - 0.1) / 0.4 : 1 + (rate - 0.5) / 0.15;
    // From the library's maximum on, sound is squeezed afterwards and word times no longer fit.
    return std::clamp(qRound(speed * normalWordsPerMinute), espeakRATE_MINIMUM,
                      espeakRATE_MAXIMUM - 1);
}

/// What one synthesis gathers.
struct Recording {
    Sound sound;
    /// The library counts code points.
    QList<qsizetype> offsetOfCodePoint;
    int sampleRate = 0;
};

int record(short* samples, int count, espeak_EVENT* events) {
    // Even a list without words has its terminator, so there is a first event to read the pointer
    // from.
    auto& recording = *static_cast<Recording*>(events->user_data);
    // The library passes null when a synthesis has ended.
    if (samples) {
        recording.sound.samples.append(reinterpret_cast<const char*>(samples),
                                       count * qsizetype{sizeof(short)});
    }
    for (const espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        // Positions count from 1, so an event without one gives -1 and is dropped below.
        const qsizetype index = event->text_position - 1;
        if (event->type == espeakEVENT_WORD && index >= 0 &&
            index < recording.offsetOfCodePoint.size()) {
            // The position is in milliseconds: 500 at 22,050 samples a second is sample 11,025.
            // Without the 64-bit type the product would overflow after about 97 seconds.
            recording.sound.words.append(
                {qint64{event->audio_position} * recording.sampleRate / 1000,
                 recording.offsetOfCodePoint[index]});
        }
    }
    // Zero lets the synthesis go on; 1 would break it off.
    return 0;
}

class Library {
public:
    static Library& instance() {
        static Library library;
        return library;
    }

    [[nodiscard]] int sampleRate() const { return _sampleRate; }
    [[nodiscard]] const QList<Voice>& voices() const { return _voices; }

    [[nodiscard]] bool synthesize(const QByteArray& utf8, const Settings& settings,
                                  Recording& recording) {
        // Voice and parameters are state of the library, so the lock must hold from loading the
        // voice to the last sample.
        const std::scoped_lock lock(_turn);
        if (!loadVoice(settings.voiceName)) {
            return false;
        }
        // Set each time, as the library keeps the values of the previous call. The last argument,
        // 0, makes them absolute.
        espeak_ng_SetParameter(espeakRATE, wordsPerMinute(settings.rate), 0);
        espeak_ng_SetParameter(espeakVOLUME, qRound(settings.volume * normalVolume), 0);
        espeak_ng_SetParameter(espeakPITCH, qRound(settings.pitch * normalPitch), 0);
        // The size includes the closing zero byte. The end pause keeps texts synthesised one after
        // the other from running together.
        return espeak_ng_Synthesize(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0,
                                    POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakENDPAUSE, nullptr,
                                    &recording) == ENS_OK;
    }

private:
    Library() {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const bool loaded =
            espeak_ng_Initialize(&context) == ENS_OK &&
            espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) == ENS_OK;
        espeak_ng_ClearErrorContext(&context);
        if (!loaded) {
            qCWarning(logEspeak) << "The speech data could not be loaded";
            // The voice list stays empty and the sample rate 0, so every later synthesis fails for
            // want of a voice.
            return;
        }
        espeak_SetSynthCallback(&record);
        _sampleRate = espeak_ng_GetSampleRate();
        for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); *voice; ++voice) {
            _voices.append(readVoice(**voice));
        }
    }

    bool loadVoice(const QString& name) {
        if (_loadedVoice != name) {
            // Forgotten first, so that after a failure the next call tries again instead of
            // speaking with the wrong voice.
            _loadedVoice.reset();
            for (const Voice& voice : std::as_const(_voices)) {
                if (voice.listed.name == name &&
                    espeak_ng_SetVoiceByName(voice.file.constData()) == ENS_OK) {
                    _loadedVoice = name;
                    break;
                }
            }
        }
        return _loadedVoice.has_value();
    }

    int _sampleRate = 0;
    QList<Voice> _voices;
    std::mutex _turn;
    std::optional<QString> _loadedVoice;
};

} // namespace

int sampleRate() {
    return Library::instance().sampleRate();
}

QList<EngineVoice> voices() {
    QList<EngineVoice> listed;
    for (const Voice& voice : Library::instance().voices()) {
        listed.append(voice.listed);
    }
    return listed;
}

// Shortens the tag from the right until a voice serves it: "zh-Hant-TW" is tried as "zh-hant-tw",
// "zh-hant" and "zh". Among equal priorities the voice listed first wins, and an empty locale has
// none.
std::optional<QString> defaultVoiceFor(const QString& locale) {
    for (QString tag = locale.toLower(); !tag.isEmpty(); tag = tag.section(u'-', 0, -2)) {
        const Voice* best = nullptr;
        for (const Voice& voice : Library::instance().voices()) {
            if (voice.priorities.contains(tag) &&
                (!best || voice.priorities[tag] < best->priorities[tag])) {
                best = &voice;
            }
        }
        if (best) {
            return best->listed.name;
        }
        if (!tag.contains(u'-')) {
            break;
        }
    }
    return std::nullopt;
}

std::optional<Sound> synthesize(QStringView text, const Settings& settings) {
    Recording recording{.sampleRate = sampleRate()};
    QString plain = text.toString();
    for (qsizetype offset = 0; offset < plain.size(); ++offset) {
        // Control characters would reach the library as commands.
        if (plain[offset].category() == QChar::Other_Control) {
            // Replaced one for one, so the offsets of the words still fit the caller's text.
            plain[offset] = u' ';
        }
        // A surrogate pair is one code point and gets one entry, at its first half: a letter, an
        // emoji and a letter have the offsets 0, 1 and 3.
        if (!plain[offset].isLowSurrogate()) {
            recording.offsetOfCodePoint.append(offset);
        }
    }
    if (!Library::instance().synthesize(plain.toUtf8(), settings, recording)) {
        return std::nullopt;
    }
    return std::move(recording.sound);
}

} // namespace orvel::espeak
