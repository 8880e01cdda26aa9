#include "widgets/KOWebView.h"

#include <KTAppModule.h>
#include <KTBackKeys.h>
#include <KTLog.h>
#include <KTNativePane.h>
#include <KTViewController.h>
#include <KTWindow.h>

#include <QKeyEvent>
#include <algorithm>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QStringList>

#include <unistd.h>

// Qt's own setter behind Qt::AA_ShareOpenGLContexts; exported by QtGui but not public API.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {

// The steps and limits of enlarging a page by keys, as the manual's own view has them.
constexpr qreal kZoomStep = 1.25;
constexpr qreal kMinimumZoom = 0.5;
constexpr qreal kMaximumZoom = 4.0;

using CreateView = KOWebView* (*)(QWidget*, const QString&, const QString&);
using ClearData = bool (*)();

struct Module {
    CreateView createView = nullptr;
    ClearData clearData = nullptr;
    bool created = false;
};

Module& module() {
    static Module m;
    return m;
}

// The web engine draws through a GL context shared with Qt's windows and refuses to start without
// one. Qt makes that context before the first frame when Qt::AA_ShareOpenGLContexts is set before
// the application object, which on a window system costs about 100 ms of every start for a page
// most starts never open. It is made here instead, the way Qt makes it, right before the engine
// loads: its libraries check for it as they load. Where the platform has no GL (offscreen) the
// context stays invalid, as Qt's would, and the engine composes its pages in software.
void shareGLContextsForTheEngine() {
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(qApp);
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    // The engine's report of its GL set-up at every start is for whoever debugs it
    // (QT_LOGGING_RULES brings it back).
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

// The engine's sandbox does not run for root, and rather than go on without it the engine ends
// the whole program as its first page opens. As root the engine starts only when it has been told
// to go without its sandbox, the engine's own way (QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox
// among its flags); otherwise its pages stay empty and the program goes on.
bool engineMayStart() {
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
            .split(QLatin1Char(' '))
            .contains(QLatin1String("--no-sandbox")))
        return true;
    KTLog::warning(QStringLiteral("web"),
                   QStringLiteral("the web engine does not run as root with its sandbox; "
                                  "QTWEBENGINE_DISABLE_SANDBOX=1 runs it without"));
    return false;
}

// The engine logs every certificate it cannot verify itself before the page is asked about it, the
// app server's own included (which the page then takes, see KOWebEngineView), besides much of its
// inner workings; nothing of it is for the person using the app. Its log keeps to fatal errors
// unless the engine's flags already name a level.
void keepEngineLogToFatalErrors() {
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QByteArray& flag : flags.split(' '))
        if (flag.startsWith("--log-level"))
            return;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags.trimmed() + " --log-level=3").trimmed());
}

bool loadModule() {
    Module& m = module();
    if (m.createView)
        return true;
    static bool tried = false;
    if (tried)
        return false;
    tried = true;
    if (!engineMayStart())
        return false;
    shareGLContextsForTheEngine();
    keepEngineLogToFatalErrors();
    const bool loaded = KTAppModule::load(QStringLiteral("korvel_webengine"), [&m](QLibrary& library) {
        m.createView = reinterpret_cast<CreateView>(library.resolve("korvel_webengine_create_view"));
        m.clearData = reinterpret_cast<ClearData>(library.resolve("korvel_webengine_clear_data"));
        if (m.createView && m.clearData)
            return true;
        m = Module();
        return false;
    });
    if (loaded)
        return true;
    KTLog::warning(QStringLiteral("web"), QStringLiteral("the web engine module could not be loaded"));
    return false;
}

} // namespace

KOWebView::KOWebView(QWidget* parent) : QWidget(parent) {
    qApp->installEventFilter(this);
}

bool KOWebView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    qreal factor = 0;
    if (key->modifiers() & Qt::ControlModifier) {
        switch (key->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            factor = zoomFactor() * kZoomStep;
            break;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            factor = zoomFactor() / kZoomStep;
            break;
        case Qt::Key_0:
            factor = 1.0;
            break;
        default:
            break;
        }
    }
    if (factor <= 0)
        return QWidget::eventFilter(watched, event);
    // Only the page in front, with nothing over it, and only for a key meant for its window.
    auto* window = qobject_cast<KTWindow*>(KTNativePane::windowOf(this));
    if (!window || KTNativePane::windowOf(static_cast<QWidget*>(watched)) != window || window->frontLayer())
        return QWidget::eventFilter(watched, event);
    KTViewController* page = KTBackKeys::frontPage(window);
    if (!page || !page->isViewLoaded() || !page->view()->isAncestorOf(this))
        return QWidget::eventFilter(watched, event);
    setZoomFactor(std::clamp(factor, kMinimumZoom, kMaximumZoom));
    return true;
}

KOWebView::~KOWebView() = default;

KOWebView* KOWebView::create(QWidget* parent, const QString& storagePath, const QString& cachePath) {
    if (!loadModule())
        return nullptr;
    KOWebView* view = module().createView(parent, storagePath, cachePath);
    module().created = module().created || view;
    return view;
}

bool KOWebView::isProfileCreated() {
    return module().created;
}

bool KOWebView::clearProfileData() {
    return module().created && module().clearData && module().clearData();
}
