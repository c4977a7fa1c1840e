#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The start-up's integrity step. In an installed program folder, one with an install manifest,
// the client runs only as the launcher Wardel starts it: the launcher checks every installed
// file and passes the manifest's digest as an argument, which this step compares with the
// manifest; and no library may lie where the client loads libraries from unless a manifest
// lists it. A client started directly hands its start over to the launcher.
// A folder without a manifest (the build tree, a test's copy of it) is not checked; the log
// says so.
//
// Main thread only.
class StartupIntegrity
{
    Q_DECLARE_TR_FUNCTIONS(StartupIntegrity)

public:
    enum class Verdict {
        Start, // go on with the start-up
        HandOver, // start the launcher instead and end
        Refuse // show the message and end
    };

    struct Decision
    {
        Verdict verdict = Verdict::Start;
        QString message; // the user's notice when refused
        QString log; // what was found, for the log
    };

    // arguments: the client's command line after the program's name.
    static Decision decide(const QString &programFolder, const QStringList &arguments);
    // Decides and acts; false when the start-up ends here, with *exitCode.
    static bool check(const QString &programFolder, const QStringList &arguments, int *exitCode);

    static QString launcherPath(const QString &programFolder);
};
