/*
 * Finds the book that a deep link opens on, trying the parsed reference before its bare leading
 * digits.
 */
#include "models/content/get_content_link.h"

#include "scripture/index_reference.h"

namespace orvel {

std::optional<int> bookNumberFromGetContentDeepLink(const std::optional<QString>& indexReference) {
    if (!indexReference || indexReference->isEmpty()) {
        return std::nullopt;
    }
    if (const QList<int> books = booksInIndexReference(*indexReference); !books.isEmpty()) {
        return books.first();
    }
    if (indexReference->size() < 2) {
        return std::nullopt;
    }
    const QStringView head = QStringView(*indexReference).left(2);
    // toInt alone would accept a sign and read "+5" as book 5.
    if (!head.at(0).isDigit() || !head.at(1).isDigit()) {
        return std::nullopt;
    }
    const int book = head.toInt();
    // "45" gives 45, while "00" and "67" give none.
    return book >= 1 && book <= 66 ? std::optional(book) : std::nullopt;
}

} // namespace orvel
