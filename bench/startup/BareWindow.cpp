// The floors for the program's start-up, reporting their first painted frame the way the program
// does ("first-frame" on the standard output once the first paint has finished):
// - a bare Qt Widgets window of the phone's size with two labels in the app's CJK font;
// - built with KORVEL_FIRST_SCREEN_FLOOR, the least that shows the sign-in page: its texts in
//   their sizes and weights and its three pictures, in a program that loads the Qt modules and
//   the other outside libraries the program links (the build links them all);
// - built with KORVEL_OVEN_TAB_FLOOR, the least that shows the first frame of a signed-in start:
//   the oven tab's ready card (its oven picture, its two texts and its button) over the tab bar's
//   four pictures and names.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <initializer_list>

#if defined(KORVEL_FIRST_SCREEN_FLOOR) || defined(KORVEL_OVEN_TAB_FLOOR)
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

#if defined(KORVEL_FIRST_SCREEN_FLOOR) || defined(KORVEL_OVEN_TAB_FLOOR)
// A label in the CJK face at a pixel size and weight, as the program's fonts are.
QLabel* addLabel(QWidget* window, const char* text, int pixelSize, QFont::Weight weight) {
    auto* label = new QLabel(QString::fromUtf8(text), window);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// The labels of a screen: text, pixel size, weight, place, and the width a wrapped one keeps.
struct FloorText {
    const char* text;
    int size;
    QFont::Weight weight;
    QPoint at;
    int wrapWidth;
};

void addLabels(QWidget* window, std::initializer_list<FloorText> texts) {
    for (const FloorText& t : texts) {
        QLabel* label = addLabel(window, t.text, t.size, t.weight);
        if (t.wrapWidth) {
            label->setWordWrap(true);
            label->setFixedWidth(t.wrapWidth);
        }
        label->move(t.at);
        label->adjustSize();
    }
}

void drawPicture(QPainter& painter, const QString& path, const QRectF& where) {
    QSvgRenderer picture(path);
    picture.render(&painter, where);
}
#endif

#ifdef KORVEL_FIRST_SCREEN_FLOOR
// The sign-in page's pictures: the three sign-in buttons' icons, 44 points each.
class FirstScreen : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        int x = 80;
        for (const char* name : {"common_btn_wechat", "common_btn_qq", "common_btn_apple"}) {
            drawPicture(painter,
                        QStringLiteral(KORVEL_FLOOR_PICTURES) + QLatin1Char('/') + QLatin1String(name) +
                            QStringLiteral(".svg"),
                        QRectF(x, 640, 44, 44));
            x += 84;
        }
    }
};
#endif

#ifdef KORVEL_OVEN_TAB_FLOOR
// The oven tab's pictures at a signed-in start: the ready oven, the preheat button's body, and the
// tab bar's four icons (26 points each, the oven's in its selected form).
class OvenTabScreen : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString pictures = QStringLiteral(KORVEL_FLOOR_PICTURES);
        drawPicture(painter, pictures + QStringLiteral("/oven/common_img_device_connected_zh_CN.svg"),
                    QRectF(45, 170, 286, 226));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFF, 0x40, 0x00));
        painter.drawRoundedRect(QRectF(16, 658, 343, 55), 12, 12);
        int x = 33;
        for (const char* name :
             {"common_tab_menu_n", "common_tab_mode_n", "common_tab_oven_s", "common_tab_me_n"}) {
            drawPicture(painter,
                        pictures + QStringLiteral("/shell/") + QLatin1String(name) + QStringLiteral(".svg"),
                        QRectF(x, 734, 26, 26));
            x += 94;
        }
    }
};
#endif

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
#if defined(KORVEL_FIRST_SCREEN_FLOOR)
    FirstScreen window;
    window.resize(375, 812);
    addLabels(&window,
              {{"手机号登录/注册", 24, QFont::Medium, {32, 126}, 0},
               {"未注册的手机号验证通过后将自动注册", 14, QFont::Normal, {32, 183}, 0},
               {"请输入手机号码", 16, QFont::Normal, {32, 262}, 0},
               {"获取验证码", 16, QFont::Medium, {147, 335}, 0},
               {"账号密码登录", 14, QFont::Normal, {32, 392}, 0},
               {"其他登录方式", 14, QFont::Normal, {145, 598}, 0},
               {"连续点击5次以上,进入环境切换功能", 17, QFont::Normal, {0, 650}, 100},
               {"注册即代表您同意“科维尔”App的用户协议及隐私政策", 11, QFont::Normal, {50, 737}, 0}});
#elif defined(KORVEL_OVEN_TAB_FLOOR)
    OvenTabScreen window;
    window.resize(375, 812);
    addLabels(&window, {{"准备烹饪！", 20, QFont::Normal, {135, 453}, 0},
                        {"已经连接您的烤箱", 16, QFont::Normal, {124, 499}, 0},
                        {"烤箱预热", 18, QFont::Medium, {151, 674}, 0},
                        {"菜谱", 12, QFont::Normal, {35, 760}, 0},
                        {"模式", 12, QFont::Normal, {129, 760}, 0},
                        {"烤箱", 12, QFont::Normal, {223, 760}, 0},
                        {"我的", 12, QFont::Normal, {317, 760}, 0}});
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
