// The store behind the raw calls: one SQLite connection per process, its
// lock, its schema and error reporting, and the key and value calls over it.

#include "platform/registrystore.h"

#include "platform/platformlog.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halv {

struct RegKeyHandle {
    qint64 id;       // row of the key
    uint32_t access; // RegAccess bits
};

namespace {

RegKeyHandle g_currentUser{1, KeyAllAccess};
RegKeyHandle g_classesRoot{2, KeyAllAccess};

// Compared by address only: a closed handle must not be dereferenced.
bool predefined(HKEY key)
{
    return key == &g_currentUser || key == &g_classesRoot;
}

// The platform's own limits on name lengths.
constexpr int kMaxKeyName = 255;
constexpr int kMaxValueName = 16383;

struct StoreError {};

// Marks a settings file as this suite's own ("Halv" in ASCII), so that
// another program's database is never taken for one.
constexpr qint64 kApplicationId = 0x48616c76;

// Another process's write lock: a window's thread gives up after about a
// second, so that no window freezes; other threads wait longer.
constexpr int kWindowThreadWaitMs = 1000;
constexpr int kBackgroundWaitMs = 30000;

// Set while a program checks its settings at start, before it shows a
// window: a lock held for a moment then is no reason to stop.
thread_local bool t_startupCheck = false;

// A wait this long is said at once, not only when it ends: a program that
// sits silent for half a minute looks hung. A lock held for a moment (another
// process writing) is not worth a word.
constexpr int kWaitNoticeMs = 200;

// Who hears that the calling thread waits for another program's lock; no
// one set: the log.
thread_local std::function<void(const QString&)> t_waitNotice;

bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !t_startupCheck && app && qobject_cast<const QGuiApplication*>(app)
           && QThread::currentThread() == app->thread();
}

// The cause of a failure in words a user can act on.
QString causeText(sqlite3* db, int rc, const QString& path)
{
    const int code = rc & 0xff;
    const QString sqliteText = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    const QFileInfo file(path);
    switch (code) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("the file is damaged or is not a settings file (%1)").arg(sqliteText);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        if (file.exists() && !file.isReadable())
            return QStringLiteral("no permission to read the file");
        if (file.exists() && !file.isWritable())
            return QStringLiteral("no permission to write the file");
        return QStringLiteral("the file cannot be opened (%1)").arg(sqliteText);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program holds the file locked (%1)").arg(sqliteText);
    case SQLITE_FULL:
        return QStringLiteral("the disk is full (%1)").arg(sqliteText);
    default:
        return sqliteText;
    }
}

QString fold(const QString& name)
{
    return name.toCaseFolded();
}

QStringList components(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The name SQLite opens for path: absolute, with links resolved as it
// resolves them. Its companions are this name with "-journal", "-wal" and
// "-shm" added, beside a link's target, not beside the link.
QString sqliteName(const QString& path)
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return path;
    QByteArray full(vfs->mxPathname + 1, '\0');
    const int rc = vfs->xFullPathname(vfs, QFile::encodeName(path).constData(), int(full.size()), full.data());
    // SQLITE_OK_SYMLINK too: a link was followed.
    if ((rc & 0xff) != SQLITE_OK)
        return path;
    return QFile::decodeName(full.constData());
}

bool exists(const QString& name)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(name).constData(), &st) == 0;
}

bool sameNode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An exclusive lock on a folder, held while it lives: programs that find a
// settings file's companions without the file take it, so that none of
// them removes what another has just made. Without it (a file system that
// cannot lock a folder) they go on unlocked.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

class Store {
public:
    std::timed_mutex mutex;

    ~Store() { closeConnection(); }

    // Closes the connection. A last close deletes the log and shared memory
    // by their names: once the log there is no longer this connection's own
    // (another program made a new file's there), it closes without that.
    void closeConnection()
    {
        struct stat log {};
        if (m_db && m_walKnown && (::stat(m_walName.constData(), &log) != 0 || !sameNode(log, m_wal)))
            detach();
        else
            closeDb();
    }

    void open()
    {
        const QString path = RegistryStore::filePath();
        if (m_db && path == m_path)
            return;
        closeDb();
        // A device reads as empty, so SQLite would take it for a new file and
        // write a database over its first pages; a pipe would never answer.
        // Only a regular file, or none yet, is opened.
        if (const QString kind = NonRegularKind(path); !kind.isEmpty())
            refuse(path, QStringLiteral("it is %1, not a settings file; it was left as it was").arg(kind));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // SQLite opens the files beside it by their names alone: a pipe there
        // would never answer, a device would be read as a journal or mapped
        // as shared memory, and a new file's first read deletes a log.
        const QString name = sqliteName(path);
        for (const char* companion : {"-journal", "-wal", "-shm"})
            if (const QString notFile = NotAWriteTarget(name + QLatin1String(companion)); !notFile.isEmpty())
                refuse(path, QStringLiteral("its companion %1").arg(notFile));
        // Held until the new file is made, when one is made in place of a
        // file removed alone.
        std::optional<FolderLock> folderLock;
        dropOrphanedLog(path, name, folderLock);
        // What SQLite opens by name must be the file checked on a descriptor,
        // held open until then so that its number is not another's.
        HeldFile held(path);
        if (held.fd < 0 && held.error != ENOENT && held.error != EACCES)
            refuse(path, QStringLiteral("%1; it was left as it was").arg(held.why));
        // now: what the path names, through its links.
        struct stat now {};
        const auto sameFile = [&] {
            if (::stat(QFile::encodeName(path).constData(), &now) != 0)
                return false;
            return held.fd >= 0 ? sameNode(now, held.st) : S_ISREG(now.st_mode);
        };
        // Known as ours before a connection that can write reads it.
        std::optional<bool> stamped;
        if (held.fd >= 0)
            stamped = recognise(path, sameFile);
        connect(QFile::encodeName(path), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path);
        try {
            // SQLite has read no page yet, only the header it opens with.
            if (!sameFile())
                refuseReplaced(path);
            m_file = now;
            m_fileName = QFile::decodeName(sqlite3_db_filename(m_db, "main"));
            // Before the first read: closing any descriptor on the file ends
            // the locks SQLite's own hold on it.
            held.close();
            // Nothing is written into a file before it is known to be ours
            // and whole: another program's database, or a damaged settings
            // file, stays byte for byte as it was. A new file, or one of ours
            // with a journal the first read rolls back, is checked here.
            if (!stamped)
                stamped = checkOwnAndWhole(path, true);
            // Without WAL (a file system that cannot share memory, or another
            // process holding the lock at the switch) the store still works,
            // with readers waiting for writers.
            sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            exec("PRAGMA synchronous=NORMAL");
            exec("BEGIN IMMEDIATE");
            exec("CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " parent INTEGER, name TEXT NOT NULL, fold TEXT NOT NULL)");
            exec("CREATE UNIQUE INDEX IF NOT EXISTS keys_child ON keys(parent, fold)");
            exec("INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES"
                 " (1, NULL, 'HKEY_CURRENT_USER', ''), (2, NULL, 'HKEY_CLASSES_ROOT', '')");
            exec("CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " key INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL,"
                 " type INTEGER NOT NULL, data BLOB NOT NULL)");
            exec("CREATE UNIQUE INDEX IF NOT EXISTS vals_name ON vals(key, fold)");
            if (!*stamped)
                exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
            exec("COMMIT");
            noteWal();
        } catch (const StoreError&) {
            closeDb();
            throw;
        }
        m_path = path;
        ++m_generation;
    }

    // A settings file removed alone, its log and shared memory left beside
    // it and perhaps still held by other programs: a new file opened there
    // would join them, and every write of every program would then fail
    // ("disk I/O error"). They belonged to the removed file, so they go,
    // under a lock on the folder that every program meeting them takes and
    // holds (in folderLock) until the new file is made.
    void dropOrphanedLog(const QString& path, const QString& name, std::optional<FolderLock>& folderLock)
    {
        const QString log = name + QStringLiteral("-wal");
        const QString shared = name + QStringLiteral("-shm");
        const auto orphaned = [&] { return !exists(name) && (exists(log) || exists(shared)); };
        if (!orphaned())
            return;
        folderLock.emplace(QFileInfo(name).absolutePath());
        if (!orphaned())
            return; // another program has made the new file meanwhile
        for (const QString& companion : {log, shared})
            if (::unlink(QFile::encodeName(companion).constData()) != 0 && errno != ENOENT)
                refuse(path, QStringLiteral("the file was removed, but its log %1 was left and cannot be removed (%2); "
                                            "end every program of the suite, or remove %1 and %3")
                                 .arg(companion, QString::fromLocal8Bit(std::strerror(errno)), shared));
        qWarning("settings file %s: the file was removed while its log (-wal) and shared memory (-shm) were left "
                 "beside it; they belonged to the removed file and were removed, and a new settings file is made at "
                 "the path. The settings the removed file held are gone; the programs of the suite write theirs "
                 "into the new file as they save them.",
                 qUtf8Printable(path));
    }

    // Whether this connection no longer reads and writes the files at its
    // path: what the path names now (through its links) is not the file
    // the connection has (renamed over by a restore, removed, or a link
    // pointed elsewhere), or the log the connection writes is no longer the
    // one beside that file (another program's last close deleted it). Its
    // writes would go where nobody reads them. Two status calls, no
    // descriptor: closing one would end SQLite's locks.
    bool offPath() const
    {
        struct stat now {};
        if (::stat(QFile::encodeName(m_path).constData(), &now) != 0 || !sameNode(now, m_file))
            return true;
        return m_walKnown && (::stat(m_walName.constData(), &now) != 0 || !sameNode(now, m_wal));
    }

    // Opens the file at the path anew when the connection no longer writes
    // it. Checked before every write, not every read: two status calls.
    void openOnPath()
    {
        open();
        if (!offPath())
            return;
        const QString path = m_path;
        const QString name = sqliteName(path);
        struct stat log {};
        // The same name, and beside it still the very log this connection
        // joined: the file that replaced ours will join a log that is not its
        // own. Known, not guessed: this connection had that log open on the
        // file it replaced.
        const bool oldLogStays = name == m_fileName && exists(name) && m_walKnown
                                 && ::stat(m_walName.constData(), &log) == 0 && sameNode(log, m_wal);
        if (oldLogStays)
            qWarning("settings file %s: the file was replaced while the log (-wal) of the file it replaced stayed "
                     "beside it; SQLite lays that log over the new file, which may then read as the old one or be "
                     "damaged. Restore a settings file with every program of the suite ended, or with "
                     "sqlite3 FILE \".restore BACKUP\".",
                     qUtf8Printable(path));
        else if (name != m_fileName)
            qWarning("settings file %s: the path now names %s, not the file %s this program had open (a link "
                     "pointed elsewhere); opened anew",
                     qUtf8Printable(path), qUtf8Printable(name), qUtf8Printable(m_fileName));
        else
            qWarning("settings file %s: the file at the path is no longer the one this program had open (replaced "
                     "or removed, or its log removed); opened anew",
                     qUtf8Printable(path));
        detach();
        open();
    }

    // Increases with every connection opened: a write's connection told
    // apart from a later one.
    quint64 generation() const { return m_generation; }
    bool connected() const { return m_db != nullptr; }

    // Closes a connection without the checkpoint a last close makes: it
    // would copy a log that may be another file's into this one, and delete
    // the log and shared memory at the path, which are no longer its own.
    void detach()
    {
        if (m_db)
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        closeDb();
    }

    // The write-ahead log the connection has open, by the name SQLite gave
    // it (beside a link's target); a connection without one (a file system
    // without shared memory) has only the file itself to check.
    void noteWal()
    {
        m_walKnown = false;
        if (single("PRAGMA journal_mode").compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return;
        m_walName = sqlite3_filename_wal(sqlite3_db_filename(m_db, "main"));
        m_walKnown = ::stat(m_walName.constData(), &m_wal) == 0;
    }

    // A descriptor on the settings file, known to be a regular file, and
    // its status; or why not (error ENOENT: none yet).
    struct HeldFile {
        explicit HeldFile(const QString& path) : fd(OpenRegularDescriptor(path, O_RDONLY, &why, &st)), error(errno) {}
        ~HeldFile() { close(); }
        HeldFile(const HeldFile&) = delete;
        HeldFile& operator=(const HeldFile&) = delete;
        void close()
        {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        QString why;
        struct stat st {};
        int fd;
        int error;
    };

    // Opens a connection as m_db; a failure is noted and throws.
    void connect(const QByteArray& name, int flags, const QString& path)
    {
        const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            fail(rc, path);
            closeDb();
            throw StoreError();
        }
        sqlite3_extended_result_codes(m_db, 1);
        m_busyMs = -1;
        setWait();
    }

    // Checks an existing file on connections that cannot write it: a
    // writer's first read rolls back a journal left beside the file, which
    // would change another program's database before it is known to be one.
    // Whether it carries our id; nullopt for one of ours with such a
    // journal, recognised as its pages stand, which the writer rolls back.
    std::optional<bool> recognise(const QString& path, const std::function<bool()>& sameFile)
    {
        connect(path.toUtf8(), SQLITE_OPEN_READONLY, path);
        try {
            if (!sameFile())
                refuseReplaced(path);
            std::optional<bool> stamped;
            if (sqlite3_exec(m_db, "PRAGMA application_id", nullptr, nullptr, nullptr) == SQLITE_READONLY_ROLLBACK) {
                closeDb();
                // Read as the pages stand, the journal left alone; not checked
                // whole, as a transaction cut short leaves pages half written.
                connect(QUrl::fromLocalFile(path).toEncoded() + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        path);
                checkOwnAndWhole(path, false);
            } else {
                stamped = checkOwnAndWhole(path, true);
            }
            closeDb();
            return stamped;
        } catch (const StoreError&) {
            closeDb();
            throw;
        }
    }

    // Reads only. True when the file already carries our application id;
    // false for a new file or one of ours from before the id, which open()
    // stamps. Anything else is refused, as is a damaged file when whole.
    bool checkOwnAndWhole(const QString& path, bool whole)
    {
        const qint64 id = single("PRAGMA application_id").toLongLong();
        QStringList objects;
        forEachRow("SELECT name FROM sqlite_master", [&](sqlite3_stmt* stmt) {
            objects << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        });
        // Our tables are known by their columns, not their names alone: a
        // database whose own "keys" and "vals" are other tables is another
        // program's, refused before the first write (the switch to WAL too).
        if (!ourSchema())
            refuse(path, QStringLiteral("the file is not a settings file of this suite (another program's "
                                        "database with tables of the same names)"));
        if (id != kApplicationId) {
            static const QStringList ours{QStringLiteral("keys"), QStringLiteral("vals"),
                                          QStringLiteral("keys_child"), QStringLiteral("vals_name"),
                                          QStringLiteral("sqlite_sequence")};
            const bool unstampedOurs = id == 0
                                       && std::all_of(objects.cbegin(), objects.cend(),
                                                      [](const QString& o) { return ours.contains(o); })
                                       && (objects.isEmpty()
                                           || (objects.contains(QStringLiteral("keys"))
                                               && objects.contains(QStringLiteral("vals"))));
            if (!unstampedOurs)
                refuse(path, QStringLiteral("the file is not a settings file of this suite (another program's "
                                            "database)"));
        }
        if (!whole)
            return id == kApplicationId;
        // Settings files are small: the full check, which also compares
        // every index with its table, costs little once per process.
        const QString verdict = single("PRAGMA integrity_check");
        if (verdict != QLatin1String("ok"))
            refuse(path, QStringLiteral("the file is damaged (%1)").arg(verdict.left(200)));
        return id == kApplicationId;
    }

    // Whether each of our tables and indexes the file holds has our columns,
    // in our order, and each index is on our table.
    bool ourSchema()
    {
        struct Object {
            const char* type;
            const char* table;
            QStringList columns;
        };
        static const std::map<QString, Object> ours{
            {QStringLiteral("keys"), {"table", "keys", {"id", "parent", "name", "fold"}}},
            {QStringLiteral("vals"), {"table", "vals", {"id", "key", "name", "fold", "type", "data"}}},
            {QStringLiteral("keys_child"), {"index", "keys", {"parent", "fold"}}},
            {QStringLiteral("vals_name"), {"index", "vals", {"key", "fold"}}},
        };
        const auto text = [](sqlite3_stmt* stmt, int col) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)));
        };
        bool same = true;
        forEachRow("SELECT type, name, tbl_name FROM sqlite_master", [&](sqlite3_stmt* stmt) {
            const auto found = ours.find(text(stmt, 1));
            if (found == ours.end())
                return;
            const Object& object = found->second;
            if (text(stmt, 0) != QLatin1String(object.type) || text(stmt, 2) != QLatin1String(object.table)) {
                same = false;
                return;
            }
            // Reads only; the name is one of ours, so it is safe in the text.
            const std::string info = std::string(object.type == std::string_view("table") ? "PRAGMA table_info("
                                                                                           : "PRAGMA index_info(")
                                     + found->first.toStdString() + ")";
            const int nameColumn = object.type == std::string_view("table") ? 1 : 2;
            QStringList columns;
            forEachRow(info.c_str(), [&](sqlite3_stmt* row) { columns << text(row, nameColumn); });
            if (columns != object.columns)
                same = false;
        });
        return same;
    }

    // The first column of the first row of a read; a failure throws.
    QString single(const char* sql)
    {
        QString first;
        bool seen = false;
        forEachRow(sql, [&](sqlite3_stmt* stmt) {
            if (!seen)
                first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            seen = true;
        });
        return first;
    }

    void forEachRow(const char* sql, const std::function<void(sqlite3_stmt*)>& row)
    {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            row(stmt);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            fail(rc, m_path.isEmpty() ? RegistryStore::filePath() : m_path);
            throw StoreError();
        }
    }

    [[noreturn]] void refuse(const QString& path, const QString& cause)
    {
        note(QStringLiteral("settings file %1: %2").arg(path, cause));
        throw StoreError();
    }
    [[noreturn]] void refuseReplaced(const QString& path)
    {
        refuse(path, QStringLiteral("it was replaced while it was opened; it was left as it was"));
    }

    // Other processes of the user write the same file: wait for their locks,
    // as long as the calling thread may.
    void setWait()
    {
        const int ms = onWindowThread() ? kWindowThreadWaitMs : kBackgroundWaitMs;
        if (m_db && ms != m_busyMs) {
            sqlite3_busy_handler(m_db, &Store::busyWait, this);
            m_busyMs = ms;
        }
    }

    // SQLite's own timed wait, but a long one says so once it has lasted a
    // moment: that it waits, for what and how long at most.
    static int busyWait(void* self, int count)
    {
        Store& s = *static_cast<Store*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (count == 0) {
            s.m_waitStart = now;
            s.m_waitNoted = false;
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - s.m_waitStart).count();
        if (waited >= s.m_busyMs || s.m_lockGivenUp)
            return 0;
        if (!s.m_waitNoted && s.m_busyMs > kWindowThreadWaitMs && waited >= kWaitNoticeMs) {
            s.m_waitNoted = true;
            const QString note = QStringLiteral("settings file %1: another program holds the file locked; waiting "
                                                "up to %2 s for it")
                                     .arg(s.m_path.isEmpty() ? RegistryStore::filePath() : s.m_path)
                                     .arg(s.m_busyMs / 1000);
            if (t_waitNotice)
                t_waitNotice(note);
            else
                qWarning("%s", qUtf8Printable(note));
        }
        // Short naps first, as a lock usually goes within milliseconds.
        const int nap = std::min({count < 6 ? 1 << count : 50, int(s.m_busyMs - waited), kWaitNoticeMs});
        sqlite3_sleep(std::max(nap, 1));
        return 1;
    }

    // Notes the cause of a failure with the file's name as the calling
    // thread's last error, and logs each new cause once. Without the store's
    // lock the connection's own message is not read (withDb false).
    void fail(int rc, const QString& path, bool withDb = true)
    {
        note(QStringLiteral("settings file %1: %2").arg(path, causeText(withDb ? m_db : nullptr, rc, path)),
             (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED);
    }
    // locked: the cause is another program's lock.
    void note(const QString& message, bool locked = false)
    {
        t_lastError = message;
        t_lastLocked = locked;
        if (t_quiet)
            return;
        // Given up waiting: one line for every lock met from now on.
        if (locked && m_lockGivenUp) {
            if (!m_lockGivenUpSaid.exchange(true))
                qWarning("%s; as waiting for it was given up, this program's writes fail at once while the lock "
                         "lasts, and are not saved",
                         qUtf8Printable(message));
            return;
        }
        std::lock_guard lock(m_logMutex);
        if (message != m_logged)
            qWarning("%s", qUtf8Printable(message));
        m_logged = message;
        m_loggedSinceSuccess = true;
    }
    // A call went through: the next failure is a new one, logged even when
    // its cause is the last one logged (a lock held again, hours later).
    void succeeded()
    {
        if (!m_loggedSinceSuccess.exchange(false))
            return;
        std::lock_guard lock(m_logMutex);
        m_logged.clear();
    }
    void failed(int rc) { fail(rc, m_path.isEmpty() ? RegistryStore::filePath() : m_path); }

    // The user gave up waiting for another program's lock: see
    // RegistryStore::stopWaitingForLock().
    void giveUpWaiting()
    {
        m_lockGivenUp = true;
        m_lockGivenUpSaid = false;
    }
    // A write went through: the lock has gone, and is waited for again.
    void wroteThrough()
    {
        if (m_lockGivenUp.exchange(false) && m_lockGivenUpSaid.exchange(false))
            qWarning("settings file %s: the lock another program held has gone; writes go through again",
                     qUtf8Printable(RegistryStore::filePath()));
    }
    // Whether the calling thread's failure is one more lock not waited for,
    // which note() has said for all of them.
    bool givenUpOnLock() const { return m_lockGivenUp && t_lastLocked; }

    // Each thread sees the outcome of its own last call.
    static thread_local QString t_lastError;
    static thread_local bool t_lastLocked; // the last failure was another program's lock
    static thread_local bool t_quiet; // check()'s caller tells the user itself

    void closeDb()
    {
        for (auto& [sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
        m_statements.clear();
        if (m_db)
            sqlite3_close(m_db);
        m_db = nullptr;
        m_path.clear();
        m_fileName.clear();
        m_walKnown = false;
    }

    void exec(const char* sql)
    {
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            fail(rc, m_path.isEmpty() ? RegistryStore::filePath() : m_path);
            throw StoreError();
        }
    }

    void rollback()
    {
        if (m_db && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    sqlite3_stmt* statement(const char* sql)
    {
        auto it = m_statements.find(sql);
        if (it != m_statements.end())
            return it->second;
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            failed(rc);
            throw StoreError();
        }
        m_statements.emplace(sql, stmt);
        return stmt;
    }

    int changes() const { return sqlite3_changes(m_db); }
    qint64 lastId() const { return sqlite3_last_insert_rowid(m_db); }

    // Open handles, under a lock of their own: closing one never waits for
    // a thread that waits for another process.
    bool hasHandle(RegKeyHandle* key)
    {
        std::lock_guard lock(m_handleMutex);
        return m_handles.count(key) != 0;
    }
    void addHandle(RegKeyHandle* key)
    {
        std::lock_guard lock(m_handleMutex);
        m_handles.insert(key);
    }
    bool removeHandle(RegKeyHandle* key)
    {
        std::lock_guard lock(m_handleMutex);
        return m_handles.erase(key) != 0;
    }

private:
    sqlite3* m_db = nullptr;
    QString m_path;     // the settings path, absolute
    QString m_fileName; // the file SQLite opened for it, links resolved
    struct stat m_file {};
    quint64 m_generation = 0;
    QByteArray m_walName;
    struct stat m_wal {};
    bool m_walKnown = false;
    int m_busyMs = -1;
    std::chrono::steady_clock::time_point m_waitStart;
    bool m_waitNoted = false;
    std::map<std::string, sqlite3_stmt*> m_statements;
    std::mutex m_handleMutex;
    std::unordered_set<RegKeyHandle*> m_handles;
    std::mutex m_logMutex;
    QString m_logged;
    std::atomic<bool> m_loggedSinceSuccess{false};
    std::atomic<bool> m_lockGivenUp{false};
    std::atomic<bool> m_lockGivenUpSaid{false};
};

thread_local QString Store::t_lastError;
thread_local bool Store::t_lastLocked = false;
thread_local bool Store::t_quiet = false;

// SQLite's own notes (a log recovered, a file unlinked or renamed while
// open, an I/O error with its errno) in the store's category, for a
// diagnosis; set before the library's first use in the process.
void sqliteNote(void*, int code, const char* message)
{
    qCDebug(lcRegistry, "sqlite %d: %s", code, message);
}

Store& store()
{
    static const bool noted = sqlite3_config(SQLITE_CONFIG_LOG, &sqliteNote, nullptr) == SQLITE_OK;
    Q_UNUSED(noted);
    static Store s;
    return s;
}

// One run of a cached statement; reset when it goes out of scope.
class Query {
public:
    Query(Store& s, const char* sql) : m_store(s), m_stmt(s.statement(sql)) {}
    ~Query()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Query& bind(int i, qint64 v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Query& bind(int i, const QString& v)
    {
        const QByteArray utf8 = v.toUtf8();
        sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& bindBlob(int i, const QByteArray& v)
    {
        // A zero-length blob, not NULL, for an empty value.
        sqlite3_bind_blob(m_stmt, i, v.constData() ? v.constData() : "", int(v.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    bool next()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        m_store.failed(rc);
        throw StoreError();
    }
    void run() { next(); }
    qint64 integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    QString text(int col) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col)),
                                 sqlite3_column_bytes(m_stmt, col));
    }
    QByteArray blob(int col) const
    {
        const void* p = sqlite3_column_blob(m_stmt, col);
        return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, col));
    }

private:
    Store& m_store;
    sqlite3_stmt* m_stmt;
};

// A write transaction that takes the file's write lock at once, so that it
// never has to upgrade a read snapshot another process has moved past.
class Transaction {
public:
    explicit Transaction(Store& s) : m_store(s) { m_store.exec("BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!m_done)
            m_store.rollback();
    }
    void commit()
    {
        m_store.exec("COMMIT");
        m_done = true;
    }

private:
    Store& m_store;
    bool m_done = false;
};

// The store's lock, taken as long as the calling thread may wait: another
// thread of this process may itself be waiting for another process's lock.
std::unique_lock<std::timed_mutex> lockStore(Store& s)
{
    if (!onWindowThread()) {
        std::unique_lock lock(s.mutex);
        return lock;
    }
    std::unique_lock lock(s.mutex, std::chrono::milliseconds(kWindowThreadWaitMs));
    if (!lock.owns_lock())
        s.fail(SQLITE_BUSY, RegistryStore::filePath(), false);
    return lock;
}

enum class Call { Reads, Writes };

template <class F>
RegStatus guarded(F&& f, Call call = Call::Reads)
{
    Store& s = store();
    Store::t_lastError.clear();
    Store::t_lastLocked = false;
    const auto lock = lockStore(s);
    if (!lock.owns_lock())
        return kRegStoreFailed;
    try {
        if (call == Call::Writes)
            s.openOnPath();
        else
            s.open();
        s.setWait();
        const RegStatus rc = f(s);
        s.succeeded();
        if (call == Call::Writes && rc == kRegSuccess)
            s.wroteThrough();
        return rc;
    } catch (const StoreError&) {
        s.rollback();
        return kRegStoreFailed;
    }
}

// A write nobody may notice failing leaves one line in the log; those
// that meet a lock no longer waited for, one line for all of them.
RegStatus logged(const char* what, const QString& name, RegStatus rc)
{
    if (rc != kRegSuccess && !(rc == kRegStoreFailed && store().givenUpOnLock()))
        qCWarning(lcRegistry, "%s \"%s\" failed: status %ld", what, qUtf8Printable(name), long(rc));
    return rc;
}

// Deleting what is not there is no failure.
RegStatus loggedDelete(const char* what, const QString& name, RegStatus rc)
{
    return rc == kRegNotFound ? rc : logged(what, name, rc);
}

bool keyAlive(Store& s, qint64 id)
{
    Query q(s, "SELECT 1 FROM keys WHERE id = ?");
    q.bind(1, id);
    return q.next();
}

RegStatus checkHandle(Store& s, HKEY key, uint32_t needed)
{
    if (!key || (!predefined(key) && !s.hasHandle(key)))
        return kRegInvalidHandle;
    if (!keyAlive(s, key->id))
        return kRegKeyDeleted;
    if ((key->access & needed) != needed)
        return kRegAccessDenied;
    return kRegSuccess;
}

std::optional<qint64> child(Store& s, qint64 parent, const QString& name)
{
    Query q(s, "SELECT id FROM keys WHERE parent = ? AND fold = ?");
    q.bind(1, parent).bind(2, fold(name));
    if (q.next())
        return q.integer(0);
    return std::nullopt;
}

std::optional<qint64> findPath(Store& s, qint64 from, const QStringList& parts)
{
    qint64 id = from;
    for (const QString& part : parts) {
        const auto next = child(s, id, part);
        if (!next)
            return std::nullopt;
        id = *next;
    }
    return id;
}

// The key at parts below from, made where missing, inside the caller's
// transaction.
qint64 createPath(Store& s, qint64 from, const QStringList& parts, bool* created)
{
    qint64 id = from;
    for (const QString& part : parts) {
        if (const auto next = child(s, id, part)) {
            id = *next;
            continue;
        }
        Query q(s, "INSERT INTO keys(parent, name, fold) VALUES (?, ?, ?)");
        q.bind(1, id).bind(2, part).bind(3, fold(part)).run();
        id = s.lastId();
        if (created)
            *created = true;
    }
    return id;
}

// Inside the caller's transaction. An existing value keeps its name's case
// and its place in enumeration.
void putValue(Store& s, qint64 key, const QString& name, uint32_t type, const QByteArray& bytes)
{
    Query q(s, "INSERT INTO vals(key, name, fold, type, data) VALUES (?, ?, ?, ?, ?)"
               " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type,"
               " data = excluded.data");
    q.bind(1, key).bind(2, name).bind(3, fold(name)).bind(4, qint64(type));
    q.bindBlob(5, bytes).run();
}

bool validKeyPath(const QStringList& parts)
{
    for (const QString& part : parts)
        if (part.size() > kMaxKeyName)
            return false;
    return true;
}

HKEY newHandle(Store& s, qint64 id, uint32_t access)
{
    auto* h = new RegKeyHandle{id, access};
    s.addHandle(h);
    return h;
}

// Copies a value out the way the platform does: size only, more-data, or bytes.
RegStatus deliver(uint32_t storedType, const QByteArray& bytes, uint32_t* type, void* data,
                  uint32_t* size)
{
    if (data && !size)
        return kRegInvalidParameter;
    if (type)
        *type = storedType;
    if (!size)
        return kRegSuccess;
    const auto needed = uint32_t(bytes.size());
    if (data && *size < needed) {
        *size = needed;
        return kRegMoreData;
    }
    if (data && needed)
        std::memcpy(data, bytes.constData(), needed);
    *size = needed;
    return kRegSuccess;
}

} // namespace

HKEY const HKEY_CURRENT_USER = &g_currentUser;
HKEY const HKEY_CLASSES_ROOT = &g_classesRoot;

HKEY rootKey(RegRoot root)
{
    return root == RegRoot::ClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
}

RegStatus RegOpenKeyEx(HKEY key, const QString& subKey, uint32_t access, HKEY* result)
{
    if (!result)
        return kRegInvalidParameter;
    *result = nullptr;
    return guarded([&](Store& s) {
        if (const RegStatus rc = checkHandle(s, key, 0))
            return rc;
        const QStringList parts = components(subKey);
        if (!validKeyPath(parts))
            return kRegInvalidParameter;
        const auto id = findPath(s, key->id, parts);
        if (!id)
            return kRegNotFound;
        *result = newHandle(s, *id, access);
        return kRegSuccess;
    });
}

RegStatus RegCreateKeyEx(HKEY key, const QString& subKey, uint32_t access, HKEY* result,
                         RegDisposition* disposition)
{
    if (!result)
        return kRegInvalidParameter;
    *result = nullptr;
    return logged("creating key", subKey, guarded([&](Store& s) {
        const QStringList parts = components(subKey);
        if (!validKeyPath(parts))
            return kRegInvalidParameter;
        Transaction txn(s);
        if (const RegStatus rc = checkHandle(s, key, KeyWrite))
            return rc;
        bool created = false;
        const qint64 id = createPath(s, key->id, parts, &created);
        txn.commit();
        *result = newHandle(s, id, access);
        if (disposition)
            *disposition = created ? RegDisposition::CreatedNew : RegDisposition::OpenedExisting;
        return kRegSuccess;
    }, Call::Writes));
}

RegStatus RegCloseKey(HKEY key)
{
    if (!key)
        return kRegInvalidHandle;
    if (predefined(key))
        return kRegSuccess;
    if (!store().removeHandle(key))
        return kRegInvalidHandle;
    delete key;
    return kRegSuccess;
}

RegStatus RegQueryValueEx(HKEY key, const QString& valueName, uint32_t* type, void* data,
                          uint32_t* size)
{
    return guarded([&](Store& s) {
        if (const RegStatus rc = checkHandle(s, key, KeyRead))
            return rc;
        Query q(s, "SELECT type, data FROM vals WHERE key = ? AND fold = ?");
        q.bind(1, key->id).bind(2, fold(valueName));
        if (!q.next())
            return kRegNotFound;
        return deliver(uint32_t(q.integer(0)), q.blob(1), type, data, size);
    });
}

RegStatus RegSetValueEx(HKEY key, const QString& valueName, uint32_t type, const void* data,
                        uint32_t size)
{
    if ((!data && size) || valueName.size() > kMaxValueName)
        return logged("writing value", valueName, kRegInvalidParameter);
    const QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    return logged("writing value", valueName, guarded([&](Store& s) {
        Transaction txn(s);
        if (const RegStatus rc = checkHandle(s, key, KeyWrite))
            return rc;
        putValue(s, key->id, valueName, type, bytes);
        txn.commit();
        return kRegSuccess;
    }, Call::Writes));
}

namespace {

// writeValues; generation (when given) receives the connection's that
// committed them.
RegStatus writeValuesThrough(RegRoot root, const QString& keyPath, const QList<RegValue>& values,
                             quint64* generation)
{
    const QStringList parts = components(keyPath);
    for (const RegValue& value : values)
        if (value.name.size() > kMaxValueName)
            return logged("writing value", value.name, kRegInvalidParameter);
    return logged("writing values of", keyPath, guarded([&](Store& s) {
        if (!validKeyPath(parts))
            return kRegInvalidParameter;
        Transaction txn(s);
        const qint64 id = createPath(s, rootKey(root)->id, parts, nullptr);
        for (const RegValue& value : values)
            putValue(s, id, value.name, value.type, value.data);
        txn.commit();
        if (generation)
            *generation = s.generation();
        return kRegSuccess;
    }, Call::Writes));
}

} // namespace

RegStatus RegistryStore::writeValues(RegRoot root, const QString& keyPath, const QList<RegValue>& values)
{
    return writeValuesThrough(root, keyPath, values, nullptr);
}

RegStatus RegDeleteValue(HKEY key, const QString& valueName)
{
    return loggedDelete("deleting value", valueName, guarded([&](Store& s) {
        if (const RegStatus rc = checkHandle(s, key, KeyWrite))
            return rc;
        Query q(s, "DELETE FROM vals WHERE key = ? AND fold = ?");
        q.bind(1, key->id).bind(2, fold(valueName)).run();
        return s.changes() ? kRegSuccess : kRegNotFound;
    }, Call::Writes));
}

RegStatus RegEnumKeyEx(HKEY key, uint32_t index, QString* name)
{
    return guarded([&](Store& s) {
        if (const RegStatus rc = checkHandle(s, key, KeyRead))
            return rc;
        Query q(s, "SELECT name FROM keys WHERE parent = ? ORDER BY fold LIMIT 1 OFFSET ?");
        q.bind(1, key->id).bind(2, qint64(index));
        if (!q.next())
            return kRegNoMoreItems;
        if (name)
            *name = q.text(0);
        return kRegSuccess;
    });
}

RegStatus RegEnumValue(HKEY key, uint32_t index, QString* name, uint32_t* type, void* data,
                       uint32_t* size)
{
    return guarded([&](Store& s) {
        if (const RegStatus rc = checkHandle(s, key, KeyRead))
            return rc;
        Query q(s, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
        q.bind(1, key->id).bind(2, qint64(index));
        if (!q.next())
            return kRegNoMoreItems;
        if (name)
            *name = q.text(0);
        return deliver(uint32_t(q.integer(1)), q.blob(2), type, data, size);
    });
}

RegStatus RegQueryInfoKey(HKEY key, uint32_t* subKeys, uint32_t* values, uint32_t* maxValueSize)
{
    return guarded([&](Store& s) {
        if (const RegStatus rc = checkHandle(s, key, KeyRead))
            return rc;
        if (subKeys) {
            Query q(s, "SELECT count(*) FROM keys WHERE parent = ?");
            q.bind(1, key->id).next();
            *subKeys = uint32_t(q.integer(0));
        }
        if (values || maxValueSize) {
            Query q(s, "SELECT count(*), coalesce(max(length(data)), 0) FROM vals WHERE key = ?");
            q.bind(1, key->id).next();
            if (values)
                *values = uint32_t(q.integer(0));
            if (maxValueSize)
                *maxValueSize = uint32_t(q.integer(1));
        }
        return kRegSuccess;
    });
}

RegStatus RegDeleteKey(HKEY key, const QString& subKey)
{
    return loggedDelete("deleting key", subKey, guarded([&](Store& s) {
        Transaction txn(s);
        if (const RegStatus rc = checkHandle(s, key, KeyWrite))
            return rc;
        const auto id = findPath(s, key->id, components(subKey));
        if (!id)
            return kRegNotFound;
        if (*id == g_currentUser.id || *id == g_classesRoot.id)
            return kRegAccessDenied;
        {
            Query q(s, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
            q.bind(1, *id);
            if (q.next())
                return kRegAccessDenied;
        }
        Query(s, "DELETE FROM vals WHERE key = ?").bind(1, *id).run();
        Query(s, "DELETE FROM keys WHERE id = ?").bind(1, *id).run();
        txn.commit();
        return kRegSuccess;
    }, Call::Writes));
}

RegStatus RegDeleteTree(HKEY key, const QString& subKey)
{
    return loggedDelete("deleting tree", subKey, guarded([&](Store& s) {
        Transaction txn(s);
        if (const RegStatus rc = checkHandle(s, key, KeyWrite))
            return rc;
        const QStringList parts = components(subKey);
        const auto id = findPath(s, key->id, parts);
        if (!id)
            return kRegNotFound;
        // Without a sub-key the key itself stays, emptied.
        const bool keepTop = parts.isEmpty();
        Query(s, "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL"
                 " SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id)"
                 " DELETE FROM vals WHERE key IN sub")
            .bind(1, *id)
            .run();
        Query(s, "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL"
                 " SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id)"
                 " DELETE FROM keys WHERE id IN sub AND (?2 = 0 OR id <> ?1)")
            .bind(1, *id)
            .bind(2, qint64(keepTop))
            .run();
        txn.commit();
        return kRegSuccess;
    }, Call::Writes));
}

QStringList RegistryStore::valueNames(RegRoot root, const QString& keyPath)
{
    QStringList names;
    HKEY key = nullptr;
    if (RegOpenKeyEx(rootKey(root), keyPath, KeyRead, &key) != kRegSuccess)
        return names;
    // One query: enumerating by index sorts the key's values, data and all,
    // once for every name.
    const RegStatus rc = guarded([&](Store& s) {
        if (const RegStatus denied = checkHandle(s, key, KeyRead))
            return denied;
        Query q(s, "SELECT name FROM vals WHERE key = ? ORDER BY id");
        q.bind(1, key->id);
        while (q.next())
            names.append(q.text(0));
        return kRegSuccess;
    });
    RegCloseKey(key);
    if (rc != kRegSuccess)
        names.clear();
    return names;
}

QList<RegValue> RegistryStore::notInFile(RegRoot root, const QString& keyPath, const QList<RegValue>& values)
{
    Store& s = store();
    // The store's lock: no open of the store's own meanwhile, whose checks
    // close a descriptor on the file and with it this connection's locks.
    const auto lock = lockStore(s);
    const QString path = filePath();
    // SQLite opens the file and its companions by name: only regular files.
    bool readable = lock.owns_lock() && NonRegularKind(path).isEmpty();
    const QString name = sqliteName(path);
    for (const char* companion : {"-journal", "-wal", "-shm"})
        readable = readable && NonRegularKind(name + QLatin1String(companion)).isEmpty();
    if (!readable)
        return values;
    sqlite3* db = nullptr;
    QList<RegValue> missing = values;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, onWindowThread() ? kWindowThreadWaitMs : kBackgroundWaitMs);
        sqlite3_stmt* keyQuery = nullptr;
        sqlite3_stmt* valueQuery = nullptr;
        sqlite3_prepare_v2(db, "SELECT id FROM keys WHERE parent = ? AND fold = ?", -1, &keyQuery, nullptr);
        sqlite3_prepare_v2(db, "SELECT type, data FROM vals WHERE key = ? AND fold = ?", -1, &valueQuery, nullptr);
        const auto bindText = [](sqlite3_stmt* stmt, int i, const QString& text) {
            const QByteArray utf8 = text.toUtf8();
            sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        std::optional<qint64> key = rootKey(root)->id;
        for (const QString& part : components(keyPath)) {
            if (!key || !keyQuery)
                break;
            sqlite3_reset(keyQuery);
            sqlite3_bind_int64(keyQuery, 1, *key);
            bindText(keyQuery, 2, fold(part));
            key = sqlite3_step(keyQuery) == SQLITE_ROW ? std::optional<qint64>(sqlite3_column_int64(keyQuery, 0))
                                                       : std::nullopt;
        }
        if (key && valueQuery) {
            missing.removeIf([&](const RegValue& value) {
                sqlite3_reset(valueQuery);
                sqlite3_bind_int64(valueQuery, 1, *key);
                bindText(valueQuery, 2, fold(value.name));
                if (sqlite3_step(valueQuery) != SQLITE_ROW)
                    return false;
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(valueQuery, 1));
                const QByteArray data(bytes, sqlite3_column_bytes(valueQuery, 1));
                return uint32_t(sqlite3_column_int64(valueQuery, 0)) == value.type && data == value.data;
            });
        }
        sqlite3_finalize(keyQuery);
        sqlite3_finalize(valueQuery);
    }
    sqlite3_close(db);
    return missing;
}

RegStatus RegistryStore::writeValuesConfirmed(RegRoot root, const QString& keyPath, const QList<RegValue>& values)
{
    QList<RegValue> pending = values;
    for (int pass = 0; pass < 2; ++pass) {
        quint64 writer = 0;
        if (const RegStatus rc = writeValuesThrough(root, keyPath, pending, &writer); rc != kRegSuccess)
            return rc;
        pending = notInFile(root, keyPath, pending);
        if (pending.isEmpty())
            return kRegSuccess;
        Store& s = store();
        const auto lock = lockStore(s);
        // The connection that committed them still writes the file and the
        // log the path names, and the read-back read those: the values it
        // found otherwise or not at all were written or deleted there by
        // another program after ours landed. Ours are no longer to be
        // written over them.
        if (lock.owns_lock() && s.connected() && s.generation() == writer && !s.offPath()) {
            qCDebug(lcRegistry, "settings file %s: %lld of the values written under \"%s\" were changed since by "
                                "another program",
                    qUtf8Printable(filePath()), static_cast<long long>(pending.size()), qUtf8Printable(keyPath));
            return kRegSuccess;
        }
        qCWarning(lcRegistry, "settings file %s: %lld of the values written under \"%s\" are not in the file at its "
                              "path",
                  qUtf8Printable(filePath()), static_cast<long long>(pending.size()), qUtf8Printable(keyPath));
        // Written again through a connection opened on the file the path names now.
        if (lock.owns_lock())
            s.detach();
    }
    Store::t_lastError = QStringLiteral("settings file %1: what was written did not reach the file at its path")
                             .arg(filePath());
    return logged("writing values of", keyPath, kRegStoreFailed);
}

namespace {

// A relative settings name made absolute against the working folder of its
// first use: programs change their working folder (a watch list moves to
// its lists folder), and the same name must go on naming the same file.
QString absoluteOnce(const QString& name)
{
    if (QDir::isAbsolutePath(name))
        return name;
    static std::mutex made;
    static std::map<QString, QString> absolute;
    std::lock_guard lock(made);
    auto [it, isNew] = absolute.try_emplace(name);
    if (isNew) {
        // Not cleaned past a "..": after a link that is not the folder before it.
        const QString joined = QDir::currentPath() + QLatin1Char('/') + name;
        it->second = name.split(QLatin1Char('/')).contains(QLatin1String("..")) ? joined : QDir::cleanPath(joined);
    }
    return it->second;
}

} // namespace

QString RegistryStore::filePath()
{
    const QString named = qEnvironmentVariable("HALV_REGISTRY");
    if (!named.isEmpty()) {
        const QString path = absoluteOnce(named);
        // The programs this one starts, in whatever folder it is in by then,
        // open the same file.
        if (path != named)
            qputenv("HALV_REGISTRY", QFile::encodeName(path));
        return path;
    }
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return absoluteOnce(config + QStringLiteral("/halv/registry.db"));
}

void RegistryStore::close()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.closeConnection();
    Store::t_lastError.clear();
}

bool RegistryStore::check(QString* message, std::function<void(const QString&)> onWait)
{
    Store& s = store();
    Store::t_lastError.clear();
    Store::t_quiet = true;
    t_startupCheck = true;
    t_waitNotice = std::move(onWait);
    bool ok = false;
    {
        const auto lock = lockStore(s);
        try {
            if (lock.owns_lock()) {
                s.openOnPath();
                ok = true;
            }
        } catch (const StoreError&) {
        }
    }
    Store::t_quiet = false;
    t_startupCheck = false;
    t_waitNotice = nullptr;
    if (!ok && message)
        *message = Store::t_lastError;
    return ok;
}

void RegistryStore::stopWaitingForLock()
{
    store().giveUpWaiting();
}

QString RegistryStore::problemAdvice()
{
    return QStringLiteral("The file is left as it is. Move it away to start with new settings, or name "
                          "another settings file in the environment variable HALV_REGISTRY.");
}

QString RegistryStore::lastError()
{
    return Store::t_lastError;
}

} // namespace halv
