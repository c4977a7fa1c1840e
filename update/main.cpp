#include <Update/UpdateProgram.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    Update::UpdateProgram::prepareApplication();
    QApplication app(argc, argv);
    Update::UpdateProgram program;
    return program.run(app, app.arguments().mid(1));
}
