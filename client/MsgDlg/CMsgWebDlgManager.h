#pragma once

#include <Pilcrow/CBrowser.h>
#include <Pilcrow/QWebDlg.h>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QJsonObject;

// Sits between the message centre's web dialog and the client: shows the dialog where the
// main window asks, tells the dialog page where to go and that the user logged out, and turns
// the page's "MessageToClient" into "SendMessageToWeb" for the main page.
//
// The texts to the dialog page carry ids of this manager's own counter (1, 2, ...),
// independent of the main page's. The page's calls are read like every received text
// (Common::JsonReader), and logged masked and cut (Web::SecretMask). Made without parent by the
// main window, which owns the dialog as well. GUI thread only.
class CMsgWebDlgManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDialogWidth = 382;
    static constexpr int kDialogHeight = 512;
    // Longer calls of the dialog page are refused unread.
    static constexpr int kMaxCallChars = 64 * 1024;

    explicit CMsgWebDlgManager(QObject *parent = nullptr);
    ~CMsgWebDlgManager() override;

    // Takes the dialog (not owned), listens to its page and hides it.
    void setWebDlg(QWebDlg *dlg);
    QWebDlg *webDlg() const { return m_pWebDlg; }

    // Shows the dialog at pos (global coordinates), on top and without its title bar, and
    // sends its page "ToRoute".
    void showMsgDlg(const QPoint &pos);
    // Hides a shown dialog and says so with sgnMsgDlgHide.
    void hideMsgDlg();
    // Tells the dialog page that the user logged out ("ReplyLoginOutSuccess").
    void replyLoginOut();

    // Reads a call of the dialog page: true for "MessageToClient", with the type and id of
    // the message the user opened. A text that is not a call is refused with a log line;
    // other methods are ignored.
    static bool readOpenedMessage(const QString &text, int *type, QString *id);

signals:
    // false: the user opened a message, so the message mark goes.
    void alarmMsgSendToWeb(bool bNewMessage);
    void sgnMsgDlgHide();

public slots:
    void onRPCCall(CBrowser *browser, QString strParam);

private:
    void sendToDialog(const QString &method, const QJsonObject *params);

    QPointer<QWebDlg> m_pWebDlg; // owned by the main window
    int m_nMsgId = 0;
};
