#include "models/content_text/html_text.h"
#include "providers/settings/settings_store.h"
#include "screenshots/scene.h"
#include "services/speech/speech_services.h"
#include "support/waiting.h"
#include "views/speech/assist_read_aloud.h"

namespace orvel::test {
namespace {

const QString englishReport =
    u"<h2>Report</h2><p>Verses 3–5 are clear and natural. One name is missing in verse 4. "
    "The word <b>mercy</b> is said two different ways.</p>"_s;
const QString arabicReport = u"<h2>التقرير</h2><p>الآيات من ٣ إلى ٥ واضحة وطبيعية. "
                             "اسم واحد ناقص في الآية ٤. كلمة <b>رحمة</b> تقال بطريقتين.</p>"_s;

AssistReadAloud& showReport(TestApp& app, const QString& language) {
    TtsService& tts = app.context().speech.sharedRuntimeInstance();
    std::ignore = await(tts.initialize(ttsLocaleFor(language)));
    app.state().settings().setTabIndex(tabIndex::refine);
    const QString& html = language == u"ar" ? arabicReport : englishReport;
    return app.show(new AssistReadAloud(
        app.context().translate.sectionTexts.readAloud, tts,
        {.html = html, .text = htmlToPlainText(html), .contentLanguage = language}));
}

const Scene readAloud("read-aloud", [](TestApp& app, const Shoot& shoot) {
    const QString language = app.state().settings().uiLanguage();
    showReport(app, language);
    shoot(u"read-aloud-stopped"_s);
    // Where the computer has no voice for the language, the report can only be read.
    if (app->tryFind(app.l10n().showText())) {
        app->click(app.l10n().showText());
        app->click(app.l10n().ttsListen());
        app.speech.engine->reach(language == u"ar" ? u"اسم"_s : u"One"_s);
        app->settle();
        shoot(u"read-aloud-playing"_s);
        // Read on to the next sentence, which takes the highlight from the one before.
        app.speech.engine->reach(language == u"ar" ? u"كلمة"_s : u"mercy"_s);
        app->settle();
        shoot(u"read-aloud-read-on"_s);
        app->click(app.l10n().ttsPause());
    }
    app->goBack();
    showReport(app, u"ha"_s);
    shoot(u"read-aloud-no-voice"_s);
    app->click(app.l10n().ttsVoiceUnavailable());
    shoot(u"read-aloud-no-voice-notice"_s);
});

// The voices that the computer itself offers for the interface language.
const Scene voices("read-aloud-voices",
                   [](TestApp& app, const Shoot& shoot) {
                       showReport(app, app.state().settings().uiLanguage());
                       // Where the computer has no voice for the language, there is none to pick.
                       if (app->tryFind(app.l10n().ttsChangeVoice())) {
                           app->click(app.l10n().ttsChangeVoice());
                       }
                       shoot(u"read-aloud-voices"_s);
                   },
                   {.realSound = true});

} // namespace
} // namespace orvel::test
