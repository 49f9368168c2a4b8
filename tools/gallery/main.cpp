// Shows every piece of the interface kit in every state, or saves pictures of them.

#include "exhibits.h"

#include "l10n/display_text.h"
#include "l10n/ui_locale.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/kit_window.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/snack_bar.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

namespace orvel {
namespace {

struct Exhibit {
    QString name;
    Icon icon;
    // A function and not a widget, so a page is built only when it is opened.
    QWidget* (*build)(const Ui&);
};

// The position here is also the index in the navigation bar and for `open`. The overlays must stay
// last, because the constructor puts their count on the last destination.
const Exhibit exhibits[] = {{u"Buttons"_s, Icon::TouchApp, buttonExhibits},
                            {u"Inputs"_s, Icon::Keyboard, inputExhibits},
                            {u"Content"_s, Icon::Article, contentExhibits},
                            {u"Lists"_s, Icon::ViewList, listExhibits},
                            {u"Overlays"_s, Icon::Layers, overlayExhibits}};

class Gallery : public QWidget {
public:
    explicit Gallery(const Ui& ui) : _ui(ui) {
        auto* appBar = new AppBar;
        appBar->setTitle(u"Interface kit"_s, Icon::Palette);
        appBar->addAction({.icon = Icon::Language, .tooltip = u"Language"_s, .onTap = [this] {
                               chooseLanguage();
                           }});
        QList<Choice> destinations;
        for (const auto& exhibit : exhibits) {
            destinations.append({.text = exhibit.name, .icon = exhibit.icon});
        }
        // The list is made here only to be counted; none of its overlays is opened.
        destinations.back().badge = QString::number(overlays(ui, this).size());
        _navigation = new NavigationBar(destinations);
        setLayout(column({appBar, expanded(_stage), _navigation}));
        ui.snackBars.keepAbove(_navigation);
        connect(_navigation, &NavigationBar::changed, this, &Gallery::open);
        // Opening the selected page again rebuilds it with the texts of the new language.
        ui.onLanguage(this, [this](const AppLocalizations&) { open(_navigation->selected()); });
    }

    // The index must be one of `exhibits`. The old page is cleared first, so what was typed or
    // toggled on it is lost.
    void open(int index) {
        _navigation->setSelected(index);
        _stage->clear();
        _stage->add(expanded(exhibits[index].build(_ui)));
    }

private:
    void chooseLanguage() {
        QList<SheetAction> languages;
        for (const Locale& locale : supportedLocales()) {
            const QString tag = uiLanguageTagFor(locale);
            // The tag is captured by value, since the action runs after this loop has ended.
            languages.append({.label = contentLanguageEndonym(tag),
                              .action = [this, tag] { _ui.localization.setLanguage(tag); }});
        }
        showActionSheet(_ui, this, languages);
    }

    Ui _ui;
    FlexLayout* _stage = column();
    NavigationBar* _navigation = nullptr;
};

QCoro::Task<bool> savePicture(KitWindow* window, QString path) {
    // Waits three times the entrance duration, so that the picture isn't taken in the middle of a
    // transition.
    co_await delay(3 * motion::entrance);
    co_return window->grab().save(path);
}

/// The whole of a page that scrolls, so that what lies below the window can be judged too.
bool saveWholePage(const QWidget& stage, const QString& path) {
    const auto* page = stage.findChild<ScrollColumn*>();
    // A page that fits its window needs no second picture. That counts as success, and no file is
    // written.
    if (!page || page->widget()->height() <= page->viewport()->height()) {
        return true;
    }
    QWidget& content = *page->widget();
    // The pixmap is measured in device pixels: content of 600 by 1200 at a ratio of 2 needs 1200
    // by 2400.
    QPixmap picture(content.size() * content.devicePixelRatioF());
    picture.setDevicePixelRatio(content.devicePixelRatioF());
    // Only the children are drawn below, without the background of the content itself, so the
    // surface color must be filled in first.
    picture.fill(colors::surface);
    content.render(&picture, {}, {}, QWidget::DrawChildren);
    return picture.save(path);
}

QCoro::Task<> savePicturesAndQuit(KitWindow* window, Gallery* gallery, QDir folder) {
    // Creates the folder itself if it is missing.
    bool saved = folder.mkpath(u"."_s);
    for (int index = 0; index < std::ssize(exhibits); ++index) {
        gallery->open(index);
        const QString name = exhibits[index].name.toLower();
        // A failed save is remembered but doesn't stop the rest. This wait also comes before the
        // whole page is measured, so that the new page has had time for its layout.
        saved &= co_await savePicture(window, folder.filePath(name + u".png"_s));
        saved &= saveWholePage(*gallery, folder.filePath(name + u"-whole.png"_s));
    }
    for (const auto& overlay : overlays(window->ui(), gallery)) {
        overlay.open();
        saved &= co_await savePicture(window, folder.filePath(overlay.name + u".png"_s));
        // Closes what the overlay opened, or it would still be visible in the next picture.
        window->ui().pages.returnHome();
        window->ui().snackBars.clear();
    }
    // Ends the event loop in `main`, which returns this code.
    QApplication::exit(saved ? EXIT_SUCCESS : EXIT_FAILURE);
}

} // namespace
} // namespace orvel

int main(int argc, char** argv) {
    using namespace orvel;
    const QApplication application(argc, argv);
    const QCommandLineOption language(u"language"_s, u"The interface language."_s, u"tag"_s,
                                      u"en"_s);
    const QCommandLineOption narrow(u"narrow"_s, u"Open at the smallest size."_s);
    const QCommandLineOption pictures(u"pictures"_s, u"Save a picture of everything, and quit."_s,
                                      u"folder"_s);
    QCommandLineParser arguments;
    arguments.addHelpOption();
    arguments.addOptions({language, narrow, pictures});
    arguments.process(application);

    // Declared before the window, which uses it, and so destroyed after it.
    Localization localization;
    localization.setLanguage(arguments.value(language));
    KitWindow window(localization);
    auto* gallery = new Gallery(window.ui());
    window.ui().pages.setHome(gallery);
    if (arguments.isSet(narrow)) {
        window.resize(window.minimumSize());
    }
    window.show();
    if (arguments.isSet(pictures)) {
        // The pictures are taken while `exec` below runs the event loop, which the delays between
        // them need.
        launch(savePicturesAndQuit(&window, gallery, arguments.value(pictures)));
    }
    return QApplication::exec();
}
