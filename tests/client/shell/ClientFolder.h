#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A program folder of the client's own in a temporary folder: a copy of the executable (the
// client takes its program folder from where the executable lies) and links to the rest of
// the build's program folder. The user's folders are redirected below it too.
class ClientFolder
{
public:
    // The programs named in copies are copied too, rather than linked: a program takes its
    // program folder, and so its Localcfg.ini, from where its executable lies.
    explicit ClientFolder(const QString &programType, const QStringList &copies = {});

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString programType() const { return m_programType; }
    QString userConfigDir() const { return m_dir.filePath(QStringLiteral("user/config")); }
    QString userDataDir() const { return m_dir.filePath(QStringLiteral("user/data")); }
    // The per-user store: organisation and application are both the program type.
    QString userStoreFile() const
    {
        return QStringLiteral("%1/%2/%2/%2.ini").arg(userConfigDir(), m_programType);
    }
    QProcessEnvironment environment() const;

    // Writes one Localcfg.ini value ("Log/Enable", ...).
    void setLocalConfig(const QString &key, const QVariant &value);
    QVariant localConfig(const QString &key) const;
    // Points the client at a demo service (its address without a trailing slash): the login
    // page logs "ann" in at once, the other pages, the version check and the app store are the
    // service's.
    void useDemoService(const QString &base);

    // Starts the client with the working folder given (the program folder by default), in
    // environment() or the environment given.
    void start(QProcess &process, const QString &workingDir = QString(),
               const QProcessEnvironment &env = QProcessEnvironment()) const;
    // Everything the client's runs in this folder have logged so far.
    QString log() const;
    // The visible top-level windows of a process and their titles, waiting up to timeoutMs
    // for one to appear.
    static QStringList waitForWindows(qint64 pid, int timeoutMs = 30000);
    static QString windowTitle(const QString &windowId);
    // The window ids of the windows a window manager manages, bottom to top.
    static QStringList stackingOrder();
    static bool pressReturn(const QString &windowId);

private:
    QTemporaryDir m_dir;
    QString m_programType;
    bool m_valid = false;
};
