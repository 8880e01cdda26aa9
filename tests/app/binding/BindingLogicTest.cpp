// The binding flow's own logic: what a scanned text turns into, which key it carries, the
// QR decoder on real code pictures, and the 120-second ring on the manual clock.
#include "binding/KODeviceBindingProgressView.h"
#include "binding/KODeviceMenuViewModel.h"
#include "binding/KODeviceQrText.h"
#include "binding/KODeviceScanViewController.h"
#include "binding/KODeviceShareViewModel.h"
#include "binding/KOQrDecodeWorker.h"
#include "binding/KOQrDecoder.h"
#include "binding/KRVDeviceInfoRsp.h"

#include <KPNetworkResponse.h>
#include <KTManualScheduler.h>
#include <TestSupport.h>

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <qrencode.h>

namespace {
// Builds the encoded form of a code: the UTF-8 bytes go to Base64, then the text is reversed, so
// any "=" padding ends up in front. For example "{}" becomes "e30=" and then "=03e".
QString encoded(const QString& json) {
    return KODeviceQrText::reverseString(QString::fromLatin1(json.toUtf8().toBase64()));
}

// A code picture with a four-module quiet zone, each module scale pixels wide.
QImage qrImage(const QString& text, int scale = 6) {
    // Version 0 lets libqrencode pick the smallest symbol that holds the text. The 8-bit call
    // passes the UTF-8 bytes through unchanged.
    QRcode* code = QRcode_encodeString8bit(text.toUtf8().constData(), 0, QR_ECLEVEL_M);
    // A failed encoding gives a null image, so the caller's check on the decoded texts fails
    // instead of the null pointer being read here.
    if (!code)
        return QImage();
    // The 8 extra modules are the quiet zone, four on each side. A 21-module code at scale 6 gives
    // (21 + 8) * 6 = 174 pixels.
    const int side = (code->width + 8) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Only the lowest bit of a module byte is its colour. The other bits describe the kind of
    // module, so testing the whole byte would paint light modules black as well.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                p.fillRect((x + 4) * scale, (y + 4) * scale, scale, scale, Qt::black);
    // The width and the module data are read up to this point, so the code can be released only
    // after the loops.
    QRcode_free(code);
    return image;
}
} // namespace

TEST(BindingQrText, ScannerResultTable) {
    const QString json = QStringLiteral("{\"deviceId\":\"KRV1\",\"key\":\"bk-1\",\"productId\":6001}");
    struct Case {
        QString scanned;
        QString expected; // null: rejected
    } cases[] = {
        {json, json},                                               // JSON object unchanged
        {QStringLiteral("[1,2]"), QStringLiteral("[1,2]")},         // a JSON array too
        {QStringLiteral("{\"a\":1}"), QStringLiteral("{\"a\":1}")}, // whatever its members
        {QStringLiteral("https://x.example/bind?key=k&deviceId=d"),
         QStringLiteral("https://x.example/bind?key=k&deviceId=d")}, // address with deviceId
        {encoded(json), json},                                       // the encoded form
        // Characters outside the Base64 alphabet are skipped.
        {encoded(json).insert(4, QStringLiteral(" \n")), json},
        // An address without "deviceId" goes the encoded path and fails there.
        {QStringLiteral("https://x.example/bind?key=k"), QString()},
        // Bytes that are not UTF-8 count as a failed decoding.
        {KODeviceQrText::reverseString(QString::fromLatin1(QByteArray("\xff\xfe\xfd").toBase64())),
         QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        // A row passes through the whole choice here: JSON and an address with "deviceId" come
        // back as they are, and other text is reversed and Base64-decoded.
        const QString result = KODeviceQrText::handleScannerResult(c.scanned);
        // The null in the table only marks a rejected row. The check itself accepts a null or an
        // empty result, since callers see both as no text.
        if (c.expected.isNull())
            EXPECT_TRUE(result.isEmpty()) << c.scanned.toStdString();
        else
            EXPECT_EQ(result, c.expected) << c.scanned.toStdString();
    }
}

TEST(BindingQrText, ReverseByCodeUnits) {
    // QString compares null and empty as equal, so this row asks only that nothing comes out of
    // nothing.
    EXPECT_EQ(KODeviceQrText::reverseString(QString()), QString());
    EXPECT_EQ(KODeviceQrText::reverseString(QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(KODeviceQrText::reverseString(QStringLiteral("abc")), QStringLiteral("cba"));
}

TEST(BindingQrText, BindingKeyTable) {
    // The key goes as the code holds it: a JSON member in its own type, the address's last "="
    // piece as written, escapes and all.
    struct Case {
        QString text;
        bool ok;
        // Compared only in rows with ok set. The {} in the refused rows stands for a JSON null
        // that the loop does not look at.
        QJsonValue key;
    } cases[] = {
        {QStringLiteral("{\"key\":\"bk-1\",\"deviceId\":\"d\"}"), true, QStringLiteral("bk-1")},
        {QStringLiteral("{\"key\":42}"), true, 42},
        {QStringLiteral("{\"key\":0.1}"), true, 0.1},
        {QStringLiteral("{\"key\":true}"), true, true},
        {QStringLiteral("{\"key\":{\"a\":[1]}}"), true, QJsonObject{{"a", QJsonArray{1}}}},
        {QStringLiteral("{\"deviceId\":\"d\"}"), false, {}}, // no member "key"
        {QStringLiteral("[\"key\"]"), false, {}},            // not an object
        {QStringLiteral("https://o.example/bind?key=bk-2&deviceId=d"), true, QStringLiteral("bk-2")},
        {QStringLiteral("https://o.example/bind?key=a=b"), true, QStringLiteral("b")}, // last piece
        {QStringLiteral("https://o.example/bind?key=a%2Bb%41%7e&deviceId=d"), true,
         QStringLiteral("a%2Bb%41%7e")},
        {QStringLiteral("https://o.example/bind?key=k9#part"), true, QStringLiteral("k9")},
        {QStringLiteral("https://o.example/bind?key&deviceId=d"), true, QStringLiteral("key")},
        {QStringLiteral("https://o.example/bind?key=k&a=1&b=2&c=3"), false, {}}, // four items
        {QStringLiteral("https://o.example/bind?deviceId=d&key=k"), false, {}},  // key not first
        {QStringLiteral("https://o.example/bind"), false, {}},                   // no query
        // Letters "key" in another name carry no key: refused instead of binding with none.
        {QStringLiteral("https://o.example/bind?monkey=1"), false, {}},
        // JSON is read as JSON even when its values hold "http" and "key".
        {QStringLiteral("{\"key\":\"k\",\"url\":\"http://x.example/?key=other\"}"), true,
         QStringLiteral("k")},
        // A key that would go out as no key is refused.
        {QStringLiteral("{\"key\":null}"), false, {}},
        {QStringLiteral("{\"key\":\"\"}"), false, {}},
        {QStringLiteral("not json, no address"), false, {}},
    };
    // The address rows cut the query at "&" and take what follows the last "=" of the first item.
    // So "key=a=b" gives "b", and a bare "key" with no "=" is its own last piece and gives "key".
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a bindingKey that forgot to write the
        // flag would fail in accepted and refused rows alike.
        bool ok = !c.ok;
        const QJsonValue key = KODeviceQrText::bindingKey(c.text, &ok);
        EXPECT_EQ(ok, c.ok) << c.text.toStdString();
        if (c.ok) {
            // QJsonValue equality includes the type: the number 42 would not match the text "42",
            // which is how the table pins that a key keeps its JSON type.
            EXPECT_EQ(key, c.key) << c.text.toStdString();
        } else {
            // Undefined is not the same as JSON null. The row with "key":null must therefore come
            // back as Undefined, not as the null it holds.
            EXPECT_TRUE(key.isUndefined()) << c.text.toStdString();
        }
    }
}

TEST(BindingQrText, DeviceIdTable) {
    // Unlike the binding key, the device id is percent-decoded: "KRV%202" is "KRV", the escape %20
    // and "2", giving "KRV 2". A missing id or one that is not a text gives an empty string, with
    // no separate error flag.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("{\"key\":\"k\",\"deviceId\":\"KRV1\"}"), QStringLiteral("KRV1")},
        {QStringLiteral("{\"key\":\"k\",\"deviceId\":7}"), QString()}, // not a text
        {QStringLiteral("{\"key\":\"k\"}"), QString()},
        {QStringLiteral("https://o.example/bind?key=k&deviceId=KRV%202"), QStringLiteral("KRV 2")},
        {QStringLiteral("https://o.example/bind?key=k"), QString()},
        {QStringLiteral("garbage"), QString()},
    };
    for (const auto& [text, did] : cases)
        EXPECT_EQ(KODeviceQrText::deviceId(text), did) << text.toStdString();
}

namespace {
// Wraps a JSON body in a response with an empty request and status 200, so the parsing functions
// can be called without a network. QByteArray copies the text up to its terminating zero.
KPNetworkResponse answer(const char* body) {
    return KPNetworkResponse(1, KPNetworkURLRequest(), QByteArray(body), 200, QString());
}
} // namespace

TEST(DeviceMenuValues, DeviceInfoAndSwitchesFromTheAnswer) {
    // A record when "data" is an object; three empty texts when it is anything else.
    const QVariant record = KODeviceMenuViewModel::deviceInfoValue(
        answer(R"({"code":0,"data":{"product_model":"KO-A1","product_id":6001,"did":"KRV1"}})"));
    ASSERT_TRUE(record.canConvert<KRVDeviceInfoRspPtr>());
    // The type check above would also pass for a null pointer, so the pointer is asserted
    // separately before the fields are read through it.
    ASSERT_TRUE(record.value<KRVDeviceInfoRspPtr>());
    EXPECT_EQ(record.value<KRVDeviceInfoRspPtr>()->product_model, QStringLiteral("KO-A1"));
    EXPECT_EQ(record.value<KRVDeviceInfoRspPtr>()->product_id, 6001);
    const QVariantList threeEmpty{QString(QLatin1String("")), QString(QLatin1String("")),
                                  QString(QLatin1String(""))};
    for (const char* body : {R"({"code":0,"data":[{"did":"KRV1"}]})", R"({"code":0,"data":"KRV1"})",
                             R"({"code":0,"data":null})", R"({"code":0})"}) {
        const QVariant value = KODeviceMenuViewModel::deviceInfoValue(answer(body));
        // Passes when the value is of another type or when it holds a null record. Either way the
        // caller gets no record to read.
        EXPECT_FALSE(value.canConvert<KRVDeviceInfoRspPtr>() && value.value<KRVDeviceInfoRspPtr>()) << body;
        EXPECT_EQ(value.toList(), threeEmpty) << body;
    }

    const QVariantList switches =
        KODeviceMenuViewModel::switchValues(answer(R"({"code":0,"data":{"warm_up_switch":1}})")).toList();
    // Asserted because the loop below reads indexes 1 to 4. The answer names one switch only, yet
    // five places come back: the first holds 1 and the other four are empty texts.
    ASSERT_EQ(switches.size(), 5);
    EXPECT_EQ(switches.at(0).toInt(), 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(switches.at(i), QVariant(QString(QLatin1String("")))) << i;
    // Without an object in "data" the switches give an invalid value, whereas the device
    // information above falls back to three empty texts.
    for (const char* body : {R"({"code":0,"data":[1]})", R"({"code":0,"data":null})", R"({"code":0})"})
        EXPECT_FALSE(KODeviceMenuViewModel::switchValues(answer(body)).isValid()) << body;
}

TEST(DeviceMenuValues, CommandsAboutAnOvenRefuseAnEmptyDeviceIdSayingWhatFailed) {
    // Refused before anything is sent: no request module is even set up here. A change says it
    // did not happen, a read that the information could not be had.
    const QString changeFailed = QStringLiteral("操作失败，请重试!");
    const QString readFailed = QStringLiteral("获取设备信息失败");
    KODeviceMenuViewModel vm;
    const std::pair<KODeviceCommand*, QString> cases[] = {
        {&vm.renameCommand(), changeFailed},           {&vm.unbindCommand(), changeFailed},
        {&vm.switchmsgCommand(), changeFailed},        {&vm.getSwitchmsgCommand(), readFailed},
        {&vm.getmydeviceversionCommand(), readFailed},
    };
    for (const auto& [command, text] : cases) {
        std::optional<KTError> error;
        bool valued = false;
        // Subscribed before execute, because the refusal arrives during that call: the error is
        // checked straight afterwards without running an event loop.
        auto e = command->errors().subscribe([&](const KTError& x) { error = x; });
        auto v = command->values().subscribe([&](const QVariant&) { valued = true; });
        // The first argument is the empty device id. execute still returns true, so its result
        // does not tell that the command was refused; that comes through errors().
        EXPECT_TRUE(command->execute({QString(), QStringLiteral("x"), 1, QStringLiteral("warm_up_switch")}));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain, text);
        EXPECT_FALSE(valued);
        // A refused command must also leave its executing state, or it would look as if it were
        // still running.
        EXPECT_FALSE(command->executing().value());
        // Both handlers hold references to locals of this loop pass, while the commands live on in
        // vm. Disposing them here keeps a later emission from writing to variables that are gone.
        e.dispose();
        v.dispose();
    }
    // The sharing page has no code to show.
    KODeviceShareViewModel share;
    std::optional<KTError> error;
    auto e = share.deviceInfosCommand().errors().subscribe([&](const KTError& x) { error = x; });
    // This command takes the bare device id, not a list of arguments as the commands above do.
    EXPECT_TRUE(share.deviceInfosCommand().execute(QString()));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, QStringLiteral("二维码加载失败"));
    e.dispose();
}

TEST(BindingQrDecoder, ReadsEveryFormOfTheOvenCode) {
    const QString json = QStringLiteral("{\"deviceId\":\"KRV8A1C2E0001\",\"key\":\"bk-7f3a9c41e2d84b06\"}");
    for (const QString& text : {json, QStringLiteral("https://oven.korvel.example/bind?key=bk&deviceId=KRV"),
                                encoded(json), QStringLiteral("中文 text")}) {
        // The decoder gives back the text exactly as printed. The encoded form stays encoded here,
        // and unwrapping it is left to handleScannerResult. The Chinese text checks that
        // multi-byte UTF-8 survives the round trip.
        const QStringList texts = KOQrDecoder::decode(qrImage(text));
        ASSERT_EQ(texts.size(), 1) << text.toStdString();
        EXPECT_EQ(texts.first(), text);
    }
    // A null image and a plain white one both give an empty list, not a list with an empty text in
    // it.
    EXPECT_TRUE(KOQrDecoder::decode(QImage()).isEmpty());
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(KOQrDecoder::decode(blank).isEmpty());
}

TEST(BindingQrDecoder, TheWorkerReadsOneFrameAtATimeOffTheMainThread) {
    KOQrDecodeWorker worker;
    QList<QStringList> results;
    // Connected without a context object, the lambda runs directly in whichever thread emits the
    // signal. The thread check inside therefore proves that decoded is emitted on the main thread.
    QObject::connect(&worker, &KOQrDecodeWorker::decoded, [&](const QStringList& texts) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        results.append(texts);
    });
    const QImage code = qrImage(QStringLiteral("{\"key\":\"k\"}"));
    EXPECT_TRUE(worker.submit(code));
    EXPECT_TRUE(worker.isBusy());
    // The second frame is dropped, not queued: the comparison below expects exactly one result
    // although two frames were offered.
    EXPECT_FALSE(worker.submit(code)) << "a frame arriving meanwhile is skipped";
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !results.isEmpty(); }));
    EXPECT_FALSE(worker.isBusy());
    EXPECT_EQ(results, QList<QStringList>{QStringList{QStringLiteral("{\"key\":\"k\"}")}});
    // The same decoder reads the next frame.
    QImage blank(120, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(worker.submit(blank));
    // Waits on the number of results, since a frame without a code also emits decoded, with an
    // empty list. Without that emission a caller could not tell when the worker is free again.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return results.size() == 2; }));
    EXPECT_TRUE(results.last().isEmpty());
}

TEST(BindingQrDecoder, OnlyTheClearSquareOfAFrameCounts) {
    // A frame the size of the phone's page: the code inside the square is found, one beside it
    // is not.
    const QSize page(375, 812);
    // The first size is the frame's and the second the page's. With both equal the square is in
    // page pixels, one to one.
    const QRect square = KODeviceScanViewController::frameRectForClearZone(page, page);
    // QImage::copy takes the whole image when given a null rectangle, so the cropped checks below
    // would mean nothing with such a square.
    ASSERT_FALSE(square.isEmpty());
    // The 11-byte text fits a 21-module code, so at scale 5 the picture is (21 + 8) * 5 = 145
    // pixels wide.
    const QImage code = qrImage(QStringLiteral("{\"key\":\"k\"}"), 5);
    QImage frame(page, QImage::Format_RGB32);
    frame.fill(Qt::white);
    {
        // The inner block ends the painter before the frame is copied and before a second painter
        // is opened on the same image.
        QPainter p(&frame);
        p.drawImage(QPoint(0, 0), code); // top-left corner, outside the square
    }
    EXPECT_TRUE(KOQrDecoder::decode(frame.copy(square)).isEmpty());
    // The control for the line above: the whole frame does decode, so it is the crop that hides
    // the corner code and not an unreadable picture.
    EXPECT_FALSE(KOQrDecoder::decode(frame).isEmpty());
    {
        QPainter p(&frame);
        p.drawImage(square.center() - QPoint(code.width() / 2, code.height() / 2), code);
    }
    // The corner code is still in the frame, and the crop leaves only the centred one. value(0)
    // gives an empty text if nothing was found, so the comparison fails without reading past the
    // list.
    EXPECT_EQ(KOQrDecoder::decode(frame.copy(square)).value(0), QStringLiteral("{\"key\":\"k\"}"));
    // A frame twice as large maps the square to twice the size.
    EXPECT_EQ(KODeviceScanViewController::frameRectForClearZone(page * 2, page).size(), square.size() * 2);
}

// Gives each ring test its own manual clock, so ring time moves only through advance and two
// minutes pass at once. The rings are created in the test bodies, after SetUp has installed the
// clock, and are destroyed before TearDown removes it.
class BindingRing : public ::testing::Test {
protected:
    void SetUp() override { clock = KTManualScheduler::installNew(); }
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KTManualScheduler> clock;
};

TEST_F(BindingRing, TimesOutOnceAfter120Seconds) {
    int timeouts = 0;
    KODeviceBindingProgressView plain(QRect(0, 0, 115, 115));
    plain.timeoutWithCallback([&] { ++timeouts; });
    // 119.8 s is just short of the limit, and the next step reaches 120.1 s. The gap on both sides
    // leaves room for the ring's tick length.
    clock->advance(119'800);
    EXPECT_EQ(timeouts, 0);
    clock->advance(300);
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(plain.progressLabel()->text(), QStringLiteral("100%"));
    EXPECT_FALSE(plain.isTicking());
    clock->advance(10'000);
    EXPECT_EQ(timeouts, 1);
}

TEST_F(BindingRing, FinishCompletesInAboutOneSecond) {
    KODeviceBindingProgressView ring(QRect(0, 0, 115, 115));
    int timeouts = 0;
    int completes = 0;
    ring.timeoutWithCallback([&] { ++timeouts; });
    clock->advance(108'000); // 90 %
    // 108 of 120 seconds is 0.9. The tolerance of 0.002 equals 0.24 s of ring time, enough for the
    // position to lag by a tick.
    EXPECT_NEAR(ring.progress(), 0.9, 0.002);
    // The rest of the ring is run through quickly from here: not yet complete after 0.9 s,
    // complete by 1.1 s.
    ring.toFinish([&] { ++completes; });
    clock->advance(900);
    EXPECT_EQ(completes, 0);
    clock->advance(200);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(ring.strokeEnd(), 1.0);
    // The clock is now far past 120 s since the start, so this shows that finishing also cancelled
    // the timeout and that the completion does not repeat.
    clock->advance(130'000);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(timeouts, 0);
}

TEST_F(BindingRing, InvalidateFreezesAndPauseResumes) {
    KODeviceBindingProgressView ring(QRect(0, 0, 115, 115));
    // One counter serves the timeout and both finish callbacks, so a zero proves that none of them
    // ran.
    int calls = 0;
    ring.timeoutWithCallback([&] { ++calls; });
    clock->advance(48'000); // 40 %
    ring.invalidateTimer();
    const QString frozen = ring.progressLabel()->text();
    EXPECT_EQ(frozen, QStringLiteral("40%"));
    // After invalidateTimer a finish request is ignored as well: its callback does not run even
    // 200 s later.
    ring.toFinish([&] { ++calls; });
    ring.continuTimer(); // a stopped ring stays stopped
    clock->advance(200'000);
    EXPECT_EQ(ring.progressLabel()->text(), frozen);
    EXPECT_EQ(calls, 0);

    KODeviceBindingProgressView paused(QRect(0, 0, 115, 115));
    paused.toFinish([&] { ++calls; });
    // Pauses in the middle of the finishing run. The 5 s that follow do not count, and after
    // continuTimer the run still needs its own second or so.
    paused.pauseTimer();
    clock->advance(5'000);
    EXPECT_EQ(calls, 0);
    paused.continuTimer();
    clock->advance(1'100);
    EXPECT_EQ(calls, 1);
}

TEST_F(BindingRing, SuccessAndFailureLooks) {
    KODeviceBindingProgressView ring(QRect(0, 0, 115, 115));
    ring.bindingFail();
    EXPECT_FALSE(ring.isProgressArcShown());
    // isHidden is true only for a widget hidden explicitly. isVisible would be false here in any
    // case, because the ring itself is not shown.
    EXPECT_TRUE(ring.progressLabel()->isHidden());
    EXPECT_EQ(ring.backImageName(), QStringLiteral("add_process_bg_failed"));
    // Called on the same ring after the failure look, so success must bring back the arc that
    // bindingFail hid, besides changing the picture.
    ring.bindingSuccess();
    EXPECT_TRUE(ring.isProgressArcShown());
    EXPECT_EQ(ring.backImageName(), QStringLiteral("add_process_ok"));
}
