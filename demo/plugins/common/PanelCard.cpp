#include "PanelCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {

constexpr int kWidth = 320;
constexpr int kMargin = 16;
constexpr int kBottomClearance = 48; // the page's status bar

const char *const kStyle = R"(
QFrame#%1 { background: #ffffff; border: 1px solid #d9dde8; border-radius: 8px; }
QLabel { border: none; background: transparent; color: #4a5064; }
QLabel#cardTitle { color: #1f2433; font-weight: bold; }
QProgressBar { border: none; background: #e8ebf3; border-radius: 3px; max-height: 6px; }
QProgressBar::chunk { background: #3a5ce1; border-radius: 3px; }
QPushButton { border: 1px solid #c9cfdd; border-radius: 4px; padding: 4px 12px;
              background: #ffffff; color: #1f2433; }
QPushButton:hover { background: #f2f4f8; }
QPushButton[primary="true"] { border: none; background: #3a5ce1; color: #ffffff; }
QPushButton[primary="true"]:hover { background: #4d72e8; }
QPushButton[danger="true"] { border: none; background: #d9483b; color: #ffffff; }
QPushButton[danger="true"]:hover { background: #e35d51; }
)";

} // namespace

PanelCard::PanelCard(const QString &objectName, QWidget *parent)
    : QFrame(parent)
    , m_pTitle(new QLabel(this))
    , m_pText(new QLabel(this))
    , m_pProgress(new QProgressBar(this))
    , m_pButtons(new QHBoxLayout())
{
    setObjectName(objectName);
    setProperty("korvelFloating", true); // above the plugins' module panels
    setStyleSheet(QString::fromLatin1(kStyle).arg(objectName));
    m_pTitle->setObjectName(QStringLiteral("cardTitle"));
    m_pText->setObjectName(QStringLiteral("cardText"));
    m_pText->setWordWrap(true);
    m_pProgress->setTextVisible(false);
    m_pProgress->setRange(0, 100);
    m_pProgress->hide();
    m_pButtons->addStretch(1);
    m_pButtons->setSpacing(8);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(m_pTitle);
    layout->addWidget(m_pText);
    layout->addWidget(m_pProgress);
    layout->addLayout(m_pButtons);
    setFixedWidth(kWidth);
}

void PanelCard::setTitle(const QString &title)
{
    m_pTitle->setText(title);
}

void PanelCard::setText(const QString &text)
{
    m_pText->setText(text);
    adjustSize();
}

void PanelCard::setProgress(int percent)
{
    m_pProgress->setVisible(percent >= 0);
    m_pProgress->setValue(qBound(0, percent, 100));
}

QPushButton *PanelCard::addButton(const QString &text, const QString &objectName, bool primary)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("primary", primary);
    m_pButtons->addWidget(button);
    adjustSize();
    return button;
}

void PanelCard::placeAtCorner(int row)
{
    adjustSize();
    if (!parentWidget())
        return;
    const QSize area = parentWidget()->size();
    move(area.width() - width() - kMargin,
         area.height() - kBottomClearance - (height() + kMargin) * (row + 1));
    raise();
}
