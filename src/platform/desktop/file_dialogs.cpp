/*
 * Sorts a picker's answer into cancelled, chosen but not local, and usable paths. pickFilesSafely
 * awaits the virtual pickFiles and cleans its list, so callers see no empty path.
 */
#include "platform/desktop/file_dialogs.h"

#include "utils/literals.h"

#include <QSettings>

namespace orvel {

PickOptions pickExtensionFilter(QStringList extensions) {
    return {.type = PickFileType::custom, .allowedExtensions = std::move(extensions)};
}

std::optional<QString> PickedFiles::singlePath() const {
    return paths.size() == 1 ? std::optional(paths.first()) : std::nullopt;
}

void forgetFileDialogHistory() {
    // The toolkit's programs share these settings; only the group of its dialogs goes.
    QSettings settings(QSettings::UserScope, u"QtProject"_s);
    settings.remove(u"FileDialog"_s);
    settings.sync();
}

QCoro::Task<PickedFiles> FileDialogs::pickFilesSafely(PickOptions options) {
    auto chosen = co_await pickFiles(std::move(options));
    if (!chosen) {
        co_return PickedFiles();
    }
    // Two choices of which one has no local path leave one path and notOnDevice false; the flag is
    // set only when nothing remains.
    chosen->removeAll(QString());
    co_return PickedFiles{.notOnDevice = chosen->isEmpty(), .paths = *chosen};
}

} // namespace orvel
