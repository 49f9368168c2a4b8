#include "utils/stored_path.h"

#include <QDir>

#include <algorithm>

namespace orvel {
namespace {

// The only system with a backslash as its separator is also the one that ignores case.
Qt::CaseSensitivity pathCase() {
    return QDir::separator() == u'\\' ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

QString withTrailingSeparator(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

/// Whether cleaning `path` would leave it as it is: no step is empty, "." or "..", and no separator
/// ends it. Thousands of stored paths are resolved at every start, and nearly all are so.
bool isClean(QStringView path) {
    qsizetype start = path.startsWith(u'/') ? 1 : 0;
    while (start <= path.size()) {
        qsizetype stop = path.indexOf(u'/', start);
        if (stop < 0) {
            stop = path.size();
        }
        const QStringView step = path.sliced(start, stop - start);
        if (step.isEmpty() || step == u"." || step == u"..") {
            return false;
        }
        start = stop + 1;
    }
    return true;
}

QString normalized(const QString& path) {
    // The paths of thousands of records are counted at every start, and nearly all are clean, so
    // they keep their own text rather than each taking a cleaned copy.
    if (isAbsolutePath(path) && !path.contains(u'\\') && isClean(path)) {
        return path;
    }
    return QDir::cleanPath(isAbsolutePath(path) ? path : QDir::current().filePath(path));
}

} // namespace

bool isSafeFileName(QStringView name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(u':') && !name.contains(QChar::Null);
}

bool isAbsolutePath(QStringView path) {
    const auto isSeparator = [](QChar character) {
        return character == u'/' || character == u'\\';
    };
    if (!path.isEmpty() && isSeparator(path.front())) {
        return true;
    }
    return path.size() >= 3 && path[0].isLetter() && path[1] == u':' && isSeparator(path[2]);
}

QString canonicalPath(const QString& path) {
    return pathCase() == Qt::CaseInsensitive ? normalized(path).toLower() : normalized(path);
}

bool isInsideFolder(const QString& path, const QString& folder) {
    const QString prefix = withTrailingSeparator(normalized(folder));
    const QString whole = normalized(path);
    return whole.size() > prefix.size() && whole.startsWith(prefix, pathCase());
}

QString toStoredPath(const QString& path, const QString& folder) {
    if (folder.isEmpty() || !isAbsolutePath(path) || !isInsideFolder(path, folder)) {
        return path;
    }
    return normalized(path).mid(withTrailingSeparator(normalized(folder)).size());
}

QString resolveStoredPath(const QString& path, const QString& folder) {
    if (folder.isEmpty() || path.isEmpty() || isAbsolutePath(path)) {
        return path;
    }
    // Made at its size: thousands of takes keep their resolved paths while they are held, and a
    // join that grew the folder's text would leave each with room that is never used.
    QString joined;
    joined.reserve(folder.size() + 1 + path.size());
    joined.append(folder);
    if (!folder.endsWith(u'/')) {
        joined.append(u'/');
    }
    const qsizetype tail = joined.size();
    joined.append(path);
    std::replace(joined.begin() + tail, joined.end(), u'\\', u'/');
    return isClean(joined) ? joined : QDir::cleanPath(joined);
}

} // namespace orvel
