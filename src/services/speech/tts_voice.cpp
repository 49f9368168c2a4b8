/*
 * Turns the raw voice list of a speech engine into what can be offered for one locale. Each entry
 * is converted, dropped when it has no language or is unusable, then counted towards the
 * languages, and those in the wanted language compete by quality for their display name.
 */
#include "services/speech/tts_voice.h"

#include "platform/speech/speech_engine.h"
#include "services/speech/speech_locales.h"
#include "utils/literals.h"
#include "utils/pattern.h"

#include <QHash>

#include <algorithm>

namespace orvel {
namespace {

int qualityRank(const TtsVoice& voice) {
    constexpr std::pair<QStringView, int> grades[] = {
        {u".premium.", 4}, {u".enhanced.", 3}, {u".compact.", 2}, {u".eloquence.", 1}};
    // The first grade found wins, so "com.apple.voice.premium.en-US.Ava" ranks 4 and the suffixes
    // below are not looked at.
    for (const auto& [grade, rank] : grades) {
        if (voice.name.contains(grade)) {
            return rank;
        }
    }
    if (voice.name.endsWith(u"-local")) {
        return 3;
    }
    return voice.name.endsWith(u"-network") ? 2 : 0;
}

bool isUsableVoice(const TtsVoice& voice) {
    // Drops bare locale names: "en-US" matches as a whole, "en-us-x-abc-local" does not.
    static const Pattern noRealVoice(uR"(com\.apple\.(speech\.synthesis\.voice|eloquence)\.)"
                                     uR"(|^[a-z]{2,3}-[A-Za-z]{2}$|^HKEY_)");
    static const QStringList noveltyVoices =
        u"albert,bad news,bahh,bells,boing,bubbles,cellos,deranged,fred,good news,hysterical,"
        u"jester,junior,kathy,organ,pipe organ,princess,ralph,superstar,trinoids,whisper,wobble,"
        u"zarvox"_s.split(u',');
    return !voice.name.isEmpty() && !voice.notInstalled && !noRealVoice.hasMatch(voice.name) &&
           !noveltyVoices.contains(voice.displayName().toLower());
}

} // namespace

QString TtsVoice::displayName() const {
    return name.contains(u'.') ? name.section(u'.', -1) : friendlyLocaleName(locale);
}

TtsVoice voiceFromEngine(const EngineVoice& voice) {
    return {voice.name, voice.locale, voice.features.split(u'\t').contains(u"notInstalled")};
}

VoiceReport VoiceReport::of(const QList<EngineVoice>& listed, const QString& locale) {
    const QString wanted = primaryLanguageSubtag(locale);
    VoiceReport report;
    QHash<QString, TtsVoice> bestByName;
    for (const EngineVoice& entry : listed) {
        const TtsVoice voice = voiceFromEngine(entry);
        const QString language = primaryLanguageSubtag(voice.locale);
        if (language.isEmpty() || !isUsableVoice(voice)) {
            continue;
        }
        report.languages.insert(language);
        if (language == wanted) {
            const QString key = voice.displayName().toLower();
            // Only a strictly higher rank replaces a voice, so the first listed wins a tie. The
            // contains() check comes first because operator[] would insert a blank voice.
            if (!bestByName.contains(key) || qualityRank(voice) > qualityRank(bestByName[key])) {
                bestByName.insert(key, voice);
            }
        }
    }
    report.voices = bestByName.values();
    // The hash yields its values in no fixed order, and comparing two reports compares their lists
    // in order.
    std::ranges::sort(report.voices, {}, &TtsVoice::displayName);
    return report;
}

} // namespace orvel
