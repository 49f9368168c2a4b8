#pragma once

#include "models/projects/project_type.h"
#include "models/projects/stage_labels.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/audio/virtual_sound.h"
#include "support/waiting.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/lists/list_view.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace orvel::test {

using namespace std::chrono_literals;

struct Way {
    const char* name;
    QString language;
    QSize window;
    bool byKeyboard = false;
};

inline void PrintTo(const Way& way, std::ostream* stream) {
    *stream << way.name;
}

/// A team's day on the real window, by mouse or by keyboard alone: the steps that every road
/// shares.
class Road : public testing::TestWithParam<Way> {
protected:
    explicit Road(TestAppOptions options) : app(withWay(std::move(options))) {
        app->resize(GetParam().window.width(), GetParam().window.height());
    }

    [[nodiscard]] const AppLocalizations& l10n() const { return app.l10n(); }
    [[nodiscard]] bool byKeyboard() const { return GetParam().byKeyboard; }

    /// Moves the focus forward until it is on `target` or inside it; within a group that takes
    /// one stop for Tab, as a strip of verse chips does, the arrows go on from there.
    void tabTo(const QWidget& target) {
        constexpr int mostStops = 80;
        const bool byArrows = isReachedByArrows(target) || choiceGroupOf(target) != nullptr;
        for (int stop = 0; stop < mostStops; ++stop) {
            const QWidget* focus = QApplication::focusWidget();
            if (focus && (target.isAncestorOf(focus) || (qobject_cast<const Pressable*>(focus) &&
                                                         focus->isAncestorOf(&target)))) {
                return;
            }
            if (byArrows && focus && focus->parentWidget() == target.parentWidget()) {
                arrowTo(target, mostStops);
                return;
            }
            app->press(Qt::Key_Tab);
        }
        throw std::runtime_error("The keyboard cannot reach a " +
                                 std::string(target.metaObject()->className()));
    }

    /// Moves the focus along its group with the arrows, from its first, until it is on `target`;
    /// a group of choices, which has no first to go to, is walked one way and then the other.
    void arrowTo(const QWidget& target, int mostSteps) {
        app->press(Qt::Key_Home);
        for (const Qt::Key arrow : {Qt::Key_Right, Qt::Key_Left}) {
            for (int step = 0; step < mostSteps && QApplication::focusWidget() != &target; ++step) {
                app->press(arrow);
            }
        }
        if (QApplication::focusWidget() != &target) {
            throw std::runtime_error("The arrows cannot reach a " +
                                     std::string(target.metaObject()->className()));
        }
    }

    void use(const QString& name) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(waitUntil([&] {
            const QWidget* control = app->tryFind(name);
            const auto* button = dynamic_cast<const ButtonBase*>(control);
            return control && control->isEnabled() && !(button && button->isBusy());
        })) << app->visibleTexts().join(u'|').toStdString();
        for (const IconButton* button : app->all<IconButton>()) {
            EXPECT_FALSE(button->toolTip().isEmpty());
        }
        if (byKeyboard()) {
            tabTo(app->find(name));
            app->press(Qt::Key_Space);
        } else {
            app->click(name);
        }
    }

    void write(TextField& field, const QString& text) {
        if (byKeyboard()) {
            tabTo(field);
        } else {
            app->click(field);
        }
        app->type(text);
    }

    void write(const QString& text) { write(app->find<TextField>(), text); }

    void speak(double hertz) {
        await(playIntoMicrophone(
            writeAudioFile(app.profile.outsidePath(u"voice.wav"_s), tone(hertz, 1500ms))));
    }

    /// Says the words into the microphone in a synthetic voice. Gives how long the speech lasts.
    std::chrono::milliseconds say(const QString& words) {
        const QString path = app.profile.outsidePath(u"speech.wav"_s);
        QDir().mkpath(QFileInfo(path).path());
        QProcess voice;
        voice.start(u"espeak-ng"_s, {u"-w"_s, path, words});
        if (!voice.waitForFinished() || voice.exitCode() != 0) {
            throw std::runtime_error("espeak-ng could not speak");
        }
        await(playIntoMicrophone(path));
        return lengthOf(audiblePart(decodeAudioFile(path)));
    }

    void setUpProject() {
        use(l10n().continueButton());
        use(l10n().welcomeStartNewButton());
        write(u"Amina"_s);
        use(l10n().continueButton());
        use(localizedLabel(ProjectType::ancient, l10n()));
        write(u"Lakeside Bible"_s);
        use(l10n().continueButton());
    }

    /// The first row of the list on top, which shows `text`.
    void chooseRow(const QString& text) {
        ASSERT_TRUE(app->waitFor(text));
        if (byKeyboard()) {
            tabTo(app->find<ListView>());
            app->press(Qt::Key_Return);
        } else {
            app->click(text);
        }
    }

    void recordVerse(const QString& button, const QString& verse,
                     const std::function<void()>& voice) {
        use(button);
        ASSERT_TRUE(app->waitFor(l10n().pauseTooltip()));
        use(verse);
        voice();
        use(l10n().pauseTooltip());
        ASSERT_TRUE(app->waitFor(l10n().playTooltip()));
    }

    void backTranslate(const QString& text) {
        use(l10n().backTranslationLabel());
        write(text);
        use(l10n().saveButton());
    }

    TestApp app;

private:
    static TestAppOptions withWay(TestAppOptions options) {
        options.install = Install::empty;
        options.language = GetParam().language;
        options.realSound = true;
        return options;
    }
};

} // namespace orvel::test
