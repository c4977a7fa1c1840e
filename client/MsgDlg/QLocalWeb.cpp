#include "QLocalWeb.h"

#include <Pilcrow/CBrowser.h>
#include <lumo/DPrintLog.h>

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

QLocalWeb::QLocalWeb(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QLocalWeb"));
    resize(742, 511);
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto *base = new QVBoxLayout;
    base->setObjectName(QStringLiteral("baseLayout"));
    outer->addLayout(base);
    setWindowTitle(tr("Form"));

    m_pBrowser = new CBrowser(this);
    base->addWidget(m_pBrowser);
    const QString path = statementPath();
    if (QFileInfo(path).isFile()) {
        m_pBrowser->SetUrl(path);
    } else {
        LUMO_LOG(6, "open-source statement missing: %s", qUtf8Printable(path));
        m_pBrowser->SetHtml(missingFilePage(path));
    }
}

QString QLocalWeb::statementPath()
{
    return QDir::currentPath() + QLatin1Char('/') + QLatin1String(kStatementFile);
}

QString QLocalWeb::missingFilePage(const QString &path) const
{
    const QString title = tr("The open-source statement is missing");
    const QString text = tr("The file %1 should be in the program folder, but it is not there. "
                            "Installing the client again brings it back.")
                             .arg(QDir::toNativeSeparators(path));
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title><style>"
               "body{margin:0;background:#ffffff;color:#1f2d3d;font-family:sans-serif}"
               "main{margin:64px 48px 0}"
               "h1{font-size:18px;font-weight:600;margin:0 0 12px}"
               "p{font-size:14px;line-height:1.6;margin:0;color:#606266;word-break:break-all}"
               "</style></head><body><main><h1 id=\"title\">%1</h1><p id=\"text\">%2</p></main>"
               "</body></html>")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped());
}
