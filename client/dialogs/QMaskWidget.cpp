#include "QMaskWidget.h"
#include "ui_QMaskWidget.h"

#include <QPainter>
#include <QStyleOption>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QX11Info>
#endif

QMaskWidget::QMaskWidget(QWidget *parent)
    : QWidget(parent)
    , m_pUi(new Ui::QMaskWidget)
{
    m_pUi->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QWidget{background-color:rgba(0,0,0,50%);}"));
    setObjectName(QStringLiteral("QMaskWidget"));
}

QMaskWidget::~QMaskWidget() = default;

bool QMaskWidget::translucencyShows()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (QX11Info::isPlatformX11())
        return QX11Info::isCompositingManagerRunning();
#endif
    return true;
}

void QMaskWidget::showEvent(QShowEvent *event)
{
    // The owner's window is drawn into a picture, not read from the screen, so whatever
    // overlaps it there stays out.
    if (!translucencyShows() && parentWidget())
        m_backdrop = parentWidget()->window()->grab();
    QWidget::showEvent(event);
}

void QMaskWidget::hideEvent(QHideEvent *event)
{
    m_backdrop = QPixmap();
    QWidget::hideEvent(event);
}

void QMaskWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_backdrop.isNull())
        painter.drawPixmap(rect(), m_backdrop);
    // The dimming comes from the style sheet, which a plain QWidget subclass does not draw.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
