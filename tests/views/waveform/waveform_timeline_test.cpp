/*
 * Exercises WaveformTimeline with mouse, touch, wheel and keyboard, and checks what it signals,
 * where it puts times and which pixels it paints. The fixture gives it a one-minute take and
 * writes each signal down as a short text; the timeline reports edits and waits for a new state to
 * show them. Points are worked out from times through xOf, so they hold only for the scroll and
 * zoom at that moment. Two plain tests at the end check the arithmetic of bar heights and of the
 * time grid without a widget.
 */
#include "support/test_environment.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/layout/flex_layout.h"
#include "views/waveform/time_grid.h"
#include "views/waveform/waveform_painter.h"
#include "views/waveform/waveform_timeline.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

// Heights in a timeline 200 pixels tall: a verse marker's badge, the open waveform and a term
// flag. They depend on the fixed height set in the fixture.
constexpr int badgeY = 16;
constexpr int middleY = 100;
constexpr int flagY = 175;

class WaveformTimelineTest : public testing::Test {
protected:
    WaveformTimelineTest() {
        timeline->setFixedHeight(200);
        window.show(boxed(column({timeline})));
        timeline->setState(state);

        // Records only the name and drops the signal's arguments, for signals where it matters
        // just that they came.
        const auto note = [this](auto signal, const QString& name) {
            QObject::connect(timeline, signal, [this, name] { intents.append(name); });
        };
        note(&WaveformTimeline::verseMarkerDropped, u"drop marker"_s);
        note(&WaveformTimeline::termMarkDropped, u"drop flag"_s);
        note(&WaveformTimeline::termMarkOpened, u"open flag"_s);
        note(&WaveformTimeline::editRefused, u"refuse"_s);
        // Dividing by 1ms yields a whole number of milliseconds and drops any remainder.
        QObject::connect(timeline, &WaveformTimeline::tapped,
                         [this](microseconds at) { intents.append(u"tap %1"_s.arg(at / 1ms)); });
        QObject::connect(timeline, &WaveformTimeline::held,
                         [this](microseconds at) { intents.append(u"hold %1"_s.arg(at / 1ms)); });
        QObject::connect(timeline, &WaveformTimeline::selectionDragged,
                         [this](microseconds first, microseconds second) {
                             intents.append(u"select %1 %2"_s.arg(first / 1ms).arg(second / 1ms));
                         });
        QObject::connect(
            timeline, &WaveformTimeline::verseMarkerDragged,
            [this](int index, qint64 ms) { intents.append(u"marker %1 %2"_s.arg(index).arg(ms)); });
        QObject::connect(
            timeline, &WaveformTimeline::termMarkDragged,
            [this](int index, qint64 ms) { intents.append(u"flag %1 %2"_s.arg(index).arg(ms)); });
    }

    // Follows the current scroll and zoom. A point taken before either changes no longer lies on
    // its time.
    [[nodiscard]] QPoint at(microseconds position, int y = middleY) const {
        return {qRound(timeline->xOf(position)), y};
    }

    /// What pressing at the first point and moving through the others asks for.
    QStringList trace(const QList<QPoint>& points) {
        // A click arrives whole, so a busy machine cannot turn it into a hold.
        if (points.size() == 1) {
            window.click(*timeline, points.first());
            // Hands over the record and leaves it empty, so the next trace holds only its own
            // intents.
            return std::exchange(intents, {});
        }
        window.mouseDown(*timeline, points.first());
        for (const QPoint point : points.sliced(1)) {
            window.mouseMove(*timeline, point);
        }
        window.mouseUp();
        return std::exchange(intents, {});
    }

    // The returned sequence sends its points when it is destroyed at the end of the statement.
    // Fingers chained in one statement therefore arrive in a single event, and separate statements
    // make separate events.
    [[nodiscard]] auto touch() const { return QTest::touchEvent(timeline, finger.get()); }

    // Sends the event straight to the child under x 400. The result says whether the timeline used
    // it; 120 units are one notch of a wheel.
    bool turnWheel(int notches, Qt::KeyboardModifiers modifiers) const {
        QWidget* view = timeline->childAt(400, middleY);
        QWheelEvent event(view->mapFromParent(QPoint(400, middleY)), {}, {}, {0, 120 * notches}, {},
                          modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &event);
        return event.isAccepted();
    }

    [[nodiscard]] QColor colorAt(microseconds position) const {
        // Bars stand in the middle of every five pixels.
        return timeline->grab().toImage().pixelColor(at(position) + QPoint(2, -20));
    }

    QStringList intents;
    // Each touch() call refers to this device, so it has to live as long as the fixture.
    std::unique_ptr<QPointingDevice> finger{QTest::createTouchDevice()};
    test::TestWindow window;
    WaveformTimeline* timeline = new WaveformTimeline(window.ui());
    // 6,000 levels over 60 seconds are 10 ms each. At the zoom of 40 pixels a second that the
    // tests below start from, the take is 2,400 pixels long.
    WaveformTimelineState state{.storedSamples = QList<double>(6000, 0.9),
                                .totalDuration = 60s,
                                .verseMarkers = {{.verseStart = 1, .positionMs = 2000},
                                                 {.verseStart = 2, .positionMs = 10'000}},
                                .termMarks = {{.termId = u"grace"_s, .positionMs = 6000}}};
};

TEST_F(WaveformTimelineTest, TellsTapsHoldsAndDragsApart) {
    EXPECT_EQ(trace({at(5s)}), QStringList{u"tap 5000"_s});
    // The pressed time comes first even when the drag runs to the left. Sorting the two is left to
    // the receiver.
    EXPECT_EQ(trace({at(5s), at(4s)}), QStringList{u"select 5000 4000"_s});
    // Comes back to within 50 ms, or 2 pixels, of the press after leaving it. The gesture then
    // ends as a hold at the pressed time.
    EXPECT_EQ(trace({at(5s), at(6s), at(5050ms)}).last(), u"hold 5000"_s);

    window.longPress(*timeline, at(7s));
    EXPECT_EQ(std::exchange(intents, {}), QStringList{u"hold 7000"_s});

    // A state without a duration has no times to point at, so neither taps nor drags are reported.
    timeline->setState({});
    EXPECT_TRUE(trace({at(1s)}).isEmpty());
    EXPECT_TRUE(trace({at(1s), at(3s)}).isEmpty());
}

TEST_F(WaveformTimelineTest, ShiftAndArrowsGrowAndShrinkASelectionOnEitherSide) {
    // As the recorder keeps it: a selection from its earlier bound to its later one.
    QObject::connect(timeline, &WaveformTimeline::selectionDragged,
                     [this](microseconds first, microseconds second) {
                         // Sorting loses which bound is the moving one, so the timeline must keep
                         // track of that itself for the next key.
                         state.selection = {std::min(first, second), std::max(first, second)};
                         state.cursor.reset();
                         timeline->setState(state);
                     });
    QObject::connect(timeline, &WaveformTimeline::tapped, [this](microseconds at) {
        state.selection.reset();
        state.cursor = at;
        timeline->setState(state);
    });
    QWidget& view = *timeline->childAt(at(5s));
    // Each key moves the free bound by 250 ms from the cursor at 5,000. Three to the left give
    // 4250. In the last case one left and one right close the selection again, and the second
    // right opens it on the other side.
    const struct {
        QList<Qt::Key> keys;
        QString shown;
    } cases[] = {
        {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, u"4250 5000"_s},
        {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}, u"5000 5250"_s},
        {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Right}, u"4500 5000"_s},
        {{Qt::Key_Left, Qt::Key_Right, Qt::Key_Right}, u"5000 5250"_s},
    };
    for (const auto& [keys, shown] : cases) {
        // The widget is shared by the cases, so each starts again from a bare cursor.
        state.selection.reset();
        state.cursor = 5s;
        timeline->setState(state);
        for (const Qt::Key key : keys) {
            QTest::keyClick(&view, key, Qt::ShiftModifier);
        }
        ASSERT_TRUE(state.selection) << shown.toStdString();
        EXPECT_EQ(u"%1 %2"_s.arg(state.selection->first / 1ms).arg(state.selection->second / 1ms),
                  shown);
    }
}

TEST_F(WaveformTimelineTest, DragsMarkersByTheirBadgesAndOpensUnmovedFlags) {
    // Eight pixels to the right of the marker's line, so the drag begins off the exact time.
    const QPoint badge = at(10s, badgeY) + QPoint(8, 0);
    // The 6-pixel move is too small to report. The 40-pixel one is a second, from 10,000 to
    // 11,000; the 8 pixels between pointer and line are not added.
    EXPECT_EQ(trace({badge, badge + QPoint(6, 0), badge + QPoint(40, 0)}),
              (QStringList{u"marker 1 11000"_s, u"drop marker"_s}));
    // A flag that did not move is opened, and the drop is reported in either case, so a receiver
    // can rely on it to end the gesture.
    EXPECT_EQ(trace({at(6s, flagY)}), (QStringList{u"open flag"_s, u"drop flag"_s}));
    EXPECT_EQ(trace({at(6s, flagY), at(3s, flagY)}),
              (QStringList{u"flag 0 3000"_s, u"drop flag"_s}));

    state.busy = true;
    timeline->setState(state);
    // An edit during a busy take is refused, and the drop still follows.
    EXPECT_EQ(trace({badge, at(20s)}), (QStringList{u"refuse"_s, u"drop marker"_s}));

    // While recording, a press on the badge is a plain tap at its time and no longer takes hold of
    // the marker.
    state.recording = true;
    timeline->setState(state);
    EXPECT_EQ(trace({at(10s, badgeY)}), QStringList{u"tap 10000"_s});
}

TEST_F(WaveformTimelineTest, AFlagPastTheEndOfTheTakeStandsAtTheEndAndOpensThere) {
    // In milliseconds this fits a qint64, but a thousand times as much, in microseconds, would
    // not. The position has to be limited before it is converted.
    constexpr qint64 farPastTheEnd = std::numeric_limits<qint64>::max() - 1;
    state.termMarks = {{.termId = u"grace"_s, .positionMs = 70'000, .sourceLabel = u"G"_s},
                       {.termId = u"peace"_s, .positionMs = farPastTheEnd}};
    timeline->setState(state);
    // The end of the take lies outside the view at first, and only a visible flag can be pressed.
    timeline->scrollToPosition(60s);
    EXPECT_EQ(trace({at(60s, flagY) - QPoint(6, 0)}),
              (QStringList{u"open flag"_s, u"drop flag"_s}));
    // Named where they stand, and still keyed by where they are kept.
    const auto nameOf = [this](const QString& key) {
        return timeline->findChild<QWidget*>(key)->accessibleName();
    };
    // The name joins the source label and the limited time, 60 seconds as 1:00, while the key
    // keeps the stored 70000. The second flag has no label, so its name is the time alone.
    EXPECT_EQ(nameOf(u"term-flag-grace-70000"_s), u"G 1:00"_s);
    EXPECT_EQ(nameOf(u"term-flag-peace-%1"_s.arg(farPastTheEnd)), u"1:00"_s);
}

TEST_F(WaveformTimelineTest, ACancelledDragStillDropsItsMarker) {
    window.mouseDown(*timeline, at(10s, badgeY));
    window.mouseMove(*timeline, at(1s, badgeY));
    // Hiding the widget in mid-drag ends the gesture. The later release adds nothing, so there is
    // one drop and not two.
    timeline->hide();
    window.mouseUp();
    EXPECT_EQ(intents, (QStringList{u"marker 1 1000"_s, u"drop marker"_s}));
}

TEST_F(WaveformTimelineTest, FadesEachMarkerAsAWholeWhileTheTakeIsBusy) {
    // Between gridlines, which show through a faded badge.
    state.verseMarkers = {{.verseStart = 1, .positionMs = 5000}};
    timeline->setState(state);
    // With dx 0 the pixel lies on the marker's line, with 2 beside it in the badge. Fading the two
    // separately would let their overlap show as a different colour.
    const auto badgeAt = [this](int dx) {
        return timeline->grab().toImage().pixelColor(at(5s, 8) + QPoint(dx, 0));
    };
    const QColor vivid = badgeAt(2);
    EXPECT_EQ(badgeAt(0), vivid);

    state.busy = true;
    timeline->setState(state);
    const QColor faded = badgeAt(2);
    // Lightness runs from 0 to 255, so a step of 40 is a plain difference and not a rounding
    // effect.
    EXPECT_GT(faded.lightness(), vivid.lightness() + 40);
    EXPECT_EQ(badgeAt(0), faded);
}

TEST_F(WaveformTimelineTest, GridLabelsBeginWithTheirNumberInEveryLanguage) {
    // Laid out from the right, an Arabic label would begin with its unit, and its number would
    // stand away from the gridline, where a marker line or the edge of the view hides it.
    state.storedSamples = QList<double>(6000, 0.0);
    // With silent levels and no marks, nothing but the grid is drawn where the labels are
    // compared.
    state.verseMarkers.clear();
    state.termMarks.clear();
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        window.localization.setLanguage(language);
        timeline->setState(state);
        window.settle();
        // At this zoom the gridlines stand two seconds apart, so 4 s and 6 s both have a label.
        ASSERT_EQ(timeline->zoom(), 40);
        const QImage image = timeline->grab().toImage();
        // Cuts out the first five pixels of a label. Labels that begin with 4 and 6 differ there,
        // whereas labels that began with the shared unit would look alike.
        const auto labelStartAt = [&](std::chrono::seconds gridline) {
            return image.copy(
                QRect(at(gridline, image.height() - 14) + QPoint(2, 0), QSize(5, 13)));
        };
        EXPECT_NE(labelStartAt(4s), labelStartAt(6s)) << language.toStdString();
    }
}

// The grid runs on past the end of a take shorter than the view, to the view's edge, which would
// cut the last label in half.
TEST_F(WaveformTimelineTest, ShowsOnlyGridLabelsThatFitTheView) {
    // Four seconds take 160 pixels at zoom 40, so the gridlines at 6 s and 8 s lie beyond the
    // take.
    state = {.storedSamples = QList<double>(400, 0.0), .totalDuration = 4s};
    timeline->setState(state);
    window.settle();
    ASSERT_EQ(timeline->zoom(), 40);
    const QWidget* view = timeline->childAt(100, middleY);
    // The part of the timeline's width to the right of the inner view, added back below so that
    // the view itself ends where the test needs it.
    const int margin = timeline->width() - 1 - view->geometry().right();
    const int gridline = qRound(timeline->xOf(8s));
    // Leaves 8 pixels after the gridline at 8 s, too few for its label.
    timeline->setFixedWidth(gridline + 8 + margin);
    window.settle();
    // The resize must not have scrolled or zoomed, or the 8 pixels would no longer be measured
    // from that line.
    ASSERT_EQ(qRound(timeline->xOf(8s)), gridline);
    ASSERT_EQ(view->geometry().right() + 1, gridline + 8);

    const QImage image = timeline->grab().toImage();
    // The dark pixels where a gridline's label begins.
    const auto inkBeside = [&](std::chrono::seconds line) {
        const int from = qRound(timeline->xOf(line)) + 2;
        int ink = 0;
        for (int x = from; x < from + 6; ++x) {
            for (int y = image.height() - 14; y < image.height(); ++y) {
                ink += image.pixelColor(x, y).lightness() < 180 ? 1 : 0;
            }
        }
        return ink;
    };
    // The control: a label that fits is drawn, so the zero below means a label left out and not a
    // missed spot.
    EXPECT_GT(inkBeside(6s), 0);
    EXPECT_EQ(inkBeside(8s), 0);
}

TEST_F(WaveformTimelineTest, OneFingerScrollsAndTwoZoom) {
    touch().press(0, {600, middleY});
    // A short first move lets the drag begin. Of the 220 pixels moved in all, at least 200 have to
    // arrive as scrolling.
    touch().move(0, {580, middleY});
    touch().move(0, {380, middleY});
    touch().release(0, {380, middleY});
    EXPECT_GE(timeline->scrollOffset(), 200);

    // The fingers go from 100 to 150 pixels apart, which turns a zoom of 40 into 60.
    touch().press(0, {400, middleY}).press(1, {500, middleY});
    touch().move(0, {375, middleY}).move(1, {525, middleY});
    touch().release(0, {375, middleY}).release(1, {525, middleY});
    EXPECT_DOUBLE_EQ(timeline->zoom(), 60);
    EXPECT_TRUE(intents.isEmpty());
}

TEST_F(WaveformTimelineTest, ZoomsAroundThePointerAndLeavesTheWheelAtItsEnd) {
    // At the start there is nothing further left to scroll to, so the event stays unaccepted and
    // is free for whatever lies around the timeline.
    EXPECT_FALSE(turnWheel(1, {}));
    EXPECT_TRUE(turnWheel(-2, {}));
    const microseconds underPointer = 12'100ms;
    // Pins the time under the pointer after two notches of scrolling, as the zoom below is
    // measured from it.
    ASSERT_EQ(at(underPointer).x(), 400);
    EXPECT_TRUE(turnWheel(1, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(timeline->zoom(), 40 * 1.18);
    EXPECT_NEAR(timeline->xOf(underPointer), 400, 1);

    window.click(window.l10n().zoomToFitTooltip());
    // Zooming to fit leaves 36 pixels free on either side of the take.
    EXPECT_EQ(at(0s).x(), 36);
    EXPECT_EQ(at(60s).x(), timeline->width() - 36);

    // Asks for far more than is allowed. The zoom stops at its limit, where the button for more is
    // disabled.
    timeline->zoomBy(100);
    EXPECT_FALSE(window.find(window.l10n().zoomIn()).isEnabled());
}

TEST_F(WaveformTimelineTest, FollowsThePlayheadAcrossAnHourAtFullZoom) {
    state.totalDuration = 1h;
    state.playing = true;
    timeline->setState(state);
    timeline->zoomBy(100);
    timeline->setPlaybackPosition(59min);
    // The playhead was out of view, so the view jumps and puts it in the middle.
    EXPECT_NEAR(timeline->xOf(59min), timeline->width() / 2.0, 1);
    EXPECT_LT(timeline->grab().toImage().pixelColor(at(59min, 12)).lightness(), 140);

    const double offset = timeline->scrollOffset();
    // One second later the playhead is still in view, and the offset stays exactly as it was: the
    // view does not scroll with every step.
    timeline->setPlaybackPosition(59min + 1s);
    EXPECT_EQ(timeline->scrollOffset(), offset);
}

TEST_F(WaveformTimelineTest, OpensAroundAGrowingInsertAndKeepsItsEdgeInView) {
    state.recording = state.insertRecording = true;
    state.insertPosition = 5s;
    timeline->setState(state);
    // Taken before any sample arrives, to measure how far the insert pushes the later audio.
    const double laterVerse = timeline->xOf(10s);
    for (int sample = 0; sample < 20; ++sample) {
        timeline->appendLiveSample(0.9);
    }
    // Each live sample lasts 100 ms, so 20 make 2 seconds, or 80 pixels at zoom 40.
    EXPECT_EQ(timeline->xOf(10s), laterVerse + 80);
    // Inserted audio is drawn redder than stored audio. The insert covers 5 s to 7 s on screen;
    // colorAt(7s) asks for a stored time, which now stands after it.
    EXPECT_GT(colorAt(5s).red(), colorAt(5s).green());
    EXPECT_LT(colorAt(7s).red(), colorAt(7s).green());
    EXPECT_FALSE(window.shows(window.l10n().zoomIn()));

    for (int sample = 0; sample < 400; ++sample) {
        timeline->appendLiveSample(0.9);
        // 5001 ms is the first stored millisecond after the insert, so its place is the insert's
        // growing edge. It is checked at every sample, since the view has to follow all the way.
        ASSERT_LT(timeline->xOf(5001ms), timeline->width() - 50);
    }
}

TEST_F(WaveformTimelineTest, AStripRepaintedAloneMatchesTheWhole) {
    state.playing = true;
    state.playbackPosition = 10'200ms;
    timeline->setState(state);
    // Thirteen pixels with the playhead in the middle. Painting only this strip has to give the
    // same bars, lines and playhead as cutting it from a full painting.
    const QRect strip(at(state.playbackPosition, 0) - QPoint(6, 0), QSize(13, timeline->height()));
    EXPECT_TRUE(timeline->grab(strip).toImage() == timeline->grab().toImage().copy(strip));
}

TEST_F(WaveformTimelineTest, KeepsTheEndOfARecordingInView) {
    state.recording = true;
    timeline->setState(state);
    timeline->appendLiveSample(0.5);
    // One sample takes the end from 60,000 to 60,100 ms, and that end is kept 40 pixels from the
    // right edge.
    EXPECT_NEAR(timeline->xOf(60'100ms), timeline->width() - 40, 1);

    timeline->setFixedWidth(timeline->width() / 2);
    // Delivers the layout events that the new width has posted, so the position is read after the
    // resize.
    QCoreApplication::sendPostedEvents();
    EXPECT_NEAR(timeline->xOf(60'100ms), timeline->width() - 40, 1);
}

// A take shorter than one live sample has a single level, which spans that take and no more.
TEST_F(WaveformTimelineTest, ARecordingGoesOnWhereAVeryShortTakeEnds) {
    // One level for 10 ms of audio. Drawn as long as a live sample, it would reach far into what
    // is recorded after it.
    state = {.storedSamples = {0.9}, .totalDuration = 10ms, .recording = true};
    timeline->setState(state);
    timeline->zoomBy(100);
    for (int sample = 0; sample < 10; ++sample) {
        timeline->appendLiveSample(0.9);
    }
    const QImage image = timeline->grab().toImage();
    int firstLive = image.width();
    // Runs from right to left and overwrites its find, so what remains is the leftmost column in
    // the colour of a recording.
    for (int x = image.width() - 1; x >= 0; --x) {
        const QColor ink = image.pixelColor(x, middleY - 20);
        if (ink.red() > ink.green() + 40) {
            firstLive = x;
        }
    }
    // The recording begins within 6 pixels of the stored end, and after the take's start.
    EXPECT_LT(firstLive, timeline->xOf(10ms) + 6);
    EXPECT_GT(firstLive, timeline->xOf(0ms));
}

// A reader hears the take's length and where it records as it grows, not only once it is stored.
TEST_F(WaveformTimelineTest, TellsAReaderWhereTheTakeStandsWhileItRecords) {
    QWidget* track = nullptr;
    for (QWidget* part : timeline->findChildren<QWidget*>()) {
        // The track is recognised by its value interface, which is how a reader learns a position
        // and its range.
        if (QAccessible::queryAccessibleInterface(part)->valueInterface()) {
            track = part;
        }
    }
    ASSERT_TRUE(track);
    // Held through all the cases, so the same interface has to report each new state and each live
    // sample.
    QAccessibleValueInterface& value =
        *QAccessible::queryAccessibleInterface(track)->valueInterface();
    const struct {
        const char* what;
        bool recording;
        std::optional<microseconds> insertAt;
        int liveSamples;
        int second;
        int lastSecond;
    } cases[] = {
        {"played to ten seconds", false, {}, 0, 10, 60},
        {"recording at the end", true, {}, 25, 62, 62},
        {"inserting at five seconds", true, 5s, 20, 7, 62},
    };
    for (const auto& [what, recording, insertAt, liveSamples, second, lastSecond] : cases) {
        // A copy for each case, so that the flags of one do not carry over into the next.
        WaveformTimelineState shown = state;
        shown.recording = recording;
        shown.insertRecording = insertAt.has_value();
        shown.insertPosition = insertAt;
        shown.playbackPosition = 10'200ms;
        // Has to drop the live samples of the case before: with its 25 still counted, the last
        // length would be 64 and not 62.
        timeline->setState(shown);
        for (int sample = 0; sample < liveSamples; ++sample) {
            timeline->appendLiveSample(0.5);
        }
        EXPECT_EQ(value.currentValue().toInt(), second) << what;
        EXPECT_EQ(value.maximumValue().toInt(), lastSecond) << what;
    }
}

TEST(WaveformBars, ReachFullHeightAtMinusFiveOrAtALouderPeak) {
    const auto fraction = [](double dbfs, std::optional<double> peak) {
        // Turns a loudness from −60 to 0 dBFS into the stored level from 0 to 1 that the function
        // takes.
        return waveformBarHeightFraction(std::array{(dbfs + 60) / 60}, peak);
    };
    EXPECT_EQ(fraction(-60, {}), 0);
    EXPECT_NEAR(fraction(-5, {}), 1, 1e-9);
    // A peak quieter than −5 changes nothing, so a soft take is not drawn louder than it is.
    EXPECT_EQ(fraction(-20, -20), fraction(-20, {}));
    // A peak of −2 is louder than −5 and becomes the full height. The 0.5 is where −26 lies
    // between −50 and −2, and the power of 1.5 lowers the quieter bars further.
    EXPECT_NEAR(fraction(-26, -2), std::pow(0.5, 1.5), 1e-9);
}

TEST(TimeGrid, WidensUntilTheLabelsFit) {
    const AppLocalizations l10n;
    // Five pixels for each character, so the result does not depend on an installed font.
    const auto widthOf = [](const QString& text) { return 5.0 * static_cast<double>(text.size()); };
    // Zoom in pixels a second, width in pixels, and the expected seconds between gridlines. At 40
    // a step of 2 s is 80 pixels. A zoom of 0 still has to give a usable interval, here 10.
    const std::tuple<double, double, double> cases[] = {
        {40, 800, 2}, {250, 900'000, 0.5}, {1, 500, 30}, {0.2, 720, 300}, {0, 800, 10}};
    for (const auto& [zoom, width, interval] : cases) {
        EXPECT_EQ(timeGridInterval(l10n, zoom, width, widthOf), interval) << zoom;
    }
    // A fraction is kept below a minute, and from there on labels read as minutes and seconds.
    // 119.5 rounds to 120 before it is split, which gives 2:00 and never 1:60.
    const std::pair<double, QString> labels[] = {
        {2.5, u"2.5s"_s}, {12, u"12s"_s}, {90, u"1:30"_s}, {119.5, u"2:00"_s}};
    for (const auto& [seconds, label] : labels) {
        EXPECT_EQ(formatGridTimeLabel(l10n, seconds), label);
    }
}

} // namespace
} // namespace orvel
