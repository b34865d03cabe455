#include "common/delimitedtextfile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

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
                                                   const QLoggingCategory& category, QString* errorText)
{
    auto fail = [&](Result result, const QString& why) {
        qCWarning(category, "delimited text to %s failed: %s", qUtf8Printable(path), qUtf8Printable(why));
        if (errorText)
            *errorText = why;
        return result;
    };
    if (mode != Mode::Overwrite) {
        QFile file(path);
        if (mode == Mode::AppendExisting && !file.exists())
            return fail(Result::OpenFailed, QStringLiteral("the file does not exist"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return fail(Result::OpenFailed, file.errorString());
        if (!body(file) || !file.flush())
            return fail(Result::WriteFailed, file.errorString());
        file.close();
        return Result::Ok;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(Result::OpenFailed, file.errorString());
    if (!body(file)) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(Result::WriteFailed, why);
    }
    if (!file.commit())
        return fail(Result::WriteFailed, file.errorString());
    return Result::Ok;
}

} // namespace halv
