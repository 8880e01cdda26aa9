// The floor for the program's start-up: a bare Qt Widgets window of the phone's size with two
// labels in the app's CJK font, reporting its first painted frame the way the program does
// ("first-frame <ms>" on the standard output once the first paint has finished).
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

class BareWindowFirstFrame : public QObject {
public:
    explicit BareWindowFirstFrame(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, [] {
            std::printf("first-frame\n");
            std::fflush(stdout);
        });
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(375, 812);
    auto* layout = new QVBoxLayout(&window);
    for (const char* text : {"烤箱", "预热至 180°C"}) {
        auto* label = new QLabel(QString::fromUtf8(text), &window);
        label->setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 17));
        layout->addWidget(label);
    }
    BareWindowFirstFrame watcher(&window);
    window.show();
    return app.exec();
}
