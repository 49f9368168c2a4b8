#include "views/file_dialogs/system_file_dialogs.h"

#include "platform/folders/app_folders.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

namespace orvel {
namespace {

QStringList extensionsFor(const PickOptions& options) {
    switch (options.type) {
    case PickFileType::image:
        return {u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s, u"gif"_s, u"bmp"_s, u"tif"_s, u"tiff"_s};
    case PickFileType::custom:
        return options.allowedExtensions;
    case PickFileType::any:
        break;
    }
    return {};
}

QCoro::Task<std::optional<QString>> onlyPathOf(QCoro::Task<std::optional<QStringList>> choice) {
    const QString path = (co_await std::move(choice)).value_or(QStringList()).value(0);
    co_return path.isEmpty() ? std::nullopt : std::optional(path);
}

/// The dialog draws the icon of a button over its text in a right-to-left interface, and sizes its
/// columns for a few words of English: its buttons show their text alone, and the columns after
/// the names widen to what they show in each folder it opens.
void fitToItsTexts(QFileDialog& dialog) {
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* button : buttons->buttons()) {
            button->setIcon({});
        }
    }
    auto* files = dialog.findChild<QTreeView*>(u"treeView"_s);
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!files || !model) {
        return;
    }
    QObject::connect(model, &QFileSystemModel::directoryLoaded, files, [files] {
        for (int column = 1; column < files->header()->count(); ++column) {
            files->resizeColumnToContents(column);
        }
    });
}

/// Below this width the list of places beside the files leaves the files no room.
constexpr int widthForPlaces = 560;

/// The dialog keeps to the size of the window that opened it, as the window's own dialogs do, and
/// of the screen. A narrow one leaves out its list of places, which the folder box above the files
/// also offers, so that the names and its buttons still show.
void fitToRoom(QFileDialog& dialog, QSize room) {
    if (room.width() < widthForPlaces) {
        if (auto* places = dialog.findChild<QWidget*>(u"sidebar"_s)) {
            places->hide();
        }
    }
    dialog.resize(
        dialog.size().boundedTo(room).expandedTo(dialog.minimumSizeHint().boundedTo(room)));
}

} // namespace

SystemFileDialogs::SystemFileDialogs(const AppFolders& folders)
    : _lastFolder(folders.documentsDirectory()) {}

SystemFileDialogs::~SystemFileDialogs() {
    delete _dialog;
}

void SystemFileDialogs::setWindow(QWidget* window) {
    _window = window;
}

QCoro::Task<std::optional<QString>> SystemFileDialogs::pickSaveTarget(QString suggestedName) {
    auto& dialog = newDialog();
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(suggestedName);
    return onlyPathOf(show(dialog));
}

QCoro::Task<std::optional<QString>> SystemFileDialogs::pickFolder(QString title) {
    auto& dialog = newDialog();
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setWindowTitle(title);
    return onlyPathOf(show(dialog));
}

QCoro::Task<std::optional<QStringList>> SystemFileDialogs::pickFiles(PickOptions options) {
    auto& dialog = newDialog();
    dialog.setFileMode(options.allowMultiple ? QFileDialog::ExistingFiles
                                             : QFileDialog::ExistingFile);
    if (const auto extensions = extensionsFor(options); !extensions.isEmpty()) {
        dialog.setNameFilter(u"*."_s + extensions.join(u" *."_s));
    }
    return show(dialog);
}

void SystemFileDialogs::cancel() {
    if (_dialog) {
        _dialog->reject();
    }
}

QFileDialog& SystemFileDialogs::newDialog() {
    cancel();
    _dialog = new QFileDialog(_window);
    _dialog->setAttribute(Qt::WA_QuitOnClose, false);
    _dialog->setDirectory(QFileInfo(_lastFolder).isDir() ? _lastFolder : QDir::homePath());
    return *_dialog;
}

QCoro::Task<std::optional<QStringList>> SystemFileDialogs::show(QFileDialog& dialog) {
    const Promise<std::optional<QStringList>> choice;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [this, &dialog, choice](int result) {
        _dialog = nullptr;
        dialog.deleteLater();
        if (result != QDialog::Accepted) {
            choice.resolve(std::nullopt);
            return;
        }
        QStringList paths;
        std::ranges::transform(dialog.selectedUrls(), std::back_inserter(paths),
                               &QUrl::toLocalFile);
        _lastFolder = QFileInfo(paths.value(0)).path();
        choice.resolve(paths);
    });
    fitToItsTexts(dialog);
    // The dialog's own size is wider than a small screen or window, which would cut off its
    // buttons.
    if (const QScreen* screen = _window ? _window->screen() : nullptr) {
        fitToRoom(dialog, _window->window()->size().boundedTo(screen->availableSize()));
    }
    dialog.show();
    return choice.task();
}

} // namespace orvel
