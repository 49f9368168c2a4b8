#pragma once

#include "services/file_delivery/delivery_view.h"
#include "utils/task.h"

#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace orvel {

/// What a removal takes away, which its question shows.
enum class RemovedContent { content, audio, media };

/// A removal that cannot be undone, as the user is asked about it.
struct RemovalQuestion {
    RemovedContent removes = RemovedContent::content;
    QString title;
    QString body;
};

/// What the Get Content page's flows ask of the page that started them: the questions and dialogs
/// on their way, and the messages that say how work went. Questions come only while that page is
/// shown; a message may come after it closed, while another page shows, and a busy dialog is
/// closed whether the page still is there or not.
class GetContentView {
public:
    virtual ~GetContentView() = default;

    virtual void showMessage(const QString& text) = 0;
    virtual void showError(const QString& text) = 0;
    virtual void clearMessages() = 0;
    /// Says why imports failed, in the words that every importing screen uses, by one of `errors`:
    /// the first, unless another asks for something the user can do.
    virtual void showImportFailure(QList<std::exception_ptr> errors, const QString& fallback) = 0;

    /// Asks for the content terms, once in a gesture; true once they are accepted.
    [[nodiscard]] virtual QCoro::Task<bool> askContentTerms() = 0;
    /// Offers the memory card when the content's place lacks room; none when the user closes the
    /// question.
    [[nodiscard]] virtual QCoro::Task<std::optional<bool>> askUseMemoryCard() = 0;
    /// Says that the content now comes from the card of that name.
    virtual void showMemoryCardInUse(const QString& cardLabel) = 0;
    /// True only when the user said yes.
    [[nodiscard]] virtual QCoro::Task<bool> confirmRemoval(RemovalQuestion question) = 0;

    /// A dialog that the user cannot close, shown while files come in or a pack is written; ends
    /// once it is on screen.
    [[nodiscard]] virtual QCoro::Task<> showBusy(QString message) = 0;
    virtual void hideBusy() = 0;

    /// Where a produced file goes, and the messages of its delivery.
    [[nodiscard]] virtual std::shared_ptr<DeliveryView> deliveryView() = 0;
};

} // namespace orvel
