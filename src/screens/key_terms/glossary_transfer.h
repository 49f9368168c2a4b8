#pragma once

#include "models/content/catalog_entry.h"
#include "utils/task.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace orvel {

class ContentBundleService;
struct KeyTermsContext;

/// Sharing the active project's glossary as a file, and adding the terms of a glossary file or of
/// an installed glossary to it. One operation runs at a time; an operation whose view closed ends
/// quietly, and an import lands only in the project that was active when it began.
class GlossaryTransfer final : public QObject {
    Q_OBJECT

public:
    GlossaryTransfer(const KeyTermsContext& app, QWidget* view);
    ~GlossaryTransfer() override;

    [[nodiscard]] bool isBusy() const { return _busy; }

    QCoro::Task<> exportGlossary();
    QCoro::Task<> importFile();
    /// The report to show, if any.
    QCoro::Task<std::optional<QString>> applyCatalogGlossary(CatalogEntry entry);

signals:
    void busyChanged();

private:
    [[nodiscard]] std::optional<QString> importMessage(const QString& folder,
                                                       const QString& projectId);
    [[nodiscard]] std::optional<QString> localSourceAudio(const QString& audioRef) const;
    [[nodiscard]] QCoro::Task<> exportSteps();
    [[nodiscard]] QCoro::Task<> importSteps(QString projectId);
    void setBusy(bool busy);
    void say(const QString& text) const;

    const KeyTermsContext& _app;
    QPointer<QWidget> _view;
    std::shared_ptr<ContentBundleService> _bundles;
    bool _busy = false;
};

} // namespace orvel
