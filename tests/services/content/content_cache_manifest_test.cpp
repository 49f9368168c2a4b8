/*
 * Checks how the list of cached files is stored, read back and carried over when a resource root
 * moves. Entries hold absolute paths in memory and paths relative to the cache folder on disk, so
 * one group of tests covers the conversion in both directions. A second group covers the file
 * itself, which yields either a complete manifest or nothing, while a single entry whose path
 * leaves the cache is dropped alone. The last group merges a source list into a destination list
 * and rereads the result against the destination's cache folder.
 */
#include "services/content/content_cache_manifest.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(CacheManifestPaths, ResolveOnlyInsideTheCacheFolder) {
    const QString root = u"/data/orvel/content_cache"_s;
    // Backslashes count as slashes, and a ".." segment is refused even where the result would stay
    // inside the root, as in "audio/..", while a name such as "..a.mp3" is fine. An absolute path
    // from elsewhere is rebased on what follows its "content_cache" folder. "c:/" makes a path
    // absolute, but "1:" and ":x" are ordinary folder names, so those paths are kept whole below
    // the root.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"audio/a.mp3", u"/data/orvel/content_cache/audio/a.mp3"_s},
        {"audio\\.\\a.mp3", u"/data/orvel/content_cache/audio/a.mp3"_s},
        {"audio/../../x", std::nullopt},
        {"audio\\..\\x", std::nullopt},
        {"audio/..", std::nullopt},
        {"audio/..a.mp3", u"/data/orvel/content_cache/audio/..a.mp3"_s},
        {"c:/Users/content_cache/audio/d.mp3", u"/data/orvel/content_cache/audio/d.mp3"_s},
        {"1:\\content_cache\\e.mp3", u"/data/orvel/content_cache/1:/content_cache/e.mp3"_s},
        {"C:\\Users\\me\\orvel\\content_cache\\audio\\b.mp3",
         u"/data/orvel/content_cache/audio/b.mp3"_s},
        {"/data/orvel/content_cache/video/v.mp4", u"/data/orvel/content_cache/video/v.mp4"_s},
        {"/data/orvel/content_cache", std::nullopt},
        {"/elsewhere/file.mp3", std::nullopt},
        {"/elsewhere/content_cache/images/p.png", u"/data/orvel/content_cache/images/p.png"_s},
        {"./././", std::nullopt},
        {":x/content_cache/audio/c.mp3",
         u"/data/orvel/content_cache/:x/content_cache/audio/c.mp3"_s},
        {"", std::nullopt},
    };
    for (const auto& [stored, resolved] : cases) {
        EXPECT_EQ(resolveContentCacheManifestLocalPath(QString::fromUtf8(stored), root), resolved)
            << stored;
    }
    EXPECT_EQ(storedManifestPath(u"/data/orvel/content_cache/audio/a.mp3"_s, root), "audio/a.mp3");
    // A path outside the root with no cache folder in it keeps just its file name. One below
    // another "content_cache" keeps the part after that folder.
    EXPECT_EQ(storedManifestPath(u"/tmp/loose.mp3"_s, root), "loose.mp3");
    EXPECT_EQ(storedManifestPath(u"/old/content_cache/video/v.mp4"_s, root), "video/v.mp4");

    // The quick answer for relative paths agrees with writing the resolved path back.
    const char* storedForms[] = {"audio/a.mp3",
                                 "audio\\a.mp3",
                                 "audio/./a.mp3",
                                 "./audio/a.mp3",
                                 "audio//a.mp3",
                                 "audio/a.mp3/",
                                 ":x/audio/c.mp3",
                                 "audio/.hidden.mp3",
                                 "/data/orvel/content_cache/video/v.mp4",
                                 "/elsewhere/content_cache/images/p.png",
                                 "C:\\Users\\me\\orvel\\content_cache\\audio\\b.mp3"};
    for (const char* text : storedForms) {
        const QString stored = QString::fromUtf8(text);
        // Each form in the list resolves, so value() cannot throw here.
        const QString resolved = resolveContentCacheManifestLocalPath(stored, root).value();
        // "audio/./a.mp3" resolves to the file audio/a.mp3 and would be written back as
        // "audio/a.mp3", so it counts as changed. "audio/a.mp3" comes back the same and does not.
        EXPECT_EQ(storedManifestPathChanges(stored, resolved, root),
                  storedManifestPath(resolved, root) != stored)
            << text;
        EXPECT_EQ(storedRelativeManifestPath(stored, root), storedManifestPath(resolved, root))
            << text;
    }
    // What cannot be resolved has no stored form either, so the shortcut must not let such paths
    // through.
    EXPECT_EQ(storedRelativeManifestPath(u"audio/../x"_s, root), std::nullopt);
    EXPECT_EQ(storedRelativeManifestPath(u"/elsewhere/file.mp3"_s, root), std::nullopt);
    EXPECT_FALSE(storedManifestPathChanges(u"audio/a.mp3"_s, root + u"/audio/a.mp3"_s, root));
    EXPECT_TRUE(storedManifestPathChanges(u"audio/./a.mp3"_s, root + u"/audio/a.mp3"_s, root));
}

TEST(CacheManifestPaths, AWrittenPathReadsBackToItsFile) {
    const QString root = u"/data/orvel/content_cache"_s;
    // A folder named "s:" at the front would read back as a drive, so "./" is put before it. "1:"
    // needs no prefix because a digit is no drive letter, and "s:" alone needs none because no
    // slash follows.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/orvel/content_cache/audio/a.mp3", "audio/a.mp3"},
        {"/data/orvel/content_cache/s:/media.example/a.mp3", "./s:/media.example/a.mp3"},
        {"/data/orvel/content_cache/1:/content_cache/e.mp3", "1:/content_cache/e.mp3"},
        {"/data/orvel/content_cache/s:", "s:"},
    };
    for (const auto& [path, written] : cases) {
        const QString stored = storedManifestPath(QString::fromUtf8(path), root);
        EXPECT_EQ(stored, written) << path;
        EXPECT_EQ(resolveContentCacheManifestLocalPath(stored, root), QString::fromUtf8(path))
            << path;
        // Storing an already stored path changes nothing, so repeated saves do not keep adding
        // "./".
        EXPECT_EQ(storedRelativeManifestPath(stored, root), stored) << path;
    }
    // What another machine wrote is found again after it has been written here.
    const auto read = parseContentCacheManifest(
        R"({"https://m.example/a.mp3": {"url": "https://m.example/a.mp3",)"
        R"( "local_path": "C:\\Users\\x\\content_cache\\s:\\a.mp3"}})",
        root);
    // The foreign path is cut after its "content_cache" folder, which leaves "s:/a.mp3" below this
    // root.
    ASSERT_TRUE(read.has_value());
    // Writing adds the "./" prefix. Without it the second read would take the path for one on
    // drive "s:" and lose the entry.
    const auto reread = parseContentCacheManifest(serializeContentCacheManifest(*read, root), root);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->keys(), read->keys());
    EXPECT_EQ(reread->value(u"https://m.example/a.mp3"_s).localPath,
              u"/data/orvel/content_cache/s:/a.mp3"_s);
}

TEST(CacheManifestFile, IsReadWholeOrNotAtAll) {
    // In order: not an object, an entry that is not an object, an entry without its local path,
    // text that breaks off, a bad entry after a good one, and a trailing comma.
    const char* unreadable[] = {
        R"([])",
        R"({"https://a/b": 5})",
        R"({"https://a/b": {"url": "https://a/b"}})",
        "{\"https://a/b\": {\"url\"",
        // A fault after readable entries still leaves nothing.
        R"({"https://a/b": {"url": "https://a/b", "local_path": "audio/x"}, "https://a/c": 5})",
        R"({"https://a/b": {"url": "https://a/b", "local_path": "audio/x"},})",
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(u"manifest.json"_s);
    for (const char* text : unreadable) {
        EXPECT_FALSE(parseContentCacheManifest(QByteArrayView(text))) << text;
        // The same text goes through the file reader as well, since both ways of reading have to
        // refuse the same input.
        writeFileDurably(path, QByteArrayView(text));
        EXPECT_FALSE(readContentCacheManifest(path)) << text;
    }
    EXPECT_FALSE(readContentCacheManifest(folder.filePath(u"missing.json"_s)));
    const auto read = parseContentCacheManifest(
        R"({"https://a/b.mp3": {"url": "https://a/b.mp3", "local_path": "audio/x.mp3"},
            "https://a/c.mp3": {"url": "https://a/c.mp3", "local_path": "../c.mp3"}})",
        u"/root/content_cache"_s);
    ASSERT_TRUE(read);
    // "../c.mp3" points outside the cache, so that one entry is left out. Unlike a fault in the
    // text, it does not cost the others.
    ASSERT_EQ(read->size(), 1);
    EXPECT_EQ(read->value(u"https://a/b.mp3"_s).localPath, "/root/content_cache/audio/x.mp3");
}

TEST(CacheManifestFile, ReadsNothingFromAPipeInItsPlace) {
    // A pipe with no writer would hold a reader for ever, and with it the cache's start-up and a
    // move of the content, whose merge reads the manifest that the destination already holds.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"manifest.json"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Runs on its own thread, so that a read that blocks shows up as a timeout instead of hanging
    // the test.
    auto read = std::async(std::launch::async, [&path] { return readContentCacheManifest(path); });
    const bool answered = read.wait_for(test::patience) == std::future_status::ready;
    // Opening the write end and closing it again gives a blocked reader its end of file. Without
    // this, get() below would wait for ever. O_NONBLOCK keeps this open from blocking in its turn.
    if (!answered) {
        // Lets the reader go, so that the test can end.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
    }
    EXPECT_TRUE(answered) << "the read waited for a writer";
    EXPECT_FALSE(read.get());
}

TEST(CacheManifestFile, ReadsALargeFileAsItsWholeText) {
    // Far longer than one piece of a read, with the second of a repeated key and a path that
    // resolves to nothing far from the first.
    const QString root = u"/root/content_cache"_s;
    QByteArrayList members;
    for (int i = 0; i < 4000; ++i) {
        // The last 100 members, 3900 to 3999, repeat the URLs of members 0 to 99. In the JSON text
        // each URL holds an escaped quote, a comma and a two-byte letter, which are awkward places
        // for a piece of a read to end.
        const QByteArray url = "https://a/" + QByteArray::number(i % 3900) + "\\\",é.mp3";
        const QByteArray path =
            i == 2500 ? "../gone.mp3" : "audio/" + QByteArray::number(i) + ".mp3";
        members += '"' + url + R"(":{"url":")" + url + R"(","local_path":")" + path +
                   R"(","size_bytes":)" + QByteArray::number(i) +
                   R"(,"cached_at":"2025-10-09T08:53:20.000","pinned":true})";
    }
    // White space around the object and between its members must not count as a fault.
    const QByteArray text = " {" + members.join(",\n") + "}\n";
    // Guards the test's own premise: with shorter members the file might fit into a single piece
    // and prove nothing.
    ASSERT_GT(text.size(), 512 * 1024);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"manifest.json"_s);
    writeFileDurably(path, text);

    const auto read = readContentCacheManifest(path);
    ASSERT_TRUE(read);
    // 4,000 members less 100 repeats. No root is given here, so the path that leads outside the
    // cache is still counted.
    EXPECT_EQ(read->size(), 3900);
    EXPECT_EQ(*read, parseContentCacheManifest(text));
    // The order of the keys is compared apart from the contents.
    EXPECT_EQ(read->keys(), parseContentCacheManifest(text)->keys());
    // With a root, member 2500 resolves to nothing, and both readers have to leave it out alike.
    EXPECT_EQ(readContentCacheManifest(path, root), parseContentCacheManifest(text, root));

    // A fault anywhere, even in the last member, leaves nothing.
    for (const qsizetype cut : {text.size() / 3, text.size() - 3}) {
        // The second cut takes off the last three bytes, which are two closing braces and the
        // newline, so the final member is left open.
        writeFileDurably(path, QByteArrayView(text).first(cut));
        EXPECT_FALSE(readContentCacheManifest(path)) << cut;
    }
    // Drops just the outer brace and the newline, then closes the object after a stray comma.
    // Every member is complete, yet the text is still refused.
    writeFileDurably(path, text.left(text.size() - 2) + ",}");
    EXPECT_FALSE(readContentCacheManifest(path));
}

TEST(CacheManifestFile, IsWrittenAsOneCompactObjectInTheMapsOrder) {
    const QString root = u"/root/content_cache"_s;
    CacheManifest entries;
    entries.insert(u"https://z/\"é\".mp3"_s, {.url = u"https://z/\"é\".mp3"_s,
                                              .localPath = root + u"/audio/z.mp3"_s,
                                              .sizeBytes = 5,
                                              .pinned = true});
    entries.insert(u"https://a/b.png"_s,
                   {.url = u"https://a/b.png"_s, .localPath = root + u"/images/b.png"_s});
    // A key is read back as written, a leading byte-order mark included.
    entries.insert(u"\uFEFFhttps://a/c.png"_s,
                   {.url = u"https://a/c.png"_s, .localPath = root + u"/images/c.png"_s});
    // Builds the expected text the long way, through a JSON object with stored paths, so that the
    // serializer's bytes can be held against an independent result.
    Json whole = Json::object();
    CacheManifest stored;
    for (const auto& [key, entry] : entries) {
        CacheEntry written = entry;
        written.localPath = storedManifestPath(entry.localPath, root);
        whole[key.toStdString()] = written.toJson();
        stored.insert(key, written);
    }
    const QByteArray bytes = serializeContentCacheManifest(entries, root);
    EXPECT_EQ(bytes, toJsonBytes(whole));
    // Parsing without a root leaves the paths as they stand in the file, so the result equals the
    // entries with stored paths and not the original ones.
    EXPECT_EQ(parseContentCacheManifest(bytes), stored);
    EXPECT_EQ(parseContentCacheManifest(bytes)->keys(), entries.keys());
    QTemporaryDir folder;
    const QString path = folder.filePath(u"manifest.json"_s);
    writeFileDurably(path, bytes);
    EXPECT_EQ(readContentCacheManifest(path)->keys(), entries.keys());
    // These entries already carry stored paths, so this serializer needs no root and must give the
    // same bytes.
    EXPECT_EQ(serializeStoredContentCacheManifest(*readContentCacheManifest(path)), bytes);
}

/// A resource root to move from and one to move to, in a folder of their own, with their caches.
struct MovedRoots {
    explicit MovedRoots(const QString& sourceName = u"source"_s)
        : source(folder.filePath(sourceName)),
          destination(folder.filePath(u"destination"_s)),
          sourceCache(source + u"/content_cache"_s),
          destinationCache(destination + u"/content_cache"_s) {}

    /// Merges the source's list into the destination's, and reads what the destination lists.
    [[nodiscard]] std::optional<CacheManifest> merge() const {
        mergeResourceContentCacheManifests(destination, source);
        // Reading with the destination's cache as root gives absolute paths, so the tests can see
        // which root an entry now belongs to.
        return readContentCacheManifest(destinationCache + u"/manifest.json"_s, destinationCache);
    }

    // Has to come first: the paths below are built from it, and the folder is deleted along with
    // this object.
    QTemporaryDir folder;
    QString source;
    QString destination;
    QString sourceCache;
    QString destinationCache;
};

TEST(CacheManifestMerge, MovesTheSourceEntriesOntoTheDestination) {
    const MovedRoots roots;
    const QString& sourceCache = roots.sourceCache;
    const QString& destinationCache = roots.destinationCache;

    // With no list on the source side, the merge must not leave an empty manifest in the
    // destination.
    mergeResourceContentCacheManifests(roots.destination, roots.source);
    EXPECT_FALSE(QFile::exists(destinationCache + u"/manifest.json"_s));

    const auto entry = [](const QString& url, const QString& path) {
        return CacheEntry{.url = url, .localPath = path, .sizeBytes = 3};
    };
    // The media files named here do not exist, so the merge has to go by the lists alone.
    writeContentCacheManifest(
        {{u"https://a/v.mp4"_s, entry(u"https://a/v.mp4"_s, sourceCache + u"/video/v.mp4"_s)},
         {u"https://a/s.mp3"_s, entry(u"https://a/s.mp3"_s, sourceCache + u"/audio/new.mp3"_s)}},
        sourceCache, sourceCache + u"/manifest.json"_s);
    ensureFolder(destinationCache);
    writeContentCacheManifest(
        {{u"https://a/s.mp3"_s,
          entry(u"https://a/s.mp3"_s, destinationCache + u"/audio/old.mp3"_s)}},
        destinationCache, destinationCache + u"/manifest.json"_s);

    const auto merged = roots.merge();
    ASSERT_TRUE(merged);
    // Both lists have "s.mp3", so three entries become two. The source's entry wins, with
    // "audio/new.mp3" in place of "audio/old.mp3".
    EXPECT_EQ(merged->size(), 2);
    EXPECT_EQ(merged->value(u"https://a/v.mp4"_s).localPath, destinationCache + u"/video/v.mp4"_s);
    EXPECT_EQ(merged->value(u"https://a/s.mp3"_s).localPath,
              destinationCache + u"/audio/new.mp3"_s);
    // On disk the path is relative, so the list does not depend on where the destination lies.
    EXPECT_TRUE(readFile(destinationCache + u"/manifest.json"_s).contains("\"video/v.mp4\""));
}

TEST(CacheManifestMerge, TakesTheStagedListOfAManifestCutShortAsTheCacheDoes) {
    // The source's cache lists its copies from the staged file; a move into a root with a list of
    // its own would otherwise leave them there unlisted, where no removal or clear reaches them.
    const MovedRoots roots;
    const QString& sourceCache = roots.sourceCache;
    const QString& destinationCache = roots.destinationCache;
    ensureFolder(sourceCache);
    ensureFolder(destinationCache);
    const auto entry = [](const QString& cache, const QString& name) {
        return CacheEntry{.url = u"https://a/"_s + name, .localPath = cache + u"/audio/"_s + name};
    };
    const QByteArray sourceList = serializeContentCacheManifest(
        {{u"https://a/s.mp3"_s, entry(sourceCache, u"s.mp3"_s)}}, sourceCache);
    // The staged file holds the complete list, while the manifest beside it has just the first
    // half of the same bytes and cannot be parsed.
    writeFileDurably(sourceCache + u"/manifest.json.tmp"_s, sourceList);
    writeFileDurably(sourceCache + u"/manifest.json"_s, sourceList.first(sourceList.size() / 2));
    writeContentCacheManifest({{u"https://a/d.mp3"_s, entry(destinationCache, u"d.mp3"_s)}},
                              destinationCache, destinationCache + u"/manifest.json"_s);

    const auto merged = roots.merge();
    ASSERT_TRUE(merged);
    // Listed only in the staged file, so it proves that the merge fell back to that. The
    // destination's own entry must survive beside it.
    EXPECT_EQ(merged->value(u"https://a/s.mp3"_s).localPath, destinationCache + u"/audio/s.mp3"_s);
    EXPECT_EQ(merged->value(u"https://a/d.mp3"_s).localPath, destinationCache + u"/audio/d.mp3"_s);
}

TEST(CacheManifestMerge, MovesEntriesOfASourceRootInsideAFolderNamedLikeTheCache) {
    // The first "content_cache" of such a path is not the cache's own folder.
    const MovedRoots roots(u"content_cache/library"_s);
    const QString& sourceCache = roots.sourceCache;
    writeContentCacheManifest(
        {{u"https://a/s.mp3"_s,
          {.url = u"https://a/s.mp3"_s, .localPath = sourceCache + u"/audio/s.mp3"_s}}},
        sourceCache, sourceCache + u"/manifest.json"_s);

    const auto merged = roots.merge();
    const QString& destinationCache = roots.destinationCache;
    ASSERT_TRUE(merged);
    // Cutting at the first "content_cache" would give "library/content_cache/audio/s.mp3", a place
    // in the destination that no file is moved to.
    EXPECT_EQ(merged->value(u"https://a/s.mp3"_s).localPath, destinationCache + u"/audio/s.mp3"_s);
}

} // namespace
} // namespace orvel
