/*
 * Checks KTObservable, KTSubject and the signal operators by collecting delivered values in locals
 * and comparing the whole sequence. An observable hands its current value to a new subscriber and
 * then every write, while a subject has nothing to deliver until send. Subscriptions end through a
 * KTDisposable, a KTDisposeBag or an owner object.
 */
#include <QObject>
#include <gtest/gtest.h>
#include <optional>

#include "KTObservable.h"

TEST(ObservableTest, DeliversCurrentValueOnSubscribeAndEveryWriteEvenEqual) {
    KTObservable<int> value(1);
    std::vector<int> seen;
    KTDisposable sub = value.subscribe([&](const int& v) { seen.push_back(v); });
    value = 2;
    value = 2;
    sub.dispose();
    value = 3;
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(value.value(), 3);
    EXPECT_EQ(value.subscriberCount(), 0);
}

TEST(ObservableTest, OperatorsDistinctSkipMapFilterIgnoreNil) {
    KTObservable<std::optional<QString>> name;
    std::vector<QString> unwrapped;
    std::vector<int> lengths;
    std::vector<bool> nils;
    KTDisposeBag bag;
    // Nils are dropped before distinct compares, so the nil between "ab" and "" leaves no trace:
    // nil, ab, ab, nil, "", xyz becomes ab, "", xyz.
    bag += name.signal().ignoreNil().distinct().subscribe([&](const QString& s) { unwrapped.push_back(s); });
    // skip(1) swallows the initial nil. The writes then map to 2, 2, -1, 0, 3, and the filter
    // removes the 0 of the empty string.
    bag += name.signal()
               .skip(1)
               .map([](const std::optional<QString>& s) { return s ? int(s->size()) : -1; })
               .filter([](int n) { return n != 0; })
               .subscribe([&](const int& n) { lengths.push_back(n); });
    bag += name.signal()
               .map([](const std::optional<QString>& s) { return !s.has_value(); })
               .subscribe([&](const bool& b) { nils.push_back(b); });
    name = QString("ab");
    name = QString("ab");
    name = std::nullopt;
    name = QString("");
    name = QString("xyz");
    EXPECT_EQ(unwrapped, (std::vector<QString>{"ab", "", "xyz"}));
    EXPECT_EQ(lengths, (std::vector<int>{2, 2, -1, 3}));
    EXPECT_EQ(nils, (std::vector<bool>{true, false, false, true, false, false}));
}

TEST(ObservableTest, CombineLatestWaitsForEveryInputThenFollowsEach) {
    KTObservable<QString> phone(QString{});
    KTSubject<int> code;
    std::vector<QString> seen;
    KTDisposable sub = KTCombineLatest(phone.signal(), code.signal()).subscribe([&](const auto& t) {
        seen.push_back(std::get<0>(t) + ":" + QString::number(std::get<1>(t)));
    });
    // The code has no value yet, so nothing is emitted, but "138" is remembered and pairs with the
    // first code as "138:1".
    phone = "138";
    EXPECT_TRUE(seen.empty());
    code.send(1);
    phone = "1380";
    code.send(2);
    sub.dispose();
    code.send(3);
    EXPECT_EQ(seen, (std::vector<QString>{"138:1", "1380:1", "1380:2"}));
}

TEST(ObservableTest, SubscriptionEndsWithItsOwnerAndSurvivesTheObservable) {
    auto* owner = new QObject;
    int calls = 0;
    // Declared outside the block so that it outlives the observable it subscribes to.
    KTDisposable sub;
    {
        KTObservable<int> v(0);
        v.subscribe([&](const int&) { ++calls; }, owner);
        v = 1;
        delete owner;
        v = 2;
        EXPECT_EQ(v.subscriberCount(), 0);
        sub = v.subscribe([&](const int&) {});
    }
    sub.dispose(); // the observable is gone: disposing must be harmless
    EXPECT_EQ(calls, 2);
}

TEST(ObservableTest, SubscriberAddedDuringDeliveryStartsWithTheCurrentValue) {
    KTObservable<int> v(0);
    std::vector<int> inner;
    KTDisposeBag bag;
    // The x == 1 test keeps the initial 0 and the later 2 from adding further subscribers. The
    // nested one gets 1 on subscribing and must not get it again from the delivery in progress.
    bag += v.subscribe([&](const int& x) {
        if (x == 1)
            bag += v.subscribe([&](const int& y) { inner.push_back(y); });
    });
    v = 1;
    v = 2;
    EXPECT_EQ(inner, (std::vector<int>{1, 2}));
}
