#include "controls/listdialogs/delimitedexport.h"

#include "controls/listdialogs/listdialogslog.h"

#include <QFile>
#include <QSaveFile>

namespace halv {

namespace {

constexpr char kLineEnd[] = "\r\n";

} // namespace

DelimitedExport::DelimitedExport(int delimiter, bool includeNames, bool append)
    : m_delimiter(delimiter == 1 ? '\t' : ','), m_includeNames(includeNames), m_append(append)
{
}

QByteArray DelimitedExport::Line(const QStringList& fields) const
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += m_delimiter;
        line += fields[i].toUtf8();
    }
    return line;
}

bool DelimitedExport::Flush(QIODevice& out, QByteArray& chunk) const
{
    if (chunk.isEmpty())
        return true;
    const bool ok = out.write(chunk) == chunk.size();
    chunk.clear();
    return ok;
}

bool DelimitedExport::WriteTo(QIODevice& out, const QStringList& names, int rowCount, const CellText& cell) const
{
    const int columns = int(names.size());
    QByteArray chunk;
    if (m_includeNames) {
        chunk = Line(names);
        chunk += kLineEnd;
    }
    for (int row = 0; row < rowCount; ++row) {
        for (int col = 0; col < columns; ++col) {
            if (col > 0)
                chunk += m_delimiter;
            chunk += cell(row, col).toUtf8();
        }
        chunk += kLineEnd;
        if ((row + 1) % kChunkRows == 0 && !Flush(out, chunk))
            return false;
    }
    return Flush(out, chunk);
}

DelimitedExport::Result DelimitedExport::Write(const QString& path, const QStringList& names, int rowCount,
                                               const CellText& cell, QString* errorText) const
{
    auto fail = [&](Result result, const QString& why) {
        qCWarning(lcListDialogs) << "delimited export to" << path << "failed:" << why;
        if (errorText)
            *errorText = why;
        return result;
    };
    if (m_append) {
        QFile file(path);
        // Append mode adds to a file the dialog found; it never creates one.
        if (!file.exists())
            return fail(Result::OpenFailed, QStringLiteral("the file does not exist"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return fail(Result::OpenFailed, file.errorString());
        if (!WriteTo(file, names, rowCount, cell) || !file.flush())
            return fail(Result::WriteFailed, file.errorString());
        file.close();
        return Result::Ok;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(Result::OpenFailed, file.errorString());
    if (!WriteTo(file, names, rowCount, cell)) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(Result::WriteFailed, why);
    }
    if (!file.commit())
        return fail(Result::WriteFailed, file.errorString());
    return Result::Ok;
}

} // namespace halv
