#pragma once

#include <QRegion>
#include <QSize>

// The shape of a popup with rounded corners. A window mask, unlike a translucent background,
// needs no compositing window manager: without one the corners would show black.
QRegion roundedShape(const QSize &size, int radius);
