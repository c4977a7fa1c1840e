#pragma once

#include <Ostmark/bus/IWebNotifyBusHost.h>
#include <Ostmark/bus/MessageBus.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

// Stands where the main page is: registered on the notification bus as "Main", it keeps every
// notification the client sends to the page, parsed, in order. GUI thread (the toolbar sends
// from there).
class PageNotifications : public IWebNotifyBusHost
{
public:
    PageNotifications() { MessageBus::instance()->initRPCNotifyBus(this, QStringLiteral("Main")); }
    ~PageNotifications() { MessageBus::instance()->removeHost(this); }

    bool onRPCBusNotify(QString text) override
    {
        m_received.append(QJsonDocument::fromJson(text.toUtf8()).object());
        return true;
    }
    bool onModuleBusNotify(QString) override { return false; }

    void clear() { m_received.clear(); }
    QList<QJsonObject> all() const { return m_received; }

    // The "params" of every notification of this method, oldest first.
    QList<QJsonObject> params(const QString &method) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject &n : m_received) {
            if (n.value(QLatin1String("method")).toString() == method)
                result << n.value(QLatin1String("params")).toObject();
        }
        return result;
    }

    // The paths of every "MenuClicked", oldest first.
    QStringList menuClicks() const
    {
        QStringList paths;
        for (const QJsonObject &p : params(QStringLiteral("MenuClicked")))
            paths << p.value(QLatin1String("menuPath")).toString();
        return paths;
    }

    // The paths of the last "NotifyMenuNumUpdate".
    QStringList lastVisibleMenus() const
    {
        const QList<QJsonObject> updates = params(QStringLiteral("NotifyMenuNumUpdate"));
        QStringList paths;
        if (!updates.isEmpty()) {
            for (const QJsonValue &v :
                 updates.last().value(QLatin1String("visibleMenuPath")).toArray())
                paths << v.toString();
        }
        return paths;
    }

private:
    QList<QJsonObject> m_received;
};
