// The client kit falls back on when the HTTP backend cannot be loaded: its replies still end,
// exactly once, as every reply does.
#include <gtest/gtest.h>

#include "KTHttpClient.h"
#include "TestSupport.h"

#include <QCoreApplication>

namespace {

class KTUnsentClient : public KTHttpClient {};

} // namespace

TEST(HttpClientTest, WithoutTheBackendARequestFailsOnTheNextTurnOrEndsCancelledWhenAborted) {
    KTUnsentClient client;
    const QUrl url(QStringLiteral("https://127.0.0.1:9/"));

    KTHttpReply* failed = client.send(KTHttpRequest(url));
    int failedEnds = 0;
    QObject::connect(failed, &KTHttpReply::finished, [&failedEnds] { ++failedEnds; });
    EXPECT_EQ(failedEnds, 0) << "a reply ends only after its sender has connected to it";
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return failedEnds > 0; }));
    EXPECT_EQ(failed->error(), KTHttpReply::ErrorOther);
    EXPECT_EQ(failed->url(), url);
    failed->abort();
    EXPECT_EQ(failed->error(), KTHttpReply::ErrorOther) << "aborting a finished reply changes nothing";

    KTHttpReply* aborted = client.send(KTHttpRequest(url));
    int abortedEnds = 0;
    QObject::connect(aborted, &KTHttpReply::finished, [&abortedEnds] { ++abortedEnds; });
    aborted->abort();
    EXPECT_EQ(abortedEnds, 1);
    EXPECT_EQ(aborted->error(), KTHttpReply::ErrorCancelled);
    EXPECT_FALSE(aborted->isOpen());
    QCoreApplication::processEvents();
    EXPECT_EQ(abortedEnds, 1);
    EXPECT_EQ(failedEnds, 1);
}
