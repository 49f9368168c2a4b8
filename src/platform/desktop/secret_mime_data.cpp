#include "platform/desktop/secret_mime_data.h"

#include "utils/literals.h"

namespace orvel {

std::unique_ptr<QMimeData> secretMimeData(const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    // The hint that the clipboard managers of free desktops look for.
    data->setData(u"x-kde-passwordManagerHint"_s, "secret");
#ifdef Q_OS_WIN
    // The formats that Windows' clipboard history and cloud clipboard look for: the first by its
    // presence, the others holding a DWORD of 0.
    const auto windowsFormat = [](const char* name) {
        return u"application/x-qt-windows-mime;value=\"%1\""_s.arg(QLatin1StringView(name));
    };
    const QByteArray no(sizeof(quint32), '\0');
    data->setData(windowsFormat("ExcludeClipboardContentFromMonitorProcessing"),
                  QByteArray(1, '\0'));
    data->setData(windowsFormat("CanIncludeInClipboardHistory"), no);
    data->setData(windowsFormat("CanUploadToCloudClipboard"), no);
#endif
    return data;
}

} // namespace orvel
