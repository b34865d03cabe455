#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace halv {

// Where edits that could not be saved go at a close that cannot wait: a file
// of a name no file has, "<base> (recovered)" or "<base> (recovered N)", in
// the first of the folders that takes it. Nothing is ever written over
// another file, the document's own included.
class RecoveryCopy {
public:
    using Write = std::function<bool(const QString& path, QString* why)>;
    struct Outcome {
        QString kept;  // the file written; empty when no folder took it
        QString tried; // the last name tried
        QString why;   // the last refusal
    };
    // folders in the order to try, each once; extension without its dot.
    static Outcome Keep(const QStringList& folders, const QString& base, const QString& extension,
                        const QString& own, const Write& write);
};

} // namespace halv
