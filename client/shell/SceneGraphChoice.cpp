#include "SceneGraphChoice.h"

#include <os/OsOpenGL.h>

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

bool userNamedSceneGraph(const QProcessEnvironment &env)
{
    return !env.value(QStringLiteral("QT_QUICK_BACKEND")).isEmpty()
        || !env.value(QStringLiteral("QMLSCENE_DEVICE")).isEmpty();
}

} // namespace

SceneGraphChoice::Backend SceneGraphChoice::decide(const os::GlDriverStrings &gl,
                                                   bool qtSoftwareOpenGl,
                                                   const QProcessEnvironment &env)
{
    if (userNamedSceneGraph(env))
        return Backend::QtDefault;
    // No context at all: OpenGL composition would have nothing to draw with.
    if (!gl.contextMade || qtSoftwareOpenGl || isSoftwareRenderer(gl.renderer))
        return Backend::Software;
    return Backend::QtDefault;
}

bool SceneGraphChoice::isSoftwareRenderer(const QByteArray &renderer)
{
    // Mesa's llvmpipe, softpipe and swrast, Google's SwiftShader, and Windows' own: the
    // basic display driver of virtual machines and remote sessions, and the GDI fallback.
    static const char *const kSoftware[] = {"llvmpipe",   "softpipe",    "software rasterizer",
                                            "swrast",     "swiftshader", "microsoft basic render",
                                            "gdi generic"};
    const QByteArray name = renderer.toLower();
    for (const char *software : kSoftware) {
        if (name.contains(software))
            return true;
    }
    return false;
}

bool SceneGraphChoice::isQtSoftwareOpenGl(int attribute)
{
#ifdef Q_OS_WIN
    return attribute == Qt::AA_UseSoftwareOpenGL;
#else
    Q_UNUSED(attribute)
    return false;
#endif
}

void SceneGraphChoice::apply(Backend backend)
{
    if (backend == Backend::Software)
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}

QString SceneGraphChoice::describe(Backend backend, const os::GlDriverStrings &gl,
                                   const QProcessEnvironment &env)
{
    const QString renderer = gl.contextMade ? QString::fromUtf8(gl.renderer.left(200))
                                            : QStringLiteral("no OpenGL context");
    if (userNamedSceneGraph(env))
        return QStringLiteral("web views drawn by the scene graph the environment names (%1)")
            .arg(env.value(QStringLiteral("QT_QUICK_BACKEND"),
                           env.value(QStringLiteral("QMLSCENE_DEVICE"))));
    if (backend == Backend::Software)
        return QStringLiteral("web views drawn in software into the window, OpenGL renderer: %1")
            .arg(renderer);
    return QStringLiteral("web views composed with OpenGL, renderer: %1").arg(renderer);
}
