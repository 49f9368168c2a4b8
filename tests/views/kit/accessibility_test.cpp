// What a screen reader hears of the kit's pieces: their roles, names, states and descriptions.

#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/lists/list_accessibility.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/sheet.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <span>

namespace orvel {

namespace {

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

// A reference in Arabic is set apart on screen by marks that only steer its layout; a reader is
// given the reference itself, however a piece comes by its name.
TEST(Accessibility, NamesAPieceWithoutTheMarksThatSetItsTextApartOnScreen) {
    const QString shown = u"\u0645\u0631\u0642\u0633 \u20681:1\u20138\u2069"_s;
    const QString heard = u"\u0645\u0631\u0642\u0633 1:1\u20138"_s;
    auto* named = new Tappable({}, row({label(u"Mark"_s)}));
    named->setAccessibleName(shown);
    Label* text = label(shown);
    QWidget* const widgets[] = {text,
                                new Tappable({}, row({label(shown)})),
                                named,
                                new Button({.text = shown}),
                                new ListRow({.title = shown}),
                                new IconButton({.icon = Icon::PlayArrow, .tooltip = shown})};
    QWidget owner;
    for (QWidget* widget : widgets) {
        widget->setParent(&owner);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name), heard)
            << widget->metaObject()->className();
    }
    EXPECT_EQ(text->text(), shown);
    QStandardItemModel rows;
    rows.appendRow(new QStandardItem(shown));
    EXPECT_EQ(accessibleRowName(rows.index(0, 0)), heard);
}

/// Gives each widget to `owner`, and expects a reader to hear it described as its case says.
void expectDescriptions(QWidget& owner, std::span<const std::pair<QWidget*, QString>> cases) {
    for (const auto& [widget, description] : cases) {
        widget->setParent(&owner);
        const QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(widget);
        EXPECT_EQ(node.text(QAccessible::Description), description)
            << node.text(QAccessible::Name).toStdString();
    }
}

TEST(Accessibility, DescribesByTheTooltipOnlyWhatItsNameDoesNotAlreadySay) {
    auto* verified = new IconView({.icon = Icon::Check});
    verified->setToolTip(u"Verified identity"_s);
    auto* speed = new Chip({.text = u"1x"_s});
    speed->setToolTip(u"Speech speed"_s);
    auto* namedSpeed = new Chip({.text = u"1x"_s});
    namedSpeed->setToolTip(u"Speech speed"_s);
    namedSpeed->setAccessibleName(u"Speech speed 1x"_s);
    // Which of the circles a "Delete" button removes, though the circle's name is in the word.
    auto* deleteCircle = new IconButton({.icon = Icon::Delete, .tooltip = u"Delete"_s});
    deleteCircle->setAccessibleDescription(u"Dele"_s);
    auto* deleteNamed = new IconButton({.icon = Icon::Delete, .tooltip = u"Delete"_s});
    deleteNamed->setAccessibleDescription(u"Delete"_s);
    const std::pair<QWidget*, QString> cases[] = {
        {new IconButton({.icon = Icon::Stop, .tooltip = u"Voice typing"_s}), QString()},
        {new Button({.text = u"Save"_s, .tooltip = u"Save"_s}), QString()},
        {verified, QString()},
        {speed, u"Speech speed"_s},
        {namedSpeed, QString()},
        {deleteCircle, u"Dele"_s},
        {deleteNamed, QString()},
    };
    QWidget owner;
    expectDescriptions(owner, cases);
}

// A reader on a row hears its subtitle after its title, unless the screen said it another way.
TEST(Accessibility, DescribesARowByTheSubtitleItShows) {
    auto* namedWhole = new ListRow({.title = u"English"_s, .subtitle = u"12 resources"_s});
    namedWhole->setAccessibleName(u"English, 12 resources for Mark"_s);
    auto* describedOwn = new ListRow({.title = u"Internal"_s, .subtitle = u"4 GB free"_s});
    describedOwn->setAccessibleDescription(u"4 GB free, 1 GB used"_s);
    const std::pair<QWidget*, QString> cases[] = {
        {new ListRow({.title = u"Backup"_s, .subtitle = u"Last backup: today"_s, .onTap = [] {}}),
         u"Last backup: today"_s},
        {new ListRow({.title = u"Backup"_s}), QString()},
        {new SwitchRow({.title = u"Sound"_s, .subtitle = u"Plays a tone as recording starts"_s}),
         u"Plays a tone as recording starts"_s},
        {namedWhole, QString()},
        {describedOwn, u"4 GB free, 1 GB used"_s},
    };
    QWidget owner;
    expectDescriptions(owner, cases);
    // A subtitle that changes or goes changes what is heard with it.
    auto* changing = new ListRow({.title = u"Backup"_s, .subtitle = u"Never"_s});
    changing->setParent(&owner);
    changing->setSubtitle(u"Today"_s);
    QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(changing);
    EXPECT_EQ(node.text(QAccessible::Description), u"Today"_s);
    changing->setSubtitle({});
    EXPECT_EQ(node.text(QAccessible::Description), QString());
}

/// The names of the children that a reader finds inside `widget`.
QStringList itemsInside(QWidget* widget) {
    QStringList names;
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    for (int index = 0; index < node->childCount(); ++index) {
        names.append(node->child(index)->text(QAccessible::Name));
    }
    return names;
}

/// The texts of `kinds` that a reader meets going down through `top`, from `top` itself, in order.
QStringList heardFrom(QWidget* top, std::initializer_list<QAccessible::Text> kinds) {
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(top);
    if (!root || root->state().invisible) {
        return {};
    }
    QList<QAccessibleInterface*> nodes{root};
    for (const test::ShownNode& shown : test::shownNodesBelow(*root)) {
        nodes.append(shown.node);
    }
    QStringList heard;
    for (QAccessibleInterface* node : nodes) {
        for (const QAccessible::Text kind : kinds) {
            if (const QString text = node->text(kind); !text.isEmpty()) {
                heard.append(text);
            }
        }
    }
    return heard;
}

/// The names and descriptions that a reader meets going down through `top`, in order.
QStringList heardIn(QWidget* top) {
    return heardFrom(top, {QAccessible::Name, QAccessible::Description});
}

// The texts a control shows are its name and description: a reader does not meet them again as
// texts of their own. A card that holds controls keeps its texts, and so does a control for the
// texts that it does not speak.
TEST(Accessibility, HearsTheTextsOfAControlOnlyAsItsNameAndDescription) {
    QWidget owner;
    auto* sound =
        new SwitchRow({.title = u"Sound"_s, .subtitle = u"Plays a tone as recording starts"_s});
    auto* download =
        new ListRow({.title = u"Mark"_s,
                     .icon = Icon::Download,
                     .trailing = new IconButton({.icon = Icon::Delete, .tooltip = u"Remove"_s}),
                     .onTap = [] {}});
    auto* named = new Tappable({.onTap = [] {}}, row({label(u"3 takes"_s)}));
    named->setAccessibleName(u"Open the passage"_s);
    // Only what the name says as whole words goes unheard: a count "5" is no part of "15".
    auto* counted = new Tappable({.onTap = [] {}}, row({label(u"Comments"_s), label(u"5"_s)}));
    counted->setAccessibleName(u"Comments, 15"_s);
    auto* card = new Tappable({}, row({label(u"Genesis 1"_s), new Button({.text = u"Play"_s})}));
    card->setInteractive(false);
    const std::pair<QWidget*, QStringList> cases[] = {
        {sound, {}},         {download, {u"Remove"_s}},           {named, {u"3 takes"_s}},
        {counted, {u"5"_s}}, {card, {u"Genesis 1"_s, u"Play"_s}},
    };
    for (const auto& [widget, items] : cases) {
        widget->setParent(&owner);
        EXPECT_EQ(itemsInside(widget), items) << test::accessibleNameOf(widget).toStdString();
    }

    // Beside a control's own buttons, what its name says is still not heard again, and here too
    // only as whole words.
    struct Deep {
        QString name;
        QStringList texts;
        QStringList heard;
    };
    const Deep deep[] = {
        {u"Recording 1"_s, {u"Recording 1"_s}, {u"Recording 1"_s, u"Play"_s}},
        {u"Recording 10"_s, {u"Recording 1"_s}, {u"Recording 10"_s, u"Recording 1"_s, u"Play"_s}},
        {u"Comments, 15"_s,
         {u"Comments"_s, u"5"_s, u"15"_s},
         {u"Comments, 15"_s, u"5"_s, u"Play"_s}},
        {u"تسجيل ١"_s, {u"تسجيل"_s, u"تسجي"_s}, {u"تسجيل ١"_s, u"تسجي"_s, u"Play"_s}},
        {u"录音1"_s, {u"录音"_s}, {u"录音1"_s, u"Play"_s}},
        {u"ບັນທຶກສຽງ 1"_s, {u"ບັນທຶກ"_s, u"ບັນທຶກສຽງ"_s}, {u"ບັນທຶກສຽງ 1"_s, u"Play"_s}},
    };
    test::TestWindow w;
    for (const auto& [name, texts, heard] : deep) {
        FlexLayout* parts = row();
        for (const QString& text : texts) {
            parts->add(label(text));
        }
        parts->add(new IconButton({.icon = Icon::PlayArrow, .tooltip = u"Play"_s}));
        auto* take = new Tappable({.onTap = [] {}}, row({boxed(parts)}));
        take->setAccessibleName(name);
        w.show(take);
        EXPECT_EQ(heardIn(take), heard) << name.toStdString();
    }
}

// A title that names the field below it is heard once, as the field's name, while the field
// shows; without the field it heads what shows in its place.
TEST(Accessibility, HearsATitleThatNamesAFieldOnlyAsTheFieldsName) {
    test::TestWindow w;
    auto* title = label(u"Source word"_s);
    auto* field = new TextField({.hint = u"Type a word"_s, .name = u"Source word"_s});
    makeBuddy(*title, *field);
    w.show(boxed(column({title, field})));
    const auto heard = [title] { return heardFrom(title->parentWidget(), {QAccessible::Name}); };
    EXPECT_EQ(heard(), QStringList{u"Source word"_s});
    field->hide();
    EXPECT_EQ(heard(), QStringList{u"Source word"_s}) << "the title alone";
}

// A reader hears the title of a sheet, a dialog or a page once, as the name of what it comes into,
// and a text whose tooltip says what it shows once: a text elsewhere that says the same is still
// heard, and so is a title that the layer is not named by.
TEST(Accessibility, HearsATitleOfASheetDialogOrPageOnlyAsItsName) {
    test::TestWindow w;
    w.show(boxed(column({label(u"Projects"_s)})));

    Sheet& dialog = w.ui().sheets.openDialog(
        {.title = u"Delete?"_s, .message = u"Its recordings go for good."_s});
    w.settle();
    EXPECT_EQ(heardIn(&dialog), QStringList({u"Delete?"_s, u"Its recordings go for good."_s}));
    dialog.dismiss();
    w.settle();

    Sheet& sheet = w.ui().sheets.open({.title = u"Rename"_s});
    auto* stage = sheet.add<Label>({.text = u"Team"_s});
    stage->setToolTip(u"Team"_s);
    sheet.add<Label>({.text = u"Rename"_s});
    w.settle();
    EXPECT_EQ(heardIn(&sheet), QStringList({u"Rename"_s, u"Team"_s, u"Rename"_s}))
        << "a text below the title that says the same is heard";
    sheet.setAccessibleName(u"Rename the project"_s);
    EXPECT_EQ(heardIn(&sheet),
              QStringList({u"Rename the project"_s, u"Rename"_s, u"Team"_s, u"Rename"_s}));
    sheet.dismiss();
    w.settle();

    auto* page = new Page(w.ui());
    page->appBar().setTitle(u"Projects"_s);
    w.ui().pages.push(page);
    w.settle();
    const QStringList onPage = heardIn(page);
    EXPECT_EQ(onPage.count(u"Projects"_s), 1) << onPage.join(u" | "_s).toStdString();
}

TEST(Accessibility, TheApplicationsWindowIsAWindowToAReader) {
    test::TestWindow w;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&w.window)->role(), QAccessible::Window);
    QWidget& shown = w.show(new QWidget);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&shown)->role(), QAccessible::Client);
}

// A text that keeps its line while it is empty, as a hint that comes and goes, is no item to meet.
TEST(Accessibility, PassesOverATextWhileItSaysNothing) {
    test::TestWindow w;
    auto* hint = new Label({});
    w.show(boxed(column({hint})));
    ASSERT_TRUE(hint->isVisible());
    const QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(hint);
    EXPECT_TRUE(node.state().invisible);
    hint->setText(u"Choose a type"_s);
    EXPECT_FALSE(node.state().invisible);
}

// The dots that join the parts of a shown text are a pause to a reader, in the pause of the
// interface's language, wherever the kit gives the text.
TEST(Accessibility, HearsTheDotsThatJoinAShownTextAsAPause) {
    test::TestWindow w;
    auto* text = label(u"Grace \u00B7 2 passages"_s);
    auto* row =
        new ListRow({.title = u"Neema \u00B7 Grace"_s, .subtitle = u"John 3:16 \u00B7 1:15"_s});
    auto* button = new Button({.text = u"3 \u00B7 Refined"_s});
    w.show(boxed(column({text, row, button})));
    const auto heard = [](QWidget* widget, QAccessible::Text kind) {
        return QAccessible::queryAccessibleInterface(widget)->text(kind);
    };
    EXPECT_EQ(heard(text, QAccessible::Name), u"Grace, 2 passages"_s);
    EXPECT_EQ(heard(row, QAccessible::Name), u"Neema, Grace"_s);
    EXPECT_EQ(heard(row, QAccessible::Description), u"John 3:16, 1:15"_s);
    EXPECT_EQ(heard(button, QAccessible::Name), u"3, Refined"_s);
    EXPECT_EQ(text->text(), u"Grace \u00B7 2 passages"_s);
}

// A field is heard by its label, or by its hint when it has none, and each text only once.
TEST(Accessibility, HearsAFieldsLabelHintAndErrorOnceEach) {
    const struct {
        TextFieldOptions options;
        QString error;
        QString name;
        QString description;
    } cases[] = {
        {{.hint = u"Search by title..."_s}, {}, u"Search by title..."_s, QString()},
        {{.hint = u"Who listens?"_s, .maxLines = 3}, {}, u"Who listens?"_s, QString()},
        {{.label = u"Title"_s, .hint = u"Mark 1:1"_s}, {}, u"Title"_s, u"Mark 1:1"_s},
        {{.hint = u"Search"_s, .name = u"Search languages"_s},
         {},
         u"Search languages"_s,
         u"Search"_s},
        {{.hint = u"Name"_s}, u"Too long"_s, u"Name"_s, u"Too long"_s},
    };
    QWidget owner;
    for (const auto& [options, error, name, description] : cases) {
        auto* field = new TextField(options);
        field->setParent(&owner);
        field->setError(error);
        QWidget* editor = field->findChild<QLineEdit*>();
        if (!editor) {
            editor = field->findChild<QTextEdit*>();
        }
        ASSERT_NE(editor, nullptr);
        const QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(editor);
        EXPECT_EQ(node.text(QAccessible::Name), name);
        EXPECT_EQ(node.text(QAccessible::Description), description) << name.toStdString();
    }
}

// A reader on the button that checked a field hears the error that the press brought once; one on
// the field meets it in the field's description as it types, and is not interrupted by it.
TEST(Accessibility, SpeaksAFieldsErrorThatAPressElsewhereBringsOnce) {
    test::TestWindow window;
    auto* field = new TextField({.hint = u"orvel-recovery..."_s, .maxLines = 3});
    field->setHelper(u"Paste the code you were given"_s);
    auto* recover = new Button(
        {.text = u"Recover selected"_s, .onTap = [field] { field->setError(u"Invalid code"_s); }});
    QObject::connect(field, &TextField::edited, field, [field](const QString& text) {
        field->setError(text.size() > 3 ? u"Too long"_s : QString());
    });
    QWidget& top = window.show(boxed(column({field, recover})));
    const test::HeardAlerts spoken;

    focusStop(*recover, Qt::TabFocusReason);
    window.press(Qt::Key_Space);
    window.press(Qt::Key_Space);
    window.settle();
    EXPECT_EQ(spoken.names(), QStringList{u"Invalid code"_s});
    EXPECT_EQ(test::alertsShown(top), QStringList{u"Invalid code"_s});

    field->setError({});
    EXPECT_TRUE(test::alertsShown(top).isEmpty()) << "the helper is no alert";
    focusStop(*field, Qt::TabFocusReason);
    window.type(u"abcde"_s);
    window.settle();
    EXPECT_EQ(spoken.names(), QStringList{u"Invalid code"_s});
    EXPECT_TRUE(test::alertsShown(top).isEmpty());
    EXPECT_TRUE(window.shows(u"Too long"_s));
    const QAccessibleInterface& editor = *QAccessible::queryAccessibleInterface(field->textEdit());
    EXPECT_TRUE(editor.text(QAccessible::Description).startsWith(u"Too long"_s));
}

// Enter asks the sheet or the field to act, as a press elsewhere does: what it finds wrong is
// spoken as an alert, and typing again never is. The same error told in another language, once the
// language changes, is no new alert.
TEST(Accessibility, SpeaksAFieldsErrorThatEnterBringsOnceAndNotAgainInAnotherLanguage) {
    test::TestWindow window;
    bool invalid = false;
    TextField* field = nullptr;
    const auto showError = [&field, &invalid](const AppLocalizations& l10n) {
        field->setError(invalid ? l10n.invalidCode() : QString());
    };
    field = new TextField({.hint = u"orvel-recovery..."_s, .onSubmit = [&] {
                               invalid = true;
                               showError(window.l10n());
                           }});
    QObject::connect(field, &TextField::edited, field, [&](const QString&) {
        invalid = false;
        showError(window.l10n());
    });
    auto* elsewhere = new Button({.text = u"Done"_s});
    QWidget& top = window.show(boxed(column({field, elsewhere})));
    window.ui().onLanguage(field, showError);
    const test::HeardAlerts spoken;

    focusStop(*field, Qt::TabFocusReason);
    window.type(u"abc"_s);
    window.press(Qt::Key_Return);
    window.settle();
    EXPECT_EQ(spoken.names(), QStringList{u"Invalid code"_s});
    EXPECT_EQ(test::alertsShown(top), QStringList{u"Invalid code"_s});

    focusStop(*elsewhere, Qt::TabFocusReason);
    window.localization.setLanguage(u"fr"_s);
    window.settle();
    const QString french = window.l10n().invalidCode();
    ASSERT_NE(french, u"Invalid code"_s);
    EXPECT_EQ(spoken.names(), QStringList{u"Invalid code"_s});
    EXPECT_EQ(test::alertsShown(top), QStringList{french});

    focusStop(*field, Qt::TabFocusReason);
    window.type(u"d"_s);
    window.press(Qt::Key_Return);
    window.type(u"e"_s);
    window.settle();
    EXPECT_EQ(spoken.names(), (QStringList{u"Invalid code"_s, french}));
    EXPECT_TRUE(test::alertsShown(top).isEmpty());
}

// A reader finds nothing of a layer that another covers: an alert that shows there is plain text
// to it, as the same failure shown in the layer above is the one it hears.
TEST(Accessibility, SpeaksNoAlertThatShowsBeneathAnotherLayer) {
    test::TestWindow window;
    auto* beneath = new QWidget;
    QWidget& top = window.show(boxed(column({beneath})));
    window.ui().sheets.open({.title = u"Explanation"_s}).add(new Button({.text = u"Close"_s}));
    window.settle();
    const test::HeardAlerts spoken;

    auto* hidden = label(u"Could not reach the assistant"_s);
    makeArrivalAlert(*hidden, hidden->text());
    beneath->setLayout(column({hidden}));
    window.settle();
    ASSERT_TRUE(hidden->isVisible());
    EXPECT_TRUE(spoken.names().isEmpty());
    EXPECT_TRUE(test::alertsShown(top).isEmpty());

    window.goBack();
    ASSERT_TRUE(test::waitUntil([&] { return !window.shows(u"Close"_s); }));
    EXPECT_EQ(test::alertsShown(top), QStringList{u"Could not reach the assistant"_s});
    EXPECT_TRUE(spoken.names().isEmpty()) << "what the reader heard above is not said again";
}

/// What says it holds the keyboard below `node`.
QStringList focusedBelow(QAccessibleInterface& node) {
    QStringList focused;
    if (node.state().focused) {
        focused.append(test::describe(node));
    }
    for (int index = 0; index < node.childCount(); ++index) {
        if (QAccessibleInterface* child = node.child(index)) {
            focused.append(focusedBelow(*child));
        }
    }
    return focused;
}

// A control is one thing to a reader: only what holds the keyboard says it is focused, and what
// hands the focus on to it, as a field's frame to its editor or a step to its first button, takes
// no focus of its own.
TEST(Accessibility, TellsOfTheFocusOnlyThroughWhatHoldsIt) {
    test::TestWindow window;
    auto* line = new TextField({.hint = u"Name"_s});
    auto* area = new TextField({.hint = u"Notes"_s, .maxLines = 3});
    auto* next = new Button({.text = u"Continue"_s});
    QWidget* step = boxed(column({next}));
    step->setFocusProxy(next);
    QWidget& top = window.show(boxed(column({line, area, step})));
    const std::pair<QWidget*, QWidget*> cases[] = {
        {line, line->lineEdit()}, {area, area->textEdit()}, {step, next}};
    for (const auto& [proxied, holder] : cases) {
        proxied->setFocus(Qt::TabFocusReason);
        window.settle();
        ASSERT_TRUE(holder->hasFocus());
        EXPECT_EQ(focusedBelow(*QAccessible::queryAccessibleInterface(&top)),
                  QStringList{test::describe(*QAccessible::queryAccessibleInterface(holder))});
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(proxied)->state().focusable);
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

// A group walked by the arrows is reached through its one stop for Tab: without one, nothing in it
// can be reached.
TEST(Accessibility, CountsAControlOfAnArrowGroupReachedOnlyWhileTheGroupHasATabStop) {
    test::TestWindow window;
    auto* group = new QWidget;
    auto* first = new Button({.text = u"First"_s});
    auto* second = new Button({.text = u"Second"_s});
    group->setLayout(row({}, {first, second}));
    markArrowGroup(*group);
    QWidget& top = window.show(boxed(column({group})));
    const struct {
        const char* name;
        Qt::FocusPolicy first;
        bool enabled;
        qsizetype faults;
    } cases[] = {
        {"one stop", Qt::TabFocus, true, 0},
        {"no stop", Qt::NoFocus, true, 2},
        {"its stop taken away", Qt::TabFocus, false, 1},
    };
    for (const auto& [name, policy, enabled, faults] : cases) {
        first->setFocusPolicy(policy);
        first->setEnabled(enabled);
        second->setFocusPolicy(Qt::NoFocus);
        EXPECT_EQ(test::readAccessibly(top).faults.size(), faults) << name;
    }
}

} // namespace

} // namespace orvel
