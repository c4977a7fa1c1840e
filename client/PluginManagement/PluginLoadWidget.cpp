#include "PluginLoadWidget.h"
#include "ui_PluginLoadWidget.h"

#include <Ostmark/config/CLocalConfig.h>
#include <dialogs/SkinStyleSheet.h>

#include <QEvent>
#include <QMovie>
#include <QPainter>
#include <QStyleOption>

PluginLoadWidget::PluginLoadWidget(QWidget *parent)
    : QWidget(parent)
    , m_pUi(new Ui::PluginLoadWidget)
    , m_pMovie(new QMovie())
{
    m_pUi->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_pUi->btnClose, &QPushButton::pressed, this, &PluginLoadWidget::onBtnClose);
    connect(m_pUi->btnReTry, &QPushButton::pressed, this, &PluginLoadWidget::onBtnRetry);
    SkinStyleSheet::apply(this);
}

PluginLoadWidget::~PluginLoadWidget()
{
    m_pMovie->stop();
    // The movie goes before the label; the label must not keep pointing at it.
    m_pUi->labLoadAnimation->setMovie(nullptr);
}

void PluginLoadWidget::showLoading()
{
    m_bFailed = false;
    playSkinFile(QStringLiteral("pluginLoading.gif"));
    retranslateState();
    m_pUi->btnReTry->hide();
    m_pUi->btnClose->setVisible(false);
    show();
    raise();
}

void PluginLoadWidget::showLoadFailed()
{
    m_bFailed = true;
    m_pUi->btnClose->setVisible(true);
    retranslateState();
    m_pUi->btnReTry->setVisible(true);
    playSkinFile(QStringLiteral("pluginLoadFailed.png"));
}

void PluginLoadWidget::hideLoading()
{
    m_pMovie->stop();
    hide();
}

void PluginLoadWidget::onBtnClose()
{
    m_pMovie->stop();
    hide();
}

void PluginLoadWidget::onBtnRetry()
{
    emit sgnReloadPlugin();
}

void PluginLoadWidget::playSkinFile(const QString &fileName)
{
    m_pMovie->stop();
    m_pMovie->setFileName(QStringLiteral("./Skin/%1/TarnRetailClient/%2")
                              .arg(ConfigInfo::CLocalConfig::instance()->getSkinPath(), fileName));
    if (!m_pMovie->isValid()) {
        // A file that cannot be read must not leave the previous picture behind.
        m_pUi->labLoadAnimation->setMovie(nullptr);
        return;
    }
    m_pUi->labLoadAnimation->setMovie(m_pMovie.get());
    m_pMovie->start();
}

void PluginLoadWidget::retranslateState()
{
    if (m_bFailed) {
        m_pUi->labTextTip->setText(tr("loadFailed, please"));
        m_pUi->btnReTry->setText(tr("retry"));
    } else {
        m_pUi->labTextTip->setText(tr("loading..."));
    }
}

void PluginLoadWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_pUi->retranslateUi(this);
        retranslateState();
    }
    QWidget::changeEvent(event);
}

void PluginLoadWidget::paintEvent(QPaintEvent *)
{
    // Lets the style sheet's background apply to this plain widget.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
