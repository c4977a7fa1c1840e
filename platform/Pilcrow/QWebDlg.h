#pragma once

#include "pilcrow_global.h"

#include <QString>
#include <QWidget>

#include <memory>

class CBrowser;

namespace Ui {
class QWebDlg;
}

// A small frameless web dialog of the component library: a title bar (title and close
// button, draggable) over a CBrowser that shows the page at [Web] WebDlgUrl of the local
// configuration. The page's calls come out as sgnGetRequest; responsetToWeb delivers a text
// to it. Only frames of the origin of that address, or of one listed in [Web]
// TrustedOrigins, may call; the list is read again at every call.
//
// A tool window of its parent (usually the main window), which owns it. GUI thread only.
class PILCROW_EXPORT QWebDlg : public QWidget
{
    Q_OBJECT

public:
    explicit QWebDlg(QWidget *parent = nullptr);
    ~QWebDlg() override;

    // Delivers a JSON text to the page (its RPCNotify).
    void responsetToWeb(QString text);
    void hideTitleBar(bool hide);
    // Non-zero while the title bar is hidden.
    int getHideTitleBar() const;
    CBrowser *getWebView() const;

    // The address the dialog shows and the origins it trusts, from the local configuration.
    static QString pageAddress();
    static QStringList trustedOrigins();

signals:
    void sgnGetRequest(CBrowser *browser, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::QWebDlg> m_pUi;
    bool m_bTitleBarHidden = false;
};
