#pragma once

#include <QPushButton>
#include <QString>
#include <QVariant>

// One entry of the overflow list (QMoreMenuBtns): a module's name with a small close button
// ("closeBtn") that shows on hover. The module's menu path is the dynamic property "menuId".
// The list makes and deletes its entries. GUI thread only.
class QButtonInMenu : public QPushButton
{
    Q_OBJECT

public:
    explicit QButtonInMenu(QWidget *parent = nullptr, const QString &text = QString());

    // The module's name; also the tooltip, since a long name is cut to the entry's width.
    void setText(const QString &text);
    void clearClosable();
    bool isClosable() const { return m_bClosable; }
    QString menuId() const { return property("menuId").toString(); }

signals:
    void sgnMenuBtnClicked();
    void sgnCloseBtnClicked();

protected:
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onBtnCloseClicked();

private:
    QPushButton *m_pBtnClose = nullptr; // child
    bool m_bClosable = true;
    bool m_bElided = false; // the name did not fit at the last paint
};
