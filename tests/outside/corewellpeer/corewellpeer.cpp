// A second suite process for the Corewell tests: it starts as the main program
// does, asking IsSuiteRunning(0). It prints "RUNNING" and exits with 1 when
// another instance holds the name; otherwise it prints "CLAIMED" and keeps the
// name until it is killed.
#include "outside/corewell/corewell.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (Corewell::IsSuiteRunning(0)) {
        std::puts("RUNNING");
        return 1;
    }
    std::puts("CLAIMED");
    std::fflush(stdout);
    return app.exec();
}
