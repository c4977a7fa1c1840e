#pragma once

#include <QTemporaryDir>

// The web benchmarks' surroundings: a program folder with a ClientInfo.ini, a user folder and a
// browser data folder, all temporary, and the browser context of the web-view library, made
// here and destroyed with this object. Made after the application object and before every
// view, so that the views go first.
class WebBenchContext
{
public:
    WebBenchContext();
    ~WebBenchContext();
    WebBenchContext(const WebBenchContext &) = delete;
    WebBenchContext &operator=(const WebBenchContext &) = delete;

private:
    QTemporaryDir m_programDir;
    QTemporaryDir m_userDir;
    QTemporaryDir m_dataDir;
};
