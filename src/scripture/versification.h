#pragma once

#include <span>

namespace orvel {

/// The verse count of each chapter of a book in English versification; empty outside 1 to 66.
[[nodiscard]] std::span<const int> chapterVerseCounts(int book);

/// 0 outside 1 to 66.
[[nodiscard]] int staticChapterCount(int book);

/// 0 for a book or chapter outside the table.
[[nodiscard]] int staticVerseCount(int book, int chapter);

/// How many verses of the Bible have this key or a lower one. The key need not name a real verse.
[[nodiscard]] int versesUpTo(int key);

} // namespace orvel
