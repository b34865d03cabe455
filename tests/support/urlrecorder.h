#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace halvtest {

// Takes the web and file addresses the desktop would open, so no browser
// starts; the handlers go with the object.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder();
    ~UrlRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace halvtest
