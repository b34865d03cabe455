#pragma once

#include <QString>

namespace halvtest {

// The temporary folder that holds this test process's registry file and
// documents folder; removed when the process ends.
QString tempRoot();

// Path of a program built into build/bin.
QString binPath(const QString& program);

// A TCP port on 127.0.0.1 that nothing listens on right now, kept for this
// process: no other test process gets it and no outgoing connection takes it.
quint16 freePort();

} // namespace halvtest
