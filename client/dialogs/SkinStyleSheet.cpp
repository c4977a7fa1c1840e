#include "SkinStyleSheet.h"

#include <Ostmark/config/CLocalConfig.h>
#include <lumo/DAssert.h>
#include <lumo/DPrintLog.h>

#include <QDir>
#include <QFile>
#include <QWidget>

QString SkinStyleSheet::filePath(const QString &objectName)
{
    return QDir::currentPath() + QStringLiteral("/Skin/")
        + ConfigInfo::CLocalConfig::instance()->getSkinPath()
        + QStringLiteral("/TarnRetailClient/QssFile/") + objectName + QStringLiteral(".qss");
}

bool SkinStyleSheet::apply(QWidget *widget, Encoding encoding)
{
    LUMO_ASSERT(widget, return false);
    const QString path = filePath(widget->objectName());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A skin need not style every widget: the built-in look stays.
        LUMO_LOG(3, "no style sheet %s: %s", qUtf8Printable(path),
                 qUtf8Printable(file.errorString()));
        return false;
    }
    QByteArray data = file.readAll();
    // Skin files of older releases may carry a terminating zero and trailing bytes.
    const int end = data.indexOf('\0');
    if (end >= 0)
        data.truncate(end);
    widget->setStyleSheet(encoding == Utf8 ? QString::fromUtf8(data) : QString::fromLatin1(data));
    return true;
}
