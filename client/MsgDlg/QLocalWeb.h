#pragma once

#include <QString>
#include <QWidget>

class CBrowser;

// Shows a local text file of the program folder in a browser widget: the open-source
// statement of the About window. A missing file gives a page that says which file is
// missing, not an empty view. The page cannot call the client. GUI thread only.
class QLocalWeb : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *kStatementFile = "OpenSourceStatement.txt";

    explicit QLocalWeb(QWidget *parent = nullptr);

    CBrowser *browser() const { return m_pBrowser; }
    // The file shown: the current folder's statement file.
    static QString statementPath();

private:
    QString missingFilePage(const QString &path) const;

    CBrowser *m_pBrowser = nullptr; // child
};
