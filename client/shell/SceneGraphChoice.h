#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace os {
struct GlDriverStrings;
}

// How the web views' pictures reach the screen. QtWebEngine hands them to Qt Quick; with
// Qt Quick's OpenGL scene graph, Qt composes the whole window through OpenGL at every paint
// of any of its widgets. On a software rasterizer (a virtual machine, a remote desktop without
// a GPU) that composition costs tens of milliseconds, so the toolbar, a dialog's shadow or a
// button's hover mark stalls the GUI thread that long. There, Qt Quick's software scene graph
// draws the web views into the window like any widget, and a repaint flushes only what it
// changed; Chromium draws in software on such a machine in either case. A scene graph the
// user named (QT_QUICK_BACKEND, QMLSCENE_DEVICE) stands. Before the application object.
class SceneGraphChoice
{
public:
    enum class Backend {
        QtDefault, // Qt's own choice: OpenGL, or what the user named
        Software
    };

    // gl: the driver's strings read before the application object; qtSoftwareOpenGl: Qt itself
    // was told to take its software OpenGL library.
    static Backend decide(const os::GlDriverStrings &gl, bool qtSoftwareOpenGl,
                          const QProcessEnvironment &env);
    // Whether the renderer a driver names draws in software.
    static bool isSoftwareRenderer(const QByteArray &renderer);
    // Whether Qt takes its software OpenGL library for this application attribute, as the
    // OpenGL choice sets it: on Windows only, where Qt ships one.
    static bool isQtSoftwareOpenGl(int attribute);
    static void apply(Backend backend);
    // For the log: what was chosen, and why.
    static QString describe(Backend backend, const os::GlDriverStrings &gl,
                            const QProcessEnvironment &env);
};
