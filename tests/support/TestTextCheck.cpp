#include "TestTextCheck.h"

#include "TestSupport.h"

#include <KTButton.h>
#include <KTLabel.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextItem>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>

namespace KTTestSupport {

namespace {

// Where a run's glyphs put ink, from its baseline origin: the font's boxes are rounded out, and a
// descender cut by a pixel is what the user sees, so the glyphs are drawn and their pixels read.
// The faint edge antialiasing leaves past an outline does not count.
QRectF inkOf(const QFont& font, const QString& text) {
    const QRect box = QFontMetricsF(font).tightBoundingRect(text).toAlignedRect().adjusted(-4, -4, 4, 4);
    if (box.isEmpty())
        return QRectF();
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(-box.left(), -box.top()), text);
    }
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) < 64)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return QRectF();
    return QRectF(left + box.left(), top + box.top(), right - left + 1, bottom - top + 1);
}

// Keeps the runs of text drawn on it and nothing else.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        QPainter* painter = this->painter();
        if (!painter || item.text().trimmed().isEmpty())
            return;
        QPaintDevice* device = painter->device();
        QWidget* widget =
            device && device->devType() == QInternal::Widget ? static_cast<QWidget*>(device) : nullptr;
        const QTransform transform = painter->deviceTransform();
        // Text drawn in a colour the user cannot see (a sizing stand-in, a hidden hot spot) is
        // nobody's to read.
        if (painter->opacity() <= 0.01 || painter->pen().color().alpha() == 0 ||
            painter->pen().style() == Qt::NoPen)
            return;
        const QRectF tight = inkOf(item.font(), item.text()).translated(p);
        QRegion clip = systemClip();
        if (tight.isEmpty())
            return;
        if (painter->hasClipping()) {
            const QRegion own = transform.map(painter->clipRegion());
            clip = clip.isEmpty() ? own : clip.intersected(own);
        }
        drawn.append({widget, item.text(), transform.mapRect(tight), clip});
    }

    QList<DrawnText> drawn;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(const QWidget* window) : m_window(window) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_window->width();
        case PdmHeight:
            return m_window->height();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_window->logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_window->logicalDpiY();
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    const QWidget* m_window;
    mutable RecordingEngine m_engine;
};

QStringList latinWords(const QString& text) {
    static const QRegularExpression word(QStringLiteral("(?<![\\w])[A-Za-zÀ-ÿ]{2,}(?![\\w])"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words << it.next().captured().toLower();
    return words;
}

QRectF rectInWindow(const QWidget* widget, const QWidget* window) {
    return QRectF(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}

bool within(const QRectF& inner, const QRectF& outer) {
    // The ink is read in whole pixels from a run placed on a fraction of one.
    return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
}

QString describe(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    const QRect r(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    return QStringLiteral("%1 (%2,%3 %4x%5)").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString describe(const QRectF& r) {
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

bool markedUp(const QWidget* widget, const char* property, const QWidget* window) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(property).toBool())
            return true;
        if (w == window)
            break;
    }
    return false;
}

// Made see-through by the app (its alpha at nothing): drawn, but not seen.
bool faded(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant alpha = w->property("kt_alpha");
        if (alpha.isValid() && alpha.toDouble() <= 0.01)
            return true;
        if (w == window)
            break;
    }
    return false;
}

// A wheel or a ruler turns its rows past its edges.
bool scrollsTexts(const QWidget* widget) {
    return widget->property(kScrollsTexts).toBool() || widget->inherits("KOPickerWheel") ||
           widget->inherits("WDScrollSurface");
}

// Whether two texts lie on layers of their own: where their widgets' lines part, one side is as
// big as what holds both (a page and the mask or sheet laid over it, two pages of a stack).
bool onLayersOfTheirOwn(const QWidget* a, const QWidget* b) {
    QList<const QWidget*> up;
    for (const QWidget* w = a; w; w = w->parentWidget())
        up.prepend(w);
    QList<const QWidget*> other;
    for (const QWidget* w = b; w; w = w->parentWidget())
        other.prepend(w);
    int i = 0;
    while (i < up.size() && i < other.size() && up[i] == other[i])
        ++i;
    if (i == 0 || i >= up.size() || i >= other.size())
        return false; // one holds the other
    const QRect whole = up[i - 1]->rect();
    return up[i]->geometry().contains(whole) || other[i]->geometry().contains(whole);
}

// What cuts one drawn run where the user reads it: its widget, something that holds it, the window
// or something laid over it; "" when it is whole. unseen is set for a run the user does not see at
// all (covered, faded out, or scrolled out of view).
QString cutOfRun(const DrawnText& d, const QWidget* window, bool* unseen) {
    *unseen = false;
    if (!d.widget || !d.clip.intersects(d.ink.toAlignedRect()) || faded(d.widget, window)) {
        *unseen = true;
        return {};
    }
    const QRectF windowRect = window->rect();
    // Cut by the window, by the widget or by something that holds it; a list's viewport and
    // a wheel cut what the user scrolls, and a bar laid over a list covers what scrolls under
    // it.
    bool scrolled = false;
    QString cutBy;
    for (const QWidget* w = d.widget; w && w != window && cutBy.isEmpty(); w = w->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
        const bool scrolls = (area && area->viewport() == w) || scrollsTexts(w);
        const bool whole = within(d.ink, rectInWindow(w, window));
        if (scrolls) {
            scrolled = true;
            if (!whole)
                break;
        }
        if (whole)
            continue;
        cutBy = QStringLiteral("cut by %1 %2 at %3")
                    .arg(describe(w), w == d.widget.data() ? QStringLiteral("(its own widget)") : QString(),
                         describe(d.ink));
    }
    if (scrolled && cutBy.isEmpty() && !within(d.ink, QRectF(d.clip.boundingRect()))) {
        *unseen = true;
        return {};
    }
    if (cutBy.isEmpty() && !within(d.ink, windowRect))
        cutBy = QStringLiteral("runs off the window");
    if (cutBy.isEmpty() && !scrolled) {
        const QRegion ink(d.ink.toAlignedRect().adjusted(1, 1, -1, -1));
        if (!ink.isEmpty() && !ink.subtracted(d.clip).isEmpty())
            cutBy = QStringLiteral("drawn in part only (clipped, or under another widget) in %1 at %2")
                        .arg(describe(d.widget), describe(d.ink));
    }
    return cutBy;
}

} // namespace

bool isHan(QChar c) {
    const ushort u = c.unicode();
    return (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF);
}

QStringList hanRuns(const QString& text) {
    QStringList runs;
    QString run;
    for (const QChar c : text) {
        if (isHan(c)) {
            run += c;
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs << run;
    return runs;
}

QList<DrawnText> drawnTexts(QWidget* window) {
    RecordingDevice device(window);
    window->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    QList<DrawnText> out;
    for (DrawnText& d : device.engine().drawn) {
        // The device is the window's own size at its origin: its coordinates are the window's.
        out.append(d);
    }
    return out;
}

QStringList informalSpanishWords(const QString& text) {
    // Pronouns and possessives, then the second-person forms of the verbs that ask the user to do
    // something (their "usted" forms end differently: "toca" / "toque", "revisa" / "revise").
    static const QSet<QString> informal = {
        QStringLiteral("tú"),           QStringLiteral("tu"),        QStringLiteral("tus"),
        QStringLiteral("te"),           QStringLiteral("ti"),        QStringLiteral("contigo"),
        QStringLiteral("toca"),         QStringLiteral("pulsa"),     QStringLiteral("desliza"),
        QStringLiteral("suelta"),       QStringLiteral("entra"),     QStringLiteral("introduce"),
        QStringLiteral("escribe"),      QStringLiteral("elige"),     QStringLiteral("selecciona"),
        QStringLiteral("revisa"),       QStringLiteral("comprueba"), QStringLiteral("verifica"),
        QStringLiteral("inicia"),       QStringLiteral("completa"),  QStringLiteral("desenchufa"),
        QStringLiteral("vuelve"),       QStringLiteral("llama"),     QStringLiteral("retira"),
        QStringLiteral("abre"),         QStringLiteral("cierra"),    QStringLiteral("coloca"),
        QStringLiteral("inserta"),      QStringLiteral("activa"),    QStringLiteral("espera"),
        QStringLiteral("usa"),          QStringLiteral("apunta"),    QStringLiteral("escanea"),
        QStringLiteral("cambia"),       QStringLiteral("prueba"),    QStringLiteral("añade"),
        QStringLiteral("puedes"),       QStringLiteral("tienes"),    QStringLiteral("quieres"),
        QStringLiteral("debes"),        QStringLiteral("olvidaste"), QStringLiteral("aceptas"),
        QStringLiteral("registrarte"),  QStringLiteral("inténtalo"), QStringLiteral("instálalo"),
        QStringLiteral("cámbialo"),     QStringLiteral("cámbiala"),  QStringLiteral("desvincúlalo"),
        QStringLiteral("desvincúlala"), QStringLiteral("actívalo"),  QStringLiteral("ciérrala"),
        QStringLiteral("retírala"),     QStringLiteral("prepárate"), QStringLiteral("asegúrate"),
    };
    QStringList found;
    static const QRegularExpression word(QStringLiteral("[\\p{L}]+"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (informal.contains(w.toLower()))
            found.append(w);
    }
    return found;
}

QStringList offGlossaryWords(const QString& text, const QString& language) {
    struct Entry {
        const char* language;
        const char* pattern; // what a text must not say
        const char* word;    // what the table says instead
    };
    static const Entry entries[] = {
        {"zh_CN", "食谱", "菜谱"},
        // Taiwan's words, not the Mainland's.
        {"zh_TW", "登錄", "登入"},
        {"zh_TW", "賬號", "帳號"},
        {"zh_TW", "設備", "裝置"},
        {"zh_TW", "信息", "資訊, 訊息"},
        {"zh_TW", "消息", "訊息"},
        {"zh_TW", "設置", "設定"},
        {"zh_TW", "短信", "簡訊"},
        {"zh_TW", "屏幕", "螢幕"},
        {"zh_TW", "相冊", "相簿"},
        {"zh_TW", "字符", "字元"},
        {"zh_TW", "獲取", "取得"},
        {"zh_TW", "遠程", "遠端"},
        {"zh_TW", "實時", "即時"},
        {"zh_TW", "智能", "智慧"},
        {"zh_TW", "二維碼", "QR碼"},
        {"zh_TW", "網絡", "網路"},
        {"zh_TW", "用戶", "使用者"},
        {"zh_TW", "點擊", "點選"},
        {"zh_TW", "攝像頭", "相機"},
        {"zh_TW", "加載", "載入"},
        {"zh_TW", "菜單", "選單"},
        {"zh_TW", "當前", "目前"},
        {"zh_TW", "解綁", "解除綁定"},
        {"zh_TW", "退出登錄", "登出"},
        {"zh_TW", "空氣炸", "氣炸"},
        {"zh_TW", "[“”]", "「」"},
        {"zh_TW", "参", "參"},
        {"zh_TW", "倒計時", "倒數計時"},
        // One name per thing, as the table names it.
        {"zh_TW", "菜譜", "食譜"},
        {"zh_TW", "搜索", "搜尋"},
        {"zh_TW", "搜一搜", "搜尋"},
        {"zh_TW", "翻熱", "復熱"},
        {"zh_TW", "應用(?!程式)", "App"},
        {"zh_TW", "修改名稱成功", "名稱修改成功"},
        // The oven's live picture: a video call ("視訊") or a broadcast ("直播") is another thing.
        {"zh_TW", "視訊", "即時影像"},
        {"zh_TW", "直播", "即時影像"},
        {"zh_TW", "攝影機", "相機, 即時影像"},
        {"en_US", "\\bdevice reminders\\b", "oven reminders"},
        {"en_US", "\\bsystem notices\\b", "system reminders"},
        // The cooking card reports what the oven is doing, not what to do.
        {"en_US", "\\bpreheat to\\b", "preheating to"},
        {"en_US", "\\bcool down to\\b", "cooling to"},
        {"es_US", "\\bavisos del equipo\\b", "avisos del horno"},
        {"es_US", "^yo$", "Perfil"},
        {"es_US", "\\bprecalentar a\\b", "precalentando a"},
        {"es_US", "\\benfriar a\\b", "enfriando a"},
        {"es_US", "\\bconservaci[óo]n\\b", "mantener caliente"},
        // A start button says "Iniciar", as every mode's does.
        {"es_US", "^empezar a\\b", "Iniciar"},
        {"en_US", "(?<!air )\\bfry(ing)?\\b", "air fry"},
        // Signing in and out are named as the sign-in button and the sign-out question name them.
        {"es_US", "^salir$", "Cerrar sesión"},
        {"es_US", "^entr(e|ar) con\\b", "Iniciar sesión con"},
        {"en_US", "\\blog ?(in|out)\\b", "Sign in, Sign out"},
        {"es_US", "\\bleud\\w*", "Fermentar, fermentación"},
        {"es_US", "\\bfritura\\b(?! con aire)", "fritura con aire"},
        {"es_US", "\\bfre[ií]r\\b(?! con aire)", "freír con aire"},
    };
    static const auto compiled = [] {
        QList<std::pair<const Entry*, QRegularExpression>> out;
        for (const Entry& e : entries)
            out.append({&e, QRegularExpression(QString::fromUtf8(e.pattern),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::UseUnicodePropertiesOption)});
        return out;
    }();
    QStringList found;
    for (const auto& [entry, pattern] : compiled) {
        if (language != QLatin1String(entry->language))
            continue;
        for (auto it = pattern.globalMatch(text); it.hasNext();)
            found << QStringLiteral("%1 (the table says %2)")
                         .arg(it.next().captured(0), QString::fromUtf8(entry->word));
    }
    return found;
}

const TextTable& TextTable::of(const QString& language) {
    static std::map<QString, TextTable> tables;
    auto found = tables.find(language);
    if (found != tables.end())
        return found->second;
    TextTable& table = tables[language];
    table.language = language;
    QFile file(sourceDir() + QStringLiteral("/resources/translations/korvel_%1.ts").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            QString translation = xml.readElementText();
            // Simplified Chinese may leave a text to its source.
            if (translation.isEmpty() && language == QLatin1String("zh_CN"))
                translation = source;
            table.translations.insert(source, translation);
            table.allTranslations += translation + QLatin1Char('\n');
            for (const QString& word : latinWords(translation))
                table.words.insert(word);
        }
    }
    return table;
}

QStringList TextCheck::faults(QWidget* window) const {
    const QList<DrawnText> texts = drawnTexts(window);
    const TextTable& table = TextTable::of(language);
    auto fromOutside = [this](const QString& part) {
        for (const QString& outside : outsideTexts)
            if (outside.contains(part))
                return true;
        return false;
    };
    QStringList out;
    QSet<QString> seen;
    auto fault = [&](const DrawnText& d, const QString& what) {
        const QString line = QStringLiteral("%1 [%2] \"%3\": %4").arg(page, language, d.text.trimmed(), what);
        if (!seen.contains(line)) {
            seen.insert(line);
            out << line;
        }
    };

    QList<const DrawnText*> shown;
    for (const DrawnText& d : texts) {
        bool unseen = false;
        const QString cutBy = cutOfRun(d, window, &unseen);
        if (unseen)
            continue;
        if (!cutBy.isEmpty())
            fault(d, cutBy);
        shown.append(&d);

        const QString trimmed = d.text.trimmed();
        // Shortened: only where the widget means to, or a text from outside, or the table's own.
        for (const QString& dots : {QStringLiteral("…"), QStringLiteral("...")}) {
            if (!trimmed.contains(dots))
                continue;
            const QString rest = QString(trimmed).remove(dots);
            const bool meant = markedUp(d.widget, kElidesOnPurpose, window) ||
                               d.widget->inherits("KOElidingLabel") ||
                               table.allTranslations.contains(trimmed);
            if (!meant && !(rest.isEmpty() || fromOutside(rest)))
                fault(d, QStringLiteral("shortened with \"%1\" in %2").arg(dots, describe(d.widget)));
        }
        // From the table: no Chinese left in English or Spanish, no word the table does not have.
        const QString bare = QString(trimmed).remove(QStringLiteral("…")).remove(QStringLiteral("..."));
        for (const QString& run : hanRuns(bare)) {
            if (fromOutside(run))
                continue;
            if (language.startsWith(QLatin1String("zh")) ? !table.allTranslations.contains(run) : true)
                fault(d, QStringLiteral("\"%1\" is not a text of the %2 table (in %3)")
                             .arg(run, language, describe(d.widget)));
        }
        // One name per thing, in the table's own words.
        for (const QString& off : fromOutside(bare) ? QStringList() : offGlossaryWords(bare, language))
            fault(d, QStringLiteral("names a thing otherwise than the %1 table: %2 (in %3)")
                         .arg(language, off, describe(d.widget)));
        for (const QString& word : latinWords(bare)) {
            if (!table.words.contains(word) && !fromOutside(word) &&
                !std::any_of(outsideTexts.cbegin(), outsideTexts.cend(), [&](const QString& outside) {
                    return outside.contains(word, Qt::CaseInsensitive);
                }))
                fault(d, QStringLiteral("the word \"%1\" is not in the %2 table (in %3)")
                             .arg(word, language, describe(d.widget)));
        }
    }

    // Two texts of one page or overlay drawn over each other.
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            const DrawnText& a = *shown[i];
            const DrawnText& b = *shown[j];
            if (a.widget == b.widget || onLayersOfTheirOwn(a.widget, b.widget))
                continue;
            const QRectF both = a.ink.intersected(b.ink);
            if (both.width() > 1 && both.height() > 1 && a.clip.intersects(both.toAlignedRect()) &&
                b.clip.intersects(both.toAlignedRect()))
                fault(a, QStringLiteral("overlaps \"%1\" (%2 in %3, %4 in %5)")
                             .arg(b.text.trimmed(), describe(a.ink), describe(a.widget), describe(b.ink),
                                  describe(b.widget)));
        }
    }
    // A separator between two items ("A | B") ends no line: read there, it leads to nothing, and
    // the item after it starts the next line as if it were another list.
    for (const DrawnText* d : shown) {
        if (!d->text.trimmed().endsWith(QLatin1Char('|')))
            continue;
        const bool followed = std::any_of(shown.cbegin(), shown.cend(), [d](const DrawnText* next) {
            const double overlap =
                std::min(next->ink.bottom(), d->ink.bottom()) - std::max(next->ink.top(), d->ink.top());
            return next != d && next->ink.left() >= d->ink.right() - 1 &&
                   next->ink.left() - d->ink.right() < 48 && overlap > next->ink.height() / 2;
        });
        if (!followed)
            fault(*d, QStringLiteral("the separator \"|\" ends a line in %1").arg(describe(d->widget)));
    }
    return out;
}

namespace {

// The text a widget was given, as against what it drew: a label's (its rich text read as the
// user reads it), a KTLabel's, a KTButton's title; empty for another kind.
QString givenText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!rich)
            return label->text();
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }
    if (const auto* label = qobject_cast<const KTLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const KTButton*>(widget))
        return button->currentTitle();
    return {};
}

QList<DrawnText> drawnBy(const QWidget* widget) {
    QList<DrawnText> own;
    for (const DrawnText& d : drawnTexts(widget->window()))
        if (d.widget == widget)
            own.append(d);
    return own;
}

} // namespace

std::string cutOf(const QWidget* widget) {
    if (!widget || !widget->isVisible())
        return "the widget is not on screen";
    const QWidget* window = widget->window();
    const QList<DrawnText> texts = drawnBy(widget);
    if (texts.isEmpty())
        return QStringLiteral("%1 draws no text").arg(describe(widget)).toStdString();
    const QString given = givenText(widget);
    for (const DrawnText& d : texts) {
        const QString text = d.text.trimmed();
        bool unseen = false;
        const QString cutBy = cutOfRun(d, window, &unseen);
        if (unseen)
            return QStringLiteral("\"%1\" in %2 is not where the user sees it")
                .arg(text, describe(widget))
                .toStdString();
        if (!cutBy.isEmpty())
            return QStringLiteral("\"%1\" in %2 is %3").arg(text, describe(widget), cutBy).toStdString();
        for (const QString& dots : {QStringLiteral("…"), QStringLiteral("...")})
            if (text.contains(dots) && !given.contains(dots) && !markedUp(widget, kElidesOnPurpose, window))
                return QStringLiteral("\"%1\" in %2 is cut short with %3")
                    .arg(text, describe(widget), dots)
                    .toStdString();
    }
    return {};
}

QList<QRectF> lineInks(const QWidget* widget) {
    QList<QRectF> inks;
    const QPointF origin = widget->mapTo(widget->window(), QPointF(0, 0));
    for (const DrawnText& d : drawnBy(widget))
        inks.append(d.ink.translated(-origin));
    return inks;
}

std::string overlapOf(const QWidget* a, const QWidget* b) {
    auto inkOfWidget = [](const QWidget* w) {
        QRectF ink;
        for (const DrawnText& d : drawnBy(w))
            ink = ink.united(d.ink);
        return ink.isNull() ? QRectF(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size())) : ink;
    };
    const QRectF both = inkOfWidget(a) & inkOfWidget(b);
    if (both.width() <= 1 || both.height() <= 1)
        return {};
    return QStringLiteral("%1 and %2 overlap over %3 x %4")
        .arg(describe(a), describe(b))
        .arg(both.width(), 0, 'f', 1)
        .arg(both.height(), 0, 'f', 1)
        .toStdString();
}

QRectF visibleRect(const QWidget* widget) {
    if (!widget || !widget->isVisible())
        return {};
    QRectF visible(widget->rect());
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        const QPointF offset = widget->mapTo(up, QPointF(0, 0));
        visible &= QRectF(up->rect()).translated(-offset);
        if (up->isWindow())
            break;
    }
    return visible;
}

} // namespace KTTestSupport
