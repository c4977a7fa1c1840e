#include "WardelLauncher.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    WardelLauncher launcher(QCoreApplication::applicationDirPath());
    return launcher.run(app.arguments().mid(1));
}
