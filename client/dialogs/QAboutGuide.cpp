#include "QAboutGuide.h"
#include "ui_QAboutGuide.h"

#include "SkinStyleSheet.h"
#include <Ostmark/config/CLocalConfig.h>

#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>

namespace {

constexpr int kSingleButtonWidth = 80;
constexpr int kContinueButtonWidth = 52;

} // namespace

QAboutGuide::QAboutGuide(QWidget *parent)
    : QWidget(parent)
    , m_pUi(std::make_unique<Ui::QAboutGuideWidget>())
{
    m_pUi->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    connect(m_pUi->btn_skip, &QPushButton::clicked, this, &QAboutGuide::sgnAboutGuideSkip);
    connect(m_pUi->btn_continue, &QPushButton::clicked, this, &QAboutGuide::sgnAboutGuideContinue);
    m_pUi->btn_skip->installEventFilter(this);
    m_pUi->btn_continue->installEventFilter(this);

    m_pUi->GuideText1->setFont(QFont(QStringLiteral("Microsoft YaHei"), 14, QFont::Bold));
    m_pUi->GuideText2->setFont(QFont(QStringLiteral("Microsoft YaHei"), 14, QFont::Normal));
    m_pUi->GuideText1->setWordWrap(true);
    m_pUi->GuideText2->setWordWrap(true);
    // The source text is kept as it is, tabs included: it is the key of the translations.
    m_pUi->GuideText2->setText(
        QStringLiteral("<p style='line-height:24px; width:100% ; white-space: pre-wrap; '>")
        + tr("It supports viewing user manuals, video tutorials, and FAQs, n allowing you to "
             "quickly \t\t\t\t\t\t\t\tfamiliarize yourself with the platform business and "
             "easily use the functions")
        + QStringLiteral("</p>"));
    const QString program = ConfigInfo::CLocalConfig::instance()->getProgram();
    m_pUi->GuideText1->setText(tr(helpCentreText(program)));
    // What a window list or a screen reader names this window by.
    setWindowTitle(m_pUi->GuideText1->text());
    m_pUi->btn_continue->setText(tr("continue"));
    m_pUi->btn_skip->setText(tr("skip"));

    setObjectName(QStringLiteral("QAboutGuide"));
    SkinStyleSheet::apply(this);
}

QAboutGuide::~QAboutGuide() = default;

const char *QAboutGuide::helpCentreText(const QString &programType)
{
    if (programType == QLatin1String("KorvelBrisa"))
        return QT_TR_NOOP("Click to enter the \"Halvar Brisa\" Help Center");
    if (programType == QLatin1String("KorvelCalen"))
        return QT_TR_NOOP("Click to enter the \"Halvar Calen\" Help Center");
    return QT_TR_NOOP("Click to enter the \"Pellam Halvar \" Help Center");
}

void QAboutGuide::setGuideStep(int step)
{
    m_nGuideStep = step;
    if (step == 1) {
        m_pUi->btn_continue->setText(tr("I know"));
        m_pUi->btn_continue->setFixedWidth(kSingleButtonWidth);
        m_pUi->btn_continue->setVisible(true);
        m_pUi->btn_skip->setVisible(false);
    } else {
        m_pUi->btn_continue->setText(tr("continue"));
        m_pUi->btn_continue->setFixedWidth(kContinueButtonWidth);
        m_pUi->btn_continue->setVisible(true);
        m_pUi->btn_skip->setVisible(true);
    }
    repaint();
    if (isVisible())
        updateShape();
}

void QAboutGuide::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateShape();
}

void QAboutGuide::updateShape()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    clearMask();
    QImage painted(size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    setMask(QBitmap::fromImage(painted.createAlphaMask(Qt::ThresholdAlphaDither)));
}

bool QAboutGuide::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pUi->btn_skip || watched == m_pUi->btn_continue) {
        if (event->type() == QEvent::Enter) {
            setCursor(Qt::PointingHandCursor);
            return true;
        }
        if (event->type() == QEvent::Leave) {
            setCursor(Qt::ArrowCursor);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QAboutGuide::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
