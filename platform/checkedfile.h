#pragma once

// The one way a document the user names is written: whole or not at all,
// every step that can fail checked (each write, the flush of what is held,
// the sync to disk, the close, the rename), the cause handed back in the
// system's words and the old file left byte for byte. A full disk that
// takes part of the last block is a failure, never a shorter file.
//
// Replace writes a new copy beside the target and renames it over the old
// file; Append adds to the file's end and takes back what it added when a
// later step fails. Both refuse what is no file to write (a pipe, a device,
// a socket, a folder, a loop of links: see NotAWriteTarget) and a read-only
// file (see ReadOnlyTarget), leaving it as it was.
//
// Writes are held in memory up to kHoldBytes and written in blocks, so a
// caller may write row by row; a write that fails makes every later one
// fail, and Commit then says why.

#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

namespace halv {

class CheckedFile : public QIODevice {
public:
    enum class Mode {
        Replace,
        Append, // creates the file when it is missing
    };
    static constexpr qint64 kHoldBytes = 64 * 1024;

    CheckedFile(const QString& path, Mode mode);
    // An open file not committed is dropped: the copy removed, an append
    // taken back.
    ~CheckedFile() override;

    // Checks the target and opens the copy (Replace) or the file (Append).
    bool Open();
    // Writes what is held, syncs and closes, and for Replace renames the
    // copy over the target. false: nothing changed, ErrorString() says why.
    bool Commit();
    // Drops what was written; the old file stays as it was.
    void Cancel();

    // The target was refused as it stands (no file, or read-only), rather
    // than failing while it was written.
    bool Refused() const { return m_refused; }
    // Why the last step failed, in words a user can act on.
    QString ErrorString() const { return m_why; }

    // Why path is refused as it stands, before anything is written: what
    // NotAWriteTarget or ReadOnlyTarget says; empty when it may be written.
    static QString Refusal(const QString& path);

    // The whole of bytes written to path in mode: Open, one write, Commit.
    static bool WriteWhole(const QString& path, Mode mode, const QByteArray& bytes, QString* why = nullptr,
                           bool* refused = nullptr);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool Fail(const QString& why);
    // Writes data to the descriptor, all of it or a failure.
    bool WriteOut(const char* data, qint64 size);
    // Writes what is held.
    bool WriteHeld();
    int Descriptor() const;
    // Puts an append's file back as it was before the append.
    void TakeBack();

    QString m_path;
    Mode m_mode;
    QSaveFile m_copy;   // Replace
    int m_appendFd = -1; // Append
    qint64 m_before = 0;
    bool m_existed = true;
    QByteArray m_held;
    QString m_why;
    bool m_failed = false;
    bool m_refused = false;
    bool m_done = false;
};

} // namespace halv
