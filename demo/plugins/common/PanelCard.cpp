#include "PanelCard.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QVariant>

namespace {

constexpr int kWidth = 320;
constexpr int kMargin = 16;
constexpr int kBottomClearance = 72; // the page's status bar
constexpr int kRowPitch = 124; // more than a card with two lines of text

const char *const kStyle = R"(
QFrame#%1 { background: #ffffff; border: 1px solid #d9dde8; border-radius: 8px; }
QLabel { border: none; background: transparent; color: #4a5064; }
QLabel#cardTitle { color: #1f2433; font-weight: bold; }
QProgressBar { border: none; background: #e8ebf3; border-radius: 3px; max-height: 6px; }
QProgressBar::chunk { background: #3a5ce1; border-radius: 3px; }
)";

} // namespace

PanelCard::PanelCard(const QString &objectName, QWidget *parent)
    : QFrame(parent)
    , m_pTitle(new QLabel(this))
    , m_pText(new QLabel(this))
    , m_pProgress(new QProgressBar(this))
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

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(m_pTitle);
    layout->addWidget(m_pText);
    layout->addWidget(m_pProgress);
    setFixedWidth(kWidth);
}

void PanelCard::setTitle(const QString &title)
{
    m_pTitle->setText(title);
}

void PanelCard::setText(const QString &text)
{
    m_pText->setText(text);
    fitHeight();
}

void PanelCard::setProgress(int percent)
{
    const bool visible = percent >= 0;
    m_pProgress->setValue(qBound(0, percent, 100));
    if (m_pProgress->isVisibleTo(this) != visible) {
        m_pProgress->setVisible(visible);
        fitHeight();
    }
}

void PanelCard::fitHeight()
{
    // The wrapped text decides the height at the card's fixed width.
    layout()->activate();
    resize(width(), layout()->totalHeightForWidth(width()));
}

void PanelCard::placeAtCorner(int row)
{
    fitHeight();
    if (!parentWidget())
        return;
    // Rows of a fixed pitch, so that cards of the plugins never cover each other.
    const QSize area = parentWidget()->size();
    move(area.width() - width() - kMargin,
         area.height() - kBottomClearance - kMargin - height() - row * kRowPitch);
    raise();
}
