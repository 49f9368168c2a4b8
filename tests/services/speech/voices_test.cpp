/*
 * Feeds fixed inputs to the speech helpers and compares exact results: language codes become
 * engine locales, a list of installed voices becomes a report, and a speaking rate becomes the
 * engine's rate. The tests share no state, so each can be read and changed alone.
 */
#include "services/speech/speech_locales.h"
#include "services/speech/tts_binding.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SpeechLocales, MapLanguagesToEngineLocales) {
    // A stray space, wrong case and a doubled underscore still give one form: language in lower
    // case, script capitalised, region in upper case.
    EXPECT_EQ(normalizeLocaleTag(u" ZH_hant__tw"_s), u"zh-Hant-TW"_s);
    const std::pair<QString, QString> ofInterface[] = {{u"zh_Hant"_s, u"zh-TW"_s},
                                                       {u"zh"_s, u"zh-CN"_s},
                                                       {u"ES-ar"_s, u"es-MX"_s},
                                                       {u"de"_s, u"en-US"_s}};
    for (const auto& [code, locale] : ofInterface) {
        EXPECT_EQ(ttsLocaleFor(code), locale);
    }
    // A content language keeps its script, so zh_hant stays zh-Hant here but becomes zh-TW for the
    // interface. Unknown and empty codes fall back to en-US.
    const std::pair<QString, QString> ofContent[] = {{u"FRE"_s, u"fr-FR"_s},
                                                     {u"zh_hant"_s, u"zh-Hant"_s},
                                                     {u"xx"_s, u"en-US"_s},
                                                     {u""_s, u"en-US"_s}};
    for (const auto& [code, locale] : ofContent) {
        EXPECT_EQ(ttsLocaleForContentLanguage(code), locale);
    }
}

TEST(VoiceReport, ListsTheBestUsableVoiceOfEachName) {
    // The three Zoe entries differ in case, quality and region, and count as one name that
    // a.premium.zoe wins. Luc adds "fr" to the languages but is not among the voices listed for
    // en-KE.
    const auto report = VoiceReport::of({{u"a.compact.Zoe"_s, u"en-US"_s, {}},
                                         {u"a.premium.zoe"_s, u"en-US"_s, {}},
                                         {u"b.premium.Zoe"_s, u"en-AU"_s, {}},
                                         {u"plain"_s, u"en-GB"_s, {}},
                                         {u"a.Bad News"_s, u"en-US"_s, {}},
                                         {u"de-DE"_s, u"de-DE"_s, {}},
                                         {u"HKEY_x"_s, u"it-IT"_s, {}},
                                         {u"a.Lao"_s, u"lo-LA"_s, u"x\tnotInstalled"_s},
                                         {u"a.Luc"_s, u"fr_CA"_s, {}}},
                                        u"en-KE"_s);
    EXPECT_EQ(report.languages, (QSet{u"en"_s, u"fr"_s}));
    ASSERT_EQ(report.voices.size(), 2);
    EXPECT_EQ(report.voices[0].displayName(), u"English (UK)"_s);
    EXPECT_EQ(report.voices[1].name, u"a.premium.zoe"_s);
}

TEST(EngineRate, RisesMoreSlowlyAboveNormalSpeed) {
    // Doubling the rate from 0.75 to 1.5 lifts the engine's rate only from 0.4 to 0.575. The
    // inputs -1 and 5 end at 0.1 and 1.
    const std::pair<double, double> cases[] = {{-1, 0.1}, {0.75, 0.4}, {1.5, 0.575}, {5, 1}};
    for (const auto [rate, engineRate] : cases) {
        EXPECT_DOUBLE_EQ(engineRateFor(rate), engineRate);
    }
}

} // namespace
} // namespace orvel
