#pragma once

#include <QString>

namespace halvtest {

// The temporary folder that holds this test process's registry file and
// documents folder; removed when the process ends.
QString tempRoot();

// Path of a program built into build/bin.
QString binPath(const QString& program);

// build/test-output, where tests leave screenshots and other files to look
// at; created when missing.
QString outputDir();

// A TCP port on 127.0.0.1 that nothing listens on right now, kept for this
// process: no other test process gets it and no outgoing connection takes it.
quint16 freePort();

// For a test that makes nyrolink listen on its default ports (5009, 9200,
// 9100, 9300): waits until no other test process holds them, then holds them
// until this process ends.
void holdDefaultPorts();

} // namespace halvtest
