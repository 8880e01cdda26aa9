// The floors for the program's start-up, reporting their first painted frame the way the program
// does ("first-frame" on the standard output once the first paint has finished):
// - a bare Qt Widgets window of the phone's size with two labels in the app's CJK font;
// - built with KORVEL_FIRST_SCREEN_FLOOR, the least that shows the sign-in page: its texts in
//   their sizes and weights and its three pictures, in a program that loads the Qt modules and
//   the other outside libraries the program links (the build links them all).
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#ifdef KORVEL_FIRST_SCREEN_FLOOR
#include <QPainter>
#include <QSvgRenderer>
#endif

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

#ifdef KORVEL_FIRST_SCREEN_FLOOR
// A label in the CJK face at a pixel size and weight, as the program's fonts are.
QLabel* addLabel(QWidget* window, const char* text, int pixelSize, QFont::Weight weight) {
    auto* label = new QLabel(QString::fromUtf8(text), window);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// The sign-in page's pictures: the three sign-in buttons' icons, 44 points each.
class FirstScreen : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        int x = 80;
        for (const char* name : {"common_btn_wechat", "common_btn_qq", "common_btn_apple"}) {
            QSvgRenderer picture(QStringLiteral(KORVEL_FLOOR_PICTURES) + QLatin1Char('/') +
                                 QLatin1String(name) + QStringLiteral(".svg"));
            picture.render(&painter, QRectF(x, 640, 44, 44));
            x += 84;
        }
    }
};
#endif

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
#ifdef KORVEL_FIRST_SCREEN_FLOOR
    FirstScreen window;
    window.resize(375, 812);
    const struct {
        const char* text;
        int size;
        QFont::Weight weight;
        QPoint at;
        int wrapWidth;
    } texts[] = {{"手机号登录/注册", 24, QFont::Medium, {32, 126}, 0},
                 {"未注册的手机号验证通过后将自动注册", 14, QFont::Normal, {32, 183}, 0},
                 {"请输入手机号码", 16, QFont::Normal, {32, 262}, 0},
                 {"获取验证码", 16, QFont::Medium, {147, 335}, 0},
                 {"账号密码登录", 14, QFont::Normal, {32, 392}, 0},
                 {"其他登录方式", 14, QFont::Normal, {145, 598}, 0},
                 {"连续点击5次以上,进入环境切换功能", 17, QFont::Normal, {0, 650}, 100},
                 {"注册即代表您同意“科维尔”App的用户协议及隐私政策", 11, QFont::Normal, {50, 737}, 0}};
    for (const auto& t : texts) {
        QLabel* label = addLabel(&window, t.text, t.size, t.weight);
        if (t.wrapWidth) {
            label->setWordWrap(true);
            label->setFixedWidth(t.wrapWidth);
        }
        label->move(t.at);
        label->adjustSize();
    }
#else
    QWidget window;
    window.resize(375, 812);
    auto* layout = new QVBoxLayout(&window);
    for (const char* text : {"烤箱", "预热至 180°C"}) {
        auto* label = new QLabel(QString::fromUtf8(text), &window);
        label->setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 17));
        layout->addWidget(label);
    }
#endif
    BareWindowFirstFrame watcher(&window);
    window.show();
    return app.exec();
}
