#pragma once

#include "korvelweb_global.h"

#include <QString>

namespace Web {

// What the log may show of texts that pages send. Page calls carry passwords and tokens, and
// a page decides how long its texts are: log lines (which may go to a file and to syslog)
// show secrets masked and at most the start of a long text. Any thread.
class KORVELWEB_EXPORT SecretMask
{
public:
    // Longer texts are not looked into: they are masked whole. As long as the longest page
    // call a view accepts.
    static constexpr int kMaxMaskedChars = 4 * 1024 * 1024;

    // The JSON text with every value of the keys "password", "token", "qrToken" and "salt"
    // (null excepted) shown as "***". Fails closed: a text that is not JSON, repeats a key,
    // or is longer than kMaxMaskedChars is masked whole.
    static QString maskJson(const QString &jsonText);
    // Enough of a token to tell two apart in a log, never enough to use it.
    static QString maskToken(const QString &token);

    // A JSON text for a log record: masked, then cut to its start, with its full length.
    static QString forLog(const QString &jsonText);
    // Any other received text (a method name, an address, a console message) for a log
    // record: its start, with its full length when cut.
    static QString excerpt(const QString &text);
};

} // namespace Web
