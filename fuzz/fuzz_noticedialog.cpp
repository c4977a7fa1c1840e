// The notice a page asks for ("showPublicMsgDialog"): its parameters read as the main window
// reads them, then title and body set on the notice dialog and laid out. The body keeps no
// image, and the dialog reads no file its markup names.
#include "FuzzEnvironment.h"

#include <Ostmark/json/JsonReader.h>
#include <dialogs/QPublicMsgDlg.h>

#include <QAbstractTextDocumentLayout>
#include <QJsonObject>
#include <QLabel>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

struct Harness
{
    Harness()
    {
        FuzzEnvironment::instance();
        dialog = new QPublicMsgDlg;
        dialog->initDialog();
        browser = dialog->findChild<QTextBrowser *>(QStringLiteral("contentBrowser"));
        title = dialog->findChild<QLabel *>(QStringLiteral("titleLab"));
        FUZZ_CHECK(browser && title, "the dialog's form changed");
    }

    QPublicMsgDlg *dialog = nullptr; // lives as long as the process
    QTextBrowser *browser = nullptr;
    QLabel *title = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness harness;
    const QByteArray params(reinterpret_cast<const char *>(data), int(size));
    const QJsonDocument document = Common::JsonReader::fromJson(params);
    if (!document.isObject())
        return 0;
    const QJsonObject notice = document.object();
    harness.dialog->setTitle(notice.value(QLatin1String("title")).toString());
    harness.dialog->setContent(notice.value(QLatin1String("content")).toString());

    QTextDocument *content = harness.browser->document();
    content->documentLayout()->documentSize(); // laid out as for showing
    for (QTextBlock block = content->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            FUZZ_CHECK(!it.fragment().charFormat().isImageFormat(), "an image in the notice");
    }
    FUZZ_CHECK(harness.title->textFormat() == Qt::PlainText, "a rich-text title");
    return 0;
}
