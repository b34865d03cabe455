#pragma once

// A list's document and its file manager, as the program makes them, without
// the registry: for the file tests and the file's fuzz target.

#include "quoteboard/core/listdocument.h"
#include "quoteboard/core/quoteboardfilemanager.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

namespace halvtest {

struct List {
    halv::CListDocument doc;
    halv::CQuoteboardFileManager files{false};
    List()
    {
        files.ApplyToDocument(doc);
        doc.Reset();
    }
    void Read(const QByteArray& bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        files.ReadListStream(buffer, QString());
    }
    QByteArray Text() { return files.BuildListBytes(); }
};

} // namespace halvtest
