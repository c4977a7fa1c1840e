#include "WardelLauncher.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The check and the client's start need no display; only a message does.
    QString problem;
    int code = 0;
    {
        QCoreApplication app(argc, argv);
        WardelLauncher launcher(QCoreApplication::applicationDirPath());
        code = launcher.run(app.arguments().mid(1), &problem);
    }
    if (problem.isEmpty())
        return code;
    QApplication app(argc, argv);
    WardelLauncher(QCoreApplication::applicationDirPath()).showProblem(problem);
    return code;
}
