#pragma once

#include <install/IntegrityCheck.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The launcher Wardel: checks the program folder against its install manifest (every file's
// size and SHA-256, and no library that no manifest lists) and then starts the client with
// the argument its start-up looks for. A damaged installation is reported with the names of
// the files, and the client is not started.
//
// It links Qt and the static install checks only, so that it can report a damaged or missing
// library of ours; it needs a display only for the message. Main thread only.
class WardelLauncher
{
    Q_DECLARE_TR_FUNCTIONS(WardelLauncher)

public:
    explicit WardelLauncher(const QString &programFolder);

    // Checks, then starts the client; the process's exit code. When the user must be told
    // why the client did not start, *problem holds the message (translated).
    int run(const QStringList &clientArguments, QString *problem);
    // The message box of a problem; needs a QApplication.
    void showProblem(const QString &text) const;

    // The user's message for a report that is not intact.
    QString problemText(const Install::IntegrityReport &report) const;

    static QString clientExecutable(const QString &programFolder);

private:
    void loadTranslator();
    QString productName() const;

    QString m_strProgramFolder;
};
