#pragma once

#include "l10n/app_localizations.h"
#include "providers/comments/comment_store.h"
#include "providers/settings/settings_store.h"
#include "screens/refine/comment_bubble.h"
#include "screens/refine/composer_bar.h"
#include "support/audio/sound.h"
#include "support/refine/refine_stage.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/kit/controls/button.h"
#include "views/kit/layout/scroll_column.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

namespace orvel::test {

/// The Refine tab of a whole application, and the ways of reading, playing and writing in it that
/// its tests share.
class RefineScreenTest : public testing::Test {
protected:
    RefineTrack& track() { return app->find<RefineTrack>(); }
    CommentBubble* bubbleShowing(const QString& text) {
        QWidget* widget = &app->find(text);
        while (qobject_cast<CommentBubble*>(widget) == nullptr) {
            widget = widget->parentWidget();
        }
        return static_cast<CommentBubble*>(widget);
    }
    /// The scrolling page that holds `widget`.
    static ScrollColumn& pageOf(QWidget* widget) {
        while (qobject_cast<ScrollColumn*>(widget) == nullptr) {
            widget = widget->parentWidget();
        }
        return static_cast<ScrollColumn&>(*widget);
    }
    /// Scrolls the page to its end a screen at a time, as someone reading it, and calls `seen`
    /// after each screen.
    void readToEnd(ScrollColumn& page, const std::function<void()>& seen = {}) {
        QScrollBar* bar = page.verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + page.viewport()->height());
            app->settle();
            if (seen) {
                seen();
            }
        }
    }
    bool isPlaying() {
        return std::ranges::any_of(app.audio.players(), [](const ScriptedPlayer* player) {
            return player->state() == PlayerState::playing;
        });
    }

    /// A comment written `after` the take was recorded.
    RefineComment commentAt(const QString& id, std::chrono::seconds after) {
        RefineComment comment = makeComment(id);
        comment.createdAt = recordTime() + after;
        return comment;
    }

    /// Gives a thread of `count` comments "c0" on, `apart` from each other, and plays the voice
    /// note of the one numbered `noted`; gives its bubble, or none when it does not play.
    CommentBubble* playingNoteIn(int count, std::chrono::seconds apart, int noted) {
        {
            const auto batch = app.state().batch();
            for (int number = 0; number < count; ++number) {
                RefineComment comment = commentAt(u"c"_s + QString::number(number), number * apart);
                if (number == noted) {
                    comment.audioPath =
                        writeAudioFile(app.profile.outsidePath(u"note.wav"_s), tone(440, 2s));
                    comment.audioDurationMs = 2000;
                }
                app.state().comments().addRefineComment(comment);
            }
        }
        const QString text = u"Text of c"_s + QString::number(noted);
        if (!app->waitFor(text)) {
            return nullptr;
        }
        CommentBubble* playing = bubbleShowing(text);
        app->click(*playing->findChild<TransportButton*>());
        return waitUntil([&] { return isPlaying(); }) ? playing : nullptr;
    }

    /// Comments "Comment 0" on, as a received bundle brings them: at once.
    void addNumberedComments(int count) {
        const auto batch = app.state().batch();
        for (int number = 0; number < count; ++number) {
            RefineComment comment = makeComment(u"c"_s + QString::number(number));
            comment.text = u"Comment "_s + QString::number(number);
            app.state().comments().addRefineComment(comment);
        }
    }

    void attach(const QString& source, const QStringList& files) {
        app.fileDialogs.filesToPick = {files};
        app->click(l10n.moreActions());
        app->click(source);
    }

    bool turnWheel(QPoint at, int notches, Qt::KeyboardModifiers keys = {}) {
        QWheelEvent event(at, track().mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, keys,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&track(), &event);
        return event.isAccepted();
    }

    /// The take's own buttons have the same names as the recorder's.
    void clickInBar(const QString& name) {
        for (auto* button : app->find<ComposerBar>().findChildren<IconButton*>()) {
            if (button->isVisible() && button->toolTip() == name) {
                return app->click(*button);
            }
        }
        ADD_FAILURE() << name.toStdString();
    }

    TestApp app;
    const AppLocalizations l10n;
};

} // namespace orvel::test
