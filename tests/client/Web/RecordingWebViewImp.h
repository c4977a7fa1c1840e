#pragma once

#include <Web/CWebViewBaseImp.h>

#include <QColor>
#include <QStringList>
#include <QUrl>

// A browser widget that keeps what the view asks of it, for tests of the view without a
// browser. GUI thread only.
class RecordingWebViewImp : public Web::CWebViewBaseImp
{
    Q_OBJECT

public:
    explicit RecordingWebViewImp(const QString &name)
        : Web::CWebViewBaseImp(name)
    { }

    void setUrl(const QString &url) override { urls << url; }
    void setHtml(const QString &html, const QUrl &) override { htmls << html; }
    void sendMsgToWeb(const QString &text) override
    {
        sentToWeb << text;
        emit sgnSentToWeb(text);
    }
    void sendMsgsToWeb(const QStringList &texts) override
    {
        batches << texts.size();
        Web::CWebViewBaseImp::sendMsgsToWeb(texts);
    }
    void setBackgroundColor(const QColor &color) override { background = color; }

    QStringList urls;
    QStringList htmls;
    QStringList sentToWeb;
    QList<int> batches; // sizes of the sendMsgsToWeb calls
    QColor background;

signals:
    void sgnSentToWeb(const QString &text);
};
