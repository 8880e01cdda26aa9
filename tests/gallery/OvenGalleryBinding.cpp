// The start page with its first guide video playing, and the oven's manual as a web page and as
// a PDF kept from the server, each on real time (the video and the web engine run on their own).
#include "Gallery.h"
#include "TestSupport.h"

#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceSpecificationsController.h"
#include "widgets/KONavigationController.h"

#include <KTLocalization.h>
#include <KTScheduler.h>
#include <KTWindow.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace {
QWidget* ovenGalleryBindingWindow(KTViewController* page) {
    KTScheduler::install(nullptr);
    auto* window = new KTWindow;
    window->setRootViewController(new KONavigationController(page));
    return window;
}

// Lets the player or the web engine draw for a while.
void ovenGalleryBindingWait(int ms) {
    KTTestSupport::waitUntil([] { return false; }, ms);
    QApplication::processEvents();
}

// The testbed's static files over plain HTTP on loopback, for the whole run: the manual page
// opens web addresses only.
QUrl ovenGalleryStaticUrl(const QString& file) {
    static QTcpServer* server = [] {
        auto* s = new QTcpServer(QCoreApplication::instance());
        QObject::connect(s, &QTcpServer::newConnection, s, [s] {
            while (QTcpSocket* socket = s->nextPendingConnection()) {
                auto head = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head] {
                    head->append(socket->readAll());
                    if (!head->contains("\r\n\r\n"))
                        return;
                    const QString path =
                        QString::fromLatin1(head->split(' ').value(1)).section(QLatin1Char('?'), 0, 0);
                    const QString name = QFileInfo(path).fileName();
                    QFile f(KTTestSupport::sourceDir() + QStringLiteral("/testbed/cloud/static/") + name);
                    const bool found = !name.isEmpty() && f.open(QIODevice::ReadOnly);
                    const QByteArray body = found ? f.readAll() : QByteArray("not found");
                    const QByteArray type =
                        name.endsWith(QLatin1String(".pdf")) ? "application/pdf" : "text/html; charset=utf-8";
                    socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                                  QByteArray("Content-Type: ") + type +
                                  "\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        s->listen(QHostAddress::LocalHost);
        return s;
    }();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(server->serverPort()).arg(file));
}

QWidget* ovenGalleryManual(const QString& file) {
    // The engine's sandbox refuses to start under the root user that CI runs as.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    auto* page = new KODeviceSpecificationsController;
    page->setUrl(ovenGalleryStaticUrl(file).toString());
    return ovenGalleryBindingWindow(page);
}
} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-start-page-video"),
    [] { return ovenGalleryBindingWindow(new KOBindPreviewViewController); },
    [](QWidget*) { ovenGalleryBindingWait(1500); });

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-manual-html"), [] { return ovenGalleryManual(QStringLiteral("manual.html")); },
    [](QWidget*) { ovenGalleryBindingWait(4000); });

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-manual-pdf"),
    [] { return ovenGalleryManual(QStringLiteral("KO-A2-Manual.pdf")); },
    [](QWidget*) { ovenGalleryBindingWait(5000); });
