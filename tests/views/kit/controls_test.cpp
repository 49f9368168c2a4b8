#include "support/manual_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/selectable_text.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/app_bar.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/pills.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/controls/slider.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/input/auto_scroll_gate.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/theme/text_block.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace orvel {

namespace {

using namespace std::chrono_literals;

TEST(ListRow, TellsTapsFromMenusAndFromItsOwnButtons) {
    test::TestWindow w;
    QString events;
    auto* more = new IconButton({.icon = Icon::MoreVert, .onTap = [&] { events += u'b'; }});
    auto* tile = new ListRow({.title = u"A & B"_s,
                              .trailing = more,
                              .onTap = [&] { events += u't'; },
                              .onMenu = [&] { events += u'm'; }});
    w.show(boxed(column({tile})));

    w.click(u"A & B"_s);
    w.click(*more);
    w.longPress(*tile);
    w.rightClick(*tile);
    w.press(Qt::Key_Tab);
    w.press(Qt::Key_Return);
    // Shift+F10 opens the menu as the menu key does; F10 alone opens nothing.
    w.press(Qt::Key_F10);
    w.press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(events, u"tbmmtm"_s);

    more->setBusy(true);
    w.click(*more);
    more->setBusy(false);
    more->setEnabled(false);
    w.click(*more);
    EXPECT_EQ(events, u"tbmmtm"_s);
}

TEST(StatusPill, ItsSizeFollowsItsLabel) {
    StatusPill pill;
    for (const QString& label : {u"Refined"_s, u"3 · Ready for the community check"_s, u""_s}) {
        pill.setContent({.icon = Icon::Check, .label = label});
        const StatusPill fresh({.icon = Icon::Check, .label = label});
        EXPECT_EQ(pill.sizeHint(), fresh.sizeHint()) << label.toStdString();
        EXPECT_EQ(pill.minimumSizeHint(), fresh.minimumSizeHint()) << label.toStdString();
    }
    EXPECT_LT(StatusPill({.label = u"Refined"_s}).sizeHint().width(),
              StatusPill({.label = u"Refined again"_s}).sizeHint().width());
}

TEST(Pressable, LooksHoveredOnlyWhileThePointerIsOverIt) {
    test::TestWindow window;
    auto* button = new Button({});
    button->setText(u"Back"_s);
    auto& area = window.show(new QWidget);
    button->setParent(&area);
    button->setGeometry(0, 0, 120, 40);
    button->show();
    QCursor::setPos(button->mapToGlobal(QPoint(60, 20)));
    ASSERT_TRUE(test::waitUntil([&] { return button->underMouse(); }));

    // A layout moves it away from the pointer, which does not stir.
    button->move(0, 100);
    EXPECT_FALSE(button->underMouse());
}

TEST(Chip, DrawsAnAvatarInItsOwnColoursWhereTheIconGoes) {
    QPixmap red(32, 32);
    red.fill(Qt::red);
    const auto redIn = [](Chip& chip) {
        chip.resize(chip.sizeHint());
        const QImage picture = chip.grab().toImage();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixelColor(x, y) == QColor(Qt::red)) {
                    return true;
                }
            }
        }
        return false;
    };
    Chip plain({.text = u"Assist"_s, .icon = Icon::Hearing});
    Chip marked({.text = u"Assist"_s, .icon = Icon::Hearing, .avatar = QIcon(red)});
    EXPECT_FALSE(redIn(plain));
    EXPECT_TRUE(redIn(marked));
    EXPECT_EQ(marked.sizeHint(), plain.sizeHint());
}

TEST(Controls, ReportOnlyWhatTheUserChanges) {
    test::TestWindow w;
    QList<int> reports;
    const auto report = [&reports](int value) { reports.append(value); };
    auto* toggle = new SwitchRow({.title = u"Switch"_s, .onChanged = report});
    auto* segments = new SegmentedButton(
        {.segments = {{u"a"_s}, {u"b"_s}, {u"c"_s}}, .multiple = true, .onChanged = report});
    auto* slider = new Slider({.maximum = 9, .onChanged = report});
    w.show(boxed(column({toggle, segments, slider})));
    toggle->setChecked(true);
    segments->setSelected(2);
    slider->setValue(3);

    w.click(u"Switch"_s);
    w.click(u"c"_s);
    w.click(u"b"_s);
    w.click(*slider, QPoint(slider->width() - 2, 20));
    EXPECT_EQ(reports, (QList{0, 1, 9}));
    EXPECT_EQ(segments->selection(), (QSet{1, 2}));
}

TEST(SegmentedButton, ArrowsMoveTheFocusAlongItsSegmentsInTheLinesDirection) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        test::TestWindow w;
        w.window.setLayoutDirection(direction);
        QList<int> chosen;
        auto* segments = new SegmentedButton(
            {.segments = {{u"a"_s}, {.text = u"b"_s, .enabled = false}, {u"c"_s}},
             .onChanged = [&chosen](int i) { chosen.append(i); }});
        w.show(boxed(column({segments})));
        segments->setSelected(0);
        segments->focusChoice();
        const Qt::Key onward = direction == Qt::LeftToRight ? Qt::Key_Right : Qt::Key_Left;
        const Qt::Key backward = direction == Qt::LeftToRight ? Qt::Key_Left : Qt::Key_Right;
        const auto focused = [] { return qobject_cast<Pressable*>(QApplication::focusWidget()); };

        w.press(onward);
        EXPECT_EQ(focused()->text(), u"c"_s) << "past the disabled";
        w.press(onward);
        EXPECT_EQ(focused()->text(), u"c"_s) << "stops at the end";
        EXPECT_TRUE(chosen.isEmpty()) << "an arrow only moves the focus";
        w.press(Qt::Key_Space);
        EXPECT_EQ(chosen, QList{2});
        w.press(backward);
        EXPECT_EQ(focused()->text(), u"a"_s);
        w.press(onward, Qt::KeypadModifier);
        EXPECT_EQ(focused()->text(), u"c"_s) << "the number pad's arrows too";
    }
}

// The check stands in for the icon of the chosen segment wherever its text shows, in however
// small letters; where only the icon fits, the icon stays, for it alone says what it chooses.
TEST(SegmentedButton, MarksTheChosenSegmentWithACheckWhereverItsTextShows) {
    const auto picture = [](bool showsCheck, int width) {
        SegmentedButton segments(
            {.segments = {{.text = u"Show My QR"_s, .icon = Icon::QrCode},
                          {.text = u"Enter Code"_s, .icon = Icon::ContentPaste}},
             .showsCheck = showsCheck});
        segments.resize(width, segments.sizeHint().height());
        segments.layout()->activate();
        return segments.grab().toImage();
    };
    const std::pair<int, bool> cases[] = {{400, true}, {220, true}, {90, false}};
    for (const auto& [width, checked] : cases) {
        EXPECT_EQ(picture(true, width) != picture(false, width), checked) << width;
    }
}

// Where a segment's text cannot show whole, even in the smallest letters and on two lines of whole
// words, the segment keeps only its icon: a cut word, such as "Les mi…", says nothing.
TEST(SegmentedButton, ShowsASegmentsTextWholeOrNotAtAll) {
    const auto picture = [](const QString& text, int width) {
        SegmentedButton segments(
            {.segments = {{.text = text, .icon = Icon::Bookmark}}, .showsCheck = false});
        segments.resize(width, segments.sizeHint().height());
        segments.layout()->activate();
        return segments.grab().toImage();
    };
    const std::tuple<QString, int, bool> cases[] = {
        {u"Les miens"_s, 160, true},     {u"Les miens"_s, 90, true},
        {u"Les miens"_s, 80, true},      {u"Les miens"_s, 60, false},
        {u"Bibliothèques"_s, 80, false}, {u"Bibliothèques"_s, 140, true}};
    for (const auto& [text, width, showsText] : cases) {
        EXPECT_EQ(picture(text, width) != picture({}, width), showsText)
            << text.toStdString() << " " << width;
    }
}

// A segment that shows only its icon tells its text by its tooltip, as an icon button does.
TEST(SegmentedButton, GivesASegmentWhoseTextHidesItsTextAsTooltip) {
    SegmentedButton segments({.segments = {{.text = u"Les miens"_s, .icon = Icon::Bookmark}}});
    const auto tooltipAt = [&segments](int width) {
        segments.resize(width, segments.sizeHint().height());
        segments.layout()->activate();
        std::ignore = segments.grab();
        return segments.findChild<Pressable*>()->toolTip();
    };
    EXPECT_EQ(tooltipAt(60), u"Les miens"_s);
    EXPECT_EQ(tooltipAt(160), QString());
}

// Segments are as wide as each other, and their texts share one size of letters: a short one
// shrinks as far as its long neighbour must.
TEST(SegmentedButton, WritesEverySegmentInTheSameSizeOfLetters) {
    const auto secondSegment = [](const QString& first) {
        SegmentedButton segments({.segments = {{.text = first, .icon = Icon::History},
                                               {.text = u"Ch"_s, .icon = Icon::Bookmark}},
                                  .selected = -1,
                                  .showsCheck = false});
        segments.resize(200, segments.sizeHint().height());
        segments.layout()->activate();
        const auto buttons = segments.findChildren<Pressable*>();
        return buttons.back()->grab().toImage();
    };
    EXPECT_EQ(secondSegment(u"Ok"_s), secondSegment(u"Ch"_s));
    EXPECT_NE(secondSegment(u"Enregistrer"_s), secondSegment(u"Ch"_s));
}

TEST(Accessibility, GivesEachKitPieceTheRoleNameAndStateOfWhatItIs) {
    auto* listening = new IconButton({.icon = Icon::Stop, .tooltip = u"Voice typing"_s});
    listening->setPressedState(true);
    auto* chosenChip = new Chip({.text = u"Draft"_s, .selected = true});
    auto* inert = new Tappable({}, row({label(u"Card title"_s)}));
    inert->setInteractive(false);
    auto* verified = new IconView({.icon = Icon::Check});
    verified->setToolTip(u"Verified identity"_s);
    auto* several = new SegmentedButton(
        {.segments = {{.text = u"One"_s}, {.text = u"Two"_s}}, .multiple = true});
    QWidget segments;
    several->setParent(&segments);
    // The eye reads a short form; a reader hears the whole word.
    auto* shortened = new SegmentedButton({.segments = {{.icon = Icon::FormatListNumbered,
                                                         .tooltip = u"Ch"_s,
                                                         .accessibleName = u"Chapter"_s}}});
    shortened->setParent(&segments);
    struct Case {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
        bool checked;
    };
    const Case cases[] = {
        {listening, QAccessible::Button, u"Voice typing"_s, true},
        {chosenChip, QAccessible::Button, u"Draft"_s, true},
        {new SwitchRow({.title = u"Sound"_s, .checked = true}), QAccessible::CheckBox, u"Sound"_s,
         true},
        {new RadioRow({.title = u"Hausa"_s}), QAccessible::RadioButton, u"Hausa"_s, false},
        {several->findChild<Pressable*>(), QAccessible::CheckBox, u"One"_s, true},
        {shortened->findChild<Pressable*>(), QAccessible::RadioButton, u"Chapter"_s, true},
        {label(u"No passages yet"_s), QAccessible::StaticText, u"No passages yet"_s, false},
        {inert, QAccessible::Grouping, u"Card title"_s, false},
        {verified, QAccessible::Graphic, u"Verified identity"_s, false},
        {new OrvelSelectableRegion({.text = u"Repent"_s}), QAccessible::StaticText, u"Repent"_s,
         false},
    };
    QWidget owner;
    for (const Case& expected : cases) {
        if (!expected.widget->parent()) {
            expected.widget->setParent(&owner);
        }
        QAccessibleInterface& shown = *QAccessible::queryAccessibleInterface(expected.widget);
        EXPECT_EQ(shown.role(), expected.role) << expected.name.toStdString();
        EXPECT_EQ(shown.text(QAccessible::Name), expected.name);
        EXPECT_EQ(shown.state().checked, expected.checked) << expected.name.toStdString();
    }
    // A row that cannot be chosen now, as a project that a collection cannot hold, is
    // unavailable, not a control that the keyboard fails to reach.
    auto* lockedOut = new CheckRow({.title = u"Clean water"_s});
    lockedOut->setParent(&owner);
    lockedOut->setInteractive(false);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(lockedOut)->state().disabled);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(listening)->state().pressed);
    listening->setPressedState(false);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(listening)->state().pressed);
    // A button at work, as one that sends a take, is heard as busy until it is done.
    auto* sending = new IconButton({.icon = Icon::Send, .tooltip = u"Send"_s});
    sending->setParent(&owner);
    sending->setBusy(true);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(sending)->state().busy);
    sending->setBusy(false);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(sending)->state().busy);

    // The chosen row of a picker is heard as selected, and no longer once another is chosen; a
    // row of actions says nothing of a selection.
    auto* chosenRow = new ListRow({.title = u"English"_s, .selected = true, .onTap = [] {}});
    auto* actionRow = new ListRow({.title = u"Backup and recovery"_s, .onTap = [] {}});
    for (ListRow* row : {chosenRow, actionRow}) {
        row->setParent(&owner);
    }
    const auto stateOf = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->state();
    };
    EXPECT_TRUE(stateOf(chosenRow).selectable && stateOf(chosenRow).selected);
    EXPECT_FALSE(stateOf(actionRow).selectable || stateOf(actionRow).selected);
    chosenRow->setSelected(false);
    EXPECT_TRUE(stateOf(chosenRow).selectable);
    EXPECT_FALSE(stateOf(chosenRow).selected);

    // A section that folds says whether it is open, and says so again as it opens.
    auto* folded = new Expander({.title = u"References"_s, .collapsed = true}, label(u"Mark"_s));
    folded->setParent(&owner);
    QAccessibleInterface& header = *QAccessible::queryAccessibleInterface(&folded->header());
    EXPECT_TRUE(header.state().expandable && header.state().collapsed);
    EXPECT_FALSE(header.state().expanded);
    folded->setCollapsed(false);
    EXPECT_TRUE(header.state().expanded);
    EXPECT_FALSE(header.state().collapsed);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(actionRow)->state().expandable);

    // What a reader does to a toggle is what a tap does.
    auto* toggle = new SwitchRow({.title = u"Sound"_s});
    test::TestWindow window;
    window.show(boxed(column({toggle})));
    QAccessible::queryAccessibleInterface(toggle)->actionInterface()->doAction(
        QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(toggle->isChecked());
}

TEST(Accessibility, DescribesByTheTooltipOnlyWhatItsNameDoesNotAlreadySay) {
    auto* verified = new IconView({.icon = Icon::Check});
    verified->setToolTip(u"Verified identity"_s);
    auto* speed = new Chip({.text = u"1x"_s});
    speed->setToolTip(u"Speech speed"_s);
    const std::pair<QWidget*, QString> cases[] = {
        {new IconButton({.icon = Icon::Stop, .tooltip = u"Voice typing"_s}), QString()},
        {new Button({.text = u"Save"_s, .tooltip = u"Save"_s}), QString()},
        {verified, QString()},
        {speed, u"Speech speed"_s},
    };
    QWidget owner;
    for (const auto& [widget, description] : cases) {
        widget->setParent(&owner);
        const QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(widget);
        EXPECT_EQ(node.text(QAccessible::Description), description)
            << node.text(QAccessible::Name).toStdString();
    }
}

TEST(Accessibility, ATimelineIsASliderWhereTheKeysMoveItAndElseShowsHowFarItPlayed) {
    qint64 position = 12'400;
    qint64 length = 20'000;
    for (const bool movable : {true, false}) {
        QWidget timeline;
        timeline.setFocusPolicy(movable ? Qt::TabFocus : Qt::NoFocus);
        makeTimeline(timeline, {.positionMs = [&position] { return position; },
                                .lengthMs = [&length] { return length; }});
        timeline.setAccessibleName(u"Audio 0:20"_s);
        QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(&timeline);
        EXPECT_EQ(node.role(), movable ? QAccessible::Slider : QAccessible::ProgressBar);
        EXPECT_EQ(node.text(QAccessible::Name), u"Audio 0:20"_s);
        ASSERT_TRUE(node.valueInterface());
        EXPECT_EQ(node.valueInterface()->currentValue().toInt(), 12);
        EXPECT_EQ(node.valueInterface()->maximumValue().toInt(), 20);
        // Past the end, as a position that a player reports while its length is still unknown.
        length = 0;
        EXPECT_EQ(node.valueInterface()->currentValue().toInt(), 0);
        length = 20'000;
    }
}

TEST(TextField, GrowsToItsLimitsAndCutsFromItsOwnMenu) {
    test::TestWindow w;
    int edits = 0;
    auto* field = new TextField(
        {.maxLines = 3, .maxLength = 9, .onChanged = [&edits](const QString&) { ++edits; }});
    w.show(boxed(column({field})));
    field->setText(u"old"_s);
    EXPECT_EQ(edits, 0);
    const int oneLine = field->height();

    w.fill(*field, u"a\nb\nc"_s);
    const int threeLines = field->height();
    w.type(u"\nd\nefgh"_s);
    EXPECT_GT(threeLines, oneLine);
    EXPECT_EQ(field->height(), threeLines);
    EXPECT_EQ(field->text(), u"a\nb\nc\nd\ne"_s);

    field->selectAll();
    w.rightClick(*field);
    w.click(w.l10n().cutButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\nb\nc\nd\ne"_s);
    EXPECT_EQ(field->height(), oneLine);
    EXPECT_TRUE(field->hasFocus());

    w.press(Qt::Key_V, Qt::ControlModifier);
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    w.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), u"a\nb\nc\nd\ne"_s) << "an empty clipboard pastes nothing";
}

// A paste is cut to the room that its place leaves, never inside a character, and is one step
// to undo.
TEST(TextField, APasteIntoSeveralLinesKeepsToTheLength) {
    test::TestWindow w;
    auto* field = new TextField({.maxLines = 3, .maxLength = 6});
    w.show(boxed(column({field})));
    const struct {
        const char* what;
        QString text;
        TextField::Selection selection;
        QString pasted;
        QString result;
    } cases[] = {
        {"at the end", u"abc"_s, {3, 3}, u"defghij"_s, u"abcdef"_s},
        {"over a selection", u"abc"_s, {1, 2}, u"WXYZ!"_s, u"aWXYZc"_s},
        {"before a pair of surrogates", u"abcd"_s, {4, 4}, u"e\U0001F600f"_s, u"abcde"_s},
        {"into a full field", u"abcdef"_s, {2, 2}, u"x"_s, u"abcdef"_s},
    };
    for (const auto& [what, text, selection, pasted, result] : cases) {
        field->setText(text);
        field->textEdit()->setFocus();
        field->setSelection(selection);
        QGuiApplication::clipboard()->setText(pasted);
        w.press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), result) << what;
        EXPECT_TRUE(field->text().isValidUtf16()) << what;
        w.press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field->text(), text) << what;
    }
}

/// Where the lines of `edit` that its viewport shows begin and end, in the viewport's pixels.
QList<std::pair<double, double>> shownLines(const QTextEdit& edit) {
    QList<std::pair<double, double>> shown;
    const double scrolled = edit.verticalScrollBar()->value();
    const double bottom = edit.viewport()->height();
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int index = 0; index < layout->lineCount(); ++index) {
            const QRectF line = layout->lineAt(index).rect().translated(layout->position());
            const double top = line.top() - scrolled;
            if (top + line.height() > 0 && top < bottom) {
                shown.append({top, top + line.height()});
            }
        }
    }
    return shown;
}

// A long code pasted into a field of three lines scrolls to its end, and shows three whole lines
// there, and as the caret climbs back: not a pixel of the lines beside them shows.
TEST(TextField, ALongPasteShowsWholeLines) {
    test::TestWindow w;
    auto* field = new TextField({.hint = u"code"_s, .maxLines = 3, .clearable = true});
    auto* page = boxed(column({field}));
    page->setFixedWidth(360);
    w.show(page);
    field->textEdit()->setFocus();
    QGuiApplication::clipboard()->setText(QString(700, u'W'));
    w.press(Qt::Key_V, Qt::ControlModifier);
    const QTextEdit& edit = *field->textEdit();
    const int height = edit.viewport()->height();
    for (const int climbs : {0, 1, 4}) {
        for (int step = 0; step < climbs; ++step) {
            w.press(Qt::Key_Up);
        }
        w.settle();
        ASSERT_GT(edit.verticalScrollBar()->value(), 0) << "the code is longer than the field";
        int whole = 0;
        for (const auto& [top, bottom] : shownLines(edit)) {
            const bool isWhole = top >= 0 && bottom <= height;
            whole += isWhole ? 1 : 0;
            EXPECT_TRUE(isWhole) << climbs << ": a line shows from " << top << " to " << bottom
                                 << " of " << height;
        }
        EXPECT_EQ(whole, 3) << climbs;
    }
}

TEST(TextField, AnEmptyFieldOfSeveralLinesShowsItsWholeHint) {
    test::TestWindow w;
    const QString longHint = u"The specific community — for example, young adults who prefer to "
                             u"listen, in the market towns along the river"_s;
    auto* shortHint = new TextField({.hint = u"Who?"_s, .maxLines = 3});
    auto* wrapped = new TextField({.hint = longHint, .maxLines = 3});
    auto* page = boxed(column({shortHint, wrapped}));
    page->setFixedWidth(320);
    w.show(page);
    const int oneLine = shortHint->height();
    EXPECT_GT(wrapped->height(), oneLine);
    w.fill(*wrapped, u"Elders"_s);
    EXPECT_EQ(wrapped->height(), oneLine) << "typed text sets the height again";
}

TEST(TextField, ALongLabelRestsSmallerToFitButNeverBelowItsRaisedSize) {
    const QString english = u"Name of the community that listens"_s;
    const QString arabic = u"\u0627\u0633\u0645 \u0627\u0644\u062C\u0645\u0627\u0639\u0629 "
                           u"\u0627\u0644\u062A\u064A \u062A\u0633\u062A\u0645\u0639"_s;
    const auto widthAt = [](const QString& label, double size) {
        return textWidth(label, type::bodyLarge.sized(size));
    };
    const struct {
        QString label;
        int room;
        double size;
    } cases[] = {
        {english, widthAt(english, 16) + 40, 16}, {english, widthAt(english, 16), 16},
        {english, widthAt(english, 14), 14},      {arabic, widthAt(arabic, 13), 13},
        {english, 40, type::bodySmall.size},      {arabic, 0, type::bodySmall.size},
    };
    for (const auto& [label, room, size] : cases) {
        EXPECT_EQ(restingLabelSize(label, room), size) << label.toStdString() << " in " << room;
    }
}

TEST(TextField, StartsAtTheRightOfAMirroredWindowHoweverItGotThere) {
    for (const int lines : {1, 3}) {
        for (const bool mirroredFirst : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << lines << " lines, mirrored first: " << mirroredFirst);
            test::TestWindow w;
            if (mirroredFirst) {
                w.localization.setLanguage(u"ar"_s);
            }
            Sheet& sheet = w.ui().sheets.open();
            auto* field =
                sheet.add<TextField>({.hint = u"hint"_s, .maxLines = lines, .autofocus = true});
            w.localization.setLanguage(u"ar"_s);
            w.settle();
            QWidget* editor = QApplication::focusWidget();
            ASSERT_TRUE(editor && field->isAncestorOf(editor));
            const auto caretX = [editor] {
                return editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            };
            EXPECT_GT(caretX(), editor->width() / 2) << "empty, beside the hint";
            w.type(u"abc"_s);
            EXPECT_GT(caretX(), editor->width() / 2) << "after Latin text";
        }
    }
}

TEST(OrvelSelectableRegion, ShowsItsWholeTextThroughChangesOfTextWidthAndDirection) {
    test::TestWindow w;
    auto* region = new OrvelSelectableRegion;
    QWidget& host = w.show(boxed(column({.align = Align::Start}, {region})));
    test::expectShownWholeThroughChanges(
        w, host, *region,
        {.setText = [region](const QString& text) { region->setText(text); },
         .setDirection = [region](Qt::LayoutDirection way) { region->setTextDirection(way); }});
}

TEST(OrvelSelectableRegion, CapsACopyWithoutSplittingACharacter) {
    test::TestWindow w;
    auto& region = w.show(
        new OrvelSelectableRegion({.text = u"x"_s + u"😀"_s.repeated(200), .capsCopies = true}));
    region.selectAll();
    region.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"x"_s + u"😀"_s.repeated(119));
}

TEST(OrvelSelectableRegion, AReaderReadsItByWordAndLaidOutLineAndSelectsButCannotType) {
    const QString text = u"Repent and believe the good news of the kingdom.\nThe time has come."_s;
    auto* region = new OrvelSelectableRegion({.text = text});
    region->setFixedWidth(120);
    test::TestWindow w;
    w.show(boxed(column({.align = Align::Start}, {region})));
    QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(region);
    QAccessibleTextInterface* reading = node.textInterface();
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(node.editableTextInterface(), nullptr);
    EXPECT_EQ(reading->characterCount(), text.size());

    int start = 0;
    int end = 0;
    EXPECT_EQ(reading->textAtOffset(8, QAccessible::WordBoundary, &start, &end).trimmed(),
              u"and"_s);
    EXPECT_EQ(reading->textAtOffset(13, QAccessible::WordBoundary, &start, &end), u"believe"_s);
    EXPECT_EQ(std::pair(start, end), std::pair(11, 18));

    // Line by line, as the narrow region broke the text, and each line on a line of its own.
    const auto [lines, tops] = test::readByLine(*reading);
    EXPECT_EQ(lines.join(QString()), text);
    EXPECT_GT(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_TRUE(std::ranges::is_sorted(tops) && std::ranges::adjacent_find(tops) == tops.end());
    EXPECT_TRUE(std::ranges::any_of(lines, [](const QString& line) {
        return line.startsWith(u"The time"_s);
    })) << "a paragraph begins a line";
    const QString second = reading->textAfterOffset(0, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(second, lines.value(1));
    EXPECT_EQ(reading->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end),
              lines.value(0));

    const int believe = static_cast<int>(text.indexOf(u"believe"_s));
    EXPECT_EQ(reading->offsetAtPoint(reading->characterRect(believe + 2).center()), believe + 2);
    reading->setSelection(0, believe, believe + 7);
    EXPECT_EQ(region->textCursor().selectedText(), u"believe"_s);
    EXPECT_EQ(reading->selectionCount(), 1);
    reading->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(believe, believe + 7));
    reading->removeSelection(0);
    EXPECT_EQ(reading->selectionCount(), 0);
    EXPECT_EQ(region->toPlainText(), text);
}

TEST(KitText, ItsOwnMenuIsNamedAsAReaderCallsTheTextOrFieldItWasOpenedOn) {
    test::TestWindow w;
    auto* region = new OrvelSelectableRegion({.text = u"River"_s});
    auto* field = new TextField({.label = u"Your name"_s});
    auto* secret = new TextField({.label = u"Passphrase"_s, .obscured = true});
    w.show(boxed(column({region, field, secret})));
    field->setText(u"Bola"_s);
    secret->setText(u"hunter2"_s);
    const std::pair<QWidget*, QString> cases[] = {
        {region, u"River"_s}, {field, u"Your name"_s}, {secret, u"Passphrase"_s}};
    for (const auto& [text, name] : cases) {
        w.rightClick(*text);
        ASSERT_TRUE(w.waitFor(w.l10n().selectAll())) << name.toStdString();
        QAccessibleInterface& menu =
            *QAccessible::queryAccessibleInterface(w.window.layers().top());
        EXPECT_EQ(menu.role(), QAccessible::PopupMenu);
        EXPECT_EQ(menu.text(QAccessible::Name), name);
        w.goBack();
        ASSERT_TRUE(w.waitForGone(w.l10n().selectAll()));
    }
}

TEST(AutoScrollGate, WaitsForTheUserAndFollowsEachItemOnce) {
    test::ManualClock clock;
    AutoScrollGate gate(clock);
    gate.onUserScrollEnd();
    EXPECT_FALSE(gate.shouldAutoScrollTo(-1));
    EXPECT_TRUE(gate.shouldAutoScrollTo(0));
    EXPECT_FALSE(gate.shouldAutoScrollTo(0));

    gate.onUserScrollStart();
    clock.advance(1min);
    EXPECT_FALSE(gate.shouldAutoScrollTo(1));
    gate.onUserScrollEnd();
    clock.advance(4999ms);
    EXPECT_FALSE(gate.shouldAutoScrollTo(1));
    clock.advance(1ms);
    EXPECT_TRUE(gate.shouldAutoScrollTo(1));
}

TEST(AppBar, ClosesUpItsActionsOnlyWhereThatShowsTheWholeTitle) {
    constexpr int actions = 5;
    // The window's width beside the title's, per action: room for the title only once the gaps
    // close up to 44, and too little even at the least width of 40.
    const struct {
        int roomPerAction;
        bool titleWhole;
        int actionWidth;
    } cases[] = {{44, true, 44}, {38, false, 48}};
    for (const auto& [roomPerAction, titleWhole, actionWidth] : cases) {
        test::TestWindow w;
        auto* bar = new AppBar;
        bar->title().hide();
        Label* name = label(u"The Gospel of Luke in Hausa"_s, type::titleSmall, 1);
        bar->addToTitle(name);
        QList<IconButton*> buttons;
        for (int i = 0; i < actions; ++i) {
            buttons.append(bar->addAction({.icon = Icon::InfoOutlined, .tooltip = u"Info"_s}));
        }
        w.show(boxed(column({bar, spacer()})));
        // Both paddings of the bar and those of its title.
        w.resize(name->sizeHint().width() + 8 + 16 + actions * roomPerAction, 400);
        w.settle();

        EXPECT_EQ(name->width() >= name->sizeHint().width(), titleWhole) << roomPerAction;
        for (const IconButton* button : buttons) {
            EXPECT_EQ(button->width(), actionWidth) << roomPerAction;
        }
        // A shorter title, as in another language, gives the actions their gaps back.
        name->setText(u"Luke"_s);
        w.settle();
        for (const IconButton* button : buttons) {
            EXPECT_EQ(button->width(), 48) << roomPerAction;
        }
    }
}

TEST(EmptyState, KeepsItsTextsAboveTheRoomOfAFloatingButtonAndScrollsThemClearOfIt) {
    constexpr int room = 96;
    test::TestWindow w;
    auto& empty = w.show(new EmptyState({.icon = Icon::BookmarkAddOutlined,
                                         .title = u"No custom passages yet"_s,
                                         .message = u"Create your own passage selections"_s}));
    empty.setBottomRoom(room);
    auto& scroller = *empty.findChild<ScrollColumn*>();
    const auto& message = w.find(u"Create your own passage selections"_s);
    const auto messageBottom = [&] {
        return message.mapTo(scroller.viewport(), QPoint(0, message.height())).y();
    };

    w.resize(360, 760);
    w.settle();
    const int title = w.find(u"No custom passages yet"_s).mapTo(&empty, QPoint()).y();
    EXPECT_NEAR(title + (messageBottom() - title) / 2, (empty.height() - room) / 2, 60);

    // Lower than the texts and the room: they scroll, and none is cut at the edge of the view.
    w.resize(360, 200);
    w.settle();
    EXPECT_EQ(scroller.height(), empty.height());
    scroller.scrollToEnd();
    w.settle();
    EXPECT_LE(messageBottom(), scroller.viewport()->height() - room);
}

} // namespace

} // namespace orvel
