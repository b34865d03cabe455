// news: the stand-in for the outside news program. One window per process,
// for the symbol and window name of its command line ("-s SYM -n NAME").
#include "outside/news/newsoptions.h"
#include "outside/news/newswindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    NewsWindow window(NewsOptions::parse(args));
    window.show();
    return app.exec();
}
