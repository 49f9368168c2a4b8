#include "support/test_environment.h"
#include "support/thread_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/ui/told_changes.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/audio_cards/verse_marker_progress.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/track_stop.h"
#include "views/kit/layout/flex_layout.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QPaintEngine>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

namespace orvel {
namespace {

/// 600 pixels for 60 seconds.
struct HideCounter : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Hide ? 1 : 0;
        return false;
    }
    int count = 0;
};

class VerseMarkerProgressTest : public testing::Test {
protected:
    VerseMarkerProgressTest() {
        view->setFixedWidth(600);
        view->setTrack(track);
        window.show(boxed(column({view})));
    }

    QString tapAt(int x, int y = 30) {
        window.click(*view, QPoint(x, y));
        return takeIntents();
    }

    QString takeIntents() { return std::exchange(intents, {}).join(u", "_s); }

    QStringList intents;
    VerseTrackActions actions{
        .onSeek = [this](auto at) { intents.append(u"seek %1"_s.arg(at.count())); },
        .onMarkerTap = [this](int index) { intents.append(u"marker %1"_s.arg(index)); },
        .onVerseLongPress = [this](int index) { intents.append(u"verse %1"_s.arg(index)); },
        .onRangeSelected = [this](qint64 a,
                                  qint64 b) { intents = {u"range %1 %2"_s.arg(a).arg(b)}; },
        .onSelectionTap = [this] { intents.append(u"selection"_s); },
        .onTermMarkTap = [this](const TakeTermMark& mark) { intents.append(mark.termId); }};
    VerseTrack track{.durationMs = 60'000,
                     .markers = {{u"3"_s, 40'000}, {u"1"_s, 10'000}, {u"2"_s, 14'000}}};
    test::TestWindow window;
    VerseMarkerProgress* view = new VerseMarkerProgress(window.ui(), {.actions = actions});
};

TEST_F(VerseMarkerProgressTest, ATapGoesToAFlagTheSelectionAMarkerOrElseSeeks) {
    EXPECT_EQ(tapAt(424), u"marker 2"_s);
    EXPECT_EQ(tapAt(425), u"seek 42500"_s);
    EXPECT_EQ(tapAt(120), u"marker 0"_s);

    track.selectedVerses = {.first = 1, .last = 0};
    track.termMarks = {{.termId = u"grace"_s, .positionMs = 30'000}};
    view->setTrack(track);
    EXPECT_EQ(view->height(), 48 + 24);
    EXPECT_EQ(tapAt(300), u"selection"_s);
    EXPECT_EQ(tapAt(300, 60), u"grace"_s);

    track.selectedTime = {.startMs = 90'000, .endMs = 50'000};
    view->setTrack(track);
    EXPECT_EQ(tapAt(300), u"seek 30000"_s);
    EXPECT_EQ(tapAt(550), u"selection"_s);

    view->setActions({.onSeek = actions.onSeek});
    EXPECT_EQ(tapAt(550) + tapAt(400), u"seek 55000seek 40000"_s);

    view->setTrack({});
    EXPECT_EQ(tapAt(300), QString());
}

TEST_F(VerseMarkerProgressTest, AFlagGroupInTheLaneGoesToItsOwnActionOrElseItsFirstMark) {
    track.termMarks = {{.termId = u"grace"_s, .positionMs = 30'000},
                       {.termId = u"faith"_s, .positionMs = 30'500}};
    view->setTrack(track);
    EXPECT_EQ(tapAt(300, 60), u"grace"_s);

    VerseTrackActions grouped = actions;
    grouped.onTermGroupTap = [this](const QList<TakeTermMark>& marks) {
        intents.append(u"group of %1"_s.arg(marks.size()));
    };
    view->setActions(grouped);
    EXPECT_EQ(tapAt(300, 60), u"group of 2"_s);

    // Without either action the lane takes no tap, and the track seeks.
    view->setActions({.onSeek = actions.onSeek});
    EXPECT_EQ(tapAt(300, 60), u"seek 30000"_s);
}

TEST_F(VerseMarkerProgressTest, AHoldSelectsAVerseOrTheLeadIn) {
    window.longPress(*view, QPoint(300, 30));
    EXPECT_EQ(takeIntents(), u"verse 1"_s);
    window.longPress(*view, QPoint(50, 30));
    EXPECT_EQ(takeIntents(), u"range 0 10000"_s);

    // Held on a marker, or a finger's width before it, the marker's own verse is meant.
    for (const int x : {398, 400, 410}) {
        window.longPress(*view, QPoint(x, 30));
        EXPECT_EQ(takeIntents(), u"verse 2"_s) << x;
    }
    window.longPress(*view, QPoint(90, 30));
    EXPECT_EQ(takeIntents(), u"verse 0"_s);
}

TEST_F(VerseMarkerProgressTest, ADragSelectsOrElseScrubs) {
    window.drag(*view, {300, 30}, {200, 30});
    EXPECT_EQ(takeIntents(), u"range 20000 30000"_s);

    view->setActions({.onSeek = actions.onSeek});
    window.drag(*view, {300, 30}, {200, 30});
    EXPECT_EQ(intents.last(), u"seek 20000"_s);
}

/// A keyboard reaches the labels as one stop after the track, and does with them what a tap on a
/// label and a long press on its verse do.
TEST(VerseMarkerProgressKeys, TheLabelsAreOneStopThatTapsHoldsAndClearsTheSelection) {
    test::TestWindow window;
    QStringList intents;
    auto* before = new Button({.text = u"Before"_s});
    auto* view = new VerseMarkerProgress(
        window.ui(),
        {.actions = {
             .onSeek = [&](auto at) { intents.append(u"seek %1"_s.arg(at.count())); },
             .onMarkerTap = [&](int index) { intents.append(u"marker %1"_s.arg(index)); },
             .onVerseLongPress = [&](int index) { intents.append(u"verse %1"_s.arg(index)); },
             .onSelectionTap = [&] { intents.append(u"clear"_s); }}});
    auto* after = new Button({.text = u"After"_s});
    VerseTrack track{.durationMs = 60'000,
                     .markers = {{u"3"_s, 40'000}, {u"1"_s, 10'000}, {u"2"_s, 14'000}}};
    view->setFixedWidth(600);
    view->setTrack(track);
    // The track runs from left to right in every language, and so do its arrows.
    window.window.setLayoutDirection(Qt::RightToLeft);
    window.show(boxed(column({before, view, after})));
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        window.press(key, modifiers);
        return std::exchange(intents, {}).join(u", "_s);
    };

    view->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(Qt::Key_Right), u"seek 5000"_s);
    EXPECT_EQ(press(Qt::Key_Tab), QString());
    EXPECT_EQ(test::focusedName(), u"Verse 1 at 0:10"_s);
    const std::pair<Qt::Key, QString> steps[] = {
        {Qt::Key_Right, u"Verse 2 at 0:14"_s}, {Qt::Key_Right, u"Verse 3 at 0:40"_s},
        {Qt::Key_Right, u"Verse 3 at 0:40"_s}, {Qt::Key_Home, u"Verse 1 at 0:10"_s},
        {Qt::Key_End, u"Verse 3 at 0:40"_s},   {Qt::Key_Left, u"Verse 2 at 0:14"_s}};
    for (const auto& [key, name] : steps) {
        EXPECT_EQ(press(key), QString()) << key;
        EXPECT_EQ(test::focusedName(), name) << key;
    }
    EXPECT_EQ(press(Qt::Key_Return) + u", "_s + press(Qt::Key_Space), u"marker 1, marker 1"_s);
    // The window system turns the Menu key into a request for the menu of what has the focus.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4));
    QCoreApplication::sendEvent(QApplication::focusWidget(), &menuKey);
    EXPECT_EQ(std::exchange(intents, {}).join(u", "_s), u"verse 1"_s);
    EXPECT_EQ(press(Qt::Key_F10, Qt::ShiftModifier), u"verse 1"_s);
    // A modified arrow is neither a step nor a seek of the track behind the label.
    EXPECT_EQ(press(Qt::Key_Left, Qt::ShiftModifier), QString());
    EXPECT_EQ(test::focusedName(), u"Verse 2 at 0:14"_s);

    // A screen reader hears which labels the selection holds, given in either order.
    track.selectedVerses = {.first = 1, .last = 0};
    view->setTrack(track);
    QList<bool> selected;
    for (QWidget* label :
         window.find(u"Verse 1 at 0:10"_s).parentWidget()->findChildren<QWidget*>()) {
        selected.append(QAccessible::queryAccessibleInterface(label)->state().selected);
    }
    EXPECT_EQ(selected, (QList{true, true, false}));
    EXPECT_EQ(test::readAccessibly(*view).faults, QStringList());
    EXPECT_EQ(press(Qt::Key_Return), u"clear"_s);
    EXPECT_EQ(press(Qt::Key_End) + press(Qt::Key_Return), u"marker 2"_s);
    EXPECT_EQ(press(Qt::Key_Escape), u"clear"_s);

    // Tab leaves the labels at once, and comes back to the one it left.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(test::focusedName(), u"Verse 3 at 0:40"_s);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), view);

    // Without a selection Escape is left to go back, and without actions the labels are no stop.
    track.selectedVerses.reset();
    view->setTrack(track);
    EXPECT_EQ(press(Qt::Key_Escape), QString());
    view->setActions({.onSeek = [&](auto at) { intents.append(u"seek %1"_s.arg(at.count())); }});
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

TEST_F(VerseMarkerProgressTest, ACrowdedTrackScrollsAndFollowsThePlayhead) {
    track.markers.clear();
    for (int verse = 0; verse < 30; ++verse) {
        track.markers.append({QString::number(verse + 1), verse * 2000});
    }
    view->setTrack(track);
    view->setPositionMs(30'000);
    EXPECT_EQ(view->xOf(30'000), 180);
    EXPECT_EQ(tapAt(180), u"marker 15"_s);

    window.drag(*view, {300, 30}, {200, 30});
    EXPECT_LE(view->xOf(30'000), 80);
    EXPECT_EQ(takeIntents(), QString());
}

// Measuring the labels of thousands of verses would hold the window: they are measured on a worker,
// and then show as those of a short take do.
TEST(VerseMarkerProgressLabels, OfALongTakeShowOnceMeasuredAsAShortTakesDo) {
    test::TestWindow window;
    const auto trackOf = [](int verses) {
        VerseTrack track{.durationMs = verses * 1000};
        for (int verse = 0; verse < verses; ++verse) {
            track.markers.append({QString::number(verse + 1), verse * 1000});
        }
        return track;
    };
    auto* shortTake = new VerseMarkerProgress(window.ui(), {});
    auto* longTake = new VerseMarkerProgress(window.ui(), {});
    for (VerseMarkerProgress* view : {shortTake, longTake}) {
        view->setFixedWidth(600);
    }
    window.show(boxed(column({shortTake, longTake})));
    // Verses a second apart stand as far apart on both tracks.
    shortTake->setTrack(trackOf(20));
    longTake->setTrack(trackOf(3'000));
    ASSERT_EQ(longTake->xOf(13'000), shortTake->xOf(13'000));
    const QImage expected = shortTake->grab().toImage();
    EXPECT_TRUE(test::waitUntil([&] { return longTake->grab().toImage() == expected; }));
}

// A track gives its labels to a painting that measures thousands of them on a worker, and drops a
// measure that newer texts outran; a few it measures at once.
TEST(VerseTrackLabelPainting, MeasuresThousandsOfLabelsOnAWorkerAndKeepsTheNewest) {
    const auto labelsOf = [](int verses, const QString& name) {
        VerseTrackLabels labels{.trackWidth = verses * 60.0, .activeIndex = 1};
        for (int verse = 0; verse < verses; ++verse) {
            labels.texts.append(name.arg(verse + 1));
            labels.xs.append(verse * 60.0);
        }
        return labels;
    };
    const auto extentsOf = [](const VerseTrackLabelPainting& painting) {
        QList<LabelExtents> extents;
        for (int index = 0; index < painting.labels().texts.size(); ++index) {
            extents.append(painting.extentsOf(index));
        }
        return extents;
    };
    const auto measuredAtOnce = [&](const VerseTrackLabels& labels) {
        VerseTrackLabelPainting painting;
        painting.setLabels(labels);
        return extentsOf(painting);
    };
    QObject track;
    VerseTrackLabelPainting painting;
    int measures = 0;
    painting.setLabels(labelsOf(20, u"%1"_s), track, [&] { ++measures; });
    EXPECT_EQ(extentsOf(painting), measuredAtOnce(labelsOf(20, u"%1"_s)));

    int outrun = 0;
    painting.setLabels(labelsOf(3'000, u"%1"_s), track, [&] { ++outrun; });
    const VerseTrackLabels newest = labelsOf(3'000, u"Verse %1"_s);
    painting.setLabels(newest, track, [&] { ++measures; });
    EXPECT_NE(extentsOf(painting), measuredAtOnce(newest));
    ASSERT_TRUE(test::waitUntil([&] { return measures == 1; }));
    EXPECT_EQ(outrun, 0);
    EXPECT_EQ(extentsOf(painting), measuredAtOnce(newest));
}

TEST_F(VerseMarkerProgressTest, ACrowdedTrackKeepsTheLabelTheKeyboardIsOnInView) {
    track.markers.clear();
    for (int verse = 0; verse < 30; ++verse) {
        track.markers.append({QString::number(verse + 1), verse * 2000});
    }
    view->setTrack(track);
    view->setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Tab);
    window.press(Qt::Key_End);
    EXPECT_EQ(test::focusedName(), u"Verse 30 at 0:58"_s);
    const auto inView = [this] {
        const double x = view->xOf(58'000);
        return 0 <= x && x <= view->width();
    };
    EXPECT_TRUE(inView());
    // Playback goes on elsewhere without taking the label away from under the keyboard.
    view->setPositionMs(1000);
    EXPECT_TRUE(inView());

    // A label that goes away leaves the keyboard on the track.
    track.markers.resize(3);
    view->setTrack(track);
    EXPECT_EQ(QApplication::focusWidget(), view);
}

// The track is laid out again at every resize and every marker, while the keyboard may be on a
// label: a reader hears only what is new, not the label that it is on once more.
TEST_F(VerseMarkerProgressTest, TellsAReaderOnlyTheNamesThatChange) {
    if (!test::ToldChanges::canListen()) {
        GTEST_SKIP() << "this build cannot hear what readers are told";
    }
    view->setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Tab);
    ASSERT_EQ(test::focusedName(), u"Verse 1 at 0:10"_s);
    const test::ToldChanges told;

    view->setFixedWidth(700);
    view->setTrackHeight(80);
    window.settle();
    EXPECT_EQ(told.names(), QStringList());

    track.markers.append({u"4"_s, 50'000});
    view->setTrack(track);
    window.settle();
    EXPECT_EQ(told.names(), QStringList{u"Verse 4 at 0:50"_s});
}

// A damaged record may put a marker anywhere: it stands at the nearer end of the track.
TEST_F(VerseMarkerProgressTest, AMarkerOutsideTheTakeStandsAtItsNearerEnd) {
    track.markers = {{u"1"_s, std::numeric_limits<qint64>::min()},
                     {u"2"_s, 30'000},
                     {u"3"_s, std::numeric_limits<qint64>::max()}};
    track.termMarks = {{.termId = u"before"_s, .positionMs = std::numeric_limits<qint64>::min()},
                       {.termId = u"after"_s, .positionMs = std::numeric_limits<qint64>::max()}};
    view->setTrack(track);
    EXPECT_EQ(tapAt(1), u"marker 0"_s);
    EXPECT_EQ(tapAt(599), u"marker 2"_s);
    EXPECT_EQ(tapAt(1, 60), u"before"_s);
    EXPECT_EQ(tapAt(599, 60), u"after"_s);
}

TEST_F(VerseMarkerProgressTest, FollowsTheVersesOfAVeryLongTakeWithoutHoldingTheWindow) {
    constexpr int verses = 30'000;
    track.durationMs = verses * 1000;
    track.markers.clear();
    for (int verse = 0; verse < verses; ++verse) {
        track.markers.append({QString::number(verse + 1), verse * 1000});
    }
    const test::ThreadClock took;
    view->setTrack(track);
    for (int verse = 0; verse < 5; ++verse) {
        view->setPositionMs(verse * 1000 + 500);
    }
    // Checking each label against every label shown before it would take minutes here.
    EXPECT_LT(took.elapsed(), 3000);
    EXPECT_EQ(tapAt(qRound(view->xOf(3'000))), u"marker 3"_s);

    // Only the labels within reach of the view have a stop, however many verses the take has:
    // Qt walks every child of the track each time it paints it.
    const auto stops = [this] { return view->findChildren<TrackStop*>(); };
    const auto stopNamed = [&](const QString& name) -> TrackStop* {
        for (TrackStop* stop : stops()) {
            if (stop->accessibleName() == name) {
                return stop;
            }
        }
        return nullptr;
    };
    EXPECT_LE(stops().size(), 100);
    ASSERT_NE(stopNamed(u"Verse 5 at 0:04"_s), nullptr);

    // A selection, or the same actions handed over again, only marks the stops that it holds:
    // none is hidden and shown again for it.
    const auto selectedStops = [&] {
        return std::ranges::count_if(
            stops(), [](const TrackStop* stop) { return stop->selectedState() == true; });
    };
    HideCounter hides;
    for (TrackStop* stop : stops()) {
        stop->installEventFilter(&hides);
    }
    view->setActions(actions);
    track.selectedVerses = MarkerRange{.first = 2, .last = 4};
    view->setTrack(track);
    EXPECT_EQ(hides.count, 0);
    EXPECT_EQ(selectedStops(), 3);
    EXPECT_EQ(stopNamed(u"Verse 5 at 0:04"_s)->selectedState(), true);
    track.selectedVerses.reset();
    view->setTrack(track);
    EXPECT_EQ(selectedStops(), 0);

    // The keyboard goes along all of them, and the stops go with it.
    view->setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Tab);
    window.press(Qt::Key_End);
    EXPECT_EQ(test::focusedName(), u"Verse 30000 at 499:59"_s);
    window.press(Qt::Key_Left);
    EXPECT_EQ(test::focusedName(), u"Verse 29999 at 499:58"_s);
    window.press(Qt::Key_Return);
    EXPECT_EQ(takeIntents(), u"marker 29998"_s);
    window.press(Qt::Key_Home);
    EXPECT_EQ(test::focusedName(), u"Verse 1 at 0:00"_s);
    EXPECT_LE(stops().size(), 100);

    // A new language names them anew.
    const QString english = stopNamed(u"Verse 8 at 0:07"_s)->accessibleName();
    window.localization.setLanguage(u"ar"_s);
    EXPECT_EQ(stopNamed(english), nullptr);
}

TEST(VerseTrackLabels, TheActiveAndTheSelectedComeFirst) {
    const auto shown = [](double spacing, int active, std::optional<MarkerRange> range = {}) {
        VerseTrackLabels labels{.trackWidth = 400, .activeIndex = active, .range = range};
        for (int index = 0; index < 6; ++index) {
            labels.xs.append(50 + index * spacing);
        }
        return visibleLabelIndices(labels, QList<double>(6, 20));
    };
    EXPECT_EQ(shown(10, -1), (QList{0, 3}));
    EXPECT_EQ(shown(10, 1), (QList{1, 4}));
    EXPECT_EQ(shown(12, -1, MarkerRange{1, 4}), (QList{1, 4}));
    EXPECT_EQ(shown(12, 3, MarkerRange{1, 4}), (QList{3}));
    EXPECT_EQ(shown(30, -1, MarkerRange{1, 4}).size(), 6);
    EXPECT_EQ(labelHorizontalExtents(true, 20, 100, 99), (LabelExtents{72, 100}));
    EXPECT_EQ(labelHorizontalExtents(false, 120, 100, 50), (LabelExtents{0, 120}));
}

TEST(VerseTrackLabels, AreKeptWholeInsideTheViewOfAScrolledTrack) {
    const VerseTrackLabels labels{.xs = {10, 150, 195, 205, 410}, .trackWidth = 600};
    const QList<int> shown{0, 1, 2, 3, 4};
    QList<LabelExtents> extents;
    for (const double x : labels.xs) {
        extents.append(labelHorizontalExtents(false, 20, labels.trackWidth, x));
    }
    using Placed = QList<std::pair<int, LabelExtents>>;
    // The label at 195 would be cut at the view's end, and moves inside; the one at 205 has its
    // tick out of view.
    EXPECT_EQ(labelsInView(labels, shown, extents, 0, 200),
              (Placed{{0, {0, 20}}, {1, {140, 160}}, {2, {180, 200}}}));
    EXPECT_EQ(labelsInView(labels, {1, 3, 4}, {extents[1], extents[3], extents[4]}, 200, 415),
              (Placed{{3, {200, 220}}, {4, {395, 415}}}));
    // Moved inside the view, the label at 199 would cover the one at 175.
    const VerseTrackLabels close{.xs = {175, 199}, .trackWidth = 600};
    EXPECT_EQ(labelsInView(close, {0, 1}, {{165, 185}, {189, 209}}, 0, 200),
              (Placed{{0, {165, 185}}}));
}

/// Counts the rectangles painted on it, and draws nothing.
class RectCounter : public QPaintDevice, public QPaintEngine {
public:
    int rects = 0;

    [[nodiscard]] QPaintEngine* paintEngine() const override {
        return const_cast<RectCounter*>(this);
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawRects(const QRectF*, int count) override { rects += count; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    [[nodiscard]] Type type() const override { return User; }

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override {
        return metric == PdmDepth ? 32 : metric == PdmDevicePixelRatioScaled ? 1 : 96;
    }
};

TEST(VerseTrackLabels, PaintEachColumnOfTicksOnceWhereThousandsShareIt) {
    VerseTrackLabels labels{.trackWidth = 200, .activeIndex = 9'000};
    for (int index = 0; index < 10'000; ++index) {
        labels.texts.append(QString::number(index + 1));
        labels.xs.append(index / 100.0);
    }
    VerseTrackLabelPainting painting;
    painting.setLabels(labels);
    const auto palette = VerseTrackLabelPalette::resolve(colors::scriptureAccent, colors::white);
    RectCounter counter;
    QPainter painter(&counter);
    painting.paintVerseMarkerLabels(painter, palette, 10, 20, 0, 200);
    painter.end();
    // A hundred columns of ticks, and the pill of the active label.
    EXPECT_LE(counter.rects, 110);
    EXPECT_GE(counter.rects, 100);
}

TEST(VerseTrackLabels, StayReadableOnAnyBackground) {
    const auto onWhite = VerseTrackLabelPalette::resolve(colors::scriptureAccent, colors::white);
    EXPECT_EQ(onWhite.labelColor, colors::scriptureAccent);
    EXPECT_EQ(onWhite.rangeLabelColor, colors::selectionAccent);
    for (const QColor background : {colors::primary, colors::grey600, colors::primaryContainer}) {
        const auto palette = VerseTrackLabelPalette::resolve(colors::scriptureAccent, background);
        EXPECT_GE(contrastRatio(palette.labelColor, background), 4.5);
        EXPECT_GE(contrastRatio(palette.rangeLabelColor, background), 4.5);
        EXPECT_GE(contrastRatio(palette.tickColor, background), 3);
    }
}

} // namespace
} // namespace orvel
