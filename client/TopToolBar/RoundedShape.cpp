#include "RoundedShape.h"

#include <QBitmap>
#include <QPainter>

QRegion roundedShape(const QSize &size, int radius)
{
    if (size.isEmpty())
        return QRegion();
    QBitmap shape(size);
    shape.clear();
    QPainter painter(&shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRect(QPoint(0, 0), size), radius, radius);
    painter.end();
    return QRegion(shape);
}
