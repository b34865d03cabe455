#include "common/delimitedtextfile.h"

#include "platform/checkedfile.h"
#include "platform/regularfile.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <algorithm>

namespace halv {

QByteArray DelimitedTextFile::AsIs(const QByteArray& field, char /*delimiter*/)
{
    return field;
}

QByteArray DelimitedTextFile::QuotedWhenNeeded(const QByteArray& field, char delimiter)
{
    if (!field.contains(delimiter) && !field.contains('"') && !field.contains('\n') && !field.contains('\r'))
        return field;
    QByteArray quoted = field;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

QByteArray DelimitedTextFile::QuotedWithComma(const QByteArray& field, char delimiter)
{
    QByteArray text = field;
    text.replace('\r', ' ').replace('\n', ' ');
    if (delimiter != ',')
        return text.replace(delimiter, ' ');
    text.replace("\"", "\"\"");
    return '"' + text + '"';
}

QByteArray DelimitedTextFile::Line(const QList<QByteArray>& fields) const
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += m_delimiter;
        line += m_quoting(fields[i], m_delimiter);
    }
    return line;
}

DelimitedTextFile::Result DelimitedTextFile::Write(const QString& path, Mode mode,
                                                   const std::function<bool(QIODevice&)>& body,
                                                   const QLoggingCategory& category, QString* errorText,
                                                   Encoding encoding)
{
    auto fail = [&](Result result, const QString& why) {
        qCWarning(category, "delimited text to %s failed: %s", qUtf8Printable(path), qUtf8Printable(why));
        if (errorText)
            *errorText = why;
        return result;
    };
    // A pipe, a device, a socket, a folder or a loop of links is no file to
    // write: an append would wait on the pipe or feed the device, an
    // overwrite would replace it with a file. A read-only file is left too.
    if (const QString refusal = CheckedFile::Refusal(path); !refusal.isEmpty())
        return fail(Result::Refused, refusal);
    if (mode != Mode::Overwrite) {
        if (mode == Mode::AppendExisting && !QFile::exists(path))
            return fail(Result::OpenFailed, QStringLiteral("the file does not exist"));
        // The rows are made whole first: converted to the file's encoding,
        // and added in full or not at all.
        QBuffer rows;
        rows.open(QIODevice::WriteOnly);
        if (!body(rows))
            return fail(Result::WriteFailed, QStringLiteral("the rows could not be made"));
        QByteArray bytes = rows.data();
        std::optional<Encoding> existing;
        // Only a regular file is read for its encoding: a device or a pipe
        // given as the target would never end.
        if (QFile old(path); OpenRegularFile(old))
            existing = FileEncoding(old);
        if (existing && *existing != encoding) {
            if (*existing == Encoding::Utf8) {
                bytes = QString::fromLatin1(bytes).toUtf8();
            } else {
                const QString text = QString::fromUtf8(bytes);
                if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; }))
                    return fail(Result::WriteFailed,
                                QStringLiteral("the file holds single-byte (Latin-1) text, which cannot hold every "
                                               "character of the rows; nothing was added"));
                bytes = text.toLatin1();
            }
        }
        CheckedFile file(path, CheckedFile::Mode::Append);
        if (!file.Open())
            return fail(file.Refused() ? Result::Refused : Result::OpenFailed, file.ErrorString());
        if (file.write(bytes) != bytes.size() || !file.Commit())
            return fail(file.Refused() ? Result::Refused : Result::WriteFailed, file.ErrorString());
        return Result::Ok;
    }
    // Every row reaches the disk, checked, before the copy replaces the old
    // file: a full disk fails the export and leaves the old file whole.
    CheckedFile file(path, CheckedFile::Mode::Replace);
    if (!file.Open())
        return fail(file.Refused() ? Result::Refused : Result::OpenFailed, file.ErrorString());
    if (!body(file) || !file.Commit()) {
        file.Cancel();
        const QString why = file.ErrorString();
        return fail(file.Refused() ? Result::Refused : Result::WriteFailed,
                    why.isEmpty() ? QStringLiteral("the rows could not be made") : why);
    }
    return Result::Ok;
}

std::optional<DelimitedTextFile::Encoding> DelimitedTextFile::FileEncoding(QIODevice& file)
{
    // In pieces, each cut before a character that runs past its end.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray pending;
    bool high = false;
    for (;;) {
        const QByteArray piece = file.read(kPiece);
        const bool last = piece.isEmpty();
        pending += piece;
        qsizetype cut = pending.size();
        if (!last) {
            // A lead byte among the last three whose character is not whole yet.
            for (qsizetype i = pending.size() - 1; i >= 0 && i >= pending.size() - 3; --i) {
                const uchar c = uchar(pending[i]);
                if (c < 0x80)
                    break;
                if (c >= 0xC0) {
                    const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                    if (pending.size() - i < length)
                        cut = i;
                    break;
                }
            }
        }
        const QByteArrayView whole(pending.constData(), cut);
        if (std::any_of(whole.begin(), whole.end(), [](char c) { return uchar(c) >= 0x80; })) {
            high = true;
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // Converted to text at once: the decoder's result decodes only then.
            const QString text = utf8.decode(whole);
            if (utf8.hasError())
                return Encoding::Latin1;
        }
        pending.remove(0, cut);
        if (last)
            break;
    }
    return high ? std::optional<Encoding>(Encoding::Utf8) : std::nullopt;
}

} // namespace halv
