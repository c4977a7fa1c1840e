#include <QtTest>

#include <QDirIterator>
#include <QXmlStreamReader>

namespace {

struct Message
{
    QString context;
    QString source;
    bool numerus = false;
    bool finished = false; // a translation, every numerus form of it filled in
};

// The messages of one Linguist file.
QList<Message> readTs(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    QStringList forms;
    QString translation;
    bool unfinished = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("context")) {
                context.clear();
            } else if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("message")) {
                message = Message();
                message.context = context;
                message.numerus
                    = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
                forms.clear();
                translation.clear();
            } else if (xml.name() == QLatin1String("source")) {
                message.source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                const QStringRef type = xml.attributes().value(QLatin1String("type"));
                unfinished = type == QLatin1String("unfinished")
                    || type == QLatin1String("vanished") || type == QLatin1String("obsolete");
                if (!message.numerus)
                    translation = xml.readElementText();
            } else if (xml.name() == QLatin1String("numerusform")) {
                forms << xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            message.finished = !unfinished
                && (message.numerus ? !forms.isEmpty() && !forms.contains(QString())
                                    : !translation.isEmpty());
            messages << message;
        }
    }
    return messages;
}

} // namespace

class tst_Translations : public QObject
{
    Q_OBJECT

private slots:
    // Every text that the sources of a program part pass through tr() has a finished
    // translation in that part's Linguist files of each language.
    void everyTextIsTranslated_data()
    {
        QTest::addColumn<QString>("folder"); // below the source tree
        QTest::addColumn<QString>("language");
        for (const char *folder : {"client", "platform/ZoGui", "platform/Pilcrow"}) {
            for (const char *language : {"en", "zh"})
                QTest::newRow(qPrintable(
                    QStringLiteral("%1 %2").arg(QLatin1String(folder), QLatin1String(language))))
                    << QString::fromLatin1(folder) << QString::fromLatin1(language);
        }
    }

    void everyTextIsTranslated()
    {
        QFETCH(QString, folder);
        QFETCH(QString, language);
        const QString root = QStringLiteral(KORVEL_SOURCE_DIR "/") + folder;
        QTemporaryDir dir;
        const QString extracted = dir.filePath(QStringLiteral("extracted.ts"));
        QProcess lupdate;
        lupdate.start(QStringLiteral(KORVEL_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-locations"),
                       QStringLiteral("none"), root, QStringLiteral("-ts"), extracted});
        QVERIFY(lupdate.waitForFinished(60000));
        QCOMPARE(lupdate.exitCode(), 0);
        const QList<Message> texts = readTs(extracted);
        QVERIFY(!texts.isEmpty());

        QHash<QString, Message> translated;
        QDirIterator files(root, {QStringLiteral("*_%1.ts").arg(language)}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            for (const Message &message : readTs(files.next()))
                translated.insert(message.context + QLatin1Char('|') + message.source, message);
        }
        QStringList missing;
        for (const Message &text : texts) {
            const Message found = translated.value(text.context + QLatin1Char('|') + text.source);
            if (!found.finished)
                missing << text.context + QStringLiteral(": ") + text.source;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // What an English-speaking user reads, from the compiled translations of the program
    // folder.
    void textsAsUsersReadThem_data()
    {
        QTest::addColumn<QString>("file"); // in Language/Language_<language>/
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("second start") << "Language_en/Korvel_en.qm"
                                      << "StartupSequence"
                                      << "Application had runned!"
                                      << "Korvel is already running.";
        QTest::newRow("second start's title") << "Language_en/Korvel_en.qm"
                                              << "StartupSequence"
                                              << "Notice"
                                              << "Notice";
        QTest::newRow("exit prompt") << "Language_en/Korvel_en.qm"
                                     << "TarnRetailClient"
                                     << "are you sure to exit application?"
                                     << "Do you want to exit Korvel?";
        QTest::newRow("exit prompt's title") << "Language_en/Korvel_en.qm"
                                             << "TarnRetailClient"
                                             << "Notice"
                                             << "Notice";
        QTest::newRow("notice button") << "Language_en/KorvelDialogs_en.qm"
                                       << "QPublicMsgDlg"
                                       << "I know"
                                       << "Got it";
        QTest::newRow("settings OK") << "Language_en/KorvelDialogs_en.qm"
                                     << "QLocalConfigWidget"
                                     << "Ok"
                                     << "OK";
        QTest::newRow("empty picture folder") << "Language_en/KorvelDialogs_en.qm"
                                              << "QObject"
                                              << "please input Picture Path!"
                                              << "Choose a folder for snapshots.";
        QTest::newRow("reconnect range") << "Language_en/KorvelDialogs_en.qm"
                                         << "QLocalConfigWidget"
                                         << "times rang:1-30 counts"
                                         << "times (1-30)";
        QTest::newRow("guide's next step") << "Language_en/KorvelDialogs_en.qm"
                                           << "QAboutGuide"
                                           << "continue"
                                           << "Next";
        QTest::newRow("message centre's title") << "Language_zh/Pilcrow_zh.qm"
                                                << "QWebDlg"
                                                << "Messages" << QString::fromUtf8("消息中心");
        QTest::newRow("exit prompt in Chinese") << "Language_zh/Korvel_zh.qm"
                                                << "TarnRetailClient"
                                                << "Notice" << QString::fromUtf8("提示");
    }

    void textsAsUsersReadThem()
    {
        QFETCH(QString, file);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(KORVEL_BIN_DIR "/Language/") + file));
        QCOMPARE(translator.translate(context.toUtf8().constData(), source.toUtf8().constData()),
                 expected);
    }
};

QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_translations.moc"
